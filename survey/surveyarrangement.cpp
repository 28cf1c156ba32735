// Plan finishing: the lane crossings ordered around the fence and the obstacles, straight-on
// points dropped, leg types given; and the older pattern helpers of the generator.

#include "base/planactionsettings.h"
#include "fence/planmodels.h"
#include "fence/planpath.h"
#include "survey/surveyfenceoutline.h"
#include "survey/surveymodels.h"
#include "survey/surveypatterncreator.h"

#include "base/evenoddpolygon.h"
#include "fence/geofencepolygon.h"
#include "fence/obstaclepolygon.h"
#include "survey/polygonoffset.h"
#include "survey/ringcrossingindex.h"
#include "survey/rungeointersection.h"
#include "survey/surveygeo.h"

#include <QDebug>

#include <algorithm>
#include <cmath>

namespace {
QList<QList<QGeoCoordinate>> obstacleRings()
{
    return PlanModels::current()->obstaclePolygon().obstacleList();
}
} // namespace

// Leaves one point near the middle of the fence in m_surveyWaypointList, or none for a fence
// without rows. This point is all the plan holds when automaticPlanGeneration stops at its
// obstacle check.
void SurveyPatternCreator::calcWaypointAtZeroImageCount()
{
    const QList<GeofenceData> rows = SurveyModels::current()->geoFencePolygon().rows();
    qDebug() << "called calcWaypointAtZeroImageCount" << rows.size();
    m_zeroImageList.clear();
    m_surveyWaypointList.clear();
    if (rows.isEmpty())
        return;
    QList<QGeoCoordinate> v;
    for (const GeofenceData &row : rows)
        v.append(SurveyGeo::latLonOnly(row.getLatitude().toDouble(), row.getLongitude().toDouble()));
    QGeoCoordinate point;
    if (v.size() >= 4) {
        // The bearings point outwards for corners in the order getFenceCoordinates lays them:
        // north-west, south-west, south-east, north-east. The distance is negative, so the corners
        // draw in before the shorter diagonal is halved.
        const QGeoCoordinate a = SurveyGeo::destination(v.at(0), -1, 315);
        const QGeoCoordinate b = SurveyGeo::destination(v.at(1), -1, 225);
        const QGeoCoordinate c = SurveyGeo::destination(v.at(2), -1, 135);
        const QGeoCoordinate d = SurveyGeo::destination(v.at(3), -1, 45);
        point = SurveyGeo::distance(a, c) < SurveyGeo::distance(b, d) ? SurveyGeo::midpoint(a, c)
                                                                      : SurveyGeo::midpoint(b, d);
    } else {
        // Fewer than four corners have no diagonals: the mean of the vertices.
        double lat = 0, lon = 0;
        for (const QGeoCoordinate &c : qAsConst(v)) {
            lat += c.latitude();
            lon += c.longitude();
        }
        point = SurveyGeo::latLonOnly(lat / v.size(), lon / v.size());
    }
    m_surveyWaypointList.insert(0, point);
}

