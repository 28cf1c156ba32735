#ifndef FLIGHTCONTEXT_H
#define FLIGHTCONTEXT_H

#include <QString>

// What the flight figures read from the station's shell and workspace: the operator's distance
// unit and its feet conversion, the planned home and the current flight id. The composition root
// installs the station's own when the application object is made; until then the unit is metres,
// the home 0, 0 and there is no flight id.
class FlightContext
{
public:
    virtual ~FlightContext() = default;

    // 0 metres, 1 feet (the settings' distance unit index).
    virtual int distanceUnit() = 0;
    virtual double metersToFeet(double meters) = 0;
    virtual double homeLatitude() = 0;
    virtual double homeLongitude() = 0;
    virtual QString flightId() = 0;

    static FlightContext *current();
    // Null puts the default back; returns the one it replaces. The caller keeps ownership.
    static FlightContext *setCurrent(FlightContext *context);
};

#endif // FLIGHTCONTEXT_H
