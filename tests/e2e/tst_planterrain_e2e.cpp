// End to end: the station program in a real X window (Xvfb), operated with clicks and keys
// (xdotool), connected over UDP to the test kit's fake copter, which has terrain on. The operator
// stores a mission altitude on its setup page, then plans three points in the plan view, which
// starts at that altitude. Upload asks for the altitude mode: Terrain waits for the terrain data,
// and closing the terrain panel gives that upload up; Relative uploads at once. The vehicle must
// receive exactly one mission, relative to home, at the stored altitude. Every step is kept as a
// screenshot.

#include "stationtestcase.h"
#include "telemetryscript.h"

#include <QRegularExpression>
#include <QtTest>

// A step that must succeed; on failure the screenshot and the station's output are kept.
#define STEP(condition, what) STATION_STEP(condition, "planterrain_e2e_failure", what)

class TestPlanTerrainEndToEnd : public StationTestCase
{
    Q_OBJECT
private slots:
    void initTestCase();
    void altitudeModeAskedOnUpload();
};

void TestPlanTerrainEndToEnd::initTestCase()
{
    STATION_START_DISPLAY(QStringLiteral(TESTOUTPUT_DIR));
}

void TestPlanTerrainEndToEnd::altitudeModeAskedOnUpload()
{
    QVERIFY(useTilelessMapAt(kFieldLatitude, kFieldLongitude));
    TelemetryScript vehicle;
    const int port = vehicle.startDisarmedCopterOverUdp();
    QVERIFY(port > 0);
    FakeVehicle *fake = vehicle.vehicle();
    // The vehicle has terrain on.
    vehicle.addParameters({{QStringLiteral("TERRAIN_ENABLE"), 1}});
    qulonglong window = 0;
    const QString notConnected = startAndConnectOverUdp(QStringLiteral(QUILLMOOR_PATH), port, &window);
    STEP(notConnected.isEmpty(), notConnected);
    const QString notIdentified = identifyCopter(fake, QStringLiteral("ArduCopter V4.5.1 (plan terrain e2e)"));
    STEP(notIdentified.isEmpty(), notIdentified);

    // The mission altitude page, the setup list's last.
    const QString noSetup = openVehicleSetup(window);
    STEP(noSetup.isEmpty(), noSetup);
    STEP(openSetupPage(QStringLiteral("missionAltitude.qml")), "the mission altitude page did not open");
    QTest::qWait(500);
    QVERIFY(type(QStringLiteral("60")));
    QVERIFY(key(QStringLiteral("Return")));
    STEP(waited(QStringLiteral("VantrelConfirmDialog: Mission altitude stored\\.")), "the altitude was not stored");
    QTest::qWait(400);
    saveArtifacts(QStringLiteral("planterrain_e2e_mission_altitude"));
    QVERIFY(key(QStringLiteral("space")));
    QTest::qWait(300);

    // The plan view opens for the first time: its plans start at 60 m. Home and two waypoints.
    const QString noPlan = openPlanView(window);
    STEP(noPlan.isEmpty(), noPlan);
    const QPoint taps[] = {{400, 300}, {650, 300}, {650, 520}};
    for (const QPoint &tap : taps)
        QVERIFY(click(window, tap.x(), tap.y()));
    STEP(waited(QStringLiteral("PlanViewPresenter: \"Waypoint 2 added")), "the waypoints were not added");
    QTest::qWait(300);

    // Upload asks for the altitude mode; Terrain waits for the terrain data of the plan's area.
    QVERIFY(click(window, 559, 25));
    STEP(waited(QStringLiteral("VantrelConfirmDialog: Terrain Mode is enabled\\. Do you want to upload Terrain Data\\?")),
         "Upload did not ask for the altitude mode");
    QTest::qWait(400);
    saveArtifacts(QStringLiteral("planterrain_e2e_question"));
    QVERIFY(key(QStringLiteral("space")));
    STEP(waited(QStringLiteral("Terrain Mode: the mission is uploaded once the terrain data")),
         "the Terrain answer did not wait for the terrain data");
    QTest::qWait(500);
    saveArtifacts(QStringLiteral("planterrain_e2e_waits_for_terrain"));
    QVERIFY(click(window, 327, 115)); // the terrain panel's Close
    STEP(waited(QStringLiteral("The terrain data did not reach the vehicle \\(the terrain panel was closed\\)")),
         "closing the terrain panel did not give the upload up");
    QTest::qWait(500);
    saveArtifacts(QStringLiteral("planterrain_e2e_terrain_given_up"));

    // Again, answered No: the mission goes up relative to home.
    QVERIFY(click(window, 559, 25));
    STEP(waited(QStringLiteral("VantrelConfirmDialog: Terrain Mode is enabled")), "Upload did not ask again");
    QTest::qWait(300);
    QVERIFY(key(QStringLiteral("Escape"))); // no
    STEP(waited(QStringLiteral("PlanViewPresenter: \"The vehicle accepted the mission\\."), 20000),
         "the upload did not end with the vehicle's acceptance");
    QTest::qWait(500);
    saveArtifacts(QStringLiteral("planterrain_e2e_uploaded"));
    STEP(fake->missionUploadsCompleted(0) == 1, "the vehicle did not receive exactly one mission");
    int waypoints = 0;
    for (const mavlink_mission_item_int_t &item : fake->mission(0)) {
        if (item.seq == 0 || item.command != MAV_CMD_NAV_WAYPOINT)
            continue;
        ++waypoints;
        QCOMPARE(int(item.frame), int(MAV_FRAME_GLOBAL_RELATIVE_ALT));
        QCOMPARE(double(item.z), 60.0);
    }
    QCOMPARE(waypoints, 3); // home and the two waypoints, each a row of the plan
    vehicle.stop();
}

QTEST_GUILESS_MAIN(TestPlanTerrainEndToEnd)

#include "tst_planterrain_e2e.moc"
