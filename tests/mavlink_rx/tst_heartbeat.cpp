// HEARTBEAT handling and the dispatch frame, driven through MySerialPort::readData(QByteArray)
// without a transport.

#include "link/myserialport.h"
#include "link/uiupdater.h"
#include "mavframes.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

// Sets the sender and the framing, version 1 or 2; the other options keep their defaults.
MavFrames::Options from(uint8_t sysid, uint8_t compid, int version = 2)
{
    MavFrames::Options opt;
    opt.sysid = sysid;
    opt.compid = compid;
    opt.version = version;
    return opt;
}

// Only the base mode and sender vary. The defaults, system 1 and component 1, are the one sender
// in senderFilter_data() whose heartbeats are accepted.
QByteArray vehicleHeartbeat(uint8_t baseMode, uint8_t sysid = 1, uint8_t compid = 1)
{
    return MavFrames::heartbeat(2, 3, baseMode, 0, 4, from(sysid, compid));
}

} // namespace

// All cases share one MySerialPort and one UIUpdater, so their state outlives a case. QtTest calls
// init() before every data row, and its heartbeat goes through the normal receive path; the spies
// are created afterwards in the test body, so that beat is not counted.
class TestHeartbeat : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void armingSignals_data();
    void armingSignals();
    void armingTexts_data();
    void armingTexts();
    void senderFilter_data();
    void senderFilter();
    void heartbeatValuesReachStore();
    void trimmedPayloadReadsZero();

    void otherSystemsReachNoHandler();
    void chunking_data();
    void chunking();
    void badChecksumIsDropped();
    void badFrameEndingInStartByteRestarts_data();
    void badFrameEndingInStartByteRestarts();
    void signedFrameIsHandled();

private:
    MySerialPort *m_link = nullptr;
};

// Runs once, before the first init(), which already needs m_link.
void TestHeartbeat::initTestCase()
{
    m_link = MySerialPort::getInstance();
    // No transport: nothing the handlers send can leave.
    m_link->setInterFace(99);
}

void TestHeartbeat::init()
{
    // Leave the armed flag at 0 before every case.
    m_link->readData(vehicleHeartbeat(0x51));
}

// The armed flag is bit 0x80: 0xD1 is 0x51 with that bit set. Arming is announced on the change
// only, disarming on every disarmed beat. For example, 0xD1, 0x51, 0xD1 gives two armed signals
// and one disarmed.
void TestHeartbeat::armingSignals_data()
{
    QTest::addColumn<QList<int>>("baseModes");
    QTest::addColumn<int>("armed");
    QTest::addColumn<int>("disarmed");

    QTest::newRow("armed once for two armed beats") << QList<int>{0xD1, 0xD9} << 1 << 0;
    QTest::newRow("disarm then arm again") << QList<int>{0xD1, 0x51, 0xD1} << 2 << 1;
    QTest::newRow("every disarmed beat repeats") << QList<int>{0x51, 0x59, 0x51} << 0 << 3;
    // 0xD5 and 0x55 add the auto bit 0x04, which must not affect the result.
    QTest::newRow("armed auto, then disarmed auto") << QList<int>{0xD5, 0x55} << 1 << 1;
    // 0x91 and 0x99 lack the manual input bit 0x40, so arming must not be judged by comparing
    // whole base mode values.
    QTest::newRow("armed without manual input") << QList<int>{0x91, 0x99} << 1 << 0;
    // Both values carry the guided bit 0x08 and differ only in 0x80.
    QTest::newRow("guided bit is ignored") << QList<int>{0xD9, 0x59} << 1 << 1;
}

void TestHeartbeat::armingSignals()
{
    QFETCH(QList<int>, baseModes);
    QFETCH(int, armed);
    QFETCH(int, disarmed);

    QSignalSpy armedSpy(m_link, &MySerialPort::vehicleArmed);
    QSignalSpy disarmedSpy(m_link, &MySerialPort::vehicleDisArmed);
    for (int mode : baseModes)
        m_link->readData(vehicleHeartbeat(uint8_t(mode)));
    QCOMPARE(armedSpy.count(), armed);
    QCOMPARE(disarmedSpy.count(), disarmed);
}

