#ifndef SLABEVENODDPOLYGON_H
#define SLABEVENODDPOLYGON_H

#include <QGeoCoordinate>
#include <QList>
#include <QVector>

// The even-odd crossing test of EvenOddPolygon (plain degrees, X = latitude, Y = longitude, the
// same edge constants and comparisons, so the same answers bit for bit), with the edges sorted
// into slabs of longitude: a point is tested against the edges of its slab only, so testing m
// points against n vertices costs about O(n + m) instead of O(m * n).
class SlabEvenOddPolygon
{
public:
    SlabEvenOddPolygon() = default;
    explicit SlabEvenOddPolygon(const QList<QGeoCoordinate> &ring);

    int vertexCount() const { return m_lat.size(); }
    // False for a polygon without vertices.
    bool contains(double latitude, double longitude) const;
    bool contains(const QGeoCoordinate &point) const { return contains(point.latitude(), point.longitude()); }

private:
    int slabOf(double longitude) const;

    QVector<double> m_lat;
    QVector<double> m_lon;
    QVector<double> m_constant;
    QVector<double> m_multiple;
    double m_lonMin = 0;
    double m_lonMax = 0;
    double m_width = 1;
    int m_slabCount = 0;
    QVector<int> m_start; // m_slabCount + 1 offsets into m_edges
    QVector<int> m_edges; // edge i joins vertex i - 1 (the last for i = 0) and vertex i
};

#endif // SLABEVENODDPOLYGON_H
