// End to end: the station program in a real X window (Xvfb), operated with synthetic keys (xdotool),
// connected over UDP to the test kit's fake vehicle. On each of the serial-port, optical-flow, landing
// and fence setup pages the operator changes one value; the vehicle must receive it as a PARAM_SET.
// A refused value is answered on the page and never sent. A screenshot of each page is kept.

#include "stationtestcase.h"
#include "telemetryscript.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QtTest>

#include <cmath>

#define STEP(condition, what) STATION_STEP(condition, "setup_params_e2e_failure", what)

class TestSetupParamsEndToEnd : public StationTestCase
{
    Q_OBJECT
private slots:
    void initTestCase();
    void changeOneValueOnEachPage();

private:
    // The frame index of the first PARAM_SET of `name` with `value` from frame `from` on; -1 on time-out.
    int paramSetArrived(const QString &name, float value, int from);
    // PARAM_SETs of `name` the vehicle received from `from` on.
    int paramSetsOf(const QString &name, int from) const;

    FakeVehicle *m_fake = nullptr;
};

void TestSetupParamsEndToEnd::initTestCase()
{
    STATION_START_DISPLAY(QStringLiteral(TESTOUTPUT_DIR));
}

int TestSetupParamsEndToEnd::paramSetArrived(const QString &name, float value, int from)
{
    return m_fake->waitForFrame([&](const FakeVehicle::Frame &f) {
        if (f.msgid != MAVLINK_MSG_ID_PARAM_SET)
            return false;
        const auto set = f.decode<mavlink_param_set_t>();
        return MavFrames::fixedText(set.param_id, 16) == name && std::fabs(set.param_value - value) < 1e-3f;
    }, 10000, from);
}

int TestSetupParamsEndToEnd::paramSetsOf(const QString &name, int from) const
{
    int n = 0;
    for (int i = from; i < m_fake->frameCount(); ++i) {
        const FakeVehicle::Frame f = m_fake->frame(i);
        if (f.msgid == MAVLINK_MSG_ID_PARAM_SET
            && MavFrames::fixedText(f.decode<mavlink_param_set_t>().param_id, 16) == name)
            ++n;
    }
    return n;
}

