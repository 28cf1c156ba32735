#ifndef SCREENGEOMETRYSOURCE_H
#define SCREENGEOMETRYSOURCE_H

#include <QRect>

// Where the style constants learn the desktop size; tests swap in a fixed geometry.
class ScreenGeometrySource
{
public:
    virtual ~ScreenGeometrySource() = default;
    // Geometry of the desktop in device-independent pixels.
    virtual QRect desktopGeometry() const = 0;
};

// The virtual desktop of the primary screen, read from the running application.
class QtScreenGeometrySource : public ScreenGeometrySource
{
public:
    QRect desktopGeometry() const override;
};

#endif // SCREENGEOMETRYSOURCE_H
