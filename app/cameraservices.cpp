#include "app/cameraservices.h"

#include "app/settingshandler.h"
#include "camera/triggerlocationcontext.h"
#include "logs/flightstatestics.h"

namespace {

class StationTriggerLocationContext : public TriggerLocationContext
{
public:
    int missionPlanType() override { return SettingsHandler::getInstance()->getMissionPlanType(); }
    double currentAltitude() override { return FlightStatestics::getInstance()->getFlightCurrentAltitude(); }
};

} // namespace

void installCameraServices()
{
    static StationTriggerLocationContext context;
    TriggerLocationContext::setCurrent(&context);
}