// Walks the closed outline from index1 to index2 both ways round and returns the vertices of the
// shorter walk, both ends included. With edge lengths 10, 20, 10, 20 and indexes 0 and 2, back
// over 3 is 20 + 10 and on over 1 is 10 + 20, so the tie gives 0, 3, 2. The index paths and
// m_shortestPath are members overwritten by each call.
QList<QGeoCoordinate> SurveyPatternCreator::shortestPathFinderAlongObs(QList<QGeoCoordinate> obsVertexes, int index1,
                                                                       int index2)
{
    m_backwardIndexPath.clear();
    m_forwardIndexPath.clear();
    m_shortestPath.clear();
    const int n = obsVertexes.size();
    if (index1 < 0 || index2 < 0 || index1 >= n || index2 >= n) {
        qDebug() << "SurveyPatternCreator: no such vertex" << index1 << index2 << n;
        return {};
    }
    bool forward = false;
    if (index1 == index2) {
        m_backwardIndexPath.append(index1);
        m_forwardIndexPath.append(index1);
    } else {
        // edge[k] is the length from vertex k to vertex k + 1 (the last to vertex 0).
        if (m_edgeLengthSource != obsVertexes || m_edgeLengths.size() != n) {
            m_edgeLengths.resize(n);
            for (int k = 0; k < n; ++k)
                m_edgeLengths[k] = SurveyGeo::distance(obsVertexes.at(k), obsVertexes.at(k == n - 1 ? 0 : k + 1));
        }
        m_edgeLengthSource = obsVertexes;
        double sum = 0;
        for (int k = index1; k != index2;) {
            const int prev = k == 0 ? n - 1 : k - 1;
            // Stepping back from k runs along the edge that starts at the previous vertex, so its
            // length is stored under prev, not k.
            sum += m_edgeLengths.at(prev);
            m_backwardIndexPath.append(k);
            k = prev;
        }
        m_backwardIndexPath.append(index2);
        double total = 0;
        for (int k = index1; k != index2;) {
            const int next = k == n - 1 ? 0 : k + 1;
            total += m_edgeLengths.at(k);
            m_forwardIndexPath.append(k);
            k = next;
        }
        m_forwardIndexPath.append(index2);
        // Equal lengths take the backward walk.
        forward = total < sum;
    }
    for (int i : forward ? m_forwardIndexPath : m_backwardIndexPath)
        m_shortestPath.append(SurveyGeo::latLonOnly(obsVertexes.at(i).latitude(), obsVertexes.at(i).longitude()));
    return m_shortestPath;
}

QList<QGeoCoordinate> SurveyPatternCreator::shortestPathFinderAlongPolyCoord(int index1, int index2)
{
    return shortestPathFinderAlongObs(m_fenceCoordinateList, index1, index2);
}

// Returns polygon vertices to pass between a and b, without a and b themselves. On a four-sided
// polygon with a on edge 0 and b on edge 2, the walks compared are 1 to 2 (aEnd to bStart) and 0
// to 3 (aStart to bEnd). Equal lengths take the second.
QList<QGeoCoordinate> SurveyPatternCreator::detourAlongPolygon(const QList<QGeoCoordinate> &polygon,
                                                               const QGeoCoordinate &a, const QGeoCoordinate &b)
{
    const int n = polygon.size();
    if (n == 0)
        return {};
    const double forward = SurveyGeo::bearing(a, b);
    const double backward = SurveyGeo::bearing(b, a);
    // Each end is widened to a stub reaching 1 m either way along the leg, because an end lying
    // just beside an edge would not cut it by itself.
    const QGeoCoordinate a1 = SurveyGeo::destination(a, 1, backward);
    const QGeoCoordinate a2 = SurveyGeo::destination(a, 1, forward);
    const QGeoCoordinate b1 = SurveyGeo::destination(b, 1, backward);
    const QGeoCoordinate b2 = SurveyGeo::destination(b, 1, forward);
    int aStart = 0, aEnd = 0, bStart = 0, bEnd = 0;
    for (int m = 0; m < n; ++m) {
        const int o = m == n - 1 ? 0 : m + 1;
        if (doLineIntesects(a1, a2, polygon.at(m), polygon.at(o))) {
            aStart = m;
            aEnd = o;
        }
        if (doLineIntesects(b1, b2, polygon.at(m), polygon.at(o))) {
            bStart = m;
            bEnd = o;
        }
    }
    const QList<QGeoCoordinate> path1 = shortestPathFinderAlongObs(polygon, aEnd, bStart);
    const QList<QGeoCoordinate> path2 = shortestPathFinderAlongObs(polygon, aStart, bEnd);
    return calcPathLength(path1) < calcPathLength(path2) ? path1 : path2;
}

