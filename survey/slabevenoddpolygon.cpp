/*
 * Answers even-odd inside tests by looking only at the edges near the asked longitude. The
 * constructor cuts the ring's longitude range into equal slabs and lists in each the edges that
 * reach it; a query finds its slab and counts the listed edges lying south of the point. Here x is
 * latitude and y is longitude.
 */
#include "survey/slabevenoddpolygon.h"

#include "base/evenoddpolygon.h"

#include <algorithm>
#include <cmath>

SlabEvenOddPolygon::SlabEvenOddPolygon(const QList<QGeoCoordinate> &ring)
{
    const int n = ring.size();
    m_lat.reserve(n);
    m_lon.reserve(n);
    for (const QGeoCoordinate &c : ring) {
        m_lat.append(c.latitude());
        m_lon.append(c.longitude());
    }
    EvenOddPolygon::edgeConstants(m_lat, m_lon, &m_constant, &m_multiple);
    if (n == 0)
        return;
    m_lonMin = *std::min_element(m_lon.constBegin(), m_lon.constEnd());
    m_lonMax = *std::max_element(m_lon.constBegin(), m_lon.constEnd());
    if (!std::isfinite(m_lonMin) || !std::isfinite(m_lonMax))
        return;
    // About one slab per edge, fewer when long edges would fill too many slabs.
    double spans = 0;
    // Edge i runs from the vertex before it to vertex i, and edge 0 starts at the last vertex, so
    // the ring may be open or closed.
    for (int i = 0, k = n - 1; i < n; k = i++)
        spans += std::fabs(m_lon[i] - m_lon[k]);
    const double range = m_lonMax - m_lonMin;
    int slabs = n;
    // Keeps the lists near 8n entries: 100 edges that each span the full range get 8 slabs, while
    // a convex outline of 100 edges gets 100.
    if (range > 0 && spans > 0)
        slabs = int(std::min<double>(n, std::max(1.0, 8.0 * n * range / spans)));
    m_slabCount = std::max(1, slabs);
    m_width = range > 0 ? range / m_slabCount : 1;
    m_start.fill(0, m_slabCount + 1);
    // The first pass counts edges per slab and sums the counts into offsets; the second, starting
    // from a fresh copy of them, writes the edges.
    for (int pass = 0; pass < 2; ++pass) {
        QVector<int> fill = m_start;
        for (int i = 0, k = n - 1; i < n; k = i++) {
            const int first = slabOf(std::min(m_lon[i], m_lon[k]));
            const int last = slabOf(std::max(m_lon[i], m_lon[k]));
            for (int s = first; s <= last; ++s) {
                if (pass == 0)
                    ++m_start[s + 1];
                else
                    m_edges[fill[s]++] = i;
            }
        }
        if (pass == 0) {
            for (int s = 0; s < m_slabCount; ++s)
                m_start[s + 1] += m_start[s];
            m_edges.resize(m_start.last());
        }
    }
}

int SlabEvenOddPolygon::slabOf(double longitude) const
{
    // The highest longitude falls just past the last slab and is pulled back into it.
    return std::min(m_slabCount - 1, std::max(0, int(std::floor((longitude - m_lonMin) / m_width))));
}

bool SlabEvenOddPolygon::contains(double x, double y) const
{
    // Only an edge with one end below y and the other at or above it can flip the answer.
    if (m_slabCount == 0 || !(y > m_lonMin) || !(y <= m_lonMax))
        return false;
    const int s = slabOf(y);
    bool inside = false;
    for (int k = m_start.at(s); k < m_start.at(s + 1); ++k) {
        const int i = m_edges.at(k);
        const int j = i == 0 ? m_lat.size() - 1 : i - 1;
        // The half-open test counts a vertex exactly at y once where the outline passes through:
        // with longitudes 1, 2, 3 and y = 2, only the edge 1-2 qualifies.
        if ((m_lon[i] < y && m_lon[j] >= y) || (m_lon[j] < y && m_lon[i] >= y)) {
            if (y * m_multiple[i] + m_constant[i] < x)
                inside = !inside;
        }
    }
    return inside;
}
