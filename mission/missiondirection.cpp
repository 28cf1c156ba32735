/*
 * Serves a flat list of direction arrows to views, each row a midpoint and a bearing held as text.
 * calcMidCoordinates and addLeg build their rows with legRecord, while addSurveyMidCoordAsset
 * takes a ready midpoint and angle. Reading, editing and role names share the one table in
 * roles(). Inserts and the clearing raise m_revision before they announce their end, so a listener
 * woken by that signal sees the new number.
 */
#include "mission/missiondirection.h"

#include "base/textroletable.h"
#include "mission/missionhelper.h"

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
    // A valid parent is itself a row, and rows have no children.
    return parent.isValid() ? 0 : m_rows.size();
}

QVariant MissionDirection::data(const QModelIndex &index, int role) const
{
    return roles().data(this, m_rows, index, role);
}

bool MissionDirection::setData(const QModelIndex &index, const QVariant &value, int role)
{
    const bool changed = roles().setData(this, m_rows, index, value, role, true);
    // Only an edit the table reports as made counts as a change of the rows.
    if (changed)
        ++m_revision;
    return changed;
}

QHash<int, QByteArray> MissionDirection::roleNames() const
{
    return roles().roleNames();
}

MissionDirectionRecord MissionDirection::legRecord(const QGeoCoordinate &from, const QGeoCoordinate &to)
{
    const GeoLatLon a = MissionHelper::latLon(from);
    const GeoLatLon b = MissionHelper::latLon(to);
    const GeoLatLon mid = MissionHelper::midpoint(a, b);
    MissionDirectionRecord record;
    // The position is written with fifteen decimals, the angle with six significant digits:
    // 123.456789 becomes "123.457".
    record.setLatitude(QString::number(mid.latitude, 'f', 15));
    record.setLongitude(QString::number(mid.longitude, 'f', 15));
    record.setAngle(QString::number(MissionHelper::bearing(a, b), 'g', 6));
    return record;
}

void MissionDirection::calcMidCoordinates(QList<QGeoCoordinate> list)
{
    // A single point makes no leg, and the row range below would end before it starts.
    if (list.size() < 2)
        return;
    const int first = m_rows.size();
    // The last row is inclusive: with 3 rows present, 4 points add rows 3 to 5.
    beginInsertRows(QModelIndex(), first, first + list.size() - 2);
    m_rows.reserve(first + list.size() - 1);
    for (int i = 1; i < list.size(); ++i)
        m_rows.append(legRecord(list.at(i - 1), list.at(i)));
    ++m_revision;
    endInsertRows();
}

bool MissionDirection::addSurveyMidCoordAsset(QGeoCoordinate coord, QString angle)
{
    MissionDirectionRecord record;
    record.setLatitude(QString::number(coord.latitude(), 'f', 15));
    record.setLongitude(QString::number(coord.longitude(), 'f', 15));
    record.setAngle(angle);
    beginInsertRows(QModelIndex(), m_rows.size(), m_rows.size());
    m_rows.append(record);
    ++m_revision;
    endInsertRows();
    return true;
}

void MissionDirection::addLeg(const QGeoCoordinate &from, const QGeoCoordinate &to)
{
    beginInsertRows(QModelIndex(), m_rows.size(), m_rows.size());
    m_rows.append(legRecord(from, to));
    ++m_revision;
    endInsertRows();
}

void MissionDirection::clearSurveyMidCoord()
{
    beginResetModel();
    m_rows.clear();
    ++m_revision;
    endResetModel();
}
