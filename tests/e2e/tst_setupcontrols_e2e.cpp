// End to end: the station program in a real X window (Xvfb), operated with clicks and keys
// (xdotool), connected over UDP to the test kit's fake vehicle. On a quad-plane the operator follows
// the on-board compass calibration's progress, sets the RTL Mode, drives the sprayer's
// optimise-spraying override and servo test and maps the RC sticks to channels. The test checks
// what the vehicle received and keeps a screenshot of every step.

#include "stationtestcase.h"
#include "telemetryscript.h"

#include <QRegularExpression>
#include <QtTest>
#include <cmath>

// A step that must succeed; on failure the screenshot and the station's output are kept.
#define STEP(condition, what) STATION_STEP(condition, "setupcontrols_e2e_failure", what)

namespace {

// 81 is 64 + 16 + 1: manual input, stabilised and custom mode. The armed bit, 128, is clear, so
// the heartbeat describes a disarmed vehicle.
constexpr int kDisarmed = 81;           // custom mode enabled, manual input
constexpr int kVtolQuadrotor = 20;      // MAV_TYPE_VTOL_QUADROTOR
constexpr uint16_t kStartMagCal = 42424; // MAV_CMD_DO_START_MAG_CAL

// The message id is tested before decoding, because the payload of another message would be read
// as if it were a PARAM_SET. The value is compared with a tolerance of 1e-4, as PARAM_SET carries
// integer parameters as floats too.
bool isParamSet(const FakeVehicle::Frame &f, const char *name, float value)
{
    if (f.msgid != MAVLINK_MSG_ID_PARAM_SET)
        return false;
    const auto set = f.decode<mavlink_param_set_t>();
    // A MAVLink parameter name that fills all 16 bytes has no terminating null, hence the explicit
    // length.
    return MavFrames::fixedText(set.param_id, 16) == QLatin1String(name) && std::fabs(set.param_value - value) < 1e-4f;
}

bool isCommand(const FakeVehicle::Frame &f, uint16_t command)
{
    return f.msgid == MAVLINK_MSG_ID_COMMAND_LONG && f.decode<mavlink_command_long_t>().command == command;
}

} // namespace

// One long scenario against a single station process. Each step leaves the page, the focus and the
// vehicle's parameters as the next one needs them, so the steps cannot be reordered. The usual
// pattern is to note the fake vehicle's frame count, operate the station, wait for the dialog
// text, then look for the resulting frame from the noted count onwards. A dialog must be closed
// before the next click or typed value.
class TestSetupControlsEndToEnd : public StationTestCase
{
    Q_OBJECT
private slots:
    void initTestCase();
    void quadPlaneSetupPages();

private:
    // Searches from frame number `from` and waits up to 10 s; a negative index means the frame did
    // not come. Take `from` before the click that causes the sending, so that a frame arriving
    // while a dialog is awaited still counts. Several parameters can be checked from the same
    // `from`, whatever order they arrive in.
    bool received(FakeVehicle *fake, int from, const char *name, float value)
    {
        return fake->waitForFrame([&](const FakeVehicle::Frame &f) { return isParamSet(f, name, value); }, 10000, from)
               >= 0;
    }
    // The pattern is a regular expression, so callers escape the full stops and question marks
    // that are meant literally.
    bool shown(const QString &pattern, int timeoutMs = 10000) { return waited(pattern, timeoutMs); }
};

void TestSetupControlsEndToEnd::initTestCase()
{
    STATION_START_DISPLAY(QStringLiteral(TESTOUTPUT_DIR));
}