// detourAroundObstacle reads this ring as closed, with the first vertex repeated at the end, and
// counts size - 1 distinct vertices.
QList<QGeoCoordinate> SurveyPatternCreator::clearanceRing(const QList<QGeoCoordinate> &ring) const
{
    return PolygonOffset::offsetRing(ring, -1);
}

// Returns the point where the leg first meets the ring, the ring vertices of the shorter way
// round, and the point where the leg last meets it. With fewer than two crossings it returns
// nothing and arrangeWaypoints falls back on the inset outline.
QList<QGeoCoordinate> SurveyPatternCreator::detourAroundObstacle(const QList<QGeoCoordinate> &clearance,
                                                                 const QGeoCoordinate &a, const QGeoCoordinate &b) const
{
    struct Crossing {
        QGeoCoordinate point;
        int edge; // from vertex edge to vertex edge + 1
        double along;
    };
    using namespace GeoVector;
    const GeoArc leg = makeArc({a.latitude(), a.longitude()}, {b.latitude(), b.longitude()});
    QList<Crossing> crossings;
    for (int e = 1; e < clearance.size(); ++e) {
        const GeoArc edge = makeArc({clearance.at(e - 1).latitude(), clearance.at(e - 1).longitude()},
                                    {clearance.at(e).latitude(), clearance.at(e).longitude()});
        if (arcsIntersect(leg, edge)) {
            const LatLonPair p = arcIntersectionPoint(leg, edge);
            const QGeoCoordinate point = SurveyGeo::latLonOnly(p.latitude, p.longitude);
            crossings.append({point, e - 1, SurveyGeo::distance(a, point)});
        }
    }
    if (crossings.size() < 2)
        return {};
    // Crossings are found in ring order, so they are sorted by distance from a. If a concave ring
    // gives four, the middle two are passed over and the detour spans the whole stretch.
    std::stable_sort(crossings.begin(), crossings.end(),
                     [](const Crossing &x, const Crossing &y) { return x.along < y.along; });
    const Crossing in = crossings.first();
    const Crossing out = crossings.last();
    const int n = clearance.size() - 1;
    QList<QGeoCoordinate> forward;
    QList<QGeoCoordinate> backward;
    // On a ring of four with entry on edge 0 and exit on edge 2, forward collects 1, 2 and
    // backward 0, 3. With both on one edge the loops would go right round the ring, so both ways
    // stay empty and the detour is the straight piece.
    if (in.edge != out.edge) {
        for (int k = (in.edge + 1) % n;; k = (k + 1) % n) {
            forward.append(clearance.at(k));
            if (k == out.edge)
                break;
        }
        for (int k = in.edge;; k = (k + n - 1) % n) {
            backward.append(clearance.at(k));
            if (k == (out.edge + 1) % n)
                break;
        }
    }
    // The crossing points count in the length, as the pieces between them and the nearest ring
    // vertices differ between the two ways.
    auto length = [this, &in, &out](const QList<QGeoCoordinate> &way) {
        QList<QGeoCoordinate> full{in.point};
        full.append(way);
        full.append(out.point);
        return calcPathLength(full);
    };
    QList<QGeoCoordinate> detour{in.point};
    detour.append(length(forward) < length(backward) ? forward : backward);
    detour.append(out.point);
    return detour;
}

