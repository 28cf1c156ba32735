/*
 * Both accessors go through InstalledInstance; current() ends the program with qFatal on null, so
 * callers need no null check.
 */
#include "fence/planmodels.h"

#include "base/installedinstance.h"

#include <QtGlobal>

PlanModels *PlanModels::current()
{
    PlanModels *installed = InstalledInstance<PlanModels>::get();
    if (!installed)
        qFatal("PlanModels: none installed");
    return installed;
}

PlanModels *PlanModels::setCurrent(PlanModels *installed)
{
    return InstalledInstance<PlanModels>::set(installed);
}
