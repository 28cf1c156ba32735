// End to end: the plan view in a window smaller than the usual 1280x800 (a 1024x640 screen). The
// tool bar wraps on the map, the side panel scrolls to its last rows, and the operator still reaches
// every control with the mouse and the keyboard; the failures say why. Screenshots of the frame are
// kept with the test output.

#include "stationtestcase.h"
#include "telemetryscript.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QtTest>

#define STEP(condition, what) STATION_STEP(condition, "planlayout_e2e_failure", what)

class TestPlanLayoutEndToEnd : public StationTestCase
{
    Q_OBJECT
private slots:
    void initTestCase();
    void planInASmallWindow();
};

void TestPlanLayoutEndToEnd::initTestCase()
{
    STATION_START_DISPLAY_OF(QStringLiteral(TESTOUTPUT_DIR), 1024, 640);
}

void TestPlanLayoutEndToEnd::planInASmallWindow()
{
    // The plan view opens over the field, where the operator last looked.
    TelemetryScript vehicle;
    qulonglong window = 0;
    const QString notReady = startPlanRun(QStringLiteral(QUILLMOOR_PATH), vehicle, &window);
    STEP(notReady.isEmpty(), notReady);
    FakeVehicle *fake = vehicle.vehicle();
    saveArtifacts(QStringLiteral("planlayout_e2e_start"));
    // Nothing to send yet: the pointer over the greyed Upload button tells why.
    QVERIFY(m_x.tool(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("--window"),
                                                 QString::number(window), QStringLiteral("473"), QStringLiteral("21")}));
    QTest::qWait(1200);
    saveArtifacts(QStringLiteral("planlayout_e2e_upload_hint"));

    // Survey tool, a field of four corners.
    QVERIFY(click(window, 186, 21));
    const QPoint corners[] = {{200, 180}, {550, 180}, {550, 500}, {200, 500}};
    for (int i = 0; i < 4; ++i) {
        QVERIFY(click(window, corners[i].x(), corners[i].y()));
        STEP(!waitForOutput(QRegularExpression(QStringLiteral("PlanViewPresenter: \"Corner %1 of the survey area added").arg(i + 1)),
                            5000).isEmpty(),
             "a click on the map did not add the survey corner");
    }
    QTest::qWait(300);
    saveArtifacts(QStringLiteral("planlayout_e2e_area"));

    // The last rows lie below the window: the keyboard walks on from the turnaround to the
    // Generate button, which scrolls into view, and presses it.
    QVERIFY(click(window, 910, 535));
    QVERIFY(key(QStringLiteral("ctrl+a")));
    QVERIFY(type(QStringLiteral("12")));
    QVERIFY(key(QStringLiteral("Tab Tab Tab")));
    QTest::qWait(300);
    saveArtifacts(QStringLiteral("planlayout_e2e_keyboard"));
    QVERIFY(key(QStringLiteral("space")));
    const QString generated = waitForOutput(QRegularExpression(QStringLiteral("PlanViewPresenter: \"Survey of \\d+ points generated")), 10000);
    STEP(!generated.isEmpty(), "the survey was not generated from the keyboard");
    const int points = QRegularExpression(QStringLiteral("Survey of (\\d+) points")).match(generated).captured(1).toInt();
    STEP(points >= 4, "too few survey points");

    // The figures under the buttons, reached with the wheel.
    QVERIFY(wheelDown(window, 870, 400, 10));
    QTest::qWait(500);
    saveArtifacts(QStringLiteral("planlayout_e2e_statistics"));

    // A vehicle that does not answer: the upload ends with the reason.
    fake->setMissionAutoReply(false);
    QVERIFY(click(window, 473, 21));
    STEP(!waitForOutput(QRegularExpression(QStringLiteral("PlanViewPresenter: \"Uploading \\d+ mission items")), 5000).isEmpty(),
         "the upload did not start");
    STEP(!waitForOutput(QRegularExpression(QStringLiteral("PlanViewPresenter: \"Mission upload failed: no answer from the vehicle")),
                        60000).isEmpty(),
         "the silent vehicle was not reported");
    QTest::qWait(300);
    saveArtifacts(QStringLiteral("planlayout_e2e_no_answer"));

    // It answers again: the same button sends the pattern.
    fake->setMissionAutoReply(true);
    QVERIFY(click(window, 473, 21));
    STEP(!waitForOutput(QRegularExpression(QStringLiteral("PlanViewPresenter: \"The vehicle accepted the mission.")), 20000).isEmpty(),
         "the upload did not end with the vehicle's acceptance");
    QTest::qWait(300);
    saveArtifacts(QStringLiteral("planlayout_e2e"));
    int lanePoints = 0;
    for (const mavlink_mission_item_int_t &item : fake->mission(0)) {
        if (item.seq != 0 && item.command == MAV_CMD_NAV_WAYPOINT)
            ++lanePoints;
    }
    QCOMPARE(lanePoints, points);

    // Every other panel of the frame in the small window, and the plans panel under the tool bar.
    const struct { int x, y; const char *shot; } tools[] = {
        {286, 21, "planlayout_e2e_rally"},    {86, 52, "planlayout_e2e_circle"},
        {174, 52, "planlayout_e2e_vertical"}, {262, 52, "planlayout_e2e_roi"},
        {354, 52, "planlayout_e2e_obstacles"}, {659, 21, "planlayout_e2e_plans"},
    };
    for (const auto &tool : tools) {
        QVERIFY(click(window, tool.x, tool.y));
        QTest::qWait(400);
        saveArtifacts(QString::fromLatin1(tool.shot));
    }
}

QTEST_GUILESS_MAIN(TestPlanLayoutEndToEnd)

#include "tst_planlayout_e2e.moc"
