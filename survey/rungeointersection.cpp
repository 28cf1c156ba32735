/*
 * Finds where flight legs cross polygon outlines by treating both as arcs between vectors from the
 * Earth's centre, where the sign of a triple product tells the side of a plane. For a lane, the
 * fence is moved inward and closed, each of its edges is tested against the lane, and the hits are
 * sorted from the lane's start. Obstacle crossings take the same path, ring by ring, for each leg
 * of a route. The last fence is remembered along with its inset, and the inside test for waypoints
 * reads that stored fence, so a fence has to be set before it is asked.
 */
#include "survey/rungeointersection.h"

#include "base/evenoddpolygon.h"
#include "survey/polygonoffset.h"
#include "survey/surveygeo.h"

#include <QDebug>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

namespace {
constexpr double kSphereRadius = 6371.0;
// Lanes end this far inside the survey fence, and routes round an obstacle this far inside it.
constexpr double kFenceInsetMeters = 0.5;
constexpr double kObstacleInsetMeters = 1.0;
} // namespace

namespace GeoVector {

double toRadians(double x)
{
    return x * 0.017453292519943295;
}

double toDegrees(double x)
{
    return x * 180.0 / 3.141592653589793;
}

// The x axis passes through latitude 0, longitude 0 and the z axis through the north pole:
// latitude 0, longitude 90 gives (0, 6371, 0).
Vector3 geoToVector(double lat, double lon)
{
    const double phi = toRadians(lat);
    const double lambda = toRadians(lon);
    return {kSphereRadius * std::cos(phi) * std::cos(lambda), kSphereRadius * std::cos(phi) * std::sin(lambda),
            kSphereRadius * std::sin(phi)};
}

// The vector must have length kSphereRadius, since the latitude comes from z divided by it; a
// longer one could push asin out of its range. The longitude does not depend on the length.
LatLonPair vectorToGeo(const Vector3 &v)
{
    return {toDegrees(std::asin(v.z / kSphereRadius)), toDegrees(std::atan2(v.y, v.x))};
}

// The vector must not be zero, or the division yields NaN.
Vector3 normalizeVector(const Vector3 &v)
{
    const double length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return {v.x / length, v.y / length, v.z / length};
}

Vector3 negateVector(const Vector3 &v)
{
    return {-v.x, -v.y, -v.z};
}

Vector3 vectorCross(const Vector3 &a, const Vector3 &b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// The sign tells on which side of the plane through b, c and the Earth's centre a lies; zero means
// on it. With b at longitude 0 and c at longitude 90 on the equator, the north pole gives a
// positive value.
double tripleProduct(const Vector3 &a, const Vector3 &b, const Vector3 &c)
{
    const Vector3 bc = vectorCross(b, c);
    return a.x * bc.x + a.y * bc.y + a.z * bc.z;
}

GeoArc makeArc(const LatLonPair &p, const LatLonPair &q)
{
    return {geoToVector(p.latitude, p.longitude), geoToVector(q.latitude, q.longitude)};
}

// Zero does not count as negative, so an arc that ends exactly on the other's plane does not
// straddle it, and arcs that merely touch at an end point are no crossing.
bool arcStraddles(const GeoArc &p, const GeoArc &q)
{
    return tripleProduct(p.start, q.start, q.end) * tripleProduct(p.end, q.start, q.end) < 0;
}

// Both directions are needed: one alone only shows that an arc passes through the other's whole
// great circle, perhaps far beyond its ends.
bool arcsIntersect(const GeoArc &a, const GeoArc &b)
{
    return arcStraddles(a, b) && arcStraddles(b, a);
}

// Call it only for arcs that passed arcsIntersect. Two arcs on the same great circle have parallel
// normals, whose cross product is zero and cannot be normalized.
LatLonPair arcIntersectionPoint(const GeoArc &a, const GeoArc &b)
{
    const Vector3 a1 = normalizeVector(a.start);
    const Vector3 a2 = normalizeVector(a.end);
    const Vector3 b1 = normalizeVector(b.start);
    const Vector3 b2 = normalizeVector(b.end);
    // The line shared by both planes is the cross product of their normals. It expands to a2 times
    // the side value of a1 minus a1 times the side value of a2. As these values have opposite
    // signs, the result is a positive mix of a1 and a2 when a1's is positive, and the reverse of
    // one when it is negative.
    Vector3 p = vectorCross(vectorCross(a1, a2), vectorCross(b1, b2));
    // Of the two antipodal meeting points, the one between the end points of a.
    if (tripleProduct(a1, b1, b2) < 0)
        p = negateVector(p);
    p = normalizeVector(p);
    return vectorToGeo({p.x * kSphereRadius, p.y * kSphereRadius, p.z * kSphereRadius});
}

} // namespace GeoVector

using namespace GeoVector;

namespace {
LatLonPair pair(const QGeoCoordinate &c)
{
    return {c.latitude(), c.longitude()};
}

} // namespace

// Created on first use and never deleted. All callers share its stored fence, so a call with
// another polygon changes what later inside tests answer.
RunGeoIntersection *RunGeoIntersection::getInstance()
{
    static RunGeoIntersection *instance = new RunGeoIntersection();
    return instance;
}

RunGeoIntersection::RunGeoIntersection(QObject *parent)
    : QObject(parent)
{
}

// Only consecutive points form edges, so the ring must repeat its first point or its closing edge
// is missed. Hits come in ring order, not in flight order.
QList<QGeoCoordinate> RunGeoIntersection::crossingsWithRing(const GeoArc &segment,
                                                            const QList<QGeoCoordinate> &ring) const
{
    QList<QGeoCoordinate> crossings;
    for (int e = 1; e < ring.size(); ++e) {
        const GeoArc edge = makeArc(pair(ring.at(e - 1)), pair(ring.at(e)));
        if (arcsIntersect(segment, edge)) {
            const LatLonPair p = arcIntersectionPoint(segment, edge);
            crossings.append(SurveyGeo::latLonOnly(p.latitude, p.longitude));
        }
    }
    return crossings;
}

QList<QGeoCoordinate> RunGeoIntersection::fenceInsetRing(const QList<QGeoCoordinate> &polygonList)
{
    m_intersectionPolygon = polygonList;
    // The inset depends only on the polygon, so one lane generation computes it once.
    if (m_insetRing.isEmpty() || m_insetSource != polygonList) {
        // An empty result is not treated as kept: a polygon too small for an inset is worked out
        // again at each call. The first corner is repeated because crossingsWithRing needs a
        // closed ring.
        m_insetRing = insetPolygon(polygonList);
        if (!m_insetRing.isEmpty())
            m_insetRing.append(m_insetRing.first());
    }
    m_insetSource = polygonList;
    return m_insetRing;
}

QList<QGeoCoordinate> RunGeoIntersection::geoIntersectionPoint(QList<QGeoCoordinate> polygonList, QGeoCoordinate c1,
                                                               QGeoCoordinate c2)
{
    const QList<QGeoCoordinate> crossings = crossingsWithRing(makeArc(pair(c1), pair(c2)), fenceInsetRing(polygonList));
    return waypointsSorting(crossings, c1);
}

QList<QGeoCoordinate> RunGeoIntersection::waypointsSorting(QList<QGeoCoordinate> intersectedList,
                                                           QGeoCoordinate source)
{
    const int n = intersectedList.size();
    // Each distance is computed once and indices are sorted instead of coordinates: distances 30,
    // 10, 10 give the order 1, 2, 0.
    std::vector<double> distances(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        distances[size_t(i)] = SurveyGeo::distance(intersectedList.at(i), source);
    std::vector<int> order(static_cast<size_t>(n));
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&distances](int a, int b) { return distances[size_t(a)] < distances[size_t(b)]; });
    QList<QGeoCoordinate> sorted;
    sorted.reserve(n);
    for (int i : order)
        sorted.append(intersectedList.at(i));
    return sorted;
}

