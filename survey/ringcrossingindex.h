#ifndef RINGCROSSINGINDEX_H
#define RINGCROSSINGINDEX_H

#include "survey/rungeointersection.h"

#include <QGeoCoordinate>
#include <QList>
#include <QVector>

// Where segments cross one closed ring, for the many near-parallel segments of a lane pattern.
// The ring's edges are sorted into bands across the lanes (and across the cross lanes), so a
// segment is tested only against the edges that reach its band: the cost of a query grows with
// the edges near it, not with the ring. The crossing test itself is the great-circle test of
// RunGeoIntersection, so results are those of testing every edge.
class RingCrossingIndex
{
public:
    RingCrossingIndex() = default;
    // `ring` closed (first point repeated); lanes run along `laneBearing` degrees and lie
    // about `bandMeters` apart.
    RingCrossingIndex(const QList<QGeoCoordinate> &ring, double laneBearing, double bandMeters);

    bool isEmpty() const { return m_edgeCount == 0; }
    // Crossing points of a-b with the ring, in edge order.
    QList<QGeoCoordinate> crossings(const QGeoCoordinate &a, const QGeoCoordinate &b) const;
    bool crosses(const QGeoCoordinate &a, const QGeoCoordinate &b) const;

private:
    struct Axis {
        double ux = 0, uy = 0; // unit vector across the lanes, east and north
        double uMin = 0;
        double width = 1;
        int bandCount = 0;
        QVector<int> start; // bandCount + 1 offsets into edges
        QVector<int> edges;
    };
    struct Planar {
        double x, y;
    };

    Planar toPlane(const QGeoCoordinate &c) const;
    double margin(const QGeoCoordinate &a, const QGeoCoordinate &b, double meters) const;
    void buildAxis(Axis *axis, double bearingDegrees, double bandMeters);
    // Calls visit(edge) once for every edge whose band range meets a-b's; stops when it returns true.
    template <typename Visit>
    void candidates(const QGeoCoordinate &a, const QGeoCoordinate &b, Visit visit) const;

    int m_edgeCount = 0;
    double m_lat0 = 0, m_lon0 = 0, m_cos0 = 1;
    QVector<Vector3> m_vectors; // ring points as Earth-centred vectors
    QVector<Planar> m_points;   // ring points on the plane
    QVector<double> m_edgeMargin;
    Axis m_axes[2];
    mutable QVector<int> m_seen;
    mutable int m_stamp = 0;
};

#endif // RINGCROSSINGINDEX_H
