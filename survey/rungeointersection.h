#ifndef RUNGEOINTERSECTION_H
#define RUNGEOINTERSECTION_H

#include "base/evenoddpolygon.h"

#include <QGeoCoordinate>
#include <QList>
#include <QObject>

// Earth-centred vector on a sphere of radius 6371 (the unit only scales the vectors).
struct Vector3 {
    double x = 0;
    double y = 0;
    double z = 0;
};

// A great-circle arc from start to end.
struct GeoArc {
    Vector3 start;
    Vector3 end;
};

struct LatLonPair {
    double latitude = 0;
    double longitude = 0;
};

namespace GeoVector {
double toRadians(double x);
double toDegrees(double x);
Vector3 geoToVector(double lat, double lon);
LatLonPair vectorToGeo(const Vector3 &v);
Vector3 normalizeVector(const Vector3 &v);
Vector3 negateVector(const Vector3 &v);
Vector3 vectorCross(const Vector3 &a, const Vector3 &b);
double tripleProduct(const Vector3 &a, const Vector3 &b, const Vector3 &c);
GeoArc makeArc(const LatLonPair &p, const LatLonPair &q);
// The end points of P lie strictly on opposite sides of Q's great-circle plane.
bool arcStraddles(const GeoArc &p, const GeoArc &q);
bool arcsIntersect(const GeoArc &a, const GeoArc &b);
// Crossing point of two arcs that intersect, the one between the end points of a.
LatLonPair arcIntersectionPoint(const GeoArc &a, const GeoArc &b);
} // namespace GeoVector

// Where straight flight segments cross polygon outlines on the sphere, containment of points in
// polygons (even-odd rule on plain degrees), ordering by distance and the inward insets of the
// survey fence and the obstacle outlines.
class RunGeoIntersection : public QObject
{
    Q_OBJECT
public:
    static RunGeoIntersection *getInstance();

    // Crossings of c1-c2 with the polygon (open vertex list) moved 0.5 m inward, nearest c1 first.
    Q_INVOKABLE QList<QGeoCoordinate> geoIntersectionPoint(QList<QGeoCoordinate> polygonList, QGeoCoordinate c1,
                                                           QGeoCoordinate c2);
    // The points ordered by their distance from source, nearest first; equal distances keep
    // their input order.
    Q_INVOKABLE QList<QGeoCoordinate> waypointsSorting(QList<QGeoCoordinate> intersectedList, QGeoCoordinate source);
    // Inside the polygon of the last geoIntersectionPoint call.
    Q_INVOKABLE bool checkWaypointsPresentInPolygon(QGeoCoordinate checkCoord);

    // Inside obstacle ring `index` of `obstacles`; false for an index out of range.
    bool checkPointInObstacleOutline(const QGeoCoordinate &point, const QList<QList<QGeoCoordinate>> &obstacles,
                                     int index);
    // The obstacle ring (closed) with every edge moved 1 m inward, closed again; empty for a
    // ring of fewer than three distinct vertices. The index is not needed: the ring's own
    // corner order tells its inside.
    QList<QGeoCoordinate> insetObstacleOutline(QList<QGeoCoordinate> ring, int index);
    // The open vertex list with every edge moved 0.5 m inward along its normal (sharp corners
    // cut, see PolygonOffset::offsetOpen); empty for fewer than three vertices.
    QList<QGeoCoordinate> insetPolygon(QList<QGeoCoordinate> list);
    // Stores the polygon (open vertex list) for the inside tests and returns its inset, closed:
    // the ring at which lanes end. Kept while the polygon stays the same.
    QList<QGeoCoordinate> fenceInsetRing(const QList<QGeoCoordinate> &polygonList);
    // The path with each leg's crossings of the inset outlines of `obstacles` (closed rings)
    // inserted after its start.
    QList<QGeoCoordinate> insertObstacleCrossings(const QList<QGeoCoordinate> &path,
                                                  const QList<QList<QGeoCoordinate>> &obstacles);

    QList<QGeoCoordinate> intersectionPolygon() const { return m_intersectionPolygon; }

private:
    explicit RunGeoIntersection(QObject *parent = nullptr);

    QList<QGeoCoordinate> crossingsWithRing(const GeoArc &segment, const QList<QGeoCoordinate> &ring) const;

    QList<QGeoCoordinate> m_intersectionPolygon;
    // The inset of m_intersectionPolygon, kept while the polygon stays the same: a lane
    // generation clips hundreds of segments at one fence.
    QList<QGeoCoordinate> m_insetSource;
    QList<QGeoCoordinate> m_insetRing;
};

#endif // RUNGEOINTERSECTION_H
