#ifndef FAKETEAMSENVIRONMENT_H
#define FAKETEAMSENVIRONMENT_H

#include "sync/readteams.h"
#include "sync/teamsenvironment.h"

// The shell as the team selection sees it: a network flag and a stored default team that, like
// the settings, becomes the selected team when asked for.
class FakeTeamsEnvironment : public TeamsEnvironment
{
public:
    bool networkAvailable() override { return online; }
    QString applyStoredTeamName() override
    {
        ++storedNameReads;
        ReadTeams::getInstance()->setTeamName(storedTeam);
        return storedTeam;
    }

    bool online = true;
    QString storedTeam;
    int storedNameReads = 0;
};

#endif // FAKETEAMSENVIRONMENT_H
