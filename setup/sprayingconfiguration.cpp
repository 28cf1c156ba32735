#include "setup/sprayingconfiguration.h"

#include "link/mavlinkadapter.h"
#include "link/mavlinksend.h"
#include "link/myserialport.h"
#include "setup/cameragimbalsettings.h"

#include <QDebug>
#include <cmath>
#include <cstring>

namespace {

// Shared by the controller's three direct senders.
MavlinkSequenceTable s_sprayingTable;

constexpr uint16_t kDoSetServo = 183; // MAV_CMD_DO_SET_SERVO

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
    std::memset(&rc, 0, sizeof(rc));
    rc.target_system = 1;
    rc.target_component = 1;
    rc.chan3_raw = pwm;
    mavlinkSend(mavlink_msg_rc_channels_override_encode_status, s_sprayingTable.linkChannel(),
                MySerialPort::getInstance()->getComponentId(), rc);
    qDebug() << "RC raw value message sended";
}

void SprayingConfiguration::sendRCRawValue() { sendChannel3(2000); }
void SprayingConfiguration::sendRCRawValue2() { sendChannel3(1000); }

void SprayingConfiguration::sendSevroCommand()
{
    qDebug() << "Sending MAV_CMD_DO_SET_SERVO Commmand To Device : ";
    mavlinkSend(mavlink_msg_command_long_encode_status, s_sprayingTable.linkChannel(),
                MySerialPort::getInstance()->getComponentId(), mavlinkCommandLong(kDoSetServo, {1.0f, 1.0f}));
}
