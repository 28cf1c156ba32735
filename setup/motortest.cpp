/*
 * Builds a motor test command from the page's motor and speed and sends it to the vehicle's
 * component over the link, without waiting for an answer.
 */
#include "setup/motortest.h"

#include "link/mavlinksend.h"
#include "link/myserialport.h"

#include <QDebug>

namespace {

// Shared by every MotorTest object, so all of them send on the same table's channel.
MavlinkSequenceTable s_motorTestTable;

constexpr uint16_t kDoMotorTest = 209;      // MAV_CMD_DO_MOTOR_TEST
constexpr float kThrottlePercent = 0.0f;   // MOTOR_TEST_THROTTLE_PERCENT
constexpr float kTimeoutSeconds = 2.0f;
constexpr float kMotorCount = 1.0f;
constexpr float kOrderDefault = 0.0f;      // MOTOR_TEST_ORDER_DEFAULT

} // namespace

MotorTest::MotorTest(QObject *parent) : QObject(parent) {}

MotorTest *MotorTest::getInstance()
{
    static MotorTest *instance = new MotorTest();
    return instance;
}

void MotorTest::startMotor(int motor, int speed)
{
    qDebug() << "speed:" << speed;
    // The order of the values is fixed by the command: motor 2 at speed 10 becomes 2, 0, 10, 2, 1,
    // 0, 0.
    const mavlink_command_long_t cmd =
        mavlinkCommandLong(kDoMotorTest, {float(motor), kThrottlePercent, float(speed), kTimeoutSeconds, kMotorCount,
                                          kOrderDefault, 0.0f},
                           1);
    mavlinkSend(mavlink_msg_command_long_encode_status, s_motorTestTable.linkChannel(),
                MySerialPort::getInstance()->getComponentId(), cmd);
}
