#include "app/mainwindowglobalcontext.h"
#include "app/settingshandler.h"
#include "app/styleglobalconsts.h"
#include "base/planrows.h"
#include "base/stationcontext.h"
#include "fence/plancontext.h"
#include "mission/missionstatistics.h"
#include "mission/planlists.h"
#include "npnt/npnt_data_helper.h"
#include "setup/sprayingconfiguration.h"
#include "survey/surveypatterncontroller.h"

namespace {

SettingsHandler *settings() { return SettingsHandler::getInstance(); }
MainWindowGlobalContext *shell() { return MainWindowGlobalContext::getInstance(); }

class ShellStationContext : public StationContext
{
public:
    int getMissionPlanType() override { return settings()->getMissionPlanType(); }
    int getDistanceUnit() override { return settings()->getDistanceUnit(); }
    int getSpeedUnit() override { return settings()->getSpeedUnit(); }
    int getAreaUnit() override { return settings()->getAreaUnit(); }
    void updateUnits() override { settings()->updateUnits(); }
    double getFlightAltitude() override { return settings()->getFlightAltitude(); }
    double getFlightSpeed() override { return settings()->getFlightSpeed(); }
    double getSpeedInMPS() override { return settings()->getSpeedInMPS(); }
    QString getVehicleTypeSetFromUI() override { return settings()->getVehicleTypeSetFromUI(); }
    double getHomeLatitude() override { return settings()->getHomeLatitude(); }
    double getHomeLongitude() override { return settings()->getHomeLongitude(); }
    void setCameraTriggAtDistance(int distance) override { settings()->setCameraTriggAtDistance(distance); }
    void setCameraAction(int value) override { settings()->setCameraAction(value); }
    void setGimbalAction(int value) override { settings()->setGimbalAction(value); }
    void setDoDelayAction(int value) override { settings()->setDoDelayAction(value); }
    void setManualRebootFlag(int flag) override { settings()->setManualRebootFlag(flag); }
    int getNPNTFlagStatus() override { return shell()->getNPNTFlagStatus(); }
    int getAndroidFlagStatus() override { return shell()->getAndroidFlagStatus(); }
    int windowWidth() override { return StyleGlobalConsts::getInstance()->windowWidth(); }
    int windowHeight() override { return StyleGlobalConsts::getInstance()->windowHeight(); }
};

// The shell's own models, reached on first use so that loading the library creates nothing.
class ShellPlanContext : public PlanContext
{
public:
    WaypointData &waypointData() override { return shell()->m_waypointData; }
    GeoFencePolygon &geoFencePolygon() override { return shell()->m_geoFencePolygon; }
    MapCircleListModel &mapCircleModel() override { return shell()->m_mapCircleModel; }
    SurveyMultipointPolygon &surveyPolygon() override { return shell()->m_surveyPolygon; }
    RallyPointModule &rallyPoint() override { return shell()->m_rallyPoint; }
    ObstaclePolygon &obstaclePolygon() override { return shell()->m_obstaclePolygon; }
    QList<QGeoCoordinate> pathPoints() override { return shell()->m_pathController.missionCoordinates(); }
    void addPathPoint(const QGeoCoordinate &coord) override { shell()->m_pathController.addGeoCoordinates(coord); }
    void addObstaclePathPoint(const QGeoCoordinate &coord) override
    {
        shell()->m_pathController.addObstacleCoordinate(coord);
    }
    void clearPlanPath() override { shell()->m_pathController.clearGeoPath(); }
    void clearPathPoints() override { shell()->m_pathController.clearMissionCoordinates(); }
    void addFenceOutlinePoint(const QGeoCoordinate &coord) override
    {
        shell()->m_pathController.addGeofenceCoordinates(coord);
    }
    void clearFenceOutline() override { shell()->m_pathController.clearGeofenceGeoPath(); }
    void addCorridorPathPoint(const QGeoCoordinate &coord) override
    {
        shell()->m_pathController.addCooridorPathCoordinates(coord);
    }
    void clearCorridorPath() override { shell()->m_pathController.clearCorridorPath(); }
    void drawSurveyPattern() override { shell()->m_pathController.drawSurveyPatternWaypoints(); }
    void drawOuterFenceRectangle() override { shell()->m_pathController.drawOuterFenceRectangle(); }
    QList<GeofenceData> outerFenceRectangle() override { return shell()->m_pathController.outerFenceRectangleList(); }
    QList<GeofenceData> crossGridRectangle() override { return shell()->m_pathController.crossGridRectangleList(); }
    QList<QGeoCoordinate> kmlFence() override { return PlanLists::shared().listModel.getFenceKMLOnMap(); }
    void setDirectionMidpoints(const QList<QGeoCoordinate> &path) override
    {
        shell()->m_missionDirection.calcMidCoordinates(path);
    }
    void clearDirectionMidpoints() override { shell()->m_missionDirection.clearSurveyMidCoord(); }
    void setSurveyTriggerDistance(double meters) override
    {
        MissionStatistics::getInstance()->setSurveyCamTriggDist(meters);
    }
    void setSurveyImageCount(double count) override { MissionStatistics::getInstance()->setSurveyImageCount(count); }
    double imageFootprintHeight() override { return MissionStatistics::getInstance()->getImageFootprintHeight(); }
    double imageFootprintWidth() override { return MissionStatistics::getInstance()->getImageFootprintWidth(); }
    bool sprayingType() override { return SprayingConfiguration::getInstance()->getSprayingType(); }
    void setOptimizeSprayingStatus(bool status) override
    {
        SprayingConfiguration::getInstance()->setOptimizeSprayingStatus(status);
    }
    QList<QGeoCoordinate> patternOutline() override { return SurveyPatternController::getInstance()->offsetPolygonList(); }
    void clearPatternOutline() override { SurveyPatternController::getInstance()->setOffsetPolygonList({}); }
    void setNpntMissionWayPoints(const QList<QGeoCoordinate> &points) override
    {
        NPNT_Data_helper::getInstance()->setMissionWayPointsList(points);
    }
};

// The plan page's waypoint list, the one set of plan rows every folder reads and extends.
class ShellPlanRows : public PlanRows
{
public:
    int count() const override { return list().rowCount(); }
    WaypointData row(int index) const override
    {
        const QList<WaypointData> &rows = list().rows();
        return index >= 0 && index < rows.size() ? rows.at(index) : WaypointData();
    }
    QList<WaypointData> rows() const override { return list().rows(); }
    GeoLatLon position(int index) const override
    {
        const WaypointData r = row(index);
        return r.hasPosition() ? GeoLatLon{r.latitude(), r.longitude()} : GeoLatLon{};
    }
    bool append(const WaypointData &row) override { return list().appendRow(row); }
    void clear() override { list().clearDataMarkers(); }
    QList<QGeoCoordinate> flownPoints() const override
    {
        return list().rowCount() > 0 ? list().missionPoints() : QList<QGeoCoordinate>();
    }

private:
    static MyListModel &list() { return PlanLists::shared().listModel; }
};

// Installed when the core library loads, so every program and test linking it sees the shell's
// settings and models without a start-up step.
bool installPlanServices()
{
    static ShellStationContext context;
    StationContext::setCurrent(&context);
    static ShellPlanContext models;
    PlanContext::setCurrent(&models);
    static ShellPlanRows rows;
    PlanRows::setCurrent(&rows);
    return true;
}

[[maybe_unused]] const bool kPlanServicesInstalled = installPlanServices();

} // namespace
