/*
 * Declares ten adapters, one for each planning interface, so planning code can work against the
 * small interface without including the settings, NPNT or camera headers. They have no fields and
 * no constructors of their own, so creating one reaches no singleton; the first call does. Every
 * method is marked override, so a signature changed in an interface stops the build here instead
 * of silently leaving a call unconnected.
 */
#ifndef APP_MISSIONSERVICES_H
#define APP_MISSIONSERVICES_H

// The station's side of the interfaces the planning classes (mission/) read: the settings they
// read and set, and what they pass to the NPNT check and the camera. app/compositionroot.cpp
// creates and installs them; the settings are reached on every call, so they are still made on
// first use (making them writes a file).

#include "mission/flightdefaults.h"
#include "mission/landingsettings.h"
#include "mission/missionactionsettings.h"
#include "mission/missioncamera.h"
#include "mission/npntpermission.h"
#include "mission/planespeedsettings.h"
#include "mission/planhomesettings.h"
#include "mission/plantypesettings.h"
#include "mission/planunitlabels.h"
#include "mission/takeoffsettings.h"

class StationNpntPermission : public NpntPermission
{
public:
    bool npntEnabled() override;
    // Returned by value: a caller that edits its list does not change the one the helper holds.
    QList<QGeoCoordinate> permittedFence() override;
    void setPermissionReturnPoint(double latitude, double longitude) override;
    void setPermissionPlan(const QList<QGeoCoordinate> &points) override;
};

class StationMissionCamera : public MissionCamera
{
public:
    void resetCameraTriggerDistance() override;
};

class StationPlanUnitLabels : public PlanUnitLabels
{
public:
    void readGeneralSettingsData() override;
    QString getUnitDistance() override;
    QString getUnitSpeed() override;
};

class StationPlanTypeSettings : public PlanTypeSettings
{
public:
    void setMissionPlanType(int planType) override;
    // The by-value QString has to match the interface; a const reference here alone would no
    // longer override.
    void setVehicleTypeFromMissionStat(QString vehicleType) override;
};

// The plain setters and those named for metres go to different handler setters. No conversion
// happens here, so a caller must choose the one that fits its unit.
class StationFlightDefaults : public FlightDefaults
{
public:
    void setFlightAltitude(double altitude) override;
    double getFlightAltitudeMeters() const override;
    void setFlightAltitudeMeters(double meters) override;
    void setFlightSpeed(double speed) override;
    void setFlightSpeedMetersPerSecond(double metersPerSecond) override;
};

class StationPlaneSpeedSettings : public PlaneSpeedSettings
{
public:
    double getPlaneFlightMinSpeed() override;
    void setPlaneFlightMinSpeed(double speed) override;
    double getPlaneFlightMaxSpeed() override;
    void setPlaneFlightMaxSpeed(double speed) override;
};

// Getters only: planning code can read these choices through this interface but not change them.
class StationMissionActionSettings : public MissionActionSettings
{
public:
    bool getGimbalAction() override;
    bool getDoDelayAction() override;
    int getCameraTriggAtDistance() override;
    int getSurveyCameraType() override;
};

// Home is set in one call with its altitude, while the ROI takes two, so a caller must make both
// for a complete point.
class StationPlanHomeSettings : public PlanHomeSettings
{
public:
    double getHomeAltitude() override;
    void setHomeLatLongAlt(double homeLatitude, double homeLongitude, double altitude) override;
    void setROILatitude(double roiLatitude) override;
    void setROILongitude(double roiLongitude) override;
};

// Altitude and coordinate are forwarded separately. A QGeoCoordinate can carry an altitude too,
// and nothing here keeps the two in step.
class StationTakeOffSettings : public TakeOffSettings
{
public:
    double getTakeOffAltitude() override;
    void setTakeOffAltitude(double alt) override;
    QGeoCoordinate getTakeOffCoord() override;
    void setTakeOffCoord(QGeoCoordinate takeOffCoord) override;
};

class StationLandingSettings : public LandingSettings
{
public:
    double getLandAltitude() override;
    void setLandAltitude(double alt) override;
    QGeoCoordinate getLandCoord() override;
    void setLandCoord(QGeoCoordinate landCoord) override;
    QGeoCoordinate getLandAltCoord() override;
    void setLandAltCoord(QGeoCoordinate landAltCoord) override;
};

#endif // APP_MISSIONSERVICES_H
