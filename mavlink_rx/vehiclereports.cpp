/*
 * Keeps the installed reports object in InstalledInstance, which both the getter and the setter go
 * through.
 */
#include "mavlink_rx/vehiclereports.h"

#include "base/installedinstance.h"

VehicleReports *VehicleReports::current()
{
    return InstalledInstance<VehicleReports>::getOr();
}

VehicleReports *VehicleReports::setCurrent(VehicleReports *installed)
{
    return InstalledInstance<VehicleReports>::set(installed);
}
