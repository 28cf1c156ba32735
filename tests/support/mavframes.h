#pragma once

// Frame builders and decoders for tests. Nothing here touches the MAVLink library's per-channel
// tables, so building or parsing frames in a test never disturbs the station's channel 0 state.

#include "mavlink.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstring>
#include <initializer_list>
#include <type_traits>

namespace MavFrames {

// A MISSION_ITEM_INT as a vehicle holds it: `command` at lat/lon in degrees (x 1e7, truncated) and
// altitude z in `frame`, continuing on; every other field zero.
inline mavlink_mission_item_int_t missionItemInt(uint16_t seq, uint16_t command, double lat, double lon, float z,
                                                uint8_t frame = MAV_FRAME_GLOBAL_RELATIVE_ALT)
{
    mavlink_mission_item_int_t item;
    std::memset(&item, 0, sizeof item);
    item.seq = seq;
    item.command = command;
    item.frame = frame;
    item.x = int32_t(lat * 1e7);
    item.y = int32_t(lon * 1e7);
    item.z = z;
    item.autocontinue = 1;
    return item;
}

struct Options
{
    int version = 2;          // 1: 0xFE framing with the base fields only; 2: 0xFD framing
    uint8_t sysid = 1;
    uint8_t compid = 1;
    uint8_t seq = 0;
    // Wire payload length to use instead of the usual one (MAVLink 1: base length; MAVLink 2: trailing
    // zeros dropped). Shorter cuts the payload (short-payload cases); longer pads it with zeros.
    int payloadLength = -1;
    bool sign = false;        // MAVLink 2 only: signed flag plus a 13-byte dummy signature
    int crcExtra = -1;        // -1: the dialect's value (0 for an id outside the dialect)
};

// A message holding only its id and payload (the first `length` bytes, the rest zero); the header
// and checksum are still to be set by a finalizer.
mavlink_message_t unframed(uint32_t msgid, const void* payload, int length);

// Builds a finished message (header, payload, checksum) from a payload record laid out as on the wire.
mavlink_message_t message(uint32_t msgid, const void* payload, int recordLength, const Options& opt = Options());

template<typename Record>
mavlink_message_t message(uint32_t msgid, const Record& record, const Options& opt = Options())
{
    static_assert(std::is_trivially_copyable<Record>::value, "payload record must be plain data");
    static_assert(sizeof(Record) <= MAVLINK_MAX_PAYLOAD_LEN, "payload record too long");
    return message(msgid, &record, int(sizeof(Record)), opt);
}

// The wire bytes of a finished message exactly as its header says (no further trimming).
QByteArray toBytes(const mavlink_message_t& msg);

template<typename Record>
QByteArray frame(uint32_t msgid, const Record& record, const Options& opt = Options())
{
    return toBytes(message(msgid, record, opt));
}

// Recomputes the checksum after a test edited header fields or payload bytes of a message in place.
// crcExtra -1 takes the dialect's value.
void updateChecksum(mavlink_message_t* msg, int crcExtra = -1);

// Common frames.
QByteArray heartbeat(uint8_t type, uint8_t autopilot, uint8_t baseMode, uint32_t customMode,
                     uint8_t systemStatus = 4, const Options& opt = Options());
QByteArray paramValue(const QString& name, float value, uint8_t type, uint16_t count, uint16_t index,
                      const Options& opt = Options());
QByteArray statusText(uint8_t severity, const QString& text, const Options& opt = Options());
QByteArray commandAck(uint16_t command, uint8_t result, const Options& opt = Options());
// Up to seven params, the rest 0.
QByteArray commandLong(uint16_t command, std::initializer_list<float> params, uint8_t targetSystem = 1,
                       uint8_t targetComponent = 1, const Options& opt = Options());

// Incremental parser with a status and buffer of its own: the library's parser (bad frames dropped,
// a 0xFD that ends a bad frame starts the next one) without any of its channel tables.
class Parser
{
public:
    Parser() { reset(); }
    void reset();
    // Returns true and fills *out when the byte completes a good frame.
    bool feed(uint8_t byte, mavlink_message_t* out);
    QList<mavlink_message_t> feed(const QByteArray& bytes);
    const mavlink_status_t& status() const { return m_status; }
    int goodFrames() const { return m_good; }
    int badFrames() const { return m_bad; }

private:
    mavlink_message_t m_buffer;
    mavlink_status_t m_status;
    int m_good = 0;
    int m_bad = 0;
};

// All good frames in a byte string, parsed from a fresh state.
QList<mavlink_message_t> parse(const QByteArray& bytes);

inline int version(const mavlink_message_t& msg) { return msg.magic == MAVLINK_STX_MAVLINK1 ? 1 : 2; }
inline bool isSigned(const mavlink_message_t& msg)
{
    return msg.magic != MAVLINK_STX_MAVLINK1 && (msg.incompat_flags & MAVLINK_IFLAG_SIGNED);
}

// Decodes like the generated decoders: record zeroed, then the received bytes up to its length.
template<typename Record>
Record decode(const mavlink_message_t& msg)
{
    static_assert(std::is_trivially_copyable<Record>::value, "payload record must be plain data");
    Record r;
    std::memset(&r, 0, sizeof r);
    const size_t n = msg.len < sizeof r ? msg.len : sizeof r;
    std::memcpy(&r, _MAV_PAYLOAD(&msg), n);
    return r;
}

// Fixed-width MAVLink text fields: no terminator when the text fills the field.
QString fixedText(const char* field, int width);
void setFixedText(char* field, int width, const QString& text);

} // namespace MavFrames
