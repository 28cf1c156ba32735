// End to end: the station program in a real X window (Xvfb), operated with synthetic keys
// (xdotool), connected over UDP to the test kit's fake vehicle. On the power, ESC calibration and
// safety setup pages the operator changes one value each; the test checks the PARAM_SET the vehicle
// received and keeps a screenshot of every page.

#include "stationtestcase.h"
#include "telemetryscript.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QtTest>
#include <cmath>

// A step that must succeed; on failure the screenshot and the station's output are kept.
#define STEP(condition, what) STATION_STEP(condition, "safetysetup_e2e_failure", what)

namespace {

constexpr int kDisarmed = 81; // custom mode enabled, stabilize, manual input
constexpr int kCopterStabilize = 0;
// Position of a page in the setup list: the order of the list's entries in its document.
int setupEntry(const QString &page)
{
    QFile file(QStringLiteral(VEHICLESETUP_QML));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QString text = QString::fromUtf8(file.readAll());
    const QRegularExpression entry(QStringLiteral("page: \"qrc:/([^\"]+)\""));
    int position = 0;
    for (auto it = entry.globalMatch(text); it.hasNext(); ++position) {
        if (it.next().captured(1) == page)
            return position;
    }
    return -1;
}

bool isParamSet(const FakeVehicle::Frame &f, const char *name, float value, float tolerance = 1e-4f)
{
    if (f.msgid != MAVLINK_MSG_ID_PARAM_SET)
        return false;
    const auto set = f.decode<mavlink_param_set_t>();
    return MavFrames::fixedText(set.param_id, 16) == QLatin1String(name) && std::fabs(set.param_value - value) < tolerance;
}

} // namespace

class TestSafetySetupEndToEnd : public StationTestCase
{
    Q_OBJECT
private slots:
    void initTestCase();
    void powerEscAndSafetyPages();

private:
    // Waits for the vehicle to receive PARAM_SET name = value since frame `from`.
    bool received(FakeVehicle *fake, int from, const char *name, float value, float tolerance = 1e-4f)
    {
        return fake->waitForFrame([&](const FakeVehicle::Frame &f) { return isParamSet(f, name, value, tolerance); },
                                  10000, from)
               >= 0;
    }
    bool shown(const char *line)
    {
        return !waitForOutput(QRegularExpression(QRegularExpression::escape(QString::fromLatin1(line))), 10000).isEmpty();
    }
};

void TestSafetySetupEndToEnd::initTestCase()
{
    STATION_START_DISPLAY(QStringLiteral(TESTOUTPUT_DIR));
}

