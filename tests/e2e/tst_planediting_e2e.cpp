// End to end: the station program in a real X window (Xvfb), operated with clicks and keys
// (xdotool), connected over UDP to the test kit's fake vehicle. In the plan view the operator places
// a mission, gives one waypoint its own speed, gimbal pitch, hover time and photo in the row's
// editor, draws a fence around the mission with the Fence tool, inserts a corner with an edge
// handle and uploads: the vehicle holds the row's values and then the fence. A waypoint dragged out
// of the fence is refused at Upload; the vehicle's mission is cleared through the tool bar's menu
// after the question. A circle is moved by its handle and goes up with the fence, the vehicle's
// fence is cleared after its question, and a plan file from outside the workspace
// is opened through the file dialog. Screenshots of each step are kept with the test output.

#include "stationtestcase.h"
#include "telemetryscript.h"
#include "testfiles.h"
#include "vehiclecommands.h"

#include <QDir>
#include <QFileInfo>
#include <QGeoCoordinate>
#include <QRegularExpression>
#include <QtTest>

#define STEP(condition, what) STATION_STEP(condition, "planediting_e2e_failure", what)

class TestPlanEditingEndToEnd : public StationTestCase
{
    Q_OBJECT
private slots:
    void initTestCase();
    void editRowsFenceClearMoveAndOpen();
};

void TestPlanEditingEndToEnd::initTestCase()
{
    STATION_START_DISPLAY(QStringLiteral(TESTOUTPUT_DIR));
}

