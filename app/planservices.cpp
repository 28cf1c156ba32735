#include "app/mainwindowglobalcontext.h"
#include "app/settingshandler.h"
#include "app/styleglobalconsts.h"
#include "base/stationcontext.h"
#include "fence/plancontext.h"
#include "mission/missionstatistics.h"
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
    int planRowCount() override { return shell()->m_listModel.getListCount(); }
    GeoLatLon planRowPosition(int row) override
    {
        return {shell()->m_listModel.getLatitudeFromList(row), shell()->m_listModel.getLongitudeFromList(row)};
    }
    void addPlanRow(const QGeoCoordinate &coord, const QString &altitude, const QString &speed, const QString &name,
                    const QString &gimbalPitch, const QString &gimbalYaw, const QString &gimbalRoll,
                    const QString &hoverTime, const QString &coordType, const QString &cameraAction) override
    {
        shell()->m_listModel.addAsset(coord, altitude, speed, name, gimbalPitch, gimbalYaw, gimbalRoll, hoverTime,
                                      coordType, cameraAction);
    }
    void clearPlanRows() override { shell()->m_listModel.clearDataMarkers(); }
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
    QList<QGeoCoordinate> kmlFence() override { return shell()->m_listModel.getFenceKMLOnMap(); }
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

// Installed when the core library loads, so every program and test linking it sees the shell's
// settings and models without a start-up step.
bool installPlanServices()
{
    static ShellStationContext context;
    StationContext::setCurrent(&context);
    static ShellPlanContext models;
    PlanContext::setCurrent(&models);
    return true;
}

[[maybe_unused]] const bool kPlanServicesInstalled = installPlanServices();

} // namespace
