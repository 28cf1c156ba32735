/*
 * Reads and swaps the installed map through InstalledInstance, so both calls work on the same
 * pointer.
 */
#include "link/rccalibrationmap.h"

#include "base/installedinstance.h"

RcCalibrationMap *RcCalibrationMap::current()
{
    return InstalledInstance<RcCalibrationMap>::getOr();
}

RcCalibrationMap *RcCalibrationMap::setCurrent(RcCalibrationMap *installed)
{
    return InstalledInstance<RcCalibrationMap>::set(installed);
}
