// The generated MAVLink library: checksum, dialect table, pack/parse of every message, parser edge cases.
#include <QtTest>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "mavlink.h"
#include "mavlink_test_table.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Independent X.25 so frames built here do not lean on the code under test.
uint16_t x25(const uint8_t *p, size_t n, uint16_t crc = 0xFFFF)
{
    // Worked step for the byte 0x31 with crc 0xFFFF: tmp is 0xCE, then 0xCE ^ 0xE0 = 0x2E, and the
    // new crc is 0x00FF ^ 0x2E00 ^ 0x0170 ^ 0x0002 = 0x2F8D. The uint8_t casts matter, as bits
    // shifted past the byte would otherwise leak into the crc.
    for (size_t i = 0; i < n; ++i) {
        uint8_t tmp = uint8_t(p[i] ^ uint8_t(crc & 0xFF));
        tmp ^= uint8_t(tmp << 4);
        crc = uint16_t((crc >> 8) ^ (tmp << 8) ^ (tmp << 3) ^ (tmp >> 4));
    }
    // There is no final inversion, so a result can be passed back in as crc to continue over more
    // bytes, as buildFrame does for crcExtra.
    return crc;
}

// A raw frame as a sender would put it on the wire.
Bytes buildFrame(bool v2, uint32_t msgid, const Bytes &payload, uint8_t crcExtra, uint8_t seq, uint8_t sysid = 1,
                 uint8_t compid = 1, uint8_t incompat = 0, const Bytes &signature = {})
{
    Bytes f;
    if (v2) {
        // Ten header bytes, with the message id in three bytes, low byte first: 42001 is 0xA411
        // and goes out as 0x11, 0xA4, 0x00. The length is a single byte, so payload must not
        // exceed 255 bytes.
        f = {0xFD, uint8_t(payload.size()), incompat, 0, seq, sysid, compid,
             uint8_t(msgid), uint8_t(msgid >> 8), uint8_t(msgid >> 16)};
    } else {
        // Six header bytes with one byte of id and no flags; incompat has no effect here.
        f = {0xFE, uint8_t(payload.size()), seq, sysid, compid, uint8_t(msgid)};
    }
    f.insert(f.end(), payload.begin(), payload.end());
    // The checksum skips the start byte and covers the rest of the header and the payload.
    // crcExtra is then mixed in but not sent, so a receiver with a different definition of the
    // message computes another checksum.
    uint16_t crc = x25(f.data() + 1, f.size() - 1);
    crc = x25(&crcExtra, 1, crc);
    f.push_back(uint8_t(crc & 0xFF));
    f.push_back(uint8_t(crc >> 8));
    // The signature follows the checksum and is not covered by it, so changing signature bytes
    // leaves the checksum valid.
    f.insert(f.end(), signature.begin(), signature.end());
    return f;
}

// Several tests check these exact values, and index into frames built from them. A frame around
// these nine bytes is 21 bytes long in MAVLink 2 and 17 in MAVLink 1.
Bytes heartbeatPayload()
{
    // custom_mode 0x04030201, type 2, autopilot 3, base_mode 0x81, system_status 4, version 3
    return {0x01, 0x02, 0x03, 0x04, 2, 3, 0x81, 4, 3};
}

// A private parser: its own buffer and status, so tests never see each other's state.
struct Parser {
    // rx and status hold the partly received frame between bytes, so both must live as long as the
    // stream does. They start zeroed.
    mavlink_message_t rx{};
    mavlink_status_t status{};
    std::vector<mavlink_message_t> frames;
    std::vector<size_t> completedAt; // byte index at which each frame completed
    // Counts across feed calls, so completedAt holds offsets into the whole stream rather than
    // into one chunk.
    size_t fed = 0;

    void feed(const Bytes &bytes)
    {
        for (uint8_t c : bytes) {
            mavlink_message_t msg;
            // msg is uninitialized until the parser reports a complete frame, so it is read only
            // inside this branch.
            if (mavlink_parse_char_buffer(&rx, &status, c, &msg, nullptr) == MAVLINK_FRAMING_OK) {
                frames.push_back(msg);
                completedAt.push_back(fed);
            }
            ++fed;
        }
    }
};

Bytes cat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes &p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// What a record must look like after a trip through pack and parse: text cut at its terminator,
// no NaN (its bits need not survive), the fixed version byte, and for MAVLink 1 no extension fields.
void normalizeRecord(const mvt_message_t &m, uint8_t *rec, bool mavlink1)
{
    for (int i = 0; i < m.field_count; ++i) {
        const mvt_field_t &f = m.fields[i];
        // A single value has array_length 0 and is handled as an array of one.
        const size_t n = f.array_length ? f.array_length : 1;
        uint8_t *p = rec + f.offset;
        if (mavlink1 && f.extension) {
            // The whole extension field is cleared, so the text and NaN steps below have nothing
            // left to do for it.
            std::memset(p, 0, n * mvt_element_size(f.type));
            continue;
        }
        if (f.fixed_version) *p = 3;
        if (f.type == MVT_CHAR && f.array_length) {
            // Bytes after the first terminator are cleared too: in a five-byte field "AB", 0, "CD"
            // the last three bytes become zero. Text without a terminator stays as it is.
            const void *nul = std::memchr(p, 0, n);
            if (nul) std::memset(const_cast<void *>(nul), 0, n - size_t(static_cast<const uint8_t *>(nul) - p));
        }
        for (size_t k = 0; k < n; ++k) {
            if (f.type == MVT_FLOAT) {
                float v;
                std::memcpy(&v, p + 4 * k, 4);
                // Random bytes can form a NaN. It is replaced by an ordinary number because the
                // records are compared byte by byte, and a NaN may change its bits when it is
                // copied as a float.
                if (std::isnan(v)) { v = 1.5f; std::memcpy(p + 4 * k, &v, 4); }
            } else if (f.type == MVT_DOUBLE) {
                double v;
                std::memcpy(&v, p + 8 * k, 8);
                if (std::isnan(v)) { v = 2.5; std::memcpy(p + 8 * k, &v, 8); }
            }
        }
    }
}

} // namespace

