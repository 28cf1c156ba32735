/*
 * Keeps the plan's shared lists and figures and derives footprint, areas, distances and flight
 * time from them. calcImageFootprint comes first, since its width is the lane spacing and the
 * sprayed width, and its height divides the path into images. Geometry is worked out in metres and
 * converted to the user's unit at the end, so some members hold metres and others the user's unit.
 * The running totals used in flight grow from call to call until resetArea. The planar segment
 * tests at the end use latitude and longitude directly as X and Y.
 */
#include "survey/surveypatterncreator.h"

#include "base/plandefaults.h"
#include "base/planrows.h"
#include "base/plantype.h"
#include "base/stationunits.h"
#include "base/units.h"
#include "fence/geofencepolygon.h"
#include "survey/surveyfenceoutline.h"
#include "survey/surveygeo.h"
#include "survey/surveymodels.h"
#include "survey/surveypath.h"
#include "survey/surveystatistics.h"

#include <QDateTime>
#include <QDebug>
#include <QTime>

#include <cmath>

SurveyPatternCreator::SurveyPatternCreator(QObject *parent)
    : QObject(parent)
{
}

SurveyPatternCreator *SurveyPatternCreator::getInstance()
{
    static SurveyPatternCreator *instance = new SurveyPatternCreator();
    return instance;
}

// A count of 0 is replaced by 1 in the member itself, so later readers see 1 too.
int SurveyPatternCreator::getImageCountFromPolygon()
{
    if (m_imageCount == 0)
        m_imageCount = 1;
    return m_imageCount;
}

// Like the image count, the lowest value is written back: after clearSurveyPattern has set 0, the
// first read turns it into 1.
int SurveyPatternCreator::getInsidePolygonListCount()
{
    if (m_insidePolygonListCount <= 0)
        m_insidePolygonListCount = 1;
    return m_insidePolygonListCount;
}

namespace {
// m_entryPoint is the index here, so the order must match the values of the entry-corner
// constants.
const char *const kEntryNames[] = {"TOP_LEFT", "BOTTOM_LEFT", "TOP_RIGHT", "BOTTOM_RIGHT"};
} // namespace

QString SurveyPatternCreator::getEntryPointString() const
{
    if (m_entryPoint < 0 || m_entryPoint > 3)
        return QString();
    return QString::fromLatin1(kEntryNames[m_entryPoint]);
}

// The match is exact and case-sensitive; any other text leaves the entry point unchanged.
void SurveyPatternCreator::setEntryPointFromString(const QString &text)
{
    for (int i = 0; i < 4; ++i) {
        if (text == QLatin1String(kEntryNames[i])) {
            m_entryPoint = i;
            return;
        }
    }
}

QGeoCoordinate SurveyPatternCreator::getHomeLocationCoord()
{
    // No plan yet: an invalid coordinate, which the screens treat as "no home".
    if (m_surveyWaypointList.isEmpty())
        return QGeoCoordinate();
    return m_surveyWaypointList.first();
}

// Empties the drawings, the plan rows, the fence rows and the lists built from them. The
// footprint, the entry point and the distance totals are kept.
void SurveyPatternCreator::clearSurveyPattern()
{
    SurveyPath::current()->clearPlanPath();
    SurveyFenceOutline::current()->clearFenceOutline();
    PlanRows::current()->clear();
    // The station's own fence rows only: the vehicle may be flying the old fence.
    SurveyModels::current()->geoFencePolygon().clearGeoFenceRows();

    m_fenceRowList.clear();
    m_legacyPatternList.clear();
    m_lanePointList.clear();
    m_laneRuns.clear();
    // The flag and the runs describe the lane list, so they are dropped along with it.
    m_lanePairsKnown = false;
    m_arrangedLaneExitList.clear();
    m_sprayingWaypointList.clear();
    m_surveyWaypointList.clear();
    m_arrangedCoordTypeList.clear();
    m_coordTypeList.clear();
    m_kmlFenceList.clear();
    m_outerFenceList.clear();
    m_fenceCoordinateList.clear();
    m_zeroImageList.clear();
    m_insidePolygonListCount = 0;
}

// ---------------------------------------------------------------------------------------------
// Camera footprint, areas, distances and times

