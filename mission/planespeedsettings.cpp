/*
 * Gives access to the installed airspeed limits, falling back to a base object that reports 0.
 */
#include "mission/planespeedsettings.h"

#include "base/installedinstance.h"

PlaneSpeedSettings *PlaneSpeedSettings::current()
{
    return InstalledInstance<PlaneSpeedSettings>::getOr();
}

PlaneSpeedSettings *PlaneSpeedSettings::setCurrent(PlaneSpeedSettings *installed)
{
    return InstalledInstance<PlaneSpeedSettings>::set(installed);
}
