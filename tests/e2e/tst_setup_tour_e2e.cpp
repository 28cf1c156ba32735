// End to end: the operator walks the whole vehicle setup against the fake vehicle, every page in
// the list's order, at the full 1280x800 screen and in a small window, and then once more with the
// link closed. Each page is kept as a picture; the run checks that each page opened and that no
// page failed to load.

#include "stationtestcase.h"
#include "telemetryscript.h"

#include <QFileInfo>
#include <QPoint>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QtTest>

// Ties each checked step of this test to one failure name. `what` is passed both as a plain
// literal and as a QString built with the page's name, so the message can say which page went
// wrong.
#define STEP(condition, what) STATION_STEP(condition, "setup_tour_e2e_failure", what)

namespace {

// The list's pages in their order (VehicleSetup.qml), with the name their pictures get.
const struct { const char *page; const char *shot; } kPages[] = {
    {"sensors.qml", "sensors"},           {"compassConf.qml", "compass"},
    {"AirframeSetup.qml", "airframe"},    {"armingChecks.qml", "arming"},
    {"returnToLaunch.qml", "rtl"},        {"motorTestFile.qml", "motortest"},
    {"ParachuteSettings.qml", "parachute"}, {"terrainSettings.qml", "terrain"},
    {"AdvanceSetting.qml", "parameters"}, {"FlightModesSetup.qml", "flightmodes"},
    {"SprayingSetup.qml", "spraying"},    {"CameraSettings.qml", "camera"},
    {"serialParameters.qml", "serial"},   {"opticalFlow.qml", "opticalflow"},
    {"landingSettings.qml", "landing"},   {"fenceSettings.qml", "fence"},
    {"RcCalibration.qml", "rc"},          {"PowerSetup.qml", "power"},
    {"EscCalibration.qml", "esc"},        {"safety.qml", "safety"},
};

} // namespace

// One station process and one link serve the whole run. Qt Test calls the slots in the order they
// are declared, and that order matters: initTestCase connects and opens the setup, two walks run
// with the link up, and the last slot closes the link without opening it again. A new slot that
// needs a connected vehicle must stand before everyPageWithTheLinkClosed.
class TestSetupTourEndToEnd : public StationTestCase
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void everyPageAtFullScreen();
    void everyPageInSmallWindow();
    void everyPageWithTheLinkClosed();

private:
    // Walks the list from the first page to the last; each page's picture is "<prefix>_<shot>".
    void walkPages(const QString &prefix);
    // A member rather than a local because the vehicle has to keep answering across the slots,
    // from initTestCase until cleanupTestCase stops it.
    TelemetryScript m_vehicle;
    // X window id of the station, 0 until startAndConnectOverUdp fills it in. The clicks, the
    // resizing and openVehicleSetup address the window by it.
    qulonglong m_window = 0;
};

