/*
 * Reads and replaces the installed plan path through InstalledInstance, which both accessors
 * share.
 */
#include "fence/planpath.h"

#include "base/installedinstance.h"

PlanPath *PlanPath::current()
{
    return InstalledInstance<PlanPath>::getOr();
}

PlanPath *PlanPath::setCurrent(PlanPath *installed)
{
    return InstalledInstance<PlanPath>::set(installed);
}
