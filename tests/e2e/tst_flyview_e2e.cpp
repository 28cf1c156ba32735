// End to end: the station program in a real X window (Xvfb), operated through its own controls
// with synthetic key presses (xdotool), connected over UDP to the test kit's fake vehicle. The
// fly view must then show the vehicle's mode, arming state, battery and position; the station's
// own output tells what it shows, and a screenshot of the fly view is kept with the test output.

#include "stationtestcase.h"
#include "telemetryscript.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QtTest>

// A step that must succeed; on failure the screenshot and the station's output are kept.
#define STEP(condition, what) STATION_STEP(condition, "flyview_e2e_failure", what)

namespace {

// Vehicle the test flies: a copter over Zürich, armed in LOITER.
constexpr double kLatitude = 47.397742;
constexpr double kLongitude = 8.545594;
constexpr double kVoltage = 12.6;
constexpr int kRemaining = 87;
constexpr int kCopterLoiter = 5;
constexpr int kCopterStabilize = 0;
constexpr int kDisarmed = 81;  // custom mode enabled, stabilize, manual input
constexpr int kArmed = 209;    // the same with safety armed

} // namespace

class TestFlyViewEndToEnd : public StationTestCase
{
    Q_OBJECT
private slots:
    void initTestCase();
    void connectOverUdpAndFly();

};

void TestFlyViewEndToEnd::initTestCase()
{
    STATION_START_DISPLAY(QStringLiteral(TESTOUTPUT_DIR));
}

