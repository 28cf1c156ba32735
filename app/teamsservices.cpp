#include "app/teamsservices.h"

#include "app/netconnectivity.h"
#include "app/settingshandler.h"
#include "sync/readteams.h"
#include "sync/teamsenvironment.h"

namespace {

class StationTeamsEnvironment : public TeamsEnvironment
{
public:
    bool networkAvailable() override { return NetConnectivity::getInstance()->getNetworkAvailableFlag(); }
    // The settings hand the stored name to ReadTeams::setTeamName themselves.
    QString applyStoredTeamName() override { return SettingsHandler::getInstance()->getCurrentTeamName(); }
};

} // namespace

void installTeamsServices()
{
    static StationTeamsEnvironment environment;
    ReadTeams::getInstance()->setEnvironment(&environment);
}
