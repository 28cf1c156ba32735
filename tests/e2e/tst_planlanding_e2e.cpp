// End to end: the station program in a real X window (Xvfb), operated with clicks, keys and drags
// (xdotool), connected over UDP to the test kit's fake vehicle, which tells it is a plane. In the
// plan view the operator taps three waypoints; the page proposes the landing north of the last one
// with its approach, shows both as markers and the take-off and landing rows in the panel. The
// operator types the approach altitude, drags the landing marker and uploads: the vehicle must end
// its mission with DO_LAND_START, the approach at the typed altitude and NAV_LAND where the marker
// was dropped. Clearing the landing point refuses the upload with what to set. Screenshots of the
// markers and rows are kept with the test output.

#include "stationtestcase.h"
#include "telemetryscript.h"

#include <QGeoCoordinate>
#include <QFileInfo>
#include <QRegularExpression>
#include <QtTest>

#define STEP(condition, what) STATION_STEP(condition, "planlanding_e2e_failure", what)

class TestPlanLandingEndToEnd : public StationTestCase
{
    Q_OBJECT
private slots:
    void initTestCase();
    void landAPlaneWhereItIsDragged();
};

void TestPlanLandingEndToEnd::initTestCase()
{
    STATION_START_DISPLAY(QStringLiteral(TESTOUTPUT_DIR));
}

