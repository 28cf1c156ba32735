/*
 * Feeds hand-built MAVLink frames into the shared MySerialPort through readData() and checks which
 * signals come out and what its getters report. Each test attaches its spies before feeding bytes
 * and reads the counts straight after, without running an event loop, so the signals must be
 * emitted inside the readData() call. The receiver is one singleton: spies start from zero in each
 * test, but stored properties such as the firmware version carry over from one test to the next.
 */
#include "link/myserialport.h"
#include "mavframes.h"

#include <QSignalSpy>
#include <QtTest>
#include <cstring>

namespace {

MySerialPort *link() { return MySerialPort::getInstance(); }

// The version packs four bytes, from the top down: major, minor, patch and release type. Fields
// not set here stay zero.
QByteArray autopilotVersion(uint32_t flightSwVersion)
{
    mavlink_autopilot_version_t v;
    std::memset(&v, 0, sizeof v);
    v.flight_sw_version = flightSwVersion;
    v.capabilities = 0xFFFF;
    return MavFrames::frame(MAVLINK_MSG_ID_AUTOPILOT_VERSION, v);
}

} // namespace

class TestForwarded : public QObject
{
    Q_OBJECT
private slots:
    void commandAck_data();
    void commandAck();
    void logMessagesArriveWhole_data();
    void logMessagesArriveWhole();
    void firmwareVersion();
    void npntMessagesWithFeatureOff();
    void fenceFetchPointAndSetModeChangeNothing();
};

void TestForwarded::commandAck_data()
{
    QTest::addColumn<int>("command");
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("wireLength"); // -1: the usual length
    QTest::newRow("arm accepted") << 400 << 0 << -1;
    // The largest values of the uint16_t and uint8_t wire fields; reading either as signed would
    // give -1.
    QTest::newRow("largest numbers") << 65535 << 255 << -1;
    // Three bytes hold just the base fields: command (2) and result (1).
    QTest::newRow("without extensions") << 22 << 4 << 3;
    // The extensions add progress (1), result_param2 (4), target_system (1) and target_component
    // (1): 3 + 7 = 10 bytes.
    QTest::newRow("with extensions") << 22 << 4 << 10;
}

void TestForwarded::commandAck()
{
    QFETCH(int, command);
    QFETCH(int, result);
    QFETCH(int, wireLength);
    mavlink_command_ack_t ack;
    std::memset(&ack, 0, sizeof ack);
    ack.command = uint16_t(command);
    ack.result = uint8_t(result);
    // Non-zero extension values that differ from the expected command and result, so a mix-up of
    // fields would show.
    ack.progress = 50;
    ack.result_param2 = 77;
    ack.target_system = 255;
    ack.target_component = 190;
    MavFrames::Options opt;
    opt.payloadLength = wireLength;
    QSignalSpy results(link(), &MySerialPort::mavlinkCommandResult);
    const QByteArray f = MavFrames::frame(MAVLINK_MSG_ID_COMMAND_ACK, ack, opt);
    // Two identical frames in one buffer: the parser must carry on after the first, and the
    // repeated ack must be announced again.
    link()->readData(f + f);
    QCOMPARE(results.count(), 2);
    for (const QList<QVariant> &args : results) {
        QCOMPARE(args.at(0).toInt(), command);
        QCOMPARE(args.at(1).toInt(), result);
    }
}

void TestForwarded::logMessagesArriveWhole_data()
{
    QTest::addColumn<int>("msgid");
    QTest::newRow("log entry") << int(MAVLINK_MSG_ID_LOG_ENTRY);
    QTest::newRow("log data") << int(MAVLINK_MSG_ID_LOG_DATA);
}

void TestForwarded::logMessagesArriveWhole()
{
    QFETCH(int, msgid);
    QSignalSpy entries(link(), &MySerialPort::logRequestList);
    QSignalSpy data(link(), &MySerialPort::logDataResponce);
    mavlink_message_t sent;
    if (msgid == MAVLINK_MSG_ID_LOG_DATA) {
        mavlink_log_data_t d;
        std::memset(&d, 0, sizeof d);
        d.id = 3;
        // Offset 630, the start of the eighth 90-byte block.
        d.ofs = 90 * 7;
        d.count = 90;
        // Bytes 1 to 90 contain no zero and no repeat, so a lost, shifted or trimmed byte breaks
        // the comparison below.
        for (int i = 0; i < 90; ++i)
            d.data[i] = uint8_t(i + 1);
        sent = MavFrames::message(MAVLINK_MSG_ID_LOG_DATA, d);
    } else {
        mavlink_log_entry_t e;
        std::memset(&e, 0, sizeof e);
        e.id = 2;
        e.num_logs = 5;
        e.last_log_num = 5;
        e.size = 123456;
        sent = MavFrames::message(MAVLINK_MSG_ID_LOG_ENTRY, e);
    }
    link()->readData(MavFrames::toBytes(sent));
    // Each message id must fire its own signal once and leave the other silent.
    QSignalSpy &hit = msgid == MAVLINK_MSG_ID_LOG_DATA ? data : entries;
    QSignalSpy &miss = msgid == MAVLINK_MSG_ID_LOG_DATA ? entries : data;
    QCOMPARE(hit.count(), 1);
    QCOMPARE(miss.count(), 0);
    const mavlink_message_t got = hit.at(0).at(0).value<mavlink_message_t>();
    QCOMPARE(int(got.msgid), msgid);
    // Lengths are compared first, then just that many payload bytes, because the buffer beyond len
    // is not part of the message.
    QCOMPARE(int(got.len), int(sent.len));
    QCOMPARE(QByteArray(_MAV_PAYLOAD(&got), got.len), QByteArray(_MAV_PAYLOAD(&sent), sent.len));
}

