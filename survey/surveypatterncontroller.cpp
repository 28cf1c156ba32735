/*
 * Runs the whole generation of a survey or spraying plan: it checks the fence, has
 * SurveyPatternCreator lay and finish the lanes, and refreshes the map path and the edge handles.
 * The centroid is kept here because the creator reads it back while building its square, so it
 * must be calculated before the creator is called. The grown fence ring is rebuilt from the
 * creator's fence coordinates once the lanes exist. Vertices are read from the fence model anew
 * for each step that needs them, and the spraying heading is plain state beside all this.
 */
#include "survey/surveypatterncontroller.h"

#include "base/planarcentroid.h"
#include "base/plandefaults.h"
#include "base/plantype.h"
#include "base/stationunits.h"
#include "base/units.h"
#include "fence/geofencepolygon.h"
#include "survey/corridorsurveyplan.h"
#include "survey/polygonoffset.h"
#include "survey/rungeointersection.h"
#include "survey/sprayingoptions.h"
#include "survey/surveyfenceoutline.h"
#include "survey/surveygeo.h"
#include "survey/surveymodels.h"
#include "survey/surveymultipointpolygon.h"
#include "survey/surveypath.h"
#include "survey/surveypatterncreator.h"

#include <QDebug>

#include <cmath>

// Created on the first call and kept for the rest of the run.
SurveyPatternController *SurveyPatternController::getInstance()
{
    static SurveyPatternController *instance = new SurveyPatternController();
    return instance;
}

SurveyPatternController::SurveyPatternController(QObject *parent)
    : QObject(parent)
{
}

namespace {
// The fence as an open ring, in row order and without a closing vertex.
QList<QGeoCoordinate> fenceVertices()
{
    const QList<GeofenceData> rows = SurveyModels::current()->geoFencePolygon().rows();
    QList<QGeoCoordinate> vertices;
    vertices.reserve(rows.size());
    for (const GeofenceData &row : rows)
        vertices.append(SurveyGeo::latLonOnly(row.getLatitude().toDouble(), row.getLongitude().toDouble()));
    return vertices;
}
} // namespace

// The order of the steps is fixed, because each one reads state that an earlier one left in this
// class, the creator or the outline. A fence that is too small changes nothing but the refusal
// text, while a crossing outline also removes the old plan.
void SurveyPatternController::createSurveyPattern(int turnAroundAngle, double turnAroundDist, int index, int turnSign,
                                                  int startPt)
{
    qDebug() << "createSurveyPattern" << index << turnAroundDist;
    // Cleared first, so that an early return does not leave the reason of an earlier run behind.
    m_surveyRefusal.clear();
    // Fewer than three vertices enclose no field: the previous plan stays as it is.
    if (SurveyModels::current()->geoFencePolygon().rowCount() < 3) {
        qDebug() << "SurveyPatternController: the fence needs three vertices for a survey";
        return;
    }
    m_surveyRefusal = outlineCrossingRefusal(fenceVertices());
    if (!m_surveyRefusal.isEmpty()) {
        // No lanes over an outline without an inside: the old plan goes, so it cannot be flown
        // over the new outline.
        qDebug() << "SurveyPatternController:" << m_surveyRefusal;
        SurveyPatternCreator *creator = SurveyPatternCreator::getInstance();
        creator->setLanePointList({});
        creator->setSurveyWaypointList({});
        creator->setCoordTypeList({});
        SurveyPath::current()->clearPathPoints();
        SurveyPath::current()->drawSurveyPattern();
        // The handles follow the new outline even though it got no plan.
        calcMidpointsOfSurveyPolylines();
        return;
    }
    // The turnaround distance arrives in the user's unit; everything below works in metres.
    const double d = Units::distanceToMeters(turnAroundDist, StationUnits::current()->getDistanceUnit());
    const bool copter = PlanDefaults::current()->getVehicleTypeSetFromUI() == QLatin1String("QuadCopter");
    const bool spraying = PlanDefaults::current()->getMissionPlanType() == PlanType::Spraying;

    SurveyPath::current()->clearPathPoints();
    // Must come before calcOuterFencePolygonWaypoints, which centres its square on the stored
    // centroid.
    calcCentroidOfSurveyPolygon();
    SurveyPatternCreator *creator = SurveyPatternCreator::getInstance();
    creator->calcOuterFencePolygonWaypoints(turnAroundAngle, d);
    // The two calls after this one ask the outline for its rectangle, so it has to be drawn from
    // the new corners first.
    SurveyFenceOutline::current()->drawOuterFenceRectangle();
    // This also fills the fence coordinates that the lanes are clipped to and that
    // GetPolygonWithOffset grows. The distance loses its fraction here: 7.9 m is passed as 7.
    creator->calcFencePolygonAreaWithTurnaroundDist(int(d), turnSign);
    creator->calcOuterFencePolygonSurveyPatternWaypoints(turnAroundAngle, startPt);
    if (copter && spraying)
        creator->calcTurnDistance(d);
    // Legs that cross an obstacle are routed round it by the plan finishing, for every plan
    // type: points on the obstacle's inset outline would lie inside the obstacle.
    GetPolygonWithOffset(creator->fenceCoordinateList());
    creator->automaticPlanGeneration();
    // A spraying QuadCopter had its turn distance applied before the finishing; a QuadCopter on
    // another plan gets it now. All the others, spraying QuadCopters included, get the lead-in
    // overshoot instead.
    if (copter && !spraying) {
        creator->calcTurnDistance(d);
    } else {
        // The lane ends move after the last finishing step, so the flown plan keeps them.
        creator->overshootLeadIn(d, index);
    }
    // The figures describe the plan as it will be flown, moved lane ends included.
    if (creator->surveyWaypointList().size() > 1 && creator->coordTypeList().size() == creator->surveyWaypointList().size()) {
        creator->calcTotalSurveyDistance();
        creator->calcSprayingArea();
    }
    SurveyPath::current()->drawSurveyPattern();
    calcMidpointsOfSurveyPolylines();
    if (spraying)
        checkOptimizeSprayingLines();
}

