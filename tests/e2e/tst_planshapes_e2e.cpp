// End to end: the station program in a real X window (Xvfb), operated with clicks and keys
// (xdotool), connected over UDP to the test kit's fake vehicle. In the plan view the operator picks
// the circle tool, taps the circle's centre on the map, sets the radius in the circle panel,
// generates the ring and uploads it: the vehicle must hold the camera aim at the centre and every
// ring point. Then the plan is cleared, an obstacle is drawn and an avoidance circle placed, and a
// vertical plan is generated and uploaded. Screenshots of the panels are kept with the test output.

#include "stationtestcase.h"
#include "telemetryscript.h"
#include "vehiclecommands.h"

#include <QGeoCoordinate>
#include <QFileInfo>
#include <QRegularExpression>
#include <QtTest>

#include <algorithm>

#define STEP(condition, what) STATION_STEP(condition, "planshapes_e2e_failure", what)

class TestPlanShapesEndToEnd : public StationTestCase
{
    Q_OBJECT
private slots:
    void initTestCase();
    void circleObstaclesAndAVerticalPlan();

private:
};

void TestPlanShapesEndToEnd::initTestCase()
{
    STATION_START_DISPLAY(QStringLiteral(TESTOUTPUT_DIR));
}

void TestPlanShapesEndToEnd::circleObstaclesAndAVerticalPlan()
{
    // The plan view opens over the field, where the operator last looked.
    TelemetryScript vehicle;
    qulonglong window = 0;
    const QString notReady = startPlanRun(QStringLiteral(QUILLMOOR_PATH), vehicle, &window);
    STEP(notReady.isEmpty(), notReady);
    FakeVehicle *fake = vehicle.vehicle();
    saveArtifacts(QStringLiteral("planshapes_e2e_open"));
    QVERIFY(click(window, 106, 61));
    QTest::qWait(400);
    QVERIFY(click(window, 450, 400));
    STEP(waited(QStringLiteral("PlanViewPresenter: \"Centre of the circle placed")), "a click on the map did not place the circle's centre");
    // Radius 40 m in the panel, then the ring: two points per metre of radius.
    QVERIFY(retype(window, 1107, 124, QStringLiteral("40")));
    QVERIFY(click(window, 1008, 301));
    STEP(waited(QStringLiteral("PlanViewPresenter: \"Circle of 80 waypoints generated")), "the circle was not generated");
    QTest::qWait(400);
    saveArtifacts(QStringLiteral("planshapes_e2e_circle"));

    QVERIFY(click(window, 559, 25));
    STEP(waited(QStringLiteral("PlanViewPresenter: \"The vehicle accepted the mission."), 20000),
         "the circle's upload did not end with the vehicle's acceptance");
    STEP(fake->missionUploadsCompleted(0) == 1, "the vehicle did not complete the circle's upload");
    {
        const QList<mavlink_mission_item_int_t> items = fake->mission(0);
        // The camera aims at the centre first, before any ring point.
        const QList<mavlink_mission_item_int_t> roi = missionItemsOf(items, MAV_CMD_DO_SET_ROI);
        QCOMPARE(roi.size(), 1);
        const QGeoCoordinate centre(roi.first().x / 1e7, roi.first().y / 1e7);
        QList<mavlink_mission_item_int_t> ring = missionItemsOf(items, MAV_CMD_NAV_WAYPOINT);
        ring.erase(std::remove_if(ring.begin(), ring.end(), [](const mavlink_mission_item_int_t &i) { return i.seq == 0; }),
                   ring.end());
        // 80 points and the first again, closing the ring, each followed by a camera shot.
        QCOMPARE(ring.size(), 81);
        QVERIFY(ring.first().seq > roi.first().seq);
        for (const mavlink_mission_item_int_t &item : ring) {
            const double r = centre.distanceTo(QGeoCoordinate(item.x / 1e7, item.y / 1e7));
            QVERIFY2(qAbs(r - 40) < 0.5, qPrintable(QString::number(r)));
            QCOMPARE(double(item.z), 30.0);
        }
        QCOMPARE(ring.first().x, ring.last().x);
        QCOMPARE(missionItemsOf(items, MAV_CMD_DO_DIGICAM_CONTROL).size(), 81);
        // The centre is where the operator tapped: the middle of the map over the field.
        QVERIFY(centre.distanceTo(QGeoCoordinate(kFieldLatitude, kFieldLongitude)) < 200);
    }

    // Clear, after confirming.
    QVERIFY(click(window, 451, 25));
    QTest::qWait(400);
    QVERIFY(click(window, 788, 447));
    STEP(waited(QStringLiteral("PlanViewPresenter: \"Plan cleared.")), "the plan was not cleared");

    // Obstacles: a triangle drawn corner by corner, then an avoidance circle.
    QVERIFY(click(window, 433, 61));
    QTest::qWait(400);
    const QPoint corners[] = {{200, 500}, {350, 500}, {350, 650}};
    for (int i = 0; i < 3; ++i) {
        QVERIFY(click(window, corners[i].x(), corners[i].y()));
        STEP(waited(QStringLiteral("PlanViewPresenter: \"Corner %1 of the obstacle added").arg(i + 1), 5000),
             "a click on the map did not add the obstacle's corner");
    }
    QVERIFY(click(window, 1028, 146));
    STEP(waited(QStringLiteral("PlanViewPresenter: \"Obstacle 1 added.")), "the obstacle was not finished");
    QVERIFY(click(window, 1223, 52));
    QTest::qWait(400);
    QVERIFY(retype(window, 1157, 151, QStringLiteral("40")));
    QVERIFY(click(window, 600, 300));
    STEP(waited(QStringLiteral("PlanViewPresenter: \"Avoidance circle 1 added, radius 40 m")), "the avoidance circle was not placed");

    // Waypoints around the circle: a leg across it and a point inside it are refused, with the reason.
    QVERIFY(click(window, 107, 25));
    QTest::qWait(300);
    QVERIFY(click(window, 600, 600));
    STEP(waited(QStringLiteral("PlanViewPresenter: \"Home set.")), "home was not set");
    QVERIFY(click(window, 600, 150));
    STEP(waited(QStringLiteral("PlanViewPresenter: \"The leg from home crosses an avoidance circle")),
         "a leg across the avoidance circle was not refused");
    QVERIFY(click(window, 600, 300));
    STEP(waited(QStringLiteral("PlanViewPresenter: \"That position lies inside avoidance circle 1.")),
         "a waypoint inside the avoidance circle was not refused");
    QVERIFY(click(window, 750, 150));
    STEP(waited(QStringLiteral("PlanViewPresenter: \"Waypoint 1 added.")), "a waypoint beside the circle was not added");
    QTest::qWait(400);
    saveArtifacts(QStringLiteral("planshapes_e2e_obstacles"));

    // A vertical plan: the position, 60 m in 4 steps, uploaded.
    QVERIFY(click(window, 451, 25));
    QTest::qWait(400);
    QVERIFY(click(window, 788, 447));
    STEP(waited(QStringLiteral("PlanViewPresenter: \"Plan cleared.")), "the plan was not cleared");
    QVERIFY(click(window, 215, 61));
    QTest::qWait(400);
    QVERIFY(click(window, 450, 400));
    STEP(waited(QStringLiteral("PlanViewPresenter: \"Position of the vertical plan placed")), "the vertical plan's position was not placed");
    QVERIFY(retype(window, 1107, 80, QStringLiteral("60")));
    QVERIFY(retype(window, 1107, 124, QStringLiteral("4")));
    QVERIFY(click(window, 1008, 209));
    STEP(waited(QStringLiteral("PlanViewPresenter: \"Vertical plan of 4 waypoints up to 60 m generated.")),
         "the vertical plan was not generated");
    QTest::qWait(400);
    saveArtifacts(QStringLiteral("planshapes_e2e_vertical"));
    QVERIFY(QFileInfo(m_outputDir + QStringLiteral("/planshapes_e2e_vertical.png")).size() > 0);

    QVERIFY(click(window, 559, 25));
    STEP(waited(QStringLiteral("PlanViewPresenter: \"The vehicle accepted the mission."), 20000)
             && fake->missionUploadsCompleted(0) == 2,
         "the vertical plan's upload did not end with the vehicle's acceptance");
    QList<mavlink_mission_item_int_t> climb = missionItemsOf(fake->mission(0), MAV_CMD_NAV_WAYPOINT);
    climb.erase(std::remove_if(climb.begin(), climb.end(), [](const mavlink_mission_item_int_t &i) { return i.seq == 0; }),
                climb.end());
    QCOMPARE(climb.size(), 4);
    for (int i = 0; i < climb.size(); ++i) {
        QCOMPARE(climb.at(i).x, climb.first().x);
        QCOMPARE(climb.at(i).y, climb.first().y);
        QCOMPARE(double(climb.at(i).z), 15.0 * (i + 1));
    }
    QVERIFY(missionItemsOf(fake->mission(0), MAV_CMD_DO_SET_ROI).isEmpty()); // the circle's camera aim went with it

    // A survey over a field with an obstacle in it flies around the obstacle.
    QVERIFY(click(window, 451, 25));
    QTest::qWait(400);
    QVERIFY(click(window, 788, 447));
    STEP(waited(QStringLiteral("PlanViewPresenter: \"Plan cleared.")), "the plan was not cleared");
    QVERIFY(click(window, 218, 25));
    QTest::qWait(300);
    const QPoint field[] = {{150, 150}, {750, 150}, {750, 650}, {150, 650}};
    for (int i = 0; i < 4; ++i) {
        QVERIFY(click(window, field[i].x(), field[i].y()));
        STEP(waited(QStringLiteral("PlanViewPresenter: \"Corner %1 of the survey area added").arg(i + 1), 5000),
             "a click on the map did not add the field's corner");
    }
    QVERIFY(click(window, 433, 61));
    QTest::qWait(300);
    QVERIFY(click(window, 1008, 52));
    QTest::qWait(300);
    const QPoint block[] = {{350, 300}, {500, 300}, {500, 450}, {350, 450}};
    for (int i = 0; i < 4; ++i) {
        QVERIFY(click(window, block[i].x(), block[i].y()));
        STEP(waited(QStringLiteral("PlanViewPresenter: \"Corner %1 of the obstacle added").arg(i + 1), 5000),
             "a click on the map did not add the obstacle's corner");
    }
    QVERIFY(click(window, 1028, 146));
    STEP(waited(QStringLiteral("PlanViewPresenter: \"Obstacle 1 added.")), "the obstacle was not finished");
    QVERIFY(click(window, 218, 25));
    QTest::qWait(400);
    QVERIFY(retype(window, 1153, 95, QStringLiteral("60")));
    QVERIFY(click(window, 1008, 662));
    STEP(waited(QStringLiteral("PlanViewPresenter: \"Survey of \\d+ points generated")), "the survey around the obstacle was not generated");
    QTest::qWait(400);
    saveArtifacts(QStringLiteral("planshapes_e2e_survey_obstacle"));
}

QTEST_GUILESS_MAIN(TestPlanShapesEndToEnd)

#include "tst_planshapes_e2e.moc"
