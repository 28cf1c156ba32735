/*
 * Turns plain values into MAVLink payload structs and puts packed frames on the link. The builders
 * only fill and return a struct; packing happens in mavlinkSend, which takes the sender id from
 * mavlinkStationSystemId and passes the packed message to mavlinkWrite. Sequence counters stay in
 * the caller's table, while the link is the shared MySerialPort instance.
 */
#include "link/mavlinksend.h"

#include "base/clampedint.h"
#include "link/myserialport.h"

#include <cmath>
#include <cstring>

mavlink_status_t *MavlinkSequenceTable::linkChannel()
{
    return channel(MySerialPort::getInstance()->getMavlinkChannel());
}

uint8_t mavlinkStationSystemId()
{
    // Called for its side effect: the constructor changes the id from 1 to 255, so reading the id
    // first could give 1.
    MySerialPort::getInstance();
    return MySerialPort::mavlinkSystemId();
}

qint64 mavlinkWrite(const mavlink_message_t &msg)
{
    uint8_t buffer[MAVLINK_MAX_PACKET_LEN];
    const uint16_t n = mavlink_msg_to_send_buffer(buffer, &msg);
    return MySerialPort::getInstance()->writeBytes(reinterpret_cast<const char *>(buffer), n);
}

mavlink_command_long_t mavlinkCommandLong(uint16_t command, std::initializer_list<float> params,
                                          uint8_t confirmation, uint8_t targetSystem,
                                          uint8_t targetComponent)
{
    mavlink_command_long_t cmd;
    std::memset(&cmd, 0, sizeof(cmd));
    float p[7] = {};
    int i = 0;
    // {2, 7} gives p = 2, 7, 0, 0, 0, 0, 0. The count is checked before the store, so an eighth
    // value cannot land behind p[6].
    for (float value : params) {
        if (i == 7)
            break;
        p[i++] = value;
    }
    cmd.param1 = p[0];
    cmd.param2 = p[1];
    cmd.param3 = p[2];
    cmd.param4 = p[3];
    cmd.param5 = p[4];
    cmd.param6 = p[5];
    cmd.param7 = p[6];
    cmd.command = command;
    cmd.confirmation = confirmation;
    cmd.target_system = targetSystem;
    cmd.target_component = targetComponent;
    return cmd;
}

int16_t mavlinkAxisValue(float value)
{
    // 0.25 gives 250; 40 gives 40000, which is held at 32767.
    return clampedInt<int16_t>(static_cast<double>(value * 1000.0f));
}

mavlink_manual_control_t mavlinkManualControl(float roll, float pitch, float yaw, float thrust,
                                              uint16_t buttons, uint8_t target)
{
    mavlink_manual_control_t mc;
    std::memset(&mc, 0, sizeof(mc));
    // Pitch goes to x and roll to y, the reverse of the parameter order.
    mc.x = mavlinkAxisValue(pitch);
    mc.y = mavlinkAxisValue(roll);
    mc.z = mavlinkAxisValue(thrust);
    mc.r = mavlinkAxisValue(yaw);
    mc.buttons = buttons;
    mc.target = target;
    return mc;
}

mavlink_rc_channels_override_t mavlinkRcOverride(const uint16_t channels[18], uint8_t targetSystem,
                                                 uint8_t targetComponent)
{
    mavlink_rc_channels_override_t rc;
    std::memset(&rc, 0, sizeof(rc));
    // The array parameter is only a pointer, so the caller must really supply 18 values.
    rc.chan1_raw = channels[0];
    rc.chan2_raw = channels[1];
    rc.chan3_raw = channels[2];
    rc.chan4_raw = channels[3];
    rc.chan5_raw = channels[4];
    rc.chan6_raw = channels[5];
    rc.chan7_raw = channels[6];
    rc.chan8_raw = channels[7];
    rc.chan9_raw = channels[8];
    rc.chan10_raw = channels[9];
    rc.chan11_raw = channels[10];
    rc.chan12_raw = channels[11];
    rc.chan13_raw = channels[12];
    rc.chan14_raw = channels[13];
    rc.chan15_raw = channels[14];
    rc.chan16_raw = channels[15];
    rc.chan17_raw = channels[16];
    rc.chan18_raw = channels[17];
    rc.target_system = targetSystem;
    rc.target_component = targetComponent;
    return rc;
}