// Turns m_lanePointList into the route flown: each leg between neighbouring lane points is tested
// against the fence, then against each obstacle, and its detour points go in before its far end.
// calculateArrowsCoord reads the lists filled here, so it must run afterwards.
void SurveyPatternCreator::arrangeWaypoints()
{
    m_workingList.clear();
    m_unvisitedList.clear();
    m_arrangedCoordTypeList.clear();
    m_coordTypeList.clear();
    m_workingList = m_lanePointList;
    m_surveyWaypointList.clear();
    m_obstacleDetourPoints.clear();
    if (m_workingList.isEmpty())
        return;

    RunGeoIntersection *geo = RunGeoIntersection::getInstance();
    const QList<QList<QGeoCoordinate>> obstacles = obstacleRings();
    // A leg leaves the fence or meets an obstacle when its great-circle arc crosses the outline:
    // the same arcs that placed the lane ends 0.5 m inside, so a lane never counts as leaving.
    QList<QGeoCoordinate> closedFence = m_fenceCoordinateList;
    if (!closedFence.isEmpty())
        closedFence.append(closedFence.first());
    const RingCrossingIndex fenceCrossings(closedFence, m_laneBearing, m_imageFootprintWidth);
    QList<RingCrossingIndex> obstacleCrossings;
    for (const QList<QGeoCoordinate> &ring : obstacles)
        obstacleCrossings.append(RingCrossingIndex(ring, m_laneBearing, m_imageFootprintWidth));
    // The insets depend only on the polygons: worked out once, when a first leg needs them.
    QList<QGeoCoordinate> fenceInset;
    bool fenceInsetReady = false;
    QList<QList<QGeoCoordinate>> obstacleInsets;
    QList<bool> obstacleInsetReady;
    for (int i = 0; i < obstacles.size(); ++i) {
        obstacleInsets.append(QList<QGeoCoordinate>());
        obstacleInsetReady.append(false);
    }

    // Lane points laid by the lane generation come in pairs in flight order, where a lane enters
    // the area and where it leaves it; a point that leaves ends a lane. Lists set from elsewhere
    // carry no such pairs and are typed by their bearings afterwards.
    m_arrangedLaneExitList.clear();
    const bool pairs = m_lanePairsKnown;
    // Keeps the lists in step index for index. Type 1 marks a lane point or the end of a detour
    // round a clearance ring, type 0 the other detour points. Without pairs the exit list stays
    // empty, which makes calculateArrowsCoord go by bearings.
    auto append = [this, pairs](const QGeoCoordinate &point, int type, bool exit) {
        m_surveyWaypointList.append(point);
        m_arrangedCoordTypeList.append(type);
        if (pairs)
            m_arrangedLaneExitList.append(exit);
    };
    // Of points 0 to 3, legs 0 to 1 and 2 to 3 are lanes and 1 to 2 is the move between them, so a
    // leg that starts at an odd point is a move.
    auto exitPoint = [](int k) { return k % 2 == 1; };
    append(m_workingList.first(), 1, exitPoint(0));
    for (int k = 1; k < m_workingList.size(); ++k) {
        const QGeoCoordinate a = m_workingList.at(k - 1);
        const QGeoCoordinate b = m_workingList.at(k);
        if (fenceCrossings.crosses(a, b)) {
            if (!fenceInsetReady) {
                fenceInset = geo->insetPolygon(m_fenceCoordinateList);
                fenceInsetReady = true;
            }
            for (const QGeoCoordinate &p : detourAlongPolygon(fenceInset, a, b))
                append(p, 0, false);
        }
        for (int i = 0; i < obstacles.size(); ++i) {
            if (!obstacleCrossings.at(i).crosses(a, b))
                continue;
            // Around the obstacle outside it: in where the leg meets its clearance ring, along
            // the ring the shorter way, out where the leg leaves it; the lane resumes there.
            const QList<QGeoCoordinate> around = detourAroundObstacle(clearanceRing(obstacles.at(i)), a, b);
            // The last detour point takes type 1, but is flagged as an exit if the leg is a move
            // between lanes. For k = 2 the leg starts at point 1, an exit, so calculateArrowsCoord
            // turns that type into 0.
            if (!around.isEmpty()) {
                // Round the obstacle with the camera off; a lane resumes where the leg leaves it.
                for (int p = 0; p < around.size(); ++p)
                    append(around.at(p), p == around.size() - 1 ? 1 : 0, p == around.size() - 1 && exitPoint(k - 1));
                m_obstacleDetourPoints.append(around);
                continue;
            }
            // The leg met the clearance ring fewer than twice: follow the inset outline instead,
            // without recording the points in m_obstacleDetourPoints.
            if (!obstacleInsetReady.at(i)) {
                obstacleInsets[i] = geo->insetObstacleOutline(obstacles.at(i), i);
                obstacleInsetReady[i] = true;
            }
            for (const QGeoCoordinate &p : detourAlongPolygon(obstacleInsets.at(i), a, b))
                append(p, 0, false);
        }
        append(b, 1, exitPoint(k));
    }
}

