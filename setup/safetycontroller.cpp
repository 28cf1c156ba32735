/*
 * Moves safety settings between the pages and the vehicle's parameters: failsafes, fence and
 * return to launch. The ...Settings() methods build maps from the parameter cache to fill a page,
 * the ...Problem() methods check its texts and return the first complaint or an empty string, and
 * the trigger methods write numbers. The writers check nothing themselves, so the matching check
 * has to come first. List positions are written as parameter values, which makes the order of the
 * label lists part of the contract. A last group works out a throttle threshold from PWM readings
 * with the RC off and on.
 */
#include "setup/safetycontroller.h"

#include "link/myserialport.h"
#include "link/vehicletypemanager.h"
#include "base/fieldcheck.h"
#include "setup/setflightparameters.h"

#include <cmath>


SafetyController::SafetyController(QObject *parent) : QObject(parent) {}

// The single way out for this class: the writers below all end here, and no result is returned to
// them.
void SafetyController::writeParameter(const QString &name, float value)
{
    m_readDatabase.writeParameter(name, value);
}

// The prefix picks the battery: "BATT2_" with "LOW_VOLT" gives BATT2_LOW_VOLT. The six parameters
// go out one by one, so they are separate writes and not one unit.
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

// Both choices are positions in their label lists, sent unchanged. With throttleFailsafeLabels(),
// index 3 is "Always Land" and writes FS_THR_ENABLE as 3.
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

// An altitude of 0 stands for returning at the current altitude, and returnSettings() reads it
// back that way. returnSpecificAltitude(0) therefore has the same effect.
void SafetyController::returnCurrentAltitude() { writeParameter(QStringLiteral("RTL_ALT"), 0.0f); }
void SafetyController::returnSpecificAltitude(float altitude) { writeParameter(QStringLiteral("RTL_ALT"), altitude); }
void SafetyController::loiterHomeAbove(float time) { writeParameter(QStringLiteral("RTL_LOIT_TIME"), time); }
void SafetyController::landWithDescend(float speed) { writeParameter(QStringLiteral("LAND_SPEED"), speed); }
void SafetyController::finalLoiterAltitude(float altitude) { writeParameter(QStringLiteral("RTL_ALT_FINAL"), altitude); }

QVariantMap SafetyController::returnSettings()
{
    const QString altitude = ReadDatabase::cachedValueText(QStringLiteral("RTL_ALT"));
    // Tests the text rather than a number, so an altitude that was never reported is not taken for
    // 0. "0" gives currentAltitude true and an empty altitude field; "1500" gives false and
    // "1500".
    const bool current = altitude == QLatin1String("0");
    return {{QStringLiteral("currentAltitude"), current},
            {QStringLiteral("altitude"), current ? QString() : altitude},
            {QStringLiteral("loiterTime"), ReadDatabase::cachedValueText(QStringLiteral("RTL_LOIT_TIME"))},
            {QStringLiteral("landSpeed"), ReadDatabase::cachedValueText(QStringLiteral("LAND_SPEED"))},
            {QStringLiteral("finalAltitude"), ReadDatabase::cachedValueText(QStringLiteral("RTL_ALT_FINAL"))},
            {QStringLiteral("rtlMode"), ReadDatabase::cachedValueText(QStringLiteral("Q_RTL_MODE"))}};
}

// The manager's type is compared with typeText() of each key, not with the key itself.
// returnSettings() includes rtlMode for other vehicle types too, so the page needs this answer to
// decide whether to show it.
bool SafetyController::offersRtlMode()
{
    const QString type = VehicleTypeManager::getInstance()->getVehicleType();
    return type == VehicleTypeManager::typeText(QStringLiteral("quadPlane"))
           || type == VehicleTypeManager::typeText(QStringLiteral("plane"));
}

