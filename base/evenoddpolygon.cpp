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
    const int n = m_lat.size();
    m_constant.resize(n);
    m_multiple.resize(n);
    int j = n - 1;
    for (int i = 0; i < n; ++i) {
        if (m_lon[j] == m_lon[i]) {
            m_constant[i] = m_lat[i];
            m_multiple[i] = 0;
        } else {
            const double d = m_lon[j] - m_lon[i];
            // Evaluated in this order so results match the stored plans' history bit for bit.
            m_constant[i] = (m_lat[i] - (m_lon[i] * m_lat[j]) / d) + (m_lon[i] * m_lat[i]) / d;
            m_multiple[i] = (m_lat[j] - m_lat[i]) / d;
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
