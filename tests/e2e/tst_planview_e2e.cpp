// End to end: the station program in a real X window (Xvfb), operated with clicks and keys
// (xdotool), connected over UDP to the test kit's fake vehicle. In the plan view the operator draws
// a survey area over a field with four clicks, generates the lanes with the panel's button and
// uploads them; the vehicle must then hold exactly the generated pattern. A screenshot of the plan
// view is kept with the test output.

#include "stationtestcase.h"
#include "telemetryscript.h"

#include <QGeoCoordinate>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QtTest>

// A step that must succeed; on failure the screenshot and the station's output are kept.
#define STEP(condition, what) STATION_STEP(condition, "planview_e2e_failure", what)

class TestPlanViewEndToEnd : public StationTestCase
{
    Q_OBJECT
private slots:
    void initTestCase();
    void surveyAFieldAndUpload();

};

void TestPlanViewEndToEnd::initTestCase()
{
    STATION_START_DISPLAY(QStringLiteral(TESTOUTPUT_DIR));
}

void TestPlanViewEndToEnd::surveyAFieldAndUpload()
{
    // The plan view opens over the field, where the operator last looked.
    TelemetryScript vehicle;
    qulonglong window = 0;
    const QString notReady = startPlanRun(QStringLiteral(QUILLMOOR_PATH), vehicle, &window);
    STEP(notReady.isEmpty(), notReady);
    FakeVehicle *fake = vehicle.vehicle();

    // Survey tool, then the field's four corners on the map.
    QVERIFY(click(window, 218, 25));
    const QPoint corners[] = {{250, 200}, {650, 200}, {650, 550}, {250, 550}};
    for (int i = 0; i < 4; ++i) {
        QVERIFY(click(window, corners[i].x(), corners[i].y()));
        STEP(!waitForOutput(QRegularExpression(QStringLiteral("PlanViewPresenter: \"Corner %1 of the survey area added").arg(i + 1)),
                            5000).isEmpty(),
             "a click on the map did not add the survey corner");
    }
    QTest::qWait(300);

    // Survey altitude 40 m in the panel, then the lanes.
    QVERIFY(click(window, 1150, 95));
    QVERIFY(key(QStringLiteral("ctrl+a")));
    QVERIFY(type(QStringLiteral("40")));
    QVERIFY(key(QStringLiteral("Tab")));
    QVERIFY(click(window, 1008, 661));
    const QString generated = waitForOutput(QRegularExpression(QStringLiteral("PlanViewPresenter: \"Survey of \\d+ points generated")), 10000);
    STEP(!generated.isEmpty(), "the survey was not generated");
    const int points = QRegularExpression(QStringLiteral("Survey of (\\d+) points")).match(generated).captured(1).toInt();
    // 40 m over the default camera gives 24 m between lanes: a dozen lanes over the field.
    STEP(points >= 10, "too few survey points");
    QTest::qWait(300);
    saveArtifacts(QStringLiteral("planview_e2e_survey"));

    // Upload, and what the vehicle received.
    QVERIFY(click(window, 559, 25));
    STEP(!waitForOutput(QRegularExpression(QStringLiteral("PlanViewPresenter: \"Uploading \\d+ mission items")), 5000).isEmpty(),
         "the upload did not start");
    STEP(!waitForOutput(QRegularExpression(QStringLiteral("PlanViewPresenter: \"The vehicle accepted the mission.")), 20000).isEmpty(),
         "the upload did not end with the vehicle's acceptance");
    QTest::qWait(500);
    saveArtifacts(QStringLiteral("planview_e2e"));
    QVERIFY(QFileInfo(m_outputDir + QStringLiteral("/planview_e2e.png")).size() > 0);
    // The side panel's last figures, reached with the wheel.
    QVERIFY(wheelDown(window, 1100, 400, 10));
    QTest::qWait(500);
    saveArtifacts(QStringLiteral("planview_e2e_statistics"));

    STEP(fake->missionUploadsCompleted(0) == 1, "the vehicle did not complete one mission upload");
    const QList<mavlink_mission_item_int_t> items = fake->mission(0);
    QList<QGeoCoordinate> lanePoints;
    for (const mavlink_mission_item_int_t &item : items) {
        if (item.seq == 0 || item.command != MAV_CMD_NAV_WAYPOINT)
            continue;
        lanePoints.append(QGeoCoordinate(item.x / 1e7, item.y / 1e7));
        QCOMPARE(double(item.z), 40.0);
        // Heights above home, as the survey altitude means.
        QVERIFY(item.frame == MAV_FRAME_GLOBAL_RELATIVE_ALT || item.frame == MAV_FRAME_GLOBAL_RELATIVE_ALT_INT);
    }
    QCOMPARE(lanePoints.size(), points);
    // The pattern covers the field drawn around the map's centre: about 320 m by 280 m.
    double west = 180, east = -180, south = 90, north = -90;
    for (const QGeoCoordinate &c : lanePoints) {
        west = qMin(west, c.longitude());
        east = qMax(east, c.longitude());
        south = qMin(south, c.latitude());
        north = qMax(north, c.latitude());
    }
    const QGeoCoordinate centre(kFieldLatitude, kFieldLongitude);
    const double width = QGeoCoordinate(centre.latitude(), west).distanceTo(QGeoCoordinate(centre.latitude(), east));
    const double height = QGeoCoordinate(south, centre.longitude()).distanceTo(QGeoCoordinate(north, centre.longitude()));
    QVERIFY2(width > 250 && width < 420, qPrintable(QString::number(width)));
    QVERIFY2(height > 200 && height < 380, qPrintable(QString::number(height)));
    QVERIFY(centre.distanceTo(QGeoCoordinate((south + north) / 2, (west + east) / 2)) < 120);

    // The vehicle reports where it is: the plan map shows it there, with the scale bar.
    vehicle.sendAttitude(0, 0, 60);
    vehicle.sendGps(kFieldLatitude + 0.0005, kFieldLongitude - 0.001, 480.0, 12, 0.8);
    STEP(!waitForOutput(QRegularExpression(QStringLiteral("Waypoints: vehicle at 47\\.\\d+, 8\\.\\d+")), 5000).isEmpty(),
         "the plan map does not show the vehicle");
    QTest::qWait(500);
    saveArtifacts(QStringLiteral("planview_e2e_vehicle"));
}

QTEST_GUILESS_MAIN(TestPlanViewEndToEnd)

#include "tst_planview_e2e.moc"