// Edge i runs from vertex i to the next one, and a negative first edge means that no edges cross.
QString SurveyPatternController::outlineCrossingRefusal(const QList<QGeoCoordinate> &vertices)
{
    const PolygonOffset::SelfCrossing crossing = PolygonOffset::findSelfCrossing(vertices);
    if (crossing.firstEdge < 0)
        return QString();
    // The modulo leads the closing edge back to the first corner. With 4 vertices, edge 1 is named
    // as corner 2 to corner 3 and edge 3 as corner 4 to corner 1.
    const int n = vertices.size();
    // Corners numbered from 1, as the map labels them.
    return QStringLiteral("The area's outline crosses itself: the edge from corner %1 to corner %2 crosses the edge "
                          "from corner %3 to corner %4 near %5, %6. Move the corners so that no edges cross.")
        .arg(crossing.firstEdge + 1)
        .arg((crossing.firstEdge + 1) % n + 1)
        .arg(crossing.secondEdge + 1)
        .arg((crossing.secondEdge + 1) % n + 1)
        .arg(crossing.point.latitude(), 0, 'f', 6)
        .arg(crossing.point.longitude(), 0, 'f', 6);
}

// Refills the handle model with one handle per edge, in edge order. Four vertices give handles 1
// to 3 on the edges between them and handle 4 on the closing edge.
void SurveyPatternController::calcMidpointsOfSurveyPolylines()
{
    SurveyMultipointPolygon &handles = SurveyModels::current()->surveyPolygon();
    handles.clearSurveyMidCoordPolygonModel();
    const QList<QGeoCoordinate> vertices = fenceVertices();
    const int n = vertices.size();
    for (int i = 1; i < n; ++i)
        handles.addSurveyMidCoordPolygonAsset(SurveyGeo::midpoint(vertices.at(i), vertices.at(i - 1)), QString(),
                                              QStringLiteral("Midcoord"));
    // The closing edge; with no vertex at all its handle lies at (0, 0).
    const QGeoCoordinate first = n > 0 ? vertices.first() : SurveyGeo::latLonOnly(0, 0);
    const QGeoCoordinate last = n > 0 ? vertices.last() : SurveyGeo::latLonOnly(0, 0);
    handles.addSurveyMidCoordPolygonAsset(SurveyGeo::midpoint(first, last), QString(), QStringLiteral("Midcoord"));
}

// Also empties the creator's plan and the station's fence rows through clearSurveyPattern. The
// refusal text and the spraying heading are kept.
void SurveyPatternController::clearSurveyPatternList()
{
    m_closedFenceList.clear();
    m_offsetPolygonList.clear();
    m_centroid = QGeoCoordinate(0, 0);
    SurveyPatternCreator::getInstance()->clearSurveyPattern();
    SurveyPatternCreator::getInstance()->overshootLeadInClear();
}

// Stores and returns the centroid, with (0, 0) standing for none. QGeoCoordinate counts (0, 0) as
// valid, so isValid does not tell the two apart.
QGeoCoordinate SurveyPatternController::calcCentroidOfSurveyPolygon()
{
    m_centroid = QGeoCoordinate(0, 0);
    const int planType = PlanDefaults::current()->getMissionPlanType();
    // A different plan type, like an empty fence below, resets the centroid but leaves the closed
    // fence list as it was.
    if (planType != PlanType::Survey && planType != PlanType::Spraying && planType != PlanType::Corridor)
        return m_centroid;
    const QList<QGeoCoordinate> vertices = fenceVertices();
    if (vertices.isEmpty())
        return m_centroid;
    m_closedFenceList = vertices;
    m_closedFenceList.append(vertices.first());
    // Fewer than three vertices or a fence without area has no centroid; (0, 0) stays stored.
    const QGeoCoordinate c = planarCentroid(vertices);
    if (c.isValid())
        m_centroid = c;
    return m_centroid;
}

QGeoCoordinate SurveyPatternController::getCentroidOfSurveyPolygon()
{
    return m_centroid;
}

