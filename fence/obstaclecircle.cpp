/*
 * Keeps a list of circles as text rows and serves them to Qt views. Access by role goes through
 * one static table of getters and setters, while adding, removing and clearing are bracketed by
 * the model's begin and end calls so that attached views stay in step. One counter numbers the
 * circles and also decides whether a home circle may still be added. Rows can be turned back into
 * coordinates by parsing their texts.
 */
#include "fence/obstaclecircle.h"

#include "base/coordinatetext.h"
#include "base/textroletable.h"

#include <QDebug>

namespace {
// Built on the first call and shared by all instances; it holds accessors but no rows, so each
// caller passes its own list.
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
    // QML hands these lists from one invokable to another by their type names.
    qRegisterMetaType<ObstacleCircleHelper>("ObstacleCircleHelper");
    qRegisterMetaType<QList<ObstacleCircleHelper>>("QList<ObstacleCircleHelper>");
    qRegisterMetaType<QList<QGeoCoordinate>>("QList<QGeoCoordinate>");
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

ObstacleCircleHelper ObstacleCircle::makeRow(const QGeoCoordinate &coord, const QString &altitude,
                                             const QString &radius, const QString &index) const
{
    ObstacleCircleHelper row;
    setPositionTexts(row, coord);
    row.setRadius(radius);
    row.setAltitude(altitude);
    row.setIndex(index);
    return row;
}

void ObstacleCircle::appendRow(const ObstacleCircleHelper &row)
{
    // The size before the append is the position the new row will take: with three rows, first and
    // last are both 3.
    const int at = m_circleList.size();
    beginInsertRows(QModelIndex(), at, at);
    m_circleList.append(row);
    endInsertRows();
}

bool ObstacleCircle::addCircleAsset(QGeoCoordinate coord, QString altitude, QString radius, QString name)
{
    Q_UNUSED(name)
    qDebug() << "IN addCircleAsset";
    // Raised before use, so the first circle after a clear is "1" and "0" stays free for the home
    // circle.
    ++m_circleCounter;
    appendRow(makeRow(coord, altitude, radius, QString::number(m_circleCounter)));
    return true;
}

// The counter is left alone here, so the home circle does not shift the numbering. The result is
// true even when the circle is turned away.
bool ObstacleCircle::addCircleHomeAsset(QGeoCoordinate coord, QString altitude, QString radius, QString name)
{
    Q_UNUSED(name)
    if (m_circleCounter == 0)
        appendRow(makeRow(coord, altitude, radius, QStringLiteral("0")));
    return true;
}

// Replaces the whole row, not single fields. The signal goes out even when the index was out of
// range.
void ObstacleCircle::refreshCircleListModel(int index, QGeoCoordinate coord, QString altitude, QString radius,
                                            QString name)
{
    Q_UNUSED(name)
    if (index >= 0 && index < m_circleList.size())
        m_circleList[index] = makeRow(coord, altitude, radius, QString::number(m_circleCounter));
    else
        qDebug() << "ObstacleCircle: refreshCircleListModel index out of range" << index;
    emit circleModelDataChanged();
}

void ObstacleCircle::clearCircleData()
{
    qDebug() << "In clearCircleData function";
    // Back at 0, the counter lets a home circle in again and restarts numbering at "1".
    m_circleCounter = 0;
    beginResetModel();
    m_circleList.clear();
    endResetModel();
}

// The argument is a row position, not the circle's index text. After adding "1", "2", "3" and
// removing row 0, row 0 holds "2" and the next addition is "4".
bool ObstacleCircle::removeCircleAssetAtIndex(int index)
{
    if (index >= 0 && index < m_circleList.size()) {
        beginRemoveRows(QModelIndex(), index, index);
        m_circleList.removeAt(index);
        endRemoveRows();
    } else {
        qDebug() << "ObstacleCircle: removeCircleAssetAtIndex index out of range" << index;
    }
    return true;
}

// Works on the list passed in, not on the model, and keeps its length and order: text that does
// not parse becomes 0 instead of dropping the row.
QList<QGeoCoordinate> ObstacleCircle::ListItemtoQGeocordinateList(QList<ObstacleCircleHelper> cordinateList)
{
    QList<QGeoCoordinate> coordinates;
    coordinates.reserve(cordinateList.size());
    for (const ObstacleCircleHelper &row : cordinateList) {
        const QGeoCoordinate c(row.getLatitude().toDouble(), row.getLongitude().toDouble(),
                               row.getAltitude().toDouble());
        qDebug() << "ListUploadToDGCA :" << c;
        coordinates.append(c);
    }
    return coordinates;
}

int ObstacleCircle::getCircleListCount()
{
    return m_circleList.size();
}
