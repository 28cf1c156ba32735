// End to end: the station program in a real X window (Xvfb), operated with clicks and keys
// (xdotool), connected over UDP to the test kit's fake vehicle. In the plan view the operator
// chooses the spraying pattern, draws a field, sets the mission altitude and a locked heading,
// generates the spray lines and uploads them; then clears the plan, draws a corridor's centre line
// with taps, generates the corridor and uploads it. After each upload the vehicle must hold exactly
// the generated pattern. Screenshots of both panels are kept with the test output.

#include "stationtestcase.h"
#include "telemetryscript.h"
#include "vehiclecommands.h"

#include <QGeoCoordinate>
#include <QFileInfo>
#include <QRegularExpression>
#include <QtTest>

#define STEP(condition, what) STATION_STEP(condition, "planpatterns_e2e_failure", what)

class TestPlanPatternsEndToEnd : public StationTestCase
{
    Q_OBJECT
private slots:
    void initTestCase();
    void sprayAFieldThenACorridor();

private:
    int pointsOf(const QString &line, const char *pattern)
    {
        return QRegularExpression(QString::fromLatin1(pattern)).match(line).captured(1).toInt();
    }
};

void TestPlanPatternsEndToEnd::initTestCase()
{
    STATION_START_DISPLAY(QStringLiteral(TESTOUTPUT_DIR));
}