// Qt Test runs the private slots, and a slot whose name ends in _data supplies the rows for the
// slot it is named after. Most tests use a Parser or status of their own. Channel state is global
// to the library, so the two tests that use it keep to separate channels: 0 and 1 in one, 2 and 3
// in the other.
class TestMavlinkLib : public QObject
{
    Q_OBJECT

private slots:
    void checksumCheckValue();
    void dialectTableIsSortedAndComplete();
    void pinnedRows_data();
    void pinnedRows();
    void lookupOfUnlistedIds_data();
    void lookupOfUnlistedIds();
    void roundTripEveryMessage_data();
    void roundTripEveryMessage();
    void mavlink2DropsTrailingZerosKeepingOne();
    void mavlink1CarriesBaseFieldsOnly();
    void channelAndOwnStatusKeepSeparateSequences();
    void framesSplitAcrossCallsAndGarbage();
    void badChecksumDropsFrameOnly();
    void badFrameEndingInStartByteRestarts_data();
    void badFrameEndingInStartByteRestarts();
    void frameThatLostAByteKeepsTheNext_data();
    void frameThatLostAByteKeepsTheNext();
    void signedFrames();
    void unknownIncompatFlagAbandonsFrame();
    void shortAndLongPayloads();
    void crcExtraDecidesAcceptance_data();
    void crcExtraDecidesAcceptance();
    void commandAckRecordAndRow();
    void gettersOfShortFrameReadZeros_data();
    void gettersOfShortFrameReadZeros();
    void statusCountersAndFlags();
    void channelParserKeepsStateAcrossCalls();
};

void TestMavlinkLib::checksumCheckValue()
{
    const char *text = "123456789";
    // 0x6F91 is the published check value of this CRC without final inversion for the text
    // "123456789". The same text is then fed byte by byte and in two pieces of 4 and 5 bytes,
    // which must give the same result.
    QCOMPARE(crc_calculate(reinterpret_cast<const uint8_t *>(text), 9), uint16_t(0x6F91));
    uint16_t crc;
    crc_init(&crc);
    for (int i = 0; i < 9; ++i) crc_accumulate(uint8_t(text[i]), &crc);
    QCOMPARE(crc, uint16_t(0x6F91));
    crc_init(&crc);
    crc_accumulate_buf(&crc, text, 4);
    crc_accumulate_buf(&crc, text + 4, 5);
    QCOMPARE(crc, uint16_t(0x6F91));
}

void TestMavlinkLib::dialectTableIsSortedAndComplete()
{
    // The macro expands to the library's own table, which lets the test walk each row in order and
    // compare it with what the lookup returns.
    static const mavlink_msg_entry_t table[] = MAVLINK_MESSAGE_CRCS;
    const size_t n = sizeof(table) / sizeof(table[0]);
    // The count and the first and last ids are pinned, so regenerating the library from a changed
    // dialect means updating them here.
    QCOMPARE(n, size_t(242));
    QCOMPARE(table[0].msgid, 0u);
    QCOMPARE(table[n - 1].msgid, 42001u);
    // Strictly greater, so this rules out duplicate ids as well as wrong order.
    for (size_t i = 1; i < n; ++i) QVERIFY2(table[i].msgid > table[i - 1].msgid, qPrintable(QString::number(table[i].msgid)));
    QCOMPARE(int(MVT_MESSAGE_COUNT), int(n));
    for (size_t i = 0; i < n; ++i) {
        const mavlink_msg_entry_t *e = mavlink_get_msg_entry(table[i].msgid);
        QVERIFY(e != nullptr);
        QCOMPARE(e->msgid, table[i].msgid);
        QCOMPARE(e->crc_extra, table[i].crc_extra);
        QVERIFY(e->min_msg_len <= e->max_msg_len);
        // Row i of the test table must describe the same message as row i of the library table;
        // the two are matched by position.
        QCOMPARE(mvt_messages[i].id, table[i].msgid);
        QCOMPARE(mvt_messages[i].crc_extra, table[i].crc_extra);
        QCOMPARE(mvt_messages[i].table_max_len, table[i].max_msg_len);
    }
}

void TestMavlinkLib::pinnedRows_data()
{
    QTest::addColumn<uint>("id");
    QTest::addColumn<int>("crc");
    QTest::addColumn<int>("minLen");
    QTest::addColumn<int>("maxLen");
    QTest::addColumn<int>("flags");
    QTest::addColumn<int>("tsOfs");
    QTest::addColumn<int>("tcOfs");
    // Where the last two columns hold target offsets, fl tells whether they count: MISSION_ACK has
    // flags 3 and a system offset of 0 that is real, while the zeros of HEARTBEAT with flags 0
    // mean nothing. A minimum below the maximum shows extension fields, as in GPS_RAW_INT with 30
    // and 52.
    const struct { uint id; const char *name; int crc, mn, mx, fl, ts, tc; } rows[] = {
        {0, "HEARTBEAT", 50, 9, 9, 0, 0, 0},          {1, "SYS_STATUS", 124, 31, 31, 0, 0, 0},
        {11, "SET_MODE", 89, 6, 6, 1, 4, 0},          {22, "PARAM_VALUE", 220, 25, 25, 0, 0, 0},
        {23, "PARAM_SET", 168, 23, 23, 3, 4, 5},      {24, "GPS_RAW_INT", 24, 30, 52, 0, 0, 0},
        {26, "SCALED_IMU", 170, 22, 24, 0, 0, 0},     {27, "RAW_IMU", 144, 26, 29, 0, 0, 0},
        {30, "ATTITUDE", 39, 28, 28, 0, 0, 0},        {32, "LOCAL_POSITION_NED", 185, 28, 28, 0, 0, 0},
        {33, "GLOBAL_POSITION_INT", 104, 28, 28, 0, 0, 0}, {36, "SERVO_OUTPUT_RAW", 222, 21, 37, 0, 0, 0},
        {40, "MISSION_REQUEST", 230, 4, 5, 3, 2, 3},  {44, "MISSION_COUNT", 221, 4, 5, 3, 2, 3},
        {47, "MISSION_ACK", 153, 3, 4, 3, 0, 1},      {51, "MISSION_REQUEST_INT", 196, 4, 5, 3, 2, 3},
        {65, "RC_CHANNELS", 118, 42, 42, 0, 0, 0},    {73, "MISSION_ITEM_INT", 38, 37, 38, 3, 32, 33},
        {74, "VFR_HUD", 20, 20, 20, 0, 0, 0},         {77, "COMMAND_ACK", 143, 3, 3, 0, 0, 0},
        {110, "FILE_TRANSFER_PROTOCOL", 84, 254, 254, 3, 1, 2}, {116, "SCALED_IMU2", 76, 22, 24, 0, 0, 0},
        {118, "LOG_ENTRY", 56, 14, 14, 0, 0, 0},      {120, "LOG_DATA", 134, 97, 97, 0, 0, 0},
        {129, "SCALED_IMU3", 46, 22, 24, 0, 0, 0},    {147, "BATTERY_STATUS", 154, 36, 49, 0, 0, 0},
        {148, "AUTOPILOT_VERSION", 178, 60, 78, 0, 0, 0}, {161, "FENCE_FETCH_POINT", 68, 3, 3, 3, 0, 1},
        {180, "CAMERA_FEEDBACK", 52, 45, 47, 1, 42, 0}, {191, "MAG_CAL_PROGRESS", 92, 27, 27, 0, 0, 0},
        {227, "227", 0, 254, 254, 0, 0, 0},           {228, "228", 206, 127, 127, 0, 0, 0},
        {229, "229", 204, 3, 3, 0, 0, 0},             {241, "VIBRATION", 90, 32, 32, 0, 0, 0},
        {242, "HOME_POSITION", 104, 52, 60, 0, 0, 0}, {253, "STATUSTEXT", 83, 51, 54, 0, 0, 0},
        {265, "MOUNT_ORIENTATION", 26, 16, 20, 0, 0, 0},
    };
    // The values are streamed in the order of the addColumn calls above; a new column has to be
    // added in both places.
    for (const auto &r : rows) QTest::newRow(r.name) << r.id << r.crc << r.mn << r.mx << r.fl << r.ts << r.tc;
}

