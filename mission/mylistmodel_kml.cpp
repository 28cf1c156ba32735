// MyListModel: a KML path as the waypoint list, a KML polygon as the survey fence, the list as KML.

#include "mission/mylistmodel.h"

#include "app/mainwindowglobalcontext.h"
#include "app/settingshandler.h"

#include <QDebug>

bool MyListModel::loadKMLFile(QString kmlFile)
{
    m_kmlPathLoaded = false;
    m_kmlPathList.clear();
    m_kmlPathLoaded = m_kmlDocument.readPathFromFile(fileUrlToPath(kmlFile), m_kmlPathList);
    return m_kmlPathLoaded;
}

bool MyListModel::loadKMLFenceFile(QString kmlFile)
{
    m_kmlFenceList.clear();
    const bool read = m_kmlDocument.readPolygonFromFile(fileUrlToPath(kmlFile), m_kmlFenceList);
    if (!read) {
        isContainsKmlPolygon();
        m_kmlPathLoaded = false;
    }
    return read;
}

void MyListModel::isContainsKmlPolygon()
{
    if (!m_kmlDocument.isPolygonLoaded())
        emit polygonFenceNotFound();
}

void MyListModel::loadKMLWaypointsOnMap(double speed)
{
    const QString speedText = QString::number(speed, 'g', 6);
    beginResetModel();
    m_rows.clear();
    endResetModel();
    SettingsHandler *s = SettingsHandler::getInstance();
    s->readGeneralSettingsData();
    const bool feet = s->getUnitDistance() == QLatin1String("fts");
    PathController &path = MainWindowGlobalContext::getInstance()->m_pathController;
    for (const QGeoCoordinate &point : qAsConst(m_kmlPathList)) {
        // A path without heights reads as 0 m rather than NaN.
        const double altitude = qIsNaN(point.altitude()) ? 0.0 : point.altitude();
        s->setFlightAltitude(altitude);
        m_kmlAltitude = feet ? QString::number(s->convertMetersIntoFeets(QStringLiteral("fts"), altitude), 'g', 6)
                             : QString::number(altitude, 'g', 6);
        addAsset(point, m_kmlAltitude, speedText, QString(), QString(), QString(), QString(), QString(), QString(),
                 QString());
        path.addGeoCoordinates(point);
    }
}

bool MyListModel::saveKMLFile(QString kmlPath)
{
    if (kmlPath.isEmpty()) {
        m_kmlSaved = false;
        return false;
    }
    m_kmlSaved = m_kmlDocument.saveMissionToFile(m_rows, fileUrlToPath(kmlPath));
    return m_kmlSaved;
}

double MyListModel::getFirstKmlLatitude()
{
    return m_kmlPathList.isEmpty() ? 0.0 : m_kmlPathList.first().latitude();
}

double MyListModel::getFirstKmlLongitude()
{
    return m_kmlPathList.isEmpty() ? 0.0 : m_kmlPathList.first().longitude();
}

double MyListModel::getFirstKmlFenceLatitude()
{
    return m_kmlFenceList.isEmpty() ? 0.0 : m_kmlFenceList.first().latitude();
}

double MyListModel::getFirstKmlFenceLongitude()
{
    return m_kmlFenceList.isEmpty() ? 0.0 : m_kmlFenceList.first().longitude();
}
