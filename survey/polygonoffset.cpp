#include "survey/polygonoffset.h"

#include <QVector>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

namespace {
constexpr double kEarthRadius = 6371000.0;
constexpr double kDegree = 0.017453292519943295;
// Corner cut beyond this many offset distances (the usual miter limit of drawing programs).
constexpr double kMiterLimit = 4.0;
// Vertices closer than this are one vertex: the edge between them has no direction.
constexpr double kSameVertexMeters = 1e-6;

struct Vec {
    double x = 0; // east
    double y = 0; // north
};

Vec operator+(Vec a, Vec b) { return {a.x + b.x, a.y + b.y}; }
Vec operator-(Vec a, Vec b) { return {a.x - b.x, a.y - b.y}; }
Vec operator*(double k, Vec a) { return {k * a.x, k * a.y}; }
double dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y; }
double cross(Vec a, Vec b) { return a.x * b.y - a.y * b.x; }
double length(Vec a) { return std::hypot(a.x, a.y); }
Vec unit(Vec a)
{
    const double l = length(a);
    return l > 0 ? Vec{a.x / l, a.y / l} : Vec{};
}

double wrapDegrees(double d)
{
    return std::remainder(d, 360.0);
}

// `to` in metres east and north of `from` on the plane touching the sphere at `from`.
Vec localOffset(const QGeoCoordinate &from, const QGeoCoordinate &to)
{
    const double k = kEarthRadius * kDegree;
    return {wrapDegrees(to.longitude() - from.longitude()) * k * std::cos(from.latitude() * kDegree),
            (to.latitude() - from.latitude()) * k};
}

QGeoCoordinate moved(const QGeoCoordinate &from, Vec by)
{
    const double k = kEarthRadius * kDegree;
    QGeoCoordinate c;
    c.setLatitude(from.latitude() + by.y / k);
    c.setLongitude(from.longitude() + by.x / (k * std::cos(from.latitude() * kDegree)));
    return c;
}

QList<QGeoCoordinate> distinctVertices(const QList<QGeoCoordinate> &vertices)
{
    QList<QGeoCoordinate> out;
    out.reserve(vertices.size());
    for (const QGeoCoordinate &v : vertices) {
        if (out.isEmpty() || length(localOffset(out.last(), v)) > kSameVertexMeters)
            out.append(v);
    }
    while (out.size() > 1 && length(localOffset(out.last(), out.first())) <= kSameVertexMeters)
        out.removeLast();
    return out;
}

// How far p lies from the segment a-b, in metres.
double segmentDistance(const QGeoCoordinate &p, const QGeoCoordinate &a, const QGeoCoordinate &b)
{
    const Vec ab = localOffset(a, b);
    const Vec ap = localOffset(a, p);
    const double l2 = dot(ab, ab);
    const double t = l2 > 0 ? std::max(0.0, std::min(1.0, dot(ap, ab) / l2)) : 0.0;
    return length(ap - t * ab);
}

// Corners on edges much shorter than the offset (a jog of a few centimetres, a corner traced
// twice a hair apart) are dropped where the outline moves less than a tenth of the offset
// without them: their sharp turns would otherwise bend the moved edges back towards the
// outline. A run of dropped corners is bounded, so the outline never strays further.
QList<QGeoCoordinate> withoutJogs(const QList<QGeoCoordinate> &vertices, double meters)
{
    const int n = vertices.size();
    const double shortEdge = std::fabs(meters);
    const double tolerance = 0.1 * std::fabs(meters);
    if (n < 4 || !(shortEdge > 0))
        return vertices;
    constexpr int kLongestRun = 16;
    QList<QGeoCoordinate> kept{vertices.first()};
    QList<QGeoCoordinate> run;
    for (int i = 1; i < n; ++i) {
        const QGeoCoordinate &v = vertices.at(i);
        const QGeoCoordinate &next = vertices.at((i + 1) % n);
        const bool onShortEdge =
            length(localOffset(kept.last(), v)) < shortEdge || length(localOffset(v, next)) < shortEdge;
        bool drop = onShortEdge && run.size() < kLongestRun && segmentDistance(v, kept.last(), next) < tolerance;
        for (int r = 0; drop && r < run.size(); ++r)
            drop = segmentDistance(run.at(r), kept.last(), next) < tolerance;
        if (drop) {
            run.append(v);
            continue;
        }
        kept.append(v);
        run.clear();
    }
    return kept.size() >= 3 ? kept : vertices;
}

