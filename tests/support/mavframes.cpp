/*
 * Builds MAVLink messages and raw frames for tests, including deliberately odd ones, and parses
 * bytes back into messages. message() starts from unframed(), has the library finalize the result,
 * then applies the length and signing options and redoes the checksum if either changed anything.
 * toBytes() lays a message out in wire order. The typed builders such as heartbeat() fill a zeroed
 * record and pass it to frame(). Parser keeps its own buffer and status, so several parsers can
 * run side by side.
 */
#include "mavframes.h"

#include "link/mavlinksend.h"

#include <algorithm>

namespace MavFrames {

namespace {

int dialectCrcExtra(uint32_t msgid)
{
    const mavlink_msg_entry_t* e = mavlink_get_msg_entry(msgid);
    // An id the dialect does not know gets 0; a caller who needs another value passes it in
    // Options or to updateChecksum().
    return e ? e->crc_extra : 0;
}

uint16_t checksumOf(const mavlink_message_t& m, uint8_t crcExtra)
{
    // The checksum runs over the header without its start byte, then len payload bytes, then the
    // extra byte, so len and the flags must be final before this is called. A signature is not
    // covered.
    uint16_t crc;
    crc_init(&crc);
    if (m.magic == MAVLINK_STX_MAVLINK1) {
        const uint8_t hdr[5] = {m.len, m.seq, m.sysid, m.compid, uint8_t(m.msgid & 0xFF)};
        for (uint8_t b : hdr)
            crc_accumulate(b, &crc);
    } else {
        // Version 2 has the two flag bytes and a 24-bit id, lowest byte first: id 300 (0x12C) goes
        // in as 2C, 01, 00.
        const uint8_t hdr[9] = {m.len, m.incompat_flags, m.compat_flags, m.seq, m.sysid, m.compid,
                                uint8_t(m.msgid & 0xFF), uint8_t((m.msgid >> 8) & 0xFF),
                                uint8_t((m.msgid >> 16) & 0xFF)};
        for (uint8_t b : hdr)
            crc_accumulate(b, &crc);
    }
    const uint8_t* p = reinterpret_cast<const uint8_t*>(_MAV_PAYLOAD(&m));
    for (int i = 0; i < m.len; ++i)
        crc_accumulate(p[i], &crc);
    crc_accumulate(crcExtra, &crc);
    return crc;
}

void storeChecksum(mavlink_message_t* m, uint16_t crc)
{
    // The value is kept in several places that must agree: toBytes() reads checksum, while ck
    // holds the same bytes in wire order, low byte first (0x1234 becomes 34, 12).
    m->checksum = crc;
    m->ck[0] = uint8_t(crc & 0xFF);
    m->ck[1] = uint8_t(crc >> 8);
    // Like the library's finalizer: the checksum also follows the payload in the buffer.
    uint8_t* p = reinterpret_cast<uint8_t*>(_MAV_PAYLOAD_NON_CONST(m));
    if (size_t(m->len) + 2 <= sizeof m->payload64) {
        p[m->len] = m->ck[0];
        p[m->len + 1] = m->ck[1];
    }
}

} // namespace

mavlink_message_t unframed(uint32_t msgid, const void* payload, int length)
{
    mavlink_message_t m;
    std::memset(&m, 0, sizeof m);
    // A negative length counts as 0 and an oversized one is cut, so the copy stays inside the
    // payload. With a null payload the record stays all zero.
    const int len = std::clamp(length, 0, int(MAVLINK_MAX_PAYLOAD_LEN));
    if (payload && len > 0)
        std::memcpy(_MAV_PAYLOAD_NON_CONST(&m), payload, size_t(len));
    // Ids have 24 bits on the wire, so 0x1000001 becomes 1. The len field stays 0 here; the
    // finalizer sets it in message().
    m.msgid = msgid & 0xFFFFFF;
    return m;
}

mavlink_message_t message(uint32_t msgid, const void* payload, int recordLength, const Options& opt)
{
    mavlink_message_t m = unframed(msgid, payload, recordLength);
    const int len = std::clamp(recordLength, 0, int(MAVLINK_MAX_PAYLOAD_LEN));

    const mavlink_msg_entry_t* e = mavlink_get_msg_entry(msgid);
    // The finalizer uses the minimum length for version 1 frames, which leaves extension fields
    // out. It is capped at the record's own length, and an unknown id uses the whole record.
    const uint8_t minLen = e ? std::min<uint8_t>(e->min_msg_len, uint8_t(len)) : uint8_t(len);
    const uint8_t crcExtra = uint8_t(opt.crcExtra >= 0 ? opt.crcExtra : dialectCrcExtra(msgid));

    // A private status makes the finalizer take the sequence number from the options and not from
    // a channel's running counter, so a test decides each frame's number.
    mavlink_status_t status;
    std::memset(&status, 0, sizeof status);
    status.current_tx_seq = opt.seq;
    if (opt.version == 1)
        status.flags |= MAVLINK_STATUS_FLAG_OUT_MAVLINK1;
    mavlink_finalize_message_buffer(&m, opt.sysid, opt.compid, &status, minLen, uint8_t(len), crcExtra);

    bool changed = false;
    // This has to follow the finalizer, which sets the length itself and trims trailing zeros in
    // version 2. A negative option keeps the finalizer's length.
    if (opt.payloadLength >= 0) {
        m.len = uint8_t(std::min(opt.payloadLength, int(MAVLINK_MAX_PAYLOAD_LEN)));
        // Bytes beyond the record (or left over from the finalizer's checksum copy) read as zero.
        uint8_t* p = reinterpret_cast<uint8_t*>(_MAV_PAYLOAD_NON_CONST(&m));
        std::memset(p + m.len, 0, size_t(MAVLINK_MAX_PAYLOAD_LEN - m.len));
        if (m.len > len)
            std::memset(p + len, 0, size_t(m.len - len));
        changed = true;
    }
    // Version 1 has no flags byte to announce a signature, so the option has no effect there. The
    // flag is part of the checksummed header, which is why the checksum must be redone.
    if (opt.sign && opt.version != 1) {
        m.incompat_flags |= MAVLINK_IFLAG_SIGNED;
        // link id, 48-bit time stamp, 48-bit signature: any bytes do, nothing verifies them
        for (int i = 0; i < MAVLINK_SIGNATURE_BLOCK_LEN; ++i)
            m.signature[i] = uint8_t(0xA0 + i);
        changed = true;
    }
    // Done once after both edits and with the same extra byte, so a deliberately wrong crcExtra
    // stays wrong in the final frame.
    if (changed)
        storeChecksum(&m, checksumOf(m, crcExtra));
    return m;
}

QByteArray toBytes(const mavlink_message_t& m)
{
    QByteArray out;
    // Any start byte other than version 1's gets the version 2 layout.
    if (m.magic == MAVLINK_STX_MAVLINK1) {
        out.reserve(8 + m.len);
        out.append(char(MAVLINK_STX_MAVLINK1));
        out.append(char(m.len));
        out.append(char(m.seq));
        out.append(char(m.sysid));
        out.append(char(m.compid));
        out.append(char(m.msgid & 0xFF));
    } else {
        out.reserve(12 + m.len + MAVLINK_SIGNATURE_BLOCK_LEN);
        out.append(char(MAVLINK_STX));
        out.append(char(m.len));
        out.append(char(m.incompat_flags));
        out.append(char(m.compat_flags));
        out.append(char(m.seq));
        out.append(char(m.sysid));
        out.append(char(m.compid));
        out.append(char(m.msgid & 0xFF));
        out.append(char((m.msgid >> 8) & 0xFF));
        out.append(char((m.msgid >> 16) & 0xFF));
    }
    out.append(reinterpret_cast<const char*>(_MAV_PAYLOAD(&m)), m.len);
    out.append(char(m.checksum & 0xFF));
    out.append(char(m.checksum >> 8));
    // The signature block trails the checksum, so a signed frame is 13 bytes longer than the same
    // frame unsigned.
    if (isSigned(m))
        out.append(reinterpret_cast<const char*>(m.signature), MAVLINK_SIGNATURE_BLOCK_LEN);
    return out;
}

void updateChecksum(mavlink_message_t* msg, int crcExtra)
{
    // For a message edited after it was built: len must already be right, and a negative crcExtra
    // means the dialect's value.
    const uint8_t extra = uint8_t(crcExtra >= 0 ? crcExtra : dialectCrcExtra(msg->msgid));
    storeChecksum(msg, checksumOf(*msg, extra));
}

QByteArray heartbeat(uint8_t type, uint8_t autopilot, uint8_t baseMode, uint32_t customMode,
                     uint8_t systemStatus, const Options& opt)
{
    mavlink_heartbeat_t hb;
    // Zeroing first gives fields not set below a fixed value, so equal arguments give equal bytes.
    std::memset(&hb, 0, sizeof hb);
    hb.custom_mode = customMode;
    hb.type = type;
    hb.autopilot = autopilot;
    hb.base_mode = baseMode;
    hb.system_status = systemStatus;
    hb.mavlink_version = 3;
    return frame(MAVLINK_MSG_ID_HEARTBEAT, hb, opt);
}

QByteArray paramValue(const QString& name, float value, uint8_t type, uint16_t count, uint16_t index,
                      const Options& opt)
{
    mavlink_param_value_t pv;
    std::memset(&pv, 0, sizeof pv);
    pv.param_value = value;
    pv.param_count = count;
    pv.param_index = index;
    // A name of 16 bytes or more fills the field and leaves no terminator; longer ones are cut.
    setFixedText(pv.param_id, int(sizeof pv.param_id), name);
    pv.param_type = type;
    return frame(MAVLINK_MSG_ID_PARAM_VALUE, pv, opt);
}

QByteArray statusText(uint8_t severity, const QString& text, const Options& opt)
{
    mavlink_statustext_t st;
    std::memset(&st, 0, sizeof st);
    st.severity = severity;
    setFixedText(st.text, int(sizeof st.text), text);
    return frame(MAVLINK_MSG_ID_STATUSTEXT, st, opt);
}

QByteArray commandAck(uint16_t command, uint8_t result, const Options& opt)
{
    mavlink_command_ack_t ack;
    std::memset(&ack, 0, sizeof ack);
    ack.command = command;
    ack.result = result;
    return frame(MAVLINK_MSG_ID_COMMAND_ACK, ack, opt);
}

QByteArray commandLong(uint16_t command, std::initializer_list<float> params, uint8_t targetSystem,
                       uint8_t targetComponent, const Options& opt)
{
    // The station's own builder: the fake sends what the station would.
    return frame(MAVLINK_MSG_ID_COMMAND_LONG, mavlinkCommandLong(command, params, 0, targetSystem, targetComponent), opt);
}

void Parser::reset()
{
    std::memset(&m_buffer, 0, sizeof m_buffer);
    std::memset(&m_status, 0, sizeof m_status);
    // Zero is the library's uninitialised state, so the idle state is set explicitly after the
    // memset.
    m_status.parse_state = MAVLINK_PARSE_STATE_IDLE;
    m_good = 0;
    m_bad = 0;
}

bool Parser::feed(uint8_t byte, mavlink_message_t* out)
{
    // False is also the normal result in the middle of a frame; only the bad counter tells a
    // dropped frame from an unfinished one.
    if (mavlink_parse_char_buffer(&m_buffer, &m_status, byte, out, nullptr) == MAVLINK_FRAMING_OK) {
        ++m_good;
        return true;
    }
    // The library leaves parse_error at 1 only after the byte that ended a dropped frame.
    if (m_status.parse_error != 0)
        ++m_bad;
    return false;
}

QList<mavlink_message_t> Parser::feed(const QByteArray& bytes)
{
    QList<mavlink_message_t> out;
    mavlink_message_t m;
    // Parser state outlives the call, so a frame split over two calls comes out of the second.
    for (char c : bytes) {
        if (feed(uint8_t(c), &m))
            out.append(m);
    }
    return out;
}

QList<mavlink_message_t> parse(const QByteArray& bytes)
{
    // The parser lasts for this call only, so an unfinished frame at the end of the bytes is
    // forgotten.
    Parser p;
    return p.feed(bytes);
}

QString fixedText(const char* field, int width)
{
    // The width bounds the scan because a full field has no terminator: a 16-byte field with 16
    // characters gives all 16.
    int n = 0;
    while (n < width && field[n] != '\0')
        ++n;
    return QString::fromUtf8(field, n);
}

void setFixedText(char* field, int width, const QString& text)
{
    std::memset(field, 0, size_t(width));
    const QByteArray utf8 = text.toUtf8();
    // The width counts UTF-8 bytes, not characters. With a width of 16, "RATE" gives 4 bytes and
    // 12 zeros, while a 20-byte text gives its first 16 bytes and no terminator, which fixedText()
    // can still read.
    std::memcpy(field, utf8.constData(), size_t(std::min(width, int(utf8.size()))));
}

} // namespace MavFrames
