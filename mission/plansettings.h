#ifndef PLANSETTINGS_H
#define PLANSETTINGS_H

#include <QGeoCoordinate>
#include <QString>

// The station settings the planning classes read and set beyond what StationContext reads: the
// unit labels, the plan's defaults, home, take-off and landing. The settings object of the shell
// implements it; the planning classes reach it through current(), from the source the shell
// installs when the application object is created.
class PlanSettings
{
public:
    virtual ~PlanSettings() = default;

    using Source = PlanSettings *(*)();
    // The settings, created by the source on first use (not before: creating them writes a file).
    static PlanSettings *current();
    static void setSource(Source source);

    virtual void readGeneralSettingsData() = 0;
    // The unit labels shown beside the values; the unit indexes, the defaults shown in them, the
    // plan type and home are StationContext's, and the conversions are base/units.h.
    virtual QString getUnitDistance() = 0;
    virtual QString getUnitSpeed() = 0;

    virtual void setMissionPlanType(int planType) = 0;
    virtual void setVehicleTypeFromMissionStat(QString vehicleType) = 0;

    // The plan's defaults: display unit, and their SI copies.
    virtual void setFlightAltitude(double altitude) = 0;
    virtual double getFlightAltitudeMeters() const = 0;
    virtual void setFlightAltitudeMeters(double meters) = 0;
    virtual void setFlightSpeed(double speed) = 0;
    virtual void setFlightSpeedMetersPerSecond(double metersPerSecond) = 0;
    virtual double getPlaneFlightMinSpeed() = 0;
    virtual void setPlaneFlightMinSpeed(double speed) = 0;
    virtual double getPlaneFlightMaxSpeed() = 0;
    virtual void setPlaneFlightMaxSpeed(double speed) = 0;

    virtual bool getGimbalAction() = 0;
    virtual bool getDoDelayAction() = 0;
    virtual int getCameraTriggAtDistance() = 0;
    virtual int getSurveyCameraType() = 0;

    virtual double getHomeAltitude() = 0;
    virtual void setHomeLatLongAlt(double homeLatitude, double homeLongitude, double altitude) = 0;
    virtual void setROILatitude(double roiLatitude) = 0;
    virtual void setROILongitude(double roiLongitude) = 0;

    virtual double getTakeOffAltitude() = 0;
    virtual void setTakeOffAltitude(double alt) = 0;
    virtual QGeoCoordinate getTakeOffCoord() = 0;
    virtual void setTakeOffCoord(QGeoCoordinate takeOffCoord) = 0;
    virtual double getLandAltitude() = 0;
    virtual void setLandAltitude(double alt) = 0;
    virtual QGeoCoordinate getLandCoord() = 0;
    virtual void setLandCoord(QGeoCoordinate landCoord) = 0;
    virtual QGeoCoordinate getLandAltCoord() = 0;
    virtual void setLandAltCoord(QGeoCoordinate landAltCoord) = 0;
};

#endif // PLANSETTINGS_H