std::vector<Vec> planar(const QList<QGeoCoordinate> &vertices)
{
    std::vector<Vec> points;
    points.reserve(size_t(vertices.size()));
    for (const QGeoCoordinate &v : vertices)
        points.push_back(localOffset(vertices.first(), v));
    return points;
}

// Proper or touching intersection of segments ab and cd.
bool segmentsMeet(Vec a, Vec b, Vec c, Vec d, Vec *at)
{
    const Vec r = b - a;
    const Vec s = d - c;
    const double denominator = cross(r, s);
    const Vec w = c - a;
    if (denominator == 0) {
        // Parallel: only overlapping collinear segments meet.
        if (cross(w, r) != 0)
            return false;
        const double rr = dot(r, r);
        if (rr == 0)
            return false;
        const double t0 = dot(w, r) / rr;
        const double t1 = t0 + dot(s, r) / rr;
        const double lo = std::max(0.0, std::min(t0, t1));
        const double hi = std::min(1.0, std::max(t0, t1));
        if (lo > hi)
            return false;
        *at = a + lo * r;
        return true;
    }
    const double t = cross(w, s) / denominator;
    const double u = cross(w, r) / denominator;
    if (t < 0 || t > 1 || u < 0 || u > 1)
        return false;
    *at = a + t * r;
    return true;
}
} // namespace