// The three versions must run in this order: the last step checks what survives from the second.
void TestForwarded::firmwareVersion()
{
    QSignalSpy received(link(), &MySerialPort::firmwareVersionReceived);
    // major 4, minor 1, patch 3, release type 255
    link()->readData(autopilotVersion((4u << 24) | (1u << 16) | (3u << 8) | 255u));
    QCOMPARE(link()->getFmuvProperty(), QString("4.1.3"));
    QCOMPARE(link()->getFirmwareMajorMinor(), QString("4.1"));
    QCOMPARE(received.count(), 1);
    QCOMPARE(received.at(0).at(0).toString(), QString("4.1.3"));

    // Two-digit and above-127 parts show that each byte is read as unsigned and printed in
    // decimal.
    link()->readData(autopilotVersion((12u << 24) | (200u << 16) | (7u << 8)));
    QCOMPARE(link()->getFmuvProperty(), QString("12.200.7"));
    QCOMPARE(link()->getFirmwareMajorMinor(), QString("12.200"));

    // A zero version is still announced, as "NA", but the major.minor text keeps 12.200 from the
    // frame before.
    link()->readData(autopilotVersion(0));
    QCOMPARE(link()->getFmuvProperty(), QString("NA"));
    QCOMPARE(link()->getFirmwareMajorMinor(), QString("12.200"));
    QCOMPARE(received.count(), 3);
    QCOMPARE(received.at(2).at(0).toString(), QString("NA"));
}

// Of these three message ids only 228 comes out as a signal; 227 and 229 are swallowed.
void TestForwarded::npntMessagesWithFeatureOff()
{
    QSignalSpy key(link(), &MySerialPort::mavlinkKeyReceive);
    QSignalSpy command(link(), &MySerialPort::mavlinkCommandTransfer);
    QSignalSpy ack(link(), &MySerialPort::mavlinkCommandAckTransfer);
    uint8_t keyPayload[254] = {};
    keyPayload[0] = 0x10;
    uint8_t commandPayload[127] = {};
    commandPayload[24] = 0;
    // A marker read back at the same index below. Being non-zero, it is not lost when MAVLink 2
    // trims trailing zeros.
    commandPayload[27] = 'P';
    uint8_t ackPayload[3] = {227, 1, 0};
    // All three share one buffer, so dropping 227 must not stop 228 from being delivered.
    link()->readData(MavFrames::toBytes(MavFrames::message(227, keyPayload, 254))
                     + MavFrames::toBytes(MavFrames::message(228, commandPayload, 127))
                     + MavFrames::toBytes(MavFrames::message(229, ackPayload, 3)));
    QCOMPARE(key.count(), 0);
    QCOMPARE(ack.count(), 0);
    QCOMPARE(command.count(), 1);
    const mavlink_message_t got = command.at(0).at(0).value<mavlink_message_t>();
    QCOMPARE(int(got.msgid), 228);
    QCOMPARE(uint8_t(_MAV_PAYLOAD(&got)[27]), uint8_t('P'));
}

void TestForwarded::fenceFetchPointAndSetModeChangeNothing()
{
    QSignalSpy results(link(), &MySerialPort::mavlinkCommandResult);
    QSignalSpy text(link(), &MySerialPort::mavlinkStatusText);
    mavlink_fence_fetch_point_t fp;
    std::memset(&fp, 0, sizeof fp);
    fp.idx = 2;
    mavlink_set_mode_t sm;
    std::memset(&sm, 0, sizeof sm);
    sm.custom_mode = 6;
    // Compared with a snapshot, not a fixed text, because the value depends on which tests ran
    // earlier.
    const QString before = link()->getFmuvProperty();
    link()->readData(MavFrames::frame(MAVLINK_MSG_ID_FENCE_FETCH_POINT, fp) + MavFrames::frame(MAVLINK_MSG_ID_SET_MODE, sm));
    QCOMPARE(results.count(), 0);
    QCOMPARE(text.count(), 0);
    QCOMPARE(link()->getFmuvProperty(), before);
}

// Runs on a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestForwarded)
#include "tst_forwarded.moc"
