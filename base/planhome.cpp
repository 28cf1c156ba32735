/*
 * Holds the replaceable plan home: current() reads what setCurrent() last installed.
 */
#include "base/planhome.h"

#include "base/installedinstance.h"

PlanHome *PlanHome::current()
{
    return InstalledInstance<PlanHome>::getOr();
}

PlanHome *PlanHome::setCurrent(PlanHome *installed)
{
    return InstalledInstance<PlanHome>::set(installed);
}
