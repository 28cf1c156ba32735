#ifndef PLANSNAPSHOT_H
#define PLANSNAPSHOT_H

#include <QImage>
#include <QRect>

// The map snapshot of a plan is a square cut from the window's frame, placed by the desktop size:
// left edge at 20 % of the width, top edge at 10 % of the height, side 40 % of the width
// (each truncated toward zero), so it covers the map area of the location page.
QRect planSnapshotRect(int desktopWidth, int desktopHeight);
QImage cropPlanSnapshot(const QImage &frame, int desktopWidth, int desktopHeight);

#endif // PLANSNAPSHOT_H
