#include "fence/rallypointmodule.h"

#include "base/textroletable.h"

namespace {
const TextRoleTable<RallyPointData> &roles()
{
    static const TextRoleTable<RallyPointData> table{
        {RallyPointModule::RallyLatitudeRole, "rallyLatitude", &RallyPointData::getLatitude, &RallyPointData::setLatitude},
        {RallyPointModule::RallyLongitudeRole, "rallyLongitude", &RallyPointData::getLongitude, &RallyPointData::setLongitude},
        {RallyPointModule::RallyAltitudeRole, "rallyAltitude", &RallyPointData::getAltitude, &RallyPointData::setAltitude},
        {RallyPointModule::RallyIndexRole, "rallyIndex", &RallyPointData::getIndex, &RallyPointData::setIndex},
        {RallyPointModule::RallySpeedRole, "rallySpeed", &RallyPointData::getSpeed, &RallyPointData::setSpeed},
    };
    return table;
}
} // namespace

RallyPointModule::RallyPointModule(QObject *parent)
    : QAbstractListModel(parent)
{
}

int RallyPointModule::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rallyList.size();
}

QVariant RallyPointModule::data(const QModelIndex &index, int role) const
{
    return roles().data(this, m_rallyList, index, role);
}

bool RallyPointModule::setData(const QModelIndex &index, const QVariant &value, int role)
{
    return roles().setData(this, m_rallyList, index, value, role, true);
}

QHash<int, QByteArray> RallyPointModule::roleNames() const
{
    return roles().roleNames();
}
