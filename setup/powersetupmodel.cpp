/*
 * Holds two sets of state for a setup page, editable positions and texts beside typed copies of
 * the vehicle's values, both filled from one PowerSetup controller. reload() refreshes the
 * controller, then the typed copies, then the editable fields. showPreset() overwrites five
 * editable fields and leaves the typed copies alone, so the two sets may differ until the next
 * reload(). refreshReadings() updates voltage and current apart from both.
 */
#include "setup/powersetupmodel.h"

#include "base/fieldcheck.h"
#include "base/propertyassign.h"
#include "setup/powersetup.h"

#include <QVariantMap>

namespace {

// Six digits: what a 32-bit parameter holds, without its binary tail.
constexpr int kParameterDigits = 6;

} // namespace

PowerSetupModel::PowerSetupModel(QObject *parent) : PowerSetupModel(*PowerSetup::getInstance(), parent) {}

// Keeps a reference, so the controller must outlive the model.
PowerSetupModel::PowerSetupModel(PowerSetup &power, QObject *parent) : QObject(parent), m_power(power) {}

void PowerSetupModel::setMonitorPosition(int position)
{
    assignProperty(this, m_monitorPosition, position, &PowerSetupModel::monitorPositionChanged);
}

void PowerSetupModel::setSensorPosition(int position)
{
    assignProperty(this, m_sensorPosition, position, &PowerSetupModel::sensorPositionChanged);
}

void PowerSetupModel::setCurrentPinPosition(int position)
{
    assignProperty(this, m_currentPinPosition, position, &PowerSetupModel::currentPinPositionChanged);
}

void PowerSetupModel::setVoltagePinPosition(int position)
{
    assignProperty(this, m_voltagePinPosition, position, &PowerSetupModel::voltagePinPositionChanged);
}

// The text is stored as given, without parsing or a range check; m_capacityMah keeps the reloaded
// value whatever is typed here.
void PowerSetupModel::setCapacityText(const QString &text)
{
    assignProperty(this, m_capacityText, text, &PowerSetupModel::capacityTextChanged);
}

void PowerSetupModel::setArmingVoltageText(const QString &text)
{
    assignProperty(this, m_armingVoltageText, text, &PowerSetupModel::armingVoltageTextChanged);
}

void PowerSetupModel::setVoltageMultiplierText(const QString &text)
{
    assignProperty(this, m_voltageMultiplierText, text, &PowerSetupModel::voltageMultiplierTextChanged);
}

void PowerSetupModel::setAmpsPerVoltText(const QString &text)
{
    assignProperty(this, m_ampsPerVoltText, text, &PowerSetupModel::ampsPerVoltTextChanged);
}

void PowerSetupModel::setAmpsOffsetText(const QString &text)
{
    assignProperty(this, m_ampsOffsetText, text, &PowerSetupModel::ampsOffsetTextChanged);
}

void PowerSetupModel::reload()
{
    // Must come first: the getters below read the controller, which would otherwise still hold its
    // earlier values.
    m_power.getUpdatedPowerSetupValues();
    assignProperty(this, m_capacityMah, m_power.getBatteryCapacityInPowerSetup(), &PowerSetupModel::capacityMahChanged);
    assignProperty(this, m_armingVoltageVolts, m_power.getBatteryMinArmingVoltageInPowerSetup(),
           &PowerSetupModel::armingVoltageVoltsChanged);
    assignProperty(this, m_voltageMultiplier, m_power.getVoltageMultiplierInPowerSetup(),
           &PowerSetupModel::voltageMultiplierChanged);
    assignProperty(this, m_ampsPerVolt, m_power.getAmpsPerVoltsInPowerSetup(), &PowerSetupModel::ampsPerVoltChanged);
    assignProperty(this, m_ampsOffsetVolts, m_power.getAmpsOffsetInPowerSetup(), &PowerSetupModel::ampsOffsetVoltsChanged);

    setMonitorPosition(m_power.getBatteryMonitorIndexInPowerSetup());
    // The texts are formatted from the typed members, so those have to be assigned before this
    // point.
    setCapacityText(QString::number(m_capacityMah));
    // A 32-bit 0.1 widened to double is about 0.10000000149; the digit limit keeps that tail out
    // of the field.
    setArmingVoltageText(fieldText(m_armingVoltageVolts, kParameterDigits));
    setSensorPosition(m_power.getPowerSensorInPowerSetup());
    setCurrentPinPosition(m_power.getCurrentPinInPowerSetup());
    setVoltagePinPosition(m_power.getVoltagePinInPowerSetup());
    setVoltageMultiplierText(fieldText(m_voltageMultiplier, kParameterDigits));
    setAmpsPerVoltText(fieldText(m_ampsPerVolt, kParameterDigits));
    setAmpsOffsetText(fieldText(m_ampsOffsetVolts, kParameterDigits));
}

void PowerSetupModel::showPreset(int sensorPosition)
{
    const QVariantMap preset = PowerSetup::powerSensorPreset(sensorPosition);
    if (preset.isEmpty())
        return;
    // A preset has to carry all five keys: a missing one comes back as an invalid QVariant and
    // would be shown as 0. The sensor position itself is not set here.
    setVoltagePinPosition(preset.value(QStringLiteral("voltagePin")).toInt());
    setCurrentPinPosition(preset.value(QStringLiteral("currentPin")).toInt());
    setVoltageMultiplierText(fieldText(preset.value(QStringLiteral("voltageMultiplier")).toDouble()));
    setAmpsPerVoltText(fieldText(preset.value(QStringLiteral("ampsPerVolt")).toDouble()));
    setAmpsOffsetText(fieldText(preset.value(QStringLiteral("ampsOffset")).toDouble()));
}

void PowerSetupModel::refreshReadings()
{
    // Nothing here repeats by itself; the readings are as fresh as the last call.
    assignProperty(this, m_vehicleVoltageVolts, PowerSetup::vehicleVoltage(), &PowerSetupModel::vehicleVoltageChanged);
    assignProperty(this, m_vehicleCurrentAmps, PowerSetup::vehicleCurrent(), &PowerSetupModel::vehicleCurrentChanged);
}

QString PowerSetupModel::vehicleVoltageText() const
{
    return QString::number(m_vehicleVoltageVolts, 'f', 2) + QStringLiteral(" V");
}

QString PowerSetupModel::vehicleCurrentText() const
{
    // Covers the initial -1 too, so the text is right before the first refreshReadings(). A
    // measured 0 still shows as "0.00 A".
    if (m_vehicleCurrentAmps < 0)
        return tr("not measured");
    return QString::number(m_vehicleCurrentAmps, 'f', 2) + QStringLiteral(" A");
}