void TestMavlinkLib::pinnedRows()
{
    QFETCH(uint, id);
    const mavlink_msg_entry_t *e = mavlink_get_msg_entry(id);
    QVERIFY(e != nullptr);
    QTEST(int(e->crc_extra), "crc");
    QTEST(int(e->min_msg_len), "minLen");
    QTEST(int(e->max_msg_len), "maxLen");
    QTEST(int(e->flags), "flags");
    QTEST(int(e->target_system_ofs), "tsOfs");
    QTEST(int(e->target_component_ofs), "tcOfs");
    // The records decode the row's length, except COMMAND_ACK which keeps its 10 bytes.
    for (const mvt_message_t &m : mvt_messages) {
        // COMMAND_ACK is the exception because its table row says 3 bytes, while the record also
        // has its extension fields.
        if (m.id == id) QCOMPARE(int(m.len), id == MAVLINK_MSG_ID_COMMAND_ACK ? 10 : int(e->max_msg_len));
    }
}

void TestMavlinkLib::lookupOfUnlistedIds_data()
{
    // The ids cover gaps inside the table, the number just after its last entry (42001) and the
    // top of the id range, 2^24 - 1.
    QTest::addColumn<uint>("id");
    QTest::newRow("3") << 3u;
    QTest::newRow("159") << 159u;
    QTest::newRow("320") << 320u;
    QTest::newRow("42002") << 42002u;
    QTest::newRow("largest 24-bit") << 16777215u;
}

void TestMavlinkLib::lookupOfUnlistedIds()
{
    QFETCH(uint, id);
    QVERIFY(mavlink_get_msg_entry(id) == nullptr);
}

void TestMavlinkLib::roundTripEveryMessage_data()
{
    // Rows carry an index into mvt_messages instead of the record itself, so no metatype has to be
    // declared for it.
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("mavlink1");
    for (int i = 0; i < MVT_MESSAGE_COUNT; ++i) {
        QTest::newRow(qPrintable(QString("%1 v2").arg(mvt_messages[i].name))) << i << false;
        if (mvt_messages[i].id < 256) // MAVLink 1 carries one byte of message id
            QTest::newRow(qPrintable(QString("%1 v1").arg(mvt_messages[i].name))) << i << true;
    }
}

void TestMavlinkLib::roundTripEveryMessage()
{
    QFETCH(int, index);
    QFETCH(bool, mavlink1);
    const mvt_message_t &m = mvt_messages[index];
    // The seed depends on the message and version, so a failing row repeats with the same bytes
    // however many other rows run. HEARTBEAT uses 0 for MAVLink 2 and 1 for MAVLink 1.
    std::mt19937 rng(uint32_t(m.id * 2 + (mavlink1 ? 1 : 0)));

    for (int round = 0; round < 3; ++round) {
        uint8_t record[256] = {};
        // Round 0: random bytes; round 1: sparse (many zero bytes, so truncation matters); round 2: all zero.
        for (int i = 0; i < m.len; ++i) {
            const uint8_t r = uint8_t(rng());
            // In round 1 about one byte in four keeps its random value and the rest are zero.
            record[i] = round == 0 ? r : round == 1 ? ((rng() % 4 == 0) ? r : 0) : 0;
        }
        uint8_t expected[256];
        std::memcpy(expected, record, sizeof(record));
        // The order matters: expected is copied from the raw record first, then each is
        // normalized. For MAVLink 1 only expected loses its extension fields; record keeps them
        // filled, which proves that the encoder leaves them out.
        normalizeRecord(m, expected, mavlink1);
        normalizeRecord(m, record, false);

        mavlink_status_t out{};
        out.current_tx_seq = uint8_t(200 + round);
        if (mavlink1) out.flags |= MAVLINK_STATUS_FLAG_OUT_MAVLINK1;
        mavlink_message_t msg{};
        const uint16_t frameLen = m.encode_status(42, 77, &out, &msg, record);
        // Packing takes the sequence number from the status and then advances it by one.
        QCOMPARE(int(out.current_tx_seq), 201 + round);

        uint8_t wire[MAVLINK_MAX_PACKET_LEN];
        const uint16_t n = mavlink_msg_to_send_buffer(wire, &msg);
        QCOMPARE(n, frameLen);
        QCOMPARE(wire[0], uint8_t(mavlink1 ? 0xFE : 0xFD));
        const int payloadLen = wire[1];
        if (mavlink1) {
            // MAVLink 1 does not trim zeros, so the payload has the full base length even in the
            // all-zero round.
            QCOMPARE(payloadLen, int(m.min_len));
        } else {
            QVERIFY(payloadLen >= 1 && payloadLen <= m.len);
            // Trimmed exactly: the last byte sent is non-zero unless it is the only one.
            QVERIFY(payloadLen == 1 || wire[10 + payloadLen - 1] != 0);
            // Bytes that were not sent must have been zero in the record, or trimming would have
            // lost data.
            for (int i = payloadLen; i < m.len; ++i) QCOMPARE(int(expected[i]), 0);
        }
        // The overhead is 6 header and 2 checksum bytes in MAVLink 1, and 10 and 2 in MAVLink 2.
        QCOMPARE(int(n), payloadLen + (mavlink1 ? 8 : 12));

        Parser p;
        p.feed(Bytes(wire, wire + n));
        QCOMPARE(int(p.frames.size()), 1);
        // The frame must complete on its last byte, neither earlier nor later.
        QCOMPARE(p.completedAt[0], size_t(n - 1));
        const mavlink_message_t &rx = p.frames[0];
        QCOMPARE(uint32_t(rx.msgid), m.id);
        QCOMPARE(int(rx.sysid), 42);
        QCOMPARE(int(rx.compid), 77);
        QCOMPARE(int(rx.seq), 200 + round);
        QCOMPARE(int(rx.len), payloadLen);
        QCOMPARE(bool(p.status.flags & MAVLINK_STATUS_FLAG_IN_MAVLINK1), mavlink1);

        uint8_t decoded[256];
        // Filled with a non-zero pattern so that a byte decode fails to write shows up in the
        // comparison, and a byte written past the record shows up at decoded[m.len].
        std::memset(decoded, 0xA5, sizeof(decoded));
        m.decode(&rx, decoded);
        QVERIFY2(std::memcmp(decoded, expected, m.len) == 0, "decoded record differs");
        QCOMPARE(int(decoded[m.len]), 0xA5); // decode writes the record only
        // The getters read the fields straight from the message and must agree with the decoded
        // record.
        QCOMPARE(m.getter_mismatches(&rx, expected), 0);
    }
}