void TestPlanPatternsEndToEnd::sprayAFieldThenACorridor()
{
    // The plan view opens over the field, where the operator last looked.
    TelemetryScript vehicle;
    qulonglong window = 0;
    const QString notReady = startPlanRun(QStringLiteral(QUILLMOOR_PATH), vehicle, &window);
    STEP(notReady.isEmpty(), notReady);
    FakeVehicle *fake = vehicle.vehicle();

    // Survey tool, spraying pattern.
    QVERIFY(click(window, 218, 25));
    QTest::qWait(300);
    QVERIFY(click(window, 1170, 30));
    QTest::qWait(400);
    QVERIFY(key(QStringLiteral("Down")) && key(QStringLiteral("Return")));
    QTest::qWait(400);

    // The field's four corners, then the copter's mission altitude, the line spacing and a locked
    // heading in the panel.
    const QPoint corners[] = {{250, 200}, {650, 200}, {650, 550}, {250, 550}};
    for (int i = 0; i < 4; ++i) {
        QVERIFY(click(window, corners[i].x(), corners[i].y()));
        STEP(waited(QStringLiteral("PlanViewPresenter: \"Corner %1 of the survey area added").arg(i + 1), 5000),
             "a click on the map did not add the field's corner");
    }
    QVERIFY(retype(window, 1150, 137, QStringLiteral("6")));
    QVERIFY(retype(window, 1150, 223, QStringLiteral("10")));
    // The sprayer's pump rate (%) and spraying speed (cm/s), sent when the pattern is generated.
    QVERIFY(retype(window, 1150, 391, QStringLiteral("30")));
    QVERIFY(retype(window, 1150, 433, QStringLiteral("150")));
    QVERIFY(click(window, 990, 521));
    QTest::qWait(200);
    QVERIFY(retype(window, 1190, 521, QStringLiteral("75")));
    const int beforeGenerate = fake->frameCount();
    QVERIFY(click(window, 1008, 653));
    const QString sprayed = waitForOutput(
        QRegularExpression(QStringLiteral("PlanViewPresenter: \"Spraying pattern of \\d+ points generated")), 10000);
    STEP(!sprayed.isEmpty(), "the spraying pattern was not generated");
    const int sprayPoints = pointsOf(sprayed, "Spraying pattern of (\\d+) points");
    // North-south lines 10 m apart over a field of about 320 m.
    STEP(sprayPoints >= 40, "too few spraying points");
    QTest::qWait(400);
    saveArtifacts(QStringLiteral("planpatterns_e2e_spraying"));
    const struct { const char *name; float value; } sprayerValues[] = {{"SPRAY_PUMP_RATE", 30}, {"SPRAY_SPEED_MIN", 150}};
    for (const auto &sprayer : sprayerValues) {
        const char *name = sprayer.name;
        const float value = sprayer.value;
        STEP(fake->waitForFrame(
                 [name, value](const FakeVehicle::Frame &f) {
                     return f.msgid == MAVLINK_MSG_ID_PARAM_SET
                            && MavFrames::fixedText(f.decode<mavlink_param_set_t>().param_id, 16) == QLatin1String(name)
                            && f.decode<mavlink_param_set_t>().param_value == value;
                 },
                 5000, beforeGenerate)
                 >= 0,
             QStringLiteral("no PARAM_SET of %1 reached the vehicle").arg(QLatin1String(name)));
    }

    QVERIFY(click(window, 559, 25));
    STEP(waited(QStringLiteral("PlanViewPresenter: \"The vehicle accepted the mission."), 20000),
         "the spraying upload did not end with the vehicle's acceptance");
    STEP(fake->missionUploadsCompleted(0) == 1, "the vehicle did not complete the spraying upload");
    {
        const QList<mavlink_mission_item_int_t> items = fake->mission(0);
        const QList<mavlink_mission_item_int_t> waypoints = missionItemsOf(items, MAV_CMD_NAV_WAYPOINT);
        QCOMPARE(waypoints.size(), sprayPoints);
        for (const mavlink_mission_item_int_t &item : waypoints)
            QCOMPARE(double(item.z), 6.0);
        const QList<mavlink_mission_item_int_t> yaw = missionItemsOf(items, MAV_CMD_CONDITION_YAW);
        QCOMPARE(yaw.size(), sprayPoints + 1);
        for (const mavlink_mission_item_int_t &item : yaw)
            QCOMPARE(double(item.param1), 75.0);
    }

    QVERIFY(click(window, 451, 25));
    QTest::qWait(400);
    QVERIFY(click(window, 788, 447));
    STEP(waited(QStringLiteral("PlanViewPresenter: \"Plan cleared.")), "the plan was not cleared");

    // Corridor pattern; the centre line with three taps.
    QVERIFY(click(window, 1170, 30));
    QTest::qWait(400);
    QVERIFY(key(QStringLiteral("Down")) && key(QStringLiteral("Return")));
    QTest::qWait(400);
    const QPoint line[] = {{300, 150}, {450, 400}, {400, 650}};
    for (int i = 0; i < 3; ++i) {
        QVERIFY(click(window, line[i].x(), line[i].y()));
        STEP(waited(QStringLiteral("PlanViewPresenter: \"Corridor point %1 added").arg(i + 1), 5000),
             "a click on the map did not add the corridor point");
    }
    // 25 m over the default camera: 15 m between lanes, 7.5 m between images; 60 m wide holds
    // lanes 7.5, 22.5, 37.5 and 52.5 m in from the right edge.
    QVERIFY(retype(window, 1150, 154, QStringLiteral("25")));
    QVERIFY(retype(window, 1150, 240, QStringLiteral("60")));
    QVERIFY(click(window, 1008, 614));
    const QString corridor =
        waitForOutput(QRegularExpression(QStringLiteral("PlanViewPresenter: \"Corridor of \\d+ lanes generated")), 10000);
    STEP(!corridor.isEmpty(), "the corridor was not generated");
    const int lanes = pointsOf(corridor, "Corridor of (\\d+) lanes");
    QCOMPARE(lanes, 4);
    QTest::qWait(400);
    saveArtifacts(QStringLiteral("planpatterns_e2e_corridor"));
    QVERIFY(QFileInfo(m_outputDir + QStringLiteral("/planpatterns_e2e_corridor.png")).size() > 0);

    QVERIFY(click(window, 559, 25));
    STEP(waitForOutput(QRegularExpression(QStringLiteral("PlanViewPresenter: \"The vehicle accepted the mission.")), 20000)
             != QString() && fake->missionUploadsCompleted(0) == 2,
         "the corridor upload did not end with the vehicle's acceptance");
    const QList<mavlink_mission_item_int_t> items = fake->mission(0);
    const QList<mavlink_mission_item_int_t> waypoints = missionItemsOf(items, MAV_CMD_NAV_WAYPOINT);
    // Each lane runs the three points of the line.
    QCOMPARE(waypoints.size(), lanes * 3);
    for (const mavlink_mission_item_int_t &item : waypoints)
        QCOMPARE(double(item.z), 25.0);
    const QList<mavlink_mission_item_int_t> trigger = missionItemsOf(items, MAV_CMD_DO_SET_CAM_TRIGG_DIST);
    QCOMPARE(trigger.size(), 2);
    QCOMPARE(double(trigger.first().param1), 7.5);
    QCOMPARE(double(trigger.last().param1), 0.0);
    QVERIFY(missionItemsOf(items, MAV_CMD_CONDITION_YAW).isEmpty()); // the heading lock is the spraying plan's
}

QTEST_GUILESS_MAIN(TestPlanPatternsEndToEnd)

#include "tst_planpatterns_e2e.moc"
