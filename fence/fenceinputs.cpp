/*
 * Passes both accessors on to InstalledInstance, which keeps the one current FenceInputs.
 */
#include "fence/fenceinputs.h"

#include "base/installedinstance.h"

FenceInputs *FenceInputs::current()
{
    return InstalledInstance<FenceInputs>::getOr();
}

FenceInputs *FenceInputs::setCurrent(FenceInputs *installed)
{
    return InstalledInstance<FenceInputs>::set(installed);
}
