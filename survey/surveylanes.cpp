// Outer square of the survey fence, the lanes laid across it and the entry-corner reordering.

#include "fence/planmodels.h"
#include "survey/surveyfenceoutline.h"
#include "survey/surveymodels.h"
#include "survey/surveypatterncreator.h"

#include "fence/geofencepolygon.h"
#include "fence/obstaclepolygon.h"
#include "survey/crossgridsurvey.h"
#include "survey/ringcrossingindex.h"
#include "survey/rungeointersection.h"
#include "survey/surveygeo.h"
#include "survey/surveypatterncontroller.h"

#include <QDebug>

#include <cmath>

namespace {
constexpr double kSqrt2 = 1.4142135623730951;

QGeoCoordinate recordCoordinate(const GeofenceData &row)
{
    return SurveyGeo::latLonOnly(row.getLatitude().toDouble(), row.getLongitude().toDouble());
}
} // namespace

// Builds the square that the lanes are laid in: centred on the fence's centroid, turned by
// `angle`, and large enough to hold every vertex at any angle. `dist` does not change this square;
// it is only passed on to the cross grid.
void SurveyPatternCreator::calcOuterFencePolygonWaypoints(int angle, double dist)
{
    const QList<GeofenceData> rows = SurveyModels::current()->geoFencePolygon().rows();
    if (rows.size() < 2)
        return;
    // The row list is stored closed, with one row more than the fence has. The closing row is
    // rounded to six decimals, the same precision roundedRing gives the other rows before an area
    // is taken.
    m_fenceRowList = rows;
    GeofenceData closing;
    closing.setLatitude(QString::number(rows.first().getLatitude().toDouble(), 'f', 6));
    closing.setLongitude(QString::number(rows.first().getLongitude().toDouble(), 'f', 6));
    m_fenceRowList.append(closing);
    m_outerFenceList.clear();

    // The controller's stored centroid is read, not calculated, so calcCentroidOfSurveyPolygon has
    // to run for the current fence first.
    const QGeoCoordinate c = SurveyPatternController::getInstance()->getCentroidOfSurveyPolygon();
    // All vertices on the centroid give a square of size zero.
    double r = 0;
    for (const GeofenceData &row : rows)
        r = qMax(r, SurveyGeo::distance(c, recordCoordinate(row)));
    // A circle of radius r round the centroid holds the fence, and a square round that circle has
    // its corners r * sqrt(2) away. With r = 100 m the corners lie 141.4 m out and the side is 200
    // m.
    const double d = r * kSqrt2;
    // The corner order matters to the lane layout. At angle 0 the corners are north-east,
    // south-east, south-west and north-west, so the way from the third to the fourth runs along
    // the lane angle.
    for (int k : {45, 135, 225, 315})
        m_outerFenceList.append(SurveyGeo::destination(c, d, angle + k));
    m_outerFenceList.append(m_outerFenceList.first());

    CrossGridSurvey::getInstance()->calcOuterCrossGridFencePolygonWaypoints(angle, dist);
}

// Stores the turnaround distance and the open fence ring that layLanes clips against, then returns
// the area of the outer square in square metres, or 0 when the outline has no square.
double SurveyPatternCreator::calcFencePolygonAreaWithTurnaroundDist(int dist, int second)
{
    Q_UNUSED(second)
    m_turnAroundDistance = dist;
    // m_fenceRowList carries a closing row, so the smaller count drops it: a fence of 4 vertices
    // has 5 rows here and yields 4 coordinates.
    const int n = qMin(SurveyModels::current()->geoFencePolygon().rowCount(), m_fenceRowList.size());
    m_fenceCoordinateList.clear();
    for (int i = 0; i < n; ++i)
        m_fenceCoordinateList.append(recordCoordinate(m_fenceRowList.at(i)));

    const QList<GeofenceData> square = SurveyFenceOutline::current()->outerFenceRectangle();
    if (square.size() < 3)
        return 0;
    QList<QGeoCoordinate> ring;
    for (const GeofenceData &row : square)
        ring.append(recordCoordinate(row));
    return ringArea(ring);
}

