#ifndef EVENODDPOLYGON_H
#define EVENODDPOLYGON_H

#include <QGeoCoordinate>
#include <QList>
#include <QVector>

// Even-odd crossing test on plain degrees (X = latitude, Y = longitude), the vertex list taken as a
// closed ring. The edge constants are prepared once, so testing m points against n vertices costs
// O(n + m*n). Comparisons are exact: an edge along a meridian never flips, a vertex whose longitude
// equals the point's counts on one side only, a point exactly on a crossed edge does not flip.
class EvenOddPolygon
{
public:
    EvenOddPolygon() = default;
    explicit EvenOddPolygon(const QList<QGeoCoordinate> &ring);

    // Any record with text latitude and longitude (fence, rally, obstacle rows); an unparsable
    // text counts as 0.
    template <typename Record>
    static EvenOddPolygon fromRows(const QList<Record> &rows)
    {
        EvenOddPolygon polygon;
        polygon.m_lat.reserve(rows.size());
        polygon.m_lon.reserve(rows.size());
        for (const Record &r : rows) {
            polygon.m_lat.append(r.getLatitude().toDouble());
            polygon.m_lon.append(r.getLongitude().toDouble());
        }
        polygon.prepare();
        return polygon;
    }

    int vertexCount() const { return m_lat.size(); }
    // False for a polygon without vertices.
    bool contains(double latitude, double longitude) const;
    bool contains(const QGeoCoordinate &point) const { return contains(point.latitude(), point.longitude()); }

    // The edge constants of the crossing test for a ring, in the evaluation order every polygon
    // test of the station shares (so their answers agree bit for bit).
    static void edgeConstants(const QVector<double> &lat, const QVector<double> &lon, QVector<double> *constant,
                              QVector<double> *multiple);

private:
    void prepare();

    QVector<double> m_lat;
    QVector<double> m_lon;
    QVector<double> m_constant;
    QVector<double> m_multiple;
};

#endif // EVENODDPOLYGON_H