void TestMavlinkLib::mavlink2DropsTrailingZerosKeepingOne()
{
    mavlink_status_t st{};
    mavlink_message_t msg{};
    // PARAM_VALUE: float value first, then counts, id text, type last. Type 0 and a short name trim the tail.
    mavlink_msg_param_value_pack_status(255, 190, &st, &msg, "RTL_ALT", 15.0f, 0, 0, 0);
    // That is 15 of the full 25 bytes: the nine unused id bytes and the zero type at the end are
    // trimmed. The zero count and index stay, because non-zero bytes follow them.
    QCOMPARE(int(msg.len), 4 + 2 + 2 + 7); // value, count, index, "RTL_ALT"
    mavlink_param_value_t pv;
    mavlink_msg_param_value_decode(&msg, &pv);
    QCOMPARE(QByteArray(pv.param_id, 7), QByteArray("RTL_ALT"));
    QCOMPARE(pv.param_value, 15.0f);

    // An all-zero payload keeps one byte.
    mavlink_msg_command_ack_pack_status(255, 190, &st, &msg, 0, 0, 0, 0, 0, 0);
    QCOMPARE(int(msg.len), 1);
    uint8_t wire[MAVLINK_MAX_PACKET_LEN];
    // One payload byte plus 12 bytes of header and checksum.
    QCOMPARE(int(mavlink_msg_to_send_buffer(wire, &msg)), 13);
    Parser p;
    p.feed(Bytes(wire, wire + 13));
    QCOMPARE(int(p.frames.size()), 1);
    QCOMPARE(int(p.frames[0].len), 1);

    // A long text is never cut short by trimming, and a text of full width carries no terminator.
    char text[50];
    std::memset(text, 'x', sizeof(text));
    mavlink_msg_statustext_pack_status(255, 190, &st, &msg, 6, text, 0, 0);
    // One severity byte and 50 characters; the zero extension fields behind them are trimmed, down
    // from the full 54.
    QCOMPARE(int(msg.len), 51);
    // One byte longer than the field and zeroed: the getter copies 50 characters without a
    // terminator, and the QByteArray built below needs one.
    char got[51] = {};
    QCOMPARE(int(mavlink_msg_statustext_get_text(&msg, got)), 50);
    QCOMPARE(QByteArray(got), QByteArray(50, 'x'));
}

void TestMavlinkLib::mavlink1CarriesBaseFieldsOnly()
{
    mavlink_status_t st{};
    st.flags = MAVLINK_STATUS_FLAG_OUT_MAVLINK1;
    mavlink_message_t msg{};
    mavlink_msg_mission_item_int_pack_status(255, 190, &st, &msg, 1, 1, 5, MAV_FRAME_GLOBAL_RELATIVE_ALT_INT,
                                             MAV_CMD_NAV_WAYPOINT, 0, 1, 1.f, 2.f, 3.f, 4.f, 473977420, 85455940,
                                             50.f, MAV_MISSION_TYPE_FENCE);
    // 37 is the base length. The mission type passed above is non-zero, so it is the frame version
    // and not zero trimming that drops it.
    QCOMPARE(int(msg.len), 37);
    QCOMPARE(int(msg.magic), 0xFE);
    uint8_t wire[MAVLINK_MAX_PACKET_LEN];
    const uint16_t n = mavlink_msg_to_send_buffer(wire, &msg);
    QCOMPARE(int(n), 37 + 8);
    Parser p;
    p.feed(Bytes(wire, wire + n));
    QCOMPARE(int(p.frames.size()), 1);
    mavlink_mission_item_int_t item;
    mavlink_msg_mission_item_int_decode(&p.frames[0], &item);
    QCOMPARE(item.x, 473977420);
    QCOMPARE(int(item.seq), 5);
    QCOMPARE(int(item.command), int(MAV_CMD_NAV_WAYPOINT));
    QCOMPARE(int(item.mission_type), 0); // extension field stays behind in MAVLink 1

    // Clearing the flag turns the same status back to MAVLink 2.
    st.flags = 0;
    mavlink_msg_mission_item_int_pack_status(255, 190, &st, &msg, 1, 1, 5, 6, 16, 0, 1, 1.f, 2.f, 3.f, 4.f, 1, 2, 50.f, 1);
    // The mission type of 1 is the last byte and not zero, so nothing is trimmed and the full 38
    // bytes go out.
    QCOMPARE(int(msg.len), 38);
    QCOMPARE(int(msg.magic), 0xFD);
}

