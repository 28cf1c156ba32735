/*
 * Both calls share the one slot InstalledInstance keeps for this type; current() falls back to a
 * do-nothing object.
 */
#include "base/planactionsettings.h"

#include "base/installedinstance.h"

PlanActionSettings *PlanActionSettings::current()
{
    return InstalledInstance<PlanActionSettings>::getOr();
}

PlanActionSettings *PlanActionSettings::setCurrent(PlanActionSettings *installed)
{
    return InstalledInstance<PlanActionSettings>::set(installed);
}