void TestSafetySetupEndToEnd::powerEscAndSafetyPages()
{
    QVERIFY(useOfflineMap());

    TelemetryScript vehicle;
    const int port = TelemetryScript::freeUdpPort();
    QVERIFY(port > 0);
    QVERIFY(vehicle.startUdp(port));
    vehicle.setHeartbeat(kDisarmed, kCopterStabilize);
    vehicle.startHeartbeat(250);
    vehicle.announceCopter();
    vehicle.addParameters({{QStringLiteral("BATT_MONITOR"), 4}, {QStringLiteral("BATT_CAPACITY"), 5200},
                           {QStringLiteral("BATT_ARM_VOLT"), 0}, {QStringLiteral("BATT_VOLT_PIN"), 2},
                           {QStringLiteral("BATT_CURR_PIN"), 3}, {QStringLiteral("BATT_VOLT_MULT"), 10.1},
                           {QStringLiteral("BATT_AMP_PERVLT"), 17}, {QStringLiteral("BATT_AMP_OFFSET"), 0},
                           {QStringLiteral("BATT_FS_LOW_ACT"), 2}, {QStringLiteral("BATT_FS_CRT_ACT"), 1},
                           {QStringLiteral("BATT_LOW_VOLT"), 10.5}, {QStringLiteral("BATT_CRT_VOLT"), 10},
                           {QStringLiteral("BATT_LOW_MAH"), 0}, {QStringLiteral("BATT_CRT_MAH"), 0},
                           {QStringLiteral("FS_GCS_ENABLE"), 1}, {QStringLiteral("FS_THR_ENABLE"), 1},
                           {QStringLiteral("FS_THR_VALUE"), 975}, {QStringLiteral("RCMAP_THROTTLE"), 3},
                           {QStringLiteral("FENCE_ACTION"), 1}, {QStringLiteral("FENCE_RADIUS"), 300},
                           {QStringLiteral("FENCE_ALT_MAX"), 100}, {QStringLiteral("ESC_CALIBRATION"), 0}});
    FakeVehicle *fake = vehicle.vehicle();

    qulonglong window = 0;
    const QString notConnected = startAndConnectOverUdp(QStringLiteral(QUILLMOOR_PATH), port, &window);
    STEP(notConnected.isEmpty(), notConnected);
    STEP(fake->waitForMessage(MAVLINK_MSG_ID_HEARTBEAT, 10000) >= 0, "no heartbeat from the station");
    fake->sendStatusText(6, QStringLiteral("ArduCopter V4.5.1 (safety setup e2e)"));
    fake->streamParameters();
    STEP(shown("NewFlyView: mode STABILIZE"), "the fly view shows nothing of the vehicle");
    QTest::qWait(1500); // the parameter download settles
    vehicle.sendSysStatus(12.34, 80);

    // The menu button sits in the window's top left corner; the setup entry is the drawer's fourth.
    QVERIFY(click(window, 25, 25));
    STEP(shown("NavBar: menu opened"), "the drawer did not open");
    QVERIFY(key(QStringLiteral("Up Up Up Up Down Down Down Return")));
    STEP(shown("NavBar: showing qrc:/VehicleSetup.qml"), "the setup page did not open");
    // Into the first page and back to the list, then down to the power page.
    QVERIFY(key(QStringLiteral("Tab")));
    QTest::qWait(300);
    QVERIFY(key(QStringLiteral("Escape")));
    QTest::qWait(300);
    const int power = setupEntry(QStringLiteral("PowerSetup.qml"));
    QVERIFY(power > 0);
    // The ESC calibration and safety pages follow the power page.
    QCOMPARE(setupEntry(QStringLiteral("EscCalibration.qml")), power + 1);
    QCOMPARE(setupEntry(QStringLiteral("safety.qml")), power + 2);
    QString down;
    for (int i = 0; i < power; ++i)
        down += QStringLiteral("Down ");
    QVERIFY(key(down + QStringLiteral("Return")));
    STEP(shown("VehicleSetup: showing qrc:/PowerSetup.qml"), "the power page did not open");

    // Power: the capacity has the keyboard; a new one, Return sends the page.
    QTest::qWait(1500); // the vehicle's voltage is shown
    saveArtifacts(QStringLiteral("safetysetup_e2e_power"));
    int from = fake->frameCount();
    QVERIFY(key(QStringLiteral("ctrl+a")));
    QVERIFY(type(QStringLiteral("6000")));
    QVERIFY(key(QStringLiteral("Return")));
    STEP(shown("powerSetup: battery monitor settings sent"), "the power page did not send");
    STEP(received(fake, from, "BATT_CAPACITY", 6000), "no PARAM_SET of BATT_CAPACITY = 6000 reached the vehicle");
    QTRY_COMPARE_WITH_TIMEOUT(vehicle.parameterValue(QStringLiteral("BATT_CAPACITY")), 6000.0, 5000);
    QTest::qWait(400);
    saveArtifacts(QStringLiteral("safetysetup_e2e_power_sent"));
    QVERIFY(key(QStringLiteral("space"))); // OK
    QTest::qWait(300);
    // The voltage multiplier from a voltmeter: past the arming voltage and the sensor to its Calculate.
    QVERIFY(key(QStringLiteral("Tab Tab Tab space")));
    STEP(shown("powerSetup: scale dialog Calculate Voltage Multiplier"), "the voltage multiplier dialog did not open");
    QTest::qWait(300);
    QVERIFY(type(QStringLiteral("12.6")));
    saveArtifacts(QStringLiteral("safetysetup_e2e_power_multiplier"));
    from = fake->frameCount();
    QVERIFY(key(QStringLiteral("Return")));
    // The vehicle showed 12.34 V with a multiplier of 10.1.
    STEP(received(fake, from, "BATT_VOLT_MULT", float(10.1 * 12.6 / 12.34), 1e-3f),
         "no PARAM_SET of the new voltage multiplier reached the vehicle");
    QTest::qWait(400);
    saveArtifacts(QStringLiteral("safetysetup_e2e_power_multiplier_sent"));
    QVERIFY(key(QStringLiteral("space"))); // OK
    QTest::qWait(300);

    // ESC calibration: the propellers box has the keyboard, Calibrate is next.
    QVERIFY(key(QStringLiteral("Escape")));
    QTest::qWait(300);
    QVERIFY(key(QStringLiteral("Down Return")));
    STEP(shown("VehicleSetup: showing qrc:/EscCalibration.qml"), "the ESC calibration page did not open");
    QTest::qWait(300);
    from = fake->frameCount();
    QVERIFY(key(QStringLiteral("space")));
    QVERIFY(key(QStringLiteral("Tab")));
    QVERIFY(key(QStringLiteral("space")));
    STEP(shown("EscCalibration: started"), "the ESC calibration did not start");
    STEP(received(fake, from, "ESC_CALIBRATION", 3), "no PARAM_SET of ESC_CALIBRATION = 3 reached the vehicle");
    QVERIFY(key(QStringLiteral("space"))); // OK
    fake->sendStatusText(6, QStringLiteral("[cal] Connect battery now"));
    fake->sendStatusText(6, QStringLiteral("[cal] Battery connected"));
    QTest::qWait(600);
    saveArtifacts(QStringLiteral("safetysetup_e2e_esc"));
    fake->sendStatusText(6, QStringLiteral("[cal] calibration done:"));
    STEP(shown("EscCalibration: \"ESC calibration completed.\""), "the page did not report the calibration");
    QTest::qWait(400);
    saveArtifacts(QStringLiteral("safetysetup_e2e_esc_done"));
    QVERIFY(key(QStringLiteral("space"))); // OK
    QTest::qWait(300);

    // Safety: the first battery's low voltage has the keyboard; Return applies the page.
    QVERIFY(key(QStringLiteral("Escape")));
    QTest::qWait(300);
    QVERIFY(key(QStringLiteral("Down Return")));
    STEP(shown("VehicleSetup: showing qrc:/safety.qml"), "the safety page did not open");
    QTest::qWait(400);
    saveArtifacts(QStringLiteral("safetysetup_e2e_safety"));
    // A low threshold under the critical one is refused with its reason, and nothing is sent.
    from = fake->frameCount();
    QVERIFY(key(QStringLiteral("ctrl+a")));
    QVERIFY(type(QStringLiteral("9")));
    QVERIFY(key(QStringLiteral("Return")));
    STEP(shown("safety: refused: Critical Voltage Threshold of Battery 1 must be below its Low Voltage Threshold."),
         "the safety page did not refuse the thresholds");
    QTest::qWait(400);
    saveArtifacts(QStringLiteral("safetysetup_e2e_safety_refused"));
    QVERIFY(key(QStringLiteral("space"))); // OK
    QTest::qWait(300);
    QVERIFY(key(QStringLiteral("ctrl+a")));
    QVERIFY(type(QStringLiteral("10.8")));
    QVERIFY(key(QStringLiteral("Return")));
    STEP(shown("safety: failsafe settings sent"), "the safety page did not send");
    STEP(received(fake, from, "BATT_LOW_VOLT", 10.8f), "no PARAM_SET of BATT_LOW_VOLT = 10.8 reached the vehicle");
    // The refused value never went out (the accepted write is the barrier).
    for (int i = from; i < fake->frameCount(); ++i)
        STEP(!isParamSet(fake->frame(i), "BATT_LOW_VOLT", 9), "the refused threshold reached the vehicle");
    QTest::qWait(400);
    saveArtifacts(QStringLiteral("safetysetup_e2e_safety_applied"));
    QVERIFY(key(QStringLiteral("space")));
    QTest::qWait(300);
    STEP(m_x.stationRunning(), "the station stopped");
    for (const char *shot : {"safetysetup_e2e_power", "safetysetup_e2e_esc", "safetysetup_e2e_safety"})
        QVERIFY(QFileInfo(m_outputDir + QLatin1Char('/') + QLatin1String(shot) + QStringLiteral(".png")).size() > 0);
    vehicle.stop();
}

QTEST_GUILESS_MAIN(TestSafetySetupEndToEnd)

#include "tst_safetysetup_e2e.moc"