void TestHeartbeat::armingTexts_data()
{
    QTest::addColumn<int>("baseMode");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("armed");

    QTest::newRow("armed") << 0xD1 << "ARMED" << true;
    QTest::newRow("armed guided") << 0xD9 << "ARMED" << true;
    QTest::newRow("disarmed") << 0x51 << "DISARMED" << false;
    QTest::newRow("armed auto") << 0xD5 << "ARMED" << true;
    QTest::newRow("armed, no manual input") << 0x91 << "ARMED" << true;
    // 0x1D has neither 0x80 nor 0x40, but does have the guided and auto bits.
    QTest::newRow("disarmed auto") << 0x1D << "DISARMED" << false;
}

void TestHeartbeat::armingTexts()
{
    QFETCH(int, baseMode);
    QFETCH(QString, text);
    QFETCH(bool, armed);

    // init() has just sent a disarmed beat, so the armed rows pass only if this one updates the
    // store.
    m_link->readData(vehicleHeartbeat(uint8_t(baseMode)));
    QCOMPARE(UIUpdater::getInstance()->getFlightArmedDisArmedStatus(), text);
    QCOMPARE(UIUpdater::getInstance()->getArmedStatus(), armed);
}

// Both ids must match: the second row has the right system with another component, the third the
// right component with another system.
void TestHeartbeat::senderFilter_data()
{
    QTest::addColumn<int>("sysid");
    QTest::addColumn<int>("compid");
    QTest::addColumn<bool>("accepted");

    QTest::newRow("vehicle autopilot") << 1 << 1 << true;
    QTest::newRow("vehicle camera") << 1 << 100 << false;
    QTest::newRow("second vehicle") << 2 << 1 << false;
    QTest::newRow("ground station") << 255 << 190 << false;
}

void TestHeartbeat::senderFilter()
{
    QFETCH(int, sysid);
    QFETCH(int, compid);
    QFETCH(bool, accepted);

    QSignalSpy beatSpy(m_link, &MySerialPort::heartbeatSignal);
    QSignalSpy armedSpy(m_link, &MySerialPort::vehicleArmed);
    // Closed first, so that an open link afterwards can only come from the heartbeat. A rejected
    // row leaves it closed, and the next init() beat opens it again.
    m_link->closeSerialPort(0);
    QVERIFY(!m_link->isSerialPortOpen());

    m_link->readData(vehicleHeartbeat(0xD1, uint8_t(sysid), uint8_t(compid)));

    QCOMPARE(beatSpy.count(), accepted ? 1 : 0);
    QCOMPARE(armedSpy.count(), accepted ? 1 : 0);
    // An accepted heartbeat marks the link open again.
    QCOMPARE(m_link->isSerialPortOpen(), accepted);
    if (accepted) {
        const auto msg = beatSpy.at(0).at(0).value<mavlink_message_t>();
        QCOMPARE(int(msg.sysid), 1);
        QCOMPARE(int(msg.msgid), int(MAVLINK_MSG_ID_HEARTBEAT));
    }
}

void TestHeartbeat::heartbeatValuesReachStore()
{
    // Type, custom mode and status differ from those init() sends, so values left over from it
    // would fail.
    m_link->readData(MavFrames::heartbeat(MAV_TYPE_FIXED_WING, MAV_AUTOPILOT_ARDUPILOTMEGA, 0x51, 10,
                                          MAV_STATE_STANDBY, from(1, 1)));
    UIUpdater *ui = UIUpdater::getInstance();
    QCOMPARE(int(ui->getTypeValue()), int(MAV_TYPE_FIXED_WING));
    QCOMPARE(int(ui->getAutoPilotValue()), int(MAV_AUTOPILOT_ARDUPILOTMEGA));
    QCOMPARE(int(ui->getBaseModeValue()), 0x51);
    QCOMPARE(int(ui->getCustomModeValue()), 10);
    QCOMPARE(int(ui->getSystemStatusValue()), int(MAV_STATE_STANDBY));
    QCOMPARE(int(ui->getMavlinkVersionValue()), 3);
}

