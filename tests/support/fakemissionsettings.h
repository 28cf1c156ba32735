/*
 * Keeps the planning settings in plain fields behind eight interfaces that share one object. A
 * value written through one interface is therefore seen by a reader of another, and a test can set
 * or inspect the same field directly. No setter checks, converts or signals anything. Label,
 * gimbal, delay and camera values have getters only, so the test assigns their fields.
 */
#ifndef FAKEMISSIONSETTINGS_H
#define FAKEMISSIONSETTINGS_H

// The settings the planning classes (mission/) read and set, kept by the test as a settings store
// would keep them: what is set reads back. Installed as every one of those interfaces while it
// lives. Header-only, so a test linked without the shell can use it.

#include "installedfake.h"

#include "mission/flightdefaults.h"
#include "mission/landingsettings.h"
#include "mission/missionactionsettings.h"
#include "mission/planespeedsettings.h"
#include "mission/planhomesettings.h"
#include "mission/plantypesettings.h"
#include "mission/planunitlabels.h"
#include "mission/takeoffsettings.h"

#include <QGeoCoordinate>

// Each base is a separate InstalledFake, so constructing one object installs it for all eight
// interfaces, and its end covers all eight too.
class FakeMissionSettings : public InstalledFake<PlanUnitLabels>,
                            public InstalledFake<PlanTypeSettings>,
                            public InstalledFake<FlightDefaults>,
                            public InstalledFake<PlaneSpeedSettings>,
                            public InstalledFake<MissionActionSettings>,
                            public InstalledFake<PlanHomeSettings>,
                            public InstalledFake<TakeOffSettings>,
                            public InstalledFake<LandingSettings>
{
public:
    // Reads nothing; the count shows how often a reload was asked for.
    void readGeneralSettingsData() override { ++settingsReads; }
    QString getUnitDistance() override { return distanceLabel; }
    QString getUnitSpeed() override { return speedLabel; }

    void setMissionPlanType(int type) override { planType = type; }
    void setVehicleTypeFromMissionStat(QString type) override { vehicleType = type; }

    // The display unit is the metre here, so both forms are the same number.
    void setFlightAltitude(double altitude) override { altitudeMeters = altitude; }
    // Returns the field that both altitude setters write, so the last call wins whichever form it
    // used.
    double getFlightAltitudeMeters() const override { return altitudeMeters; }
    void setFlightAltitudeMeters(double meters) override { altitudeMeters = meters; }
    // Shares speedMps with the metres-per-second setter and converts nothing: 5 stays 5 through
    // either.
    void setFlightSpeed(double speed) override { speedMps = speed; }
    void setFlightSpeedMetersPerSecond(double metersPerSecond) override { speedMps = metersPerSecond; }

    double getPlaneFlightMinSpeed() override { return planeMin; }
    void setPlaneFlightMinSpeed(double speed) override { planeMin = speed; }
    double getPlaneFlightMaxSpeed() override { return planeMax; }
    void setPlaneFlightMaxSpeed(double speed) override { planeMax = speed; }

    bool getGimbalAction() override { return gimbal; }
    bool getDoDelayAction() override { return delay; }
    int getCameraTriggAtDistance() override { return cameraTrigger; }
    int getSurveyCameraType() override { return cameraType; }

    double getHomeAltitude() override { return home.altitude(); }
    void setHomeLatLongAlt(double latitude, double longitude, double altitude) override
    {
        // Replaces all three parts at once. QGeoCoordinate turns an out-of-range latitude or
        // longitude into an invalid coordinate.
        home = QGeoCoordinate(latitude, longitude, altitude);
    }
    // Latitude and longitude arrive in separate calls, so between them roi pairs the new latitude
    // with the old longitude.
    void setROILatitude(double latitude) override { roi.setLatitude(latitude); }
    void setROILongitude(double longitude) override { roi.setLongitude(longitude); }

    double getTakeOffAltitude() override { return takeOffAltitude; }
    void setTakeOffAltitude(double alt) override { takeOffAltitude = alt; }
    QGeoCoordinate getTakeOffCoord() override { return takeOff; }
    void setTakeOffCoord(QGeoCoordinate coord) override { takeOff = coord; }

    double getLandAltitude() override { return landAltitude; }
    void setLandAltitude(double alt) override { landAltitude = alt; }
    QGeoCoordinate getLandCoord() override { return land; }
    void setLandCoord(QGeoCoordinate coord) override { land = coord; }
    QGeoCoordinate getLandAltCoord() override { return landApproach; }
    void setLandAltCoord(QGeoCoordinate coord) override { landApproach = coord; }

    int settingsReads = 0;
    QString distanceLabel = QStringLiteral("m");
    QString speedLabel = QStringLiteral("m/s");
    // Starts at -1, so a test can tell a stored plan type 0 from no call at all.
    int planType = -1;
    QString vehicleType;
    double altitudeMeters = 0;
    double speedMps = 0;
    double planeMin = 0;
    double planeMax = 0;
    bool gimbal = false;
    bool delay = false;
    int cameraTrigger = 0;
    int cameraType = 0;
    // The third value gives home an altitude from the start; without it getHomeAltitude() would
    // return NaN.
    QGeoCoordinate home{0, 0, 0};
    QGeoCoordinate roi{0, 0};
    double takeOffAltitude = 0;
    // Invalid until set, as are land and landApproach, whereas home and roi start as valid points
    // at zero.
    QGeoCoordinate takeOff;
    double landAltitude = 0;
    QGeoCoordinate land;
    QGeoCoordinate landApproach;
};

#endif // FAKEMISSIONSETTINGS_H
