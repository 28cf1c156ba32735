#include "logs/flightcontext.h"

namespace {

class DefaultFlightContext : public FlightContext
{
public:
    int distanceUnit() override { return 0; }
    double metersToFeet(double meters) override { return meters * 3.281; }
    double homeLatitude() override { return 0.0; }
    double homeLongitude() override { return 0.0; }
    QString flightId() override { return QString(); }
};

FlightContext *&installed()
{
    static FlightContext *context = nullptr;
    return context;
}

} // namespace

FlightContext *FlightContext::current()
{
    static DefaultFlightContext fallback;
    FlightContext *context = installed();
    return context ? context : &fallback;
}

void FlightContext::setCurrent(FlightContext *context)
{
    installed() = context;
}
