/*
 * Holds the battery-monitor settings between the page and the vehicle. The setters store a value
 * and write the matching parameter; getUpdatedPowerSetupValues() goes the other way, filling the
 * same members from the parameter cache and working out which sensor preset the scales belong to.
 * List positions become pins and presets through the tables below, so table order and label order
 * must agree. settingsProblem() judges the typed texts, applySettings() writes the numbers, and
 * the two scale calibrations derive a new scale from a measured value and the vehicle's own
 * reading.
 */
#include "setup/powersetup.h"

#include "link/mavlinkadapter.h"
#include "link/uiupdater.h"
#include "base/fieldcheck.h"

#include <QDebug>
#include <cmath>

namespace {

// Pin numbers by list position, in the order of currentPinLabels(): position 2, "CubeOrange_PM2",
// is pin 4. A new pin needs its label at the same place.
constexpr int kCurrentPins[] = {-1, 3, 4, 14, 15, 17, 101, 1};
// The same for voltagePinLabels(); the two lists differ in length and order, so a position in one
// means nothing in the other.
constexpr int kVoltagePins[] = {-1, 2, 13, 14, 16, 100, 0};

// Pins are floats here because parameters are written as floats; the members take them back as
// int.
struct PowerSensorPreset
{
    float voltagePin, currentPin, voltageMultiplier, ampsPerVolt, ampsOffset;
};

// The row number is the position in powerSensorLabels(), and the row count is the position of
// "Other". getUpdatedPowerSetupValues() repeats these scales as literals to recognise a preset, so
// a change here has to be made there too.
constexpr PowerSensorPreset kPresets[] = {
    {2, 3, 10.1f, 17.0f, 0.0f},     // Power Module 90A
    {2, 3, 12.02f, 39.877f, 0.0f},  // Power Module HV
    {2, 3, 12.02f, 17.0f, 0.0f},    // 3DR Iris
    {2, 3, 11.0f, 37.8788f, 0.33f}, // Blue Robotics PSMR2
};

// Turns a pin back into its list position. A value outside the table gives 0, which both pin lists
// show as "Disable".
template <size_t N>
int positionOf(const int (&table)[N], int value)
{
    for (size_t i = 0; i < N; ++i) {
        if (table[i] == value)
            return int(i);
    }
    return 0;
}

} // namespace

void startEscCalibrationIfIdle()
{
    // A parameter that was not reported also reads as 0 and so counts as idle. Any other value
    // blocks the write, which keeps repeated calls from the acknowledgement handler from sending
    // it again once the cache holds 3.
    const int value = ReadDatabase::cachedIntOrZero(QStringLiteral("ESC_CALIBRATION"));
    qDebug() << "esc calibration :" << value;
    if (value == 0)
        MavlinkAdapter::getInstance()->sendMavlinkMessage(QStringLiteral("ESC_CALIBRATION"), 3.0f, 0);
}

PowerSetup::PowerSetup(QObject *parent) : QObject(parent) {}

PowerSetup *PowerSetup::getInstance()
{
    // Created on the first call and kept until the program ends; nothing here deletes it.
    static PowerSetup *instance = new PowerSetup();
    return instance;
}

void PowerSetup::writeParameter(const char *name, float value)
{
    const QString id = QString::fromLatin1(name);
    m_readDatabase.writeParameter(id, value);
}

// Position 1 is written as 3 and position 2 as 4, while 0 stays 0.
void PowerSetup::setBatteryMonitor(int position)
{
    // Positions after "Disabled" skip the monitor types 1 and 2.
    m_battaryMonitor = position > 0 ? position + 2 : position;
    writeParameter("BATT_MONITOR", float(m_battaryMonitor));
}

// Undoes the shift of setBatteryMonitor(): a monitor value of 4 is list position 2, and 0 or less
// is "Disabled".
int PowerSetup::getBatteryMonitorIndexInPowerSetup() const
{
    return m_battaryMonitor <= 0 ? 0 : m_battaryMonitor - 2;
}

void PowerSetup::setBatteryCapacity(int capacity)
{
    m_battaryCapacity = capacity;
    writeParameter("BATT_CAPACITY", float(m_battaryCapacity));
}

void PowerSetup::sendMinimumArmingVoltage(float voltage)
{
    m_minArmingVoltage = voltage;
    writeParameter("BATT_ARM_VOLT", float(m_minArmingVoltage));
}

void PowerSetup::setCurrentPinInPowerSetup(int position)
{
    // A position outside the table leaves the held pin as it was, and that pin is then written
    // again.
    if (position >= 0 && position < int(sizeof(kCurrentPins) / sizeof(kCurrentPins[0])))
        m_currentPin = kCurrentPins[position];
    writeParameter("BATT_CURR_PIN", float(m_currentPin));
}

