// End to end: the station program in a real X window (Xvfb), operated with synthetic keys and
// clicks (xdotool), connected over UDP to the test kit's fake vehicle. The operator calibrates the
// vehicle's accelerometer on the sensors page, answering each side the vehicle asks for, and then
// changes one parameter in the parameter editor; screenshots of both pages are kept with the test output.

#include "stationtestcase.h"
#include "telemetryscript.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QtTest>

// A step that must succeed; on failure the screenshot and the station's output are kept.
#define STEP(condition, what) STATION_STEP(condition, "setup_e2e_failure", what)

namespace {

// The sides the vehicle asks for, in the order an ArduPilot copter asks for them.
const char *const kSidePrompts[] = {
    "Place vehicle level and press any key.",
    "Place vehicle on its LEFT side and press any key.",
    "Place vehicle on its RIGHT side and press any key.",
    "Place vehicle nose DOWN and press any key.",
    "Place vehicle nose UP and press any key.",
    "Place vehicle on its BACK and press any key.",
};
constexpr int kSides = int(sizeof kSidePrompts / sizeof kSidePrompts[0]);

} // namespace

class TestSetupEndToEnd : public StationTestCase
{
    Q_OBJECT
private slots:
    void initTestCase();
    void calibrateAccelerometerAndEditParameter();

};

void TestSetupEndToEnd::initTestCase()
{
    STATION_START_DISPLAY(QStringLiteral(TESTOUTPUT_DIR));
}

