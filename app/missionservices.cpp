/*
 * Passes each call of the planning interfaces on to an application singleton: plan settings to
 * SettingsHandler, permission data to NPNT_Data_helper, the NPNT flag to MainWindowGlobalContext,
 * and the camera reset to one shared CameraTriggerController. The adapters keep no data, so a
 * value set through one object is held by the singleton behind it, not by the object. Nothing is
 * checked, converted or cached on the way; units and ranges are whatever the handler expects.
 */
#include "app/missionservices.h"

#include "app/mainwindowglobalcontext.h"
#include "app/settingshandler.h"
#include "camera/cameratriggercontroller.h"
#include "npnt/npnt_data_helper.h"

namespace {

// Looked up on each call instead of being kept in a namespace-scope variable, whose initialiser
// would run before main and so before the application object exists.
SettingsHandler *settings()
{
    return SettingsHandler::getInstance();
}

NPNT_Data_helper *npnt()
{
    return NPNT_Data_helper::getInstance();
}

} // namespace

// Only the value 1 means enabled; 0, 2 or a negative flag reads as off. The registration check
// tests the flag the same way, so both must change together.
bool StationNpntPermission::npntEnabled() { return MainWindowGlobalContext::getInstance()->getNPNTFlagStatus() == 1; }
QList<QGeoCoordinate> StationNpntPermission::permittedFence() { return npnt()->getPAFenceCoordinateList(); }

// The helper takes the point as two separate values, so both are passed on here; setting one alone
// would leave half of the point unsent.
void StationNpntPermission::setPermissionReturnPoint(double latitude, double longitude)
{
    npnt()->setGeofenceRTLLatitude(latitude);
    npnt()->setGeofenceRTLLongitude(longitude);
}

// The list goes over whole, and an empty one is passed on as well.
void StationNpntPermission::setPermissionPlan(const QList<QGeoCoordinate> &points)
{
    npnt()->setMissionWayPointsList(points);
}

// The static belongs to the function, so all adapter objects share one controller. It is not
// deleted, which keeps its destructor from running after the application object has gone.
void StationMissionCamera::resetCameraTriggerDistance()
{
    // Made on first use: the application object exists by then.
    static CameraTriggerController *trigger = new CameraTriggerController();
    trigger->resetCameraTriggDist();
}

void StationPlanUnitLabels::readGeneralSettingsData() { settings()->readGeneralSettingsData(); }
QString StationPlanUnitLabels::getUnitDistance() { return settings()->getUnitDistance(); }
QString StationPlanUnitLabels::getUnitSpeed() { return settings()->getUnitSpeed(); }

void StationPlanTypeSettings::setMissionPlanType(int planType) { settings()->setMissionPlanType(planType); }

void StationPlanTypeSettings::setVehicleTypeFromMissionStat(QString vehicleType)
{
    settings()->setVehicleTypeFromMissionStat(vehicleType);
}

void StationFlightDefaults::setFlightAltitude(double altitude) { settings()->setFlightAltitude(altitude); }
// The const covers the adapter only: the handler is reached through a non-const pointer, and this
// call may be the one that creates it.
double StationFlightDefaults::getFlightAltitudeMeters() const { return settings()->getFlightAltitudeMeters(); }
void StationFlightDefaults::setFlightAltitudeMeters(double meters) { settings()->setFlightAltitudeMeters(meters); }
void StationFlightDefaults::setFlightSpeed(double speed) { settings()->setFlightSpeed(speed); }

void StationFlightDefaults::setFlightSpeedMetersPerSecond(double metersPerSecond)
{
    settings()->setFlightSpeedMetersPerSecond(metersPerSecond);
}

// Minimum and maximum are forwarded independently; no order between them is enforced at this
// level.
double StationPlaneSpeedSettings::getPlaneFlightMinSpeed() { return settings()->getPlaneFlightMinSpeed(); }
void StationPlaneSpeedSettings::setPlaneFlightMinSpeed(double speed) { settings()->setPlaneFlightMinSpeed(speed); }
double StationPlaneSpeedSettings::getPlaneFlightMaxSpeed() { return settings()->getPlaneFlightMaxSpeed(); }
void StationPlaneSpeedSettings::setPlaneFlightMaxSpeed(double speed) { settings()->setPlaneFlightMaxSpeed(speed); }

bool StationMissionActionSettings::getGimbalAction() { return settings()->getGimbalAction(); }
bool StationMissionActionSettings::getDoDelayAction() { return settings()->getDoDelayAction(); }
int StationMissionActionSettings::getCameraTriggAtDistance() { return settings()->getCameraTriggAtDistance(); }
int StationMissionActionSettings::getSurveyCameraType() { return settings()->getSurveyCameraType(); }

double StationPlanHomeSettings::getHomeAltitude() { return settings()->getHomeAltitude(); }

void StationPlanHomeSettings::setHomeLatLongAlt(double homeLatitude, double homeLongitude, double altitude)
{
    settings()->setHomeLatLongAlt(homeLatitude, homeLongitude, altitude);
}

void StationPlanHomeSettings::setROILatitude(double roiLatitude) { settings()->setROILatitude(roiLatitude); }
void StationPlanHomeSettings::setROILongitude(double roiLongitude) { settings()->setROILongitude(roiLongitude); }

double StationTakeOffSettings::getTakeOffAltitude() { return settings()->getTakeOffAltitude(); }
void StationTakeOffSettings::setTakeOffAltitude(double alt) { settings()->setTakeOffAltitude(alt); }
QGeoCoordinate StationTakeOffSettings::getTakeOffCoord() { return settings()->getTakeOffCoord(); }
void StationTakeOffSettings::setTakeOffCoord(QGeoCoordinate takeOffCoord) { settings()->setTakeOffCoord(takeOffCoord); }

double StationLandingSettings::getLandAltitude() { return settings()->getLandAltitude(); }
void StationLandingSettings::setLandAltitude(double alt) { settings()->setLandAltitude(alt); }
QGeoCoordinate StationLandingSettings::getLandCoord() { return settings()->getLandCoord(); }
void StationLandingSettings::setLandCoord(QGeoCoordinate landCoord) { settings()->setLandCoord(landCoord); }
// This coordinate and getLandCoord's are separate settings of the same type, so the compiler would
// not notice one being forwarded to the other.
QGeoCoordinate StationLandingSettings::getLandAltCoord() { return settings()->getLandAltCoord(); }
void StationLandingSettings::setLandAltCoord(QGeoCoordinate landAltCoord) { settings()->setLandAltCoord(landAltCoord); }
