#ifndef PLANESPEEDSETTINGS_H
#define PLANESPEEDSETTINGS_H

#include <QtGlobal>

// A plane's airspeed limits in the settings, in m/s; 0 and nothing kept until the station installs
// its own.
class PlaneSpeedSettings
{
public:
    virtual ~PlaneSpeedSettings() = default;

    // The installed one, or the defaults below.
    static PlaneSpeedSettings *current();
    // Null puts the defaults back; returns the one it replaces. The caller keeps ownership.
    static PlaneSpeedSettings *setCurrent(PlaneSpeedSettings *installed);

    virtual double getPlaneFlightMinSpeed() { return 0.0; }
    virtual void setPlaneFlightMinSpeed(double speed) { Q_UNUSED(speed) }
    virtual double getPlaneFlightMaxSpeed() { return 0.0; }
    virtual void setPlaneFlightMaxSpeed(double speed) { Q_UNUSED(speed) }
};

#endif // PLANESPEEDSETTINGS_H
