/*
 * Answers the flight figures by asking the settings and project singletons anew on each call; no
 * value is kept here.
 */
#include "app/logsservices.h"

#include "app/settingshandler.h"
#include "project/projectstructure.h"

int StationFlightContext::distanceUnit()
{
    return SettingsHandler::getInstance()->getDistanceUnit();
}

double StationFlightContext::metersToFeet(double meters)
{
    // The unit text is fixed, so the conversion is requested in feet whatever distanceUnit()
    // returns.
    return SettingsHandler::getInstance()->convertMetersIntoFeets(QStringLiteral("fts"), meters);
}

double StationFlightContext::homeLatitude()
{
    return SettingsHandler::getInstance()->getHomeLatitude();
}

double StationFlightContext::homeLongitude()
{
    return SettingsHandler::getInstance()->getHomeLongitude();
}

QString StationFlightContext::flightId()
{
    return ProjectStructure::getInstance()->getFlightId();
}
