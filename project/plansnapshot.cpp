/*
 * Computes the snapshot square and copies it from the frame; a 1366 by 768 desktop gives x 273, y
 * 76 and side 546.
 */
#include "project/plansnapshot.h"

QRect planSnapshotRect(int desktopWidth, int desktopHeight)
{
    const int x = static_cast<int>(desktopWidth * 0.2);
    const int y = static_cast<int>(desktopHeight * 0.1);
    const int side = static_cast<int>(desktopWidth * 0.4);
    return QRect(x, y, side, side);
}

QImage cropPlanSnapshot(const QImage &frame, int desktopWidth, int desktopHeight)
{
    return frame.copy(planSnapshotRect(desktopWidth, desktopHeight));
}