// Chains the points greedily: from each chain point it goes to the first later one reachable in a
// straight line, and those passed over go to m_unvisitedList. If 0 to 1 is blocked but 0 to 2 and
// 2 to 3 are clear, m_workingList becomes 0, 2, 3. The list comes by value, so m_unvisitedList
// itself can be passed although it is cleared here.
void SurveyPatternCreator::arrangeUnvisitedWp(QList<QGeoCoordinate> unvisitedList)
{
    m_workingList.clear();
    m_unvisitedList.clear();
    const int n = unvisitedList.size();
    const double limit = 1.8 * m_imageFootprintWidth;
    const QList<QList<QGeoCoordinate>> obstacles = obstacleRings();
    int start = 0;
    while (start + 1 < n) {
        // One candidate beyond the limit, 18 m for a footprint 10 m wide, rules out all later ones
        // from this start, even if they come near again.
        bool gap = false;
        bool accepted = false;
        for (int c = start + 1; c < n; ++c) {
            const QGeoCoordinate &from = unvisitedList.at(start);
            const QGeoCoordinate &to = unvisitedList.at(c);
            if (SurveyGeo::distance(from, to) > limit)
                gap = true;
            bool ok = !gap && !chainIntersects(m_fenceCoordinateList, from, to);
            for (int i = 0; ok && i < obstacles.size(); ++i)
                ok = !chainIntersects(obstacles.at(i), from, to);
            if (ok) {
                m_workingList.append(from);
                if (c == n - 1)
                    m_workingList.append(to);
                start = c;
                accepted = true;
                break;
            }
            m_unvisitedList.append(to);
        }
        if (!accepted)
            break;
    }
    if (m_workingList.size() > 2) {
        m_acceptedPathList.append(m_workingList);
        m_acceptedPathCopyList.append(m_workingList);
    }
}

// Appends to m_lanePointList the points at 1 m steps that lie inside the fence, beginning at the
// first argument and stopping short of the second: for a distance of 2.5 m, those at 0, 1 and 2 m.
void SurveyPatternCreator::plotPointsBetweenCoord(QGeoCoordinate from, QGeoCoordinate to)
{
    const double total = SurveyGeo::distance(from, to);
    // Written this way round so that a NaN distance returns too.
    if (!(total > 0))
        return;
    QGeoCoordinate cur = from;
    do {
        if (checkWaypointsPresentInPolygon(cur))
            m_lanePointList.append(cur);
        cur = SurveyGeo::destination(cur, 1, SurveyGeo::bearing(cur, to));
    } while (SurveyGeo::distance(from, cur) < total);
}

// An obstacle vertex outside the fence ends the generation with the centre point in place.
// Otherwise arrangeWaypoints replaces that point with the route, which calculateArrowsCoord then
// thins.
void SurveyPatternCreator::automaticPlanGeneration()
{
    qDebug() << "automaticPlanGeneration fun called...";
    m_surveyWaypointList.clear();
    m_arrangedCoordTypeList.clear();
    m_coordTypeList.clear();
    PlanActionSettings::current()->setCameraTriggAtDistance(1);
    calcWaypointAtZeroImageCount();
    if (!checkObstaclePresentInPolygon())
        return;
    arrangeWaypoints();
    calculateArrowsCoord(m_surveyWaypointList);
    calcTotalSurveyDistance();
    calcSprayingArea();
}

