#include "app/missionservices.h"

#include "app/mainwindowglobalcontext.h"
#include "app/settingshandler.h"
#include "camera/cameratriggercontroller.h"
#include "mission/missionservices.h"
#include "mission/plansettings.h"
#include "npnt/npnt_data_helper.h"
#include "setup/sprayingconfiguration.h"

#include <QCoreApplication>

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

void installMissionServices()
{
    PlanSettings::setSource([]() -> PlanSettings * { return SettingsHandler::getInstance(); });
    static StationMissionServices *services = new StationMissionServices();
    MissionServices::setCurrent(services);
}

Q_COREAPP_STARTUP_FUNCTION(installMissionServices)
