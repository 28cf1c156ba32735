#ifndef SETTINGSUNITS_H
#define SETTINGSUNITS_H

#include "app/settingshandler.h"

#include <QString>

// Stores the display units in the general settings file of the test's working directory and makes
// the settings object read them, as the settings page does.
inline void useDisplayUnits(const QString &distance, const QString &speed)
{
    SettingsHandler *settings = SettingsHandler::getInstance();
    settings->createDefaultGeneralSettingsData();
    settings->saveGeneralSettingsData(distance, QStringLiteral("Square Meters"), speed, QStringLiteral("Celsius"),
                                      QString(), QString(), QString(), QString());
    settings->readGeneralSettingsData();
}

// Every display unit setting the station offers: distance and speed unit names as stored, and the
// factor that takes a typed value to metres or metres per second.
struct DisplayUnitCase
{
    const char *distance;
    double toMeters;
    const char *speed;
    double toMps;
};

inline const DisplayUnitCase kDisplayUnits[] = {
    {"Meters", 1.0, "Meters/Seconds", 1.0},    {"Meters", 1.0, "Feet/Seconds", 0.3048},
    {"Meters", 1.0, "Miles/Hour", 0.44704},    {"Meters", 1.0, "Kilometers/Hour", 0.277778},
    {"Meters", 1.0, "Knots", 0.514444},        {"Feets", 0.3048, "Meters/Seconds", 1.0},
    {"Feets", 0.3048, "Feet/Seconds", 0.3048}, {"Feets", 0.3048, "Miles/Hour", 0.44704},
    {"Feets", 0.3048, "Kilometers/Hour", 0.277778}, {"Feets", 0.3048, "Knots", 0.514444},
};

#endif // SETTINGSUNITS_H
