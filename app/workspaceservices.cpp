// The shell's side of what the workspace and the cloud client tell the subsystems above them.

#include "cloud/accountservices.h"
#include "project/projectservices.h"
#include "sync/flightnotifications.h"
#include "sync/readteams.h"
#include "sync/synchdatahandler.h"
#include "sync/teammodehelper.h"

namespace {

class StationProjectServices : public ProjectServices
{
public:
    void planLogFileChosen(const QString &path) override { FlightNotifications::getInstance()->setPlanLogFilePath(path); }
    void removingFromWorkspace(const QString &path, const QString &plan) override
    {
        SynchDataHandler::getInstance()->deleteProjectAndPlanFormMetadata(path, plan);
    }
};

class StationAccountServices : public AccountServices
{
public:
    QString currentTeamId() override
    {
        return TeamModeHelper::getInstance()->getTeamIDByName(ReadTeams::getInstance()->getTeamName());
    }
    void flightNotice(const QString &droneId, const QString &droneName, const QString &category,
                      const QString &flightId, const QString &text) override
    {
        FlightNotifications::getInstance()->addFlightLogs(droneId, droneName, category, flightId, text);
    }
    void signedOut() override
    {
        SynchDataHandler::getInstance()->clearMetaFiles();
        ReadTeams::getInstance()->setIsInitialSetup(0);
        ReadTeams::getInstance()->updateTeamIndex(0);
    }
};

// Installed when the core library loads, as the link's services are: every program and test that
// links it gets them without a start-up step.
bool installWorkspaceServices()
{
    static StationProjectServices project;
    static StationAccountServices account;
    ProjectServices::setCurrent(&project);
    AccountServices::setCurrent(&account);
    return true;
}

[[maybe_unused]] const bool kWorkspaceServicesInstalled = installWorkspaceServices();

} // namespace
