/*
 * Gives access to the installed home settings, falling back to a base object that discards values.
 */
#include "mission/planhomesettings.h"

#include "base/installedinstance.h"

PlanHomeSettings *PlanHomeSettings::current()
{
    return InstalledInstance<PlanHomeSettings>::getOr();
}

PlanHomeSettings *PlanHomeSettings::setCurrent(PlanHomeSettings *installed)
{
    return InstalledInstance<PlanHomeSettings>::set(installed);
}
