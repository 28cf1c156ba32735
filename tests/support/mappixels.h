#ifndef MAPPIXELS_H
#define MAPPIXELS_H

#include <QColor>
#include <QGeoCoordinate>
#include <QImage>
#include <QMetaObject>
#include <QPointF>
#include <QQuickItem>
#include <QQuickWindow>

#include <functional>

// Reading a map page's picture at places on the ground: where a coordinate lies in the window, and
// whether the pixels there (or right beside, a line's width being a few pixels) have a colour.
namespace MapPixels {

// The window point of a coordinate on a QtLocation Map item; (-1, -1) when it is not on the map.
inline QPointF windowPoint(QQuickItem *map, const QGeoCoordinate &c)
{
    QPointF local(-1, -1);
    if (!map || !QMetaObject::invokeMethod(map, "fromCoordinate", Q_RETURN_ARG(QPointF, local),
                                           Q_ARG(QGeoCoordinate, c), Q_ARG(bool, false)))
        return QPointF(-1, -1);
    if (!(local.x() >= 0 && local.y() >= 0 && local.x() < map->width() && local.y() < map->height()))
        return QPointF(-1, -1);
    return map->mapToScene(local);
}

// The window as it is drawn now.
inline QImage grab(QQuickItem *item)
{
    return item && item->window() ? item->window()->grabWindow() : QImage();
}

using ColourTest = std::function<bool(const QColor &)>;

// Whether a pixel within `radius` of the point passes the test.
inline bool near(const QImage &image, const QPointF &at, const ColourTest &test, int radius = 1)
{
    const qreal ratio = image.devicePixelRatio();
    const QPoint p(qRound(at.x() * ratio), qRound(at.y() * ratio));
    for (int dy = -radius; dy <= radius; ++dy) {
        for (int dx = -radius; dx <= radius; ++dx) {
            const QPoint q = p + QPoint(dx, dy);
            if (image.valid(q) && test(image.pixelColor(q)))
                return true;
        }
    }
    return false;
}

inline QColor at(const QImage &image, const QPointF &point)
{
    const qreal ratio = image.devicePixelRatio();
    const QPoint p(qRound(point.x() * ratio), qRound(point.y() * ratio));
    return image.valid(p) ? image.pixelColor(p) : QColor();
}

// The fly map's colours: the covered band (green, half seen through), the flown track (blue),
// the mission path (orange) and the read-only fence (red).
inline bool greenBand(const QColor &c) { return c.green() > c.red() + 30 && c.green() > c.blue() + 15; }
inline bool blueTrack(const QColor &c) { return c.blue() > c.red() + 100 && c.blue() > c.green() + 40; }
inline bool orangePath(const QColor &c)
{
    return c.red() > 200 && c.green() > 100 && c.green() < 190 && c.blue() < 90;
}
inline bool redFence(const QColor &c) { return c.red() > 180 && c.green() < 90 && c.blue() < 90; }

} // namespace MapPixels

#endif // MAPPIXELS_H
