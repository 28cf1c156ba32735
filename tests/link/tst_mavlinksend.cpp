// The one send path: COMMAND_LONG builder, stick axis scaling, and frames sent on a sender's own
// sequence table as they reach a vehicle over TCP.

#include "fakevehicle.h"
#include "linkfixture.h"
#include "link/mavlinksend.h"
#include "link/myserialport.h"

#include <QtTest>
#include <cmath>
#include <limits>

using Frame = FakeVehicle::Frame;
using Params = QVector<float>;

// Tests the shared send helpers at two levels. The command builder and the axis scaling are called
// directly and their results compared. The link's joystick sender and mavlinkSend are checked by
// the frames that the vehicle records over one TCP link, opened in initTestCase and kept for the
// whole run. init empties the record before each test and each data row.
class TestMavlinkSend : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void commandLong_data();
    void commandLong();
    void axisValue_data();
    void axisValue();
    void linkJoystickAxes_data();
    void linkJoystickAxes();
    void ownTablesCountApart();

private:
    MySerialPort *m_link = nullptr;
    FakeVehicle m_vehicle;
};

void TestMavlinkSend::initTestCase()
{
    m_link = MySerialPort::getInstance();
    m_vehicle.setParamAutoReply(false);
    m_vehicle.setCommandAutoReply(false);
    const QString failure = openTcpLink(m_link, m_vehicle);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
}

// linkJoystickAxes searches from the start of the record, so a frame left from the row before
// would be compared with the wrong expectation.
void TestMavlinkSend::init()
{
    m_vehicle.clearFrames();
}

void TestMavlinkSend::cleanupTestCase()
{
    m_vehicle.stopHeartbeat();
    m_link->closeSerialPort(0);
    m_vehicle.stop();
}

// Parameters that are not given become 0 and those beyond the seventh are dropped: eight values 1
// to 8 give a message holding 1 to 7.
void TestMavlinkSend::commandLong_data()
{
    QTest::addColumn<Params>("given");
    QTest::addColumn<Params>("expected"); // param1..param7
    QTest::newRow("none") << Params{} << Params{0, 0, 0, 0, 0, 0, 0};
    QTest::newRow("two") << Params{1.5f, -2} << Params{1.5f, -2, 0, 0, 0, 0, 0};
    QTest::newRow("all seven in order") << Params{1, 2, 3, 4, 5, 6, 7} << Params{1, 2, 3, 4, 5, 6, 7};
    QTest::newRow("an eighth is ignored") << Params{1, 2, 3, 4, 5, 6, 7, 8} << Params{1, 2, 3, 4, 5, 6, 7};
}

void TestMavlinkSend::commandLong()
{
    QFETCH(Params, given);
    QFETCH(Params, expected);
    mavlink_command_long_t cmd;
    // The builder is called with a braced list, whose length is fixed when the code is compiled.
    // The row's size therefore selects a call written out for that length, and a new length needs
    // a new case.
    switch (given.size()) {
    // This case leaves out both the list and the confirmation, so it also checks that the
    // confirmation is 0 by default.
    case 0: cmd = mavlinkCommandLong(MAV_CMD_NAV_LAND); break;
    case 2: cmd = mavlinkCommandLong(MAV_CMD_NAV_LAND, {given[0], given[1]}, 1); break;
    case 7: cmd = mavlinkCommandLong(MAV_CMD_NAV_LAND, {given[0], given[1], given[2], given[3], given[4], given[5], given[6]}, 1); break;
    default: cmd = mavlinkCommandLong(MAV_CMD_NAV_LAND, {given[0], given[1], given[2], given[3], given[4], given[5], given[6], given[7]}, 1); break;
    }
    const Params got{cmd.param1, cmd.param2, cmd.param3, cmd.param4, cmd.param5, cmd.param6, cmd.param7};
    QCOMPARE(got, expected);
    QCOMPARE(int(cmd.command), int(MAV_CMD_NAV_LAND));
    QCOMPARE(int(cmd.confirmation), given.isEmpty() ? 0 : 1);
    QCOMPARE(int(cmd.target_system), 1);
    QCOMPARE(int(cmd.target_component), 1);

    // The calls above rely on the default target of 1, 1. Here the last two arguments replace it.
    const auto other = mavlinkCommandLong(MAV_CMD_DO_SET_MODE, {}, 0, 7, 9);
    QCOMPARE(int(other.target_system), 7);
    QCOMPARE(int(other.target_component), 9);
}

// The expected value is axis times 1000, cut to a whole number and held within the signed 16-bit
// range.
void TestMavlinkSend::axisValue_data()
{
    QTest::addColumn<float>("axis");
    QTest::addColumn<int>("expected");
    const float inf = std::numeric_limits<float>::infinity();
    QTest::newRow("centre") << 0.0f << 0;
    QTest::newRow("half") << 0.5f << 500;
    QTest::newRow("full negative") << -1.0f << -1000;
    // -0.0019 scales to -1.9. Truncation gives -1, while rounding or flooring would give -2.
    QTest::newRow("truncated toward zero") << -0.0019f << -1;
    // Converting NaN to an integer is undefined in C++, so it needs a result of its own, and the
    // centre means no stick movement.
    QTest::newRow("NaN is centre") << std::nanf("") << 0;
    QTest::newRow("saturates high") << 40.0f << 32767;
    QTest::newRow("saturates low") << -33.0f << -32768;
    QTest::newRow("+inf") << inf << 32767;
    QTest::newRow("-inf") << -inf << -32768;
}

