/*
 * Hands both static accessors on to the InstalledInstance of this type, so current() follows the
 * last setCurrent().
 */
#include "mission/plantypesettings.h"

#include "base/installedinstance.h"

PlanTypeSettings *PlanTypeSettings::current()
{
    return InstalledInstance<PlanTypeSettings>::getOr();
}

PlanTypeSettings *PlanTypeSettings::setCurrent(PlanTypeSettings *installed)
{
    return InstalledInstance<PlanTypeSettings>::set(installed);
}
