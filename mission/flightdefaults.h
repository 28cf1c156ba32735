#ifndef FLIGHTDEFAULTS_H
#define FLIGHTDEFAULTS_H

#include <QtGlobal>

// The plan's default altitude and speed as it sets them: in the display unit, and their SI copies
// (metres, m/s). Nothing is kept, and the altitude reads 0, until the station installs its own.
class FlightDefaults
{
public:
    virtual ~FlightDefaults() = default;

    // The installed one, or the defaults below.
    static FlightDefaults *current();
    // Null puts the defaults back; returns the one it replaces. The caller keeps ownership.
    static FlightDefaults *setCurrent(FlightDefaults *installed);

    virtual void setFlightAltitude(double altitude) { Q_UNUSED(altitude) }
    virtual double getFlightAltitudeMeters() const { return 0.0; }
    virtual void setFlightAltitudeMeters(double meters) { Q_UNUSED(meters) }
    virtual void setFlightSpeed(double speed) { Q_UNUSED(speed) }
    virtual void setFlightSpeedMetersPerSecond(double metersPerSecond) { Q_UNUSED(metersPerSecond) }
};

#endif // FLIGHTDEFAULTS_H
