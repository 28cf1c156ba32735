#ifndef PLANCONTEXT_H
#define PLANCONTEXT_H

#include <QGeoCoordinate>
#include <QString>

#include "base/geodesy.h"

// The plan page's waypoint rows as the fence, obstacle and pattern code, which sit below the plan
// model, read and extend them. The composition root (app/compositionroot.cpp) installs the
// station's own; a program without it has no plan to work on.
class PlanContext
{
public:
    virtual ~PlanContext() = default;

    // A row outside the list reads as 0, 0.
    virtual int planRowCount() = 0;
    virtual GeoLatLon planRowPosition(int row) = 0;
    virtual void addPlanRow(const QGeoCoordinate &coord, const QString &altitude, const QString &speed,
                            const QString &name, const QString &gimbalPitch, const QString &gimbalYaw,
                            const QString &gimbalRoll, const QString &hoverTime, const QString &coordType,
                            const QString &cameraAction) = 0;
    // Empties the rows and their markers, not a mission being flown.
    virtual void clearPlanRows() = 0;

    static PlanContext *current();
    // Returns the one it replaces. The caller keeps ownership.
    static PlanContext *setCurrent(PlanContext *models);
};

#endif // PLANCONTEXT_H
