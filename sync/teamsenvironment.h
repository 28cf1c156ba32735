#ifndef TEAMSENVIRONMENT_H
#define TEAMSENVIRONMENT_H

#include <QString>

// What the team selection needs of the application shell: the network probe's last answer and
// the operator's stored default team.
class TeamsEnvironment
{
public:
    virtual ~TeamsEnvironment() = default;
    virtual bool networkAvailable() = 0;
    // Makes the stored default team the selected team (through ReadTeams::setTeamName(QString))
    // and returns its name.
    virtual QString applyStoredTeamName() = 0;
};

#endif // TEAMSENVIRONMENT_H
