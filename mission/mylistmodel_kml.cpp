// MyListModel: a KML path as the waypoint list, a KML polygon as the survey fence, the list as KML.

#include "mission/mylistmodel.h"

#include "base/stationcontext.h"
#include "base/units.h"
#include "mission/planlists.h"
#include "mission/plansettings.h"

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
    beginResetModel();
    m_rows.clear();
    endResetModel();
    PlanSettings *s = PlanSettings::current();
    s->readGeneralSettingsData();
    StationContext *station = StationContext::current();
    PathController &path = PlanLists::shared().pathController;
    const double speedMps = Units::speedToMetersPerSecond(speed, station->getSpeedUnit());
    for (const QGeoCoordinate &point : qAsConst(m_kmlPathList)) {
        // A path without heights reads as 0 m rather than NaN. KML heights are metres: they fly as
        // read, and the flight altitude takes them in the display unit.
        const double altitude = qIsNaN(point.altitude()) ? 0.0 : point.altitude();
        m_kmlAltitude = QString::number(Units::metersToDistance(altitude, station->getDistanceUnit()), 'g', 6);
        s->setFlightAltitudeMeters(altitude);
        WaypointData item;
        item.setPosition(point);
        // A height outside the world is refused with its point, not flown at 0.
        item.setSpeedMps(speedMps, Units::speedUnitOf(station->getSpeedUnit()));
        if (item.setAltitudeMeters(altitude, Units::distanceUnitOf(station->getDistanceUnit())))
            appendRow(item);
        else
            qDebug() << "MyListModel: point outside the world refused" << point;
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