void TestSetupTourEndToEnd::initTestCase()
{
    // The display comes first because the station started further down needs an X server to open
    // its window.
    STATION_START_DISPLAY(QStringLiteral(TESTOUTPUT_DIR));
    QVERIFY(useOfflineMap());
    // The vehicle is started before the station because the port it returns is the one the station
    // is told to connect to. Zero or less counts as a failed start.
    const int port = m_vehicle.startDisarmedCopterOverUdp();
    QVERIFY(port > 0);
    // Gives the setup pages something to show, and is done before the station connects. No value
    // is compared in this test; the numbers only fill the pages for the pictures.
    m_vehicle.addParameters({
        {QStringLiteral("RTL_ALT"), 1500}, {QStringLiteral("RTL_LOIT_TIME"), 5000},
        {QStringLiteral("RTL_ALT_FINAL"), 0}, {QStringLiteral("LAND_SPEED"), 50},
        {QStringLiteral("LAND_SPEED_HIGH"), 0}, {QStringLiteral("INS_ACCOFFS_X"), 0.1},
        {QStringLiteral("INS_ACCOFFS_Y"), 0.1}, {QStringLiteral("INS_ACCOFFS_Z"), 0.1},
        {QStringLiteral("ARMING_CHECK"), 1}, {QStringLiteral("FRAME_CLASS"), 1}, {QStringLiteral("FRAME_TYPE"), 1},
        {QStringLiteral("COMPASS_DEC"), 0.05}, {QStringLiteral("COMPASS_CAL_FIT"), 16},
        {QStringLiteral("BATT_MONITOR"), 4}, {QStringLiteral("BATT_CAPACITY"), 5200},
        {QStringLiteral("BATT_ARM_VOLT"), 0}, {QStringLiteral("BATT_VOLT_PIN"), 2},
        {QStringLiteral("BATT_CURR_PIN"), 3}, {QStringLiteral("BATT_VOLT_MULT"), 10.1},
        {QStringLiteral("BATT_AMP_PERVLT"), 17}, {QStringLiteral("BATT_AMP_OFFSET"), 0},
        {QStringLiteral("BATT_FS_LOW_ACT"), 2}, {QStringLiteral("BATT_FS_CRT_ACT"), 1},
        {QStringLiteral("BATT_LOW_VOLT"), 10.5}, {QStringLiteral("BATT_CRT_VOLT"), 10},
        {QStringLiteral("BATT_LOW_MAH"), 0}, {QStringLiteral("BATT_CRT_MAH"), 0},
        {QStringLiteral("FS_GCS_ENABLE"), 1}, {QStringLiteral("FS_THR_ENABLE"), 1},
        {QStringLiteral("FS_THR_VALUE"), 975}, {QStringLiteral("RCMAP_THROTTLE"), 3},
        {QStringLiteral("FENCE_ENABLE"), 1}, {QStringLiteral("FENCE_ACTION"), 1},
        {QStringLiteral("FENCE_TYPE"), 3}, {QStringLiteral("FENCE_ALT_MAX"), 100},
        {QStringLiteral("FENCE_RADIUS"), 150}, {QStringLiteral("FENCE_MARGIN"), 2},
        {QStringLiteral("FENCE_TOTAL"), 0}, {QStringLiteral("ESC_CALIBRATION"), 0},
        {QStringLiteral("SERIAL0_BAUD"), 115}, {QStringLiteral("SERIAL0_PROTOCOL"), 2},
        {QStringLiteral("SERIAL1_BAUD"), 57}, {QStringLiteral("SERIAL1_PROTOCOL"), 2},
        {QStringLiteral("SERIAL2_BAUD"), 57}, {QStringLiteral("SERIAL2_PROTOCOL"), 2},
        {QStringLiteral("FLOW_ENABLE"), 1}, {QStringLiteral("FLOW_FXSCALER"), 0},
        {QStringLiteral("FLOW_FYSCALER"), 0}, {QStringLiteral("FLOW_ORIENT_YAW"), 0},
        {QStringLiteral("FLTMODE1"), 0}, {QStringLiteral("FLTMODE2"), 2}, {QStringLiteral("FLTMODE3"), 5},
        {QStringLiteral("FLTMODE4"), 16}, {QStringLiteral("FLTMODE5"), 6}, {QStringLiteral("FLTMODE6"), 9},
        {QStringLiteral("FLTMODE_CH"), 5}, {QStringLiteral("SIMPLE"), 0},
        {QStringLiteral("BRD_PWM_COUNT"), 6}, {QStringLiteral("SPRAY_ENABLE"), 1},
        {QStringLiteral("SERVO9_FUNCTION"), 22}, {QStringLiteral("SERVO9_MIN"), 1100},
        {QStringLiteral("SERVO9_MAX"), 1900}, {QStringLiteral("SERVO10_FUNCTION"), 23},
        {QStringLiteral("SERVO10_MIN"), 1000}, {QStringLiteral("SERVO10_MAX"), 2000},
        {QStringLiteral("MNT_RC_IN_TILT"), 6}, {QStringLiteral("MNT_RC_IN_PAN"), 7},
        {QStringLiteral("MNT_TYPE"), 1}, {QStringLiteral("MNT_DEFLT_MODE"), 3},
        {QStringLiteral("CAM_SERVO_OFF"), 1100}, {QStringLiteral("CAM_SERVO_ON"), 1900},
        {QStringLiteral("CAM_TRIGG_DIST"), 25}, {QStringLiteral("CAM_DURATION"), 10},
        {QStringLiteral("RELAY_PIN"), 13}, {QStringLiteral("CHUTE_ENABLED"), 1},
        {QStringLiteral("CHUTE_TYPE"), 10}, {QStringLiteral("CHUTE_ALT_MIN"), 10},
        {QStringLiteral("CHUTE_SERVO_ON"), 1900}, {QStringLiteral("CHUTE_SERVO_OFF"), 1100},
        {QStringLiteral("CHUTE_DELAY_MS"), 500}, {QStringLiteral("CHUTE_CRT_SINK"), 0},
        {QStringLiteral("RC3_OPTION"), 15},
        {QStringLiteral("TERRAIN_ENABLE"), 1}, {QStringLiteral("TERRAIN_SPACING"), 100},
        {QStringLiteral("TERRAIN_FOLLOW"), 0}, {QStringLiteral("MOT_SPIN_ARM"), 0.1},
        {QStringLiteral("RC1_MIN"), 1100}, {QStringLiteral("RC1_MAX"), 1900}, {QStringLiteral("RC1_TRIM"), 1500},
    });
    // The three helpers return an empty string on success and otherwise the reason, which becomes
    // the message of the failed step. They build on each other: the window id comes from the
    // first, and the setup is opened on that window once the vehicle is identified.
    const QString notConnected = startAndConnectOverUdp(QStringLiteral(QUILLMOOR_PATH), port, &m_window);
    STEP(notConnected.isEmpty(), notConnected);
    const QString notIdentified = identifyCopter(m_vehicle.vehicle(), QStringLiteral("ArduCopter V4.5.1 (setup tour e2e)"));
    STEP(notIdentified.isEmpty(), notIdentified);
    const QString noSetup = openVehicleSetup(m_window);
    STEP(noSetup.isEmpty(), noSetup);
    QTest::qWait(500);
}