// Walks a zigzag over the square, along one lane, sideways to the next and back, and appends the
// points where each step crosses the inset fence. `runs`, if given, receives the number of points
// each crossing step added, which reverseEachLane needs later to tell the lanes apart.
void SurveyPatternCreator::layLanes(const QGeoCoordinate &c2, double side, double angle, double spacing,
                                    const QList<QGeoCoordinate> &fence, QList<QGeoCoordinate> *out, QList<int> *runs)
{
    // The loop below ends only for a positive, finite spacing.
    if (!(spacing > 0) || !std::isfinite(spacing) || !std::isfinite(side))
        return;
    RunGeoIntersection *geo = RunGeoIntersection::getInstance();
    // Lanes end on the inset fence; each segment is tested only against the edges near it.
    const RingCrossingIndex inset(geo->fenceInsetRing(fence), angle, spacing);
    // Every lane starts from the square's side, `lane + 1` spacings from C2, and runs the side's
    // length along the lane angle. Chaining each lane from the end of the one before would let
    // the lanes drift: a great circle heading east or west bends towards the equator, so away
    // from it each east-west lane ended a few decimetres short of the spacing.
    auto laneEnd = [&](int lane, bool farEnd) {
        const QGeoCoordinate start = SurveyGeo::destination(c2, (lane + 1) * spacing, angle + 90);
        return farEnd ? SurveyGeo::destination(start, side, angle) : start;
    };
    // The walk starts at the near end of lane 0, which already lies one spacing inside the
    // square's side.
    int lane = 0;
    bool atFarEnd = false;
    QGeoCoordinate previous = laneEnd(0, false);
    QGeoCoordinate cursor = previous;
    double threshold = 5.0;
    // Each lane takes two steps, one along it and one sideways, hence 2 * side / spacing. A side
    // of 200 m with a spacing of 20 m gives k = 1 to 19: ten lanes, 20 m to 200 m from C2, and
    // nine sideways steps.
    for (int k = 1; 2 * side / spacing > k; ++k) {
        // The threshold makes the steps alternate: after a lane it equals the side, so the next
        // step goes sideways, and after that it is 0.5, so the next one follows a lane. A side of
        // 5 m or less begins with the sideways step and so leaves out lane 0.
        if (side > threshold) {
            atFarEnd = !atFarEnd;
            threshold = side;
        } else {
            ++lane;
            threshold = 0.5;
        }
        cursor = laneEnd(lane, atFarEnd);
        const QList<QGeoCoordinate> crossings = inset.crossings(previous, cursor);
        if (!crossings.isEmpty()) {
            // The start of the step is the reference for the sorting, and it changes ends from
            // lane to lane with the zigzag.
            out->append(geo->waypointsSorting(crossings, previous));
            if (runs)
                runs->append(crossings.size());
        }
        previous = cursor;
    }
}

// Lays the lanes, works out at which corner they begin and reorders them for the corner asked for
// in `startPt`. It needs the fence ring from calcFencePolygonAreaWithTurnaroundDist and returns
// true even when no lane was laid.
bool SurveyPatternCreator::calcOuterFencePolygonSurveyPatternWaypoints(int angle, int startPt)
{
    m_reverseLaneBearing = 0;
    m_laneBearing = 0;
    m_turnAroundAngle = angle;
    m_sprayingWaypointList.clear();
    m_lanePointList.clear();
    m_laneRuns.clear();
    m_lanePairsKnown = true;

    // The square comes from the installed outline and not from m_outerFenceList, so it must have
    // been drawn before. The default outline returns an empty list, which gives no lanes.
    const QList<GeofenceData> square = SurveyFenceOutline::current()->outerFenceRectangle();
    if (square.size() >= 4) {
        const QGeoCoordinate c0 = recordCoordinate(square.at(0));
        const QGeoCoordinate c1 = recordCoordinate(square.at(1));
        const QGeoCoordinate c2 = recordCoordinate(square.at(2));
        const QGeoCoordinate c3 = recordCoordinate(square.at(3));
        m_reverseLaneBearing = SurveyGeo::bearing(c0, c1);
        m_laneBearing = SurveyGeo::bearing(c1, c0);
        const double side = SurveyGeo::distance(c2, c3);
        // This only logs the reason; layLanes makes the same test and returns without lanes.
        if (!(m_imageFootprintWidth > 0) || !std::isfinite(m_imageFootprintWidth))
            qDebug() << "SurveyPatternCreator: no lane spacing, no lanes" << m_imageFootprintWidth;
        layLanes(c2, side, angle, m_imageFootprintWidth, m_fenceCoordinateList, &m_lanePointList, &m_laneRuns);
    }

    if (m_lanePointList.size() > 2) {
        // A first leg against the lane angle starts at the top, any other at the bottom. At angle
        // 0 the reverse bearing is 180, so a first leg of bearing 0 means BOTTOM_LEFT. Whole
        // degrees absorb the small differences between bearings taken at different places.
        const int first = SurveyGeo::roundedBearing(SurveyGeo::bearing(m_lanePointList.at(0), m_lanePointList.at(1)));
        m_entryPoint = first != SurveyGeo::roundedBearing(m_reverseLaneBearing) ? BOTTOM_LEFT : TOP_LEFT;
        m_lanePointList = reorderLanesForEntryPoint(m_lanePointList, startPt);
    }
    m_surveyWaypointCount = m_sprayingWaypointList.size();
    CrossGridSurvey::getInstance()->calcOuterFencePolygonCrossGridWaypoints(angle);
    m_insidePolygonListCount = m_lanePointList.size();
    if (PlanModels::current()->obstaclePolygon().getPolygonListCount() >= 1) {
        m_obstacleCoordList.clear();
        obsPolygonCoords();
    }
    return true;
}

