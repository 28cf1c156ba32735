/*
 * Answers the plan interfaces of the lower folders by forwarding to the application's singletons,
 * such as the settings, the shell context and the shared waypoint list. The adapters keep no
 * state: a call looks its target up and passes arguments and results through, with guards for a
 * bad index, a row without a position and an empty list. Several adapters write to the same path
 * controller, so what one interface clears is gone for the others too. Methods that return
 * references hand out the shell's live models, and an edit made through them lands in the model
 * itself.
 */
#include "app/planservices.h"

#include "app/mainwindowglobalcontext.h"
#include "app/settingshandler.h"
#include "app/styleglobalconsts.h"
#include "mission/missionstatistics.h"
#include "mission/planlists.h"
#include "npnt/npnt_data_helper.h"
#include "setup/sprayingconfiguration.h"
#include "survey/surveypatterncontroller.h"

namespace {

SettingsHandler *settings()
{
    return SettingsHandler::getInstance();
}

MainWindowGlobalContext *shell()
{
    return MainWindowGlobalContext::getInstance();
}

MissionStatistics *statistics()
{
    return MissionStatistics::getInstance();
}

SprayingConfiguration *spraying()
{
    return SprayingConfiguration::getInstance();
}

// Hands out the shared list by reference, so append() and clear() below change the very list whose
// row signals PlanViewPresenter listens to.
MyListModel &planList()
{
    return PlanLists::shared().listModel;
}

} // namespace

int StationDisplayUnits::getDistanceUnit() { return settings()->getDistanceUnit(); }
int StationDisplayUnits::getSpeedUnit() { return settings()->getSpeedUnit(); }
int StationDisplayUnits::getAreaUnit() { return settings()->getAreaUnit(); }
void StationDisplayUnits::updateUnits() { settings()->updateUnits(); }

int StationPlanDefaults::getMissionPlanType() { return settings()->getMissionPlanType(); }
double StationPlanDefaults::getFlightAltitude() { return settings()->getFlightAltitude(); }
double StationPlanDefaults::getFlightSpeed() { return settings()->getFlightSpeed(); }
double StationPlanDefaults::getSpeedInMPS() { return settings()->getSpeedInMPS(); }
QString StationPlanDefaults::getVehicleTypeSetFromUI() { return settings()->getVehicleTypeSetFromUI(); }

double StationPlanHome::getHomeLatitude() { return settings()->getHomeLatitude(); }
double StationPlanHome::getHomeLongitude() { return settings()->getHomeLongitude(); }

int StationBuildFeatures::getNPNTFlagStatus() { return shell()->getNPNTFlagStatus(); }
int StationBuildFeatures::getAndroidFlagStatus() { return shell()->getAndroidFlagStatus(); }

void StationPlanActionSettings::setCameraTriggAtDistance(int distance)
{
    settings()->setCameraTriggAtDistance(distance);
}
void StationPlanActionSettings::setCameraAction(int value) { settings()->setCameraAction(value); }
void StationPlanActionSettings::setGimbalAction(int value) { settings()->setGimbalAction(value); }
void StationPlanActionSettings::setDoDelayAction(int value) { settings()->setDoDelayAction(value); }

void StationManualRebootFlag::setManualRebootFlag(int flag) { settings()->setManualRebootFlag(flag); }

int StationSnapshotWindow::windowWidth() { return StyleGlobalConsts::getInstance()->windowWidth(); }
int StationSnapshotWindow::windowHeight() { return StyleGlobalConsts::getInstance()->windowHeight(); }

int StationPlanRows::count() const { return planList().rowCount(); }

// An index outside the list gives a default-built WaypointData, where QList::at() alone would
// assert. With 3 rows, index 2 returns the last one, while -1 and 3 both return the default. The
// result does not tell the two cases apart, so a caller that must know compares with count()
// first.
WaypointData StationPlanRows::row(int index) const
{
    const QList<WaypointData> &rows = planList().rows();
    return index >= 0 && index < rows.size() ? rows.at(index) : WaypointData();
}

QList<WaypointData> StationPlanRows::rows() const { return planList().rows(); }

// Builds on row(), so a bad index yields the default row, which is then judged by hasPosition()
// like a stored one. A row without a position gives a default GeoLatLon; its latitude and
// longitude are not read.
GeoLatLon StationPlanRows::position(int index) const
{
    const WaypointData r = row(index);
    return r.hasPosition() ? GeoLatLon{r.latitude(), r.longitude()} : GeoLatLon{};
}

bool StationPlanRows::append(const WaypointData &row) { return planList().appendRow(row); }
void StationPlanRows::clear() { planList().clearDataMarkers(); }

// An empty plan is answered here with an empty list, without asking missionPoints().
QList<QGeoCoordinate> StationPlanRows::flownPoints() const
{
    return planList().rowCount() > 0 ? planList().missionPoints() : QList<QGeoCoordinate>();
}

