#include "fence/geofencepolygon.h"

#include "base/textroletable.h"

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
