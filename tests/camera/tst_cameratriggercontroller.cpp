// The fixed camera commands and parameter writes as the fake vehicle receives them over TCP: each
// command's frame (length, header, fields), the family's sequence across instances, the setters'
// PARAM_SETs and the trigger-distance reset with the link open and closed.
#include "fakevehicle.h"
#include "linkfixture.h"
#include "paramcache.h"
#include "vehiclecommands.h"

#include "camera/cameratriggercontroller.h"
#include "link/readdatabase.h"

#include <QtTest>
#include <array>

using Invokable = void (CameraTriggerController::*)();
// The tables hold a pointer to a member function, so one test body can call every sender; this
// works for methods that take no argument and return nothing.
Q_DECLARE_METATYPE(Invokable)
using Params = std::array<float, 7>;
// One float for each COMMAND_LONG parameter; index 0 is param1.
Q_DECLARE_METATYPE(Params)

class TestCameraTriggerController : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    // Without this, a parameter seeded by one test would still be in the cache for the next.
    void init() { clearParameterCache(); }
    void commandFrames_data();
    void commandFrames();
    void sequenceAcrossInstances();
    void parameterSetters_data();
    void parameterSetters();
    void resetWithLinkOpen();
    void resetWithLinkClosed();
    void stepZoomSendsNothing();

private:
    // Indices of the COMMAND_LONG and PARAM_SET frames `action` made the vehicle receive, fenced by
    // barriers; *fenced false when a barrier is missing.
    QList<int> framesDuring(const std::function<void()> &action, bool *fenced);
    // Stays connected for the whole class. A test that closes the link has to open it again, or
    // the barriers of the tests after it fail.
    FakeVehicle m_vehicle;
};

void TestCameraTriggerController::initTestCase()
{
    // No echo follows a PARAM_SET, so a change in the cache after a write can only be the
    // station's own doing.
    m_vehicle.setParamAutoReply(false);
    m_vehicle.setCommandAutoReply(false);
    // The helper returns an error text, which is empty on success.
    const QString error = openTcpLink(MySerialPort::getInstance(), m_vehicle);
    QVERIFY2(error.isEmpty(), qPrintable(error));
}

// Runs the action between two barriers and returns positions in the vehicle's frame list, not the
// frames themselves. An empty result means that nothing was sent only when *fenced is true, so
// callers check that first.
QList<int> TestCameraTriggerController::framesDuring(const std::function<void()> &action, bool *fenced)
{
    // The first index after the opening barrier: a barrier at 4 gives 5. A missing one comes back
    // negative, which leaves from at 0 or below and fails the fence.
    const int from = stationBarrier(m_vehicle) + 1;
    action();
    // TCP keeps the order, so once this barrier has arrived, everything the action sent before it
    // has arrived too. The barrier's own index is left out of the range.
    const int end = stationBarrier(m_vehicle);
    *fenced = from > 0 && end >= 0;
    QList<int> out;
    // Only what a camera sender makes: the station's own periodic frames may come in between.
    for (int i = from; *fenced && i < end; ++i) {
        const uint32_t id = m_vehicle.frame(i).msgid;
        if (id == MAVLINK_MSG_ID_COMMAND_LONG || id == MAVLINK_MSG_ID_PARAM_SET)
            out.append(i);
    }
    return out;
}

void TestCameraTriggerController::commandFrames_data()
{
    QTest::addColumn<Invokable>("invokable");
    QTest::addColumn<int>("command");
    QTest::addColumn<Params>("params");
    QTest::addColumn<int>("confirmation");
    // MAVLink 2 cuts trailing zero bytes from the payload. COMMAND_LONG has 33 bytes with the
    // confirmation last, so a confirmation of 1 keeps all 33, and a confirmation of 0 leaves 32.
    QTest::addColumn<int>("payloadLength");

    const Params none{};
    // Only param5 to param7 are set: 20, 73 and 3.
    const Params point{0, 0, 0, 0, 20.0f, 73.0f, 3.0f};
    QTest::newRow("start image capture") << &CameraTriggerController::sendCameraStartImageCap << 2000
                                         << Params{0, 0, 0, 1, 0, 0, 0} << 1 << 33;
    QTest::newRow("stop image capture") << &CameraTriggerController::sendCameraStopImageCap << 2001 << none << 1 << 33;
    QTest::newRow("trigger") << &CameraTriggerController::sendCameraTrigger << 2003 << Params{1, 0, 0, 0, 0, 0, 0}
                             << 1 << 33;
    QTest::newRow("capture status request") << &CameraTriggerController::sendCameraCaptureStatusRequest << 527
                                            << Params{1, 0, 0, 0, 0, 0, 0} << 1 << 33;
    QTest::newRow("start video") << &CameraTriggerController::sendCameraStartVideoCap << 2500 << none << 1 << 33;
    QTest::newRow("stop video") << &CameraTriggerController::sendCameraStopVideoCap << 2501 << none << 1 << 33;
    QTest::newRow("reset settings") << &CameraTriggerController::sendCameraResetSettings << 529 << none << 1 << 33;
    QTest::newRow("set mode") << &CameraTriggerController::sendCameraSetMode << 530 << none << 1 << 33;
    QTest::newRow("trigger distance off") << &CameraTriggerController::sendCameraTriggDist << 206
                                          << Params{0, -1.0f, 0, 0, 0, 0, 0} << 1 << 33;
    QTest::newRow("shoot now") << &CameraTriggerController::sendCameraTriggNowMsg << 203
                               << Params{0, 0, 0, 0, 1.0f, 0, 0} << 0 << 32;
    QTest::newRow("point here") << &CameraTriggerController::sendCameraPointCamHere << 201 << point << 0 << 32;
    QTest::newRow("point at coordinate") << &CameraTriggerController::sendCameraPointCamCoordi << 206 << point << 0
                                         << 32;
}

