// Point-in-polygon and obstacle tests of the survey generator. Every test prepares the edge
// constants of its polygon once and reuses them for all the points of one call.

#include "fence/planmodels.h"
#include "survey/surveymodels.h"
#include "survey/surveypatterncreator.h"

#include "base/evenoddpolygon.h"
#include "fence/geofencepolygon.h"
#include "fence/obstaclepolygon.h"
#include "survey/surveygeo.h"

#include <QDebug>

namespace {
ObstaclePolygon &obstacleModel()
{
    return PlanModels::current()->obstaclePolygon();
}

int fenceModelCount()
{
    return SurveyModels::current()->geoFencePolygon().rowCount();
}
} // namespace

// Rebuilds the slabs when the fence differs from the one they were made for, so callers can ask
// for every point at little cost. The reference is to a member: a later call after a fence change
// alters what it refers to.
const SlabEvenOddPolygon &SurveyPatternCreator::fenceTest()
{
    if (!m_fenceTestReady || m_fenceTestSource != m_fenceCoordinateList) {
        m_fenceTest = SlabEvenOddPolygon(m_fenceCoordinateList);
        m_fenceTestReady = true;
    }
    // Sharing the list makes the next comparison a pointer check.
    m_fenceTestSource = m_fenceCoordinateList;
    return m_fenceTest;
}

bool SurveyPatternCreator::checkWaypointsPresentInPolygon(QGeoCoordinate point)
{
    return fenceTest().contains(point);
}

// The fence as the first n rows of the generation's fence copy, n counted by the fence model.
QList<QGeoCoordinate> SurveyPatternCreator::fenceRowPolygon() const
{
    // The model may have gained rows since the generation took its copy; the smaller count keeps
    // at() within the copy.
    const int n = qMin(fenceModelCount(), m_fenceRowList.size());
    QList<QGeoCoordinate> polygon;
    polygon.reserve(n);
    for (int i = 0; i < n; ++i) {
        const GeofenceData &row = m_fenceRowList.at(i);
        polygon.append(SurveyGeo::latLonOnly(row.getLatitude().toDouble(), row.getLongitude().toDouble()));
    }
    return polygon;
}

QList<QGeoCoordinate> SurveyPatternCreator::drawnObstaclePolygon() const
{
    QList<QGeoCoordinate> polygon;
    for (const ObstaclePolygonHelper &row : obstacleModel().rows())
        polygon.append(SurveyGeo::latLonOnly(row.getLatitude().toDouble(), row.getLongitude().toDouble()));
    return polygon;
}

// True when every vertex of every obstacle ring lies inside the fence, and also without obstacles.
// One vertex outside gives false, which stops automaticPlanGeneration.
bool SurveyPatternCreator::checkObstaclePresentInPolygon()
{
    const QList<QList<QGeoCoordinate>> obstacles = obstacleModel().obstacleList();
    if (obstacles.isEmpty())
        return true;
    const SlabEvenOddPolygon &fence = fenceTest();
    for (const QList<QGeoCoordinate> &ring : obstacles) {
        for (const QGeoCoordinate &point : ring) {
            if (!fence.contains(point))
                return false;
        }
    }
    return true;
}

// Despite the name, true means that this vertex of the drawn obstacle lies inside the fence. False
// also covers an empty obstacle and an index out of range.
bool SurveyPatternCreator::checkObsPresentOutsideSurvey(int geofenceindex)
{
    const QList<ObstaclePolygonHelper> rows = obstacleModel().rows();
    if (rows.isEmpty())
        return false;
    if (geofenceindex < 0 || geofenceindex >= rows.size()) {
        qDebug() << "SurveyPatternCreator: obstacle vertex index out of range" << geofenceindex;
        return false;
    }
    const ObstaclePolygonHelper &row = rows.at(geofenceindex);
    return EvenOddPolygon(fenceRowPolygon()).contains(row.getLatitude().toDouble(), row.getLongitude().toDouble());
}

// True when all vertices of the drawn obstacle lie inside the fence rows, or when there are none;
// the first one outside settles it.
bool SurveyPatternCreator::vertexInObstacle()
{
    const QList<ObstaclePolygonHelper> rows = obstacleModel().rows();
    if (rows.isEmpty())
        return true;
    const EvenOddPolygon fence(fenceRowPolygon());
    for (int i = 0; i < rows.size(); ++i) {
        qDebug() << "loop to check point outside survey" << i;
        if (!fence.contains(rows.at(i).getLatitude().toDouble(), rows.at(i).getLongitude().toDouble()))
            return false;
    }
    return true;
}

