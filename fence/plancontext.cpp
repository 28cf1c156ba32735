#include "fence/plancontext.h"

#include <QtGlobal>

namespace {

PlanContext *&installed()
{
    static PlanContext *context = nullptr;
    return context;
}

} // namespace

PlanContext *PlanContext::current()
{
    PlanContext *context = installed();
    // The models are the shell's; a program without the shell has no plan to work on.
    if (!context)
        qFatal("PlanContext: no plan context installed");
    return context;
}

void PlanContext::setCurrent(PlanContext *context)
{
    installed() = context;
}
