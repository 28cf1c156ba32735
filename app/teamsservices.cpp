/*
 * Both answers are read from the application's singletons at each call; nothing is cached here.
 */
#include "app/teamsservices.h"

#include "app/netconnectivity.h"
#include "app/settingshandler.h"

bool StationTeamsEnvironment::networkAvailable()
{
    return NetConnectivity::getInstance()->getNetworkAvailableFlag();
}

QString StationTeamsEnvironment::applyStoredTeamName()
{
    return SettingsHandler::getInstance()->getCurrentTeamName();
}