// The range test comes first, so the whole-number test sees only text that passed it. "2" is
// accepted; "1.5" is refused because its floor is 1.
QString SafetyController::rtlModeProblem(const QString &mode)
{
    // The modes are a list: a fraction names none of them.
    if (!fieldWithin(mode, 0, 3) || std::floor(mode.trimmed().toDouble()) != mode.trimmed().toDouble())
        return QStringLiteral("Plesae enter mode value between 0 to 3");
    return QString();
}

// Copies the first battery's actions and voltages and the RC and ground station failsafes into
// members. The members do not follow the cache, so this has to be called again after parameters
// change.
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

// 1 while the serial port is open, else 0: the number safetyAppliedText() expects.
int SafetyController::getSafetyStatus() const
{
    return MySerialPort::getInstance()->isSerialPortOpen() ? 1 : 0;
}

// Returns the first problem only, with empty fields reported before wrong ranges. When the current
// altitude is chosen, the altitude text is ignored altogether, since returnCurrentAltitude() needs
// none.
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
    // The lower limit is -1 here, so a negative altitude is not refused outright as it is for the
    // return altitude.
    if (!within(finalAltitude, -1, 1000))
        return QStringLiteral("Final Loiter Altitude value is incorrect. Please Enter the value between -1 to 1000.");
    return QString();
}

// Gives list positions for the choices and plain texts for the numbers. A list's length is passed
// along with the parameter name, so adding or removing a label also changes which values count as
// a choice.
QVariantMap SafetyController::failsafeSettings()
{
    const auto choice = [](const char *name, const QStringList &labels) {
        return ReadDatabase::cachedChoice(QLatin1String(name), int(labels.size()));
    };
    const auto text = [](const char *name) { return ReadDatabase::cachedValueText(QLatin1String(name)); };
    // The second battery has no flag of its own; a cached BATT2_FS_LOW_ACT is taken as the sign
    // that the vehicle has one.
    return {{QStringLiteral("secondBattery"), !text("BATT2_FS_LOW_ACT").isEmpty()},
            {QStringLiteral("gcs"), choice("FS_GCS_ENABLE", gcsFailsafeLabels())},
            {QStringLiteral("throttle"), choice("FS_THR_ENABLE", throttleFailsafeLabels())},
            {QStringLiteral("throttlePwm"), text("FS_THR_VALUE")},
            {QStringLiteral("fenceAction"), choice("FENCE_ACTION", fenceActionLabels())},
            {QStringLiteral("fenceRadius"), text("FENCE_RADIUS")},
            {QStringLiteral("fenceAltitude"), text("FENCE_ALT_MAX")}};
}

QVariantMap SafetyController::batterySettings(int battery)
{
    // Another battery number gives an empty map, so a caller has to expect the keys to be absent.
    if (battery != 1 && battery != 2)
        return {};
    // The same prefixes as in battery1FailSafeTriggers() and battery2FailSafeTriggers(), so a page
    // reads back the parameters it writes.
    const QString prefix = battery == 1 ? QStringLiteral("BATT_") : QStringLiteral("BATT2_");
    const int actions = int(batteryActionLabels().size());
    const auto text = [&](const char *name) { return ReadDatabase::cachedValueText(prefix + QLatin1String(name)); };
    return {{QStringLiteral("lowAction"), ReadDatabase::cachedChoice(prefix + QStringLiteral("FS_LOW_ACT"), actions)},
            {QStringLiteral("criticalAction"),
             ReadDatabase::cachedChoice(prefix + QStringLiteral("FS_CRT_ACT"), actions)},
            {QStringLiteral("lowVoltage"), text("LOW_VOLT")},
            {QStringLiteral("criticalVoltage"), text("CRT_VOLT")},
            {QStringLiteral("lowMah"), text("LOW_MAH")},
            {QStringLiteral("criticalMah"), text("CRT_MAH")}};
}

int SafetyController::throttleChannel()
{
    // Falls back to channel 3 when the map is not in the cache. A zero default, as used for the
    // thresholds, would name no channel. The result counts from 1.
    return ReadDatabase::cachedTruncated(QStringLiteral("RCMAP_THROTTLE")).value_or(3);
}

