/*
 * Picks the few ring edges a segment could meet and leaves the verdict on each to the great-circle
 * test. The constructor lays the ring on a flat plane around its first point and files each edge,
 * widened by a margin, into bands along two perpendicular axes. A query projects its segment the
 * same way, takes the axis that spreads it least and visits the edges in the bands it reaches. The
 * plane only selects, so its distortion must stay within the margins or crossings get lost.
 * Queries are const but write the shared visit marks, so two must not run on one object at once.
 */
#include "survey/ringcrossingindex.h"

#include "survey/surveygeo.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr double kEarthRadius = 6371000.0;
constexpr double kDegree = 0.017453292519943295;
} // namespace

RingCrossingIndex::RingCrossingIndex(const QList<QGeoCoordinate> &ring, double laneBearing, double bandMeters)
{
    if (ring.size() < 2)
        return;
    m_lat0 = ring.first().latitude();
    m_lon0 = ring.first().longitude();
    m_cos0 = std::cos(m_lat0 * kDegree);
    // The cosine scales eastward metres. The floor keeps it from vanishing at a pole and also
    // replaces a NaN from an unusable latitude.
    if (!std::isfinite(m_cos0) || std::fabs(m_cos0) < 1e-9)
        m_cos0 = 1e-9;
    m_vectors.reserve(ring.size());
    m_points.reserve(ring.size());
    for (const QGeoCoordinate &c : ring) {
        m_vectors.append(GeoVector::geoToVector(c.latitude(), c.longitude()));
        m_points.append(toPlane(c));
    }
    // A closed ring of n points has n - 1 edges, edge e joining points e and e + 1: a square
    // stored as five points has four.
    m_edgeCount = ring.size() - 1;
    m_edgeMargin.resize(m_edgeCount);
    for (int e = 0; e < m_edgeCount; ++e) {
        const Planar p = m_points.at(e), q = m_points.at(e + 1);
        m_edgeMargin[e] = margin(ring.at(e), ring.at(e + 1), std::hypot(q.x - p.x, q.y - p.y));
    }
    m_seen.fill(0, m_edgeCount);
    const double band = std::isfinite(bandMeters) && bandMeters > 0.1 ? bandMeters : 0.1;
    buildAxis(&m_axes[0], std::isfinite(laneBearing) ? laneBearing : 0, band);
    buildAxis(&m_axes[1], (std::isfinite(laneBearing) ? laneBearing : 0) + 90, band);
}

RingCrossingIndex::Planar RingCrossingIndex::toPlane(const QGeoCoordinate &c) const
{
    const double k = kEarthRadius * kDegree;
    // The remainder takes the short way round the date line: with the ring starting at 179.9, a
    // point at -179.9 lies 0.2 degrees east, not 359.8 degrees west.
    return {std::remainder(c.longitude() - m_lon0, 360.0) * k * m_cos0, (c.latitude() - m_lat0) * k};
}

// How far the great-circle arc a-b may stray from the straight line on the plane, generously:
// the plane's meridians and parallels bend great circles by about length^2 tan(lat) / 8R.
double RingCrossingIndex::margin(const QGeoCoordinate &a, const QGeoCoordinate &b, double meters) const
{
    const double lat = std::min(89.0, std::max(std::fabs(a.latitude()), std::fabs(b.latitude())));
    const double stretch = 1.0 / std::max(1e-3, std::fabs(m_cos0));
    // For a 1000 m edge at latitude 45, on a plane also centred at 45, this gives 0.5 + 1000000 *
    // 4 * 1.414 / 6371000, about 1.4 m. Latitude is capped at 89 above because the tangent grows
    // without bound towards the pole.
    return 0.5 + meters * meters * (2.0 + 2.0 * std::tan(lat * kDegree)) * stretch / kEarthRadius;
}

void RingCrossingIndex::buildAxis(Axis *axis, double bearingDegrees, double bandMeters)
{
    // Across the lanes: the lane direction is (sin b, cos b) east and north.
    const double b = bearingDegrees * kDegree;
    // Moving along a lane leaves the projection u unchanged. For bearing 0 the axis is (1, 0), so
    // u is the easting; for bearing 90 it is (0, -1), so u is the southing.
    axis->ux = std::cos(b);
    axis->uy = -std::sin(b);
    QVector<double> lo(m_edgeCount), hi(m_edgeCount);
    double uMin = 0, uMax = 0;
    for (int e = 0; e < m_edgeCount; ++e) {
        const Planar p = m_points.at(e), q = m_points.at(e + 1);
        const double u1 = p.x * axis->ux + p.y * axis->uy;
        const double u2 = q.x * axis->ux + q.y * axis->uy;
        lo[e] = std::min(u1, u2) - m_edgeMargin.at(e);
        hi[e] = std::max(u1, u2) + m_edgeMargin.at(e);
        uMin = e == 0 ? lo[e] : std::min(uMin, lo[e]);
        uMax = e == 0 ? hi[e] : std::max(uMax, hi[e]);
    }
    axis->uMin = uMin;
    double width = bandMeters;
    // Bounded memory for any outline: wider bands when the edges would fill too many of them.
    for (int attempt = 0; attempt < 40; ++attempt) {
        // Both the number of bands and the total of edge entries are limited, as one long edge is
        // listed in each band it spans. With 4 edges over 1000 m and 10 m bands the count is 101,
        // above the limit of 80; at 20 m it is 51 and passes.
        const double count = std::ceil((uMax - uMin) / width) + 1;
        double entries = 0;
        if (count <= 4.0 * m_edgeCount + 64) {
            for (int e = 0; e < m_edgeCount; ++e)
                entries += std::floor((hi[e] - uMin) / width) - std::floor((lo[e] - uMin) / width) + 1;
            if (entries <= 32.0 * m_edgeCount + 4096)
                break;
        }
        width *= 2;
    }
    axis->width = width;
    axis->bandCount = int(std::ceil((uMax - uMin) / width)) + 1;
    // Counts go one place to the right so that the running sum turns start[k] into the first entry
    // of band k: bands holding 2, 0 and 3 edges give 0, 2, 2, 5.
    axis->start.fill(0, axis->bandCount + 1);
    auto band = [axis](double u) {
        return std::min(axis->bandCount - 1, std::max(0, int(std::floor((u - axis->uMin) / axis->width))));
    };
    for (int e = 0; e < m_edgeCount; ++e)
        for (int k = band(lo[e]); k <= band(hi[e]); ++k)
            ++axis->start[k + 1];
    for (int k = 0; k < axis->bandCount; ++k)
        axis->start[k + 1] += axis->start[k];
    axis->edges.resize(axis->start.last());
    // The copy serves as write positions that advance while start keeps the band limits for
    // queries.
    QVector<int> fill = axis->start;
    for (int e = 0; e < m_edgeCount; ++e)
        for (int k = band(lo[e]); k <= band(hi[e]); ++k)
            axis->edges[fill[k]++] = e;
}

