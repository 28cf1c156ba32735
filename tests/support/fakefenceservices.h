#ifndef FAKEFENCESERVICES_H
#define FAKEFENCESERVICES_H

// What the fence folder (fence/) reads of the plan above it, as a test sets it and records what the
// fence hands back; each installed while it lives. Header-only, so a test linked without the shell
// can use them (the plan rows' fake is fakeplanrows.h).

#include "installedfake.h"

#include "base/waypointdata.h"
#include "fence/fenceinputs.h"
#include "fence/mapcirclelistmodel.h"
#include "fence/obstaclepolygon.h"
#include "fence/planmodels.h"
#include "fence/planpath.h"
#include "fence/rallypointmodule.h"

#include <QGeoCoordinate>
#include <QList>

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
