#ifndef TILEFOLDER_H
#define TILEFOLDER_H

// Offline map tiles for the map tests and benchmarks: 256 px street-map tiles in the
// `<zoom>/<x>/<y>.png` layout around a place, filled with one colour and framed by a darker line,
// so a picture of the map shows whether tiles were drawn.

#include <QColor>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QString>
#include <QtMath>
#include <cmath>

namespace TileFolder {

inline const QColor &fillColour()
{
    static const QColor colour(0x2e, 0xa0, 0x5a);
    return colour;
}

// The slippy-map tile that holds the place at this zoom.
inline QPoint tileOf(double latitude, double longitude, int zoom)
{
    const double n = double(1 << zoom);
    const double lat = qDegreesToRadians(latitude);
    const int x = int(std::floor((longitude + 180.0) / 360.0 * n));
    const int y = int(std::floor((1.0 - std::log(std::tan(lat) + 1.0 / std::cos(lat)) / M_PI) / 2.0 * n));
    return {x, y};
}

// Writes the tiles within `radius` tiles of the place; returns how many were written.
inline int write(const QString &folder, double latitude, double longitude, int zoom, int radius)
{
    QImage tile(256, 256, QImage::Format_RGB32);
    tile.fill(fillColour());
    {
        QPainter painter(&tile);
        painter.setPen(QPen(fillColour().darker(160), 2));
        painter.drawRect(1, 1, 253, 253);
    }
    const QPoint centre = tileOf(latitude, longitude, zoom);
    int written = 0;
    for (int dx = -radius; dx <= radius; ++dx) {
        for (int dy = -radius; dy <= radius; ++dy) {
            const QString dir = QStringLiteral("%1/%2/%3").arg(folder).arg(zoom).arg(centre.x() + dx);
            if (!QDir().mkpath(dir))
                return written;
            if (tile.save(QStringLiteral("%1/%2.png").arg(dir).arg(centre.y() + dy), "PNG"))
                ++written;
        }
    }
    return written;
}

// Share of the image's pixels (0..1) within `tolerance` per channel of the tiles' fill colour.
inline double fillShare(const QImage &image, int tolerance = 6)
{
    if (image.isNull())
        return 0.0;
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    const QColor fill = fillColour();
    qint64 matching = 0;
    for (int y = 0; y < rgb.height(); ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x) {
            if (qAbs(qRed(line[x]) - fill.red()) <= tolerance && qAbs(qGreen(line[x]) - fill.green()) <= tolerance
                && qAbs(qBlue(line[x]) - fill.blue()) <= tolerance)
                ++matching;
        }
    }
    return double(matching) / (double(rgb.width()) * rgb.height());
}

} // namespace TileFolder

#endif // TILEFOLDER_H
