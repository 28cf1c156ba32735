/*
 * Passes lookup and replacement of the current features to InstalledInstance, keeping no state
 * here.
 */
#include "base/buildfeatures.h"

#include "base/installedinstance.h"

BuildFeatures *BuildFeatures::current()
{
    return InstalledInstance<BuildFeatures>::getOr();
}

BuildFeatures *BuildFeatures::setCurrent(BuildFeatures *installed)
{
    return InstalledInstance<BuildFeatures>::set(installed);
}
