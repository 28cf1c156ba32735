/*
 * Keeps no state itself: both calls go to the InstalledInstance slot for this type.
 */
#include "mavlink_rx/rccalibrationfeed.h"

#include "base/installedinstance.h"

RcCalibrationFeed *RcCalibrationFeed::current()
{
    return InstalledInstance<RcCalibrationFeed>::getOr();
}

RcCalibrationFeed *RcCalibrationFeed::setCurrent(RcCalibrationFeed *installed)
{
    return InstalledInstance<RcCalibrationFeed>::set(installed);
}
