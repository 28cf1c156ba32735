/*
 * Passes both static calls to InstalledInstance, which gives the defaults while nothing is
 * installed.
 */
#include "mission/landingsettings.h"

#include "base/installedinstance.h"

LandingSettings *LandingSettings::current()
{
    return InstalledInstance<LandingSettings>::getOr();
}

LandingSettings *LandingSettings::setCurrent(LandingSettings *installed)
{
    return InstalledInstance<LandingSettings>::set(installed);
}
