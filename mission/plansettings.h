#ifndef PLANSETTINGS_H
#define PLANSETTINGS_H

#include <QGeoCoordinate>
#include <QString>

// The station settings the planning classes read and set: units, the plan's defaults, home,
// take-off and landing. The settings object of the shell implements it; the planning classes reach
// it through current(), from the source the shell installs when the application object is created.
class PlanSettings
{
public:
    virtual ~PlanSettings() = default;

    using Source = PlanSettings *(*)();
    // The settings, created by the source on first use (not before: creating them writes a file).
    static PlanSettings *current();
    static void setSource(Source source);

    virtual void readGeneralSettingsData() = 0;
    virtual void updateUnits() = 0;
    // 0 metres, 1 feet; 0 m/s, 1 ft/s, 2 mph, 3 km/h, 4 knots (base/units.h).
    virtual int getDistanceUnit() const = 0;
    virtual int getSpeedUnit() const = 0;
    virtual QString getUnitDistance() = 0;
    virtual QString getUnitSpeed() = 0;
    virtual double convertFeetsIntoMeters(double val) = 0;
    virtual double convertMetersIntoFeets(QString unitStr, double val) = 0;
    virtual double distanceInMeters(double displayValue) const = 0;
    virtual double metersInDisplayUnit(double meters) const = 0;
    virtual double speedInMetersPerSecond(double displayValue) const = 0;

    virtual int getMissionPlanType() = 0;
    virtual void setMissionPlanType(int planType) = 0;
    virtual QString getVehicleTypeSetFromUI() = 0;
    virtual void setVehicleTypeFromMissionStat(QString vehicleType) = 0;

    // The plan's defaults: display unit, and their SI copies.
    virtual double getFlightAltitude() = 0;
    virtual void setFlightAltitude(double altitude) = 0;
    virtual double getFlightAltitudeMeters() const = 0;
    virtual void setFlightAltitudeMeters(double meters) = 0;
    virtual double getFlightSpeed() = 0;
    virtual void setFlightSpeed(double speed) = 0;
    virtual double getSpeedInMPS() = 0;
    virtual void setFlightSpeedMetersPerSecond(double metersPerSecond) = 0;
    virtual double getPlaneFlightMinSpeed() = 0;
    virtual void setPlaneFlightMinSpeed(double speed) = 0;
    virtual double getPlaneFlightMaxSpeed() = 0;
    virtual void setPlaneFlightMaxSpeed(double speed) = 0;

    virtual bool getGimbalAction() = 0;
    virtual bool getDoDelayAction() = 0;
    virtual int getCameraTriggAtDistance() = 0;
    virtual void setCameraTriggAtDistance(int distance) = 0;
    virtual int getSurveyCameraType() = 0;

    virtual double getHomeLatitude() = 0;
    virtual double getHomeLongitude() = 0;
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