void SurveyPatternCreator::calcImageFootprint(double xCameraSensor, double yCameraSensor, double frontOverlap,
                                              double sideOverlap, double focalLenght, double surveyAltitude,
                                              double imageWidth, double imageHeight)
{
    // The unit is refreshed before it is read on the next line, as the altitude is converted with
    // it.
    StationUnits::current()->updateUnits();
    surveyAltitude = Units::distanceToMeters(surveyAltitude, StationUnits::current()->getDistanceUnit());

    m_sensorWidth = xCameraSensor;
    m_sensorHeight = yCameraSensor;
    m_imageWidth = imageWidth;
    m_focalLength = focalLenght;
    m_surveyAltitude = surveyAltitude;
    m_imageFrontOverLap = frontOverlap;
    m_imageSideOverLap = sideOverlap;
    m_imageHeight = imageHeight;

    // Only these plan types set a footprint; with another type the earlier one stays and is passed
    // on below.
    const int planType = PlanDefaults::current()->getMissionPlanType();
    if (planType == PlanType::Survey || planType == PlanType::Corridor) {
        // altitude * 2 tan(atan(sensor / 2f)) without the round trip, which loses the last
        // bits (a 20 m spacing came out 19.999999999999996 and fitted one lane too many).
        const double footprintWidth = surveyAltitude * xCameraSensor / focalLenght;
        const double footprintHeight = surveyAltitude * yCameraSensor / focalLenght;
        // Overlap shrinks the step between neighbouring images. At 100 m altitude, with a sensor
        // of 12 and a focal length of 8, the ground width is 150 m, and a side overlap of 70 %
        // leaves a lane spacing of 45 m. At 100 % the spacing is 0, for which layLanes lays
        // nothing.
        m_imageFootprintWidth = footprintWidth * (1.0 - sideOverlap / 100.0);
        m_imageFootprintHeight = footprintHeight * (1.0 - frontOverlap / 100.0);
    } else if (planType == PlanType::Spraying) {
        // The spraying widget passes the line spacing and the spray trigger distance.
        m_imageFootprintWidth = xCameraSensor;
        m_imageFootprintHeight = yCameraSensor;
    }
    SurveyStatistics::current()->setSurveyTriggerDistance(m_imageFootprintHeight);
}

// The ground width seen by the sensor, divided by the image width and given in centimetres. Sensor
// 12, altitude 100 m, focal length 8 and image width 4000 give 3.75. Focal length and image width
// must not be 0.
double SurveyPatternCreator::getFlightGSD()
{
    return m_sensorWidth * m_surveyAltitude / (m_focalLength * m_imageWidth) * 100.0;
}

void SurveyPatternCreator::calcImageFootprintMidpointGeocoordinate(QGeoCoordinate coord, double distance,
                                                                   double bearing, double fourth, double fifth)
{
    Q_UNUSED(fourth)
    // The two destinations are computed and never used; the stored midpoint is that of the
    // (never assigned) destination point with itself.
    SurveyGeo::destination(coord, distance, bearing);
    SurveyGeo::destination(coord, distance, fifth);
    const QGeoCoordinate stored = SurveyGeo::latLonOnly(m_destinationLatitude, m_destinationLongitude);
    const QGeoCoordinate mid = SurveyGeo::midpoint(stored, stored);
    m_footprintMidLatitude = mid.latitude();
    m_footprintMidLongitude = mid.longitude();
}

double SurveyPatternCreator::calcSurveyArea(double width, double height)
{
    m_surveyArea = width * height;
    return m_surveyArea;
}

// The member keeps the whole diagonal, but half of it is returned: 30 by 40 stores 50 and returns
// 25.
double SurveyPatternCreator::calcSurveyAreaDistance(double surveyAreawidth, double surveyAreaheight)
{
    m_surveyAreaDiagonal = std::sqrt(surveyAreawidth * surveyAreawidth + surveyAreaheight * surveyAreaheight);
    return m_surveyAreaDiagonal / 2.0;
}

// Area on a sphere in square metres, summed edge by edge from the longitude step and the sines of
// both latitudes. A square of one degree at the equator gives about 12,390 square kilometres.
double SurveyPatternCreator::ringArea(const QList<QGeoCoordinate> &ring)
{
    if (ring.size() < 3)
        return 0;
    constexpr double toRad = 0.017453292519943295;
    double sum = 0;
    // An open outline (a reopened plan's) is closed here; a closed one adds a zero-length edge.
    const int n = ring.size();
    for (int i = 1; i <= n; ++i) {
        const QGeoCoordinate &a = ring.at(i - 1);
        const QGeoCoordinate &b = ring.at(i % n);
        sum += (b.longitude() - a.longitude()) * toRad
               * (2.0 + std::sin(a.latitude() * toRad) + std::sin(b.latitude() * toRad));
    }
    // The sign of the sum depends on the direction in which the ring runs, so the absolute value
    // makes both directions equal.
    return std::fabs(sum) * 6378137.0 * 6378137.0 / 2.0;
}