// Drops the points where the route goes straight on and gives the others their final types. The
// list must come by value: automaticPlanGeneration passes m_surveyWaypointList, which is cleared
// below before the points are read. Two lanes whose four points are all typed 1 and flagged enter,
// leave, enter, leave come out as 1, 0, 1, 0.
void SurveyPatternCreator::calculateArrowsCoord(QList<QGeoCoordinate> list)
{
    const QList<int> types = m_arrangedCoordTypeList;
    const int n = list.size();
    m_surveyWaypointList.clear();
    m_coordTypeList = types;
    if (n == 0)
        return;
    m_coordTypeList.clear();
    m_surveyWaypointList.append(list.first());
    m_coordTypeList.append(types.value(0, 0));
    // Points of a lane generation's arrangement say themselves whether they end a lane; the
    // bearing test below takes moves between east-west lanes, which run due north, and the
    // cross-grid pass's lanes for lane ends.
    const QList<bool> exits = m_arrangedLaneExitList.size() == n ? m_arrangedLaneExitList : QList<bool>();
    const int up = SurveyGeo::roundedBearing(m_laneBearing);
    const int down = SurveyGeo::roundedBearing(m_reverseLaneBearing);
    for (int i = 2; i < n; ++i) {
        double a = SurveyGeo::bearing(list.at(i - 2), list.at(i - 1));
        // An arriving bearing that rounds to 360 counts as 0, so 359.8 followed by 0.5 is within
        // the 1 degree allowed and the point is dropped.
        if (SurveyGeo::roundedBearing(a) == 360)
            a = 0;
        const double b = SurveyGeo::bearing(list.at(i - 1), list.at(i));
        if (b - 1 <= a && a <= b + 1)
            continue;
        m_surveyWaypointList.append(list.at(i - 1));
        if (!exits.isEmpty()) {
            m_coordTypeList.append(exits.at(i - 1) ? 0 : types.value(i - 1, 0));
            continue;
        }
        const int rounded = SurveyGeo::roundedBearing(a);
        // The leg arriving here is a lane, so this point ends one.
        m_coordTypeList.append(rounded == 0 || rounded == up || rounded == down ? 0 : types.value(i - 1, 0));
    }
    // Two points are a plan of one leg and keep both ends.
    if (n >= 2) {
        m_surveyWaypointList.append(list.last());
        m_coordTypeList.append(types.value(n - 1, 0));
    }
    // No leg follows the last point, so its type is 0 whatever was arranged. The list has at least
    // one entry, as n is not 0 here.
    m_coordTypeList.last() = 0;
}

// Shares m_kmlFenceList with getFenceCoordinates; whichever runs later replaces the other's fence.
void SurveyPatternCreator::setFenceCoordinatesFromKml()
{
    m_kmlFenceList = SurveyFenceOutline::current()->kmlFence();
}

// Lays a rectangle from its north-west corner: b from coord towards 315 degrees, then c south, d
// east and c north. coord is the centre when c equals d and b is half the diagonal, about 70.7 for
// sides of 100.
void SurveyPatternCreator::getFenceCoordinates(QGeoCoordinate coord, double b, double c, double d)
{
    m_kmlFenceList.clear();
    const QGeoCoordinate p0 = SurveyGeo::destination(coord, b, 315);
    const QGeoCoordinate p1 = SurveyGeo::destination(p0, c, 180);
    const QGeoCoordinate p2 = SurveyGeo::destination(p1, d, 90);
    const QGeoCoordinate p3 = SurveyGeo::destination(p2, c, 0);
    m_kmlFenceList = {p0, p1, p2, p3};
}

int SurveyPatternCreator::getSurveyWaypointsCount()
{
    return PlanPath::current()->pathPoints().size();
}

