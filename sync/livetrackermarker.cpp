/*
 * Backs a map view with a flat list of markers whose position and altitude are held as text.
 * addAsset updates the row already stored under a name or appends a new one. m_rows and m_names
 * run in parallel, so a position found in one is used in the other and both must grow and be
 * emptied together. Views read by role through the shared role table, while the FromList getters
 * turn the stored text back into numbers through fieldAsNumber.
 */
#include "sync/livetrackermarker.h"

#include "base/textroletable.h"

#include <QDebug>

#include <cmath>

namespace {
const TextRoleTable<LiveTrackerMarkerRecord> &roles()
{
    static const TextRoleTable<LiveTrackerMarkerRecord> table{
        {LiveTrackerMarker::LatitudeRole, "latitude", &LiveTrackerMarkerRecord::getLatitude,
         &LiveTrackerMarkerRecord::setLatitude},
        {LiveTrackerMarker::LongitudeRole, "longitude", &LiveTrackerMarkerRecord::getLongitude,
         &LiveTrackerMarkerRecord::setLongitude},
        {LiveTrackerMarker::AltitudeRole, "altitude", &LiveTrackerMarkerRecord::getAltitude,
         &LiveTrackerMarkerRecord::setAltitude},
        {LiveTrackerMarker::IndexDataRole, "indexData", &LiveTrackerMarkerRecord::getIndexData,
         &LiveTrackerMarkerRecord::setIndexData},
    };
    return table;
}
} // namespace

LiveTrackerMarker::LiveTrackerMarker(QObject *parent)
    : QAbstractListModel(parent)
{
}

int LiveTrackerMarker::rowCount(const QModelIndex &parent) const
{
    // A valid parent is itself a row, and rows of a flat list have no children.
    return parent.isValid() ? 0 : m_rows.size();
}

QVariant LiveTrackerMarker::data(const QModelIndex &index, int role) const
{
    return roles().data(this, m_rows, index, role);
}

bool LiveTrackerMarker::setData(const QModelIndex &index, const QVariant &value, int role)
{
    return roles().setData(this, m_rows, index, value, role, false);
}

QHash<int, QByteArray> LiveTrackerMarker::roleNames() const
{
    return roles().roleNames();
}

bool LiveTrackerMarker::addAsset(QGeoCoordinate coord, QString altitude, QString name)
{
    // Counts calls, not rows: adding A, A and then B gives A the indexData "1" and B "3", although
    // B sits in row 1.
    ++m_counter;
    const QString latitude = QString::number(coord.latitude(), 'f', 15);
    const QString longitude = QString::number(coord.longitude(), 'f', 15);
    // The station's marker follows the station instead of leaving a trail of rows.
    const int row = m_names.indexOf(name);
    if (row >= 0) {
        LiveTrackerMarkerRecord &record = m_rows[row];
        record.setLatitude(latitude);
        record.setLongitude(longitude);
        record.setAltitude(altitude);
        const QModelIndex at = index(row);
        // IndexDataRole is left out because a moved marker keeps the number it was created with.
        emit dataChanged(at, at, {LatitudeRole, LongitudeRole, AltitudeRole});
        return true;
    }
    LiveTrackerMarkerRecord record;
    record.setLatitude(latitude);
    record.setLongitude(longitude);
    record.setAltitude(altitude);
    record.setIndexData(QString::number(m_counter));
    // First and last are both the old size, since exactly one row goes to the end; both lists are
    // filled before endInsertRows lets views read the row.
    beginInsertRows(QModelIndex(), m_rows.size(), m_rows.size());
    m_rows.append(record);
    m_names.append(name);
    endInsertRows();
    return true;
}

int LiveTrackerMarker::getListCount()
{
    return m_rows.size();
}

// The member pointer picks the field, so the three getters share one range check and one
// conversion.
double LiveTrackerMarker::fieldAsNumber(int listIndex, QString (LiveTrackerMarkerRecord::*get)() const) const
{
    if (listIndex < 0 || listIndex >= m_rows.size()) {
        qDebug() << "LiveTrackerMarker: index out of range" << listIndex;
        return 0.0;
    }
    // A fix without altitude is stored as "nan"; the map takes 0 as it takes any other non-number.
    const double value = (m_rows.at(listIndex).*get)().toDouble();
    return std::isfinite(value) ? value : 0.0;
}

double LiveTrackerMarker::getLatitudeFromList(int listIndex)
{
    return fieldAsNumber(listIndex, &LiveTrackerMarkerRecord::getLatitude);
}

double LiveTrackerMarker::getLongitudeFromList(int listIndex)
{
    return fieldAsNumber(listIndex, &LiveTrackerMarkerRecord::getLongitude);
}

double LiveTrackerMarker::getAltitudeFromList(int listIndex)
{
    return fieldAsNumber(listIndex, &LiveTrackerMarkerRecord::getAltitude);
}

void LiveTrackerMarker::clearDataMarkers()
{
    // The next marker is numbered "1" again. The names must go with the rows, or addAsset would
    // find an old name and index into an empty list.
    m_counter = 0;
    beginResetModel();
    m_rows.clear();
    m_names.clear();
    endResetModel();
}