template <typename Visit>
void RingCrossingIndex::candidates(const QGeoCoordinate &a, const QGeoCoordinate &b, Visit visit) const
{
    if (m_edgeCount == 0)
        return;
    const Planar p = toPlane(a), q = toPlane(b);
    // The axis along which the segment is shortest reaches the fewest bands.
    int which = 0;
    // A 500 m segment along the lanes has spread 0 on the first axis and 500 on the second, so the
    // first is used; a cross lane gets the second.
    double spread[2];
    for (int i = 0; i < 2; ++i)
        spread[i] = std::fabs((q.x - p.x) * m_axes[i].ux + (q.y - p.y) * m_axes[i].uy);
    if (spread[1] < spread[0])
        which = 1;
    const Axis &axis = m_axes[which];
    // The segment bends against the plane just as the edges do, so it needs its own margin on top
    // of theirs.
    const double m = margin(a, b, std::hypot(q.x - p.x, q.y - p.y));
    const double u1 = p.x * axis.ux + p.y * axis.uy;
    const double u2 = q.x * axis.ux + q.y * axis.uy;
    const double lo = std::min(u1, u2) - m;
    const double hi = std::max(u1, u2) + m;
    // Converting a NaN or infinite value to a band number would be undefined, so such a segment
    // gets no candidates.
    if (!std::isfinite(lo) || !std::isfinite(hi))
        return;
    const double uMax = axis.uMin + axis.width * axis.bandCount;
    if (hi < axis.uMin || lo > uMax)
        return;
    const int first = std::max(0, int(std::floor((lo - axis.uMin) / axis.width)));
    const int last = std::min(axis.bandCount - 1, int(std::floor((hi - axis.uMin) / axis.width)));
    // A new stamp makes all marks of earlier queries stale without clearing the array. The mark is
    // needed because an edge spanning several bands would otherwise be reported once for each.
    if (++m_stamp == 0) {
        m_seen.fill(0);
        m_stamp = 1;
    }
    for (int k = first; k <= last; ++k) {
        for (int i = axis.start.at(k); i < axis.start.at(k + 1); ++i) {
            const int e = axis.edges.at(i);
            if (m_seen.at(e) == m_stamp)
                continue;
            m_seen[e] = m_stamp;
            if (visit(e))
                return;
        }
    }
}

QList<QGeoCoordinate> RingCrossingIndex::crossings(const QGeoCoordinate &a, const QGeoCoordinate &b) const
{
    using namespace GeoVector;
    QVector<int> found;
    const GeoArc segment = makeArc({a.latitude(), a.longitude()}, {b.latitude(), b.longitude()});
    candidates(a, b, [&](int e) {
        if (arcsIntersect(segment, GeoArc{m_vectors.at(e), m_vectors.at(e + 1)}))
            found.append(e);
        return false;
    });
    // Candidates arrive band by band, so the edge numbers are sorted to restore ring order before
    // the points are computed.
    std::sort(found.begin(), found.end());
    QList<QGeoCoordinate> points;
    points.reserve(found.size());
    for (int e : qAsConst(found)) {
        const LatLonPair p = arcIntersectionPoint(segment, GeoArc{m_vectors.at(e), m_vectors.at(e + 1)});
        points.append(SurveyGeo::latLonOnly(p.latitude, p.longitude));
    }
    return points;
}

bool RingCrossingIndex::crosses(const QGeoCoordinate &a, const QGeoCoordinate &b) const
{
    using namespace GeoVector;
    const GeoArc segment = makeArc({a.latitude(), a.longitude()}, {b.latitude(), b.longitude()});
    bool any = false;
    // Returning the test result ends the search at the first edge hit.
    candidates(a, b, [&](int e) {
        any = arcsIntersect(segment, GeoArc{m_vectors.at(e), m_vectors.at(e + 1)});
        return any;
    });
    return any;
}
