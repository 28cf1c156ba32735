/*
 * Holds the replaceable plan defaults: current() reads what setCurrent() last put in place.
 */
#include "base/plandefaults.h"

#include "base/installedinstance.h"

PlanDefaults *PlanDefaults::current()
{
    return InstalledInstance<PlanDefaults>::getOr();
}

PlanDefaults *PlanDefaults::setCurrent(PlanDefaults *installed)
{
    return InstalledInstance<PlanDefaults>::set(installed);
}
