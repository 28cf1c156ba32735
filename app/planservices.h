/*
 * Splits access to the shell into small adapter classes, one for each interface, so that code in
 * the lower folders works against abstract bases. None of the classes declares a data member:
 * instances carry no state, and what they share is in the singletons behind them. Several lead to
 * the same waypoint list, fence polygon and path controller, so an edit made through one is seen
 * through another. Methods returning references give the live model, while those returning lists
 * give copies that later edits leave alone.
 */
#ifndef APP_PLANSERVICES_H
#define APP_PLANSERVICES_H

// The station's side of the interfaces the folders below the shell read of its settings and plan
// models: the shared ones in base/, and those of the fence (fence/), pattern (survey/), project
// and set-up folders. app/compositionroot.cpp creates and installs them; each reaches the shell's
// objects on every call, so making them creates nothing.

#include "base/buildfeatures.h"
#include "base/planactionsettings.h"
#include "base/plandefaults.h"
#include "base/planhome.h"
#include "base/planrows.h"
#include "base/stationunits.h"
#include "fence/fenceinputs.h"
#include "fence/planmodels.h"
#include "fence/planpath.h"
#include "project/snapshotwindow.h"
#include "setup/manualrebootflag.h"
#include "survey/corridorpath.h"
#include "survey/sprayingoptions.h"
#include "survey/surveyfenceoutline.h"
#include "survey/surveymodels.h"
#include "survey/surveypath.h"
#include "survey/surveystatistics.h"

class StationDisplayUnits : public StationUnits
{
public:
    int getDistanceUnit() override;
    int getSpeedUnit() override;
    int getAreaUnit() override;
    void updateUnits() override;
};

class StationPlanDefaults : public PlanDefaults
{
public:
    int getMissionPlanType() override;
    // In the display unit, as PlanViewPresenter stores it from the typed text; a caller that needs
    // metres converts it first.
    double getFlightAltitude() override;
    double getFlightSpeed() override;
    double getSpeedInMPS() override;
    QString getVehicleTypeSetFromUI() override;
};

// Passes the stored pair on without judging it. The presenter tests these values for a usable
// position before centring the map on them, and other readers need the same test.
class StationPlanHome : public PlanHome
{
public:
    double getHomeLatitude() override;
    double getHomeLongitude() override;
};

class StationBuildFeatures : public BuildFeatures
{
public:
    int getNPNTFlagStatus() override;
    int getAndroidFlagStatus() override;
};

class StationPlanActionSettings : public PlanActionSettings
{
public:
    void setCameraTriggAtDistance(int distance) override;
    void setCameraAction(int value) override;
    void setGimbalAction(int value) override;
    void setDoDelayAction(int value) override;
};

class StationManualRebootFlag : public ManualRebootFlag
{
public:
    void setManualRebootFlag(int flag) override;
};

class StationSnapshotWindow : public SnapshotWindow
{
public:
    int windowWidth() override;
    int windowHeight() override;
};

// The plan page's waypoint list, the one set of plan rows every folder reads and extends.
class StationPlanRows : public PlanRows
{
public:
    int count() const override;
    // Returns a copy: changing it leaves the plan as it is.
    WaypointData row(int index) const override;
    QList<WaypointData> rows() const override;
    GeoLatLon position(int index) const override;
    bool append(const WaypointData &row) override;
    void clear() override;
    QList<QGeoCoordinate> flownPoints() const override;
};

// The models are members of the shell's context, which keeps ownership. Callers edit them in place
// and must not delete them or keep a reference beyond the context's life.
class StationPlanModels : public PlanModels
{
public:
    WaypointData &waypointData() override;
    MapCircleListModel &mapCircleModel() override;
    RallyPointModule &rallyPoint() override;
    ObstaclePolygon &obstaclePolygon() override;
};

class StationPlanPath : public PlanPath
{
public:
    QList<QGeoCoordinate> pathPoints() override;
    void addPathPoint(const QGeoCoordinate &coord) override;
    void addObstaclePathPoint(const QGeoCoordinate &coord) override;
};

class StationFenceInputs : public FenceInputs
{
public:
    QList<QGeoCoordinate> patternOutline() override;
    void clearPatternOutline() override;
    void setNpntMissionWayPoints(const QList<QGeoCoordinate> &points) override;
};

// geoFencePolygon() is the model the plan page draws corners into, so rows added or removed
// through it reach PlanViewPresenter::modelChanged().
class StationSurveyModels : public SurveyModels
{
public:
    GeoFencePolygon &geoFencePolygon() override;
    SurveyMultipointPolygon &surveyPolygon() override;
};

class StationSurveyPath : public SurveyPath
{
public:
    void clearPlanPath() override;
    void clearPathPoints() override;
    void drawSurveyPattern() override;
};

// Two stores stand behind this class, the corridor's path and the direction midpoints, each with
// its own clear.
class StationCorridorPath : public CorridorPath
{
public:
    void addCorridorPathPoint(const QGeoCoordinate &coord) override;
    void clearCorridorPath() override;
    void setDirectionMidpoints(const QList<QGeoCoordinate> &path) override;
    void clearDirectionMidpoints() override;
};

class StationSurveyFenceOutline : public SurveyFenceOutline
{
public:
    void addFenceOutlinePoint(const QGeoCoordinate &coord) override;
    void clearFenceOutline() override;
    void drawOuterFenceRectangle() override;
    QList<GeofenceData> outerFenceRectangle() override;
    QList<GeofenceData> crossGridRectangle() override;
    QList<QGeoCoordinate> kmlFence() override;
};

// Trigger distance and image count go in and the footprint comes out; both ends are the same
// MissionStatistics object.
class StationSurveyStatistics : public SurveyStatistics
{
public:
    void setSurveyTriggerDistance(double meters) override;
    void setSurveyImageCount(double count) override;
    double imageFootprintHeight() override;
    double imageFootprintWidth() override;
};

class StationSprayingOptions : public SprayingOptions
{
public:
    bool sprayingType() override;
    void setSprayingType(bool optimised) override;
    void setOptimizeSprayingStatus(bool status) override;
    double sprayingPumpSpeed() override;
    double sprayingPumpRate() override;
};

#endif // APP_PLANSERVICES_H
