#ifndef TEAMPLANRIGHTS_H
#define TEAMPLANRIGHTS_H

#include <QString>

// What the operator may do with the plans of the selected cloud team: a team's manager does
// everything, anyone else what the access words of the team's plan record allow ("CREATE",
// "EDIT", "DELETE"). Outside team mode (no sign-in, or no team of the user selected) the
// workspace is the station's own and every action is allowed.
namespace TeamPlanRights {

enum Action { Create, Edit, Delete };

// Whether an access text grants the action: its word among the text's words, in any case.
bool accessAllows(const QString &access, Action action);
// Signed in, with one of the user's teams (by its exact name) selected.
bool teamMode();
// Create: a new plan in `project`, allowed by a CREATE on one of the team's plans of that project
// (of any project, for a project the team does not hold yet). Edit and Delete: the access of the
// team's record of that plan; a plan the team does not list yet is the operator's own new one,
// which they may change as they could create it.
bool allows(Action action, const QString &project, const QString &plan);
// Why the action is refused; empty when it is allowed.
QString refusal(Action action, const QString &project, const QString &plan);

} // namespace TeamPlanRights

#endif // TEAMPLANRIGHTS_H
