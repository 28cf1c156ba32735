#ifndef FAKEFENCESERVICES_H
#define FAKEFENCESERVICES_H

// What the fence folder (fence/) reads of the plan above it, as a test sets it and records what the
// fence hands back; each installed while it lives. Header-only, so a test linked without the shell
// can use them.

#include "installedfake.h"

#include "base/waypointdata.h"
#include "fence/fenceinputs.h"
#include "fence/mapcirclelistmodel.h"
#include "fence/obstaclepolygon.h"
#include "fence/plancontext.h"
#include "fence/planmodels.h"
#include "fence/planpath.h"
#include "fence/rallypointmodule.h"

#include <QGeoCoordinate>
#include <QList>

// The plan page's rows as plain positions.
class FakePlanContextRows : public InstalledFake<PlanContext>
{
public:
    int planRowCount() override { return rows.size(); }
    GeoLatLon planRowPosition(int row) override
    {
        if (row < 0 || row >= rows.size())
            return {0.0, 0.0};
        return {rows.at(row).latitude(), rows.at(row).longitude()};
    }
    void addPlanRow(const QGeoCoordinate &coord, const QString &, const QString &, const QString &, const QString &,
                    const QString &, const QString &, const QString &, const QString &, const QString &) override
    {
        rows.append(coord);
    }
    void clearPlanRows() override { rows.clear(); }

    QList<QGeoCoordinate> rows;
};

// The models are the fake's own.
class FakePlanModels : public InstalledFake<PlanModels>
{
public:
    WaypointData &waypointData() override { return waypoint; }
    MapCircleListModel &mapCircleModel() override { return circles; }
    RallyPointModule &rallyPoint() override { return rally; }
    ObstaclePolygon &obstaclePolygon() override { return obstacles; }

    WaypointData waypoint;
    MapCircleListModel circles;
    RallyPointModule rally;
    ObstaclePolygon obstacles;
};

class FakePlanPath : public InstalledFake<PlanPath>
{
public:
    QList<QGeoCoordinate> pathPoints() override { return path; }
    void addPathPoint(const QGeoCoordinate &coord) override { path.append(coord); }
    void addObstaclePathPoint(const QGeoCoordinate &coord) override { obstaclePath.append(coord); }

    QList<QGeoCoordinate> path;
    QList<QGeoCoordinate> obstaclePath;
};

class FakeFenceInputs : public InstalledFake<FenceInputs>
{
public:
    QList<QGeoCoordinate> patternOutline() override { return outline; }
    void clearPatternOutline() override { outline.clear(); }
    void setNpntMissionWayPoints(const QList<QGeoCoordinate> &points) override { npntArea = points; }

    QList<QGeoCoordinate> outline;
    QList<QGeoCoordinate> npntArea;
};

#endif // FAKEFENCESERVICES_H
