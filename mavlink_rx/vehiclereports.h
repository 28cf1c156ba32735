#ifndef VEHICLEREPORTS_H
#define VEHICLEREPORTS_H

#include <QGeoCoordinate>

#include "mavlink.h"

// What the receive side hands up of the vehicle's reports: its home, the gimbal's orientation and
// the waypoints of a mission read back. Nothing is handed over until the station installs its own.
class VehicleReports
{
public:
    virtual ~VehicleReports() = default;

    // The installed one, or the defaults below.
    static VehicleReports *current();
    // Null puts the defaults back; returns the one it replaces. The caller keeps ownership.
    static VehicleReports *setCurrent(VehicleReports *installed);

    // HOME_POSITION, in degrees and metres.
    virtual void setHomePosition(double latitude, double longitude, double altitudeMeters)
    {
        Q_UNUSED(latitude)
        Q_UNUSED(longitude)
        Q_UNUSED(altitudeMeters)
    }
    // MOUNT_ORIENTATION, read only during the call.
    virtual void mountOrientation(const mavlink_message_t &message) { Q_UNUSED(message) }
    // A waypoint of a mission read back from the vehicle joined the plan rows: the plan page's path
    // shows it; the first one also sets the plan's altitude.
    virtual void downloadedWaypointShown(const QGeoCoordinate &coordinate, double altitudeMeters, bool first)
    {
        Q_UNUSED(coordinate)
        Q_UNUSED(altitudeMeters)
        Q_UNUSED(first)
    }
};

#endif // VEHICLEREPORTS_H