void TestHeartbeat::trimmedPayloadReadsZero()
{
    // A MAVLink 2 payload cut after base_mode: system_status and mavlink_version read 0.
    MavFrames::Options opt = from(1, 1);
    // On the wire custom_mode comes first with 4 bytes, then type, autopilot and base_mode with
    // one each: 7 bytes. The non-zero status and version set below are therefore cut off. The
    // init() beat carried status 4, so reading 0 also shows that old values are not kept.
    opt.payloadLength = 7;
    mavlink_heartbeat_t hb{};
    hb.custom_mode = 4;
    hb.type = 2;
    hb.autopilot = 3;
    hb.base_mode = 0xD1;
    hb.system_status = 4;
    hb.mavlink_version = 3;
    QSignalSpy armedSpy(m_link, &MySerialPort::vehicleArmed);
    m_link->readData(MavFrames::frame(MAVLINK_MSG_ID_HEARTBEAT, hb, opt));
    QCOMPARE(armedSpy.count(), 1);
    QCOMPARE(int(UIUpdater::getInstance()->getSystemStatusValue()), 0);
    QCOMPARE(int(UIUpdater::getInstance()->getMavlinkVersionValue()), 0);
}

// Uses command acks because their filter is wider than the heartbeat one: any component of system
// 1 passes, while a heartbeat from component 100 is refused.
void TestHeartbeat::otherSystemsReachNoHandler()
{
    QSignalSpy ackSpy(m_link, &MySerialPort::mavlinkCommandResult);
    m_link->readData(MavFrames::commandAck(MAV_CMD_COMPONENT_ARM_DISARM, MAV_RESULT_ACCEPTED, from(2, 1)));
    m_link->readData(MavFrames::commandAck(MAV_CMD_COMPONENT_ARM_DISARM, MAV_RESULT_ACCEPTED, from(255, 190)));
    QCOMPARE(ackSpy.count(), 0);
    // Any component of system 1 is the supervised vehicle.
    m_link->readData(MavFrames::commandAck(MAV_CMD_COMPONENT_ARM_DISARM, MAV_RESULT_DENIED, from(1, 154)));
    QCOMPARE(ackSpy.count(), 1);
    QCOMPARE(ackSpy.at(0).at(0).toInt(), int(MAV_CMD_COMPONENT_ARM_DISARM));
    QCOMPARE(ackSpy.at(0).at(1).toInt(), int(MAV_RESULT_DENIED));
}

// Cuts are ascending offsets into the whole stream, garbage included, not chunk lengths.
void TestHeartbeat::chunking_data()
{
    QTest::addColumn<QList<int>>("cuts");
    QTest::addColumn<QByteArray>("garbage");

    QTest::newRow("whole") << QList<int>{} << QByteArray();
    QTest::newRow("split in two") << QList<int>{5} << QByteArray();
    // The first 30 bytes arrive singly, which covers the 21-byte first frame and 9 bytes of the
    // second; the rest follows in one call.
    QTest::newRow("byte by byte") << QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17,
                                                18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30}
                                  << QByteArray();
    // The explicit length keeps the zero byte and what follows it. No garbage byte is a start byte
    // (0xFD or 0xFE), so none can open a false frame.
    QTest::newRow("garbage between") << QList<int>{} << QByteArray("\x01\x02xyz\x00\x7f", 7);
    // With 5 noise bytes before each of the first two frames, the cuts fall inside the noise (3),
    // the first frame (17) and the second (40).
    QTest::newRow("garbage and cuts") << QList<int>{3, 17, 40} << QByteArray("noise", 5);
}

