#include "setup/safetycontroller.h"

#include "link/myserialport.h"
#include "setup/fieldcheck.h"


SafetyController::SafetyController(QObject *parent) : QObject(parent) {}

void SafetyController::writeParameter(const QString &name, float value)
{
    m_readDatabase.writeParameter(name, value);
}

void SafetyController::batteryFailSafeTriggers(const QString &prefix, int lowAction, int criticalAction,
                                               float lowVoltage, float criticalVoltage, float lowMah,
                                               float criticalMah)
{
    writeParameter(prefix + QStringLiteral("FS_LOW_ACT"), float(lowAction));
    writeParameter(prefix + QStringLiteral("FS_CRT_ACT"), float(criticalAction));
    writeParameter(prefix + QStringLiteral("LOW_VOLT"), lowVoltage);
    writeParameter(prefix + QStringLiteral("CRT_VOLT"), criticalVoltage);
    writeParameter(prefix + QStringLiteral("LOW_MAH"), lowMah);
    writeParameter(prefix + QStringLiteral("CRT_MAH"), criticalMah);
}

void SafetyController::battery1FailSafeTriggers(int lowAction, int criticalAction, float lowVoltage,
                                                float criticalVoltage, float lowMah, float criticalMah)
{
    batteryFailSafeTriggers(QStringLiteral("BATT_"), lowAction, criticalAction, lowVoltage, criticalVoltage, lowMah,
                            criticalMah);
}

void SafetyController::battery2FailSafeTriggers(int lowAction, int criticalAction, float lowVoltage,
                                                float criticalVoltage, float lowMah, float criticalMah)
{
    batteryFailSafeTriggers(QStringLiteral("BATT2_"), lowAction, criticalAction, lowVoltage, criticalVoltage, lowMah,
                            criticalMah);
}

void SafetyController::generalFailsafeTrigger(int gcsFailsafe, int index, float pwmValue)
{
    writeParameter(QStringLiteral("FS_GCS_ENABLE"), float(gcsFailsafe));
    writeParameter(QStringLiteral("FS_THR_ENABLE"), float(index));
    writeParameter(QStringLiteral("FS_THR_VALUE"), pwmValue);
}

void SafetyController::geoFence(float action, float radius, float maxAltitude)
{
    writeParameter(QStringLiteral("FENCE_ACTION"), action);
    writeParameter(QStringLiteral("FENCE_RADIUS"), radius);
    writeParameter(QStringLiteral("FENCE_ALT_MAX"), maxAltitude);
}

void SafetyController::returnCurrentAltitude() { writeParameter(QStringLiteral("RTL_ALT"), 0.0f); }
void SafetyController::returnSpecificAltitude(float altitude) { writeParameter(QStringLiteral("RTL_ALT"), altitude); }
void SafetyController::loiterHomeAbove(float time) { writeParameter(QStringLiteral("RTL_LOIT_TIME"), time); }
void SafetyController::landWithDescend(float speed) { writeParameter(QStringLiteral("LAND_SPEED"), speed); }
void SafetyController::finalLoiterAltitude(float altitude) { writeParameter(QStringLiteral("RTL_ALT_FINAL"), altitude); }

void SafetyController::getUpdatedSafetyController()
{
    // A threshold the vehicle never reported reads as 0, not as the one looked up before it.
    m_lowAction = ReadDatabase::cachedIntOrZero(QStringLiteral("BATT_FS_LOW_ACT"));
    m_criticalAction = ReadDatabase::cachedIntOrZero(QStringLiteral("BATT_FS_CRT_ACT"));
    m_lowVoltageThreshold = ReadDatabase::cachedValueOrZero(QStringLiteral("BATT_LOW_VOLT"));
    m_criticalVoltageThreshold = ReadDatabase::cachedValueOrZero(QStringLiteral("BATT_CRT_VOLT"));
    m_rcFailsafeEnable = ReadDatabase::cachedIntOrZero(QStringLiteral("FS_THR_ENABLE"));
    m_rcFailsafeThrottleValue = ReadDatabase::cachedIntOrZero(QStringLiteral("FS_THR_VALUE"));
    m_gcsFailsafeEnable = ReadDatabase::cachedIntOrZero(QStringLiteral("FS_GCS_ENABLE"));
}

int SafetyController::getSafetyStatus() const
{
    return MySerialPort::getInstance()->isSerialPortOpen() ? 1 : 0;
}

QString SafetyController::returnSettingsProblem(bool currentAltitude, const QString &altitude,
                                                const QString &loiterTime, const QString &landSpeed,
                                                const QString &finalAltitude)
{
    const auto within = fieldWithin;
    const auto missing = [](const QString &text) { return text.trimmed().isEmpty(); };
    if ((!currentAltitude && missing(altitude)) || missing(loiterTime) || missing(landSpeed) || missing(finalAltitude))
        return QStringLiteral("Please enter all input parameters");
    if (!currentAltitude && !within(altitude, 0, 8000))
        return QStringLiteral("Return Specific Altitude Value is Incorrect. Please enter value between 0 to 8000.");
    if (!within(loiterTime, 0, 60000))
        return QStringLiteral("Loiter Above Home Value is Incorrect. Please enter value between 0 to 60000.");
    if (!within(landSpeed, 30, 200))
        return QStringLiteral("Land with Descend speed value is incorrect. Please Enter the value between 30 to 200.");
    if (!within(finalAltitude, -1, 1000))
        return QStringLiteral("Final Loiter Altitude value is incorrect. Please Enter the value between -1 to 1000.");
    return QString();
}