namespace {
// Six decimals of a degree are about 0.11 m of latitude.
double roundedToSix(double value)
{
    return QString::number(value, 'F', 6).toDouble();
}

QList<QGeoCoordinate> roundedRing(const QList<QGeoCoordinate> &list)
{
    QList<QGeoCoordinate> ring;
    ring.reserve(list.size());
    for (const QGeoCoordinate &c : list)
        ring.append(SurveyGeo::latLonOnly(roundedToSix(c.latitude()), roundedToSix(c.longitude())));
    return ring;
}
} // namespace

// Takes the area of the stored fence rows, and m_surveyArea holds the result in the user's unit.
double SurveyPatternCreator::calcSurveyPolygonArea()
{
    QList<QGeoCoordinate> ring;
    ring.reserve(m_fenceRowList.size());
    for (const GeofenceData &row : m_fenceRowList)
        ring.append(SurveyGeo::latLonOnly(row.getLatitude().toDouble(), row.getLongitude().toDouble()));
    const double area = ringArea(roundedRing(ring));
    m_surveyArea = convertAreaAsPerUnit(area);
    return m_surveyArea;
}

// Unlike the version without arguments, this leaves square metres in m_surveyArea and converts
// only the returned value.
double SurveyPatternCreator::calcSurveyPolygonArea(QList<QGeoCoordinate> cooridorCoord)
{
    const double area = ringArea(roundedRing(cooridorCoord));
    m_surveyArea = area;
    return convertAreaAsPerUnit(area);
}

double SurveyPatternCreator::calcOuterFencePolygonArea(QList<QGeoCoordinate> coord)
{
    return ringArea(coord);
}

// The result is rounded to the decimals of its unit, so sums are kept in square metres and
// converted last. A unit outside the known range returns the square metres unchanged.
double SurveyPatternCreator::convertAreaAsPerUnit(double area)
{
    const int unit = StationUnits::current()->getAreaUnit();
    if (unit < Units::SquareFeet || unit > Units::SquareMiles)
        return area;
    return QString::number(Units::squareMetersToArea(area, unit), 'F', Units::areaDecimals(unit)).toDouble();
}

namespace {
// This leg length is taken in single precision, so its sums can differ slightly from
// calcPathLength, which uses SurveyGeo.
double legMeters(const QGeoCoordinate &a, const QGeoCoordinate &b)
{
    return Geodesy::legKilometresSinglePrecision(a.latitude(), a.longitude(), b.latitude(), b.longitude())
           * 1000.0;
}

double summedLegMeters(const QList<QGeoCoordinate> &list)
{
    double total = 0;
    for (int i = 1; i < list.size(); ++i)
        total += legMeters(list.at(i - 1), list.at(i));
    return total;
}
} // namespace

// Sets the path length and the image count together. A plan of fewer than two waypoints returns 0
// and leaves the stored figures alone.
double SurveyPatternCreator::calcTotalSurveyDistance()
{
    if (m_surveyWaypointList.size() < 2)
        return 0;
    m_totalPlanDistance = summedLegMeters(m_surveyWaypointList);
    // A trigger distance of 0 (no footprint yet) gives no images rather than a division by zero.
    const double images = m_imageFootprintHeight > 0 ? m_totalPlanDistance / m_imageFootprintHeight : 0;
    // Images are counted while the length is still in metres: 1000 m at 45 m each gives 22. The
    // upper bound is there because converting a larger double to int is undefined.
    m_imageCount = std::isfinite(images) && images < 2147483647.0 ? int(images) : 0;
    SurveyStatistics::current()->setSurveyImageCount(m_imageCount);

    const int unit = StationUnits::current()->getDistanceUnit();
    // From here on the member is in the user's unit.
    m_totalPlanDistance = Units::metersToDistance(m_totalPlanDistance, unit);
    if (unit == Units::Meters || unit == Units::Feet)
        m_totalDistance = m_totalPlanDistance;
    return m_totalPlanDistance;
}

