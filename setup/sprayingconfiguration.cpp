/*
 * Writes the crop-sprayer parameters to the vehicle, answers the configuration page's questions
 * about them, and sends the direct messages that switch the sprayer. The parameter setters pass
 * through writeParameter, while the plan's pump speed and rate go through MavlinkAdapter and are
 * also kept in members. The page's checks and displayed values both look up kFieldRules by field
 * number. The optimise switch has two halves, a status kept here and an override derived from it,
 * so the status has to be set before the override goes out.
 */
#include "setup/sprayingconfiguration.h"

#include "link/mavlinkadapter.h"
#include "link/mavlinksend.h"
#include "link/myserialport.h"
#include "setup/cameragimbalsettings.h"
#include "base/fieldcheck.h"

#include <QDebug>
#include <cmath>
#include <cstring>

namespace {

// Shared by the controller's three direct senders.
MavlinkSequenceTable s_sprayingTable;

constexpr uint16_t kDoSetServo = 183; // MAV_CMD_DO_SET_SERVO

struct FieldRule
{
    const char *parameter;
    FieldRange range;
};

// Indexed by SprayingConfiguration::Field.
const FieldRule kFieldRules[] = {
    {"BRD_PWM_COUNT", {0, 8, "Please enter BRD PWM Count between 0 to 8"}},
    {"SPRAY_ENABLE", {0, 1, nullptr}},
    {"SERVO9_FUNCTION", {0, 130, "Please enter servo9 function value between 0 to 130"}},
    {"SERVO9_MIN", {500, 2200, "Please enter minimumServoPWM value between 500 to 2200"}},
    {"SERVO9_MAX", {800, 2200, "Please enter maximumServoPWM value between 800 to 2200"}},
    {"SERVO10_FUNCTION", {0, 130, "Please enter servo10 function value between 0 to 130"}},
    {"SERVO10_MIN", {500, 2200, "Please enter minimumServo2PWM value between 500 to 2200"}},
    {"SERVO10_MAX", {800, 2200, "Please enter maximumServo2PWM value between 800 to 2200"}},
    {"RC3_OPTION", {0, 102, "Please enter RC Switch value between 0 to 102"}},
};
// The assertion catches a missing or extra row but not two swapped ones: the order must still
// follow the enum, since ruleOf indexes with the field number. The setters repeat the same
// parameter names, so a renamed parameter changes in both places.
static_assert(sizeof kFieldRules / sizeof kFieldRules[0] == SprayingConfiguration::FieldCount,
              "one rule per page field");

// The field number arrives as a plain int, so both ends are checked before it becomes an index.
// With nine fields, 0 to 8 give a row; -1 and 9 (FieldCount itself) give null, which callers must
// test.
const FieldRule *ruleOf(int field)
{
    if (field < 0 || field >= SprayingConfiguration::FieldCount) {
        qDebug() << "SprayingConfiguration: no page field" << field;
        return nullptr;
    }
    return &kFieldRules[field];
}

} // namespace

SprayingConfiguration::SprayingConfiguration(QObject *parent) : QObject(parent) {}

SprayingConfiguration *SprayingConfiguration::getInstance()
{
    static SprayingConfiguration *instance = new SprayingConfiguration();
    return instance;
}

void SprayingConfiguration::writeParameter(const char *name, float value)
{
    const QString id = QString::fromLatin1(name);
    m_readDatabase.writeParameter(id, value);
    qDebug() << (QStringLiteral(" Set ") + id + QStringLiteral(" To ")) << value;
}

void SprayingConfiguration::setParamToEnableSpray(float value) { writeParameter("SPRAY_ENABLE", value); }

void SprayingConfiguration::setServoAuxConnectedToSprayingPump(float value)
{
    writeParameter("SERVO9_FUNCTION", value);
    // Converting a float outside int's range is undefined in C++, so NaN, infinities and
    // magnitudes from 1e9 up are stored as -1. Other values lose their fraction: 22.7 becomes 22.
    // The member follows the value asked for, not an answer from the vehicle.
    m_pumpServoFunction = std::isfinite(value) && std::fabs(value) < 1e9f ? static_cast<int>(value) : -1;
}

void SprayingConfiguration::setServoAsPump(float value) { setServoAuxConnectedToSprayingPump(value); }
void SprayingConfiguration::setServoAsSprayingPumpMinValue(float value) { writeParameter("SERVO9_MIN", value); }
void SprayingConfiguration::setServoAsSprayingPumpMaxValue(float value) { writeParameter("SERVO9_MAX", value); }
void SprayingConfiguration::setServoAsSprayingPumpTrimValue(float value) { writeParameter("SERVO9_TRIM", value); }
void SprayingConfiguration::setServoAux2ConnectedToSprayingPump(float value) { writeParameter("SERVO10_FUNCTION", value); }
void SprayingConfiguration::setServoAsSpinner(float value) { setServoAux2ConnectedToSprayingPump(value); }
void SprayingConfiguration::setServoAsSprayingSpinnerMinValue(float value) { writeParameter("SERVO10_MIN", value); }
void SprayingConfiguration::setServoAsSprayingSpinnerMaxValue(float value) { writeParameter("SERVO10_MAX", value); }
void SprayingConfiguration::setServoAsSprayingSpinnerTrimValue(float value) { writeParameter("SERVO10_TRIM", value); }
void SprayingConfiguration::setAuxSwitchToOnOffSprayingPump(float value) { writeParameter("RC3_OPTION", value); }

