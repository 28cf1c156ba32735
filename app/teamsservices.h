#ifndef TEAMSSERVICES_H
#define TEAMSSERVICES_H

#include "sync/teamsenvironment.h"

// The cloud teams' view of the network probe and of the stored default team of the settings;
// app/compositionroot.cpp hands it to ReadTeams when the station starts.
class StationTeamsEnvironment : public TeamsEnvironment
{
public:
    bool networkAvailable() override;
    // The settings hand the stored name to ReadTeams::setTeamName themselves.
    QString applyStoredTeamName() override;
};

#endif // TEAMSSERVICES_H
