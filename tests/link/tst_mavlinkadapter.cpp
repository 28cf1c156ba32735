// The send facade against the fake vehicle over TCP: what each operation puts on the wire.

#include "fakevehicle.h"
#include "linkfixture.h"
#include "link/mavlinkadapter.h"
#include "link/myserialport.h"

#include <QtTest>
#include <cstring>

namespace {

using Frame = FakeVehicle::Frame;

} // namespace

// Checks the adapter's send methods by calling them on a live TCP link and decoding the frames
// that the fake vehicle records. The link is opened once in initTestCase and shared by the tests,
// while init empties the record before each one, so a search from its start finds only frames that
// arrived since. Most tests go through sendAndWait, which runs one send and returns the frame it
// caused. The last test closes and reopens the shared link, so a test placed after it depends on
// that reopening having worked.
class TestMavlinkAdapter : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void paramSetName_data();
    void paramSetName();
    void paramSetTwoArguments();
    void refreshParameters();
    void commandLongSenders_data();
    void commandLongSenders();
    void ownSequenceForAckAndSprayer();
    void joystickAndRcOverride();
    void nothingForSetHomePosition();
    void joystickDroppedWhileClosed();

private:
    // Runs action and returns the first frame with this msgid recorded after it began, or a
    // default Frame on timeout.
    Frame sendAndWait(const std::function<void()> &action, uint32_t msgid);

    // Both pointers come from getInstance() and are not owned here, so nothing in the class
    // deletes them.
    MySerialPort *m_link = nullptr;
    MavlinkAdapter *m_adapter = nullptr;
    FakeVehicle m_vehicle;
};

// The automatic replies are switched off before the link opens, so that the vehicle answers
// neither parameter requests nor commands and the tests see just what the station sends by itself.
void TestMavlinkAdapter::initTestCase()
{
    m_link = MySerialPort::getInstance();
    m_adapter = MavlinkAdapter::getInstance();
    m_vehicle.setParamAutoReply(false);
    m_vehicle.setCommandAutoReply(false);
    const QString failure = openTcpLink(m_link, m_vehicle);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    // Opening the link makes the station ask for the parameter list without being told to. Waiting
    // for that request here lets the first init() clear it away. Arriving later, it could be taken
    // for the one that refreshParameters() is meant to cause.
    QVERIFY(m_vehicle.waitForMessage(MAVLINK_MSG_ID_PARAM_REQUEST_LIST) >= 0);
}

// Without this, counts would carry over from test to test: joystickDroppedWhileClosed expects no
// MANUAL_CONTROL at all, yet joystickAndRcOverride leaves two in the record.
void TestMavlinkAdapter::init()
{
    m_vehicle.clearFrames();
}

void TestMavlinkAdapter::cleanupTestCase()
{
    m_vehicle.stopHeartbeat();
    m_link->closeSerialPort(0);
    m_vehicle.stop();
}

// The number of frames is taken before the action runs and used as the start of the search, so an
// earlier frame of the same type is not mistaken for the new one. ownSequenceForAckAndSprayer
// relies on this, as it sends the same message types repeatedly within one test.
Frame TestMavlinkAdapter::sendAndWait(const std::function<void()> &action, uint32_t msgid)
{
    const int from = m_vehicle.frameCount();
    action();
    const int at = m_vehicle.waitForMessage(msgid, 5000, from);
    // A QVERIFY cannot stand here, because it returns without a value. The default Frame makes the
    // caller's comparisons fail instead, such as the msgid check in paramSetName.
    if (at < 0)
        return Frame();
    return m_vehicle.frame(at);
}

void TestMavlinkAdapter::paramSetName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("field");   // all 16 bytes of param_id
    QTest::addColumn<int>("type");
    // The length 16 has to be given. From the literal alone QByteArray would stop at the first
    // zero byte and hold the 11 letters without the padding that the test is about.
    QTest::newRow("short name padded") << "WPNAV_SPEED" << QByteArray("WPNAV_SPEED\0\0\0\0\0", 16) << 0;
    QTest::newRow("exactly 16, no terminator") << "ABCDEFGHIJKLMNOP" << QByteArray("ABCDEFGHIJKLMNOP") << 9;
    // A name that is too long is cut and still sent, not refused: of 17 letters the final Q is
    // missing on the wire.
    QTest::newRow("17 bytes lose the last") << "ABCDEFGHIJKLMNOPQ" << QByteArray("ABCDEFGHIJKLMNOP") << 4;
    // The limit counts bytes, not characters. The accented letter takes two bytes in UTF-8, so
    // this two-character name fills three bytes and the rest are zero.
    QTest::newRow("UTF-8 bytes") << QString::fromUtf8("\xc3\xa9T") << QByteArray("\xc3\xa9T\0\0\0\0\0\0\0\0\0\0\0\0\0", 16) << 2;
}

