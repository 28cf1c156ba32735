/*
 * Builds a survey plan over a band around a centre line. Plan rows become the centre line with its
 * headings and turn angles; from these come the two edges, the closed outline, a separate fence
 * and finally the lanes flown back and forth. Each step reads members filled by the one before, so
 * the call order in generateSurveyCorridorArea matters. Edges, headings and cross headings are
 * matched by vertex index. SurveyPatternCreator supplies footprint, area, distance and time.
 */
#include "survey/corridorsurveyplan.h"

#include "base/planactionsettings.h"
#include "base/plandefaults.h"
#include "base/planrows.h"
#include "base/stationunits.h"
#include "base/units.h"
#include "fence/geofencepolygon.h"
#include "fence/planpath.h"
#include "survey/corridorpath.h"
#include "survey/surveyfenceoutline.h"
#include "survey/surveygeo.h"
#include "survey/surveymodels.h"
#include "survey/surveymultipointpolygon.h"
#include "survey/surveypath.h"
#include "survey/surveypatterncontroller.h"
#include "survey/surveypatterncreator.h"

#include <QDebug>

#include <algorithm>
#include <cmath>

namespace {

using SurveyGeo::bearing;
using SurveyGeo::destination;
using SurveyGeo::distance;
using SurveyGeo::midpoint;

// Legs whose probe midpoint lies this close to the vertex are taken as in line.
constexpr double kInLineMetres = 0.5;
// The corridor fence: 50 m to either side, 25 m beyond both ends, interior vertices offset as
// for an 80 m band.
constexpr double kFenceSide = 50.0;
constexpr double kFenceBeyondEnds = 25.0;
constexpr double kFenceInteriorWidth = 80.0;
// The default corridor reaches this far north and south of the chosen point.
constexpr double kDefaultHalfLength = 100.0;
constexpr double kDefaultWidth = 50.0;
// The drag handle sits this far behind the start of the line.
constexpr double kDragHandleBehind = 15.0;

} // namespace

CorridorSurveyPlan::CorridorSurveyPlan(QObject *parent) : QObject(parent)
{
    // GetCorridorPolygonWithOffset and calcHeadingOfCoordList take this list from QML.
    qRegisterMetaType<QList<QGeoCoordinate>>("QList<QGeoCoordinate>");
}

CorridorSurveyPlan *CorridorSurveyPlan::getInstance()
{
    static CorridorSurveyPlan *instance = new CorridorSurveyPlan();
    return instance;
}

// The headings are refilled with the line, since buildEdges gives no edges when the two lists
// differ in length. The turn angles still belong to the earlier line until
// calcAngleBetweenCorridorPolylines runs.
void CorridorSurveyPlan::setCentreLine(const QList<QGeoCoordinate> &line)
{
    m_centreLine = line;
    fillHeadings();
}

// Each heading looks back along the line, from a point to the one before it; the first point
// borrows the first leg's direction. A line running due north gets 180 throughout, so heading + 90
// is west, its left side, and heading + 270 is east, its right.
void CorridorSurveyPlan::fillHeadings()
{
    m_headings.clear();
    const int n = m_centreLine.size();
    if (n < 2)
        return;
    m_headings.append(bearing(m_centreLine.at(1), m_centreLine.at(0)));
    for (int k = 1; k < n; ++k)
        m_headings.append(bearing(m_centreLine.at(k), m_centreLine.at(k - 1)));
}

// Entry k - 1 holds the angle at interior vertex k, above 0 and up to 360. For a line going north,
// straight on gives 180, a turn east gives v = 180 - 90 = 90 and so 270, and a turn west gives v =
// 270 and so 90. Right turns are above 180, left turns below.
void CorridorSurveyPlan::calcAngleBetweenCorridorPolylines()
{
    m_turnAngles.clear();
    const int n = m_centreLine.size();
    if (n < 3)
        return;
    for (int k = 1; k <= n - 2; ++k) {
        const QGeoCoordinate &prev = m_centreLine.at(k - 1);
        const QGeoCoordinate &at = m_centreLine.at(k);
        const QGeoCoordinate &next = m_centreLine.at(k + 1);
        // Plain degree differences, no scaling by latitude.
        const double e = std::atan2(prev.longitude() - at.longitude(), prev.latitude() - at.latitude());
        const double u = std::atan2(next.longitude() - at.longitude(), next.latitude() - at.latitude());
        double v = (e - u) * 180.0 / m_pi;
        if (v < 0)
            v += 360.0;
        m_turnAngles.append(360.0 - v);
    }
}

