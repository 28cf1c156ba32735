/*
 * Handles an obstacle in two stages: vertices being placed, kept as text rows of a list model, and
 * finished obstacles, kept as closed rings of coordinates. The add calls bring vertices in;
 * addObsList() then converts and closes them, stores the ring and rebuilds the four map paths from
 * the ring list. The vertex rows remain until they are removed or cleared. Two further outlines
 * are derived from vertex lists: one with extra points along each edge, one pushed outward from a
 * centroid.
 */
#include "fence/obstaclepolygon.h"

#include "base/planarcentroid.h"
#include "base/textroletable.h"
#include "base/geodesy.h"

#include <QDebug>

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

ObstaclePolygonHelper makeRow(const QGeoCoordinate &coord, const QString &altitude, const QString &radius,
                              int counter)
{
    ObstaclePolygonHelper row;
    // QString::number() defaults to six significant digits, which would turn 77.594563 into
    // 77.5946, some metres away; fixed notation with 15 decimals keeps the position through the
    // text form.
    row.setLatitude(QString::number(coord.latitude(), 'f', 15));
    row.setLongitude(QString::number(coord.longitude(), 'f', 15));
    row.setRadius(radius);
    row.setAltitude(altitude);
    row.setIndex(QString::number(counter));
    return row;
}

