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

#endif // SETTINGSUNITS_H