void TestMavlinkLib::channelAndOwnStatusKeepSeparateSequences()
{
    mavlink_message_t msg{};
    mavlink_status_t *ch0 = mavlink_get_channel_status(MAVLINK_COMM_0);
    mavlink_status_t *ch1 = mavlink_get_channel_status(MAVLINK_COMM_1);
    QVERIFY(ch0 != ch1);
    QCOMPARE(mavlink_get_channel_status(MAVLINK_COMM_0), ch0);
    QVERIFY(mavlink_get_channel_buffer(MAVLINK_COMM_0) != mavlink_get_channel_buffer(MAVLINK_COMM_1));
    // Three different starting numbers make it visible which counter each call uses; 255 also
    // tests the wrap of the one-byte counter to 0.
    ch0->current_tx_seq = 255;
    ch0->flags |= MAVLINK_STATUS_FLAG_OUT_MAVLINK1;
    ch1->current_tx_seq = 10;
    mavlink_status_t own{};
    own.current_tx_seq = 100;

    // The variant without a channel or status argument uses channel 0.
    mavlink_msg_heartbeat_pack(255, 190, &msg, MAV_TYPE_GCS, MAV_AUTOPILOT_INVALID, 0, 0, MAV_STATE_ACTIVE);
    QCOMPARE(int(msg.seq), 255);
    QCOMPARE(int(msg.magic), 0xFE); // channel 0 frames MAVLink 1 while its flag is set
    QCOMPARE(int(ch0->current_tx_seq), 0); // wraps
    mavlink_msg_heartbeat_pack_chan(255, 190, MAVLINK_COMM_1, &msg, 6, 8, 0, 0, 4);
    QCOMPARE(int(msg.seq), 10);
    QCOMPARE(int(msg.magic), 0xFD);
    mavlink_msg_heartbeat_pack_status(255, 190, &own, &msg, 6, 8, 0, 0, 4);
    QCOMPARE(int(msg.seq), 100);
    mavlink_heartbeat_t hb{};
    hb.type = MAV_TYPE_GCS;
    // The encode variants draw on the same counters as the pack variants, so the numbers continue:
    // 0 on channel 0, 11 on channel 1 and 101 on the own status.
    mavlink_msg_heartbeat_encode(255, 190, &msg, &hb);
    QCOMPARE(int(msg.seq), 0);
    mavlink_msg_heartbeat_encode_chan(255, 190, MAVLINK_COMM_1, &msg, &hb);
    QCOMPARE(int(msg.seq), 11);
    mavlink_msg_heartbeat_encode_status(255, 190, &own, &msg, &hb);
    QCOMPARE(int(msg.seq), 101);
    QCOMPARE(int(ch0->current_tx_seq), 1);
    QCOMPARE(int(ch1->current_tx_seq), 12);
    QCOMPARE(int(own.current_tx_seq), 102);

    // The generic finalizer over a caller-filled payload matches the generated pack.
    mavlink_message_t a{}, b{};
    // Two zeroed statuses, so both messages get sequence number 0 and the frames can be compared
    // byte for byte.
    mavlink_status_t sa{}, sb{};
    mavlink_msg_heartbeat_pack_status(255, 190, &sa, &a, 6, 8, 0x40, 7, 4);
    mavlink_heartbeat_t rec{};
    // mavlink_version has to be set by hand here, because the record is copied as it is; the pack
    // call takes no such argument and fills it in itself.
    rec.custom_mode = 7; rec.type = 6; rec.autopilot = 8; rec.base_mode = 0x40; rec.system_status = 4; rec.mavlink_version = 3;
    std::memcpy(_MAV_PAYLOAD_NON_CONST(&b), &rec, sizeof(rec));
    // Must be set before finalizing: the finalizer is not passed the id, yet the id is part of the
    // header and so of the checksum.
    b.msgid = MAVLINK_MSG_ID_HEARTBEAT;
    mavlink_finalize_message_buffer(&b, 255, 190, &sb, MAVLINK_MSG_ID_HEARTBEAT_MIN_LEN, MAVLINK_MSG_ID_HEARTBEAT_LEN,
                                    MAVLINK_MSG_ID_HEARTBEAT_CRC);
    uint8_t wa[MAVLINK_MAX_PACKET_LEN], wb[MAVLINK_MAX_PACKET_LEN];
    const uint16_t na = mavlink_msg_to_send_buffer(wa, &a);
    QCOMPARE(mavlink_msg_to_send_buffer(wb, &b), na);
    QVERIFY(std::memcmp(wa, wb, na) == 0);
    QCOMPARE(mavlink_msg_get_send_buffer_length(&a), na);
    // Channel 0 is global, so the MAVLink 1 flag must not be left set for whatever uses the
    // channel afterwards.
    ch0->flags = 0;
}

void TestMavlinkLib::framesSplitAcrossCallsAndGarbage()
{
    const Bytes hb = buildFrame(true, 0, heartbeatPayload(), 50, 1);
    const Bytes hb1 = buildFrame(false, 0, heartbeatPayload(), 50, 2);
    const Bytes att = buildFrame(true, 30, Bytes(28, 0x11), 39, 3);
    // Garbage holds no start byte, so it cannot open a frame.
    Bytes garbage;
    // The remainder is at most 0xFC, just below the two start bytes 0xFD and 0xFE.
    for (int i = 0; i < 40; ++i) garbage.push_back(uint8_t((i * 37 + 5) % 0xFD));
    // hb1 and att follow each other directly, so the stream also covers a change of version with
    // no gap between frames.
    const Bytes stream = cat({garbage, hb, garbage, hb1, att, garbage});

    for (size_t cut1 = 0; cut1 < stream.size(); cut1 += 7) {
        // cut2 starts at cut1, so the middle chunk may be empty. With the steps of 7 and 13 the
        // cuts fall in garbage, headers, payloads and checksums.
        for (size_t cut2 = cut1; cut2 < stream.size(); cut2 += 13) {
            Parser p;
            p.feed(Bytes(stream.begin(), stream.begin() + long(cut1)));
            p.feed(Bytes(stream.begin() + long(cut1), stream.begin() + long(cut2)));
            p.feed(Bytes(stream.begin() + long(cut2), stream.end()));
            QCOMPARE(int(p.frames.size()), 3);
            QCOMPARE(int(p.frames[0].seq), 1);
            QCOMPARE(int(p.frames[1].seq), 2);
            QCOMPARE(int(p.frames[1].magic), 0xFE);
            QCOMPARE(int(p.frames[2].seq), 3);
            // The offset counts from the start of the stream across all chunks: 40 + 21 - 1 = 60.
            QCOMPARE(p.completedAt[0], garbage.size() + hb.size() - 1);
        }
    }
    Parser empty;
    empty.feed({});
    // Feeding nothing leaves the state at its zeroed starting value.
    QCOMPARE(int(empty.status.parse_state), int(MAVLINK_PARSE_STATE_UNINIT));
}

void TestMavlinkLib::badChecksumDropsFrameOnly()
{
    Bytes bad = buildFrame(true, 0, heartbeatPayload(), 50, 1);
    bad[12] ^= 0x01; // a payload byte
    Bytes badCk = buildFrame(false, 30, Bytes(28, 3), 39, 2);
    // This is the low checksum byte, so here the data is intact and the checksum itself is wrong.
    badCk[badCk.size() - 2] ^= 0x80;
    const Bytes good = buildFrame(true, 0, heartbeatPayload(), 50, 9);
    Parser p;
    p.feed(cat({bad, badCk, good}));
    QCOMPARE(int(p.frames.size()), 1);
    QCOMPARE(int(p.frames[0].seq), 9);
    // The two dropped frames must not be counted as received.
    QCOMPARE(int(p.status.packet_rx_success_count), 1);
}

void TestMavlinkLib::badFrameEndingInStartByteRestarts_data()
{
    QTest::addColumn<bool>("badIsMavlink1");
    QTest::addColumn<bool>("goodIsMavlink1");
    QTest::newRow("MAVLink 2 after MAVLink 2") << false << false;
    QTest::newRow("MAVLink 2 after MAVLink 1") << true << false;
    QTest::newRow("MAVLink 1 after MAVLink 2") << false << true;
    QTest::newRow("MAVLink 1 after MAVLink 1") << true << true;
}

