// End to end: the station program in a real X window (Xvfb), operated with synthetic keys
// (xdotool), connected over UDP to the test kit's fake vehicle. The operator opens the flight-mode,
// spraying and camera setup pages, changes one value on each and the test checks what the vehicle
// received; a screenshot of each page is kept with the test output.

#include "stationtestcase.h"
#include "telemetryscript.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QRegularExpression>
#include <QtTest>

#define STEP(condition, what) STATION_STEP(condition, "setup_modes_e2e_failure", what)

class TestSetupModesEndToEnd : public StationTestCase
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void flightModesPage();
    void sprayingPage();
    void cameraPage();

private:
    TelemetryScript m_vehicle;
    qulonglong m_window = 0;
};

void TestSetupModesEndToEnd::initTestCase()
{
    STATION_START_DISPLAY(QStringLiteral(TESTOUTPUT_DIR));
    QVERIFY(useOfflineMap());

    const int port = m_vehicle.startDisarmedCopterOverUdp();
    QVERIFY(port > 0);
    m_vehicle.addParameters({{QStringLiteral("FLTMODE1"), 0}, {QStringLiteral("FLTMODE2"), 2},
                             {QStringLiteral("FLTMODE3"), 5}, {QStringLiteral("FLTMODE4"), 16},
                             {QStringLiteral("FLTMODE5"), 6}, {QStringLiteral("FLTMODE6"), 9},
                             {QStringLiteral("FLTMODE_CH"), 5}, {QStringLiteral("SIMPLE"), 0},
                             {QStringLiteral("BRD_PWM_COUNT"), 6}, {QStringLiteral("SPRAY_ENABLE"), 1},
                             {QStringLiteral("SERVO9_FUNCTION"), 22}, {QStringLiteral("SERVO9_MIN"), 1100},
                             {QStringLiteral("SERVO9_MAX"), 1900}, {QStringLiteral("SERVO10_FUNCTION"), 23},
                             {QStringLiteral("SERVO10_MIN"), 1000}, {QStringLiteral("SERVO10_MAX"), 2000},
                             {QStringLiteral("RC3_OPTION"), 15},
                             {QStringLiteral("SERVO11_FUNCTION"), 7}, {QStringLiteral("SERVO11_MIN"), 1000},
                             {QStringLiteral("SERVO11_MAX"), 2000}, {QStringLiteral("SERVO12_FUNCTION"), 6},
                             {QStringLiteral("SERVO12_MIN"), 1100}, {QStringLiteral("SERVO12_MAX"), 1900},
                             {QStringLiteral("MNT_RC_IN_TILT"), 6}, {QStringLiteral("MNT_RC_IN_PAN"), 7},
                             {QStringLiteral("MNT_TYPE"), 1}, {QStringLiteral("MNT_DEFLT_MODE"), 3},
                             {QStringLiteral("CAM_SERVO_OFF"), 1100}, {QStringLiteral("CAM_SERVO_ON"), 1900},
                             {QStringLiteral("CAM_TRIGG_DIST"), 25}, {QStringLiteral("CAM_DURATION"), 10},
                             {QStringLiteral("RELAY_PIN"), 13}});

    const QString notConnected = startAndConnectOverUdp(QStringLiteral(QUILLMOOR_PATH), port, &m_window);
    STEP(notConnected.isEmpty(), notConnected);
    const QString notIdentified =
        identifyCopter(m_vehicle.vehicle(), QStringLiteral("ArduCopter V4.5.1 (setup modes e2e)"));
    STEP(notIdentified.isEmpty(), notIdentified);
    // The keyboard ends in the first page, as the list walk expects.
    const QString noSetup = openVehicleSetup(m_window);
    STEP(noSetup.isEmpty(), noSetup);
}

void TestSetupModesEndToEnd::cleanupTestCase()
{
    m_vehicle.stop();
}

void TestSetupModesEndToEnd::flightModesPage()
{
    STEP(openSetupPage(QStringLiteral("FlightModesSetup.qml")), "the flight modes page is not in the list");
    // The mode switch (channel 5) in its fourth position.
    m_vehicle.sendRcChannelValues({1500, 1500, 1000, 1500, 1550, 1500, 1500, 1500}, 8);
    STEP(!waitForOutput(QRegularExpression(QStringLiteral("FlightModesSetup: switch position 4")), 10000).isEmpty(),
         "the page does not mark the switch position");
    // Tab: the channel list, then the first two positions; Down turns position 2 from AltHold to Auto.
    QVERIFY(key(QStringLiteral("Tab Tab Tab Down")));
    QTest::qWait(300);
    saveArtifacts(QStringLiteral("setup_modes_e2e_flightmodes"));
    // On through positions 3 to 6 and simple mode to the update button.
    QVERIFY(key(QStringLiteral("Tab Tab Tab Tab Tab Tab space")));
    STEP(!waitForOutput(QRegularExpression(QStringLiteral("FlightModesSetup: flight modes sent")), 10000).isEmpty(),
         "the update button did not send the flight modes");
    QTRY_COMPARE_WITH_TIMEOUT(m_vehicle.parameterValue(QStringLiteral("FLTMODE2")), 3.0, 5000);
    QCOMPARE(m_vehicle.parameterValue(QStringLiteral("FLTMODE4")), 16.0);
    QCOMPARE(m_vehicle.parameterValue(QStringLiteral("FLTMODE_CH")), 5.0);
    QTest::qWait(300);
    saveArtifacts(QStringLiteral("setup_modes_e2e_flightmodes_sent"));
    QVERIFY(key(QStringLiteral("space")));
    STEP(m_x.stationRunning(), "the station stopped");
}