QGeoCoordinate latLon(double latitude, double longitude)
{
    return Geodesy::coordinate({latitude, longitude});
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

// ---- vertex rows ----

bool ObstaclePolygon::addPolygonAsset(QGeoCoordinate coord, QString altitude, QString radius, QString name)
{
    Q_UNUSED(name)
    qDebug() << "Add obstacle Asset" << coord;
    // Raised before the row is made, so drawn vertices count from "1" and "0" is left to the home
    // vertex.
    ++m_vertexCounter;
    const int row = m_polygonList.size();
    beginInsertRows(QModelIndex(), row, row);
    m_polygonList.append(makeRow(coord, altitude, radius, m_vertexCounter));
    endInsertRows();
    return true;
}

bool ObstaclePolygon::addPolygonHomeAsset(QGeoCoordinate coord, QString altitude, QString radius, QString name)
{
    Q_UNUSED(name)
    if (m_vertexCounter != 0)
        return true;
    const int row = m_polygonList.size();
    beginInsertRows(QModelIndex(), row, row);
    m_polygonList.append(makeRow(coord, altitude, radius, 0));
    endInsertRows();
    return true;
}

void ObstaclePolygon::refreshPolygonListModel(int index, QGeoCoordinate coord, QString altitude, QString radius,
                                              QString name)
{
    Q_UNUSED(name)
    if (index >= 0 && index < m_polygonList.size())
        m_polygonList[index] = makeRow(coord, altitude, radius, m_vertexCounter);
    else
        qDebug() << "ObstaclePolygon: no vertex row" << index;
    emit polygonModelDataChanged();
}

// Remaining rows keep their index texts and the counter is not lowered, so after a removal an
// index text no longer tells the row position.
bool ObstaclePolygon::removePolygonAssetAtIndex(int index)
{
    if (index >= 0 && index < m_polygonList.size()) {
        beginRemoveRows(QModelIndex(), index, index);
        m_polygonList.removeAt(index);
        endRemoveRows();
    } else {
        qDebug() << "ObstaclePolygon: no vertex row to remove" << index;
    }
    return true;
}

// Affects the vertices being drawn alone; finished obstacles and their paths stay. With the
// counter at 0 a home vertex is accepted again.
void ObstaclePolygon::clearPolygonData()
{
    m_vertexCounter = 0;
    beginResetModel();
    m_polygonList.clear();
    endResetModel();
}

int ObstaclePolygon::getPolygonListCount()
{
    return m_polygonList.size();
}

// A missing row yields 0, which looks the same as a vertex on the equator; getPolygonListCount()
// tells the two apart.
double ObstaclePolygon::getOBSLatitude(int index)
{
    if (index < 0 || index >= m_polygonList.size())
        return 0;
    return m_polygonList.at(index).getLatitude().toDouble();
}

double ObstaclePolygon::getOBSLongitude(int index)
{
    if (index < 0 || index >= m_polygonList.size())
        return 0;
    return m_polygonList.at(index).getLongitude().toDouble();
}

QList<QGeoCoordinate> ObstaclePolygon::toCoordinates(const QList<ObstaclePolygonHelper> &rows) const
{
    QList<QGeoCoordinate> list;
    list.reserve(rows.size());
    for (const ObstaclePolygonHelper &row : rows) {
        QGeoCoordinate c = latLon(row.getLatitude().toDouble(), row.getLongitude().toDouble());
        c.setAltitude(row.getAltitude().toDouble());
        list.append(c);
    }
    return list;
}

// Also stores the result in m_convertedList, so each centroid or densifying call that passes
// through here overwrites the previous conversion.
QList<QGeoCoordinate> ObstaclePolygon::ListItemtoQGeocordinateList(QList<ObstaclePolygonHelper> cordinateList)
{
    m_convertedList = toCoordinates(cordinateList);
    return m_convertedList;
}

// Fewer than three vertices enclose no area and give 0, 0, whereas three or more points on one
// line give the invalid coordinate.
QGeoCoordinate ObstaclePolygon::centroidOf(const QList<QGeoCoordinate> &vertices) const
{
    if (vertices.size() < 3)
        return latLon(0, 0);
    // A polygon of zero area has no centroid: the result is invalid.
    return planarCentroid(vertices);
}

QGeoCoordinate ObstaclePolygon::calcCentroidOfSurveyPolygon()
{
    return centroidOf(ListItemtoQGeocordinateList(m_polygonList));
}

// The parameter hides the member of the same name: inside this method m_polygonList is the
// caller's list, not the model's rows.
void ObstaclePolygon::calcObstaclePolygonCoordinates(QList<ObstaclePolygonHelper> m_polygonList)
{
    // Cleared before the size check, so a list of two or fewer vertices leaves an empty outline
    // rather than the previous one.
    m_densifiedOutline.clear();
    const QList<QGeoCoordinate> vertices = ListItemtoQGeocordinateList(m_polygonList);
    const int n = vertices.size();
    if (n <= 2)
        return;
    // Each edge adds its start vertex and four points between: a square gives 20 points.
    m_densifiedOutline.reserve(5 * n);
    for (int i = 0; i < n; ++i) {
        const GeoLatLon v = Geodesy::latLon(vertices.at(i));
        // The remainder wraps the last vertex to the first: with n = 4 and i = 3 the next vertex
        // is 0, which covers the closing edge.
        const GeoLatLon next = Geodesy::latLon(vertices.at((i + 1) % n));
        const double d = Geodesy::distance(v, next);
        const double b = Geodesy::bearing(v, next);
        m_densifiedOutline.append(latLon(v.latitude, v.longitude));
        double s = 0;
        for (int k = 1; k <= 4; ++k) {
            // For d = 50 the stops are 10, 20, 30 and 40. The one at 50 would be the next vertex,
            // which the following pass adds itself.
            s += d / 5;
            // Measured from the edge's start each time, not from the previous point, so rounding
            // does not build up along the edge.
            m_densifiedOutline.append(Geodesy::coordinate(Geodesy::destination(v, s, b)));
        }
    }
}

// Here too the parameter hides the member. The outline is built from the passed list, then each
// point is moved by a distance of 5 along the bearing from the centroid to that point.
void ObstaclePolygon::getObstaclePolygonWithOffset(QList<ObstaclePolygonHelper> m_polygonList)
{
    calcObstaclePolygonCoordinates(m_polygonList);
    m_offsetOutline = toCoordinates(m_polygonList);
    if (m_offsetOutline.isEmpty())
        return;
    m_offsetOutline.append(m_offsetOutline.first());
    // Pushed away from the centroid of this model's own rows, whatever list was passed.
    const QGeoCoordinate c = calcCentroidOfSurveyPolygon();
    if (!c.isValid()) {
        qDebug() << "ObstaclePolygon: the obstacle has no area, no offset outline";
        // Drops the points copied so far, so offsetOutline() never hands out an outline that was
        // not moved.
        m_offsetOutline.clear();
        return;
    }
    const GeoLatLon centre = Geodesy::latLon(c);
    for (QGeoCoordinate &p : m_offsetOutline) {
        const GeoLatLon from = Geodesy::latLon(p);
        p = Geodesy::coordinate(Geodesy::destination(from, 5, Geodesy::bearing(centre, from)));
    }
    m_offsetOutline.append(m_offsetOutline.first());
}

// ---- obstacles and their paths ----

void ObstaclePolygon::addObsList()
{
    // Enforces the limit silently. A fifth obstacle is still stored but gets no map path, since
    // pathAt() ends at 4.
    if (m_obstacleList.size() >= kMaxObstacles)
        return;
    // A ring needs a first vertex to close on.
    if (m_polygonList.isEmpty()) {
        qDebug() << "ObstaclePolygon: no vertex drawn, no obstacle added";
        return;
    }
    // Vertices A, B, C become the ring A, B, C, A; the emptiness check above is what allows
    // first() here.
    m_currentRing = toCoordinates(m_polygonList);
    m_currentRing.append(m_currentRing.first());
    m_obstacleList.append(m_currentRing);
    // Has to follow the append, because the ring count selects the path. The rebuild after it
    // empties and refills the four paths, so no points are left doubled.
    setObstaclePath();
    arrangeObstaclePath();
}

int ObstaclePolygon::getObstacleCount()
{
    return m_obstacleList.size();
}

// Paths are numbered from 1 while rings are indexed from 0. The pointer refers to a member, so
// callers must not delete it.
QGeoPath *ObstaclePolygon::pathAt(int number)
{
    switch (number) {
    case 1:
        return &m_firstObsgeopath;
    case 2:
        return &m_secondObsgeopath;
    case 3:
        return &m_thirdObsgeopath;
    case 4:
        return &m_fourthObsgeopath;
    default:
        return nullptr;
    }
}

// Puts the list in front of what the path holds: A, B inserted into X, Y gives A, B, X, Y. To
// replace a path, empty it first.
void ObstaclePolygon::insertIntoPath(QGeoPath &path, const QList<QGeoCoordinate> &list)
{
    QList<QGeoCoordinate> points = path.path();
    for (int i = 0; i < list.size(); ++i)
        points.insert(i, list.at(i));
    path.setPath(points);
}

void ObstaclePolygon::setObstaclePath()
{
    // The newest ring goes to the path whose number equals the ring count, the third ring to path
    // 3. With no ring, or with five, there is no such path and just the signal is sent.
    if (QGeoPath *path = pathAt(m_obstacleList.size()))
        insertIntoPath(*path, m_currentRing);
    emit obstaclepathChanged();
}

void ObstaclePolygon::arrangeObstaclePath()
{
    // Needed because insertIntoPath() keeps existing points; it also blanks the paths beyond the
    // last ring.
    for (int k = 1; k <= 4; ++k)
        pathAt(k)->setPath({});
    for (int i = 0; i < m_obstacleList.size() && i < 4; ++i)
        insertIntoPath(*pathAt(i + 1), m_obstacleList.at(i));
    emit obstaclepathChanged();
}

// Indexes 0 to 3 can be deleted, those with a map path. Later rings move up: with five obstacles,
// deleting index 0 brings the fifth, undrawn until then, into path 4.
void ObstaclePolygon::deleteObstacleAssets(int index)
{
    if (index > m_obstacleList.size())
        return;
    if (index >= 0 && index <= 3) {
        // An index equal to the count passes the first check, such as 2 with two obstacles, and
        // must not reach removeAt().
        if (index < m_obstacleList.size())
            m_obstacleList.removeAt(index);
        pathAt(index + 1)->setPath({});
        arrangeObstaclePath();
    }
    emit obstaclepathChanged();
    qDebug() << "obsArray count..." << m_obstacleList.size();
}

// The vertex rows, the current ring and the derived outlines are kept.
void ObstaclePolygon::clearObstacleData()
{
    qDebug() << "clearObstacleData called...";
    m_obstacleList.clear();
    for (int k = 1; k <= 4; ++k)
        pathAt(k)->setPath({});
}

// Sets the drawn path without touching the ring list, so the next arrangeObstaclePath() replaces
// it; the same holds for the other three setters.
void ObstaclePolygon::setFirstObstaclePath(QGeoPath obsPath)
{
    m_firstObsgeopath = obsPath;
    emit firstObsgeopathChanged();
}

void ObstaclePolygon::setSecondObstaclePath(QGeoPath obsPath)
{
    m_secondObsgeopath = obsPath;
    emit secondObsgeopathChanged();
}

void ObstaclePolygon::setThirdObstaclePath(QGeoPath obsPath)
{
    m_thirdObsgeopath = obsPath;
    emit thirdObsgeopathChanged();
}

void ObstaclePolygon::setFourthObstaclePath(QGeoPath obsPath)
{
    m_fourthObsgeopath = obsPath;
    emit fourthObsgeopathChanged();
}

// Adds to the front of the path and not to the ring list, so the points last until the next
// rebuild, as with the three methods that follow.
void ObstaclePolygon::addFirstObstacleCoordinate(QList<QGeoCoordinate> list)
{
    insertIntoPath(m_firstObsgeopath, list);
}

void ObstaclePolygon::addSecondObstacleCoordinate(QList<QGeoCoordinate> list)
{
    insertIntoPath(m_secondObsgeopath, list);
}

void ObstaclePolygon::addThirdObstacleCoordinate(QList<QGeoCoordinate> list)
{
    insertIntoPath(m_thirdObsgeopath, list);
}

void ObstaclePolygon::addFourthObstacleCoordinate(QList<QGeoCoordinate> list)
{
    insertIntoPath(m_fourthObsgeopath, list);
}

// Rings count from 0, and the callers pass 0 to 4. A missing ring answers 0, 0.
QGeoCoordinate ObstaclePolygon::firstVertexOfRing(int ring) const
{
    // A ring read from a file may be empty: it has no first vertex either.
    if (ring < m_obstacleList.size() && !m_obstacleList.at(ring).isEmpty())
        return m_obstacleList.at(ring).first();
    return latLon(0, 0);
}

QGeoCoordinate ObstaclePolygon::getObstacleCoord()
{
    return firstVertexOfRing(0);
}

QGeoCoordinate ObstaclePolygon::getFirstObstacleCoord()
{
    return firstVertexOfRing(1);
}

QGeoCoordinate ObstaclePolygon::getSecondObstacleCoord()
{
    return firstVertexOfRing(2);
}

QGeoCoordinate ObstaclePolygon::getThirdObstacleCoord()
{
    return firstVertexOfRing(3);
}

// Reads the fifth ring, which has a first vertex to report although no map path shows it.
QGeoCoordinate ObstaclePolygon::getFourthObstacleCoord()
{
    return firstVertexOfRing(4);
}