void TestSetupTourEndToEnd::cleanupTestCase()
{
    m_vehicle.stop();
}

// Expects the setup to be open already. The list is walked by position, one Down per entry of
// kPages, so the table must match the list's order without gaps. The link-closed slot has its own
// table in the same order; a page added to the list belongs in both.
void TestSetupTourEndToEnd::walkPages(const QString &prefix)
{
    // Back to the top of the list, then down one page at a time.
    QVERIFY(key(QStringLiteral("Escape Home Return")));
    QTest::qWait(300);
    // kPages has 20 entries. The first is already open through Home and Return, so the keys that
    // step down are sent for indices 1 to 19.
    for (int i = 0; i < int(sizeof kPages / sizeof kPages[0]); ++i) {
        if (i > 0)
            QVERIFY(key(QStringLiteral("Escape Down Return")));
        // The awaited line names the page, so a key press that lands on another row times out here
        // instead of storing a picture under the wrong name. The name is escaped because the dot
        // in "sensors.qml" would otherwise match any character.
        STEP(!waitForOutput(QRegularExpression(QStringLiteral("VehicleSetup: showing qrc:/")
                                               + QRegularExpression::escape(QString::fromLatin1(kPages[i].page))),
                            10000).isEmpty(),
             QStringLiteral("the page %1 did not open from the list").arg(QString::fromLatin1(kPages[i].page)));
        QTest::qWait(500);
        // With the prefix "setup_tour_full" the first page is kept as "setup_tour_full_sensors".
        // The prefix keeps the two walks from overwriting each other's pictures.
        saveArtifacts(prefix + QLatin1Char('_') + QString::fromLatin1(kPages[i].shot));
    }
    // Searches the station's collected output rather than waiting for a new line, so a load
    // failure on any page walked so far is found here, after the last page.
    STEP(!stationOutput().contains(QStringLiteral("VehicleSetup: cannot")), "a setup page did not load");
    STEP(m_x.stationRunning(), "the station stopped");
}

void TestSetupTourEndToEnd::everyPageAtFullScreen()
{
    walkPages(QStringLiteral("setup_tour_full"));
}

void TestSetupTourEndToEnd::everyPageInSmallWindow()
{
    const QString xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
    // xdotool returns without waiting for the new size to take effect, hence the pause before the
    // walk. The window stays at 900x560 when this slot ends.
    QVERIFY(m_x.tool(xdotool, {QStringLiteral("windowsize"), QString::number(m_window),
                               QStringLiteral("900"), QStringLiteral("560")}));
    QTest::qWait(800);
    walkPages(QStringLiteral("setup_tour_small"));
}

