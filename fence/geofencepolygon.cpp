#include "fence/geofencepolygon.h"

#include "app/mainwindowglobalcontext.h"
#include "app/settingshandler.h"
#include "base/evenoddpolygon.h"
#include "base/textroletable.h"
#include "link/mavlinkadapter.h"

#include <QDebug>

namespace {
const TextRoleTable<GeofenceData> &roles()
{
    static const TextRoleTable<GeofenceData> table{
        {GeoFencePolygon::FenceLatitudeRole, "fenceLatitude", &GeofenceData::getLatitude, &GeofenceData::setLatitude},
        {GeoFencePolygon::FenceLongitudeRole, "fenceLongitude", &GeofenceData::getLongitude, &GeofenceData::setLongitude},
        {GeoFencePolygon::FenceAltitudeRole, "fenceAltitude", &GeofenceData::getAltitude, &GeofenceData::setAltitude},
        {GeoFencePolygon::FenceIndexRole, "fenceIndex", &GeofenceData::getIndex, &GeofenceData::setIndex},
        {GeoFencePolygon::FenceSpeedRole, "fenceSpeed", &GeofenceData::getSpeed, &GeofenceData::setSpeed},
    };
    return table;
}

// Plan types whose waypoint rows are the plan itself: waypoints, vertical, KML, circular.
bool rowsAreThePlan(int planType)
{
    return planType == 0 || planType == 3 || planType == 4 || planType == 6;
}
} // namespace

GeoFencePolygon::GeoFencePolygon(QObject *parent)
    : QAbstractListModel(parent)
{
}

int GeoFencePolygon::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_geofenceList.size();
}

QVariant GeoFencePolygon::data(const QModelIndex &index, int role) const
{
    return roles().data(this, m_geofenceList, index, role);
}

bool GeoFencePolygon::setData(const QModelIndex &index, const QVariant &value, int role)
{
    return roles().setData(this, m_geofenceList, index, value, role, true);
}

QHash<int, QByteArray> GeoFencePolygon::roleNames() const
{
    return roles().roleNames();
}

bool GeoFencePolygon::inRange(int listIndex, const char *caller) const
{
    if (listIndex >= 0 && listIndex < m_geofenceList.size())
        return true;
    qDebug() << "GeoFencePolygon:" << caller << "index out of range" << listIndex;
    return false;
}

GeofenceData GeoFencePolygon::makeRow(const QGeoCoordinate &coord, const QString &index, const QString &altitude,
                                      const QString &speed) const
{
    GeofenceData row;
    row.setLatitude(QString::number(coord.latitude(), 'f', 15));
    row.setLongitude(QString::number(coord.longitude(), 'f', 15));
    row.setIndex(index);
    row.setAltitude(altitude);
    row.setSpeed(speed);
    return row;
}

void GeoFencePolygon::appendRow(const GeofenceData &row)
{
    const int at = m_geofenceList.size();
    beginInsertRows(QModelIndex(), at, at);
    m_geofenceList.append(row);
    endInsertRows();
}

bool GeoFencePolygon::addGeoFenceAsset(QGeoCoordinate coord, QString altitude, QString speed, QString name)
{
    Q_UNUSED(name)
    ++m_fenceCounter;
    appendRow(makeRow(coord, QString::number(m_fenceCounter), altitude, speed));
    return true;
}

bool GeoFencePolygon::addGeoFenceHomeAsset(QGeoCoordinate coord, QString altitude, QString speed, QString name)
{
    Q_UNUSED(name)
    if (m_fenceCounter == 0)
        appendRow(makeRow(coord, QStringLiteral("0"), altitude, speed));
    return true;
}

int GeoFencePolygon::checkFencelistIsEmpty(QGeoCoordinate coord, QString altitude, QString speed)
{
    if (m_geofenceList.isEmpty())
        addGeoFenceHomeAsset(coord, altitude, speed, QStringLiteral("coord"));
    return 0;
}

void GeoFencePolygon::addSurveyMidCoordPolygonAssetAtIndex(QGeoCoordinate coord, int index)
{
    if (index < 0 || index > m_geofenceList.size()) {
        qDebug() << "GeoFencePolygon: addSurveyMidCoordPolygonAssetAtIndex index out of range" << index;
        return;
    }
    ++m_fenceCounter;
    beginInsertRows(QModelIndex(), index, index);
    m_geofenceList.insert(index, makeRow(coord, QString::number(index), QString(), QString()));
    endInsertRows();
}

void GeoFencePolygon::refreshFenceListModel(int index, QGeoCoordinate coord, QString altitude, QString speed,
                                            QString name)
{
    Q_UNUSED(name)
    if (inRange(index, "refreshFenceListModel"))
        m_geofenceList[index] = makeRow(coord, QString::number(m_fenceCounter), altitude, speed);
    emit fenceModelDataChanged();
}

