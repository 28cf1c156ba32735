/*
 * Keeps the installed defaults object in InstalledInstance, which both the getter and the setter
 * use.
 */
#include "mission/flightdefaults.h"

#include "base/installedinstance.h"

FlightDefaults *FlightDefaults::current()
{
    return InstalledInstance<FlightDefaults>::getOr();
}

FlightDefaults *FlightDefaults::setCurrent(FlightDefaults *installed)
{
    return InstalledInstance<FlightDefaults>::set(installed);
}
