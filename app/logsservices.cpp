#include "app/logsservices.h"

#include "app/settingshandler.h"
#include "logs/flightcontext.h"
#include "logs/logdownloadcontroller.h"
#include "npnt/zorv_commander.h"
#include "project/projectstructure.h"
#include "sync/livetracker.h"

namespace {

// The flight figures' view of the settings and of the workspace's current flight.
class StationFlightContext : public FlightContext
{
public:
    int distanceUnit() override { return SettingsHandler::getInstance()->getDistanceUnit(); }
    double metersToFeet(double meters) override
    {
        return SettingsHandler::getInstance()->convertMetersIntoFeets(QStringLiteral("fts"), meters);
    }
    double homeLatitude() override { return SettingsHandler::getInstance()->getHomeLatitude(); }
    double homeLongitude() override { return SettingsHandler::getInstance()->getHomeLongitude(); }
    QString flightId() override { return ProjectStructure::getInstance()->getFlightId(); }
};

} // namespace

void installLogsServices()
{
    static StationFlightContext context;
    FlightContext::setCurrent(&context);
    LogDownloadController::getInstance()->setSignatureSource(ZORV_COMMANDER::getInstance());
    // The flight's end report and telemetry log read the distance the fly view counts, in metres.
    LiveTracker::getInstance()->setFlightFigures([] { return SettingsHandler::getInstance()->getCoveredDistance(); },
                                                 [] { return SettingsHandler::getInstance()->getMissionPlanType(); });
}
