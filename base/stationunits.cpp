/*
 * Holds the replaceable display units: current() reads what setCurrent() last installed.
 */
#include "base/stationunits.h"

#include "base/installedinstance.h"

StationUnits *StationUnits::current()
{
    return InstalledInstance<StationUnits>::getOr();
}

StationUnits *StationUnits::setCurrent(StationUnits *installed)
{
    return InstalledInstance<StationUnits>::set(installed);
}