void TestFlyViewEndToEnd::connectOverUdpAndFly()
{
    // The fly view must never fetch map tiles here: a plugin without any network access.
    QVERIFY(useOfflineMap());

    TelemetryScript vehicle;
    const int port = TelemetryScript::freeUdpPort();
    QVERIFY(port > 0);
    // The vehicle talks first, as over a radio: the station learns it from its datagrams.
    QVERIFY(vehicle.startUdp(port));
    vehicle.setHeartbeat(kDisarmed, kCopterStabilize);
    vehicle.startHeartbeat(250);
    // Telemetry at 10 Hz from where the vehicle is; later it flies a short spraying leg.
    double latitude = kLatitude;
    double longitude = kLongitude;
    double altitude = 0.0;
    bool spraying = false;
    const int telemetry = vehicle.vehicle()->startPeriodic(100, [&] {
        vehicle.sendTelemetryRound(latitude, longitude, altitude, kVoltage, kRemaining, 45.0);
        vehicle.sendRcChannels(92);
        vehicle.sendServoOutput(spraying ? 1500 : 1000);
    });

    QVERIFY2(m_x.startStation(QStringLiteral(QUILLMOOR_PATH)), qPrintable(m_x.why()));

    // Welcome page: its sign-in skip takes the keyboard.
    STEP(!waitForOutput(QRegularExpression(QStringLiteral("entering the event loop")), 20000).isEmpty(), "the station did not start");
    const qulonglong welcome = focusStationWindow(0, 10000);
    STEP(welcome != 0, "no station window");
    QVERIFY(key(QStringLiteral("space")));

    // Main window: the menu button has the keyboard; the drawer's second entry is the connection page.
    STEP(!waitForOutput(QRegularExpression(QStringLiteral("----- load qml")), 10000).isEmpty(), "the main window was not loaded");
    STEP(focusStationWindow(welcome, 10000) != 0, "no main window");
    QVERIFY(key(QStringLiteral("space")));
    STEP(!waitForOutput(QRegularExpression(QStringLiteral("NavBar: menu opened")), 10000).isEmpty(), "the navigation drawer did not open");
    QVERIFY(key(QStringLiteral("Down")));
    QVERIFY(key(QStringLiteral("Return")));
    STEP(!waitForOutput(QRegularExpression(QStringLiteral("NavBar: showing qrc:/MyserilPort.qml")), 10000).isEmpty(), "the connection page did not open");

    // Connection page: transport UDP (third entry), the listening port, connect.
    QVERIFY(key(QStringLiteral("Up Up Up Down Down")));
    QVERIFY(key(QStringLiteral("Tab")));
    QVERIFY(key(QStringLiteral("ctrl+a")));
    QVERIFY(type(QString::number(port)));
    QVERIFY(key(QStringLiteral("Tab")));
    QTest::qWait(300);
    saveArtifacts(QStringLiteral("flyview_e2e_connection"));
    QVERIFY(key(QStringLiteral("space")));
    const QString listening = waitForOutput(QRegularExpression(QStringLiteral("ConnectionPresenter: listening for UDP on port \\d+")), 10000);
    STEP(!listening.isEmpty(), "the connect button was not pressed on the UDP transport");
    QVERIFY2(listening.endsWith(QString::number(port)), qPrintable(listening));
    STEP(!waitForOutput(QRegularExpression(QStringLiteral("NavBar: showing qrc:/NewFlyView.qml")), 10000).isEmpty(), "the fly view did not follow the connection");

    // The station answers the vehicle: it learned the vehicle as its UDP target.
    STEP(vehicle.vehicle()->waitForMessage(MAVLINK_MSG_ID_HEARTBEAT, 10000) >= 0, "no heartbeat from the station");
    // Firmware banner and parameters tell the station it flies a copter; then the vehicle arms in LOITER.
    vehicle.sendCopterIdentity();
    vehicle.sendHomePosition(kLatitude - 0.00025, kLongitude - 0.00030, 488.0);
    vehicle.setHeartbeat(kArmed, kCopterLoiter);
    vehicle.sendHeartbeat();

    const QRegularExpression shown(QStringLiteral("NewFlyView: mode LOITER, ARMED, battery 12\\.60 V 87%, position 47\\.397742° N, 8\\.545594° E"));
    const QString state = waitForOutput(shown, 20000);
    STEP(!state.isEmpty(), "the fly view does not show the vehicle's mode, arming, battery and position");

    // A short spraying leg to the north-east leaves its markers behind the vehicle; then the picture.
    spraying = true;
    altitude = 12.0;
    for (int i = 0; i < 15; ++i) {
        latitude += 0.00001;
        longitude += 0.00001;
        QTest::qWait(100);
    }
    spraying = false;
    QTest::qWait(1000);
    STEP(m_x.stationRunning(), "the station stopped");
    saveArtifacts(QStringLiteral("flyview_e2e"));
    QVERIFY(QFileInfo(m_outputDir + QStringLiteral("/flyview_e2e.png")).size() > 0);

    // A refused command: the operator disarms (asked first), the vehicle says no, the view says why.
    vehicle.vehicle()->setCommandResult(MAV_CMD_COMPONENT_ARM_DISARM, MAV_RESULT_DENIED);
    QVERIFY(click(172, 775)); // Disarm, in the action bar
    QTest::qWait(500);
    saveArtifacts(QStringLiteral("flyview_e2e_disarm_question"));
    QVERIFY(key(QStringLiteral("space"))); // the dialog's Yes has the keyboard
    STEP(!waitForOutput(QRegularExpression(QStringLiteral("FlyViewPresenter: Arm/Disarm failed \\(Disarm\\): denied")),
                        10000).isEmpty(),
         "the refused disarm is not shown");
    QTest::qWait(300);
    saveArtifacts(QStringLiteral("flyview_e2e_refused"));

    // The link goes silent: the instruments go stale and say for how long.
    vehicle.vehicle()->stopPeriodic(telemetry);
    vehicle.stopHeartbeat();
    STEP(!waitForOutput(QRegularExpression(QStringLiteral("FlyViewPresenter: no vehicle data for")), 20000).isEmpty(),
         "the lost link is not shown");
    QTest::qWait(2500);
    saveArtifacts(QStringLiteral("flyview_e2e_lost"));
    vehicle.startHeartbeat(250);
    STEP(!waitForOutput(QRegularExpression(QStringLiteral("FlyViewPresenter: vehicle data again")), 20000).isEmpty(),
         "the view does not notice the vehicle is back");

    // From the fly view back to the connection page through the drawer; nothing else is shown.
    QVERIFY(click(22, 22)); // the menu button
    STEP(!waitForOutput(QRegularExpression(QStringLiteral("NavBar: menu opened")), 10000).isEmpty(), "the drawer did not open from the fly view");
    QVERIFY(key(QStringLiteral("Up Up Up Down Return")));
    STEP(!waitForOutput(QRegularExpression(QStringLiteral("NavBar: showing qrc:/MyserilPort.qml")), 10000).isEmpty(),
         "the connection page did not open from the fly view");
    QTest::qWait(1000);
    saveArtifacts(QStringLiteral("flyview_e2e_back_to_connection"));
    // Neither Connect nor the drawer ever went home on their own in this run.
    STEP(!stationOutput().contains(QStringLiteral("NavBar: showing home")), "the station went home unasked");
    STEP(m_x.stationRunning(), "the station stopped");

    vehicle.stop();
}

QTEST_GUILESS_MAIN(TestFlyViewEndToEnd)

#include "tst_flyview_e2e.moc"