bool GeoFencePolygon::removeGeofenceAssetAtIndex(int index)
{
    if (inRange(index, "removeGeofenceAssetAtIndex")) {
        beginRemoveRows(QModelIndex(), index, index);
        m_geofenceList.removeAt(index);
        endRemoveRows();
    }
    return true;
}

void GeoFencePolygon::clearGeoFenceRows()
{
    m_fenceCounter = 0;
    beginResetModel();
    m_geofenceList.clear();
    endResetModel();
}

void GeoFencePolygon::clearGeoFenceData()
{
    clearGeoFenceRows();
    MavlinkAdapter::getInstance()->clearGeoFenceAll();
}

int GeoFencePolygon::getGeoFenceListCount()
{
    return m_geofenceList.size();
}

QList<GeofenceData> GeoFencePolygon::getGeoFenceListData()
{
    return m_geofenceList;
}

double GeoFencePolygon::getFenceLatitudeFromList(int listIndex)
{
    return inRange(listIndex, "getFenceLatitudeFromList") ? m_geofenceList.at(listIndex).getLatitude().toDouble() : 0.0;
}

double GeoFencePolygon::getFenceLongitudeFromList(int listIndex)
{
    return inRange(listIndex, "getFenceLongitudeFromList") ? m_geofenceList.at(listIndex).getLongitude().toDouble()
                                                           : 0.0;
}

double GeoFencePolygon::getFenceAltitudeFromList(int listIndex)
{
    return inRange(listIndex, "getFenceAltitudeFromList") ? m_geofenceList.at(listIndex).getAltitude().toDouble()
                                                          : 0.0;
}

float GeoFencePolygon::getFenceSpeedFromList(int listIndex)
{
    return inRange(listIndex, "getFenceSpeedFromList") ? m_geofenceList.at(listIndex).getSpeed().toFloat() : 0.0f;
}

QList<QGeoCoordinate> GeoFencePolygon::MyListItemtoQGeocordinateList(QList<GeofenceData> cordinateList)
{
    QList<QGeoCoordinate> coordinates;
    coordinates.reserve(cordinateList.size());
    for (const GeofenceData &row : cordinateList)
        coordinates.append(QGeoCoordinate(row.getLatitude().toDouble(), row.getLongitude().toDouble(),
                                          row.getAltitude().toDouble()));
    return coordinates;
}

void GeoFencePolygon::addStoredFence(const QList<GeofenceData> &storedRing)
{
    m_loadedFence = storedRing;
    if (m_loadedFence.size() <= 1)
        return;
    for (int i = 0; i < m_loadedFence.size() - 1; ++i) {
        const GeofenceData &entry = m_loadedFence.at(i);
        addGeoFenceAsset(QGeoCoordinate(entry.getLatitude().toDouble(), entry.getLongitude().toDouble()),
                         entry.getAltitude(), QString(), QStringLiteral("geofenceCoord"));
    }
}

bool GeoFencePolygon::checkLatLongInsideFence(double lat, double lng)
{
    qDebug() << "called from checkLatLongInsideFence";
    m_workingList = m_geofenceList;
    if (m_workingList.isEmpty())
        return false;
    return EvenOddPolygon::fromRows(m_workingList).contains(lat, lng);
}

bool GeoFencePolygon::pointInsidePolygon(int unused)
{
    Q_UNUSED(unused)
    if (!rowsAreThePlan(SettingsHandler::getInstance()->getMissionPlanType()))
        return true;
    m_workingList = m_geofenceList;
    const EvenOddPolygon fence = EvenOddPolygon::fromRows(m_workingList);
    MyListModel &waypoints = MainWindowGlobalContext::getInstance()->m_listModel;
    const int count = waypoints.getListCount();
    if (count == 0)
        return true;
    if (fence.vertexCount() == 0)
        return false;
    for (int i = 0; i < count; ++i) {
        if (!fence.contains(waypoints.getLatitudeFromList(i), waypoints.getLongitudeFromList(i)))
            return false;
    }
    return true;
}

bool GeoFencePolygon::checkRallyPointIsInsidePolygon()
{
    const QList<RallyPointData> rally = MainWindowGlobalContext::getInstance()->m_rallyPoint.getRallyPointListData();
    if (rally.isEmpty() || m_geofenceList.isEmpty())
        return true;
    qDebug() << "called from checkRallyPointIsInsidePolygon";
    m_workingList = m_geofenceList;
    const EvenOddPolygon fence = EvenOddPolygon::fromRows(m_workingList);
    bool inside = true;
    for (const RallyPointData &point : rally) {
        if (!fence.contains(point.getLatitude().toDouble(), point.getLongitude().toDouble())) {
            inside = false;
            break;
        }
    }
    qDebug().noquote() << "----check Rally is inside polygon : " + QString(inside ? "true" : "false");
    return inside;
}
