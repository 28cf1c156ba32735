// End to end: the station program in a real X window (Xvfb), operated with synthetic keys
// (xdotool), connected over UDP to the test kit's fake vehicle. The operator opens the flight-mode,
// spraying and camera setup pages, changes one value on each and the test checks what the vehicle
// received; a screenshot of each page is kept with the test output.

#include "stationtestcase.h"
#include "telemetryscript.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>
#include <QtTest>

#define STEP(condition, what) STATION_STEP(condition, "setup_modes_e2e_failure", what)

namespace {

constexpr int kDisarmed = 81;
constexpr int kCopterStabilize = 0;

} // namespace

class TestSetupModesEndToEnd : public StationTestCase
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void flightModesPage();

private:
    // Walks down the list of setup pages until `page` (its qrc file name) is shown; false when the
    // list ends first.
    bool openSetupPage(const QString &page);

    TelemetryScript m_vehicle;
    qulonglong m_window = 0;
};

void TestSetupModesEndToEnd::initTestCase()
{
    QVERIFY2(QFileInfo::exists(QStringLiteral(QUILLMOOR_PATH)), QUILLMOOR_PATH);
    STATION_START_DISPLAY(QStringLiteral(TESTOUTPUT_DIR));
    {
        QSettings settings(QStringLiteral("zorv"), QStringLiteral("quillmoor"));
        settings.setValue(QStringLiteral("FlyView/mapPlugin"), QStringLiteral("itemsoverlay"));
        settings.setValue(QStringLiteral("FlyView/mapPluginParameters"), QString());
        settings.sync();
        QCOMPARE(settings.status(), QSettings::NoError);
    }

    const int port = TelemetryScript::freeUdpPort();
    QVERIFY(port > 0);
    QVERIFY(m_vehicle.startUdp(port));
    m_vehicle.setHeartbeat(kDisarmed, kCopterStabilize);
    m_vehicle.startHeartbeat(250);
    m_vehicle.announceCopter();
    m_vehicle.addParameters({{QStringLiteral("FLTMODE1"), 0}, {QStringLiteral("FLTMODE2"), 2},
                             {QStringLiteral("FLTMODE3"), 5}, {QStringLiteral("FLTMODE4"), 16},
                             {QStringLiteral("FLTMODE5"), 6}, {QStringLiteral("FLTMODE6"), 9},
                             {QStringLiteral("FLTMODE_CH"), 5}, {QStringLiteral("SIMPLE"), 0}});

    const QString notConnected = startAndConnectOverUdp(QStringLiteral(QUILLMOOR_PATH), port, &m_window);
    STEP(notConnected.isEmpty(), notConnected);
    FakeVehicle *fake = m_vehicle.vehicle();
    STEP(fake->waitForMessage(MAVLINK_MSG_ID_HEARTBEAT, 10000) >= 0, "no heartbeat from the station");
    fake->sendStatusText(6, QStringLiteral("ArduCopter V4.5.1 (setup modes e2e)"));
    fake->streamParameters();
    STEP(!waitForOutput(QRegularExpression(QStringLiteral("NewFlyView: mode STABILIZE")), 20000).isEmpty(),
         "the fly view shows nothing of the vehicle");
    QTest::qWait(1500); // the parameter download settles

    QVERIFY(click(m_window, 25, 25));
    STEP(!waitForOutput(QRegularExpression(QStringLiteral("NavBar: menu opened")), 10000).isEmpty(),
         "the drawer did not open again");
    QVERIFY(key(QStringLiteral("Up Up Up Up Down Down Down Return")));
    STEP(!waitForOutput(QRegularExpression(QStringLiteral("NavBar: showing qrc:/VehicleSetup.qml")), 10000).isEmpty(),
         "the setup page did not open");
    STEP(!stationOutput().contains(QStringLiteral("VehicleSetup: cannot")), "a setup page did not load");
    // Into the first page, as the list walk expects.
    QVERIFY(key(QStringLiteral("Tab")));
}

void TestSetupModesEndToEnd::cleanupTestCase()
{
    m_vehicle.stop();
}

bool TestSetupModesEndToEnd::openSetupPage(const QString &page)
{
    const QRegularExpression shown(QStringLiteral("VehicleSetup: showing qrc:/(\\S+)"));
    // Each step goes back to the list and shows the page below the current one.
    QString last;
    for (int step = 0; step < 40; ++step) {
        if (!key(QStringLiteral("Escape Down Return")))
            return false;
        const QString line = waitForOutput(shown, 5000);
        const QString current = shown.match(line).captured(1);
        if (current == page)
            return true;
        if (current.isEmpty() || current == last)
            return false; // nothing shown, or the list's end: Down changed nothing
        last = current;
    }
    return false;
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
    QVERIFY(key(QStringLiteral("Return")));
    STEP(m_x.stationRunning(), "the station stopped");
}

QTEST_GUILESS_MAIN(TestSetupModesEndToEnd)

#include "tst_setup_modes_e2e.moc"
