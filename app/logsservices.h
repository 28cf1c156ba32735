#ifndef LOGSSERVICES_H
#define LOGSSERVICES_H

// The station's side of what the flight figures (logs/) read of the settings and of the
// workspace's current flight; app/compositionroot.cpp creates and installs it.

#include "logs/flightcontext.h"

class StationFlightContext : public FlightContext
{
public:
    int distanceUnit() override;
    double metersToFeet(double meters) override;
    double homeLatitude() override;
    double homeLongitude() override;
    QString flightId() override;
};

#endif // LOGSSERVICES_H