// Sets m_totalDistance only, the value calcTotalSurveyFlightTime reads; the image count and
// m_totalPlanDistance stay.
double SurveyPatternCreator::calcTotalPlanDistance(QList<QGeoCoordinate> cooridorCoord)
{
    if (cooridorCoord.size() < 2)
        return 0;
    m_totalDistance = summedLegMeters(cooridorCoord);
    m_totalDistance = Units::metersToDistance(m_totalDistance, StationUnits::current()->getDistanceUnit());
    return m_totalDistance;
}

// Undoes the conversion made by calcTotalSurveyDistance, so the unit must be the same as it was
// then.
double SurveyPatternCreator::getTotalPlanDistanceInMeters()
{
    return Units::distanceToMeters(m_totalPlanDistance, StationUnits::current()->getDistanceUnit());
}

// Uses the last stored m_totalDistance, so a distance has to be calculated first: 600 m at 5 m/s
// makes 120 seconds.
QString SurveyPatternCreator::calcTotalSurveyFlightTime()
{
    const double speed = PlanDefaults::current()->getSpeedInMPS();
    const double meters = Units::distanceToMeters(m_totalDistance, StationUnits::current()->getDistanceUnit());
    // A speed of 0 would give an unbounded time; show no time instead.
    const double seconds = speed > 0 ? meters / speed : 0;
    m_flightTime = Units::flightTimeText(seconds);
    return m_flightTime;
}

double SurveyPatternCreator::calcPathLength(const QList<QGeoCoordinate> &list) const
{
    double total = 0;
    for (int i = 1; i < list.size(); ++i)
        total += SurveyGeo::distance(list.at(i - 1), list.at(i));
    return total;
}

// Sprayed area is the length of the sprayed legs times the line spacing. Types 1, 0, 1, 0 with
// lanes of 100 m and a spacing of 5 m give 1000 square metres; the move between the lanes is not
// counted.
double SurveyPatternCreator::calcSprayingArea()
{
    if (m_surveyWaypointList.size() < 2)
        return convertAreaAsPerUnit(0);
    double length = 0;
    for (int i = 0; i + 1 < m_surveyWaypointList.size(); ++i) {
        // A type belongs to the leg that starts at its waypoint, and a waypoint without a type
        // counts as not sprayed.
        if (i < m_coordTypeList.size() && m_coordTypeList.at(i) == 1)
            length += SurveyGeo::distance(m_surveyWaypointList.at(i), m_surveyWaypointList.at(i + 1));
    }
    return convertAreaAsPerUnit(length * m_imageFootprintWidth);
}

int SurveyPatternCreator::calcSprayinSpots()
{
    return int(m_coordTypeList.count(1));
}

// Starts the running sums of calcTotalCoveredArea and calcFlyviewSprayingArea again from zero.
void SurveyPatternCreator::resetArea()
{
    m_coveredArea = 0;
    m_flyviewSprayingArea = 0;
}

// Sets the point calcDistance measures from; an empty plan keeps the earlier one.
void SurveyPatternCreator::setLastCoord()
{
    if (!m_surveyWaypointList.isEmpty())
        m_lastCoord = m_surveyWaypointList.last();
}

// The result is a ratio to the footprint and not a length: a leg of 0.1 km over a footprint of 50
// by 40 gives 50. m_lastCoord is not moved.
double SurveyPatternCreator::calcDistance(QGeoCoordinate coord)
{
    SurveyStatistics *statistics = SurveyStatistics::current();
    const double footprint = statistics->imageFootprintHeight() * statistics->imageFootprintWidth();
    if (footprint == 0)
        return 0;
    return 1000000.0
           * Geodesy::legKilometresSinglePrecision(m_lastCoord.latitude(), m_lastCoord.longitude(),
                                                         coord.latitude(), coord.longitude())
           / footprint;
}

SurveyPatternCreator::ShotFootprint SurveyPatternCreator::shotFootprint() const
{
    const double h = SurveyStatistics::current()->imageFootprintHeight();
    const double w = SurveyStatistics::current()->imageFootprintWidth();
    // The planned footprint steps in only when both reported sides are 0; a single 0 is passed on
    // as it is.
    if (h == 0 && w == 0)
        return {m_imageFootprintHeight, m_imageFootprintWidth};
    return {h, w};
}

