#include "sync/teammodehelper.h"

#include "sync/teammode.h"

TeamModeHelper *TeamModeHelper::getInstance()
{
    static TeamModeHelper *instance = nullptr;
    if (!instance)
        instance = new TeamModeHelper();
    return instance;
}

TeamModeHelper::TeamModeHelper(QObject *parent)
    : QObject(parent)
{
}

void TeamModeHelper::addNewTeam(QString teamId, QString name, QString accessFlag, QString icon)
{
    m_teamDataList.append(new TeamMode(teamId, name, accessFlag, icon));
    emit teamDataListPropertyChanged();
}

TeamMode *TeamModeHelper::exactTeam(const QString &name) const
{
    for (QObject *o : m_teamDataList) {
        auto *team = static_cast<TeamMode *>(o);
        if (team->getName() == name)
            return team;
    }
    return nullptr;
}

QString TeamModeHelper::getTeamIDByName(QString team_name)
{
    if (TeamMode *team = exactTeam(team_name))
        return team->getTeamId();
    for (QObject *o : m_teamDataList) {
        auto *team = static_cast<TeamMode *>(o);
        if (team->getName().contains(team_name))
            return team->getTeamId();
    }
    return QString();
}

int TeamModeHelper::getIsManagerByName(QString name)
{
    // Only the team of exactly that name: managing "Ops North" says nothing about "Ops".
    TeamMode *team = exactTeam(name);
    return team && team->getAccessFlag() == QLatin1String("true") ? 1 : 0;
}

void TeamModeHelper::clearTeams()
{
    // QML may still hold the list it read last until the next change signal: release the teams
    // only once control is back in the event loop.
    for (QObject *team : m_teamDataList)
        team->deleteLater();
    m_teamDataList.clear();
}