int PowerSetup::getCurrentPinInPowerSetup() const
{
    return positionOf(kCurrentPins, m_currentPin);
}

void PowerSetup::setVoltagePinInPowerSetup(int position)
{
    if (position >= 0 && position < int(sizeof(kVoltagePins) / sizeof(kVoltagePins[0])))
        m_voltagePin = kVoltagePins[position];
    writeParameter("BATT_VOLT_PIN", float(m_voltagePin));
}

int PowerSetup::getVoltagePinInPowerSetup() const
{
    return positionOf(kVoltagePins, m_voltagePin);
}

void PowerSetup::setAmpsOffsetInPowerSetup(double offset)
{
    m_ampsOffset = offset;
    writeParameter("BATT_AMP_OFFSET", float(m_ampsOffset));
}

void PowerSetup::setVoltageMultiplierInPowerSetup(double multiplier)
{
    m_voltageMultiplier = multiplier;
    writeParameter("BATT_VOLT_MULT", float(m_voltageMultiplier));
}

void PowerSetup::setAmpsPerVoltsInPowerSetup(double ampsPerVolt)
{
    m_ampsPerVolts = ampsPerVolt;
    writeParameter("BATT_AMP_PERVLT", float(m_ampsPerVolts));
}

// Applies a preset as a unit: both pins and all three scales are stored and written, so the
// getters agree with what was sent without a reload. A position that equals no row number, such as
// 4 or 1.5, changes and writes nothing.
void PowerSetup::setPowerSensor(float position)
{
    for (int i = 0; i < int(sizeof(kPresets) / sizeof(kPresets[0])); ++i) {
        if (position != float(i))
            continue;
        const PowerSensorPreset &p = kPresets[i];
        m_voltagePin = int(p.voltagePin);
        writeParameter("BATT_VOLT_PIN", p.voltagePin);
        m_currentPin = int(p.currentPin);
        writeParameter("BATT_CURR_PIN", p.currentPin);
        m_voltageMultiplier = p.voltageMultiplier;
        writeParameter("BATT_VOLT_MULT", p.voltageMultiplier);
        m_ampsPerVolts = p.ampsPerVolt;
        writeParameter("BATT_AMP_PERVLT", p.ampsPerVolt);
        m_ampsOffset = p.ampsOffset;
        writeParameter("BATT_AMP_OFFSET", p.ampsOffset);
        return;
    }
}

void PowerSetup::getUpdatedPowerSetupValues()
{
    // A parameter the vehicle never reported reads as 0, not as the one looked up before it.
    auto value = [](const char *name) {
        const float v = ReadDatabase::cachedValueOrZero(QLatin1String(name));
        qDebug() << name << v;
        return v;
    };
    auto intValue = [](const char *name) {
        const int v = ReadDatabase::cachedIntOrZero(QLatin1String(name));
        qDebug() << name << v;
        return v;
    };
    m_battaryMonitor = intValue("BATT_MONITOR");
    // Has to follow the line above, because the getter computes the position from
    // m_battaryMonitor. applySettings() later compares against this value.
    m_loadedMonitorPosition = getBatteryMonitorIndexInPowerSetup();
    m_battaryCapacity = intValue("BATT_CAPACITY");
    m_minArmingVoltage = value("BATT_ARM_VOLT");
    const float ampsPerVolt = value("BATT_AMP_PERVLT");
    const float multiplier = value("BATT_VOLT_MULT");
    const float offset = value("BATT_AMP_OFFSET");
    m_ampsPerVolts = ampsPerVolt;
    m_voltageMultiplier = multiplier;
    m_ampsOffset = offset;
    m_currentPin = intValue("BATT_CURR_PIN");
    m_voltagePin = intValue("BATT_VOLT_PIN");

    // Exact comparison works because a preset is written from the same single-precision constants.
    // The f suffixes matter: 10.1f widened to double is not equal to 10.1. An amps-per-volt of 17
    // fits two presets, so the multiplier decides: 10.1 gives position 0 and 12.02 gives 2. Pins
    // take no part, and scales that fit no preset give 4, "Other".
    const float V = multiplier, A = ampsPerVolt, O = offset;
    if (A == 17.0f && V == 10.1f)
        m_powerSensorIndex = 0;
    else if (V == 12.02f && A == 39.877f)
        m_powerSensorIndex = 1;
    else if (A == 17.0f && V == 12.02f)
        m_powerSensorIndex = 2;
    else if (V == 11.0f && A == 37.8788f && O == 0.33f)
        m_powerSensorIndex = 3;
    else
        m_powerSensorIndex = 4;
}

bool PowerSetup::isCustomSensor(int sensorPosition)
{
    // With four presets this is position 4; a negative position is not custom either.
    return sensorPosition == int(sizeof(kPresets) / sizeof(kPresets[0]));
}