void TestHeartbeat::chunking()
{
    QFETCH(QList<int>, cuts);
    QFETCH(QByteArray, garbage);

    // Two MAVLink 2 frames and one MAVLink 1 frame, so three heartbeats are expected however the
    // stream is cut.
    QByteArray stream = garbage + vehicleHeartbeat(0x51) + garbage + vehicleHeartbeat(0x51)
                        + MavFrames::heartbeat(2, 3, 0x51, 0, 4, from(1, 1, 1)) + garbage;
    QSignalSpy beatSpy(m_link, &MySerialPort::heartbeatSignal);
    // Empty input must be harmless and announce nothing.
    m_link->readData(QByteArray());
    QCOMPARE(beatSpy.count(), 0);
    int start = 0;
    for (int cut : cuts) {
        // Offsets beyond the stream are skipped; the call after the loop delivers what is left.
        if (cut >= stream.size())
            break;
        m_link->readData(stream.mid(start, cut - start));
        start = cut;
    }
    m_link->readData(stream.mid(start));
    QCOMPARE(beatSpy.count(), 3);
}

void TestHeartbeat::badChecksumIsDropped()
{
    QByteArray bad = vehicleHeartbeat(0x51);
    // Flips bits in the last checksum byte. XOR with a non-zero value changes any byte, so the
    // checksum cannot match by chance.
    bad[bad.size() - 1] = char(bad.at(bad.size() - 1) ^ 0x5A);
    QSignalSpy beatSpy(m_link, &MySerialPort::heartbeatSignal);
    m_link->readData(bad + vehicleHeartbeat(0x51));
    QCOMPARE(beatSpy.count(), 1);
}

// In the MAVLink 1 row 0x11 is skipped, 0xFE opens a frame, 00 is its length, 01 to 04 are
// sequence, system, component and message id, and 05 is the low checksum byte. The high one is
// then taken from the real frame's 0xFD.
void TestHeartbeat::badFrameEndingInStartByteRestarts_data()
{
    QTest::addColumn<QByteArray>("noise");
    // Line noise holding a start byte opens a false frame whose last checksum byte is the 0xFD of the
    // vehicle's next frame: the parser must restart there as MAVLink 2, whatever the false frame was.
    QTest::newRow("false MAVLink 1 frame") << QByteArray("\x11\xFE\x00\x01\x02\x03\x04\x05", 8);
    // After 0xFD come length, two flag bytes, sequence, system, component, a three-byte message id
    // and the low checksum byte 05, so again the next byte completes the checksum.
    QTest::newRow("false MAVLink 2 frame")
        << QByteArray("\x11\xFD\x00\x00\x00\x01\x02\x03\x04\x00\x00\x05", 12);
}

void TestHeartbeat::badFrameEndingInStartByteRestarts()
{
    QFETCH(QByteArray, noise);
    QSignalSpy beatSpy(m_link, &MySerialPort::heartbeatSignal);
    m_link->readData(noise + vehicleHeartbeat(0x51));
    QCOMPARE(beatSpy.count(), 1);
    const auto msg = beatSpy.at(0).at(0).value<mavlink_message_t>();
    // The start byte shows that the parser restarted in MAVLink 2 framing.
    QCOMPARE(int(msg.magic), int(MAVLINK_STX));
    // The full heartbeat payload: its last byte, mavlink_version, is not zero, so nothing is
    // trimmed.
    QCOMPARE(int(msg.len), 9);
    // The stream goes on normally after it, in either framing.
    m_link->readData(vehicleHeartbeat(0x51) + MavFrames::heartbeat(2, 3, 0x51, 0, 4, from(1, 1, 1)));
    QCOMPARE(beatSpy.count(), 3);
}

// A signature adds 13 bytes after the checksum; the frame must still yield exactly one heartbeat.
void TestHeartbeat::signedFrameIsHandled()
{
    MavFrames::Options opt = from(1, 1);
    opt.sign = true;
    QSignalSpy beatSpy(m_link, &MySerialPort::heartbeatSignal);
    m_link->readData(MavFrames::heartbeat(2, 3, 0x51, 0, 4, opt));
    QCOMPARE(beatSpy.count(), 1);
}

QTEST_GUILESS_MAIN(TestHeartbeat)
#include "tst_heartbeat.moc"
