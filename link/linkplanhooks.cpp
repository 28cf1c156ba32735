/*
 * Looks up and swaps the installed hooks through InstalledInstance, selected by this class's type.
 */
#include "link/linkplanhooks.h"

#include "base/installedinstance.h"

LinkPlanHooks *LinkPlanHooks::current()
{
    return InstalledInstance<LinkPlanHooks>::getOr();
}

LinkPlanHooks *LinkPlanHooks::setCurrent(LinkPlanHooks *installed)
{
    return InstalledInstance<LinkPlanHooks>::set(installed);
}
