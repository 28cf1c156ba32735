#ifndef PLANARCENTROID_H
#define PLANARCENTROID_H

#include <QGeoCoordinate>
#include <QList>

// Shoelace centroid of a polygon on plain degrees (X = latitude, Y = longitude), the ring
// closed implicitly. The sums are taken relative to the first vertex: on raw degrees the
// products of large coordinates cancel and lose tens of metres on small fields. Returns an
// invalid coordinate for fewer than three vertices or a polygon of zero area.
inline QGeoCoordinate planarCentroid(const QList<QGeoCoordinate> &vertices)
{
    const int n = vertices.size();
    if (n < 3)
        return QGeoCoordinate();
    const double x0 = vertices.first().latitude();
    const double y0 = vertices.first().longitude();
    double a = 0, sx = 0, sy = 0;
    for (int i = 0; i < n; ++i) {
        const QGeoCoordinate &p = vertices.at(i);
        const QGeoCoordinate &q = vertices.at((i + 1) % n);
        const double xi = p.latitude() - x0, yi = p.longitude() - y0;
        const double xj = q.latitude() - x0, yj = q.longitude() - y0;
        const double g = xi * yj - yi * xj;
        a += g;
        sx += (xi + xj) * g;
        sy += (yi + yj) * g;
    }
    if (a == 0 || !(a == a))
        return QGeoCoordinate();
    QGeoCoordinate c;
    c.setLatitude(x0 + sx / (a * 0.5 * 6));
    c.setLongitude(y0 + sy / (a * 0.5 * 6));
    return c;
}

#endif // PLANARCENTROID_H
