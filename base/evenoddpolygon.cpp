/*
 * Decides whether a point lies in a ring by flipping a flag at each edge crossed. Vertices sit in
 * two parallel arrays, from which prepare() derives one line per edge. contains() reads those
 * lines by the same index, so prepare() must follow any change to the vertices.
 */
#include "base/evenoddpolygon.h"

EvenOddPolygon::EvenOddPolygon(const QList<QGeoCoordinate> &ring)
{
    m_lat.reserve(ring.size());
    m_lon.reserve(ring.size());
    for (const QGeoCoordinate &c : ring) {
        m_lat.append(c.latitude());
        m_lon.append(c.longitude());
    }
    prepare();
}

void EvenOddPolygon::prepare()
{
    edgeConstants(m_lat, m_lon, &m_constant, &m_multiple);
}

void EvenOddPolygon::edgeConstants(const QVector<double> &lat, const QVector<double> &lon, QVector<double> *constant,
                                   QVector<double> *multiple)
{
    const int n = lat.size();
    constant->resize(n);
    multiple->resize(n);
    int j = n - 1;
    for (int i = 0; i < n; ++i) {
        // Equal longitudes would divide by zero below. contains() never uses this pair, since such
        // an edge cannot straddle a longitude.
        if (lon[j] == lon[i]) {
            (*constant)[i] = lat[i];
            (*multiple)[i] = 0;
        } else {
            // With vertex i at (10, 5) and j at (0, 0), d is -5, constant 0 and multiple 2, so
            // longitude 2 meets the edge at latitude 4.
            const double d = lon[j] - lon[i];
            // Evaluated in this order so results match the stored plans' history bit for bit.
            (*constant)[i] = (lat[i] - (lon[i] * lat[j]) / d) + (lon[i] * lat[i]) / d;
            (*multiple)[i] = (lat[j] - lat[i]) / d;
        }
        j = i;
    }
}

bool EvenOddPolygon::contains(double x, double y) const
{
    const int n = m_lat.size();
    bool inside = false;
    int j = n - 1;
    for (int i = 0; i < n; ++i) {
        if ((m_lon[i] < y && m_lon[j] >= y) || (m_lon[j] < y && m_lon[i] >= y)) {
            if (y * m_multiple[i] + m_constant[i] < x)
                inside = !inside;
        }
        j = i;
    }
    return inside;
}