// Tests against the fence as given, not its inset, so a point in the strip between the two still
// counts as inside.
bool RunGeoIntersection::checkWaypointsPresentInPolygon(QGeoCoordinate checkCoord)
{
    return EvenOddPolygon(m_intersectionPolygon).contains(checkCoord);
}

bool RunGeoIntersection::checkPointInObstacleOutline(const QGeoCoordinate &point,
                                                     const QList<QList<QGeoCoordinate>> &obstacles, int index)
{
    if (index < 0 || index >= obstacles.size()) {
        qDebug() << "RunGeoIntersection: no obstacle" << index;
        return false;
    }
    return EvenOddPolygon(obstacles.at(index)).contains(point);
}

QList<QGeoCoordinate> RunGeoIntersection::insetObstacleOutline(QList<QGeoCoordinate> ring, int index)
{
    Q_UNUSED(index)
    return PolygonOffset::offsetRing(ring, kObstacleInsetMeters);
}

QList<QGeoCoordinate> RunGeoIntersection::insetPolygon(QList<QGeoCoordinate> list)
{
    if (list.size() < 3)
        return {};
    return PolygonOffset::offsetOpen(list, kFenceInsetMeters);
}

QList<QGeoCoordinate> RunGeoIntersection::insertObstacleCrossings(const QList<QGeoCoordinate> &path,
                                                                  const QList<QList<QGeoCoordinate>> &obstacles)
{
    if (path.size() < 2)
        return path;
    // The insets depend only on the obstacles, so they are computed once for the whole path.
    QList<QList<QGeoCoordinate>> insets;
    for (int i = 0; i < obstacles.size(); ++i)
        insets.append(insetObstacleOutline(obstacles.at(i), i));
    QList<QGeoCoordinate> output;
    for (int k = 1; k < path.size(); ++k) {
        const QGeoCoordinate &a = path.at(k - 1);
        const QGeoCoordinate &b = path.at(k);
        // Only the start of each leg is added here, since its end is the start of the next; the
        // last point follows after the loop. A leg A-B through one convex obstacle becomes A,
        // entry, exit, B.
        output.append(a);
        const GeoArc segment = makeArc(pair(a), pair(b));
        // Hits of all obstacles are gathered before sorting, so that overlapping obstacles still
        // give points in flight order.
        QList<QGeoCoordinate> crossings;
        for (const QList<QGeoCoordinate> &ring : qAsConst(insets))
            crossings.append(crossingsWithRing(segment, ring));
        output.append(waypointsSorting(crossings, a));
    }
    output.append(path.last());
    return output;
}