void SprayingConfiguration::setPWMCountParameter(float value)
{
    qDebug() << "setPWMCountParameter : " << value;
    writeParameter("BRD_PWM_COUNT", value);
}

void SprayingConfiguration::setSprayingPumpSpeedValue(float value)
{
    m_pumpSpeed = value;
    MavlinkAdapter::getInstance()->sendMavlinkMessage(QStringLiteral("SPRAY_SPEED_MIN"), value, 0);
    qDebug() << " Set SPRAY_SPEED_MIN  To " << value;
}

void SprayingConfiguration::setSprayingPumpRate(float value)
{
    m_pumpRate = value;
    MavlinkAdapter::getInstance()->sendMavlinkMessage(QStringLiteral("SPRAY_PUMP_RATE"), value, 0);
    qDebug() << " Set SPRAY_PUMP_RATE To " << value;
}

void SprayingConfiguration::setOptimizeSprayingStatus(bool status)
{
    // Only the flag changes here; the vehicle hears nothing until enableOptimizeSpraying runs.
    m_optimizeSprayingStatus = status;
    qDebug() << "optimizeSprayerFlag " << status;
}

void SprayingConfiguration::updateOptimizeSprayingStatus()
{
    m_optimizeSprayingStatus = !m_optimizeSprayingStatus;
    qDebug() << "from updateOptimizeSprayingStatus " << m_optimizeSprayingStatus;
}

void SprayingConfiguration::enableOptimizeSpraying()
{
    CameraGimbalSettings::getInstance()->setSprayerValue(m_optimizeSprayingStatus ? 2000 : 900);
}

void SprayingConfiguration::sendChannel3(uint16_t pwm)
{
    mavlink_rc_channels_override_t rc;
    // Zero has a meaning in this message: for channels 1 to 8 it hands the channel back to the
    // radio. Clearing the structure therefore releases the other seven of them, and leaves no
    // field with stack leftovers.
    std::memset(&rc, 0, sizeof(rc));
    rc.target_system = kVehicleSystemId;
    rc.target_component = kVehicleComponentId;
    rc.chan3_raw = pwm;
    mavlinkSend(mavlink_msg_rc_channels_override_encode_status, s_sprayingTable.linkChannel(),
                MySerialPort::getInstance()->getComponentId(), rc);
    qDebug() << "RC raw value message sended";
}

// Neither sender asks sprayerSwitchProblem, so the caller has to ask it first.
void SprayingConfiguration::sendRCRawValue() { sendChannel3(2000); }
void SprayingConfiguration::sendRCRawValue2() { sendChannel3(1000); }

void SprayingConfiguration::sendSevroCommand()
{
    qDebug() << "Sending MAV_CMD_DO_SET_SERVO Commmand To Device : ";
    mavlinkSend(mavlink_msg_command_long_encode_status, s_sprayingTable.linkChannel(),
                MySerialPort::getInstance()->getComponentId(), mavlinkCommandLong(kDoSetServo, {1.0f, 1.0f}));
}

QString SprayingConfiguration::fieldProblem(int field, const QString &text)
{
    const FieldRule *rule = ruleOf(field);
    // An unknown field yields a message rather than an empty string, because empty means the text
    // may be sent.
    if (!rule)
        return QStringLiteral("Unknown field.");
    return rangeProblem(rule->range, text);
}

QString SprayingConfiguration::fieldText(int field)
{
    const FieldRule *rule = ruleOf(field);
    if (!rule)
        return QString();
    const QString name = QString::fromLatin1(rule->parameter);
    if (field != EnableSprayingField)
        return ReadDatabase::cachedValueText(name);
    const std::optional<float> value = ReadDatabase::cachedValue(name);
    if (!value)
        return QString();
    // The page's list has two positions, so any non-zero value shows as Enable: a cached 2 gives
    // "1".
    return *value != 0.0f ? QStringLiteral("1") : QStringLiteral("0");
}

QString SprayingConfiguration::switchOptimizeSpraying(bool on)
{
    if (!MySerialPort::getInstance()->isSerialPortOpen())
        return QStringLiteral("Serial Port is Not Connected. Please Connect Serial port.");
    const QString problem = CameraGimbalSettings::getInstance()->sprayerProblem();
    if (!problem.isEmpty())
        return problem;
    // Both refusals come before this line, so a refused switch leaves the status as it was. The
    // status must be set before the send, because enableOptimizeSpraying picks 2000 or 900 from
    // it.
    setOptimizeSprayingStatus(on);
    enableOptimizeSpraying();
    return QString();
}

QString SprayingConfiguration::sprayerSwitchProblem()
{
    if (!MySerialPort::getInstance()->isSerialPortOpen())
        return QStringLiteral("Serial Port is Not Connected. Please Connect Serial port.");
    // ArduPilot's default throttle input is channel 3; until the vehicle says otherwise it is.
    const std::optional<float> throttle = ReadDatabase::cachedValue(QStringLiteral("RCMAP_THROTTLE"));
    // A missing mapping is refused like a mapping of 3, while a cached 1 passes and gives an empty
    // answer.
    if (!throttle || int(*throttle) == 3)
        return QStringLiteral("RC channel 3 is the vehicle's throttle (RCMAP_THROTTLE 3): the sprayer switch "
                              "would override the throttle.");
    return QString();
}
