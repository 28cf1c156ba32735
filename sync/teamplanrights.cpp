/*
 * Decides whether the operator may create, edit or delete a plan, and words the refusal. Checks
 * run from broadest to narrowest: outside team mode or for a manager everything passes, then the
 * team's plan records decide. Nothing is remembered between calls, so a changed team selection
 * counts at the next question.
 */
#include "sync/teamplanrights.h"

#include "cloud/talvoraaccounthandler.h"
#include "sync/readteams.h"
#include "sync/teamplans.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QStringList>

namespace {

const char *word(TeamPlanRights::Action action)
{
    switch (action) {
    case TeamPlanRights::Create:
        return "CREATE";
    case TeamPlanRights::Edit:
        return "EDIT";
    case TeamPlanRights::Delete:
        return "DELETE";
    }
    // Matches nothing, because accessAllows drops empty parts before comparing.
    return "";
}

// With EDIT on a plan in project A and CREATE on one in B, creating in A is refused, but in an
// unlisted project C it is allowed.
bool mayCreate(ReadTeams *teams, const QString &team, const QString &project)
{
    bool teamHoldsProject = false;
    bool createAnywhere = false;
    for (const TeamPlans *p : teams->plans()) {
        if (p->getTeamName() != team)
            continue;
        const bool create = TeamPlanRights::accessAllows(p->getAccess(), TeamPlanRights::Create);
        if (p->getProjectName() == project) {
            if (create)
                return true;
            teamHoldsProject = true;
        }
        createAnywhere = createAnywhere || create;
    }
    return !teamHoldsProject && createAnywhere;
}

} // namespace

bool TeamPlanRights::accessAllows(const QString &access, Action action)
{
    // Whole words are compared: "create,edit" grants both actions, while "EDITOR" does not grant
    // Edit.
    static const QRegularExpression separators(QStringLiteral("[^A-Za-z]+"));
    const QStringList words = access.split(separators, Qt::SkipEmptyParts);
    for (const QString &w : words) {
        if (w.compare(QLatin1String(word(action)), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

bool TeamPlanRights::teamMode()
{
    ReadTeams *teams = ReadTeams::getInstance();
    return TalvoraAccountHandler::getInstance()->getTalvoraLoginStatus()
        && teams->get_TeamsList().contains(teams->getTeamName());
}

bool TeamPlanRights::allows(Action action, const QString &project, const QString &plan)
{
    if (!teamMode())
        return true;
    ReadTeams *teams = ReadTeams::getInstance();
    if (teams->getIsManagerFlag())
        return true;
    const QString team = teams->getTeamName();
    if (action == Create)
        return mayCreate(teams, team, project);
    const QString access = teams->getAccessByTeamAndPlan(team, plan, project);
    // Null means no record, so the right to create decides; an empty but non-null text goes on to
    // accessAllows and grants nothing.
    if (access.isNull())
        return mayCreate(teams, team, project);
    return accessAllows(access, action);
}

QString TeamPlanRights::refusal(Action action, const QString &project, const QString &plan)
{
    // Asking allows first keeps the message and the decision in step.
    if (allows(action, project, plan))
        return QString();
    const QString team = ReadTeams::getInstance()->getTeamName();
    switch (action) {
    case Create:
        return QCoreApplication::translate("TeamPlanRights", "Team \"%1\" does not let you create plans in project \"%2\".")
            .arg(team, project);
    case Edit:
        return QCoreApplication::translate("TeamPlanRights", "Team \"%1\" does not let you change plan \"%2\".")
            .arg(team, plan);
    case Delete:
        return QCoreApplication::translate("TeamPlanRights", "Team \"%1\" does not let you delete plan \"%2\".")
            .arg(team, plan);
    }
    return QString();
}
