#ifndef FAKESCREENGEOMETRYSOURCE_H
#define FAKESCREENGEOMETRYSOURCE_H

#include "app/screengeometrysource.h"

// A desktop of whatever size the test sets.
class FakeScreenGeometrySource : public ScreenGeometrySource
{
public:
    explicit FakeScreenGeometrySource(int width = 1920, int height = 1080);
    void setSize(int width, int height);
    QRect desktopGeometry() const override;

private:
    QRect m_geometry;
};

#endif // FAKESCREENGEOMETRYSOURCE_H