void TestMavlinkLib::badFrameEndingInStartByteRestarts()
{
    QFETCH(bool, badIsMavlink1);
    QFETCH(bool, goodIsMavlink1);
    const Bytes good = buildFrame(!goodIsMavlink1, 0, heartbeatPayload(), 50, 9);
    const uint8_t stx = good.front();
    Bytes bad = buildFrame(!badIsMavlink1, 30, Bytes(28, 5), 39, 1);
    // The bad frame has to end in the start byte and still fail its checksum. If its last byte
    // already had that value, overwriting it would change nothing, so the other checksum byte is
    // damaged instead.
    if (bad.back() == stx) bad[bad.size() - 2] ^= 0x01; // make sure it fails
    else bad.back() = stx;

    // The start byte that ended the bad frame starts the next one: the good frame's own start byte is not needed.
    Parser p;
    // The good frame is fed from its second byte on; the last byte of bad stands in for the
    // missing start byte.
    p.feed(cat({bad, Bytes(good.begin() + 1, good.end())}));
    QCOMPARE(int(p.frames.size()), 1);
    QCOMPARE(int(p.frames[0].seq), 9);
    QCOMPARE(int(p.frames[0].magic), int(stx));
    QCOMPARE(int(p.frames[0].len), 9);
    QCOMPARE(int(mavlink_msg_heartbeat_get_base_mode(&p.frames[0])), 0x81);
    QCOMPARE(bool(p.status.flags & MAVLINK_STATUS_FLAG_IN_MAVLINK1), goodIsMavlink1);

    // With its own start byte present the good frame is lost: the frame opened at the bad start byte takes that byte.
    Parser q;
    // The extra start byte is read as a length and shifts the header by one. In MAVLink 1 that
    // announces 254 payload bytes; in MAVLink 2 the real length of 9 lands in the flags field.
    q.feed(cat({bad, good}));
    QCOMPARE(int(q.frames.size()), 0);
}

void TestMavlinkLib::frameThatLostAByteKeepsTheNext_data()
{
    QTest::addColumn<bool>("damagedIsMavlink1");
    QTest::addColumn<bool>("nextIsMavlink1");
    QTest::addColumn<int>("lostFromEnd"); // which byte of the damaged frame the radio lost, counted from its end
    // The last two bytes of a frame are its checksum, so 1 removes the high checksum byte and 5
    // removes a payload byte.
    QTest::newRow("MAVLink 1 after MAVLink 2, last byte lost") << false << true << 1;
    QTest::newRow("MAVLink 1 after MAVLink 1, last byte lost") << true << true << 1;
    QTest::newRow("MAVLink 2 after MAVLink 1, last byte lost") << true << false << 1;
    QTest::newRow("MAVLink 1 after MAVLink 2, payload byte lost") << false << true << 5;
    QTest::newRow("MAVLink 1 after MAVLink 1, payload byte lost") << true << true << 5;
}

// A byte lost on the radio: the damaged frame ends on the next frame's start byte, which must open
// that frame whatever its version (telemetry radios mostly carry MAVLink 1).
void TestMavlinkLib::frameThatLostAByteKeepsTheNext()
{
    QFETCH(bool, damagedIsMavlink1);
    QFETCH(bool, nextIsMavlink1);
    QFETCH(int, lostFromEnd);
    Bytes damaged = buildFrame(!damagedIsMavlink1, 30, Bytes(28, 7), 39, 1);
    // With one byte missing, the parser takes the first byte of next as the last checksum byte of
    // this frame, which makes the checksum fail.
    damaged.erase(damaged.end() - lostFromEnd);
    const Bytes next = buildFrame(!nextIsMavlink1, 0, heartbeatPayload(), 50, 7);
    const Bytes after = buildFrame(true, 0, heartbeatPayload(), 50, 8);
    Parser p;
    // after shows that the parser is still in step once the recovered frame has ended.
    p.feed(cat({damaged, next, after}));
    QCOMPARE(int(p.frames.size()), 2);
    QCOMPARE(int(p.frames[0].seq), 7);
    QCOMPARE(int(p.frames[0].magic), nextIsMavlink1 ? 0xFE : 0xFD);
    QCOMPARE(int(mavlink_msg_heartbeat_get_custom_mode(&p.frames[0])), 0x04030201);
    QCOMPARE(int(p.frames[1].seq), 8);
}

void TestMavlinkLib::signedFrames()
{
    Bytes sig(13);
    // The values 0x20 to 0x2C hold no start byte, so scanning them as stream bytes further down
    // cannot open a frame.
    for (int i = 0; i < 13; ++i) sig[size_t(i)] = uint8_t(0x20 + i);
    const Bytes signedHb = buildFrame(true, 0, heartbeatPayload(), 50, 4, 1, 1, MAVLINK_IFLAG_SIGNED, sig);
    Parser p;
    p.feed(signedHb);
    QCOMPARE(int(p.frames.size()), 1);
    QCOMPARE(p.completedAt[0], signedHb.size() - 1); // not before the last signature byte
    const mavlink_message_t &m = p.frames[0];
    QCOMPARE(int(m.incompat_flags), int(MAVLINK_IFLAG_SIGNED));
    QVERIFY(std::memcmp(m.signature, sig.data(), 13) == 0);
    QCOMPARE(int(mavlink_msg_heartbeat_get_type(&m)), 2);
    uint8_t wire[MAVLINK_MAX_PACKET_LEN];
    const uint16_t n = mavlink_msg_to_send_buffer(wire, &m);
    // Sending the received message again must reproduce the signature as well as the rest.
    QCOMPARE(Bytes(wire, wire + n), signedHb);

    // A signed frame with a bad checksum is dropped; its signature bytes are then scanned as stream bytes.
    Bytes badSigned = signedHb;
    badSigned[11] ^= 0x40;
    const Bytes good = buildFrame(true, 0, heartbeatPayload(), 50, 5);
    Parser q;
    q.feed(cat({badSigned, good}));
    QCOMPARE(int(q.frames.size()), 1);
    QCOMPARE(int(q.frames[0].seq), 5);

    // A valid frame hidden in the signature bytes of a bad signed frame is found.
    const Bytes inner = buildFrame(false, 0, heartbeatPayload(), 50, 6);
    Bytes hidden = buildFrame(true, 0, heartbeatPayload(), 50, 4, 1, 1, MAVLINK_IFLAG_SIGNED, {});
    hidden[hidden.size() - 1] ^= 0x01;
    // inner stands where the signature would be. A parser that skipped 13 bytes after the failed
    // checksum would miss its start byte and lose the frame.
    hidden.insert(hidden.end(), inner.begin(), inner.end());
    Parser r;
    r.feed(hidden);
    QCOMPARE(int(r.frames.size()), 1);
    QCOMPARE(int(r.frames[0].seq), 6);
}