bool PowerSetup::applySettings(int monitorPosition, int capacity, double armingVoltage, int sensorPosition,
                               int currentPinPosition, int voltagePinPosition, double voltageMultiplier,
                               double ampsPerVolt, double ampsOffset)
{
    // The setters leave m_loadedMonitorPosition alone, so applying the same changed monitor twice
    // reports a change both times, until the values are loaded again.
    const bool monitorChanged = monitorPosition != m_loadedMonitorPosition;
    setBatteryMonitor(monitorPosition);
    setBatteryCapacity(capacity);
    sendMinimumArmingVoltage(float(armingVoltage));
    // For a preset the typed pins and scales are ignored. A sensor position of -1 also takes this
    // branch, where setPowerSensor() finds no row and writes nothing.
    if (!isCustomSensor(sensorPosition)) {
        setPowerSensor(float(sensorPosition));
    } else {
        setCurrentPinInPowerSetup(currentPinPosition);
        setVoltagePinInPowerSetup(voltagePinPosition);
        setVoltageMultiplierInPowerSetup(voltageMultiplier);
        setAmpsPerVoltsInPowerSetup(ampsPerVolt);
        setAmpsOffsetInPowerSetup(ampsOffset);
    }
    return monitorChanged;
}

void PowerSetup::calibrateEsc()
{
    startEscCalibrationIfIdle();
}

QStringList PowerSetup::batteryMonitorLabels()
{
    // Position 1 stands for monitor value 3, and each later entry for the next value up to 12, so
    // an entry inserted in the middle would shift the codes of those after it.
    return {QStringLiteral("Disabled"), QStringLiteral("Analog Voltage only"), QStringLiteral("Analog V and I"),
            QStringLiteral("Solo"), QStringLiteral("Bebop"), QStringLiteral("SMBus-Maxell"),
            QStringLiteral("UAVCAN-BatteryInfo"), QStringLiteral("BLHeil ESC"), QStringLiteral("SumOfFollowing"),
            QStringLiteral("FuelFlow"), QStringLiteral("FuelLevelPWM")};
}

QStringList PowerSetup::currentPinLabels()
{
    return {QStringLiteral("Disable"), QStringLiteral("Px/PxR/Navio2/Px2_PM1"), QStringLiteral("CubeOrange_PM2"),
            QStringLiteral("pixhwak2_PM2"), QStringLiteral("CubeOrange"), QStringLiteral("Durandal"),
            QStringLiteral("Px4-v1"), QStringLiteral("Default")};
}

QStringList PowerSetup::voltagePinLabels()
{
    return {QStringLiteral("Disable"), QStringLiteral("Px/PxR/Navio2/Px2_PM1"), QStringLiteral("Px2_PM2/CubeO_PM2"),
            QStringLiteral("CubeOrange"), QStringLiteral("Durandal"), QStringLiteral("Px4-v1"),
            QStringLiteral("Default")};
}

QStringList PowerSetup::powerSensorLabels()
{
    // "Other" must stay last, right after the presets, because isCustomSensor() recognises it by
    // the number of presets.
    return {QStringLiteral("Power Module 90A"), QStringLiteral("Power Module HV"), QStringLiteral("3DR Iris"),
            QStringLiteral("Blue Robotics PSMR2"), QStringLiteral("Other")};
}

// Pins come back as list positions, not pin numbers: voltage pin 2 and current pin 3 both give
// position 1 in their own lists.
QVariantMap PowerSetup::powerSensorPreset(int position)
{
    if (position < 0 || position >= int(sizeof(kPresets) / sizeof(kPresets[0])))
        return {};
    const PowerSensorPreset &p = kPresets[position];
    // Six digits: the preset's single-precision constants without their binary tail.
    const auto shown = [](float v) { return QString::number(double(v), 'g', 6).toDouble(); };
    return {{QStringLiteral("voltagePin"), positionOf(kVoltagePins, int(p.voltagePin))},
            {QStringLiteral("currentPin"), positionOf(kCurrentPins, int(p.currentPin))},
            {QStringLiteral("voltageMultiplier"), shown(p.voltageMultiplier)},
            {QStringLiteral("ampsPerVolt"), shown(p.ampsPerVolt)},
            {QStringLiteral("ampsOffset"), shown(p.ampsOffset)}};
}

