/*
 * Serves station-wide settings from public fields, so code that asks for units, defaults, home or
 * build flags gets what the test assigned. The getters return fields unchanged and nothing is
 * derived from anything else. Action settings go the other way: the code under test writes them
 * and the test reads the fields.
 */
#ifndef FAKESTATIONSETTINGS_H
#define FAKESTATIONSETTINGS_H

// The operator's settings that several folders read (base/), as a test sets them; each installed
// while it lives. Header-only, so a test linked without the shell can use them.

#include "installedfake.h"

#include "base/buildfeatures.h"
#include "base/planactionsettings.h"
#include "base/plandefaults.h"
#include "base/planhome.h"
#include "base/stationunits.h"

class FakeStationUnits : public InstalledFake<StationUnits>
{
public:
    int getDistanceUnit() override { return distanceUnit; }
    int getSpeedUnit() override { return speedUnit; }
    int getAreaUnit() override { return areaUnit; }
    // Recomputes nothing; the unit fields keep their values and only the call is counted.
    void updateUnits() override { ++updates; }

    int distanceUnit = 0;
    int speedUnit = 0;
    int areaUnit = 0;
    int updates = 0;
};

class FakePlanDefaults : public InstalledFake<PlanDefaults>
{
public:
    int getMissionPlanType() override { return planType; }
    double getFlightAltitude() override { return flightAltitude; }
    double getFlightSpeed() override { return flightSpeed; }
    // Independent of flightSpeed and the chosen speed unit. A test that needs the two speeds to
    // agree must set both.
    double getSpeedInMPS() override { return speedMps; }
    QString getVehicleTypeSetFromUI() override { return vehicleType; }

    int planType = 0;
    double flightAltitude = 0;
    double flightSpeed = 0;
    double speedMps = 0;
    QString vehicleType = QStringLiteral("QuadCopter");
};

class FakePlanHome : public InstalledFake<PlanHome>
{
public:
    double getHomeLatitude() override { return latitude; }
    double getHomeLongitude() override { return longitude; }

    double latitude = 0;
    double longitude = 0;
};

class FakeBuildFeatures : public InstalledFake<BuildFeatures>
{
public:
    int getNPNTFlagStatus() override { return npnt; }
    // The flags are ints and can be switched at run time, so one test binary can cover both
    // settings of a feature.
    int getAndroidFlagStatus() override { return android; }

    int npnt = 0;
    int android = 0;
};

class FakePlanActionSettings : public InstalledFake<PlanActionSettings>
{
public:
    void setCameraTriggAtDistance(int distance) override { cameraTriggerDistance = distance; }
    void setCameraAction(int value) override { cameraAction = value; }
    void setGimbalAction(int value) override { gimbalAction = value; }
    void setDoDelayAction(int value) override { doDelayAction = value; }

    // The four fields start at -1, so a test can tell an action set to 0 from one that was not
    // set.
    int cameraTriggerDistance = -1;
    int cameraAction = -1;
    int gimbalAction = -1;
    int doDelayAction = -1;
};

#endif // FAKESTATIONSETTINGS_H