// A label's position is the value of BATT_FS_LOW_ACT and BATT_FS_CRT_ACT: "RTL" is 2, "Terminate"
// is 5. Reordering the list or inserting a label would change what is sent to the vehicle.
QStringList SafetyController::batteryActionLabels()
{
    return {QStringLiteral("None"), QStringLiteral("LAND"), QStringLiteral("RTL"), QStringLiteral("SmartRTL or RTL"),
            QStringLiteral("SmartRTL or Land"), QStringLiteral("Terminate")};
}

// Positions are FS_GCS_ENABLE values, from 0 for "Disable" to 4 for the last entry.
QStringList SafetyController::gcsFailsafeLabels()
{
    return {QStringLiteral("Disable"), QStringLiteral("Enabled always RTL"),
            QStringLiteral("Enable continue mission in auto mode"), QStringLiteral("Enabled always SmartRTL of RTL"),
            QStringLiteral("Enabled always SmartRTL of Land")};
}

// Positions are FS_THR_ENABLE values, so "Continue with mission in auto mode" is sent as 2.
QStringList SafetyController::throttleFailsafeLabels()
{
    return {QStringLiteral("Disable"), QStringLiteral("Always RTL"), QStringLiteral("Continue with mission in auto mode"),
            QStringLiteral("Always Land")};
}

// The fence page's list: both pages write the same FENCE_ACTION.
QStringList SafetyController::fenceActionLabels()
{
    return SetFlightParameters::fenceActionLabels();
}

namespace {

// These limits serve both the check of a typed threshold and the proposed one. The message in
// failsafeTriggerProblem() spells the numbers out and has to be changed with them.
constexpr int kThrottleThresholdMin = 925;
constexpr int kThrottleThresholdMax = 1100;
// Least distance in PWM between a proposed threshold and each of the two readings.
constexpr int kThrottleThresholdMargin = 10;

bool blank(const QString &text) { return text.trimmed().isEmpty(); }
double number(const QString &text) { return text.trimmed().toDouble(); }

} // namespace

// Checks in three stages: empty fields, each range, then low against critical. The battery
// argument is a name used in the messages and selects nothing.
QString SafetyController::batteryFailsafeProblem(const QString &battery, const QString &lowVoltage,
                                                 const QString &criticalVoltage, const QString &lowMah,
                                                 const QString &criticalMah)
{
    if (blank(lowVoltage) || blank(criticalVoltage) || blank(lowMah) || blank(criticalMah))
        return QStringLiteral("Please enter all input parameters");
    // The rows are tested in this order, so the first wrong field in it is the one named. The
    // references point at the arguments and are valid only during this call.
    const struct { const QString &text; const char *field; double high; const char *unit; } fields[] = {
        {lowVoltage, "Low Voltage Threshold", 100, "V"},
        {criticalVoltage, "Critical Voltage Threshold", 100, "V"},
        {lowMah, "Low mAh Threshold", 1000000, "mAh"},
        {criticalMah, "Critical mAh Threshold", 1000000, "mAh"},
    };
    for (const auto &f : fields) {
        // The four texts are filled in together, so a percent sign inside the battery name is not
        // taken for a placeholder. A bad first row reads "Low Voltage Threshold of ... between 0
        // to 100 V."
        if (!fieldWithin(f.text, 0, f.high))
            return QStringLiteral("%1 of %2 is incorrect. Please enter the value between 0 to %3 %4.")
                .arg(QLatin1String(f.field), battery, QString::number(f.high, 'f', 0), QLatin1String(f.unit));
    }
    const double low = number(lowVoltage), critical = number(criticalVoltage);
    // The comparison applies only when both thresholds are above 0. Low 14.4 with critical 14.0
    // passes, 14.4 with 14.4 is refused, and low 0 with critical 13 passes.
    if (low > 0 && critical > 0 && critical >= low)
        return QStringLiteral("Critical Voltage Threshold of %1 must be below its Low Voltage Threshold.").arg(battery);
    const double lowCapacity = number(lowMah), criticalCapacity = number(criticalMah);
    // The same rule for capacity: low 1500 with critical 1000 passes, low 1000 with critical 1000
    // does not.
    if (lowCapacity > 0 && criticalCapacity > 0 && criticalCapacity >= lowCapacity)
        return QStringLiteral("Critical mAh Threshold of %1 must be below its Low mAh Threshold.").arg(battery);
    return QString();
}