void TestMavlinkLib::unknownIncompatFlagAbandonsFrame()
{
    // Flag 0x02 is covered by the checksum, which is therefore correct; the frame must be dropped
    // for the flag alone.
    Bytes f = buildFrame(true, 0, heartbeatPayload(), 50, 1, 1, 1, 0x02);
    const Bytes good = buildFrame(true, 0, heartbeatPayload(), 50, 2);
    Parser p;
    p.feed(cat({f, good}));
    QCOMPARE(int(p.frames.size()), 1);
    QCOMPARE(int(p.frames[0].seq), 2);
}

void TestMavlinkLib::shortAndLongPayloads()
{
    Parser p;
    // A full heartbeat leaves non-zero bytes in the channel buffer; the short one after it must not see them.
    p.feed(buildFrame(true, 0, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, 50, 1));
    // Five bytes carry custom_mode 5 and type 2; the other four fields are absent and must read as
    // zero.
    p.feed(buildFrame(true, 0, {0x05, 0, 0, 0, 2}, 50, 2));
    QCOMPARE(int(p.frames.size()), 2);
    const mavlink_message_t &shortHb = p.frames[1];
    QCOMPARE(int(shortHb.len), 5);
    mavlink_heartbeat_t hb;
    // A non-zero fill shows whether the decoder clears the fields the frame did not carry.
    std::memset(&hb, 0xEE, sizeof(hb));
    mavlink_msg_heartbeat_decode(&shortHb, &hb);
    QCOMPARE(hb.custom_mode, 5u);
    QCOMPARE(int(hb.type), 2);
    QCOMPARE(int(hb.autopilot), 0);
    QCOMPARE(int(hb.base_mode), 0);
    QCOMPARE(int(hb.system_status), 0);
    // Zero rather than 3: the decoder reports what arrived and does not restore the fixed version
    // value.
    QCOMPARE(int(hb.mavlink_version), 0);
    QCOMPARE(int(mavlink_msg_heartbeat_get_system_status(&shortHb)), 0); // zero-filled in the buffer too

    // Longer than the definition: accepted, the decoder takes its own record only.
    Bytes longer = heartbeatPayload();
    longer.insert(longer.end(), {9, 9, 9});
    p.feed(buildFrame(true, 0, longer, 50, 3));
    QCOMPARE(int(p.frames.size()), 3);
    // len keeps the length from the wire, 9 + 3, although the decoder uses only the first nine
    // bytes.
    QCOMPARE(int(p.frames[2].len), 12);
    mavlink_msg_heartbeat_decode(&p.frames[2], &hb);
    QCOMPARE(int(hb.mavlink_version), 3);

    // Zero-length payload.
    p.feed(buildFrame(true, 0, {}, 50, 4));
    QCOMPARE(int(p.frames.size()), 4);
    mavlink_msg_heartbeat_decode(&p.frames[3], &hb);
    QCOMPARE(hb.custom_mode, 0u);
    QCOMPARE(int(hb.mavlink_version), 0);
}

void TestMavlinkLib::crcExtraDecidesAcceptance_data()
{
    QTest::addColumn<uint>("id");
    QTest::addColumn<int>("len");
    QTest::addColumn<int>("crcExtra");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("227 with 0") << 227u << 254 << 0 << true;
    QTest::newRow("227 with 1") << 227u << 254 << 1 << false;
    QTest::newRow("228 with 206") << 228u << 127 << 206 << true;
    QTest::newRow("228 with 205") << 228u << 127 << 205 << false;
    QTest::newRow("229 with 204") << 229u << 3 << 204 << true;
    QTest::newRow("229 with 0") << 229u << 3 << 0 << false;
    // An id without a table row is checked as if its extra byte were 0, so such a frame is
    // rejected with 7 and accepted with 0.
    QTest::newRow("unlisted 320 with 7") << 320u << 10 << 7 << false;
    QTest::newRow("unlisted 320 with 0") << 320u << 10 << 0 << true;
    QTest::newRow("HEARTBEAT with 51") << 0u << 9 << 51 << false;
}

void TestMavlinkLib::crcExtraDecidesAcceptance()
{
    QFETCH(uint, id);
    QFETCH(int, len);
    QFETCH(int, crcExtra);
    QFETCH(bool, accepted);
    Bytes payload(static_cast<size_t>(len));
    for (int i = 0; i < len; ++i) payload[size_t(i)] = uint8_t(i + 1);
    for (bool v2 : {true, false}) {
        // The unlisted id 320 does not fit the one-byte id of MAVLink 1, so it is tested in
        // MAVLink 2 only.
        if (!v2 && id > 255) continue;
        Parser p;
        p.feed(buildFrame(v2, id, payload, uint8_t(crcExtra), 1));
        QCOMPARE(int(p.frames.size()), accepted ? 1 : 0);
        if (accepted) {
            QCOMPARE(uint32_t(p.frames[0].msgid), uint32_t(id));
            QCOMPARE(int(p.frames[0].len), len);
        }
    }
}

void TestMavlinkLib::commandAckRecordAndRow()
{
    // 10 bytes with extensions: decoded whole.
    const Bytes full = {0x90, 0x01, 4, 55, 0x78, 0x56, 0x34, 0x12, 255, 190};
    Parser p;
    p.feed(buildFrame(true, MAVLINK_MSG_ID_COMMAND_ACK, full, 143, 1));
    QCOMPARE(int(p.frames.size()), 1);
    mavlink_command_ack_t ack;
    mavlink_msg_command_ack_decode(&p.frames[0], &ack);
    // Low byte first: 0x90, 0x01 is 0x0190 = 400.
    QCOMPARE(int(ack.command), 400);
    QCOMPARE(int(ack.result), 4);
    QCOMPARE(int(ack.progress), 55);
    QCOMPARE(ack.result_param2, 0x12345678);
    QCOMPARE(int(ack.target_system), 255);
    QCOMPARE(int(ack.target_component), 190);
    // The fields add up to 10 bytes; without packing, the 4-byte integer would make the compiler
    // pad the struct to 12 and it would no longer match the wire.
    QCOMPARE(int(sizeof(mavlink_command_ack_t)), 10);

    // 3 bytes: the extension fields decode as zero, whatever the frame before left in the buffer.
    p.feed(buildFrame(true, MAVLINK_MSG_ID_COMMAND_ACK, {0x90, 0x01, 0}, 143, 2));
    QCOMPARE(int(p.frames.size()), 2);
    mavlink_msg_command_ack_decode(&p.frames[1], &ack);
    QCOMPARE(int(ack.command), 400);
    QCOMPARE(int(ack.result), 0);
    QCOMPARE(int(ack.progress), 0);
    QCOMPARE(ack.result_param2, 0);
    QCOMPARE(int(ack.target_system), 0);
}

