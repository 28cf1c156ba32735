/*
 * Forwards reading and replacing the installed spraying options to the InstalledInstance holder
 * for this type.
 */
#include "survey/sprayingoptions.h"

#include "base/installedinstance.h"

SprayingOptions *SprayingOptions::current()
{
    return InstalledInstance<SprayingOptions>::getOr();
}

SprayingOptions *SprayingOptions::setCurrent(SprayingOptions *installed)
{
    return InstalledInstance<SprayingOptions>::set(installed);
}