QString PowerSetup::settingsProblem(const QString &capacity, const QString &minimumArmingVoltage,
                                    const QString &voltageMultiplier, const QString &ampsPerVolt,
                                    const QString &ampsOffset, int monitorPosition)
{
    // The text members are references to the arguments, so the table is valid just for this call.
    const struct { const QString &text; const char *field; double low, high; const char *unit; } fields[] = {
        {capacity, "Battery Capacity", 0, 1000000, " mAh"},
        {minimumArmingVoltage, "Minimum Arming Voltage", 0, 100, " V"},
        {voltageMultiplier, "Voltage Multiplier", 0, 100, ""},
        {ampsPerVolt, "Amps per Volt", 0, 1000, " A/V"},
        {ampsOffset, "Amps Offset", -5, 5, " V"},
    };
    // Blank fields are looked for in a pass of their own, so an empty last field is reported ahead
    // of a wrong first one.
    for (const auto &f : fields) {
        if (f.text.trimmed().isEmpty())
            return QStringLiteral("Please enter all input parameters");
    }
    // The first field out of range decides the message, for example "between -5 to 5 V" for the
    // offset. The upper limit is formatted with 'f' because the default format would show 1000000
    // as 1e+06.
    for (const auto &f : fields) {
        if (!fieldWithin(f.text, f.low, f.high))
            return QStringLiteral("%1 value is incorrect. Please enter the value between %2 to %3%4.")
                .arg(QLatin1String(f.field), QString::number(f.low), QString::number(f.high, 'f', 0),
                     QLatin1String(f.unit));
    }
    if (monitorPosition < 0)
        return tr("Please choose the battery monitor.");
    return QString();
}

double PowerSetup::vehicleVoltage()
{
    return UIUpdater::getInstance()->getSystemBatteryVoltage();
}

double PowerSetup::vehicleCurrent()
{
    // BATTERY_STATUS carries centiamperes, -1 when the battery's current is not measured.
    const int centiamperes = UIUpdater::getInstance()->getBatteryCurrentValue();
    // A reading of 1250 becomes 12.5 A. Any negative reading becomes exactly -1, and zero stays a
    // valid measurement.
    return centiamperes < 0 ? -1.0 : centiamperes / 100.0;
}

namespace {

// The vehicle's reading is the sensor's output times the scale it holds, so the scale that gives
// the measured value is the held one times measured over reported.
double rescaled(double held, double measured, double reported)
{
    // With a held scale of 10, 12.6 measured and 12 reported, the result is 10.5. Callers must
    // rule out a reported value of zero first; the rounding to six digits keeps the value that is
    // sent and shown short.
    return QString::number(held * measured / reported, 'g', 6).toDouble();
}

bool positiveNumber(const QString &text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok && value > 0 && std::isfinite(value);
}

} // namespace

QString PowerSetup::calibrateVoltageMultiplier(const QString &measuredVoltage)
{
    if (!positiveNumber(measuredVoltage))
        return QStringLiteral("Please enter measured voltage value.");
    const double reported = vehicleVoltage();
    const double held = ReadDatabase::cachedValueOrZero(QStringLiteral("BATT_VOLT_MULT"));
    // A reported voltage of 0 would be a divisor, and a held multiplier of 0, as for an unreported
    // parameter, would make every result 0. The negated form also stops nan.
    if (!(reported > 0) || !(held > 0))
        return QStringLiteral("Please check vehicle voltage and voltage multiplier value.");
    const double multiplier = rescaled(held, measuredVoltage.trimmed().toDouble(), reported);
    if (multiplier > 100) // beyond what the page itself accepts: the reading is wrong
        return QStringLiteral("Please check vehicle voltage and voltage multiplier value.");
    // Reached after all checks have passed, so a refused calibration leaves both the member and
    // the vehicle's parameter unchanged.
    setVoltageMultiplierInPowerSetup(multiplier);
    return QStringLiteral("Voltage multiplier %1 is sent to the vehicle.").arg(multiplier);
}

QString PowerSetup::calibrateAmpsPerVolt(const QString &measuredCurrent)
{
    if (!positiveNumber(measuredCurrent))
        return QStringLiteral("Please enter measured current value.");
    // This is -1 when the vehicle measures no current, so the check below ends the calibration
    // with a message.
    const double reported = vehicleCurrent();
    const double held = ReadDatabase::cachedValueOrZero(QStringLiteral("BATT_AMP_PERVLT"));
    if (!(reported > 0) || !(held > 0))
        return QStringLiteral("Please check vehicle current and amps per volt value.");
    const double ampsPerVolt = rescaled(held, measuredCurrent.trimmed().toDouble(), reported);
    // The same upper limit as settingsProblem() sets for this field. Holding 17 with 10 A measured
    // and 8.5 A reported gives 20, well within it.
    if (ampsPerVolt > 1000)
        return QStringLiteral("Please check vehicle current and amps per volt value.");
    setAmpsPerVoltsInPowerSetup(ampsPerVolt);
    return QStringLiteral("Amps per volt %1 is sent to the vehicle.").arg(ampsPerVolt);
}
