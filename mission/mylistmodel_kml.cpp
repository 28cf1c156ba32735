// MyListModel: a KML path as the waypoint list, a KML polygon as the survey fence, the list as KML.

#include "base/stationunits.h"
#include "mission/flightdefaults.h"
#include "mission/mylistmodel.h"
#include "mission/planunitlabels.h"

#include "base/units.h"
#include "mission/planlists.h"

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
    PlanUnitLabels::current()->readGeneralSettingsData();
    PathController &path = PlanLists::shared().pathController;
    StationUnits *units = StationUnits::current();
    const double speedMps = Units::speedToMetersPerSecond(speed, units->getSpeedUnit());
    for (const QGeoCoordinate &point : qAsConst(m_kmlPathList)) {
        // A path without heights reads as 0 m rather than NaN. KML heights are metres: they fly as
        // read, and the flight altitude takes them in the display unit.
        const double altitude = qIsNaN(point.altitude()) ? 0.0 : point.altitude();
        m_kmlAltitude = QString::number(Units::metersToDistance(altitude, units->getDistanceUnit()), 'g', 6);
        FlightDefaults::current()->setFlightAltitudeMeters(altitude);
        WaypointData item;
        item.setPosition(point);
        // A height outside the world is refused with its point, not flown at 0.
        item.setSpeedMps(speedMps, Units::speedUnitOf(units->getSpeedUnit()));
        if (item.setAltitudeMeters(altitude, Units::distanceUnitOf(units->getDistanceUnit())))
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