void TestMavlinkAdapter::paramSetName()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, field);
    QFETCH(int, type);
    const Frame f = sendAndWait([&] { m_adapter->sendMavlinkMessage(name, 12.75f, uint8_t(type)); },
                                MAVLINK_MSG_ID_PARAM_SET);
    QCOMPARE(f.msgid, uint32_t(MAVLINK_MSG_ID_PARAM_SET));
    QCOMPARE(f.version, 2);
    QCOMPARE(int(f.sysid), 255);
    QCOMPARE(int(f.compid), 190);
    const auto set = f.decode<mavlink_param_set_t>();
    // The length is passed explicitly because param_id has no terminating zero when the name fills
    // all 16 bytes. Reading it as a C string would run on into the next field.
    QCOMPARE(QByteArray(set.param_id, 16), field);
    QCOMPARE(set.param_value, 12.75f);
    QCOMPARE(int(set.param_type), type);
    // Parameter writes go out with target 0, 0, the MAVLink broadcast address, unlike the commands
    // further down, which name system 1 and component 1.
    QCOMPARE(int(set.target_system), 0);
    QCOMPARE(int(set.target_component), 0);
}

// Calls the slot by name through the meta-object system, so it also proves that a form with two
// arguments is registered there. invokeMethod returns false when no such signature exists. With
// the type left out, 0 is sent.
void TestMavlinkAdapter::paramSetTwoArguments()
{
    QVERIFY(QMetaObject::invokeMethod(m_adapter, "sendMavlinkMessage", Q_ARG(QString, "RTL_ALT"), Q_ARG(float, 1500.0f)));
    const int at = m_vehicle.waitForMessage(MAVLINK_MSG_ID_PARAM_SET);
    QVERIFY(at >= 0);
    const auto set = m_vehicle.frame(at).decode<mavlink_param_set_t>();
    QCOMPARE(int(set.param_type), 0);
    QCOMPARE(set.param_value, 1500.0f);
}

void TestMavlinkAdapter::refreshParameters()
{
    // The flag is lowered first, so that finding it raised afterwards can only come from the
    // refresh and not from the request made when the link opened.
    m_adapter->setParamDownloadFlag(false);
    const Frame f = sendAndWait([&] { m_adapter->refreshParameters(); }, MAVLINK_MSG_ID_PARAM_REQUEST_LIST);
    QVERIFY(m_adapter->getParamDownloadFlag()); // raised although the vehicle never answers
    const auto req = f.decode<mavlink_param_request_list_t>();
    QCOMPARE(int(req.target_system), 1);
    QCOMPARE(int(req.target_component), 0);
    QCOMPARE(f.version, 2);
    QCOMPARE(int(f.compid), 190);
}

// The column "which" selects the adapter call in commandLongSenders and the others give the
// expected frame. The sprayer rows differ from the first two in confirmation and in the sender's
// component id, both 0 instead of 1 and 190.
void TestMavlinkAdapter::commandLongSenders_data()
{
    QTest::addColumn<int>("which");
    QTest::addColumn<int>("command");
    QTest::addColumn<float>("param1");
    QTest::addColumn<float>("param2");
    QTest::addColumn<int>("confirmation");
    QTest::addColumn<int>("compid");
    QTest::newRow("restore parameters") << 0 << 245 << 2.0f << -1.0f << 1 << 190;
    QTest::newRow("home position") << 1 << 410 << 0.0f << 0.0f << 1 << 190;
    QTest::newRow("sprayer on") << 2 << 216 << 1.0f << 0.0f << 0 << 0;
    QTest::newRow("sprayer off") << 3 << 216 << 0.0f << 0.0f << 0 << 0;
}