void TestSetupParamsEndToEnd::changeOneValueOnEachPage()
{
    QVERIFY(useOfflineMap());
    TelemetryScript vehicle;
    const int port = vehicle.startDisarmedCopterOverUdp();
    QVERIFY(port > 0);
    vehicle.addParameters({{QStringLiteral("SERIAL0_BAUD"), 115}, {QStringLiteral("SERIAL0_PROTOCOL"), 2},
                           {QStringLiteral("SERIAL1_BAUD"), 57},  {QStringLiteral("SERIAL1_PROTOCOL"), 2},
                           {QStringLiteral("SERIAL2_BAUD"), 57},  {QStringLiteral("SERIAL2_PROTOCOL"), 2},
                           {QStringLiteral("SERIAL3_BAUD"), 38},  {QStringLiteral("SERIAL3_PROTOCOL"), 5},
                           {QStringLiteral("SERIAL4_BAUD"), 38},  {QStringLiteral("SERIAL4_PROTOCOL"), 5},
                           {QStringLiteral("SERIAL5_BAUD"), 57},  {QStringLiteral("SERIAL5_PROTOCOL"), -1},
                           {QStringLiteral("SERIAL6_BAUD"), 57},  {QStringLiteral("SERIAL6_PROTOCOL"), -1},
                           {QStringLiteral("FLOW_ENABLE"), 1},    {QStringLiteral("FLOW_FXSCALER"), 0},
                           {QStringLiteral("FLOW_FYSCALER"), 0},  {QStringLiteral("FLOW_ORIENT_YAW"), 0},
                           {QStringLiteral("LAND_SPEED"), 50},    {QStringLiteral("LAND_SPEED_HIGH"), 0},
                           {QStringLiteral("FENCE_ENABLE"), 1},   {QStringLiteral("FENCE_ACTION"), 1},
                           {QStringLiteral("FENCE_TYPE"), 3},     {QStringLiteral("FENCE_ALT_MAX"), 100},
                           {QStringLiteral("FENCE_RADIUS"), 150}, {QStringLiteral("FENCE_MARGIN"), 2},
                           {QStringLiteral("FENCE_TOTAL"), 0}});
    m_fake = vehicle.vehicle();

    qulonglong window = 0;
    const QString notConnected = startAndConnectOverUdp(QStringLiteral(QUILLMOOR_PATH), port, &window);
    STEP(notConnected.isEmpty(), notConnected);
    const QString notIdentified = identifyCopter(m_fake, QStringLiteral("ArduCopter V4.5.1 (setup params e2e)"));
    STEP(notIdentified.isEmpty(), notIdentified);
    const QString noSetup = openVehicleSetup(window);
    STEP(noSetup.isEmpty(), noSetup);
    QTest::qWait(300);

    // ---- Serial ports: serial port 2 from 57600 to 921600 baud (five entries down its list).
    STEP(openSetupPage(QStringLiteral("serialParameters.qml")), "the serial ports page did not open");
    QTest::qWait(400);
    saveArtifacts(QStringLiteral("setup_params_e2e_serial"));
    int from = m_fake->frameCount();
    QVERIFY(key(QStringLiteral("Tab Tab Tab Tab Tab")));
    QVERIFY(key(QStringLiteral("Down Down Down Down Down")));
    QTest::qWait(200);
    saveArtifacts(QStringLiteral("setup_params_e2e_serial_changed"));
    // On through the other lists to the update button.
    QVERIFY(key(QStringLiteral("Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab space")));
    STEP(!waitForOutput(QRegularExpression(QStringLiteral("serialParameters: Parameters are sent to device.")), 10000).isEmpty(),
         "the serial ports page did not send");
    STEP(paramSetArrived(QStringLiteral("SERIAL2_BAUD"), 921, from) >= 0, "no SERIAL2_BAUD 921 reached the vehicle");
    STEP(paramSetArrived(QStringLiteral("SERIAL1_BAUD"), 57, from) >= 0, "serial port 1 was not sent as it was");
    QTest::qWait(300);
    saveArtifacts(QStringLiteral("setup_params_e2e_serial_sent"));
    QVERIFY(key(QStringLiteral("space"))); // OK
    QTest::qWait(200);

    // ---- Optical flow: a yaw alignment beyond half a turn is refused, 9000 is sent.
    STEP(openSetupPage(QStringLiteral("opticalFlow.qml")), "the optical flow page did not open");
    QTest::qWait(400);
    from = m_fake->frameCount();
    QVERIFY(key(QStringLiteral("Tab Tab Tab Tab ctrl+a")));
    QVERIFY(type(QStringLiteral("20000")));
    QVERIFY(key(QStringLiteral("Return")));
    STEP(!waitForOutput(QRegularExpression(QStringLiteral("opticalFlow: Yaw Alignment Value is incorrect")), 10000).isEmpty(),
         "the optical flow page did not refuse the yaw alignment");
    QTest::qWait(300);
    saveArtifacts(QStringLiteral("setup_params_e2e_flow_refused"));
    QVERIFY(key(QStringLiteral("space"))); // OK; the yaw field has the keyboard again
    QTest::qWait(300);
    QVERIFY(key(QStringLiteral("ctrl+a")));
    QVERIFY(type(QStringLiteral("9000")));
    QVERIFY(key(QStringLiteral("Return")));
    STEP(!waitForOutput(QRegularExpression(QStringLiteral("opticalFlow: Parameters are sent to device.")), 10000).isEmpty(),
         "the optical flow page did not send");
    STEP(paramSetArrived(QStringLiteral("FLOW_ORIENT_YAW"), 9000, from) >= 0, "no FLOW_ORIENT_YAW 9000 reached the vehicle");
    // The 9000 is the barrier: the refused 20000 never went out before it.
    STEP(paramSetsOf(QStringLiteral("FLOW_ORIENT_YAW"), from) == 1, "the refused yaw alignment was sent");
    QTest::qWait(300);
    QVERIFY(key(QStringLiteral("space")));
    QTest::qWait(300);
    saveArtifacts(QStringLiteral("setup_params_e2e_flow"));

    // ---- Landing: the high landing speed from 0 to 300 cm/s.
    STEP(openSetupPage(QStringLiteral("landingSettings.qml")), "the landing page did not open");
    QTest::qWait(400);
    from = m_fake->frameCount();
    QVERIFY(key(QStringLiteral("Tab Tab ctrl+a")));
    QVERIFY(type(QStringLiteral("300")));
    QVERIFY(key(QStringLiteral("Return")));
    STEP(!waitForOutput(QRegularExpression(QStringLiteral("landingSettings: Parameters are sent to Device.")), 10000).isEmpty(),
         "the landing page did not send");
    STEP(paramSetArrived(QStringLiteral("LAND_SPEED_HIGH"), 300, from) >= 0, "no LAND_SPEED_HIGH 300 reached the vehicle");
    STEP(paramSetArrived(QStringLiteral("LAND_SPEED"), 50, from) >= 0, "the land speed was not sent as it was");
    QVERIFY(key(QStringLiteral("space")));
    QTest::qWait(300);
    saveArtifacts(QStringLiteral("setup_params_e2e_landing"));

    // ---- Fence: the circle's radius from 150 to 500 m.
    STEP(openSetupPage(QStringLiteral("fenceSettings.qml")), "the fence page did not open");
    QTest::qWait(400);
    from = m_fake->frameCount();
    QVERIFY(key(QStringLiteral("Tab Tab Tab Tab Tab Tab Tab ctrl+a")));
    QVERIFY(type(QStringLiteral("500")));
    QVERIFY(key(QStringLiteral("Return")));
    STEP(!waitForOutput(QRegularExpression(QStringLiteral("fenceSettings: Parameters are sent to device.")), 10000).isEmpty(),
         "the fence page did not send");
    STEP(paramSetArrived(QStringLiteral("FENCE_RADIUS"), 500, from) >= 0, "no FENCE_RADIUS 500 reached the vehicle");
    STEP(paramSetArrived(QStringLiteral("FENCE_TYPE"), 3, from) >= 0, "the fence kinds were not sent as they were");
    QVERIFY(key(QStringLiteral("space")));
    QTest::qWait(300);
    saveArtifacts(QStringLiteral("setup_params_e2e_fence"));

    // ---- The RC calibration page is in the list too and shows the vehicle's channels.
    STEP(openSetupPage(QStringLiteral("RcCalibration.qml")), "the RC calibration page is not in the list");
    vehicle.sendRcChannelValues({1500, 1500, 1100, 1500, 1900, 1000, 1500, 1500}, 8);
    QTest::qWait(600);
    saveArtifacts(QStringLiteral("setup_params_e2e_rc"));
    STEP(!stationOutput().contains(QStringLiteral("VehicleSetup: cannot")), "a setup page did not load");

    QTRY_COMPARE_WITH_TIMEOUT(vehicle.parameterValue(QStringLiteral("FENCE_RADIUS")), 500.0, 5000);
    QCOMPARE(vehicle.parameterValue(QStringLiteral("SERIAL2_BAUD")), 921.0);
    QCOMPARE(vehicle.parameterValue(QStringLiteral("LAND_SPEED_HIGH")), 300.0);
    QCOMPARE(vehicle.parameterValue(QStringLiteral("FLOW_ORIENT_YAW")), 9000.0);
    STEP(m_x.stationRunning(), "the station stopped");
    QVERIFY(QFileInfo(m_outputDir + QStringLiteral("/setup_params_e2e_fence.png")).size() > 0);
    vehicle.stop();
}

QTEST_GUILESS_MAIN(TestSetupParamsEndToEnd)

#include "tst_setup_params_e2e.moc"
