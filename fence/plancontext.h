#ifndef PLANCONTEXT_H
#define PLANCONTEXT_H

#include <QGeoCoordinate>
#include <QList>
#include <QString>

#include "base/geodesy.h"
#include "fence/geofencedata.h"

class GeoFencePolygon;
class MapCircleListModel;
class ObstaclePolygon;
class RallyPointModule;
class SurveyMultipointPolygon;
class WaypointData;

// The plan models the map pages share, held by the shell and published to QML, and the few
// set-up and NPNT states the plan code reads or hands on; the survey, fence and project code works
// on them through this. The shell installs its own when the core library loads, so there is
// always one.
class PlanContext
{
public:
    virtual ~PlanContext() = default;

    virtual WaypointData &waypointData() = 0;
    virtual GeoFencePolygon &geoFencePolygon() = 0;
    virtual MapCircleListModel &mapCircleModel() = 0;
    virtual SurveyMultipointPolygon &surveyPolygon() = 0;
    virtual RallyPointModule &rallyPoint() = 0;
    virtual ObstaclePolygon &obstaclePolygon() = 0;

    // The plan page's drawn path as the fence, obstacle and pattern code, which sit below the plan
    // model, read and extend it (its rows are reached through PlanRows).
    virtual QList<QGeoCoordinate> pathPoints() = 0;
    virtual void addPathPoint(const QGeoCoordinate &coord) = 0;
    virtual void addObstaclePathPoint(const QGeoCoordinate &coord) = 0;

    // What the pattern generators draw on the map page and report to the plan's statistics.
    virtual void clearPlanPath() = 0;
    virtual void clearPathPoints() = 0;
    virtual void addFenceOutlinePoint(const QGeoCoordinate &coord) = 0;
    virtual void clearFenceOutline() = 0;
    virtual void addCorridorPathPoint(const QGeoCoordinate &coord) = 0;
    virtual void clearCorridorPath() = 0;
    virtual void drawSurveyPattern() = 0;
    virtual void drawOuterFenceRectangle() = 0;
    // The squares drawn around the survey fence, for the lanes and the cross grid.
    virtual QList<GeofenceData> outerFenceRectangle() = 0;
    virtual QList<GeofenceData> crossGridRectangle() = 0;
    // The fence of an imported KML plan.
    virtual QList<QGeoCoordinate> kmlFence() = 0;
    virtual void setDirectionMidpoints(const QList<QGeoCoordinate> &path) = 0;
    virtual void clearDirectionMidpoints() = 0;
    virtual void setSurveyTriggerDistance(double meters) = 0;
    virtual void setSurveyImageCount(double count) = 0;
    virtual double imageFootprintHeight() = 0;
    virtual double imageFootprintWidth() = 0;

    // The spraying set-up: the optimised-lines mode and its finding for the current plan.
    virtual bool sprayingType() = 0;
    virtual void setOptimizeSprayingStatus(bool status) = 0;
    // The outline a survey or spraying plan's lanes were laid in, which its fence follows; a plan
    // being opened clears it.
    virtual QList<QGeoCoordinate> patternOutline() = 0;
    virtual void clearPatternOutline() = 0;
    // The flight area an NPNT permission request carries.
    virtual void setNpntMissionWayPoints(const QList<QGeoCoordinate> &points) = 0;

    static PlanContext *current();
    static void setCurrent(PlanContext *models);
};

#endif // PLANCONTEXT_H