double CorridorSurveyPlan::addOffsetIntoCorridorAreaWidthToCalculateCoord(int index, double width)
{
    if (m_turnAngles.isEmpty() || index < 1 || index > m_turnAngles.size())
        return 0.5 * width;
    return widenedOffset(m_turnAngles.at(index - 1), width);
}

// Gives the distance of an edge point from its vertex; sharper bends push it further out. For a
// width of 50, straight on (180) gives 25, a left turn of 90 gives 25 + 16.7 = 41.7, and a right
// turn of 270 gives 50, because 270 already falls in the next band.
double CorridorSurveyPlan::widenedOffset(double a, double width)
{
    const double r = 0.5 * width;
    // Not symmetric about 180: a sharp right turn widens more than the matching left turn.
    if (a <= 40)
        return 2 * width;
    if (a <= 90)
        return r + width / 3;
    if (a <= 120)
        return r + 0.125 * width;
    if (a <= 240)
        return r;
    if (a < 270)
        return r + 0.125 * width;
    if (a < 315)
        return width;
    return 2 * width;
}

// Appends one left and one right point per centre-line vertex, so equal indexes face each other;
// lanes and cross headings depend on that. endDistance is the sideways reach at both ends, and
// pushOut lengthens the band beyond them. Fewer than two points or unmatched headings leave both
// lists empty.
void CorridorSurveyPlan::buildEdges(double interiorWidth, double endDistance, double firstProbe, double pushOut,
                                    QList<QGeoCoordinate> *left, QList<QGeoCoordinate> *right)
{
    left->clear();
    right->clear();
    const int n = m_centreLine.size();
    if (n < 2 || m_headings.size() != n)
        return;
    const QGeoCoordinate &first = m_centreLine.first();
    const double h0 = m_headings.first();
    left->append(destination(destination(first, endDistance, h0 + 90), pushOut, h0));
    right->append(destination(destination(first, endDistance, h0 + 270), pushOut, h0));

    double probe = firstProbe;
    for (int k = 1; k <= n - 2; ++k) {
        const QGeoCoordinate &pk = m_centreLine.at(k);
        // One probe point is taken on each leg at the same distance from the vertex. Their
        // midpoint falls inside the bend, so the bearing from it to the vertex points to the outer
        // side.
        const QGeoCoordinate m = destination(pk, probe, bearing(pk, m_centreLine.at(k - 1)));
        const QGeoCoordinate o = destination(pk, probe, bearing(pk, m_centreLine.at(k + 1)));
        const QGeoCoordinate c = midpoint(m, o);
        const double outside = bearing(c, pk);
        const double offset = addOffsetIntoCorridorAreaWidthToCalculateCoord(k, interiorWidth);
        // Near a straight line the midpoint almost meets the vertex and its bearing means little,
        // so the offset goes square to the heading instead. With a 25 m probe this covers bends up
        // to about 2.3 degrees.
        if (distance(c, pk) <= kInLineMetres) {
            left->append(destination(pk, offset, m_headings.at(k) + 90));
            right->append(destination(pk, offset, m_headings.at(k) + 270));
        } else if (m_turnAngles.value(k - 1) > 180) {
            // On a right turn the outer side is the left one, so the left point goes outwards and
            // the right point, with a negative distance, inwards. The other branch mirrors this
            // for left turns.
            right->append(destination(pk, -offset, outside));
            left->append(destination(pk, offset, outside));
        } else {
            right->append(destination(pk, offset, outside));
            left->append(destination(pk, -offset, outside));
        }
        // The next vertex is probed at this vertex's offset, so firstProbe counts for the first
        // interior vertex only.
        probe = offset;
    }

    const QGeoCoordinate &last = m_centreLine.last();
    const double hn = m_headings.last();
    left->append(destination(destination(last, endDistance, hn + 90), pushOut, hn + 180));
    right->append(destination(destination(last, endDistance, hn + 270), pushOut, hn + 180));
}