void TestSetupEndToEnd::calibrateAccelerometerAndEditParameter()
{
    QVERIFY(useOfflineMap());

    TelemetryScript vehicle;
    const int port = vehicle.startDisarmedCopterOverUdp();
    QVERIFY(port > 0);
    // A vehicle whose accelerometer was never calibrated.
    vehicle.addParameters({{QStringLiteral("RTL_ALT"), 1500}, {QStringLiteral("INS_ACCOFFS_X"), 0},
                           {QStringLiteral("INS_ACCOFFS_Y"), 0}, {QStringLiteral("INS_ACCOFFS_Z"), 0},
                           {QStringLiteral("ARMING_CHECK"), 1}, {QStringLiteral("FRAME_CLASS"), 1},
                           {QStringLiteral("FRAME_TYPE"), 1}, {QStringLiteral("RTL_LOIT_TIME"), 5000},
                           {QStringLiteral("LAND_SPEED"), 50}, {QStringLiteral("RTL_ALT_FINAL"), 0},
                           {QStringLiteral("COMPASS_DEC"), 0.05}, {QStringLiteral("COMPASS_CAL_FIT"), 16}});

    // The vehicle's side of the calibration: each Next (a COMMAND_ACK) brings the next side, the
    // last one the outcome.
    FakeVehicle *fake = vehicle.vehicle();
    int side = -1;
    fake->addHandler(MAVLINK_MSG_ID_COMMAND_LONG, [&](const FakeVehicle::Frame &f) {
        const auto cmd = f.decode<mavlink_command_long_t>();
        if (cmd.command != MAV_CMD_PREFLIGHT_CALIBRATION || cmd.param5 != 1.0f)
            return false;
        side = 0;
        fake->sendStatusText(6, QString::fromLatin1(kSidePrompts[0]));
        return false;
    });
    fake->addHandler(MAVLINK_MSG_ID_COMMAND_ACK, [&](const FakeVehicle::Frame &) {
        if (side < 0)
            return true;
        ++side;
        if (side < kSides) {
            fake->sendStatusText(6, QString::fromLatin1(kSidePrompts[side]));
        } else {
            side = -1;
            fake->sendStatusText(6, QStringLiteral("Calibration successful"));
        }
        return true;
    });

    qulonglong window = 0;
    const QString notConnected = startAndConnectOverUdp(QStringLiteral(QUILLMOOR_PATH), port, &window);
    STEP(notConnected.isEmpty(), notConnected);
    const QString notIdentified = identifyCopter(fake, QStringLiteral("ArduCopter V4.5.1 (setup e2e)"));
    STEP(notIdentified.isEmpty(), notIdentified);
    // Sensors page (the first): the keyboard lands on the accelerometer button; press it.
    const QString noSetup = openVehicleSetup(window);
    STEP(noSetup.isEmpty(), noSetup);
    QTest::qWait(300);
    saveArtifacts(QStringLiteral("setup_e2e_sensors_idle"));
    int from = fake->frameCount();
    QVERIFY(key(QStringLiteral("space")));
    STEP(fake->waitForFrame([](const FakeVehicle::Frame &f) {
             return f.msgid == MAVLINK_MSG_ID_COMMAND_LONG
                    && f.decode<mavlink_command_long_t>().command == MAV_CMD_PREFLIGHT_CALIBRATION;
         }, 10000, from) >= 0,
         "the accelerometer calibration was not started from the page");

    // Each side: the vehicle asks, Next has the keyboard, the operator presses it.
    for (int i = 0; i < kSides; ++i) {
        QTest::qWait(400);
        if (i == 3)
            saveArtifacts(QStringLiteral("setup_e2e_sensors_sides"));
        from = fake->frameCount();
        QVERIFY(key(QStringLiteral("space")));
        STEP(fake->waitForMessage(MAVLINK_MSG_ID_COMMAND_ACK, 5000, from) >= 0,
             "Next did not answer the vehicle's side prompt");
    }
    STEP(!waitForOutput(QRegularExpression(QStringLiteral("sensors: accelerometer calibrated")), 10000).isEmpty(),
         "the page did not report the calibration");
    QTest::qWait(400);
    saveArtifacts(QStringLiteral("setup_e2e_sensors_done"));
    // No reboot now; back to the list of pages, on to the parameter editor.
    QVERIFY(key(QStringLiteral("Escape")));
    QTest::qWait(300);
    const int afterCalibration = fake->frameCount();
    QVERIFY(key(QStringLiteral("Escape")));
    QVERIFY(key(QStringLiteral("Down Down Down Down Down Down Down Down Return")));
    STEP(!waitForOutput(QRegularExpression(QStringLiteral("VehicleSetup: showing qrc:/AdvanceSetting.qml")), 10000).isEmpty(),
         "the parameter editor did not open");

    // Search RTL_ALT, choose it, give it a new value.
    QTest::qWait(300);
    QVERIFY(type(QStringLiteral("RTL_ALT")));
    QVERIFY(key(QStringLiteral("Down")));
    QTest::qWait(200);
    QVERIFY(key(QStringLiteral("Return")));
    QTest::qWait(300);
    QVERIFY(type(QStringLiteral("2500")));
    saveArtifacts(QStringLiteral("setup_e2e_parameter_dialog"));
    from = fake->frameCount();
    QVERIFY(key(QStringLiteral("Return")));
    STEP(!waitForOutput(QRegularExpression(QStringLiteral("UpdateAdvanceParamPoPup: RTL_ALT set to 2500")), 10000).isEmpty(),
         "the value dialog did not write the parameter");
    STEP(fake->waitForFrame([](const FakeVehicle::Frame &f) {
             return f.msgid == MAVLINK_MSG_ID_PARAM_SET
                    && MavFrames::fixedText(f.decode<mavlink_param_set_t>().param_id, 16) == QLatin1String("RTL_ALT");
         }, 5000, from) >= 0,
         "no PARAM_SET of RTL_ALT reached the vehicle");
    QTRY_COMPARE_WITH_TIMEOUT(vehicle.parameterValue(QStringLiteral("RTL_ALT")), 2500.0, 5000);
    // Declining the reboot sent none (the parameter write is the barrier).
    for (int i = afterCalibration; i < fake->frameCount(); ++i) {
        const FakeVehicle::Frame f = fake->frame(i);
        STEP(f.msgid != MAVLINK_MSG_ID_COMMAND_LONG
                 || f.decode<mavlink_command_long_t>().command != MAV_CMD_PREFLIGHT_REBOOT_SHUTDOWN,
             "the vehicle was rebooted although the operator said no");
    }
    QTest::qWait(500);
    STEP(m_x.stationRunning(), "the station stopped");
    saveArtifacts(QStringLiteral("setup_e2e_parameters"));
    QVERIFY(QFileInfo(m_outputDir + QStringLiteral("/setup_e2e_parameters.png")).size() > 0);

    // The other setup pages show what the vehicle holds; each is kept as a picture.
    const struct { const char *keys; const char *page; const char *shot; } pages[] = {
        {"Escape Up Return", "terrainSettings.qml", "setup_e2e_terrain"},
        {"Escape Up Return", "ParachuteSettings.qml", "setup_e2e_parachute"},
        {"Escape Up Return", "motorTestFile.qml", "setup_e2e_motortest"},
        {"Escape Up Return", "returnToLaunch.qml", "setup_e2e_rtl"},
        {"Escape Up Return", "armingChecks.qml", "setup_e2e_arming"},
        {"Escape Up Return", "AirframeSetup.qml", "setup_e2e_airframe"},
        {"Escape Up Return", "compassConf.qml", "setup_e2e_compass"},
    };
    for (const auto &p : pages) {
        QVERIFY(key(QString::fromLatin1(p.keys)));
        STEP(!waitForOutput(QRegularExpression(QStringLiteral("VehicleSetup: showing qrc:/") + QString::fromLatin1(p.page)), 10000).isEmpty(),
             "a setup page did not open from the list");
        QTest::qWait(400);
        saveArtifacts(QString::fromLatin1(p.shot));
    }
    vehicle.stop();
}

QTEST_GUILESS_MAIN(TestSetupEndToEnd)

#include "tst_setup_e2e.moc"