void TestCameraTriggerController::commandFrames()
{
    QFETCH(Invokable, invokable);
    QFETCH(int, command);
    QFETCH(Params, params);
    QFETCH(int, confirmation);
    QFETCH(int, payloadLength);

    // A new controller for each row, so no row depends on what an earlier one left in the object.
    CameraTriggerController controller;
    bool fenced = false;
    const QList<int> frames = framesDuring([&] { (controller.*invokable)(); }, &fenced);
    QVERIFY(fenced);
    // Exactly one frame: a command sent twice fails here as surely as one not sent.
    QCOMPARE(frames.size(), 1);
    const FakeVehicle::Frame frame = m_vehicle.frame(frames.first());
    QCOMPARE(frame.version, 2);
    QVERIFY(!frame.isSigned);
    QCOMPARE(int(frame.msgid), MAVLINK_MSG_ID_COMMAND_LONG);
    QCOMPARE(int(frame.sysid), 255);
    QCOMPARE(int(frame.compid), 190);
    QCOMPARE(int(frame.msg.len), payloadLength);
    // An unsigned MAVLink 2 frame adds 10 header bytes and 2 checksum bytes, so 33 makes 45 and 32
    // makes 44. A signature would add 13 more.
    QCOMPARE(frame.bytes().size(), payloadLength + 12);

    // Decoding fills the cut bytes with zeros again, which is why the confirmation reads 0 in the
    // rows with 32 bytes.
    const auto cmd = frame.decode<mavlink_command_long_t>();
    QCOMPARE(int(cmd.command), command);
    QCOMPARE(int(cmd.target_system), 1);
    QCOMPARE(int(cmd.target_component), 1);
    QCOMPARE(int(cmd.confirmation), confirmation);
    // The expected numbers are small whole values that a float holds exactly, so the loop can
    // compare with == and needs no tolerance.
    const Params got{cmd.param1, cmd.param2, cmd.param3, cmd.param4, cmd.param5, cmd.param6, cmd.param7};
    for (int i = 0; i < 7; ++i)
        QVERIFY2(got[i] == params[i], qPrintable(QStringLiteral("param%1 is %2").arg(i + 1).arg(double(got[i]))));
}

// Shows that the frame sequence belongs to all controllers together, not to one instance or one
// kind of command.
void TestCameraTriggerController::sequenceAcrossInstances()
{
    // Enough commands, alternating between two instances, to pass 255 once whatever the start.
    bool fenced = false;
    const QList<int> frames = framesDuring(
        [] {
            CameraTriggerController first;
            CameraTriggerController second;
            for (int i = 0; i < 130; ++i) {
                // Each instance sends its own kind of command, so a counter kept per object or per
                // command would show as a repeated number.
                first.sendCameraTrigger();
                second.sendCameraStopVideoCap();
            }
        },
        &fenced);
    QVERIFY(fenced);
    // 130 rounds of two commands; a lost frame would also break the step check below.
    QCOMPARE(frames.size(), 260);
    int wraps = 0;
    for (int i = 1; i < frames.size(); ++i) {
        const int previous = m_vehicle.frame(frames.at(i - 1)).seq;
        const int current = m_vehicle.frame(frames.at(i)).seq;
        // The sequence is one byte on the wire: 41 is followed by 42, and 255 by 0.
        QCOMPARE(current, (previous + 1) % 256);
        if (current == 0)
            ++wraps;
    }
    QCOMPARE(wraps, 1);
    // Another sender's frames in between (the barrier) do not advance this family's counter.
    CameraTriggerController third;
    // The first two instances are already destroyed here, so a continued sequence shows that the
    // counter outlives them.
    const QList<int> next = framesDuring([&] { third.sendCameraSetMode(); }, &fenced);
    QVERIFY(fenced);
    QCOMPARE(next.size(), 1);
    QCOMPARE(int(m_vehicle.frame(next.first()).seq), (m_vehicle.frame(frames.last()).seq + 1) % 256);
}

