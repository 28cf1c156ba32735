#include "fence/plancontext.h"

#include "base/installedinstance.h"

#include <QtGlobal>

PlanContext *PlanContext::current()
{
    PlanContext *context = InstalledInstance<PlanContext>::get();
    // The models are the shell's; a program without the shell has no plan to work on.
    if (!context)
        qFatal("PlanContext: no plan context installed");
    return context;
}

PlanContext *PlanContext::setCurrent(PlanContext *context)
{
    return InstalledInstance<PlanContext>::set(context);
}
