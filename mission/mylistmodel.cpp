#include "mission/mylistmodel.h"

#include "base/textroletable.h"

#include <QDebug>

namespace {
const TextRoleTable<WaypointData> &roles()
{
    static const TextRoleTable<WaypointData> table{
        {MyListModel::LatitudeRole, "latitude", &WaypointData::getLatitude, &WaypointData::setLatitude},
        {MyListModel::LongitudeRole, "longitude", &WaypointData::getLongitude, &WaypointData::setLongitude},
        {MyListModel::AltitudeRole, "altitude", &WaypointData::getAltitude, &WaypointData::setAltitudeText},
        {MyListModel::IndexDataRole, "indexData", &WaypointData::getIndex, &WaypointData::setIndex},
        {MyListModel::FlightSpeedRole, "flightSpeed", &WaypointData::getSpeed, &WaypointData::setSpeedText},
        {MyListModel::GimbalPitchRole, "gimbalPitch", &WaypointData::getGimbalPitch, &WaypointData::setGimbalPitch},
        {MyListModel::GimbalYawRole, "gimbalYaw", &WaypointData::getGimbalYaw, &WaypointData::setGimbalYaw},
        {MyListModel::GimbalRollRole, "gimbalRoll", &WaypointData::getGimbalRoll, &WaypointData::setGimbalRoll},
        {MyListModel::CameraActionRole, "cameraAction", &WaypointData::getCameraAction,
         &WaypointData::setCameraAction},
        {MyListModel::CoordTypeRole, "coordType", &WaypointData::getCoordType, &WaypointData::setCoordType},
    };
    return table;
}
} // namespace

MyListModel::MyListModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

int MyListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows.size();
}

QVariant MyListModel::data(const QModelIndex &index, int role) const
{
    return roles().data(this, m_rows, index, role);
}

bool MyListModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    return roles().setData(this, m_rows, index, value, role, false);
}

QHash<int, QByteArray> MyListModel::roleNames() const
{
    return roles().roleNames();
}

bool MyListModel::inRange(int listIndex) const
{
    if (listIndex >= 0 && listIndex < m_rows.size())
        return true;
    qDebug() << "MyListModel: index out of range" << listIndex;
    return false;
}

int MyListModel::getListCount()
{
    return m_rows.size();
}

double MyListModel::getLatitudeFromList(int listIndex)
{
    return inRange(listIndex) ? m_rows.at(listIndex).getLatitude().toDouble() : 0.0;
}

double MyListModel::getLongitudeFromList(int listIndex)
{
    return inRange(listIndex) ? m_rows.at(listIndex).getLongitude().toDouble() : 0.0;
}

void MyListModel::clearDataMarkers()
{
    m_rowCounter = 0;
    beginResetModel();
    m_rows.clear();
    endResetModel();
}
