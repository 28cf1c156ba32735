/*
 * Answers desktop size queries from one stored rectangle whose origin stays at (0, 0) when
 * resized.
 */
#include "fakescreengeometrysource.h"

FakeScreenGeometrySource::FakeScreenGeometrySource(int width, int height)
    : m_geometry(0, 0, width, height)
{
}

void FakeScreenGeometrySource::setSize(int width, int height)
{
    m_geometry = QRect(0, 0, width, height);
}

QRect FakeScreenGeometrySource::desktopGeometry() const
{
    return m_geometry;
}
