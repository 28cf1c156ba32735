#include "fence/obstaclecircle.h"

#include "base/textroletable.h"

namespace {
const TextRoleTable<ObstacleCircleHelper> &roles()
{
    static const TextRoleTable<ObstacleCircleHelper> table{
        {ObstacleCircle::CircleLatitudeRole, "circleLatitude", &ObstacleCircleHelper::getLatitude, &ObstacleCircleHelper::setLatitude},
        {ObstacleCircle::CircleLongitudeRole, "circleLongitude", &ObstacleCircleHelper::getLongitude, &ObstacleCircleHelper::setLongitude},
        {ObstacleCircle::CircleAltitudeRole, "circleAltitude", &ObstacleCircleHelper::getAltitude, &ObstacleCircleHelper::setAltitude},
        {ObstacleCircle::CircleIndexRole, "circleIndex", &ObstacleCircleHelper::getIndex, &ObstacleCircleHelper::setIndex},
        {ObstacleCircle::CircleRadiusRole, "circleRadius", &ObstacleCircleHelper::getRadius, &ObstacleCircleHelper::setRadius},
    };
    return table;
}
} // namespace

ObstacleCircle::ObstacleCircle(QObject *parent)
    : QAbstractListModel(parent)
{
}

int ObstacleCircle::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_circleList.size();
}

QVariant ObstacleCircle::data(const QModelIndex &index, int role) const
{
    return roles().data(this, m_circleList, index, role);
}

bool ObstacleCircle::setData(const QModelIndex &index, const QVariant &value, int role)
{
    return roles().setData(this, m_circleList, index, value, role, true);
}

QHash<int, QByteArray> ObstacleCircle::roleNames() const
{
    return roles().roleNames();
}