namespace PolygonOffset {

double signedArea(const QList<QGeoCoordinate> &vertices)
{
    if (vertices.size() < 3)
        return 0;
    const std::vector<Vec> p = planar(vertices);
    double twice = 0;
    for (size_t i = 0; i < p.size(); ++i)
        twice += cross(p[i], p[(i + 1) % p.size()]);
    return twice / 2;
}

QList<QGeoCoordinate> offsetOpen(const QList<QGeoCoordinate> &input, double meters)
{
    if (!std::isfinite(meters))
        return {};
    const QList<QGeoCoordinate> vertices = withoutJogs(distinctVertices(input), meters);
    const int n = vertices.size();
    if (n < 3)
        return {};
    const double area = signedArea(vertices);
    if (area == 0 || !std::isfinite(area))
        return {};
    // Inside lies left of each edge for counter-clockwise corners; the normals point to the
    // side the edges move to.
    const double side = (area > 0 ? 1.0 : -1.0) * (meters >= 0 ? 1.0 : -1.0);
    const double d = std::fabs(meters);
    auto normal = [side](Vec direction) { return side * Vec{-direction.y, direction.x}; };

    QList<QGeoCoordinate> out;
    out.reserve(n + 8);
    for (int i = 0; i < n; ++i) {
        const QGeoCoordinate &v = vertices.at(i);
        const Vec back = localOffset(v, vertices.at((i + n - 1) % n));
        const Vec ahead = localOffset(v, vertices.at((i + 1) % n));
        const Vec d1 = unit(Vec{} - back);
        const Vec d2 = unit(ahead);
        const Vec n1 = normal(d1);
        const Vec n2 = normal(d2);
        const double c = dot(n1, n2);
        // Turning towards the side the edges move to: the moved edges close in at this corner.
        const bool closing = side * cross(d1, d2) > 0;
        const Vec sum = n1 + n2;
        const double sumLength = length(sum);
        if (closing) {
            // The meeting point of the moved edges is the true corner of the offset outline
            // while it lies within the edges: it slides along them by d / tan(half the corner).
            // Beyond half the shorter edge the edges would fold over; the corner stops there.
            const double room = 0.5 * std::min(length(back), length(ahead));
            if (1 + c > 1e-12) {
                const double reach = d * std::sqrt(std::max(0.0, 1 - c) / (1 + c));
                const double scale = reach > room ? room / reach : 1.0;
                out.append(moved(v, (scale * d / (1 + c)) * sum));
            } else {
                out.append(moved(v, room * (Vec{} - d1)));
            }
            continue;
        }
        if (1 + c > 2.0 / (kMiterLimit * kMiterLimit)) {
            // Miter length d / cos(half the turn) stays within the limit.
            out.append(moved(v, (d / (1 + c)) * sum));
            continue;
        }
        // Spreading: cut across the corner at the limit distance, one point on each moved edge.
        const Vec b = sumLength > 1e-12 ? (1.0 / sumLength) * sum : d1;
        const Vec t{-b.y, b.x};
        const double clip = kMiterLimit * d;
        for (const Vec &ni : {n1, n2}) {
            const double across = dot(t, ni);
            const double s = std::fabs(across) > 1e-12 ? (d - clip * dot(b, ni)) / across : 0;
            out.append(moved(v, clip * b + s * t));
        }
    }
    return out;
}

QList<QGeoCoordinate> offsetRing(const QList<QGeoCoordinate> &ring, double meters)
{
    QList<QGeoCoordinate> result = offsetOpen(ring, meters);
    if (!result.isEmpty())
        result.append(result.first());
    return result;
}

SelfCrossing findSelfCrossing(const QList<QGeoCoordinate> &corners)
{
    SelfCrossing found;
    // A corner written twice (exported outlines have them) is one corner; the edges are
    // reported by the numbers of the corners given.
    QList<QGeoCoordinate> input;
    QVector<int> original;
    for (int i = 0; i < corners.size(); ++i) {
        if (!input.isEmpty() && length(localOffset(input.last(), corners.at(i))) <= kSameVertexMeters)
            continue;
        input.append(corners.at(i));
        original.append(i);
    }
    while (input.size() > 1 && length(localOffset(input.last(), input.first())) <= kSameVertexMeters) {
        input.removeLast();
        original.removeLast();
    }
    const int n = input.size();
    if (n < 4)
        return found;
    const std::vector<Vec> p = planar(input);
    struct Edge {
        int index;
        double xMin, xMax, yMin, yMax;
    };
    std::vector<Edge> edges;
    edges.reserve(size_t(n));
    for (int i = 0; i < n; ++i) {
        const Vec a = p[size_t(i)];
        const Vec b = p[size_t((i + 1) % n)];
        edges.push_back({i, std::min(a.x, b.x), std::max(a.x, b.x), std::min(a.y, b.y), std::max(a.y, b.y)});
    }
    std::sort(edges.begin(), edges.end(), [](const Edge &l, const Edge &r) { return l.xMin < r.xMin; });
    // Sweep along x: an edge can only meet the edges that start before it ends.
    int bestFirst = n, bestSecond = n;
    Vec bestPoint;
    for (size_t k = 0; k < edges.size(); ++k) {
        const Edge &e = edges[k];
        for (size_t m = k + 1; m < edges.size() && edges[m].xMin <= e.xMax; ++m) {
            const Edge &f = edges[m];
            if (f.yMin > e.yMax || f.yMax < e.yMin)
                continue;
            const int lo = std::min(e.index, f.index);
            const int hi = std::max(e.index, f.index);
            const bool neighbours = hi - lo == 1 || (lo == 0 && hi == n - 1);
            const Vec a = p[size_t(lo)], b = p[size_t((lo + 1) % n)];
            const Vec c = p[size_t(hi)], d = p[size_t((hi + 1) % n)];
            Vec at;
            if (neighbours) {
                // Sharing a corner is normal; folding back along each other is not.
                const Vec shared = hi - lo == 1 ? b : a;
                const Vec other1 = hi - lo == 1 ? a : b;
                const Vec other2 = hi - lo == 1 ? d : c;
                const Vec r = other1 - shared, s = other2 - shared;
                if (!(cross(r, s) == 0 && dot(r, s) > 0))
                    continue;
                at = length(r) < length(s) ? other1 : other2;
            } else if (!segmentsMeet(a, b, c, d, &at)) {
                continue;
            }
            if (lo < bestFirst || (lo == bestFirst && hi < bestSecond)) {
                bestFirst = lo;
                bestSecond = hi;
                bestPoint = at;
            }
        }
    }
    if (bestFirst < n) {
        // The edge leaving the last copy of a repeated corner.
        auto edgeOf = [&](int k) { return k + 1 < n ? original.at(k + 1) - 1 : corners.size() - 1; };
        found.firstEdge = edgeOf(bestFirst);
        found.secondEdge = edgeOf(bestSecond);
        found.point = moved(input.first(), bestPoint);
    }
    return found;
}

} // namespace PolygonOffset
