#include "mission/missiondirection.h"

#include "base/textroletable.h"

namespace {
const TextRoleTable<MissionDirectionRecord> &roles()
{
    static const TextRoleTable<MissionDirectionRecord> table{
        {MissionDirection::DirectionMidLatitudeRole, "directionMidLatitude", &MissionDirectionRecord::getLatitude,
         &MissionDirectionRecord::setLatitude},
        {MissionDirection::DirectionMidLongitudeRole, "directionMidLongitude", &MissionDirectionRecord::getLongitude,
         &MissionDirectionRecord::setLongitude},
        {MissionDirection::DirectionMidAngleRole, "directionMidAngle", &MissionDirectionRecord::getAngle,
         &MissionDirectionRecord::setAngle},
        // Published by name only; it reads as an invalid value.
        {MissionDirection::DirectionMidCoordRole, "directionMidCoord", nullptr, nullptr},
    };
    return table;
}
} // namespace

MissionDirection::MissionDirection(QObject *parent)
    : QAbstractListModel(parent)
{
}

int MissionDirection::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows.size();
}

QVariant MissionDirection::data(const QModelIndex &index, int role) const
{
    return roles().data(this, m_rows, index, role);
}

bool MissionDirection::setData(const QModelIndex &index, const QVariant &value, int role)
{
    return roles().setData(this, m_rows, index, value, role, true);
}

QHash<int, QByteArray> MissionDirection::roleNames() const
{
    return roles().roleNames();
}