// Each expected value differs from the 7.0 that the test puts into the cache, so a write that
// reached the cache early would be noticed.
void TestCameraTriggerController::parameterSetters_data()
{
    QTest::addColumn<Invokable>("invokable");
    QTest::addColumn<QString>("name");
    QTest::addColumn<float>("value");
    QTest::newRow("relay on") << &CameraTriggerController::setCamRelayOn << "CAM_RELAY_ON" << 0.0f;
    QTest::newRow("relay pin") << &CameraTriggerController::setCamRelayPin << "RELAY_PIN" << 54.0f;
    QTest::newRow("relay default") << &CameraTriggerController::setCamRelayDefault << "RELAY_DEFAULT" << 0.0f;
    QTest::newRow("camera type") << &CameraTriggerController::setCamType << "CAM_TYPE" << 0.0f;
    QTest::newRow("trigger type") << &CameraTriggerController::setCamTriggOn << "CAM_TRIGG_TYPE" << 1.0f;
}

void TestCameraTriggerController::parameterSetters()
{
    QFETCH(Invokable, invokable);
    QFETCH(QString, name);
    QFETCH(float, value);
    // Seeds the cache as if the vehicle had reported the parameter.
    receiveParameter(name, 7.0f, 1, 0);

    CameraTriggerController controller;
    bool fenced = false;
    const QList<int> frames = framesDuring([&] { (controller.*invokable)(); }, &fenced);
    QVERIFY(fenced);
    QCOMPARE(frames.size(), 1);
    const FakeVehicle::Frame frame = m_vehicle.frame(frames.first());
    QCOMPARE(int(frame.msgid), MAVLINK_MSG_ID_PARAM_SET);
    const auto set = frame.decode<mavlink_param_set_t>();
    // The name field is 16 bytes wide and has no terminator when it is full, so it is read by
    // length.
    QCOMPARE(MavFrames::fixedText(set.param_id, 16), name);
    QCOMPARE(set.param_value, value);
    QCOMPARE(int(set.param_type), int(MAV_PARAM_TYPE_INT8));
    // Parameter writes go out with target 0 and 0, whereas the commands carry 1 and 1.
    QCOMPARE(int(set.target_system), 0);
    QCOMPARE(int(set.target_component), 0);
    // The station's copy waits for the vehicle's echo.
    QCOMPARE(ReadDatabase::cachedValue(name).value_or(-1.0f), 7.0f);
}

void TestCameraTriggerController::resetWithLinkOpen()
{
    receiveParameter(QStringLiteral("CAM_TRIGG_DIST"), 25.0f, 1, 0);
    CameraTriggerController controller;
    const QList<QPair<QString, float>> sets = paramSetsDuring(m_vehicle, [&] { controller.resetCameraTriggDist(); });
    QCOMPARE(sets, (QList<QPair<QString, float>>{{QStringLiteral("CAM_TRIGG_DIST"), 0.0f}}));
    // Unlike the setters, the reset puts 0 into the cache without waiting for an echo. The
    // fallback of -1 tells a missing entry from a stored 0.
    QCOMPARE(ReadDatabase::cachedValue(QStringLiteral("CAM_TRIGG_DIST")).value_or(-1.0f), 0.0f);
}

void TestCameraTriggerController::resetWithLinkClosed()
{
    MySerialPort *link = MySerialPort::getInstance();
    // Has to be taken while the link is still open; it marks the place after which no PARAM_SET
    // may turn up, neither before the closing nor after the reopening.
    const int from = stationBarrier(m_vehicle) + 1;
    QVERIFY(from > 0);
    receiveParameter(QStringLiteral("CAM_TRIGG_DIST"), 25.0f, 1, 0);
    link->closeSerialPort(0);
    QVERIFY(!link->isSerialPortOpen());
    {
        // Lives only in this block, so it is destroyed before the link opens again.
        CameraTriggerController controller;
        controller.resetCameraTriggDist();
    }
    // With the link closed the reset leaves the cache alone too, so station and vehicle do not
    // drift apart.
    QCOMPARE(ReadDatabase::cachedValue(QStringLiteral("CAM_TRIGG_DIST")).value_or(-1.0f), 25.0f);

    // Needed by the test that follows, and also to let out any write that was held back while the
    // link was closed.
    const QString error = openTcpLink(link, m_vehicle);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // A held-back frame would have been sent ahead of this barrier, so the list checked next is
    // complete.
    QVERIFY(stationBarrier(m_vehicle) >= 0);
    QVERIFY(paramSetsSince(m_vehicle, from).isEmpty());
}

void TestCameraTriggerController::stepZoomSendsNothing()
{
    CameraTriggerController controller;
    bool fenced = false;
    const QList<int> frames = framesDuring(
        [&] {
            // Covers both directions, zero and a step far beyond one.
            for (int direction : {-1, 0, 1, 1000})
                controller.stepZoom(direction);
        },
        &fenced);
    // Without this check a broken link would pass, since a missing barrier also gives an empty
    // list.
    QVERIFY(fenced);
    QVERIFY(frames.isEmpty());
}

QTEST_GUILESS_MAIN(TestCameraTriggerController)
#include "tst_cameratriggercontroller.moc"
