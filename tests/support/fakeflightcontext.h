#ifndef FAKEFLIGHTCONTEXT_H
#define FAKEFLIGHTCONTEXT_H

#include "base/units.h"
#include "logs/flightcontext.h"

// The flight figures' settings and flight id as a test sets them; installed while it lives.
class FakeFlightContext : public FlightContext
{
public:
    FakeFlightContext() { FlightContext::setCurrent(this); }
    ~FakeFlightContext() override { FlightContext::setCurrent(nullptr); }
    FakeFlightContext(const FakeFlightContext &) = delete;
    FakeFlightContext &operator=(const FakeFlightContext &) = delete;

    int distanceUnit() override { return unit; }
    double metersToFeet(double meters) override { return meters * Units::kMetersToFeet; }
    double homeLatitude() override { return homeLat; }
    double homeLongitude() override { return homeLon; }
    QString flightId() override { return id; }

    int unit = 0;
    double homeLat = 0;
    double homeLon = 0;
    QString id;
};

#endif // FAKEFLIGHTCONTEXT_H
