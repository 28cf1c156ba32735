/*
 * Keeps the plan's obstacle circles as rows of text for the map and moves them to and from a JSON
 * file. One shared role table answers reads, writes and role names. A file is read in two stages:
 * accepted records collect in m_readRecords, then openObstacleAVDataOnMap clears the rows and
 * passes the records through addMapCircleListModel, so the limit of three and the numbering apply
 * to loaded circles too. Saving writes the rows, not the records of the last read.
 */
#include "fence/mapcirclelistmodel.h"

#include "base/coordinatetext.h"
#include "base/jsonfile.h"
#include "base/textroletable.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonObject>

namespace {
const TextRoleTable<WaypointData> &roles()
{
    // Built once, on the first call, and shared by all instances; it holds only accessors, never
    // row data.
    static const TextRoleTable<WaypointData> table{
        {MapCircleListModel::CircleLatitudeRole, "circleLatitude", &WaypointData::getLatitude, &WaypointData::setLatitude},
        {MapCircleListModel::CircleLongitudeRole, "circleLongitude", &WaypointData::getLongitude, &WaypointData::setLongitude},
        // The radius is set through addMapCircleListModel, which checks it.
        {MapCircleListModel::CircleRadiusRole, "circleRadius", &WaypointData::radiusText, nullptr},
        {MapCircleListModel::CircleIndexRole, "circleIndex", &WaypointData::getIndex, &WaypointData::setIndex},
    };
    return table;
}

// The file's own key names, spelling included.
const QString kCircleKey = QStringLiteral("Obstacle-Cirle");
// The save and the read share these keys. If one is renamed, files already written give 0 for that
// value without an error, because a missing key converts to 0.
const QString kLatitudeKey = QStringLiteral("Obstacle-Latitude");
const QString kLongitudeKey = QStringLiteral("Obstacle-Longitude");
const QString kRadiusKey = QStringLiteral("Obstacle-Radius");
} // namespace

MapCircleListModel::MapCircleListModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

int MapCircleListModel::rowCount(const QModelIndex &parent) const
{
    // The list is flat: a valid parent is a row being asked for children, and rows have none.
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

bool MapCircleListModel::addMapCircleListModel(QGeoCoordinate coord, double radiusMeters)
{
    if (m_circleCounter >= kMaxCircles)
        return false;
    qDebug() << "MapCircleListModel :" << coord;
    WaypointData row;
    setPositionTexts(row, coord);
    // The radius is checked before the counter and the rows change, so a refused circle uses up no
    // place.
    if (!row.setRadiusMeters(radiusMeters)) {
        qDebug() << "MapCircleListModel: radius refused" << radiusMeters;
        return false;
    }
    // The counter, not the row count, gives the number: after adding 1 and 2 and removing 1, the
    // next circle becomes 3, where the row count would give 2 again.
    ++m_circleCounter;
    row.setIndex(QString::number(m_circleCounter));
    const int at = m_circleRows.size();
    beginInsertRows(QModelIndex(), at, at);
    m_circleRows.append(row);
    endInsertRows();
    return true;
}

void MapCircleListModel::clearMapCircleModel()
{
    m_circleCounter = 0;
    beginResetModel();
    m_circleRows.clear();
    endResetModel();
}

bool MapCircleListModel::removeMapCircleAtIndex(int index)
{
    if (index >= 0 && index < m_circleRows.size()) {
        // The argument is a row position, not the index text. The remaining rows keep their texts:
        // removing row 0 of 1, 2, 3 leaves 2, 3.
        beginRemoveRows(QModelIndex(), index, index);
        m_circleRows.removeAt(index);
        endRemoveRows();
    } else {
        qDebug() << "MapCircleListModel: removeMapCircleAtIndex index out of range" << index;
    }
    emit mapCircleModelChanged();
    return true;
}

bool MapCircleListModel::saveObstacleAVData(QString m_FilePath)
{
    qDebug() << "from saveObstacleAVData : " << m_circleRows.size();
    // An empty model writes an empty list, so circles deleted before the save stay deleted.
    QJsonArray circles;
    for (const WaypointData &row : m_circleRows) {
        // The index text is not stored; a later read numbers the circles from 1 again.
        circles.append(QJsonObject{{kCircleKey, QJsonObject{{kLatitudeKey, row.getLatitude().toDouble()},
                                                            {kLongitudeKey, row.getLongitude().toDouble()},
                                                            {kRadiusKey, row.radiusMeters()}}}});
    }
    return writeJsonDocument(m_FilePath, QJsonDocument(circles), "MapCircleListModel");
}

void MapCircleListModel::readObstacleAVDataFile(QString m_FilePath)
{
    m_readRecords.clear();
    qDebug().noquote() << "file name is : " + m_FilePath;
    const QJsonDocument document = readJsonDocument(m_FilePath);
    // A null document leaves the shown rows as they were, with m_readRecords already emptied. A
    // readable empty list goes on and clears the rows.
    if (document.isNull())
        return;
    // A top-level object holds no circle.
    const QJsonArray circles = document.array();
    for (const QJsonValue &value : circles) {
        const QJsonObject circle = value.toObject().value(kCircleKey).toObject();
        WaypointData record;
        setPositionTexts(record, circle.value(kLatitudeKey).toDouble(), circle.value(kLongitudeKey).toDouble());
        // A radius outside 0 to 10 km is no circle the station draws.
        if (!record.setRadiusMeters(circle.value(kRadiusKey).toDouble())) {
            qDebug() << "MapCircleListModel: circle with radius" << circle.value(kRadiusKey) << "left out";
            continue;
        }
        m_readRecords.append(record);
        qDebug() << "readObstacleAVDataFile " << value;
    }
    openObstacleAVDataOnMap();
}

void MapCircleListModel::openObstacleAVDataOnMap()
{
    // Clearing resets the counter, without which the adds below could be refused. Of five records
    // the first three become rows and the counter turns away the other two.
    clearMapCircleModel();
    for (const WaypointData &record : m_readRecords) {
        addMapCircleListModel(QGeoCoordinate(record.getLatitude().toDouble(), record.getLongitude().toDouble()),
                              record.radiusMeters());
    }
}
