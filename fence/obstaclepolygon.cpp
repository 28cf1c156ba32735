#include "fence/obstaclepolygon.h"

#include "base/textroletable.h"

namespace {
const TextRoleTable<ObstaclePolygonHelper> &roles()
{
    static const TextRoleTable<ObstaclePolygonHelper> table{
        {ObstaclePolygon::PolygonLatitudeRole, "polygonLatitude", &ObstaclePolygonHelper::getLatitude, &ObstaclePolygonHelper::setLatitude},
        {ObstaclePolygon::PolygonLongitudeRole, "polygonLongitude", &ObstaclePolygonHelper::getLongitude, &ObstaclePolygonHelper::setLongitude},
        {ObstaclePolygon::PolygonAltitudeRole, "polygonAltitude", &ObstaclePolygonHelper::getAltitude, &ObstaclePolygonHelper::setAltitude},
        {ObstaclePolygon::PolygonIndexRole, "polygonIndex", &ObstaclePolygonHelper::getIndex, &ObstaclePolygonHelper::setIndex},
        {ObstaclePolygon::PolygonRadiusRole, "polygonRadius", &ObstaclePolygonHelper::getRadius, &ObstaclePolygonHelper::setRadius},
    };
    return table;
}
} // namespace

ObstaclePolygon::ObstaclePolygon(QObject *parent)
    : QAbstractListModel(parent)
{
}

int ObstaclePolygon::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_polygonList.size();
}

QVariant ObstaclePolygon::data(const QModelIndex &index, int role) const
{
    return roles().data(this, m_polygonList, index, role);
}

bool ObstaclePolygon::setData(const QModelIndex &index, const QVariant &value, int role)
{
    return roles().setData(this, m_polygonList, index, value, role, true);
}

QHash<int, QByteArray> ObstaclePolygon::roleNames() const
{
    return roles().roleNames();
}