void TestMavlinkAdapter::commandLongSenders()
{
    QFETCH(int, which);
    QFETCH(int, command);
    QFETCH(float, param1);
    QFETCH(float, param2);
    QFETCH(int, confirmation);
    QFETCH(int, compid);
    const Frame f = sendAndWait(
        [&] {
            switch (which) {
            case 0: m_adapter->restoreParameters(); break;
            case 1: m_adapter->requestHomePosition(); break;
            case 2: m_adapter->sendDoSprayerCommand(1); break;
            // The default branch serves row 3, sprayer off. A new row needs a case of its own, or
            // it would send this command.
            default: m_adapter->sendDoSprayerCommand(0); break;
            }
        },
        MAVLINK_MSG_ID_COMMAND_LONG);
    const auto cmd = f.decode<mavlink_command_long_t>();
    QCOMPARE(int(cmd.command), command);
    QCOMPARE(cmd.param1, param1);
    QCOMPARE(cmd.param2, param2);
    // These two are samples of the parameters that the senders leave unset, which have to go out
    // as zero.
    QCOMPARE(cmd.param3, 0.0f);
    QCOMPARE(cmd.param7, 0.0f);
    QCOMPARE(int(cmd.confirmation), confirmation);
    QCOMPARE(int(cmd.target_system), 1);
    QCOMPARE(int(cmd.target_component), 1);
    QCOMPARE(int(f.sysid), 255);
    QCOMPARE(int(f.compid), compid);
    QCOMPARE(f.version, 2);
}

// The two kinds of sender are interleaved on purpose. With one shared counter, p2 would be three
// steps after p1 and a2 two steps after s1. With separate counters each difference is 1.
void TestMavlinkAdapter::ownSequenceForAckAndSprayer()
{
    // Record 0: parameter writes and requests; record 1: mission acknowledgement and sprayer.
    const Frame p1 = sendAndWait([&] { m_adapter->sendMavlinkMessage("A", 1); }, MAVLINK_MSG_ID_PARAM_SET);
    const Frame a1 = sendAndWait([&] { m_adapter->sendMissionAck(); }, MAVLINK_MSG_ID_MISSION_ACK);
    const Frame s1 = sendAndWait([&] { m_adapter->sendDoSprayerCommand(1); }, MAVLINK_MSG_ID_COMMAND_LONG);
    const Frame p2 = sendAndWait([&] { m_adapter->requestHomePosition(); }, MAVLINK_MSG_ID_COMMAND_LONG);
    const Frame a2 = sendAndWait([&] { m_adapter->sendMissionAck(); }, MAVLINK_MSG_ID_MISSION_ACK);
    // The sequence number is one byte and wraps, so the difference is cut to a byte before
    // comparing: from 255 to 0 it is -255, which becomes 1. The parameter write and the home
    // request share a counter although their message types differ.
    QCOMPARE(int(uint8_t(p2.seq - p1.seq)), 1);
    QCOMPARE(int(uint8_t(s1.seq - a1.seq)), 1);
    QCOMPARE(int(uint8_t(a2.seq - s1.seq)), 1);

    const auto ack = a1.decode<mavlink_mission_ack_t>();
    QCOMPARE(int(ack.target_system), 1);
    QCOMPARE(int(ack.target_component), 1);
    QCOMPARE(int(ack.type), int(MAV_MISSION_ACCEPTED));
    QCOMPARE(int(ack.mission_type), 0);
    QCOMPARE(int(a1.compid), 0);
    QCOMPARE(int(a1.sysid), 255);
}

