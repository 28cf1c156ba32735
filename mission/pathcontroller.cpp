/*
 * Keeps the lines of a plan, each with its own change signal. The mission line m_geopath runs
 * beside m_missionCoordinates, from which the direction arrows are built; the m_arrow fields
 * record what the arrows last covered, so an append can extend them instead of rebuilding.
 * Geofence and obstacle rings share helpers that repeat the first vertex at the end and count that
 * repeat. clearGeoPath resets mission line, list, count and arrow record together.
 */
#include "mission/pathcontroller.h"

#include "base/plandefaults.h"
#include "base/plantype.h"
#include "base/savefile.h"
#include "mission/missiondirection.h"
#include "mission/planlists.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

int planType()
{
    return PlanDefaults::current()->getMissionPlanType();
}

// Shared through PlanLists, so the arrows can change outside this class; the revision test in
// updateArrowsAfterAppend catches that.
MissionDirection &arrows()
{
    return PlanLists::shared().missionDirection;
}

// Rejects an index equal to the size, so it suits replace and remove but not insert, where that
// index appends.
bool inLine(const QGeoPath &line, int index, const char *operation)
{
    if (index >= 0 && index < line.size())
        return true;
    qDebug() << "PathController:" << operation << "index out of range" << index;
    return false;
}

} // namespace

PathController::PathController(QObject *parent)
    : QObject(parent)
{
}

void PathController::setGeoPath(const QGeoPath &geoPath)
{
    m_geopath = geoPath;
    emit geopathChanged();
}

void PathController::setDGCAPath(const QGeoPath &geoPath)
{
    m_geopathDGCA = geoPath;
    emit dgcaGeopathChanged();
}

void PathController::setCompletedPath(const QGeoPath &geoPath)
{
    m_completedGeoPath = geoPath;
    emit completedPathChanged();
}

void PathController::setGeofencePath(const QGeoPath &geoPath)
{
    m_geofencePathLine = geoPath;
    emit geofencePathChanged();
}

void PathController::setOuterFencePath(const QGeoPath &geoPath)
{
    m_outerFenceLine = geoPath;
    emit outerFencePathChanged();
}

void PathController::setCorridorPath(const QGeoPath &geoPath)
{
    m_corridorGeopath = geoPath;
    emit corridorPathChanged();
}

void PathController::setObstaclePath(const QGeoPath &geoPath)
{
    m_obstaclePathLine = geoPath;
    emit obstaclepathChanged();
}

// ---------------------------------------------------------------------------
// Mission path

void PathController::clearGeoPath()
{
    m_missionPointCount = 0;
    m_geopath.clearPath();
    arrows().clearSurveyMidCoord();
    emit geopathChanged();
    m_missionCoordinates.clear();
    m_arrowPoints = 0;
    m_arrowLastPoint = QGeoCoordinate();
    // Read after clearSurveyMidCoord so that a revision change made by the clear is taken in;
    // otherwise the next append would look out of step.
    m_arrowRevision = arrows().revision();
}

void PathController::clearMissionCoordinates()
{
    m_missionCoordinates.clear();
    // -1 cannot equal n - 1 once a point is appended, so the next arrow update rebuilds from the
    // whole list.
    m_arrowPoints = -1;
}

void PathController::addGeoCoordinates(QGeoCoordinate coord)
{
    // The path would skip it while the list kept it: arrows and counts would no longer match the line.
    if (!coord.isValid()) {
        qDebug() << "PathController: invalid mission coordinate ignored";
        return;
    }
    m_geopath.addCoordinate(coord);
    m_missionCoordinates.append(coord);
    ++m_missionPointCount;

    const int type = planType();
    if (type == PlanType::Waypoints) {
        updateArrowsAfterAppend();
    } else if (type == PlanType::Circular) {
        // Keeps the circle's closing point on its first point; no-op until the ring is complete.
        const int rows = PlanLists::shared().listModel.getListCount();
        // With 4 rows, a fifth path point at index 4 is overwritten with point 0; with four
        // points, index 4 is out of range and only the signal goes out.
        replaceGeoCoordinate(rows, m_geopath.coordinateAt(0));
    }
}

// Needs the new point already in m_missionCoordinates, as last() requires a non-empty list. In
// step means the arrows cover the n - 1 earlier points with n - 2 legs: for the fourth point
// m_arrowPoints is 3, rowCount is 2, and one leg from index 2 to 3 is added. A mismatch in
// revision, rows or last point forces a rebuild.
void PathController::updateArrowsAfterAppend()
{
    MissionDirection &direction = arrows();
    const int n = m_missionCoordinates.size();
    const bool inStep = m_arrowPoints == n - 1 && direction.revision() == m_arrowRevision
        && direction.rowCount() == qMax(0, n - 2)
        && (n < 2 || m_arrowLastPoint == m_missionCoordinates.at(n - 2));
    if (inStep) {
        if (n >= 2)
            direction.addLeg(m_missionCoordinates.at(n - 2), m_missionCoordinates.at(n - 1));
    } else {
        direction.clearSurveyMidCoord();
        direction.calcMidCoordinates(m_missionCoordinates);
    }
    m_arrowPoints = n;
    m_arrowLastPoint = m_missionCoordinates.last();
    m_arrowRevision = direction.revision();
}