void CorridorSurveyPlan::calcCorridorCoordFromAngleAndDistance()
{
    const double g = m_corridorWidth * 0.5;
    buildEdges(m_corridorWidth, g, g, 0.0, &m_leftEdge, &m_rightEdge);
}

// With n points per edge the outline holds the right edge at 0 to n - 1 and the left edge reversed
// at n to 2n - 1. Index 0 and 2n - 1 are thus the two start corners and n - 1 the right edge's
// end. The lanes take only the first n points.
void CorridorSurveyPlan::calcCorridorAreaCoordWithTurnAroundDistance(double turnAroundDistance)
{
    m_extendedOutline.clear();
    const int n = m_rightEdge.size();
    if (n < 2 || m_headings.size() != n)
        return;
    // The outline before it is closed: right edge forwards, left edge backwards.
    m_extendedOutline = m_outline.mid(0, 2 * n);
    if (m_extendedOutline.size() != 2 * n)
        return;
    const double h0 = m_headings.first();
    m_extendedOutline[0] = destination(m_extendedOutline.at(0), turnAroundDistance, h0);
    m_extendedOutline[2 * n - 1] = destination(m_extendedOutline.at(2 * n - 1), turnAroundDistance, h0);
    m_extendedOutline[n - 1] = destination(m_extendedOutline.at(n - 1), turnAroundDistance, m_headings.last() + 180);
}

// The argument is ignored: the fence comes from the centre line and fixed sizes, whatever the
// corridor width. A straight interior vertex lies 80 / 2 = 40 m from the line, the end corners 50
// m. The ring repeats its first point; without a usable line an empty fence is stored.
void CorridorSurveyPlan::GetCorridorPolygonWithOffset(QList<QGeoCoordinate> offsetAddedList)
{
    Q_UNUSED(offsetAddedList)
    QList<QGeoCoordinate> left, right;
    buildEdges(kFenceInteriorWidth, kFenceSide, kFenceSide, kFenceBeyondEnds, &left, &right);
    QList<QGeoCoordinate> polygon = right;
    for (int i = left.size() - 1; i >= 0; --i)
        polygon.append(left.at(i));
    if (!right.isEmpty())
        polygon.append(right.first());
    setCorridorFence(polygon);
}

// Here the first heading looks forward and the others back, so a line due north gives 0, 180, 180,
// while fillHeadings gives 180 throughout.
QList<double> CorridorSurveyPlan::calcHeadingOfCoordList(QList<QGeoCoordinate> list)
{
    QList<double> headings;
    if (list.size() < 2)
        return headings;
    headings.append(bearing(list.at(0), list.at(1)));
    for (int k = 1; k < list.size(); ++k)
        headings.append(bearing(list.at(k), list.at(k - 1)));
    return headings;
}

void CorridorSurveyPlan::calcPolylineCoord(int index)
{
    if (index < 1 || index >= m_centreLine.size()) {
        qDebug() << "CorridorSurveyPlan: calcPolylineCoord index out of range" << index;
        return;
    }
    const QGeoCoordinate &from = m_centreLine.at(index - 1);
    const double leg = distance(from, m_centreLine.at(index));
    if (m_leftEdge.isEmpty())
        m_leftEdge.append(m_centreLine.first());
    for (int i = 1; i <= 10; ++i)
        m_leftEdge.append(destination(from, leg * i / 10, 0));
}