QString SafetyController::failsafeTriggerProblem(const QString &pwmThreshold)
{
    // Kept apart from the range test so that an empty field gets the request for input instead of
    // the range message.
    if (blank(pwmThreshold))
        return QStringLiteral("Please enter all input parameters");
    if (!fieldWithin(pwmThreshold, kThrottleThresholdMin, kThrottleThresholdMax))
        return QStringLiteral("The values for PWM Threshold is incorrect. Please enter the values between 925 to 1100.");
    return QString();
}

// Covers the two numbers only; the fence action comes from a list and has no text to check.
QString SafetyController::geoFenceProblem(const QString &radius, const QString &maxAltitude)
{
    if (blank(radius) || blank(maxAltitude))
        return QStringLiteral("Please enter all input parameters");
    if (!fieldWithin(radius, 30, 10000))
        return QStringLiteral("Fence Radius value is incorrect. Please enter the value between 30 to 10000 m.");
    if (!fieldWithin(maxAltitude, 10, 1000))
        return QStringLiteral("Fence Maximum Altitude value is incorrect. Please enter the value between 10 to 1000 m.");
    return QString();
}

QString SafetyController::safetyAppliedText(int safetyStatus)
{
    // Any status other than 1 counts as not applied.
    return safetyStatus == 1 ? QStringLiteral("Safety Changes has been applied")
                             : QStringLiteral("Safety Changes not applied");
}

QString SafetyController::rcOffPrompt()
{
    return QStringLiteral("Please turn off your RC. Then press ok.");
}

// Second step of the dialogue, shown once the reading with the RC off is known. That reading is
// needed again later, together with the one taken with the RC on.
QString SafetyController::rcOnPrompt(int offPwm)
{
    return QStringLiteral("RC turn off PWM is ") + QString::number(offPwm)
           + QStringLiteral("\nPlease turn on the RC to trim the on-off range of RC.");
}

// Proposes the middle between the two readings, held within the allowed thresholds, or -1 when it
// lies too close to either. Off 900 and on 1100 give 1000. Off 875 and on 1900 have their middle
// at 1387, which is cut to 1100.
int SafetyController::proposedThrottleThreshold(int offPwm, int onPwm)
{
    const int halfway = offPwm + (onPwm - offPwm) / 2;
    const int proposed = qBound(kThrottleThresholdMin, halfway, kThrottleThresholdMax);
    // Measured after the limits are applied, because they can push the value towards or past a
    // reading: off 1095 and on 1900 are cut to 1100, only 5 above off, and give -1. Readings less
    // than 20 apart, or with on below off, always fail.
    if (proposed - offPwm < kThrottleThresholdMargin || onPwm - proposed < kThrottleThresholdMargin)
        return -1;
    return proposed;
}

QString SafetyController::throttleThresholdAnswer(int offPwm, int onPwm)
{
    const int proposed = proposedThrottleThreshold(offPwm, onPwm);
    // A valid proposal is at least 925, so a negative number can only mean that there is none.
    // This method only words the answer; it writes no parameter.
    if (proposed < 0)
        return QStringLiteral("please set appropriate RC PWM on value");
    return QStringLiteral("RC turn on PWM is %1. PWM Threshold %2 is entered; press Apply to send it.")
        .arg(onPwm)
        .arg(proposed);
}