// Adds one footprint per call, wherever `coord` lies, so it must be called once per shot: 30 m by
// 45 m adds 1350 square metres. Spraying adds a fixed 20 instead.
double SurveyPatternCreator::calcTotalCoveredArea(QGeoCoordinate coord)
{
    m_lastCoord = coord;
    double increment = 20;
    if (PlanDefaults::current()->getMissionPlanType() != PlanType::Spraying) {
        const ShotFootprint shot = shotFootprint();
        increment = shot.alongMetres * shot.acrossMetres;
    }
    m_coveredArea += increment;
    return convertAreaAsPerUnit(m_coveredArea);
}

// Adds the strip flown between the two points: 12 m at a line spacing of 5 m adds 60 square
// metres.
double SurveyPatternCreator::calcFlyviewSprayingArea(QGeoCoordinate lastCoord, QGeoCoordinate currentCoord)
{
    m_flyviewSprayingArea += m_imageFootprintWidth * legMeters(lastCoord, currentCoord);
    return convertAreaAsPerUnit(m_flyviewSprayingArea);
}

// ---------------------------------------------------------------------------------------------
// Planar segment tests (X = latitude, Y = longitude)

bool SurveyPatternCreator::segmentsIntersect(double p1x, double p1y, double p2x, double p2y, double q1x, double q1y,
                                             double q2x, double q2y)
{
    // The segments are written as p1 + t * r and q1 + u * s, and w leads from p1 to q1.
    const double rx = p2x - p1x, ry = p2y - p1y;
    const double sx = q2x - q1x, sy = q2y - q1y;
    const double wx = q1x - p1x, wy = q1y - p1y;
    const double d = rx * sy - ry * sx;
    // Parallel segments, those lying on one another and segments of zero length do not count as
    // crossing.
    if (d == 0)
        return false;
    // For (0,0)-(2,2) and (0,2)-(2,0), d is -8 and both t and u are 0.5, so they cross in the
    // middle.
    const double t = (wx * sy - wy * sx) / d;
    const double u = (wx * ry - wy * rx) / d;
    // A crossing exactly at q1 does not count, one exactly at q2 does.
    return t >= 0 && t <= 1 && u > 0 && u <= 1;
}

// Tests only the edges between neighbouring points, so a ring must repeat its first point for the
// closing edge to count. A leg that merely starts on the chain at `a` does not cross it, while one
// that ends on it at `b` does.
bool SurveyPatternCreator::chainIntersects(const QList<QGeoCoordinate> &chain, const QGeoCoordinate &a,
                                           const QGeoCoordinate &b)
{
    const double ax = a.latitude(), ay = a.longitude();
    const double bx = b.latitude(), by = b.longitude();
    for (int i = 0; i + 1 < chain.size(); ++i) {
        const QGeoCoordinate &p = chain.at(i);
        const QGeoCoordinate &q = chain.at(i + 1);
        if (segmentsIntersect(p.latitude(), p.longitude(), q.latitude(), q.longitude(), ax, ay, bx, by))
            return true;
    }
    return false;
}

bool SurveyPatternCreator::checkIsLineIntersectPolygon(QList<QGeoCoordinate> list, QGeoCoordinate a, QGeoCoordinate b)
{
    return chainIntersects(list, a, b);
}

// The order of the arguments matters at the ends: touching at q1 is no crossing, touching at q2 is
// one.
bool SurveyPatternCreator::doLineIntesects(QGeoCoordinate p1, QGeoCoordinate p2, QGeoCoordinate q1, QGeoCoordinate q2)
{
    return segmentsIntersect(p1.latitude(), p1.longitude(), p2.latitude(), p2.longitude(), q1.latitude(),
                             q1.longitude(), q2.latitude(), q2.longitude());
}

// The sign tells to which side b turns from a: (2,1) and (1,3) give 5, swapped they give -5, and
// parallel vectors give 0.
double SurveyPatternCreator::crossProduct(QGeoCoordinate a, QGeoCoordinate b)
{
    return a.latitude() * b.longitude() - a.longitude() * b.latitude();
}

QGeoCoordinate SurveyPatternCreator::subtractPoints(QGeoCoordinate a, QGeoCoordinate b)
{
    // Differences may leave the valid coordinate range, so they are set field by field.
    return SurveyGeo::latLonOnly(a.latitude() - b.latitude(), a.longitude() - b.longitude());
}
