#include "fence/mapcirclelistmodel.h"

#include "base/textroletable.h"

namespace {
const TextRoleTable<WaypointData> &roles()
{
    static const TextRoleTable<WaypointData> table{
        {MapCircleListModel::CircleLatitudeRole, "circleLatitude", &WaypointData::getLatitude, &WaypointData::setLatitude},
        {MapCircleListModel::CircleLongitudeRole, "circleLongitude", &WaypointData::getLongitude, &WaypointData::setLongitude},
        {MapCircleListModel::CircleRadiusRole, "circleRadius", &WaypointData::getRadius, &WaypointData::setRadius},
        {MapCircleListModel::CircleIndexRole, "circleIndex", &WaypointData::getIndex, &WaypointData::setIndex},
    };
    return table;
}
} // namespace

MapCircleListModel::MapCircleListModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

int MapCircleListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_circleRows.size();
}

QVariant MapCircleListModel::data(const QModelIndex &index, int role) const
{
    return roles().data(this, m_circleRows, index, role);
}

bool MapCircleListModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    return roles().setData(this, m_circleRows, index, value, role, true);
}

QHash<int, QByteArray> MapCircleListModel::roleNames() const
{
    return roles().roleNames();
}
