/*
 * Keeps no pointer here: InstalledInstance does both lookup and exchange for the LinkPlanInputs
 * type.
 */
#include "link/linkplaninputs.h"

#include "base/installedinstance.h"

LinkPlanInputs *LinkPlanInputs::current()
{
    return InstalledInstance<LinkPlanInputs>::getOr();
}

LinkPlanInputs *LinkPlanInputs::setCurrent(LinkPlanInputs *installed)
{
    return InstalledInstance<LinkPlanInputs>::set(installed);
}
