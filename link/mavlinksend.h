#ifndef MAVLINKSEND_H
#define MAVLINKSEND_H

// The one way a MAVLink message leaves the station.
//
// Every sender keeps its own sequence table (one mavlink_status_t per channel), packs with the
// generated mavlink_msg_<name>_encode_status function and writes through the link:
//
//     static MavlinkSequenceTable s_table;                 // or a member of the sending class
//     mavlink_command_long_t cmd = mavlinkCommandLong(MAV_CMD_NAV_RETURN_TO_LAUNCH, {}, 1);
//     mavlinkSend(mavlink_msg_command_long_encode_status, s_table.linkChannel(), kStationComponentId, cmd);
//
// The frame carries the station's system id (255 once the link exists) and the given component id.

#include "mavlink.h"

#include <QtGlobal>
#include <cstdint>
#include <initializer_list>

// The MAVLink ids of the one vehicle the station talks to, and the station's own.
constexpr uint8_t kVehicleSystemId = 1;
constexpr uint8_t kVehicleComponentId = 1;
constexpr uint8_t kStationSystemId = 255;
constexpr uint8_t kStationComponentId = 190;

// One sender's sequence counters, one record per channel, zero-initialised: never MAVLink-1
// outbound, never signed, so every frame is MAVLink 2.
class MavlinkSequenceTable
{
public:
    // An out-of-range channel wraps around instead of indexing past the table.
    mavlink_status_t *channel(uint8_t chan) { return &m_records[chan % MAVLINK_COMM_NUM_BUFFERS]; }
    // The record of the channel the link currently uses.
    mavlink_status_t *linkChannel();

private:
    mavlink_status_t m_records[MAVLINK_COMM_NUM_BUFFERS]{};
};

template <typename Payload>
using MavlinkEncodeFunction = uint16_t (*)(uint8_t systemId, uint8_t componentId, mavlink_status_t *status,
                                           mavlink_message_t *msg, const Payload *payload);

// The station's system id, creating the link first (it sets the id to 255 when it is constructed).
uint8_t mavlinkStationSystemId();

// Serializes a finalized message and hands it to the link. Returns what MySerialPort::writeBytes
// returns: bytes written, 0 when nothing was written, negative on a transport error.
qint64 mavlinkWrite(const mavlink_message_t &msg);

// Packs `payload` with `encode` on `status` (a record of the caller's own table) as
// station / componentId, and writes the frame.
template <typename Payload>
qint64 mavlinkSend(MavlinkEncodeFunction<Payload> encode, mavlink_status_t *status, uint8_t componentId,
                   const Payload &payload)
{
    const uint8_t systemId = mavlinkStationSystemId();
    mavlink_message_t msg{};
    encode(systemId, componentId, status, &msg, &payload);
    return mavlinkWrite(msg);
}

// A COMMAND_LONG addressed to the vehicle (1/1 unless given): params fill param1..param7 in order,
// missing ones are 0, extra ones are ignored.
mavlink_command_long_t mavlinkCommandLong(uint16_t command, std::initializer_list<float> params = {},
                                          uint8_t confirmation = 0, uint8_t targetSystem = kVehicleSystemId,
                                          uint8_t targetComponent = kVehicleComponentId);

// A stick axis in -1..1 as MANUAL_CONTROL's -1000..1000: x 1000, truncated toward zero, saturated at
// the int16 range; NaN (an axis without a reading) is the centre, never a full deflection.
int16_t mavlinkAxisValue(float value);

// MANUAL_CONTROL for the vehicle from the four axes (each through mavlinkAxisValue) and the buttons.
mavlink_manual_control_t mavlinkManualControl(float roll, float pitch, float yaw, float thrust,
                                              uint16_t buttons, uint8_t target = kVehicleSystemId);

// RC_CHANNELS_OVERRIDE for the vehicle with the 18 channel values in order.
mavlink_rc_channels_override_t mavlinkRcOverride(const uint16_t channels[18], uint8_t targetSystem,
                                                 uint8_t targetComponent);

#endif // MAVLINKSEND_H