void CorridorSurveyPlan::drawCorridorPlanOnMap()
{
    m_outline.clear();
    m_crossHeadings.clear();
    auto visit = [&](const QGeoCoordinate &point) {
        SurveyModels::current()->geoFencePolygon().addGeoFenceAsset(point, QStringLiteral("0"), QStringLiteral("0"),
                                                    QStringLiteral("surveyItem"));
        SurveyFenceOutline::current()->addFenceOutlinePoint(point);
        m_outline.append(point);
    };
    for (const QGeoCoordinate &p : m_rightEdge)
        visit(p);
    for (int i = m_leftEdge.size() - 1; i >= 0; --i)
        visit(m_leftEdge.at(i));

    calcCorridorAreaCoordWithTurnAroundDistance(m_turnAroundDistance);
    GetCorridorPolygonWithOffset(QList<QGeoCoordinate>());
    // The ring is closed only after the extended outline was cut from it; the area calculation
    // later receives it with the first point repeated.
    if (!m_outline.isEmpty())
        m_outline.append(m_outline.first());

    for (int k = 0; k < m_rightEdge.size() && k < m_leftEdge.size(); ++k)
        m_crossHeadings.append(bearing(m_rightEdge.at(k), m_leftEdge.at(k)));
}

// Moves one point of the previous lane, in place, towards the left edge and appends it to the
// plan. Ends move by the offset itself, interior points by the widening rule for a band of twice
// the offset: for 10, a straight vertex moves 10 and a 90-degree left bend 10 + 20 / 3 = 16.7.
void CorridorSurveyPlan::laneMoves(QList<QGeoCoordinate> &work, int k, double offset)
{
    const int n = work.size();
    const double move = (k == 0 || k == n - 1) ? offset : addOffsetIntoCorridorAreaWidthToCalculateCoord(k, 2 * offset);
    work[k] = destination(work.at(k), move, m_crossHeadings.value(k));
    m_corridorAreaSurveyPlan.append(work.at(k));
}

void CorridorSurveyPlan::setCorridorFence(const QList<QGeoCoordinate> &polygon)
{
    // The fence upload and "DGCAfence.json" take a corridor plan's fence from here.
    SurveyPatternController::getInstance()->setOffsetPolygonList(polygon);
}

QList<QGeoCoordinate> CorridorSurveyPlan::corridorFence() const
{
    return SurveyPatternController::getInstance()->offsetPolygonList();
}

void CorridorSurveyPlan::generatePlanInsideCorridorArea(double xCameraSensor, double yCameraSensor,
                                                        double frontOverlap, double sideOverlap, double focalLenght,
                                                        double surveyAltitude, double imageWidth, double imageHeight)
{
    m_sensorHeight = yCameraSensor;
    m_sensorWidth = xCameraSensor;
    m_frontOverlap = frontOverlap;
    m_sideOverlap = sideOverlap;
    m_focalLength = focalLenght;

    SurveyPatternCreator *creator = SurveyPatternCreator::getInstance();
    // The creator keeps its results and the getters read them, so each calculation must come
    // before its getter: footprint before trigger distance and lane spacing, polygon area before
    // getSurveyArea.
    creator->calcImageFootprint(xCameraSensor, yCameraSensor, frontOverlap, sideOverlap, focalLenght, surveyAltitude,
                                imageWidth, imageHeight);
    m_triggerDistance = creator->getImageFootprintHeight();
    m_laneSpacing = creator->getImageFootprintWidth();
    m_corridorArea = creator->calcSurveyPolygonArea(m_outline);
    // The image count divides square metres, whatever unit the operator reads the area in.
    m_areaSquareMeters = creator->getSurveyArea();
    m_altitude = surveyAltitude;

    calcCorridorPlanCoord();

    // Without lanes the figures of an earlier plan would remain, so they are reset here.
    if (m_corridorAreaSurveyPlan.size() < 2) {
        m_planDistance = 0;
        m_planTime = QStringLiteral("00:00:00");
        return;
    }
    m_planDistance = creator->calcTotalPlanDistance(m_corridorAreaSurveyPlan);
    m_planTime = creator->calcTotalSurveyFlightTime();
}