void TestPlanLandingEndToEnd::landAPlaneWhereItIsDragged()
{
    TelemetryScript vehicle;
    qulonglong window = 0;
    const QString notReady = startPlanRun(QStringLiteral(QUILLMOOR_PATH), vehicle, &window);
    STEP(notReady.isEmpty(), notReady);
    FakeVehicle *fake = vehicle.vehicle();
    // The vehicle is a plane: its heartbeats say so from now on.
    FakeVehicle::Heartbeat hb = fake->heartbeat();
    hb.type = MAV_TYPE_FIXED_WING;
    fake->setHeartbeat(hb);
    STEP(waited(QStringLiteral("Waypoints: plan vehicle Plane"), 10000), "the plan view did not take the plane");

    // Home and two waypoints with the waypoint tool.
    const QPoint taps[] = {{300, 600}, {300, 420}, {500, 480}};
    for (const QPoint &tap : taps)
        QVERIFY(click(window, tap.x(), tap.y()));
    STEP(waited(QStringLiteral("PlanViewPresenter: \"Waypoint 2 added."), 5000), "the waypoints were not added");
    QTest::qWait(600);
    saveArtifacts(QStringLiteral("planlanding_e2e_proposed"));

    // The approach altitude in the panel's landing rows.
    QVERIFY(retype(window, 1140, 382, QStringLiteral("45")));
    STEP(waited(QStringLiteral("PlanViewPresenter: \"The approach altitude set to 45 m."), 5000),
         "the approach altitude was not taken");

    // The landing marker, proposed 50 m (about 62 pixels at this zoom) north of waypoint 2, dragged
    // up and to the right.
    const QPoint proposed(500, 480 - 62);
    const QPoint dropped(650, 300);
    QVERIFY(drag(window, proposed.x(), proposed.y(), dropped.x(), dropped.y()));
    STEP(waited(QStringLiteral("PlanViewPresenter: \"Landing point moved to"), 5000),
         "the landing marker did not move");
    QTest::qWait(600);
    saveArtifacts(QStringLiteral("planlanding_e2e_dragged"));

    QVERIFY(click(window, 559, 25));
    STEP(waited(QStringLiteral("PlanViewPresenter: \"The vehicle accepted the mission."), 20000),
         "the upload did not end with the vehicle's acceptance");
    STEP(fake->missionUploadsCompleted(0) == 1, "the vehicle did not complete the upload");
    const QList<mavlink_mission_item_int_t> items = fake->mission(0);
    STEP(items.size() >= 7, "the mission is too short");
    QCOMPARE(int(items.at(1).command), int(MAV_CMD_NAV_VTOL_TAKEOFF));
    const mavlink_mission_item_int_t &landStart = items.at(items.size() - 3);
    const mavlink_mission_item_int_t &approach = items.at(items.size() - 2);
    const mavlink_mission_item_int_t &land = items.at(items.size() - 1);
    QCOMPARE(int(landStart.command), int(MAV_CMD_DO_LAND_START));
    QCOMPARE(int(approach.command), int(MAV_CMD_NAV_WAYPOINT));
    QCOMPARE(double(approach.z), 45.0);
    QCOMPARE(int(land.command), int(MAV_CMD_NAV_LAND));
    // Where the marker was dropped: about 150 pixels east and 180 north of waypoint 2, 0.81 m each.
    const mavlink_mission_item_int_t &last = items.at(items.size() - 4);
    const QGeoCoordinate lastPoint(last.x / 1e7, last.y / 1e7);
    const QGeoCoordinate touchDown(land.x / 1e7, land.y / 1e7);
    const double east = QGeoCoordinate(lastPoint.latitude(), touchDown.longitude()).distanceTo(lastPoint);
    const double north = QGeoCoordinate(touchDown.latitude(), lastPoint.longitude()).distanceTo(lastPoint);
    QVERIFY2(std::fabs(east - 150 * 0.813) < 12 && std::fabs(north - 180 * 0.813) < 12,
             qPrintable(QStringLiteral("touch-down %1 m east, %2 m north of the last waypoint").arg(east).arg(north)));
    // The approach was not placed: it lies before the new touch-down, 8 x 45 m south of it.
    const QGeoCoordinate approachPoint(approach.x / 1e7, approach.y / 1e7);
    QVERIFY2(std::fabs(approachPoint.distanceTo(touchDown) - 360) < 1, qPrintable(QString::number(approachPoint.distanceTo(touchDown))));

    // The landing point cleared in its row: the upload is refused and says what to set.
    QVERIFY(click(window, 1100, 502) && key(QStringLiteral("ctrl+a")) && key(QStringLiteral("BackSpace"))
            && key(QStringLiteral("Tab")));
    STEP(waited(QStringLiteral("PlanViewPresenter: \"Landing point cleared"), 5000), "the landing point was not cleared");
    const int from = fake->frameCount();
    QVERIFY(click(window, 559, 25));
    STEP(waited(QStringLiteral("PlanViewPresenter: \"Set the plane's landing point"), 5000),
         "the upload without a landing point was not refused");
    QTest::qWait(300);
    saveArtifacts(QStringLiteral("planlanding_e2e_refused"));
    // The station's next heartbeat comes after the refusal; no mission count came before it.
    const int marker = fake->waitForMessage(MAVLINK_MSG_ID_HEARTBEAT, 5000, fake->frameCount());
    STEP(marker >= 0, "no heartbeat from the station after the refusal");
    for (int i = from; i < marker; ++i)
        STEP(fake->frame(i).msgid != MAVLINK_MSG_ID_MISSION_COUNT, "a mission count went out after the refusal");
    QCOMPARE(fake->missionUploadsCompleted(0), 1);

    // The other panels offer the same rows for the plane: the camera survey, spraying and the circle.
    QVERIFY(click(window, 218, 25));
    QTest::qWait(600);
    saveArtifacts(QStringLiteral("planlanding_e2e_survey_panel"));
    QVERIFY(click(window, 1170, 30));
    QTest::qWait(400);
    QVERIFY(key(QStringLiteral("Down")) && key(QStringLiteral("Return")));
    QTest::qWait(600);
    saveArtifacts(QStringLiteral("planlanding_e2e_spraying_panel"));
    QVERIFY(click(window, 106, 61));
    QTest::qWait(600);
    saveArtifacts(QStringLiteral("planlanding_e2e_circle_panel"));
    // The plane's survey panel further down: its waypoint radius and the four lane-end sides.
    QVERIFY(click(window, 218, 25));
    QTest::qWait(400);
    QVERIFY(click(window, 1170, 30));
    QTest::qWait(400);
    QVERIFY(key(QStringLiteral("Up")) && key(QStringLiteral("Return")));
    QTest::qWait(400);
    QVERIFY(wheelDown(window, 1100, 400, 15));
    QTest::qWait(600);
    saveArtifacts(QStringLiteral("planlanding_e2e_survey_lane_ends"));
}

QTEST_GUILESS_MAIN(TestPlanLandingEndToEnd)

#include "tst_planlanding_e2e.moc"
