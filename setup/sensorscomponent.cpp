/*
 * Judges from cached vehicle parameters whether the compass and accelerometer calibrations are in
 * place. The two checks are independent and keep no state: each looks its values up by name, and
 * setupComplete combines them. They lean opposite ways, since one fully set compass is enough
 * while a single zero accelerometer offset is too many.
 */
#include "setup/sensorscomponent.h"

#include "link/readdatabase.h"

#include <QDebug>

SensorsComponent::SensorsComponent(QObject *parent) : QObject(parent) {}

bool SensorsComponent::compassSetupNeeded() const
{
    struct Compass
    {
        const char *devId, *use, *x, *y, *z;
    };
    // The names are spelled out because the number moves: COMPASS_USE2 ends in it, COMPASS_OFS2_X
    // has it in the middle, and the first compass has none.
    static const Compass compasses[3] = {
        {"COMPASS_DEV_ID", "COMPASS_USE", "COMPASS_OFS_X", "COMPASS_OFS_Y", "COMPASS_OFS_Z"},
        {"COMPASS_DEV_ID2", "COMPASS_USE2", "COMPASS_OFS2_X", "COMPASS_OFS2_Y", "COMPASS_OFS2_Z"},
        {"COMPASS_DEV_ID3", "COMPASS_USE3", "COMPASS_OFS3_X", "COMPASS_OFS3_Y", "COMPASS_OFS3_Z"},
    };
    bool calibrated[3];
    for (int i = 0; i < 3; ++i) {
        const Compass &c = compasses[i];
        // NaN != 0 holds, so a value that is not a number counts as set.
        calibrated[i] = true;
        // Once one value is 0 the && skips the remaining lookups for that compass.
        for (const char *name : {c.devId, c.use, c.x, c.y, c.z})
            calibrated[i] = calibrated[i] && ReadDatabase::cachedValueOrZero(QLatin1String(name)) != 0.0f;
    }
    qDebug() << "isCompass1Calibrated :" << calibrated[0];
    qDebug() << "isCompass2Calibrated :" << calibrated[1];
    qDebug() << "isCompass3Calibrated :" << calibrated[2];
    return !calibrated[0] && !calibrated[1] && !calibrated[2];
}

bool SensorsComponent::accelSetupNeeded() const
{
    const float x = ReadDatabase::cachedValueOrZero(QLatin1String("INS_ACCOFFS_X"));
    const float y = ReadDatabase::cachedValueOrZero(QLatin1String("INS_ACCOFFS_Y"));
    const float z = ReadDatabase::cachedValueOrZero(QLatin1String("INS_ACCOFFS_Z"));
    qDebug() << "accelX :" << x;
    qDebug() << "accelY :" << y;
    qDebug() << "accelZ :" << z;
    // With offsets 0.02, 0 and -0.1 the answer is true, because y alone is 0. A NaN equals
    // nothing, so it counts as set here too.
    return x == 0.0f || y == 0.0f || z == 0.0f;
}

bool SensorsComponent::setupComplete() const
{
    if (compassSetupNeeded())
        return false;
    return !accelSetupNeeded();
}

QStringList SensorsComponent::setupParameterNames() const
{
    // These are the 18 names the two checks above read, so a parameter added to a check belongs
    // here as well.
    return {QStringLiteral("COMPASS_DEV_ID"), QStringLiteral("COMPASS_DEV_ID2"), QStringLiteral("COMPASS_DEV_ID3"),
            QStringLiteral("COMPASS_USE"),    QStringLiteral("COMPASS_USE2"),    QStringLiteral("COMPASS_USE3"),
            QStringLiteral("COMPASS_OFS_X"),  QStringLiteral("COMPASS_OFS_Y"),   QStringLiteral("COMPASS_OFS_Z"),
            QStringLiteral("COMPASS_OFS2_X"), QStringLiteral("COMPASS_OFS2_Y"),  QStringLiteral("COMPASS_OFS2_Z"),
            QStringLiteral("COMPASS_OFS3_X"), QStringLiteral("COMPASS_OFS3_Y"),  QStringLiteral("COMPASS_OFS3_Z"),
            QStringLiteral("INS_ACCOFFS_X"),  QStringLiteral("INS_ACCOFFS_Y"),   QStringLiteral("INS_ACCOFFS_Z")};
}