// Lays lanes from the right edge towards the left, the first half a spacing in and each next one a
// full spacing further. With a width of 50 and a spacing of 20, h goes 10, 30, 50; 50 is not below
// the limit, so at most two lanes result. The image count also caps them.
void CorridorSurveyPlan::calcCorridorPlanCoord()
{
    m_corridorAreaSurveyPlan.clear();
    m_imageCount = m_areaSquareMeters / (m_laneSpacing * m_triggerDistance);
    const int n = m_rightEdge.size();
    // Lanes run along the right edge with both ends pushed out by the turn-around distance.
    QList<QGeoCoordinate> work = m_extendedOutline.mid(0, n);
    double h = m_laneSpacing * 0.5;
    // A lane that would lie on the band's edge (within rounding) is no lane inside it.
    const double edge = m_corridorWidth - 1e-6 * std::max(1.0, std::fabs(m_corridorWidth));
    // A spacing of 0 would never reach the width: no lanes.
    const bool possible = n >= 2 && work.size() == n && m_crossHeadings.size() == n && m_laneSpacing > 0
                          && m_imageCount > 0 && h < edge;
    if (possible) {
        double o = m_laneSpacing * 0.5;
        int lanes = 0;
        bool forward = true;
        do {
            if (forward) {
                PlanActionSettings::current()->setCameraTriggAtDistance(1);
                for (int k = 0; k < n; ++k)
                    laneMoves(work, k, o);
            } else {
                // Every second lane is appended from its far end, so the path snakes and does not
                // fly back to the start between lanes.
                for (int k = n - 1; k >= 0; --k)
                    laneMoves(work, k, o);
            }
            o = m_laneSpacing;
            forward = !forward;
            ++lanes;
            h += m_laneSpacing;
        } while (m_imageCount > lanes && h < edge);
    }

    // Cleared even when no lane was made, so the map does not keep an earlier path.
    CorridorPath::current()->clearCorridorPath();
    CorridorPath::current()->clearDirectionMidpoints();
    for (int i = 0; i < m_corridorAreaSurveyPlan.size(); ++i) {
        CorridorPath::current()->addCorridorPathPoint(m_corridorAreaSurveyPlan.at(i));
        qDebug() << "m_corridorAreaSurveyPlan " << m_corridorAreaSurveyPlan.at(i) << " I " << i;
    }
    CorridorPath::current()->setDirectionMidpoints(m_corridorAreaSurveyPlan);
}

void CorridorSurveyPlan::calculateCorridorCoord(QGeoCoordinate coord)
{
    // A new default corridor replaces the station's plan only; the vehicle keeps what it has.
    PlanRows *rows = PlanRows::current();
    rows->clear();
    SurveyPath::current()->clearPlanPath();
    SurveyModels::current()->geoFencePolygon().clearGeoFenceRows();

    m_corridorWidth = kDefaultWidth;
    m_leftEdge.clear();
    m_outline.clear();
    m_centreLine.clear();
    m_headings.clear();
    // The north point comes first, so the default line runs 200 m southwards through the chosen
    // point. Headings stay empty here; generateSurveyCorridorArea computes them from the rows.
    m_centreLine << destination(coord, kDefaultHalfLength, 0) << destination(coord, kDefaultHalfLength, 180);

    // The rows fly the plan's defaults as its panel shows them, in the display units.
    PlanDefaults *plan = PlanDefaults::current();
    StationUnits *units = StationUnits::current();
    WaypointData row;
    row.setAltitude(QString::number(plan->getFlightAltitude(), 'g', 6), Units::distanceUnitOf(units->getDistanceUnit()));
    row.setSpeed(QString::number(plan->getFlightSpeed(), 'g', 6), Units::speedUnitOf(units->getSpeedUnit()));
    row.setCoordType(QStringLiteral("0"));
    for (const QGeoCoordinate &point : m_centreLine) {
        row.setPosition(point);
        rows->append(row);
        PlanPath::current()->addPathPoint(point);
    }
    calcMidcoordInCorridorPattern();
}