void TestSetupControlsEndToEnd::quadPlaneSetupPages()
{
    QVERIFY(useOfflineMap());
    TelemetryScript vehicle;
    const int port = TelemetryScript::freeUdpPort();
    QVERIFY(port > 0);
    QVERIFY(vehicle.startUdp(port));
    // Mode and vehicle type are set before the repeating heartbeat starts, so its first beat
    // already describes a disarmed quad-plane.
    vehicle.setHeartbeat(kDisarmed, 0);
    vehicle.setVehicleKind(kVtolQuadrotor);
    vehicle.startHeartbeat(250);
    // Later steps count on these starting values. Q_RTL_MODE is 0, so a 2 must come from the
    // operator; the two compasses match the progress reports for 0 and 1; and throttle on channel
    // 3 lies directly before yaw on channel 4, which makes the RC map collide after one step down.
    vehicle.addParameters({{QStringLiteral("Q_ENABLE"), 1}, {QStringLiteral("Q_RTL_MODE"), 0},
                           {QStringLiteral("RTL_ALT"), 1500}, {QStringLiteral("RTL_LOIT_TIME"), 5000},
                           {QStringLiteral("LAND_SPEED"), 50}, {QStringLiteral("RTL_ALT_FINAL"), 0},
                           {QStringLiteral("COMPASS_DEV_ID"), 97539}, {QStringLiteral("COMPASS_USE"), 1},
                           {QStringLiteral("COMPASS_DEV_ID2"), 131874}, {QStringLiteral("COMPASS_USE2"), 1},
                           {QStringLiteral("RCMAP_THROTTLE"), 3}, {QStringLiteral("RCMAP_ROLL"), 1},
                           {QStringLiteral("RCMAP_PITCH"), 2}, {QStringLiteral("RCMAP_YAW"), 4},
                           {QStringLiteral("BRD_PWM_COUNT"), 6}, {QStringLiteral("SPRAY_ENABLE"), 1},
                           {QStringLiteral("SERVO9_FUNCTION"), 22}, {QStringLiteral("SERVO9_MIN"), 1100},
                           {QStringLiteral("SERVO9_MAX"), 1900}, {QStringLiteral("SERVO10_FUNCTION"), 23},
                           {QStringLiteral("SERVO10_MIN"), 1000}, {QStringLiteral("SERVO10_MAX"), 2000},
                           {QStringLiteral("RC3_OPTION"), 15}});
    FakeVehicle *fake = vehicle.vehicle();

    qulonglong window = 0;
    const QString notConnected = startAndConnectOverUdp(QStringLiteral(QUILLMOOR_PATH), port, &window);
    // The helper returns the reason for a failure; an empty string means the station is connected.
    STEP(notConnected.isEmpty(), notConnected);
    STEP(fake->waitForMessage(MAVLINK_MSG_ID_HEARTBEAT, 10000) >= 0, "no heartbeat from the station");
    fake->sendStatusText(6, QStringLiteral("ArduPlane V4.5.1 (setup controls e2e)"));
    fake->streamParameters();
    STEP(shown(QStringLiteral("NewFlyView: mode \\S+"), 20000), "the fly view shows nothing of the vehicle");
    QTest::qWait(1500); // the parameter download settles
    const QString noSetup = openVehicleSetup(window);
    STEP(noSetup.isEmpty(), noSetup);
    QTest::qWait(400);
    saveArtifacts(QStringLiteral("setupcontrols_e2e_sensors"));

    // Sensors: the keyboard is on the accelerometer button; the compass button is next.
    int from = fake->frameCount();
    // Tab moves the focus one button on and space presses it.
    QVERIFY(key(QStringLiteral("Tab space")));
    STEP(fake->waitForFrame([](const FakeVehicle::Frame &f) { return isCommand(f, kStartMagCal); }, 10000, from) >= 0,
         "the on-board compass calibration did not start");
    // Different percentages, 45 and 70, let the screenshot show that each compass has its own
    // progress.
    vehicle.sendMagCalProgress(0, 45);
    vehicle.sendMagCalProgress(1, 70);
    QTest::qWait(600);
    saveArtifacts(QStringLiteral("setupcontrols_e2e_compass_progress"));
    vehicle.sendMagCalProgress(0, 100);
    vehicle.sendMagCalProgress(1, 100);
    fake->sendStatusText(6, QStringLiteral("Mag(0) good orientation: 0 ROTATION_NONE"));
    STEP(shown(QStringLiteral("VantrelConfirmDialog: Compass calibration completed\\. Reboot the vehicle now\\?")),
         "the page did not report the calibration");
    QTest::qWait(400);
    saveArtifacts(QStringLiteral("setupcontrols_e2e_compass_done"));
    QVERIFY(key(QStringLiteral("Escape"))); // no reboot now

    // Return to launch: RTL Mode is offered to the quad-plane; 5 is refused, 2 is sent.
    STEP(openSetupPage(QStringLiteral("returnToLaunch.qml")), "the return-to-launch page did not open");
    QTest::qWait(600);
    saveArtifacts(QStringLiteral("setupcontrols_e2e_rtl"));
    // This count is taken before the refused attempt and is not renewed before the accepted one,
    // so the loop further down looks at the frames of both.
    from = fake->frameCount();
    // The clicks use fixed window positions: here the mode field, then the send button. A changed
    // page layout or window size needs new numbers.
    QVERIFY(retype(window, 472, 338, QStringLiteral("5")));
    QVERIFY(click(window, 262, 383));
    STEP(shown(QStringLiteral("VantrelConfirmDialog: Plesae enter mode value between 0 to 3")),
         "the RTL mode 5 was not refused");
    QTest::qWait(400);
    saveArtifacts(QStringLiteral("setupcontrols_e2e_rtl_refused"));
    QVERIFY(key(QStringLiteral("space")));
    QTest::qWait(300);
    QVERIFY(retype(window, 472, 338, QStringLiteral("2")));
    QVERIFY(click(window, 262, 383));
    STEP(shown(QStringLiteral("VantrelConfirmDialog: Parameters are sent to device\\.")), "the page did not send");
    // The dialog only shows what the station claims; this waits for the parameter at the vehicle.
    STEP(received(fake, from, "Q_RTL_MODE", 2), "no PARAM_SET of Q_RTL_MODE = 2 reached the vehicle");
    // That a frame was not sent cannot be waited for. The loop therefore runs after the 2 has
    // arrived and goes back over the frames since before the 5 was typed.
    for (int i = from; i < fake->frameCount(); ++i)
        STEP(!isParamSet(fake->frame(i), "Q_RTL_MODE", 5), "the refused RTL mode reached the vehicle");
    QTest::qWait(400);
    saveArtifacts(QStringLiteral("setupcontrols_e2e_rtl_sent"));
    QVERIFY(key(QStringLiteral("space")));
    QTest::qWait(300);

    // Spraying: the optimise-spraying override needs the vehicle's RC input and a pump output on an
    // RC channel; then it puts the pump's channel at 2000 us. Servo Test sends the servo command.
    STEP(openSetupPage(QStringLiteral("SprayingSetup.qml")), "the spraying page did not open");
    QTest::qWait(600);
    // This first click must come before any RC values are sent, since the refusal for missing RC
    // input is what is tested here.
    QVERIFY(click(window, 245, 651));
    STEP(shown(QStringLiteral("VantrelConfirmDialog: The vehicle has not reported its RC input yet\\.")),
         "the switch did not say why it cannot override");
    QTest::qWait(400);
    saveArtifacts(QStringLiteral("setupcontrols_e2e_spraying_no_rc"));
    QVERIFY(key(QStringLiteral("space")));
    QTest::qWait(300);
    // Channel n reports 1050 + 50 n, so every channel has its own value: channel 5 reads 1300 and
    // channel 6 reads 1350.
    vehicle.sendRcChannelValues({1100, 1150, 1200, 1250, 1300, 1350, 1400, 1450}, 8);
    QTest::qWait(300);
    QVERIFY(retype(window, 484, 221, QStringLiteral("5")));
    QVERIFY(click(window, 262, 557));
    STEP(shown(QStringLiteral("VantrelConfirmDialog: Parameters are sent to Device\\.")), "the spraying page did not send");
    QVERIFY(key(QStringLiteral("space")));
    QTest::qWait(300);
    // Counted again just before the second click, so only an override caused by that click is
    // accepted.
    from = fake->frameCount();
    QVERIFY(click(window, 245, 651));
    const int overrideFrame = fake->waitForMessage(MAVLINK_MSG_ID_RC_CHANNELS_OVERRIDE, 10000, from);
    STEP(overrideFrame >= 0, "no RC override reached the vehicle");
    const auto sprayer = fake->frame(overrideFrame).decode<mavlink_rc_channels_override_t>();
    // Channel 6 goes from the reported 1350 to 2000, while its neighbour, channel 5, keeps its
    // 1300. The second comparison would catch an override that moves the wrong channel or drops
    // the reported values.
    QCOMPARE(int(sprayer.chan6_raw), 2000);
    QCOMPARE(int(sprayer.chan5_raw), 1300);
    QTest::qWait(400);
    saveArtifacts(QStringLiteral("setupcontrols_e2e_spraying_optimize_on"));
    from = fake->frameCount();
    QVERIFY(click(window, 263, 695));
    STEP(shown(QStringLiteral("VantrelConfirmDialog: Servo test command sent to the device\\.")), "no servo test answer");
    const int servoFrame = fake->waitForFrame([](const FakeVehicle::Frame &f) { return isCommand(f, 183); }, 10000, from);
    STEP(servoFrame >= 0, "no servo command reached the vehicle");
    // COMMAND_LONG carries its parameters as floats, hence 1.0f for a whole number.
    QCOMPARE(fake->frame(servoFrame).decode<mavlink_command_long_t>().param1, 1.0f);
    QTest::qWait(400);
    saveArtifacts(QStringLiteral("setupcontrols_e2e_spraying_servo"));
    QVERIFY(key(QStringLiteral("space")));
    QTest::qWait(300);

    // RC calibration (the vehicle's RC input shown, so the boxes sit below the monitor): throttle on
    // the yaw's channel is refused; with yaw moved on as well, the map is sent.
    STEP(openSetupPage(QStringLiteral("RcCalibration.qml")), "the RC calibration page did not open");
    QTest::qWait(600);
    from = fake->frameCount();
    QVERIFY(click(window, 278, 334));
    QTest::qWait(400);
    // One entry down moves throttle from channel 3 to 4, which yaw still holds, so the send that
    // follows must be refused.
    QVERIFY(key(QStringLiteral("Down Return")));
    QTest::qWait(300);
    QVERIFY(click(window, 869, 338));
    STEP(shown(QStringLiteral("VantrelConfirmDialog: Please set different channels to each attitude values\\.")),
         "the same channel twice was not refused");
    QTest::qWait(400);
    saveArtifacts(QStringLiteral("setupcontrols_e2e_rc_refused"));
    QVERIFY(key(QStringLiteral("space")));
    QTest::qWait(300);
    QVERIFY(click(window, 725, 334));
    QTest::qWait(400);
    // Yaw moves from 4 to 5. The map is now throttle 4, yaw 5, roll 1 and pitch 2, with no channel
    // used twice.
    QVERIFY(key(QStringLiteral("Down Return")));
    QTest::qWait(300);
    QVERIFY(click(window, 869, 338));
    STEP(shown(QStringLiteral("VantrelConfirmDialog: Parameters are sent to device\\. Reboot the vehicle")),
         "the channel map was not sent");
    STEP(received(fake, from, "RCMAP_THROTTLE", 4) && received(fake, from, "RCMAP_YAW", 5)
             && received(fake, from, "RCMAP_ROLL", 1) && received(fake, from, "RCMAP_PITCH", 2),
         "the channel map did not reach the vehicle");
    // The refused map had throttle 4 and yaw 4. Throttle 4 is also part of the accepted map, so
    // only a yaw of 4 would show that the refused one was sent.
    for (int i = from; i < fake->frameCount(); ++i)
        STEP(!isParamSet(fake->frame(i), "RCMAP_YAW", 4), "the refused map reached the vehicle");
    QTest::qWait(400);
    saveArtifacts(QStringLiteral("setupcontrols_e2e_rc_sent"));
    QVERIFY(key(QStringLiteral("space")));
    QTest::qWait(300);

    // Notices a station that showed the last dialog and then ended.
    STEP(m_x.stationRunning(), "the station stopped");
    vehicle.stop();
}

// The station runs as a process of its own, so the test itself needs only a core application and
// no display connection.
QTEST_GUILESS_MAIN(TestSetupControlsEndToEnd)

#include "tst_setupcontrols_e2e.moc"