// The shell's own models, reached on first use so that installing creates nothing.
WaypointData &StationPlanModels::waypointData() { return shell()->m_waypointData; }
MapCircleListModel &StationPlanModels::mapCircleModel() { return shell()->m_mapCircleModel; }
RallyPointModule &StationPlanModels::rallyPoint() { return shell()->m_rallyPoint; }
ObstaclePolygon &StationPlanModels::obstaclePolygon() { return shell()->m_obstaclePolygon; }

QList<QGeoCoordinate> StationPlanPath::pathPoints() { return shell()->m_pathController.missionCoordinates(); }
// Adds to the path that PlanViewPresenter::redrawWaypointPath() clears and refills, so a point
// added here lasts until a hand edit of the waypoints redraws it.
void StationPlanPath::addPathPoint(const QGeoCoordinate &coord) { shell()->m_pathController.addGeoCoordinates(coord); }

void StationPlanPath::addObstaclePathPoint(const QGeoCoordinate &coord)
{
    shell()->m_pathController.addObstacleCoordinate(coord);
}

QList<QGeoCoordinate> StationFenceInputs::patternOutline()
{
    return SurveyPatternController::getInstance()->offsetPolygonList();
}

// Overwrites the outline with an empty list. The wider clearSurveyPatternList(), which the
// presenter uses to clear a plan, is not called.
void StationFenceInputs::clearPatternOutline() { SurveyPatternController::getInstance()->setOffsetPolygonList({}); }

void StationFenceInputs::setNpntMissionWayPoints(const QList<QGeoCoordinate> &points)
{
    NPNT_Data_helper::getInstance()->setMissionWayPointsList(points);
}

GeoFencePolygon &StationSurveyModels::geoFencePolygon() { return shell()->m_geoFencePolygon; }
SurveyMultipointPolygon &StationSurveyModels::surveyPolygon() { return shell()->m_surveyPolygon; }

void StationSurveyPath::clearPlanPath() { shell()->m_pathController.clearGeoPath(); }
void StationSurveyPath::clearPathPoints() { shell()->m_pathController.clearMissionCoordinates(); }
void StationSurveyPath::drawSurveyPattern() { shell()->m_pathController.drawSurveyPatternWaypoints(); }

void StationCorridorPath::addCorridorPathPoint(const QGeoCoordinate &coord)
{
    shell()->m_pathController.addCooridorPathCoordinates(coord);
}

void StationCorridorPath::clearCorridorPath() { shell()->m_pathController.clearCorridorPath(); }

// The midpoints go to m_missionDirection, not to the path controller, so clearCorridorPath() makes
// no call on them. A caller that drops a corridor also calls clearDirectionMidpoints();
// PlanViewPresenter::clearPlan() makes the same two clears.
void StationCorridorPath::setDirectionMidpoints(const QList<QGeoCoordinate> &path)
{
    shell()->m_missionDirection.calcMidCoordinates(path);
}

// Survey and corridor share one set of direction midpoints: the presenter makes this same call
// when a changed outline drops a generated pattern.
void StationCorridorPath::clearDirectionMidpoints() { shell()->m_missionDirection.clearSurveyMidCoord(); }

void StationSurveyFenceOutline::addFenceOutlinePoint(const QGeoCoordinate &coord)
{
    shell()->m_pathController.addGeofenceCoordinates(coord);
}

void StationSurveyFenceOutline::clearFenceOutline() { shell()->m_pathController.clearGeofenceGeoPath(); }
void StationSurveyFenceOutline::drawOuterFenceRectangle() { shell()->m_pathController.drawOuterFenceRectangle(); }

QList<GeofenceData> StationSurveyFenceOutline::outerFenceRectangle()
{
    return shell()->m_pathController.outerFenceRectangleList();
}

QList<GeofenceData> StationSurveyFenceOutline::crossGridRectangle()
{
    return shell()->m_pathController.crossGridRectangleList();
}

// Read from the waypoint list, while the two rectangles above come from the path controller.
QList<QGeoCoordinate> StationSurveyFenceOutline::kmlFence() { return planList().getFenceKMLOnMap(); }

void StationSurveyStatistics::setSurveyTriggerDistance(double meters) { statistics()->setSurveyCamTriggDist(meters); }
void StationSurveyStatistics::setSurveyImageCount(double count) { statistics()->setSurveyImageCount(count); }
double StationSurveyStatistics::imageFootprintHeight() { return statistics()->getImageFootprintHeight(); }
double StationSurveyStatistics::imageFootprintWidth() { return statistics()->getImageFootprintWidth(); }

bool StationSprayingOptions::sprayingType() { return spraying()->getSprayingType(); }
void StationSprayingOptions::setSprayingType(bool optimised) { spraying()->setSprayingType(optimised); }
void StationSprayingOptions::setOptimizeSprayingStatus(bool status) { spraying()->setOptimizeSprayingStatus(status); }
double StationSprayingOptions::sprayingPumpSpeed() { return spraying()->getSprayingPumpSpeed(); }
double StationSprayingOptions::sprayingPumpRate() { return spraying()->getSprayingPumpRate(); }