void CorridorSurveyPlan::generateSurveyCorridorArea(double xCameraSensor, double yCameraSensor, double frontOverlap,
                                                    double sideOverlap, double focalLenght, double surveyAltitude,
                                                    double corridorWidth, double corridorTurnDistance,
                                                    double imageWidth, double imageHeight)
{
    m_centreLine.clear();
    m_headings.clear();
    SurveyModels::current()->geoFencePolygon().clearGeoFenceRows();
    SurveyFenceOutline::current()->clearFenceOutline();

    PlanRows *rows = PlanRows::current();
    const int count = rows->count();
    // A single point has no direction to build a band around.
    if (count < 2) {
        qDebug() << "CorridorSurveyPlan: a corridor needs at least two centre-line points, got" << count;
        return;
    }
    m_corridorWidth = corridorWidth;
    m_turnAroundDistance = corridorTurnDistance;
    for (int i = 0; i < count; ++i) {
        const GeoLatLon p = rows->position(i);
        m_centreLine.append(SurveyGeo::latLonOnly(p.latitude, p.longitude));
    }
    fillHeadings();

    m_leftEdge.clear();
    m_rightEdge.clear();
    m_turnAngles.clear();
    // Angles come before edges: without them every bend would get half the width and be treated as
    // a left turn, since a missing angle reads as 0.
    calcAngleBetweenCorridorPolylines();
    calcCorridorCoordFromAngleAndDistance();
    drawCorridorPlanOnMap();
    generatePlanInsideCorridorArea(xCameraSensor, yCameraSensor, frontOverlap, sideOverlap, focalLenght,
                                   surveyAltitude, imageWidth, imageHeight);
}

double CorridorSurveyPlan::getCorridorPlanDistanceInMeters()
{
    return Units::distanceToMeters(m_planDistance, StationUnits::current()->getDistanceUnit());
}

int CorridorSurveyPlan::getCorridorImageCount()
{
    // Converting an infinite or NaN count to int is undefined, so it answers 0; a finite 41.9
    // answers 41.
    if (!std::isfinite(m_imageCount))
        return 0;
    return int(std::trunc(m_imageCount));
}

// Gives each leg one handle at its middle, so four rows make three handles and fewer than two rows
// make none.
void CorridorSurveyPlan::calcMidcoordInCorridorPattern()
{
    SurveyMultipointPolygon &handles = SurveyModels::current()->surveyPolygon();
    handles.clearSurveyMidCoordPolygonModel();
    PlanRows *rows = PlanRows::current();
    const int count = rows->count();
    for (int i = 1; i < count; ++i) {
        const GeoLatLon pa = rows->position(i);
        const GeoLatLon pb = rows->position(i - 1);
        const QGeoCoordinate a = SurveyGeo::latLonOnly(pa.latitude, pa.longitude);
        const QGeoCoordinate b = SurveyGeo::latLonOnly(pb.latitude, pb.longitude);
        handles.addSurveyMidCoordPolygonAsset(midpoint(a, b), QString(), QStringLiteral("Midcoord"));
    }
}

// The first heading points back from the line, so the handle lies beyond its start; 0, 0 is the
// answer while there is no line or heading.
QGeoCoordinate CorridorSurveyPlan::getCorridorPlanDragCoord()
{
    if (m_centreLine.isEmpty() || m_headings.isEmpty())
        return QGeoCoordinate(0, 0);
    return destination(m_centreLine.first(), kDragHandleBehind, m_headings.first());
}

// Empties the point, heading and angle lists only. Image count, distance, time and the fence held
// by SurveyPatternController keep their values.
void CorridorSurveyPlan::clearCorridorPlan()
{
    m_leftEdge.clear();
    m_rightEdge.clear();
    m_headings.clear();
    m_turnAngles.clear();
    m_crossHeadings.clear();
    m_centreLine.clear();
    m_corridorAreaSurveyPlan.clear();
    m_outline.clear();
    m_extendedOutline.clear();
}