void TestPlanEditingEndToEnd::editRowsFenceClearMoveAndOpen()
{
    TelemetryScript vehicle;
    qulonglong window = 0;
    const QString notReady = startPlanRun(QStringLiteral(QUILLMOOR_PATH), vehicle, &window);
    STEP(notReady.isEmpty(), notReady);
    FakeVehicle *fake = vehicle.vehicle();

    // Home and three waypoints north of it.
    const QPoint taps[] = {{450, 620}, {450, 500}, {450, 380}, {450, 260}};
    for (const QPoint &tap : taps)
        QVERIFY(click(window, tap.x(), tap.y()));
    STEP(waited(QStringLiteral("PlanViewPresenter: \"Waypoint 3 added.")), "the waypoints were not added");
    QTest::qWait(500);
    saveArtifacts(QStringLiteral("planediting_e2e_waypoints"));

    // Waypoint 2's own values in its row's editor.
    QVERIFY(click(window, 1183, 382));
    QTest::qWait(500);
    QVERIFY(retype(window, 1115, 424, QStringLiteral("8")));
    STEP(waited(QStringLiteral("PlanViewPresenter: \"Speed of waypoint 2 set to 8 m/s.")), "the row's speed was not taken");
    // xdotool would read a leading "-" as its own option: the minus goes as a key.
    QVERIFY(click(window, 1115, 466) && key(QStringLiteral("ctrl+a")) && key(QStringLiteral("minus"))
            && type(QStringLiteral("45")) && key(QStringLiteral("Tab")));
    STEP(waited(QStringLiteral("PlanViewPresenter: \"The gimbal pitch of waypoint 2 set to -45")), "the row's gimbal pitch was not taken");
    QVERIFY(retype(window, 1115, 592, QStringLiteral("5")));
    STEP(waited(QStringLiteral("PlanViewPresenter: \"The hover time of waypoint 2 set to 5 s.")), "the row's hover time was not taken");
    QVERIFY(click(window, 996, 633));
    STEP(waited(QStringLiteral("PlanViewPresenter: \"The vehicle takes a photo at waypoint 2.")), "the row's photo was not taken");
    // A slip is refused and says the range.
    QVERIFY(retype(window, 1115, 466, QStringLiteral("120")));
    STEP(waited(QStringLiteral("PlanViewPresenter: \"The gimbal pitch must be a number from -90 to 90")), "a pitch of 120 was not refused");
    QTest::qWait(500);
    saveArtifacts(QStringLiteral("planediting_e2e_row_values"));

    // The fence around the mission with the Fence tool, and a corner inserted with an edge handle.
    QVERIFY(click(window, 542, 61));
    QTest::qWait(300);
    const QPoint corners[] = {{350, 680}, {550, 680}, {550, 200}, {350, 200}};
    for (int i = 0; i < 4; ++i) {
        QVERIFY(click(window, corners[i].x(), corners[i].y()));
        STEP(waited(QStringLiteral("PlanViewPresenter: \"Corner %1 of the fence added").arg(i + 1)), "a click did not add the fence's corner");
    }
    QTest::qWait(400);
    QVERIFY(click(window, 450, 680));
    STEP(waited(QStringLiteral("PlanViewPresenter: \"Corner 2 of the fence inserted.")), "the edge handle did not insert a corner");
    QTest::qWait(500);
    saveArtifacts(QStringLiteral("planediting_e2e_fence"));

    // Upload: the mission with the row's values, then the fence.
    const int beforeUpload = fake->frameCount();
    QVERIFY(click(window, 559, 25));
    STEP(waited(QStringLiteral("PlanViewPresenter: \"The vehicle accepted the mission; the fence of 5 corners was sent."), 20000),
         "the mission and its fence did not go up");
    const QList<mavlink_mission_item_int_t> items = fake->mission(0);
    const QList<mavlink_mission_item_int_t> speeds = missionItemsOf(items, MAV_CMD_DO_CHANGE_SPEED);
    STEP(speeds.size() == 1 && qFuzzyCompare(double(speeds.first().param2), 8.0), "the row's speed did not reach the vehicle");
    const QList<mavlink_mission_item_int_t> mounts = missionItemsOf(items, MAV_CMD_DO_MOUNT_CONTROL);
    STEP(mounts.size() == 4 && qFuzzyCompare(double(mounts.at(2).param1), -45.0), "the row's gimbal pitch did not reach the vehicle");
    const QList<mavlink_mission_item_int_t> hover = missionItemsOf(items, MAV_CMD_NAV_DELAY);
    STEP(hover.size() == 1 && qFuzzyCompare(double(hover.first().param1), 5.0), "the row's hover did not reach the vehicle");
    STEP(missionItemsOf(items, MAV_CMD_DO_DIGICAM_CONTROL).size() == 1, "not exactly one photo reached the vehicle");
    STEP(fake->waitForFrames([](const FakeVehicle::Frame &f) { return f.msgid == MAVLINK_MSG_ID_FENCE_POINT; }, 7, 5000,
                             beforeUpload),
         "the fence's points did not reach the vehicle");
    QTest::qWait(300);
    saveArtifacts(QStringLiteral("planediting_e2e_uploaded"));

    // Waypoint 3 dragged out of the fence: the upload is refused and says which point.
    QVERIFY(drag(window, 450, 260, 650, 260));
    STEP(waited(QStringLiteral("PlanViewPresenter: \"Waypoint 3 moved.")), "waypoint 3 was not moved");
    const int beforeRefusal = fake->frameCount();
    QVERIFY(click(window, 559, 25));
    STEP(waited(QStringLiteral("PlanViewPresenter: \"Waypoint 3 lies outside the fence; move it or the fence.")),
         "the upload leaving the fence was not refused");
    QTest::qWait(400);
    saveArtifacts(QStringLiteral("planediting_e2e_outside"));
    const int marker = fake->waitForMessage(MAVLINK_MSG_ID_HEARTBEAT, 5000, fake->frameCount());
    STEP(marker >= 0, "no heartbeat from the station after the refusal");
    for (int i = beforeRefusal; i < marker; ++i)
        STEP(fake->frame(i).msgid != MAVLINK_MSG_ID_MISSION_COUNT, "a mission count went out after the refusal");

    // The vehicle's mission cleared through the tool bar's menu, after the question.
    QVERIFY(click(window, 685, 61));
    QTest::qWait(400);
    saveArtifacts(QStringLiteral("planediting_e2e_clear_menu"));
    const int beforeClear = fake->frameCount();
    QVERIFY(click(window, 636, 97));
    STEP(waited(QStringLiteral("VantrelConfirmDialog: Clear the vehicle's mission: Erase the mission the vehicle holds?")),
         "clearing the vehicle's mission asked nothing");
    QTest::qWait(300);
    saveArtifacts(QStringLiteral("planediting_e2e_clear_question"));
    QVERIFY(key(QStringLiteral("space")));
    STEP(waited(QStringLiteral("PlanViewPresenter: \"The vehicle's mission was cleared")), "the vehicle's mission was not cleared");
    const int clear = fake->waitForFrame(
        [](const FakeVehicle::Frame &f) { return f.msgid == MAVLINK_MSG_ID_MISSION_CLEAR_ALL; }, 5000, beforeClear);
    STEP(clear >= 0 && fake->frame(clear).decode<mavlink_mission_clear_all_t>().mission_type == MAV_MISSION_TYPE_MISSION,
         "no MISSION_CLEAR_ALL of the mission reached the vehicle");
    STEP(fake->mission(0).isEmpty(), "the vehicle still holds a mission");
    QTest::qWait(300);
    saveArtifacts(QStringLiteral("planediting_e2e_cleared"));

    // A circle inside the fence, moved as a whole by the handle at its centre.
    QVERIFY(click(window, 106, 61));
    QTest::qWait(400);
    QVERIFY(click(window, 450, 500));
    STEP(waited(QStringLiteral("PlanViewPresenter: \"Centre of the circle placed")), "a click did not place the circle's centre");
    QVERIFY(retype(window, 1107, 124, QStringLiteral("40")));
    QVERIFY(click(window, 1008, 301));
    STEP(waited(QStringLiteral("PlanViewPresenter: \"Circle of 80 waypoints generated")), "the circle was not generated");
    QTest::qWait(500);
    saveArtifacts(QStringLiteral("planediting_e2e_circle"));
    QVERIFY(drag(window, 450, 500, 450, 340, 10));
    const QString moved = waitForOutput(QRegularExpression(QStringLiteral("PlanViewPresenter: \"Circle moved by (\\d+) m.")), 5000);
    STEP(!moved.isEmpty(), "the circle's handle did not move it");
    // 160 pixels at about 0.81 m each.
    const int metres = QRegularExpression(QStringLiteral("moved by (\\d+) m")).match(moved).captured(1).toInt();
    STEP(metres > 110 && metres < 150, QStringLiteral("the circle moved %1 m").arg(metres));
    QTest::qWait(500);
    saveArtifacts(QStringLiteral("planediting_e2e_circle_moved"));
    QVERIFY(click(window, 559, 25));
    STEP(waited(QStringLiteral("PlanViewPresenter: \"The vehicle accepted the mission; the fence of 5 corners was sent."), 20000),
         "the moved circle and its fence did not go up");
    // The 80 ring points and the first again, after the vehicle's home item.
    int ringPoints = 0;
    for (const mavlink_mission_item_int_t &item : missionItemsOf(fake->mission(0), MAV_CMD_NAV_WAYPOINT))
        ringPoints += item.seq > 0 ? 1 : 0;
    STEP(ringPoints == 81, QStringLiteral("the vehicle holds %1 ring points, not the circle's 81").arg(ringPoints));

    // The vehicle's fence cleared through the same menu, after its own question; the circle stays.
    QVERIFY(click(window, 685, 61));
    QTest::qWait(400);
    const int beforeFenceClear = fake->frameCount();
    QVERIFY(click(window, 631, 137));
    STEP(waited(QStringLiteral("VantrelConfirmDialog: Clear the vehicle's fence: Erase the fence the vehicle holds?")),
         "clearing the vehicle's fence asked nothing");
    QTest::qWait(300);
    saveArtifacts(QStringLiteral("planediting_e2e_fence_question"));
    QVERIFY(key(QStringLiteral("space")));
    STEP(waited(QStringLiteral("PlanViewPresenter: \"The vehicle's fence was cleared, and the fence on the map with it.")),
         "the vehicle's fence was not cleared");
    const int fenceClear = fake->waitForFrame(
        [](const FakeVehicle::Frame &f) { return f.msgid == MAVLINK_MSG_ID_MISSION_CLEAR_ALL; }, 5000, beforeFenceClear);
    STEP(fenceClear >= 0
             && fake->frame(fenceClear).decode<mavlink_mission_clear_all_t>().mission_type == MAV_MISSION_TYPE_FENCE,
         "no MISSION_CLEAR_ALL of the fence reached the vehicle");
    QTest::qWait(300);
    saveArtifacts(QStringLiteral("planediting_e2e_fence_cleared"));

    // A plan folder carried in from elsewhere, opened through the Plans panel's file dialog.
    const QString carried = QDir::current().absoluteFilePath(QStringLiteral("carried/Field North/Mission.json"));
    QByteArray mission = "{\"waypoints\": [";
    for (int i = 0; i < 3; ++i)
        mission += QStringLiteral("%1{\"lat\": %2, \"lon\": %3, \"alt\": 40, \"speed\": 6}")
                       .arg(i > 0 ? QStringLiteral(",") : QString())
                       .arg(kFieldLatitude + 0.0008 * i, 0, 'f', 7)
                       .arg(kFieldLongitude + 0.0006 * i, 0, 'f', 7)
                       .toUtf8();
    mission += "]}";
    QVERIFY(writeFileMakingFolders(carried, mission));
    QVERIFY(click(window, 777, 25));
    QTest::qWait(500);
    QVERIFY(click(window, 441, 207));
    // The dialog opens with its file name field in focus.
    QTest::qWait(1200);
    saveArtifacts(QStringLiteral("planediting_e2e_file_dialog"));
    QVERIFY(type(carried) && key(QStringLiteral("Return")));
    STEP(waited(QStringLiteral("VantrelConfirmDialog: Replace the plan: Open the plan file in place of the plan on the map?")),
         "opening the file over the plan asked nothing");
    QTest::qWait(400);
    saveArtifacts(QStringLiteral("planediting_e2e_file_question"));
    // The station's window is not active again yet after the file dialog: Yes is clicked.
    QVERIFY(click(window, 787, 429));
    STEP(waited(QStringLiteral("PlanViewPresenter: \"\\\\\"Mission.json\\\\\" copied into project \\\\\"Imported plans\\\\\" as plan "
                               "\\\\\"Field North\\\\\" and opened.")),
         "the carried plan was not copied in and opened");
    QTest::qWait(500);
    saveArtifacts(QStringLiteral("planediting_e2e_file_opened"));
    STEP(QFileInfo::exists(QStringLiteral("VantrelWorkspace/Imported plans/Field North/Mission.json")),
         "the plan was not copied into the workspace");
}

QTEST_GUILESS_MAIN(TestPlanEditingEndToEnd)

#include "tst_planediting_e2e.moc"
