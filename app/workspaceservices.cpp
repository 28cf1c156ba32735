/*
 * Forwards what the workspace and the cloud client report to the station's singletons for flight
 * notifications, synchronisation and teams. The two classes hold no state, so each call fetches
 * the singletons it needs.
 */
#include "app/workspaceservices.h"

#include "sync/flightnotifications.h"
#include "sync/readteams.h"
#include "sync/synchdatahandler.h"
#include "sync/teammodehelper.h"

void StationProjectServices::planLogFileChosen(const QString &path)
{
    FlightNotifications::getInstance()->setPlanLogFilePath(path);
}

void StationProjectServices::removingFromWorkspace(const QString &path, const QString &plan)
{
    SynchDataHandler::getInstance()->deleteProjectAndPlanFormMetadata(path, plan);
}

QString StationAccountServices::currentTeamId()
{
    // The team name is read again on each call, so the id follows a change of team.
    return TeamModeHelper::getInstance()->getTeamIDByName(ReadTeams::getInstance()->getTeamName());
}

void StationAccountServices::flightNotice(const QString &droneId, const QString &droneName, const QString &category,
                                          const QString &flightId, const QString &text)
{
    FlightNotifications::getInstance()->addFlightLogs(droneId, droneName, category, flightId, text);
}

void StationAccountServices::signedOut()
{
    SynchDataHandler::getInstance()->clearMetaFiles();
    ReadTeams::getInstance()->setIsInitialSetup(0);
    ReadTeams::getInstance()->updateTeamIndex(0);
}
