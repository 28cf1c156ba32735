/*
 * Both static accessors share the InstalledInstance of this type, so current() reflects the last
 * setCurrent().
 */
#include "mission/planunitlabels.h"

#include "base/installedinstance.h"

PlanUnitLabels *PlanUnitLabels::current()
{
    return InstalledInstance<PlanUnitLabels>::getOr();
}

PlanUnitLabels *PlanUnitLabels::setCurrent(PlanUnitLabels *installed)
{
    return InstalledInstance<PlanUnitLabels>::set(installed);
}
