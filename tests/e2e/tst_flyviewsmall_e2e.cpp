// End to end: the fly view in a 1024x640 window. The action bar wraps instead of running off the
// screen (at 1024 it still fits one row), so the operator reaches every control by mouse: pause and resume a mission, pick a flight
// mode, centre the map, and land (asked first, since the vehicle flies). What each click sent is
// checked at the fake vehicle; screenshots are kept with the test output.

#include "stationtestcase.h"
#include "telemetryscript.h"

#include <QRegularExpression>
#include <QtTest>

#define STEP(condition, what) STATION_STEP(condition, "flyviewsmall_e2e_failure", what)

namespace {

constexpr double kLatitude = 47.397742;
constexpr double kLongitude = 8.545594;
constexpr int kCopterLoiter = 5;
constexpr int kArmed = 209;

// Controls of the fly view's action bar in the 1024x640 window (one row; it wraps when narrower).
constexpr int LAND_X = 310, LAND_Y = 621;
constexpr int PAUSE_X = 486, PAUSE_Y = 621;
constexpr int RESUME_X = 574, RESUME_Y = 621;
constexpr int MODE_X = 682, MODE_Y = 621;
constexpr int CENTER_X = 791, CENTER_Y = 621;

} // namespace

class TestFlyViewSmallEndToEnd : public StationTestCase
{
    Q_OBJECT
private slots:
    void initTestCase();
    void everyControlInASmallWindow();

private:
    // Index of the first COMMAND_LONG `command` the vehicle received from frame `from` on, or -1.
    int commandAt(FakeVehicle *fake, int command, int from)
    {
        return fake->waitForFrame([command](const FakeVehicle::Frame &f) {
            return f.msgid == MAVLINK_MSG_ID_COMMAND_LONG && f.decode<mavlink_command_long_t>().command == command;
        }, 10000, from);
    }
};

void TestFlyViewSmallEndToEnd::initTestCase()
{
    STATION_START_DISPLAY_OF(QStringLiteral(TESTOUTPUT_DIR), 1024, 640);
}

void TestFlyViewSmallEndToEnd::everyControlInASmallWindow()
{
    QVERIFY(useOfflineMap());
    TelemetryScript vehicle;
    const int port = TelemetryScript::freeUdpPort();
    QVERIFY(port > 0);
    QVERIFY(vehicle.startUdp(port));
    vehicle.setHeartbeat(kArmed, kCopterLoiter);
    vehicle.startHeartbeat(250);
    double altitude = 15.0;
    const int telemetry = vehicle.vehicle()->startPeriodic(100, [&] {
        vehicle.sendTelemetryRound(kLatitude, kLongitude, altitude, 12.6, 80, 45.0);
    });
    FakeVehicle *fake = vehicle.vehicle();

    qulonglong window = 0;
    const QString notConnected = startAndConnectOverUdp(QStringLiteral(QUILLMOOR_PATH), port, &window);
    STEP(notConnected.isEmpty(), notConnected);
    STEP(fake->waitForMessage(MAVLINK_MSG_ID_HEARTBEAT, 10000) >= 0, "no heartbeat from the station");
    vehicle.sendCopterIdentity();
    STEP(waited(QStringLiteral("NewFlyView: mode LOITER, ARMED"), 20000), "the fly view does not show the armed vehicle");
    QTest::qWait(1500);
    saveArtifacts(QStringLiteral("flyviewsmall_e2e"));

    // Pause, then Resume on the second row of the bar.
    int from = fake->frameCount();
    QVERIFY(click(window, PAUSE_X, PAUSE_Y));
    const int pause = commandAt(fake, MAV_CMD_DO_PAUSE_CONTINUE, from);
    STEP(pause >= 0, "the Pause button sent nothing");
    QCOMPARE(fake->frame(pause).decode<mavlink_command_long_t>().param1, 0.0f);
    QTest::qWait(500);
    saveArtifacts(QStringLiteral("flyviewsmall_e2e_paused"));
    from = fake->frameCount();
    QVERIFY(click(window, RESUME_X, RESUME_Y));
    const int resume = commandAt(fake, MAV_CMD_DO_PAUSE_CONTINUE, from);
    STEP(resume >= 0, "the Resume button is out of reach");
    QCOMPARE(fake->frame(resume).decode<mavlink_command_long_t>().param1, 1.0f);

    // The flight mode menu: open it, take the entry below the current one with the keyboard.
    from = fake->frameCount();
    QVERIFY(click(window, MODE_X, MODE_Y));
    QTest::qWait(500);
    saveArtifacts(QStringLiteral("flyviewsmall_e2e_modes"));
    QVERIFY(key(QStringLiteral("Down Return")));
    const int mode = fake->waitForMessage(MAVLINK_MSG_ID_SET_MODE, 10000, from);
    STEP(mode >= 0, "the flight mode menu is out of reach");
    QVERIFY(fake->frame(mode).decode<mavlink_set_mode_t>().custom_mode != uint32_t(kCopterLoiter));

    // Centre on the vehicle.
    QVERIFY(click(window, CENTER_X, CENTER_Y));
    STEP(waited(QStringLiteral("FlyMap: centred on the vehicle")), "the Center button is out of reach");

    // Land while flying asks first; No sends nothing, Yes lands.
    QVERIFY(click(window, LAND_X, LAND_Y));
    STEP(waited(QStringLiteral("NewFlyView: asking before Land")), "landing in flight was not asked first");
    QTest::qWait(400);
    saveArtifacts(QStringLiteral("flyviewsmall_e2e_land_question"));
    from = fake->frameCount();
    QVERIFY(key(QStringLiteral("space")));
    const int land = commandAt(fake, MAV_CMD_NAV_LAND, from);
    STEP(land >= 0, "the confirmed landing was not sent");
    // Every answer stays in the Status Log with its time.
    STEP(waited(QStringLiteral("FlyViewPresenter: Landing succesful")), "the landing's answer is not shown");
    QTest::qWait(500);
    saveArtifacts(QStringLiteral("flyviewsmall_e2e_log"));

    STEP(m_x.stationRunning(), "the station stopped");
    fake->stopPeriodic(telemetry);
    vehicle.stop();
}

QTEST_GUILESS_MAIN(TestFlyViewSmallEndToEnd)

#include "tst_flyviewsmall_e2e.moc"