// Moves each corner 20 m outward and stores the result as a closed ring. The input must be open:
// with a repeated first vertex, that corner would have itself as a neighbour.
void SurveyPatternController::GetPolygonWithOffset(QList<QGeoCoordinate> offsetAddedList)
{
    m_offsetPolygonList.clear();
    const int n = offsetAddedList.size();
    // Fewer than three vertices enclose nothing, so there is nothing to grow.
    if (n < 3)
        return;
    SurveyPatternCreator *creator = SurveyPatternCreator::getInstance();
    for (int i = 0; i < n; ++i) {
        const QGeoCoordinate &p = offsetAddedList.at(i);
        // The neighbours wrap round the ring: with 4 corners, corner 0 lies between corners 3 and
        // 1.
        const QGeoCoordinate &prev = offsetAddedList.at((i + n - 1) % n);
        const QGeoCoordinate &next = offsetAddedList.at((i + 1) % n);
        // The place of this midpoint tells the kind of corner. In a square of 100 m side it is the
        // centre, 70.7 m from the corner, so the corner moves to 90.7 m from it.
        const QGeoCoordinate m = SurveyGeo::midpoint(prev, next);
        QGeoCoordinate moved;
        if (creator->checkWaypointsPresentInPolygon(m)) {
            // Convex corner: pushed 20 m further away from the midpoint of its neighbours.
            moved = SurveyGeo::destination(m, SurveyGeo::distance(m, p) + 20.0, SurveyGeo::bearing(m, p));
        } else {
            // Reflex corner: the midpoint lies outside, so moving toward it moves outward.
            moved = SurveyGeo::destination(p, 20.0, SurveyGeo::bearing(p, m));
        }
        m_offsetPolygonList.append(moved);
    }
    m_offsetPolygonList.append(m_offsetPolygonList.first());
}

// Moves each corridor point away from the stored centroid by a distance the corridor plan gives
// for its index. The centroid must therefore belong to the current corridor.
void SurveyPatternController::GetCorridorPolygonWithOffset(QList<QGeoCoordinate> offsetAddedList)
{
    m_offsetPolygonList.clear();
    if (offsetAddedList.isEmpty())
        return;
    CorridorSurveyPlan *corridor = CorridorSurveyPlan::getInstance();
    for (int i = 0; i < offsetAddedList.size(); ++i) {
        const QGeoCoordinate &p = offsetAddedList.at(i);
        const double x = corridor->addOffsetIntoCorridorAreaWidthToCalculateCoord(i, 30.0);
        m_offsetPolygonList.append(SurveyGeo::destination(p, x, SurveyGeo::bearing(m_centroid, p)));
    }
    m_offsetPolygonList.append(m_offsetPolygonList.first());
}

// The verdict goes to SprayingOptions, and the return value is 0 on every path. An early return
// leaves the earlier verdict standing.
int SurveyPatternController::checkOptimizeSprayingLines()
{
    SurveyPatternCreator *creator = SurveyPatternCreator::getInstance();
    const double a = creator->getImageFootprintWidth();
    qDebug() << "called from checkOptimizeSprayingLines";
    const bool spraying = PlanDefaults::current()->getMissionPlanType() == PlanType::Spraying;
    if (!spraying || !SprayingOptions::current()->sprayingType())
        return 0;
    const QList<QGeoCoordinate> points = creator->surveyWaypointList();
    if (points.size() < 2)
        return 0;
    // The first leg of the finished plan is compared with the line spacing, which is why this runs
    // last.
    const double g = SurveyGeo::distance(points.at(0), points.at(1));
    qDebug() << "if loop 1" << a << g;
    const bool sameCentimetre = qint64(a * 100) == qint64(g * 100);
    // The status is set when the two differ by 2 m at most: with a spacing of 4 m, a first leg of
    // 5.9 m sets it and one of 6.5 m clears it.
    SprayingOptions::current()->setOptimizeSprayingStatus(sameCentimetre || (a - 2 <= g && g <= a + 2));
    return 0;
}

// Digits past `precision` are cut off, not rounded. With precision 2, 1.231 and 1.239 are equal
// (both 123), while 1.239 and 1.241 are not (123 and 124).
bool SurveyPatternController::compare(double value1, double value2, int precision)
{
    const qint64 m = qint64(std::pow(10.0, precision));
    return qint64(value1 * m) == qint64(value2 * m);
}

// Status and heading are stored apart: setting one does not change the other.
void SurveyPatternController::setSprayingHeadingStatus(bool status)
{
    m_sprayHeadingStatus = status;
    qDebug() << "Spray head:" << status;
}

bool SurveyPatternController::getSprayingHeadingStatus()
{
    return m_sprayHeadingStatus;
}

void SurveyPatternController::setSprayingHeading(int heading)
{
    qDebug() << "m_sprayHeding " << m_sprayHeding << "heading " << heading;
    m_sprayHeding = heading;
}

int SurveyPatternController::getSprayingHeading()
{
    qDebug() << "m_sprayHeding " << m_sprayHeding;
    return m_sprayHeding;
}
