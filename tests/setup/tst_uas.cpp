// Preflight calibration commands as the vehicle receives them.
#include "fakevehicle.h"
#include "linkfixture.h"
#include "link/mavlinkadapter.h"
#include "setup/uas.h"

#include <QtTest>

using Params = QVector<float>;
// QTest data columns and QFETCH look types up through Qt's metatype system, so QVector<float> has
// to be declared here before addColumn<Params>() can use it.
Q_DECLARE_METATYPE(Params)

class TestUas : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void startParameters_data();
    void startParameters();
    void stopAndSequence();

private:
    FakeVehicle::Frame nextCommand(int from);

    FakeVehicle m_vehicle;
};

void TestUas::initTestCase()
{
    m_vehicle.setCommandAutoReply(false);
    const QString error = openTcpLink(MySerialPort::getInstance(), m_vehicle);
    QVERIFY2(error.isEmpty(), qPrintable(error));
}

// Waits up to 5 s for a COMMAND_LONG. A caller reads frameCount() before it sends, so a command
// left by an earlier row is not taken for the new one.
FakeVehicle::Frame TestUas::nextCommand(int from)
{
    const int at = m_vehicle.waitForMessage(MAVLINK_MSG_ID_COMMAND_LONG, 5000, from);
    if (at < 0)
        return FakeVehicle::Frame();
    return m_vehicle.frame(at);
}

void TestUas::startParameters_data()
{
    // An int instead of the enum, since the rows also try values outside the table, such as 11 and
    // -1.
    QTest::addColumn<int>("kind");
    QTest::addColumn<Params>("params");
    QTest::newRow("radio") << 0 << Params{0, 0, 0, 1, 0, 0, 0};
    QTest::newRow("gyro") << 1 << Params{1, 0, 0, 0, 0, 0, 0};
    QTest::newRow("magnetometer") << 2 << Params{0, 1, 0, 0, 0, 0, 0};
    QTest::newRow("3") << 3 << Params{0, 0, 0, 0, 0, 1, 0};
    QTest::newRow("accelerometer") << 4 << Params{0, 0, 0, 0, 1, 0, 0};
    QTest::newRow("level") << 5 << Params{0, 0, 0, 0, 2, 0, 0};
    QTest::newRow("pressure") << 6 << Params{0, 0, 1, 0, 0, 0, 0};
    QTest::newRow("esc") << 7 << Params{0, 0, 0, 0, 0, 0, 1};
    QTest::newRow("rc trims") << 8 << Params{0, 0, 0, 2, 0, 0, 0};
    QTest::newRow("9") << 9 << Params{0, 0, 0, 0, 0, 0, 2};
    QTest::newRow("10 as 3") << 10 << Params{0, 0, 0, 0, 0, 1, 0};
    // Round brackets make seven zeros; Params{7, 0.0f} would be a list of the two numbers 7 and 0.
    QTest::newRow("above the table") << 11 << Params(7, 0.0f);
    QTest::newRow("negative") << -1 << Params(7, 0.0f);
}

void TestUas::startParameters()
{
    QFETCH(int, kind);
    QFETCH(Params, params);
    const int from = m_vehicle.frameCount();
    UAS uas;
    uas.startCalibration(static_cast<UAS::StartCalibrationType>(kind));
    const FakeVehicle::Frame f = nextCommand(from);
    QCOMPARE(f.msgid, uint32_t(MAVLINK_MSG_ID_COMMAND_LONG));
    const auto cmd = f.decode<mavlink_command_long_t>();
    QCOMPARE(int(cmd.command), 241);
    const Params sent{cmd.param1, cmd.param2, cmd.param3, cmd.param4, cmd.param5, cmd.param6, cmd.param7};
    QCOMPARE(sent, params);
    QCOMPARE(int(cmd.target_system), 1);
    QCOMPARE(int(cmd.target_component), 1);
    QCOMPARE(int(cmd.confirmation), 0);
    QCOMPARE(int(f.sysid), 255);
    QCOMPARE(int(f.compid), 190);
    QCOMPARE(f.version, 2);
    const QByteArray bytes = f.bytes();
    // 44 bytes are a 10-byte MAVLink 2 header, 32 bytes of payload and a 2-byte checksum. The full
    // payload is 33 bytes, but its last byte, confirmation, is 0 and MAVLink 2 cuts trailing zero
    // bytes.
    QCOMPARE(bytes.size(), 44);
    // Start marker, payload length 0x20 = 32, then two flag bytes of 0. The size 4 must be given
    // because the literal itself contains zero bytes.
    QCOMPARE(bytes.left(4), QByteArray("\xFD\x20\x00\x00", 4));
}

void TestUas::stopAndSequence()
{
    // Two objects show that the sequence is shared: the stop comes from second, yet has to follow
    // the start sent by first.
    UAS first;
    UAS second;
    int from = m_vehicle.frameCount();
    first.startCalibration(UAS::StartCalibrationAccel);
    const FakeVehicle::Frame a = nextCommand(from);
    from = m_vehicle.frameCount();
    // Another sender's frame does not move the calibration commands' sequence.
    MavlinkAdapter::getInstance()->sendMavlinkMessage("SOME_PARAM", 1.0f, 0);
    second.stopCalibration();
    const FakeVehicle::Frame stop = nextCommand(from);
    from = m_vehicle.frameCount();
    first.startCalibration(UAS::StartCalibrationLevel);
    const FakeVehicle::Frame b = nextCommand(from);
    // The sequence is one byte wide, so the cast brings 255 + 1 = 256 back to 0 when the counter
    // wraps.
    QCOMPARE(uint8_t(stop.seq), uint8_t(a.seq + 1));
    QCOMPARE(uint8_t(b.seq), uint8_t(a.seq + 2));

    // The stop goes to the vehicle like the start, with every parameter 0.
    const auto cmd = stop.decode<mavlink_command_long_t>();
    QCOMPARE(int(cmd.command), 241);
    QCOMPARE(int(cmd.target_system), 1);
    QCOMPARE(int(cmd.target_component), 1);
    QCOMPARE(int(stop.compid), 190);
    QCOMPARE(Params({cmd.param1, cmd.param2, cmd.param3, cmd.param4, cmd.param5, cmd.param6, cmd.param7}),
             Params(7, 0.0f));
    QCOMPARE(stop.bytes().size(), 44);
}

QTEST_MAIN(TestUas)
#include "tst_uas.moc"