// Covers the two stick-like senders: the normal scaling of MANUAL_CONTROL, its limits, and the
// channel order of RC_CHANNELS_OVERRIDE.
void TestMavlinkAdapter::joystickAndRcOverride()
{
    const Frame mc = sendAndWait([&] { m_adapter->sendJoystickDataThreadSafe(0.5f, -0.25f, 0.0f, 1.0f, 5); },
                                 MAVLINK_MSG_ID_MANUAL_CONTROL);
    const auto m = mc.decode<mavlink_manual_control_t>();
    // The arguments do not arrive in field order. The second becomes x, the first y, the fourth z
    // and the third r, each times 1000: -0.25 gives x = -250 and 0.5 gives y = 500.
    QCOMPARE(int(m.x), -250);
    QCOMPARE(int(m.y), 500);
    QCOMPARE(int(m.z), 1000);
    QCOMPARE(int(m.r), 0);
    QCOMPARE(int(m.buttons), 5);
    QCOMPARE(int(m.target), 1);
    QCOMPARE(int(mc.compid), 1);

    // Out-of-range axes saturate rather than wrap.
    const auto sat = sendAndWait([&] { m_adapter->sendJoystickDataThreadSafe(40.0f, 99.0f, -33.0f, 0.0f, 0); },
                                 MAVLINK_MSG_ID_MANUAL_CONTROL)
                         .decode<mavlink_manual_control_t>();
    // 99 and 40 scale to 99000 and 40000, beyond a signed 16-bit field. Wrapping would turn 40000
    // into -25536, a hard stick movement the opposite way.
    QCOMPARE(int(sat.x), 32767);
    QCOMPARE(int(sat.y), 32767);
    QCOMPARE(int(sat.r), -32768);
    QCOMPARE(int(sat.z), 0);

    // Each channel gets its own value, channel n being 999 + n, so that a swapped or shifted
    // channel shows up in the checks.
    uint16_t channels[18];
    for (int i = 0; i < 18; ++i)
        channels[i] = uint16_t(1000 + i);
    const Frame rc = sendAndWait([&] { m_adapter->setRCPWMChannelValueFromSlider(channels); },
                                 MAVLINK_MSG_ID_RC_CHANNELS_OVERRIDE);
    const auto o = rc.decode<mavlink_rc_channels_override_t>();
    QCOMPARE(int(o.chan1_raw), 1000);
    // Channels 8 and 9 lie on either side of the boundary between the message's base fields and
    // its MAVLink 2 extension fields, and channel 18 is the last of the extension.
    QCOMPARE(int(o.chan8_raw), 1007);
    QCOMPARE(int(o.chan9_raw), 1008);
    QCOMPARE(int(o.chan18_raw), 1017);
    QCOMPARE(int(o.target_system), 1);
    QCOMPARE(int(o.target_component), 0);
    QCOMPARE(int(rc.compid), 0);
}

// Proves that nothing is sent without waiting for a timeout. A parameter write goes out last as a
// marker, and as TCP keeps the order, a frame caused by either call would have been recorded by
// the time the marker arrives.
void TestMavlinkAdapter::nothingForSetHomePosition()
{
    m_adapter->setHomePosition(1.0f, 2.0f, 3.0f, 1);
    m_adapter->setHomePosition(1.0f, 2.0f, 3.0f);
    m_adapter->sendMavlinkMessage("MARK", 0);
    QVERIFY(m_vehicle.waitForMessage(MAVLINK_MSG_ID_PARAM_SET) >= 0);
    for (const Frame &f : m_vehicle.frames())
        QVERIFY(f.msgid != MAVLINK_MSG_ID_COMMAND_LONG && f.msgid != MAVLINK_MSG_ID_COMMAND_INT
                && f.msgid != MAVLINK_MSG_ID_SET_HOME_POSITION);
}

// A stick position is worth nothing once it is old, so one given while the link is closed is
// expected to be dropped and not queued for the next connection.
void TestMavlinkAdapter::joystickDroppedWhileClosed()
{
    m_link->closeSerialPort(0);
    m_adapter->sendJoystickDataThreadSafe(0.1f, 0.1f, 0.1f, 0.1f, 0);
    // Open again and send a marker: a stick frame kept back from the closed link would come first.
    m_vehicle.disconnectLink();
    const QString failure = openTcpLink(m_link, m_vehicle);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    const Frame marker = sendAndWait([&] { m_adapter->sendMavlinkMessage("MARK", 0); }, MAVLINK_MSG_ID_PARAM_SET);
    QCOMPARE(marker.msgid, uint32_t(MAVLINK_MSG_ID_PARAM_SET));
    // This count covers the whole record since init(), so a stick frame that arrived during the
    // reconnection would be found too.
    QCOMPARE(m_vehicle.count(MAVLINK_MSG_ID_MANUAL_CONTROL), 0);
}

QTEST_GUILESS_MAIN(TestMavlinkAdapter)
#include "tst_mavlinkadapter.moc"
