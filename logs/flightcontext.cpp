/*
 * Routes each read and replacement of the flight context through one shared InstalledInstance
 * slot, naming DefaultFlightContext as the type a read falls back on.
 */
#include "logs/flightcontext.h"

#include "base/installedinstance.h"
#include "base/units.h"

namespace {

class DefaultFlightContext : public FlightContext
{
public:
    int distanceUnit() override { return 0; }
    // Converts for real even though distanceUnit reports metres here.
    double metersToFeet(double meters) override { return meters * Units::kMetersToFeet; }
    double homeLatitude() override { return 0.0; }
    double homeLongitude() override { return 0.0; }
    QString flightId() override { return QString(); }
};

} // namespace

FlightContext *FlightContext::current()
{
    return InstalledInstance<FlightContext>::getOr<DefaultFlightContext>();
}

void FlightContext::setCurrent(FlightContext *context)
{
    InstalledInstance<FlightContext>::set(context);
}