void TestSetupModesEndToEnd::sprayingPage()
{
    STEP(openSetupPage(QStringLiteral("SprayingSetup.qml")), "the spraying page is not in the list");
    QTest::qWait(300);
    // Tab to the pump's PWM Max (the fifth field), a value out of range first.
    QVERIFY(key(QStringLiteral("Tab Tab Tab Tab Tab ctrl+a")));
    QVERIFY(type(QStringLiteral("2500")));
    QVERIFY(key(QStringLiteral("Return")));
    QTest::qWait(400);
    saveArtifacts(QStringLiteral("setup_modes_e2e_spraying_refused"));
    // OK; the keys go back to the emptied field.
    QVERIFY(key(QStringLiteral("space")));
    QTest::qWait(200);
    QVERIFY(key(QStringLiteral("ctrl+a")));
    QVERIFY(type(QStringLiteral("1950")));
    QTest::qWait(200);
    saveArtifacts(QStringLiteral("setup_modes_e2e_spraying"));
    QVERIFY(key(QStringLiteral("Return")));
    STEP(!waitForOutput(QRegularExpression(QStringLiteral("SprayingSetup: parameters sent")), 10000).isEmpty(),
         "the spraying page did not send its parameters");
    QTRY_COMPARE_WITH_TIMEOUT(m_vehicle.parameterValue(QStringLiteral("SERVO9_MAX")), 1950.0, 5000);
    QCOMPARE(m_vehicle.parameterValue(QStringLiteral("SERVO9_FUNCTION")), 22.0);
    QCOMPARE(m_vehicle.parameterValue(QStringLiteral("SPRAY_ENABLE")), 1.0);
    QTest::qWait(300);
    saveArtifacts(QStringLiteral("setup_modes_e2e_spraying_sent"));
    QVERIFY(key(QStringLiteral("space")));
    STEP(m_x.stationRunning(), "the station stopped");
}

void TestSetupModesEndToEnd::cameraPage()
{
    STEP(openSetupPage(QStringLiteral("CameraSettings.qml")), "the camera page is not in the list");
    QTest::qWait(300);
    // The tilt axis's eighth field is its maximum servo PWM.
    QVERIFY(key(QStringLiteral("Tab Tab Tab Tab Tab Tab Tab Tab ctrl+a")));
    QVERIFY(type(QStringLiteral("1950")));
    QTest::qWait(200);
    saveArtifacts(QStringLiteral("setup_modes_e2e_camera"));
    QVERIFY(key(QStringLiteral("Return")));
    STEP(!waitForOutput(QRegularExpression(QStringLiteral("CameraSettings: parameters sent")), 10000).isEmpty(),
         "the camera page did not send its parameters");
    QTRY_COMPARE_WITH_TIMEOUT(m_vehicle.parameterValue(QStringLiteral("SERVO11_MAX")), 1950.0, 5000);
    QCOMPARE(m_vehicle.parameterValue(QStringLiteral("SERVO11_FUNCTION")), 7.0);
    QCOMPARE(m_vehicle.parameterValue(QStringLiteral("CAM_TRIGG_DIST")), 25.0);
    QTest::qWait(300);
    saveArtifacts(QStringLiteral("setup_modes_e2e_camera_sent"));
    QVERIFY(key(QStringLiteral("space")));

    // The gimbal control at the page's end shows the radio's gimbal channels.
    const QVector<QVariant> radio{1500, 1500, 1000, 1500, 1200, 1400, 1600, 1800};
    m_vehicle.sendRcChannelValues(radio.toList(), 8);
    m_vehicle.sendRcChannelValues(radio.toList(), 8);
    // From the tilt's maximum PWM on through the roll and pan axes, the camera settings and the
    // update button to the RC/GCS switch; the page scrolls along.
    QString tabs;
    for (int i = 0; i < 27; ++i)
        tabs += QStringLiteral("Tab ");
    QVERIFY(key(tabs.trimmed()));
    QTest::qWait(800);
    saveArtifacts(QStringLiteral("setup_modes_e2e_camera_gimbal"));
    // GCS, then the pitch slider (after the roll one) forty steps down.
    const int overrides = m_vehicle.rcOverrideCount();
    QVERIFY(key(QStringLiteral("space Tab Tab")));
    QString steps;
    for (int i = 0; i < 40; ++i)
        steps += QStringLiteral("Left ");
    QVERIFY(key(steps.trimmed()));
    const QRegularExpression steered(QStringLiteral("CameraSettings: gimbal roll (\\d+) pitch (\\d+) yaw (\\d+)"));
    QString line;
    for (QString next = waitForOutput(steered, 10000); !next.isEmpty(); next = waitForOutput(steered, 1500))
        line = next; // the last step's values
    STEP(!line.isEmpty(), "the pitch slider did not steer the gimbal");
    const int pitch = steered.match(line).captured(2).toInt();
    QCOMPARE(pitch, (1000 + 1950) / 2 - 40);
    QTRY_VERIFY_WITH_TIMEOUT(m_vehicle.rcOverrideCount() >= overrides + 40, 5000);
    const QVariantList sent = m_vehicle.lastRcOverride();
    QCOMPARE(sent.value(5).toInt(), pitch);                                   // RC6 carries the tilt
    QCOMPARE(sent.value(6).toInt(), steered.match(line).captured(3).toInt()); // RC7 the pan
    QCOMPARE(sent.value(4).toInt(), 1200);                                    // the radio's own channel 5
    QTest::qWait(600);
    saveArtifacts(QStringLiteral("setup_modes_e2e_camera_gimbal_steered"));
    STEP(m_x.stationRunning(), "the station stopped");
}

QTEST_GUILESS_MAIN(TestSetupModesEndToEnd)

#include "tst_setup_modes_e2e.moc"