void TestSetupTourEndToEnd::everyPageWithTheLinkClosed()
{
    const QString xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
    // The mouse positions below belong to the 1280x800 layout, and the slot before left the window
    // at 900x560. At that height a click at y 604, as on the safety page, would fall below the
    // window.
    QVERIFY(m_x.tool(xdotool, {QStringLiteral("windowsize"), QString::number(m_window),
                               QStringLiteral("1280"), QStringLiteral("800")}));
    QTest::qWait(800);
    // The operator closes the link on the connection page.
    QVERIFY(click(m_window, 25, 25));
    STEP(!waitForOutput(QRegularExpression(QStringLiteral("NavBar: menu opened")), 10000).isEmpty(), "the drawer did not open");
    // The wait that follows proves the keys landed on the right menu entry. Without it, the
    // Disconnect click would hit whatever page happened to be open.
    QVERIFY(key(QStringLiteral("Up Up Up Down Return")));
    STEP(!waitForOutput(QRegularExpression(QStringLiteral("NavBar: showing qrc:/MyserilPort.qml")), 10000).isEmpty(),
         "the connection page did not open");
    QTest::qWait(800);
    // A fixed position on the connection page. No output is awaited from here to the OK, so the
    // steps rely on the pauses; the two pictures show which dialog was open if the sequence goes
    // astray.
    QVERIFY(click(m_window, 531, 549)); // Disconnect
    QTest::qWait(500);
    saveArtifacts(QStringLiteral("setup_tour_closed_question"));
    QVERIFY(key(QStringLiteral("space"))); // the question's Yes has the keyboard
    QTest::qWait(1500);
    saveArtifacts(QStringLiteral("setup_tour_closed_connection"));
    QVERIFY(key(QStringLiteral("space"))); // OK to "Port disconnected."
    QTest::qWait(300);
    // The connection page has replaced the setup, so it is opened again, this time without a link.
    // The pages must still open and answer.
    const QString noSetup = openVehicleSetup(m_window);
    STEP(noSetup.isEmpty(), noSetup);
    QTest::qWait(500);

    // Each page's action by mouse, where the full screen shows it; each must ask to connect or say why.
    // `first` is clicked before the action (a check box, a row); `key` is pressed after it. Calibrate of
    // the RC page stays off without RC channels and says why on the page instead of asking.
    const struct { const char *page; const char *shot; QPoint first; QPoint action; const char *key; bool asks; } actions[] = {
        {"sensors.qml", "sensors", {}, {330, 97}, nullptr, true},
        {"compassConf.qml", "compass", {}, {262, 198}, nullptr, true},
        {"AirframeSetup.qml", "airframe", {}, {262, 198}, nullptr, true},
        {"armingChecks.qml", "arming", {}, {262, 356}, nullptr, true},
        {"returnToLaunch.qml", "rtl", {}, {262, 337}, nullptr, true},
        {"motorTestFile.qml", "motortest", {230, 109}, {230, 250}, nullptr, true},
        {"ParachuteSettings.qml", "parachute", {}, {262, 427}, nullptr, true},
        {"terrainSettings.qml", "terrain", {}, {262, 251}, nullptr, true},
        {"AdvanceSetting.qml", "parameters", {254, 182}, {262, 123}, nullptr, true},
        {"FlightModesSetup.qml", "flightmodes", {}, {262, 567}, nullptr, true},
        {"SprayingSetup.qml", "spraying", {}, {262, 557}, nullptr, true},
        {"CameraSettings.qml", "camera", {}, {262, 445}, nullptr, true},
        {"serialParameters.qml", "serial", {}, {262, 496}, nullptr, true},
        {"opticalFlow.qml", "opticalflow", {}, {262, 288}, nullptr, true},
        {"landingSettings.qml", "landing", {}, {262, 221}, nullptr, true},
        {"fenceSettings.qml", "fence", {}, {262, 423}, nullptr, true},
        {"RcCalibration.qml", "rc", {}, {260, 250}, nullptr, false},
        {"PowerSetup.qml", "power", {}, {262, 557}, nullptr, true},
        {"EscCalibration.qml", "esc", {230, 139}, {262, 183}, nullptr, true},
        // Return in the PWM threshold field applies the page.
        {"safety.qml", "safety", {}, {536, 604}, "Return", true},
    };
    // Accepts either of the two wordings the pages use, with an optional title and colon in front.
    // The question mark and the full stops are escaped to be matched literally.
    const QRegularExpression asked(QStringLiteral(
        "VantrelConfirmDialog: (.*: )?(Device is not connected! Do you want to connect the device\\?|"
        "Serial Port is Not Connected\\. Please Connect Serial port\\.)"));
    QVERIFY(key(QStringLiteral("Escape Home Return")));
    // Same walk as in walkPages, with an action on each page before moving on. It goes by the 20
    // entries of `actions`, so their order must also follow the list.
    for (int i = 0; i < int(sizeof actions / sizeof actions[0]); ++i) {
        const auto &a = actions[i];
        if (i > 0)
            QVERIFY(key(QStringLiteral("Escape Down Return")));
        STEP(!waitForOutput(QRegularExpression(QStringLiteral("VehicleSetup: showing qrc:/")
                                               + QRegularExpression::escape(QString::fromLatin1(a.page))),
                            10000).isEmpty(),
             QStringLiteral("the page %1 did not open from the list").arg(QString::fromLatin1(a.page)));
        QTest::qWait(500);
        // mousemove is given no window and therefore takes screen coordinates; the pointer must be
        // over the page for the wheel to reach it. Button 5 is the wheel turned down, here ten
        // notches. The y of 445 in the table is where Update lies after this scrolling.
        if (QByteArray(a.page) == "CameraSettings.qml") {
            // Its Update is below the screen's bottom: the wheel scrolls the page down first.
            QVERIFY(m_x.tool(xdotool, {QStringLiteral("mousemove"), QStringLiteral("700"), QStringLiteral("400"),
                                       QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("10"),
                                       QStringLiteral("5")}));
            QTest::qWait(500);
            saveArtifacts(QStringLiteral("setup_tour_closed_camera_scrolled"));
        }
        // An empty `{}` in the table is the point (0, 0), which isNull reports as no click needed.
        // The motor test page, for example, is clicked at (230, 109) first and then at (230, 250).
        if (!a.first.isNull()) {
            QVERIFY(click(m_window, a.first.x(), a.first.y()));
            QTest::qWait(300);
        }
        QVERIFY(click(m_window, a.action.x(), a.action.y()));
        // Set for the safety page alone: the click at (536, 604) puts the keyboard in the field
        // and Return then applies the page.
        if (a.key)
            QVERIFY(key(QString::fromLatin1(a.key)));
        QTest::qWait(600);
        // Taken before the check below, so that a page that fails to ask still leaves its picture.
        saveArtifacts(QStringLiteral("setup_tour_closed_") + QString::fromLatin1(a.shot));
        // The RC page has `asks` false, so its explanation is kept in the picture but not checked
        // by the test.
        if (a.asks)
            STEP(!waitForOutput(asked, 5000).isEmpty(),
                 QStringLiteral("%1 did not ask to connect").arg(QString::fromLatin1(a.page)));
        // Whatever answered is closed again; the list gets the keyboard back.
        QVERIFY(key(QStringLiteral("Escape")));
        QTest::qWait(200);
    }
    // Nothing was reported as done while the link was closed.
    const QString closed = stationOutput().mid(stationOutput().indexOf(QStringLiteral("Port disconnected.")));
    // Fragments of success messages, matched with case. The spaces around "set to" keep it from
    // matching inside longer words.
    for (const char *done : {"successfully", "has been applied", " set to ", "calibrated"})
        STEP(!closed.contains(QLatin1String(done)),
             QStringLiteral("a page reported \"%1\" with the link closed").arg(QLatin1String(done)));
    STEP(m_x.stationRunning(), "the station stopped");
}

// The test process shows no window of its own, so it runs without a GUI application object and
// needs no display before initTestCase starts one.
QTEST_GUILESS_MAIN(TestSetupTourEndToEnd)

#include "tst_setup_tour_e2e.moc"