// Classifies a list that begins with the last lane, by the same bearing test as for the left
// corners. Two points or fewer leave m_entryPoint as it was.
void SurveyPatternCreator::updateRightEntryPoint(const QList<QGeoCoordinate> &list)
{
    if (list.size() <= 2)
        return;
    const int first = SurveyGeo::roundedBearing(SurveyGeo::bearing(list.at(0), list.at(1)));
    m_entryPoint = first != SurveyGeo::roundedBearing(m_reverseLaneBearing) ? BOTTOM_RIGHT : TOP_RIGHT;
}

QList<QGeoCoordinate> SurveyPatternCreator::reverseCoordinateList(const QList<QGeoCoordinate> &list)
{
    QList<QGeoCoordinate> reversed;
    reversed.reserve(list.size());
    for (int i = list.size() - 1; i >= 0; --i)
        reversed.append(list.at(i));
    return reversed;
}

// Turns each lane round on the assumption that a lane is two points: p0 p1 p2 p3 p4 becomes p1 p0
// p3 p2 p4, where an odd last point stays at the end.
QList<QGeoCoordinate> SurveyPatternCreator::swapLanePairs(const QList<QGeoCoordinate> &list)
{
    QList<QGeoCoordinate> swapped;
    swapped.reserve(list.size());
    int k = 0;
    for (; 2 * k + 1 < list.size(); ++k) {
        swapped.append(list.at(2 * k + 1));
        swapped.append(list.at(2 * k));
    }
    if (list.size() % 2)
        swapped.append(list.last());
    return swapped;
}

// Turns each lane round but keeps the order of the lanes. Runs of 2 and 4 turn p0 to p5 into p1 p0
// p5 p4 p3 p2.
QList<QGeoCoordinate> SurveyPatternCreator::reverseEachLane(const QList<QGeoCoordinate> &list, const QList<int> &runs)
{
    int total = 0;
    for (int r : runs)
        total += r;
    // Runs that do not add up to the list cannot mark its lanes, so the points are taken in pairs
    // instead.
    if (total != list.size() || runs.isEmpty())
        return swapLanePairs(list);
    QList<QGeoCoordinate> out;
    out.reserve(list.size());
    int start = 0;
    for (int r : runs) {
        for (int i = start + r - 1; i >= start; --i)
            out.append(list.at(i));
        start += r;
    }
    return out;
}

// Left corners keep the lane order and at most turn each lane round; right corners start from the
// last lane. m_entryPoint must describe `lanes` on entry and describes the returned list
// afterwards.
QList<QGeoCoordinate> SurveyPatternCreator::reorderLanesForEntryPoint(const QList<QGeoCoordinate> &lanes,
                                                                      int requested)
{
    // A lane over a notch has four points or more: flown the other way it is reversed whole, so
    // its pieces stay in order and the move over the notch stays short.
    switch (requested) {
    case TOP_LEFT:
        if (m_entryPoint != TOP_LEFT) {
            m_entryPoint = TOP_LEFT;
            return reverseEachLane(lanes, m_laneRuns);
        }
        return lanes;
    case BOTTOM_LEFT:
        if (m_entryPoint == BOTTOM_LEFT)
            return lanes;
        m_entryPoint = BOTTOM_LEFT;
        return reverseEachLane(lanes, m_laneRuns);
    case TOP_RIGHT:
    case BOTTOM_RIGHT: {
        // Reversing the whole list brings the last lane to the front. Lanes a0 a1, b1 b0 become b0
        // b1, a1 a0, which starts at the bottom right; if TOP_RIGHT was asked for, each lane is
        // turned round as well, giving b1 b0, a0 a1.
        const QList<QGeoCoordinate> reversed = reverseCoordinateList(lanes);
        // The runs are reversed with the points, since the lane that was last now comes first.
        QList<int> runs;
        for (int i = m_laneRuns.size() - 1; i >= 0; --i)
            runs.append(m_laneRuns.at(i));
        updateRightEntryPoint(reversed);
        if (m_entryPoint == requested)
            return reversed;
        m_entryPoint = requested;
        return reverseEachLane(reversed, runs);
    }
    // An unknown corner keeps the lanes as laid and m_entryPoint as measured.
    default:
        return lanes;
    }
}
