#ifndef STATIONCONTEXT_H
#define STATIONCONTEXT_H

#include <QString>

// What the plan, set-up and project folders read of the station's shell (the operator's settings,
// the build flags and the window), which they cannot include themselves. The shell installs its
// own when the core library loads; until then the defaults below answer.
class StationContext
{
public:
    virtual ~StationContext() = default;

    // The mission plan type index (base/plantype.h).
    virtual int getMissionPlanType() = 0;
    // Display unit indexes as base/units.h numbers them; updateUnits() re-reads them from their names.
    virtual int getDistanceUnit() = 0;
    virtual int getSpeedUnit() = 0;
    virtual int getAreaUnit() = 0;
    virtual void updateUnits() = 0;
    // The plan page's default altitude (display distance unit) and speed (display speed unit).
    virtual double getFlightAltitude() = 0;
    virtual double getFlightSpeed() = 0;
    virtual double getSpeedInMPS() = 0;
    virtual QString getVehicleTypeSetFromUI() = 0;
    virtual double getHomeLatitude() = 0;
    virtual double getHomeLongitude() = 0;

    virtual void setCameraTriggAtDistance(int distance) = 0;
    virtual void setCameraAction(int value) = 0;
    virtual void setGimbalAction(int value) = 0;
    virtual void setDoDelayAction(int value) = 0;
    virtual void setManualRebootFlag(int flag) = 0;

    virtual int getNPNTFlagStatus() = 0;
    virtual int getAndroidFlagStatus() = 0;
    // The main window's size in pixels, which a plan snapshot is cut to.
    virtual int windowWidth() = 0;
    virtual int windowHeight() = 0;

    static StationContext *current();
    // Null puts the default back. The caller keeps ownership.
    static void setCurrent(StationContext *context);
};

#endif // STATIONCONTEXT_H