void TestMavlinkSend::axisValue()
{
    QFETCH(float, axis);
    QFETCH(int, expected);
    QCOMPARE(int(mavlinkAxisValue(axis)), expected);
}

void TestMavlinkSend::linkJoystickAxes_data()
{
    QTest::addColumn<float>("roll");
    QTest::addColumn<float>("pitch");
    QTest::addColumn<float>("yaw");
    QTest::addColumn<float>("thrust");
    // The values are in message order, not argument order: x from pitch, y from roll, z from
    // thrust, r from yaw. In the plain row, roll 0.5 is therefore the second value, 500.
    QTest::addColumn<QVector<int>>("xyzr");
    const float nan = std::nanf("");
    QTest::newRow("plain") << 0.5f << -0.25f << 0.1f << 1.0f << QVector<int>{-250, 500, 1000, 100};
    QTest::newRow("missing axes stay centred") << nan << nan << nan << nan << QVector<int>{0, 0, 0, 0};
    QTest::newRow("saturated") << 99.0f << 40.0f << -33.0f << 0.0f << QVector<int>{32767, 32767, 0, -32768};
}

// The link's own MANUAL_CONTROL sender, the one the joystick calls.
void TestMavlinkSend::linkJoystickAxes()
{
    QFETCH(float, roll);
    QFETCH(float, pitch);
    QFETCH(float, yaw);
    QFETCH(float, thrust);
    QFETCH(QVector<int>, xyzr);
    m_link->sendJoystickDataThreadSafe(roll, pitch, yaw, thrust, 3);
    const int at = m_vehicle.waitForMessage(MAVLINK_MSG_ID_MANUAL_CONTROL);
    QVERIFY(at >= 0);
    const Frame f = m_vehicle.frame(at);
    const auto mc = f.decode<mavlink_manual_control_t>();
    // The inner parentheses are needed because the macro would otherwise take the commas of the
    // braced list for separators between its own arguments.
    QCOMPARE((QVector<int>{mc.x, mc.y, mc.z, mc.r}), xyzr);
    QCOMPARE(int(mc.buttons), 3);
    QCOMPARE(int(mc.target), 1);
    QCOMPARE(int(f.sysid), 255);
    QCOMPARE(int(f.compid), 190);
}

// Two senders keep their own sequence; the frame on the wire is the generated packing of the payload.
void TestMavlinkSend::ownTablesCountApart()
{
    // Each table is new, so its numbering begins at 0. The link's own traffic does not use these
    // tables and cannot shift the numbers.
    MavlinkSequenceTable first;
    MavlinkSequenceTable second;
    const auto land = mavlinkCommandLong(MAV_CMD_NAV_LAND, {}, 1);
    const auto rtl = mavlinkCommandLong(MAV_CMD_NAV_RETURN_TO_LAUNCH, {}, 1);
    QVERIFY(mavlinkSend(mavlink_msg_command_long_encode_status, first.linkChannel(), 190, land) > 0);
    QVERIFY(mavlinkSend(mavlink_msg_command_long_encode_status, first.linkChannel(), 190, land) > 0);
    QVERIFY(mavlinkSend(mavlink_msg_command_long_encode_status, second.linkChannel(), 42, rtl) > 0);
    QVERIFY(m_vehicle.waitForFrames([](const Frame &f) { return f.msgid == MAVLINK_MSG_ID_COMMAND_LONG; }, 3));

    const QList<Frame> frames = m_vehicle.framesOf(MAVLINK_MSG_ID_COMMAND_LONG);
    QCOMPARE(frames.size(), 3);
    // Two sends on the first table give 0 and 1, and the one on the second table starts again at
    // 0. A shared counter would give it 2.
    QCOMPARE(int(frames[0].seq), 0);
    QCOMPARE(int(frames[1].seq), 1);
    QCOMPARE(int(frames[2].seq), 0);
    QCOMPARE(int(frames[2].compid), 42);
    for (const Frame &f : frames) {
        QCOMPARE(f.version, 2);
        QCOMPARE(int(f.sysid), 255);
    }

    // The same payload finalized by hand on a fresh record gives the very bytes the vehicle saw.
    mavlink_status_t status{};
    mavlink_message_t msg{};
    // The payload is copied as it lies in memory, which works because the generated struct has the
    // layout of the wire format.
    std::memcpy(_MAV_PAYLOAD_NON_CONST(&msg), &rtl, sizeof(rtl));
    msg.msgid = MAVLINK_MSG_ID_COMMAND_LONG;
    // The zeroed status supplies sequence number 0 and no MAVLink 1 flag, which matches the first
    // frame of the second table. The ids 255 and 42 must match as well, since header and checksum
    // are part of the compared bytes.
    mavlink_finalize_message_buffer(&msg, 255, 42, &status, MAVLINK_MSG_ID_COMMAND_LONG_MIN_LEN,
                                    MAVLINK_MSG_ID_COMMAND_LONG_LEN, MAVLINK_MSG_ID_COMMAND_LONG_CRC);
    QCOMPARE(frames[2].bytes(), MavFrames::toBytes(msg));

    // An out-of-range channel wraps instead of reading past the table.
    QCOMPARE(first.channel(MAVLINK_COMM_NUM_BUFFERS), first.channel(0));
}

QTEST_GUILESS_MAIN(TestMavlinkSend)
#include "tst_mavlinksend.moc"
