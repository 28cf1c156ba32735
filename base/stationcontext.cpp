/*
 * Answers the station's settings, flags and window size through one replaceable context. Until
 * setCurrent() installs another, current() gives a default whose getters return fixed values and
 * whose setters do nothing.
 */
#include "base/stationcontext.h"

#include "base/installedinstance.h"

namespace {

// A waypoint plan in metres and m/s, no build flags, no window.
class DefaultStationContext : public StationContext
{
public:
    // 0 is PlanType::Waypoints.
    int getMissionPlanType() override { return 0; }
    int getDistanceUnit() override { return 0; }
    int getSpeedUnit() override { return 0; }
    int getAreaUnit() override { return 0; }
    void updateUnits() override {}
    double getFlightAltitude() override { return 0.0; }
    double getFlightSpeed() override { return 0.0; }
    double getSpeedInMPS() override { return 0.0; }
    QString getVehicleTypeSetFromUI() override { return QString(); }
    double getHomeLatitude() override { return 0.0; }
    double getHomeLongitude() override { return 0.0; }
    // The setters drop their value, so what is set before a context is installed does not carry
    // over to it.
    void setCameraTriggAtDistance(int) override {}
    void setCameraAction(int) override {}
    void setGimbalAction(int) override {}
    void setDoDelayAction(int) override {}
    void setManualRebootFlag(int) override {}
    int getNPNTFlagStatus() override { return 0; }
    int getAndroidFlagStatus() override { return 0; }
    int windowWidth() override { return 0; }
    int windowHeight() override { return 0; }
};

} // namespace

StationContext *StationContext::current()
{
    return InstalledInstance<StationContext>::getOr<DefaultStationContext>();
}

// The replaced context is not handed back, unlike in PlanRows::setCurrent().
void StationContext::setCurrent(StationContext *context)
{
    InstalledInstance<StationContext>::set(context);
}