// Samples 0, 2, 4, ... m from source towards dest, strictly closer to source than dest is.
void SurveyPatternCreator::takeSegmentSamples(const QGeoCoordinate &source, const QGeoCoordinate &dest)
{
    m_sampleList.clear();
    const double total = SurveyGeo::distance(source, dest);
    if (total > 0) {
        QGeoCoordinate cur = source;
        do {
            m_sampleList.append(cur);
            cur = SurveyGeo::destination(cur, 2.0, SurveyGeo::bearing(m_sampleList.last(), dest));
        } while (SurveyGeo::distance(source, m_sampleList.last()) < total);
    }
    // The loop appends a sample before testing its distance, so the last one is at or past dest.
    // For 5 m it collects 0, 2, 4, 6, and 6 is taken off here.
    if (!m_sampleList.isEmpty())
        m_sampleList.removeLast();
}

// True when all samples from source towards dest lie inside the fence; dest itself is not tested.
// Coinciding ends give no samples and count as inside, without a look at the fence.
bool SurveyPatternCreator::isPointInActualPolygon(QGeoCoordinate source, QGeoCoordinate dest)
{
    takeSegmentSamples(source, dest);
    if (m_sampleList.isEmpty())
        return true;
    const SlabEvenOddPolygon &fence = fenceTest();
    for (const QGeoCoordinate &sample : qAsConst(m_sampleList)) {
        if (!fence.contains(sample))
            return false;
    }
    return true;
}

// One sample inside the drawn obstacle is enough for true. Like isPointInActualPolygon, it
// overwrites m_sampleList.
bool SurveyPatternCreator::isPointInObstacle(QGeoCoordinate source, QGeoCoordinate dest)
{
    takeSegmentSamples(source, dest);
    const QList<QGeoCoordinate> obstacle = drawnObstaclePolygon();
    if (obstacle.isEmpty())
        return false;
    const EvenOddPolygon polygon(obstacle);
    for (const QGeoCoordinate &sample : qAsConst(m_sampleList)) {
        if (polygon.contains(sample))
            return true;
    }
    return false;
}

// Returns the index of the nearest fence vertex that can be reached in a straight line inside the
// fence. Vertex 0 sets the distance to beat without being tested for that, so 0 is also the answer
// when no other vertex qualifies or the fence is empty.
int SurveyPatternCreator::shortestCoordFinder(QGeoCoordinate coord)
{
    if (m_fenceCoordinateList.isEmpty())
        return 0;
    int best = 0;
    double nearest = SurveyGeo::distance(coord, m_fenceCoordinateList.first());
    const QList<QGeoCoordinate> fence = m_fenceCoordinateList;
    for (int i = 0; i < fence.size(); ++i) {
        const QGeoCoordinate vertex = SurveyGeo::latLonOnly(fence.at(i).latitude(), fence.at(i).longitude());
        if (isPointInActualPolygon(coord, vertex)) {
            const double d = SurveyGeo::distance(coord, vertex);
            if (nearest > d) {
                best = i;
                nearest = d;
            }
        }
    }
    return best;
}

// The result is m_outsideObstacleList, a full copy of the lane points if no obstacle is drawn; the
// return value is true either way.
bool SurveyPatternCreator::checkPointIsInsideObstaclePolygon()
{
    m_outsideObstacleList = m_lanePointList;
    const QList<QGeoCoordinate> obstacle = drawnObstaclePolygon();
    if (!obstacle.isEmpty()) {
        const EvenOddPolygon polygon(obstacle);
        QList<QGeoCoordinate> kept;
        for (const QGeoCoordinate &point : qAsConst(m_lanePointList)) {
            if (!polygon.contains(point))
                kept.append(point);
        }
        m_outsideObstacleList = kept;
    }
    return true;
}

// The return value tells whether the last lane point is inside the fence, not whether points were
// removed: inside, outside, inside gives true with two points kept in m_insidePolygonPointList.
bool SurveyPatternCreator::removePointOutsideActualPolygon()
{
    m_insidePolygonPointList = m_lanePointList;
    if (m_lanePointList.isEmpty())
        return false;
    const SlabEvenOddPolygon &fence = fenceTest();
    QList<QGeoCoordinate> kept;
    bool last = false;
    for (const QGeoCoordinate &point : qAsConst(m_lanePointList)) {
        last = fence.contains(point);
        if (last)
            kept.append(point);
    }
    m_insidePolygonPointList = kept;
    return last;
}

// Adds to what m_obstacleCoordList already holds, so a second call puts the same outline in again.
void SurveyPatternCreator::obsPolygonCoords()
{
    m_obstacleCoordList.append(drawnObstaclePolygon());
}
