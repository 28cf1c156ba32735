// End to end: the station program in a real X window (Xvfb), operated with clicks and keys
// (xdotool), connected over UDP to the test kit's fake vehicle holding a mission. In the plan view
// the operator downloads the vehicle's mission onto the map, then surveys a field, stores the plan
// in a project, clears the map, opens the plan again from the project browser and uploads it; the
// vehicle must then hold the stored pattern. Screenshots are kept with the test output.

#include "mavframes.h"
#include "stationtestcase.h"
#include "telemetryscript.h"

#include <QDir>
#include <QFileInfo>
#include <QGeoCoordinate>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QtTest>

#define STEP(condition, what) STATION_STEP(condition, "planfiles_e2e_failure", what)

namespace {

constexpr double kFieldLatitude = 47.3970;
constexpr double kFieldLongitude = 8.5450;

} // namespace

class TestPlanFilesEndToEnd : public StationTestCase
{
    Q_OBJECT
private slots:
    void initTestCase();
    void downloadThenStoreOpenAndUploadASurvey();
};

void TestPlanFilesEndToEnd::initTestCase()
{
    STATION_START_DISPLAY(QStringLiteral(TESTOUTPUT_DIR));
}

void TestPlanFilesEndToEnd::downloadThenStoreOpenAndUploadASurvey()
{
    QVERIFY(useTilelessMapAt(kFieldLatitude, kFieldLongitude));

    TelemetryScript vehicle;
    const int port = vehicle.startDisarmedCopterOverUdp();
    QVERIFY(port > 0);
    FakeVehicle *fake = vehicle.vehicle();
    // The vehicle holds a square of five waypoints around the field (item 0 is its home).
    const QList<QGeoCoordinate> held{{kFieldLatitude + 0.0012, kFieldLongitude - 0.0015},
                                     {kFieldLatitude + 0.0012, kFieldLongitude + 0.0015},
                                     {kFieldLatitude - 0.0012, kFieldLongitude + 0.0015},
                                     {kFieldLatitude - 0.0012, kFieldLongitude - 0.0015},
                                     {kFieldLatitude, kFieldLongitude}};
    QList<mavlink_mission_item_int_t> items{MavFrames::missionItemInt(0, MAV_CMD_NAV_WAYPOINT, kFieldLatitude, kFieldLongitude, 0,
                                                                       MAV_FRAME_GLOBAL_RELATIVE_ALT_INT)};
    for (int i = 0; i < held.size(); ++i)
        items.append(MavFrames::missionItemInt(uint16_t(i + 1), MAV_CMD_NAV_WAYPOINT, held.at(i).latitude(),
                                                held.at(i).longitude(), 25, MAV_FRAME_GLOBAL_RELATIVE_ALT_INT));
    fake->setMission(items);

    qulonglong window = 0;
    const QString noPlanView = connectAndOpenPlanView(QStringLiteral(QUILLMOOR_PATH), vehicle, port, &window);
    STEP(noPlanView.isEmpty(), noPlanView);

    // Download: the map was empty, so nothing is asked.
    QVERIFY(click(window, 668, 25));
    STEP(!waitForOutput(QRegularExpression(QStringLiteral("PlanViewPresenter: \"Downloaded 5 waypoints from the vehicle.")), 15000).isEmpty(),
         "the download did not end with the vehicle's five waypoints");
    QTest::qWait(500);
    saveArtifacts(QStringLiteral("planfiles_e2e_download"));

    // Clear, confirmed in the dialog.
    QVERIFY(click(window, 450, 25));
    QTest::qWait(500);
    saveArtifacts(QStringLiteral("planfiles_e2e_clear"));
    QVERIFY(click(window, 787, 447));
    STEP(!waitForOutput(QRegularExpression(QStringLiteral("PlanViewPresenter: \"Plan cleared.")), 5000).isEmpty(), "the plan was not cleared");

    // Survey tool, the field's four corners, the lanes.
    QVERIFY(click(window, 218, 25));
    const QPoint corners[] = {{250, 200}, {650, 200}, {650, 550}, {250, 550}};
    for (int i = 0; i < 4; ++i) {
        QVERIFY(click(window, corners[i].x(), corners[i].y()));
        STEP(!waitForOutput(QRegularExpression(QStringLiteral("PlanViewPresenter: \"Corner %1 of the survey area added").arg(i + 1)),
                            5000).isEmpty(),
             "a click on the map did not add the survey corner");
    }
    QVERIFY(click(window, 1008, 661));
    const QString generated = waitForOutput(QRegularExpression(QStringLiteral("PlanViewPresenter: \"Survey of \\d+ points generated")), 10000);
    STEP(!generated.isEmpty(), "the survey was not generated");
    QVERIFY(click(window, 777, 25));
    QTest::qWait(500);
    saveArtifacts(QStringLiteral("planfiles_e2e_panel"));

    // Store the survey as plan "North" of project "E2E Fields".
    QVERIFY(click(window, 228, 120));
    QVERIFY(type(QStringLiteral("E2E Fields")));
    QVERIFY(click(window, 228, 166));
    QVERIFY(type(QStringLiteral("North")));
    QTest::qWait(200);
    QVERIFY(click(window, 219, 207));
    STEP(!waitForOutput(QRegularExpression(QStringLiteral("PlanViewPresenter: \"Survey plan \\\\\"North\\\\\" saved in project")), 5000).isEmpty(),
         "the survey was not saved");

    // Clear the map, then the project browser.
    QVERIFY(click(window, 450, 25));
    QTest::qWait(400);
    QVERIFY(click(window, 787, 447));
    STEP(!waitForOutput(QRegularExpression(QStringLiteral("PlanViewPresenter: \"Plan cleared.")), 5000).isEmpty(), "the plan was not cleared");
    QVERIFY(click(window, 110, 207));
    QTest::qWait(600);
    saveArtifacts(QStringLiteral("planfiles_e2e_browser"));

    // The stored plan, opened on the empty map without a question.
    QVERIFY(click(window, 505, 200));
    QVERIFY(click(window, 917, 652));
    STEP(!waitForOutput(QRegularExpression(QStringLiteral("PlanViewPresenter: \"Survey plan \\\\\"North\\\\\" opened.")), 5000).isEmpty(),
         "the stored survey was not opened");
    QTest::qWait(500);
    saveArtifacts(QStringLiteral("planfiles_e2e_opened"));

    // Upload the opened survey: the vehicle holds the stored pattern.
    QVERIFY(click(window, 559, 25));
    STEP(!waitForOutput(QRegularExpression(QStringLiteral("PlanViewPresenter: \"The vehicle accepted the mission.")), 20000).isEmpty(),
         "the upload did not end with the vehicle's acceptance");
    QTest::qWait(300);
    saveArtifacts(QStringLiteral("planfiles_e2e"));
    const int points = QRegularExpression(QStringLiteral("Survey of (\\d+) points")).match(generated).captured(1).toInt();
    QList<QGeoCoordinate> lanePoints;
    for (const mavlink_mission_item_int_t &item : fake->mission(0)) {
        if (item.seq == 0 || item.command != MAV_CMD_NAV_WAYPOINT)
            continue;
        lanePoints.append(QGeoCoordinate(item.x / 1e7, item.y / 1e7));
        QCOMPARE(double(item.z), 30.0);
    }
    QCOMPARE(lanePoints.size(), points);
    // The stored Mission.json holds the same points in the same order.
    QFile stored(QStringLiteral("VantrelWorkspace/E2E Fields/North/Mission.json"));
    QVERIFY(stored.open(QIODevice::ReadOnly));
    const QJsonArray waypoints = QJsonDocument::fromJson(stored.readAll()).object().value(QStringLiteral("waypoints")).toArray();
    QCOMPARE(waypoints.size(), points);
    for (int i = 0; i < points; ++i) {
        const QJsonObject w = waypoints.at(i).toObject();
        const QGeoCoordinate c(w.value(QStringLiteral("lat")).toDouble(), w.value(QStringLiteral("lon")).toDouble());
        QVERIFY2(c.distanceTo(lanePoints.at(i)) < 0.05, qPrintable(QString::number(i)));
    }
}

QTEST_GUILESS_MAIN(TestPlanFilesEndToEnd)

#include "tst_planfiles_e2e.moc"