void TestMavlinkLib::gettersOfShortFrameReadZeros_data()
{
    QTest::addColumn<int>("index");
    for (int i = 0; i < MVT_MESSAGE_COUNT; ++i) QTest::newRow(mvt_messages[i].name) << i;
}

void TestMavlinkLib::gettersOfShortFrameReadZeros()
{
    // A full frame of 0xA5 bytes, then the same message with a one-byte payload: every getter of the short
    // frame must see what its decoded record holds (zeros past the first byte), not the older bytes.
    QFETCH(int, index);
    const mvt_message_t &m = mvt_messages[index];
    Parser p;
    // Both frames go through the same parser, so the second is assembled in a buffer that still
    // held 0xA5 bytes.
    p.feed(buildFrame(true, m.id, Bytes(m.len, 0xA5), m.crc_extra, 1));
    p.feed(buildFrame(true, m.id, Bytes(1, 0x5A), m.crc_extra, 2));
    QCOMPARE(int(p.frames.size()), 2);
    const mavlink_message_t &shortFrame = p.frames[1];
    QCOMPARE(int(shortFrame.len), 1);
    // Exactly as long as the record, and filled with 0xEE so that bytes decode leaves alone are
    // noticed.
    std::vector<uint8_t> record(m.len, 0xEE);
    m.decode(&shortFrame, record.data());
    QCOMPARE(int(record[0]), 0x5A);
    for (size_t i = 1; i < record.size(); ++i) QCOMPARE(int(record[i]), 0);
    QCOMPARE(m.getter_mismatches(&shortFrame, record.data()), 0);
}

void TestMavlinkLib::statusCountersAndFlags()
{
    Parser p;
    // An arbitrary non-zero value, so that the reset checked further down can be seen.
    p.status.packet_rx_drop_count = 9;
    Bytes bad = buildFrame(true, 0, heartbeatPayload(), 50, 1);
    bad[10] ^= 1;
    for (size_t i = 0; i < bad.size(); ++i) {
        mavlink_message_t msg;
        mavlink_parse_char_buffer(&p.rx, &p.status, bad[i], &msg, nullptr);
        // The checksum can be judged only once its last byte is in, so no error may be reported
        // before that.
        if (i + 1 < bad.size()) QCOMPARE(int(p.status.parse_error), 0);
    }
    QCOMPARE(int(p.status.parse_error), 1);
    QCOMPARE(int(p.status.parse_state), int(MAVLINK_PARSE_STATE_IDLE));
    QCOMPARE(int(p.status.packet_rx_success_count), 0);

    p.feed(buildFrame(false, 0, heartbeatPayload(), 50, 33));
    QCOMPARE(int(p.status.parse_error), 0);
    QCOMPARE(int(p.status.packet_rx_success_count), 1);
    QCOMPARE(int(p.status.packet_rx_drop_count), 0); // reset by the first good frame
    // On the parser's own status this is the sequence number of the frame itself.
    QCOMPARE(int(p.status.current_rx_seq), 33);
    QVERIFY(p.status.flags & MAVLINK_STATUS_FLAG_IN_MAVLINK1);
    // Set again to show that the reset belongs to the first good frame alone: after the second one
    // the value is still 4.
    p.status.packet_rx_drop_count = 4;
    p.feed(buildFrame(true, 0, heartbeatPayload(), 50, 34));
    QCOMPARE(int(p.status.packet_rx_success_count), 2);
    QCOMPARE(int(p.status.packet_rx_drop_count), 4);
    // The flag follows the version of the latest frame, so a MAVLink 2 frame clears it.
    QVERIFY(!(p.status.flags & MAVLINK_STATUS_FLAG_IN_MAVLINK1));

    // The caller's status copy and the framing result of mavlink_frame_char_buffer.
    mavlink_message_t rx{}, msg{};
    mavlink_status_t st{}, copy{};
    const Bytes f = buildFrame(true, 0, heartbeatPayload(), 50, 7);
    uint8_t last = 0;
    for (uint8_t c : f) last = mavlink_frame_char_buffer(&rx, &st, c, &msg, &copy);
    QCOMPARE(int(last), int(MAVLINK_FRAMING_OK));
    // The copy holds the number expected next, 7 + 1, unlike the parser's own status checked
    // above.
    QCOMPARE(int(copy.current_rx_seq), 8);
    QCOMPARE(int(copy.packet_rx_success_count), 1);
    Bytes g = f;
    g.back() ^= 1;
    for (uint8_t c : g) last = mavlink_frame_char_buffer(&rx, &st, c, &msg, &copy);
    // This function tells a bad checksum apart from an unfinished frame, whereas
    // mavlink_parse_char returns 0 for both.
    QCOMPARE(int(last), int(MAVLINK_FRAMING_BAD_CRC));
    QCOMPARE(int(msg.checksum), int(g[g.size() - 2] | (g.back() << 8))); // the wire checksum, not the computed one
}

void TestMavlinkLib::channelParserKeepsStateAcrossCalls()
{
    // mavlink_parse_char on a channel: the frame completes on its last byte, whichever call brings it.
    const Bytes f = buildFrame(true, 0, heartbeatPayload(), 50, 12);
    mavlink_message_t msg{};
    int got = 0;
    for (size_t i = 0; i < f.size(); ++i) {
        const uint8_t r = mavlink_parse_char(MAVLINK_COMM_2, f[i], &msg, nullptr);
        if (r) {
            ++got;
            // Checked inside the loop, so a frame reported too early fails at the byte where it
            // happens.
            QCOMPARE(i, f.size() - 1);
        }
    }
    QCOMPARE(got, 1);
    QCOMPARE(int(msg.seq), 12);
    // The count relies on channel 2 being untouched by the other tests, since channel state lasts
    // for the whole run.
    QCOMPARE(int(mavlink_get_channel_status(MAVLINK_COMM_2)->packet_rx_success_count), 1);
    QCOMPARE(int(mavlink_get_channel_status(MAVLINK_COMM_3)->packet_rx_success_count), 0);
    mavlink_status_t copy{};
    Bytes bad = f;
    bad[14] ^= 1;
    // The damaged frame returns 0 on each byte, the last included; the failure can be seen only in
    // the channel's parse_error.
    for (uint8_t c : bad) QCOMPARE(int(mavlink_parse_char(MAVLINK_COMM_2, c, &msg, &copy)), 0);
    QCOMPARE(int(mavlink_get_channel_status(MAVLINK_COMM_2)->parse_error), 1);
}

// Runs the tests without creating an application object. The moc file is included below because
// the Q_OBJECT class is defined in this source file and not in a header.
QTEST_APPLESS_MAIN(TestMavlinkLib)
#include "tst_mavlinklib.moc"