// Home goes in only while the count is 0, and setting the count to 1 blocks a second one. It is
// not added to m_missionCoordinates, so the arrows do not start from it.
void PathController::addHomeGeoCoordinates(QGeoCoordinate homeCoordinate)
{
    if (m_missionPointCount != 0)
        return;
    m_geopath.insertCoordinate(0, homeCoordinate);
    emit geopathChanged();
    m_missionPointCount = 1;
}

void PathController::addCoordinatesAtIndex(QGeoCoordinate geofenceCoord, int Index)
{
    if (Index < 0 || Index > m_geopath.size())
        qDebug() << "PathController: addCoordinatesAtIndex index out of range" << Index;
    else
        m_geopath.insertCoordinate(Index, geofenceCoord);
    emit geopathChanged();
}

// Point 0 of a circle is stored twice, the copy at index getListCount(). With 4 rows the path is A
// B C D A, so index 4 must move with index 0 or the circle opens. Until the ring is complete that
// index is past the end and skipped.
void PathController::replaceGeoCoordinate(int index, QGeoCoordinate coord)
{
    if (index == 0 && planType() == PlanType::Circular) {
        m_geopath.replaceCoordinate(0, coord);
        const int closing = PlanLists::shared().listModel.getListCount();
        if (closing >= 0 && closing < m_geopath.size())
            m_geopath.replaceCoordinate(closing, coord);
    } else if (index >= 0 && index < m_geopath.size()) {
        m_geopath.replaceCoordinate(index, coord);
    }
    emit geopathChanged();
}

void PathController::removeGeoCoordinateAtIndex(int index)
{
    if (inLine(m_geopath, index, "removeGeoCoordinateAtIndex"))
        m_geopath.removeCoordinate(index);
    // Checked apart from the line because the two can differ in length: home and
    // addCoordinatesAtIndex extend only the line.
    if (index >= 0 && index < m_missionCoordinates.size()) {
        m_missionCoordinates.removeAt(index);
        m_arrowPoints = -1;
    }
    emit geopathChanged();
}

// Qt removes the last occurrence, so on a closed circle A B C A removing A takes the closing point
// and leaves the first.
void PathController::removeGeoCoordinates(QGeoCoordinate coord)
{
    m_geopath.removeCoordinate(coord);
    emit geopathChanged();
}

// ---------------------------------------------------------------------------
// Rings

void PathController::ringAdd(QGeoPath &ring, int &count, const QGeoCoordinate &coord, Notify notify)
{
    // An invalid point is not stored in a line; counting it would break the closing rule.
    if (!coord.isValid()) {
        qDebug() << "PathController: invalid ring vertex ignored";
        return;
    }
    // The first vertex goes in twice, as start and closing point: A gives A A and count 2. From
    // then on the closing point sits at count - 1.
    if (count == 0) {
        ring.addCoordinate(coord);
        (this->*notify)();
        count = 1;
        ring.addCoordinate(coord);
        (this->*notify)();
        count = 2;
        return;
    }
    // Inserting before the closing point keeps that point last: adding C to A B A, count 3, gives
    // A B C A.
    ring.insertCoordinate(count - 1, coord);
    (this->*notify)();
    // The insert pushed the closing point to the old count, index 3 in that example; it is copied
    // afresh from the first vertex.
    ring.replaceCoordinate(count, ring.coordinateAt(0));
    (this->*notify)();
    ++count;
}

void PathController::ringRemove(QGeoPath &ring, int &count, int index, Notify notify)
{
    if (!inLine(ring, index, "ring remove")) {
        (this->*notify)();
        return;
    }
    ring.removeCoordinate(index);
    --count;
    (this->*notify)();
    // True only when the closing point was removed. Taking index 3 from A B C A leaves size 3, so
    // A is appended again and count returns to 4. An emptied ring has no first vertex to copy.
    if (index == ring.size() && ring.size() > 0) {
        ring.addCoordinate(ring.coordinateAt(0));
        (this->*notify)();
        ++count;
    }
}

// An index out of range leaves the ring as it was but still notifies.
void PathController::ringReplace(QGeoPath &ring, int index, const QGeoCoordinate &coord, Notify notify)
{
    if (inLine(ring, index, "ring replace"))
        ring.replaceCoordinate(index, coord);
    (this->*notify)();
}

void PathController::clearGeofenceGeoPath()
{
    m_geofenceRingCount = 0;
    m_geofencePathLine.clearPath();
    emit geofencePathChanged();
}

void PathController::addGeofenceCoordinates(QGeoCoordinate geofenceCoord)
{
    ringAdd(m_geofencePathLine, m_geofenceRingCount, geofenceCoord, &PathController::geofencePathChanged);
}

