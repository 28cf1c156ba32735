#include "app/missionservices.h"

#include "app/mainwindowglobalcontext.h"
#include "app/settingshandler.h"
#include "camera/cameratriggercontroller.h"
#include "mission/missionservices.h"
#include "mission/plansettings.h"
#include "npnt/npnt_data_helper.h"
#include "setup/sprayingconfiguration.h"

namespace {

class StationMissionServices : public MissionServices
{
public:
    bool npntEnabled() override { return MainWindowGlobalContext::getInstance()->getNPNTFlagStatus() == 1; }
    QList<QGeoCoordinate> permittedFence() override
    {
        return NPNT_Data_helper::getInstance()->getPAFenceCoordinateList();
    }
    void setPermissionReturnPoint(double latitude, double longitude) override
    {
        NPNT_Data_helper::getInstance()->setGeofenceRTLLatitude(latitude);
        NPNT_Data_helper::getInstance()->setGeofenceRTLLongitude(longitude);
    }
    void setPermissionPlan(const QList<QGeoCoordinate> &points) override
    {
        NPNT_Data_helper::getInstance()->setMissionWayPointsList(points);
    }
    void resetCameraTriggerDistance() override
    {
        // Made on first use: the application object exists by then.
        static CameraTriggerController *trigger = new CameraTriggerController();
        trigger->resetCameraTriggDist();
    }
    double sprayingPumpSpeed() override { return SprayingConfiguration::getInstance()->getSprayingPumpSpeed(); }
    double sprayingPumpRate() override { return SprayingConfiguration::getInstance()->getSprayingPumpRate(); }
    bool sprayingOptimised() override { return SprayingConfiguration::getInstance()->getSprayingType(); }
    void setSprayingOptimised(bool optimised) override
    {
        SprayingConfiguration::getInstance()->setSprayingType(optimised);
    }
};

} // namespace

// Installed when the core library loads, like the link's and the plan's services: only a source
// and a stateless object are set, so the settings are still made on first use.
void installMissionServices()
{
    PlanSettings::setSource([]() -> PlanSettings * { return SettingsHandler::getInstance(); });
    static StationMissionServices services;
    MissionServices::setCurrent(&services);
}

namespace {
[[maybe_unused]] const bool kMissionServicesInstalled = (installMissionServices(), true);
} // namespace