// Lays a back-and-forth pattern from corner 2 of the outer rectangle, with as many points as
// footprints fit by area. The return value is true even when m_sprayingWaypointList stays empty.
bool SurveyPatternCreator::calcOuterFencePolygonSprayingWaypoints(int turnAroundAngle, double sprayTriggerDistance,
                                                                  double spraySpacing)
{
    const double footprint = m_imageFootprintHeight * m_imageFootprintWidth;
    const double count = footprint > 0 ? calcOuterFencePolygonArea(m_outerFenceList) / footprint : 0;
    // Points are only made while the distances move the cursor and the count stays bounded.
    m_surveyWaypointCount = count > 0 && count < 1000000 ? int(count) : 0;
    m_sprayingWaypointList.clear();
    const QList<GeofenceData> square = SurveyFenceOutline::current()->outerFenceRectangle();
    if (square.size() < 4 || m_surveyWaypointCount == 0)
        return true;
    const QGeoCoordinate c2 = SurveyGeo::latLonOnly(square.at(2).getLatitude().toDouble(), square.at(2).getLongitude().toDouble());
    const QGeoCoordinate c3 = SurveyGeo::latLonOnly(square.at(3).getLatitude().toDouble(), square.at(3).getLongitude().toDouble());
    const double side = SurveyGeo::distance(c2, c3);
    QGeoCoordinate cur = SurveyGeo::destination(c2, spraySpacing, turnAroundAngle + 90);
    m_sprayingWaypointList.append(cur);
    double covered = sprayTriggerDistance;
    double e = 0;
    // The count alone ends the walk. For a side of 10 and a trigger distance of 4, covered goes 4,
    // 8, 12, so a lane gets three points before the sidestep, after which e turns the direction by
    // 180 degrees.
    while (m_sprayingWaypointList.size() < m_surveyWaypointCount) {
        if (covered < side) {
            cur = SurveyGeo::destination(cur, sprayTriggerDistance, turnAroundAngle + e);
            covered += sprayTriggerDistance;
        } else {
            cur = SurveyGeo::destination(cur, spraySpacing, turnAroundAngle + 90);
            covered = sprayTriggerDistance;
            e = e == 0 ? 180 : 0;
        }
        m_sprayingWaypointList.append(cur);
    }
    return true;
}

// The pattern goes into m_legacyPatternList; the coordinate returned is invalid on every path.
QGeoCoordinate SurveyPatternCreator::calcSurveyPatternsWaypoint()
{
    m_surveyWaypointCount = m_imageCount;
    if (m_fenceRowList.size() < 2 || m_surveyWaypointCount <= 0)
        return QGeoCoordinate();
    const QGeoCoordinate f0 = SurveyGeo::latLonOnly(m_fenceRowList.at(0).getLatitude().toDouble(),
                                                    m_fenceRowList.at(0).getLongitude().toDouble());
    const QGeoCoordinate f1 = SurveyGeo::latLonOnly(m_fenceRowList.at(1).getLatitude().toDouble(),
                                                    m_fenceRowList.at(1).getLongitude().toDouble());
    const double g = SurveyGeo::distance(f1, f0);
    QGeoCoordinate cur = SurveyGeo::midpoint(SurveyGeo::destination(f1, m_imageFootprintHeight, 0),
                                             SurveyGeo::destination(f1, m_imageFootprintWidth, 90));
    // Inserting from index 0 puts the new points ahead of any the list already holds, as it is not
    // cleared.
    int at = 0;
    m_legacyPatternList.insert(at, cur);
    double covered = 2;
    double lane = 0;
    // With g at 7, covered goes 2, 4, 6, 8, so a lane gets four points before the step east by one
    // footprint width.
    for (int made = 1; made < m_surveyWaypointCount; ++made) {
        if (covered < g) {
            cur = SurveyGeo::destination(cur, 2, lane);
            covered += 2;
        } else {
            cur = SurveyGeo::destination(cur, m_imageFootprintWidth, 90);
            covered = 2;
            lane = lane == 0 ? 180 : 0;
        }
        m_legacyPatternList.insert(++at, cur);
    }
    return QGeoCoordinate();
}

QList<QGeoCoordinate> SurveyPatternCreator::pathFromVehicleLoc(QGeoCoordinate coord)
{
    Q_UNUSED(coord)
    return {};
}