void PathController::addGeofenceCoordinatesAtIndex(QGeoCoordinate geofenceCoord, int Index)
{
    // An invalid point must stop here, because the count would rise without the line storing it.
    if (Index < 0 || Index > m_geofencePathLine.size() || !geofenceCoord.isValid()) {
        qDebug() << "PathController: addGeofenceCoordinatesAtIndex refused at" << Index;
        return;
    }
    m_geofencePathLine.insertCoordinate(Index, geofenceCoord);
    emit geofencePathChanged();
    ++m_geofenceRingCount;
    // Inserting X at 0 in A B A gives X A B A; copying the new first vertex over the last closes
    // it as X A B X.
    m_geofencePathLine.replaceCoordinate(m_geofencePathLine.size() - 1, m_geofencePathLine.coordinateAt(0));
    emit geofencePathChanged();
}

void PathController::removeGeofenceCoordinateAtIndex(int index)
{
    ringRemove(m_geofencePathLine, m_geofenceRingCount, index, &PathController::geofencePathChanged);
}

void PathController::replaceFenceCoordinate(int index, QGeoCoordinate fenceCoord)
{
    ringReplace(m_geofencePathLine, index, fenceCoord, &PathController::geofencePathChanged);
}

void PathController::clearObstaclePolygonGeoPath()
{
    m_obstacleRingCount = 0;
    m_obstaclePathLine.clearPath();
    m_obstacleCircles.clear();
    emit obstaclepathChanged();
}

void PathController::addObstacleCoordinate(QGeoCoordinate cood)
{
    ringAdd(m_obstaclePathLine, m_obstacleRingCount, cood, &PathController::obstaclepathChanged);
    recomputeObstacleOutline();
}

void PathController::replaceObstaclePolygonCoordinate(int index, QGeoCoordinate fenceCoord)
{
    ringReplace(m_obstaclePathLine, index, fenceCoord, &PathController::obstaclepathChanged);
    recomputeObstacleOutline();
}

void PathController::removeObsPolygonCoordinateAtIndex(int index)
{
    ringRemove(m_obstaclePathLine, m_obstacleRingCount, index, &PathController::obstaclepathChanged);
}

// The outline is computed from the obstacle polygon's own rows, not from m_obstaclePathLine, so a
// vertex must be in those rows beforehand to count.
void PathController::recomputeObstacleOutline()
{
    ObstaclePolygon &obstacle = PlanLists::shared().obstaclePolygon;
    obstacle.getObstaclePolygonWithOffset(obstacle.rows());
}

void PathController::addObstacleCircleCoordinate(QGeoCoordinate coord, double radius)
{
    m_obstacleCircles.append({coord, radius});
    emit obstaclepathChanged();
    emit obstacleCircleChanged();
}

// ---------------------------------------------------------------------------
// Other lines

void PathController::clearCompletedPath()
{
    m_completedGeoPath.clearPath();
    emit completedPathChanged();
}

void PathController::addCompletedPathGeoCoordinates(QGeoCoordinate coord)
{
    m_completedGeoPath.addCoordinate(coord);
    emit completedPathChanged();
}

void PathController::clearCorridorPath()
{
    m_corridorGeopath.clearPath();
    emit corridorPathChanged();
}

void PathController::addCooridorPathCoordinates(QGeoCoordinate coord)
{
    m_corridorGeopath.addCoordinate(coord);
    emit corridorPathChanged();
}

void PathController::replaceCorridorCoordinate(int index, QGeoCoordinate corridorCoord)
{
    if (inLine(m_corridorGeopath, index, "replaceCorridorCoordinate"))
        m_corridorGeopath.replaceCoordinate(index, corridorCoord);
    emit corridorPathChanged();
}

void PathController::clearOuterFenceath()
{
    m_outerFenceLine.clearPath();
    emit outerFencePathChanged();
}

void PathController::addOuterFenceGeoCoordinates(QGeoCoordinate coord)
{
    m_outerFenceLine.addCoordinate(coord);
    emit outerFencePathChanged();
}

void PathController::clearDGCAPath()
{
    m_geopathDGCA.clearPath();
    emit dgcaGeopathChanged();
}

bool PathController::saveAsFileJson(QString fileName)
{
    fileName.remove(QStringLiteral("file://"));
    QJsonArray waypoints;
    // A 0/0 entry leads the array, so path point i is written at index i + 1 and an empty path
    // still yields one waypoint.
    waypoints.append(QJsonObject{{QStringLiteral("lat"), 0}, {QStringLiteral("lon"), 0}});
    const QList<QGeoCoordinate> points = m_geopath.path();
    for (const QGeoCoordinate &c : points)
        waypoints.append(QJsonObject{{QStringLiteral("lat"), c.latitude()}, {QStringLiteral("lon"), c.longitude()}});
    const QByteArray bytes = QJsonDocument(QJsonObject{{QStringLiteral("waypoints"), waypoints}}).toJson();
    QString error;
    if (!saveFileAtomically(fileName, bytes, &error)) {
        qDebug() << "PathController: path not saved to" << fileName << error;
        return false;
    }
    return true;
}
