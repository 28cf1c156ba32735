// The waypoint list's plan files, the opened plan, the NPNT hand-over and KML import and export.
#include "app/mainwindowglobalcontext.h"
#include "app/settingshandler.h"
#include "mission/generatecircularmission.h"
#include "mission/missionstatistics.h"
#include "mission/mylistmodel.h"
#include "mission/selectplanbackend.h"
#include "npnt/npnt_data_helper.h"
#include "mission/filemissionopen.h"
#include "settingsunits.h"
#include "survey/corridorsurveyplan.h"
#include "survey/surveypatterncreator.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QtTest>

namespace {

// A file that cannot be opened gives the same empty result as an empty file. Callers parse what
// comes back, so a missing file shows up as a wrong size or a wrong object in their comparison,
// not as an error here.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// QVERIFY leaves only the function it stands in, so when the open fails the test is marked failed
// but the caller still runs on. Truncate drops what an earlier test left under the same name, and
// the destructor closes the file, so the content is on disk when the caller continues.
void writeAll(const QString &path, const QByteArray &content)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(content);
}

// Builds a back-and-forth lane pattern like that of a generated survey. Consecutive points share
// either the latitude (along a lane) or the longitude (the step to the next lane), and no two
// points are equal, so a mixed-up order is noticed.
QList<QGeoCoordinate> lanePoints(int n)
{
    QList<QGeoCoordinate> points;
    // The integer divisions make the turns. For i = 0 to 5 the latitude steps are 0, 0, 1, 1, 2, 2
    // and the longitude steps 0, 1, 1, 0, 0, 1, which gives (47, 8), (47, 8.001), (47.0002,
    // 8.001), (47.0002, 8), (47.0004, 8), (47.0004, 8.001).
    for (int i = 0; i < n; ++i)
        points << QGeoCoordinate(47.0 + 0.0002 * (i / 2), 8.0 + 0.001 * ((i + 1) / 2 % 2));
    return points;
}

// An unreadable file, broken JSON and a missing "waypoints" key all come back as an empty array.
// Tests therefore compare the size before they look at single objects.
QJsonArray waypointsOf(const QString &path)
{
    return QJsonDocument::fromJson(readAll(path)).object().value(QStringLiteral("waypoints")).toArray();
}

// Altitude and speed are texts in the display units, so a test that needs other units selects them
// before adding rows. Yaw 5 and roll 2 are fixed and differ from each other, which lets the gimbal
// check in waypointPlanFile tell the two angles apart.
void addRow(MyListModel &model, const QGeoCoordinate &c, const QString &alt, const QString &speed,
            const QString &pitch = "0", const QString &delay = "0", const QString &camera = "0")
{
    model.addAsset(c, alt, speed, QStringLiteral("waypoint"), pitch, QStringLiteral("5"), QStringLiteral("2"), delay,
                   QString(), camera);
}

// Stands in for one waypoint read from a plan file, so altitude and speed are given in metres and
// metres per second whatever the display units are. Pitch -30 and the photo action are set so that
// openPlanRows can see that they reach the row.
WaypointData item(const QString &lat, const QString &lon, const QString &alt, const QString &speed)
{
    WaypointData w;
    w.setLatitude(lat);
    w.setLongitude(lon);
    w.setAltitude(alt, Units::Meters);
    w.setSpeed(speed, Units::MetersPerSecond);
    w.setGimbalPitchDegrees(-30);
    w.setCameraAction(WaypointData::CameraAction::Photo);
    return w;
}

} // namespace

// Each test sets the plan type and units in shared singletons, fills a list or the opened plan,
// runs one save, open, hand-over or KML call, and checks the result by reading the written file
// back or querying the objects. Files go to relative paths in the working directory and are not
// removed between tests, so a test writes a file before reading it.
class TestMyListModelFiles : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls init() before every test function and again before every row of a data-driven
    // one, so each row starts from the same shared state.
    void init();
    void waypointPlanFile();
    void circularPlanFileClosesTheRing();
    void emptyPlanFile();
    void resumeFileGoesOnlyAfterTheMissionIsWritten();
    void corridorFileRemovedForOtherPlans();
    // Qt Test pairs a slot ending in _data with the function of the same name and runs it first to
    // build the table, so the two names must change together.
    void openPlanRows_data();
    void openPlanRows();
    void savedCircleReopensWithItsRows();
    void openedPlanFigures();
    void jsonFilePath_data();
    void jsonFilePath();
    void npntHandOver_data();
    void npntHandOver();
    void npntWithoutPlanShowsMessage();
    void generatedPlanRows_data();
    void generatedPlanRows();
    void circularPlanGoesClosed();
    void waypointPlanGoesAsItStands();
    void surveyPlanFile();
    void corridorPlanFile();
    void npntGeneratedPlans_data();
    void npntGeneratedPlans();
    void openedSurveyKeepsItsEnds();
    void kmlRoundTrip();
    void kmlPolygonAsPathAndFence();
    void kmlLineIsNoFence();
    void kmlWaypointsInFeet();
    void kmlSaveWithoutPath();
};

// The singletons outlive a test, so whatever the tests change in them is set back here. The plan
// held by NPNT_Data_helper is not reset: tests that check its content either fill it through a
// hand-over or set it themselves.
void TestMyListModelFiles::init()
{
    // The units come before the flight altitude and speed below because those are plain numbers in
    // the display unit. Set under metres, 30 means 30 m; under feet it would mean 9.144 m.
    useDisplayUnits(QStringLiteral("Meters"), QStringLiteral("Meters/Seconds"));
    SettingsHandler *s = SettingsHandler::getInstance();
    s->setMissionPlanType(0);
    s->setGimbalAction(0);
    s->setDoDelayAction(0);
    // kmlRoundTrip counts the points of this shared path, so points of an earlier test must not
    // remain.
    MainWindowGlobalContext::getInstance()->m_pathController.clearGeoPath();
    FileMissionOpen::getInstance()->m_missionItems.clear();
    SurveyPatternCreator::getInstance()->setSurveyWaypointList({});
    SurveyPatternCreator::getInstance()->setCoordTypeList({});
    CorridorSurveyPlan::getInstance()->setCorridorAreaSurveyPlan({});
    MissionStatistics::getInstance()->setSurvayCoordCount(0);
    s->setFlightAltitude(30);
    s->setFlightSpeed(5);
    // mkpath also succeeds when the folder already exists, so repeating it for each test is
    // harmless. The resume-file test relies on the plan name pointing at this folder, since the
    // resume file is looked for there.
    QDir().mkpath(QStringLiteral("VantrelWorkspace/p/q"));
    SelectPlanBackend::getInstance()->setPlanName(QStringLiteral("VantrelWorkspace/p/q"));
}

// Checks the full waypoint object as it is stored: SI values whatever the operator's units are,
// and gimbal angles that depend on the switch in the settings.
void TestMyListModelFiles::waypointPlanFile()
{
    // Feet and km/h make a missing conversion visible. 100 ft x 0.3048 = 30.48 m and 36 km/h / 3.6
    // = 10 m/s; the other rows give 15.24 m with 5 m/s and 3.048 m with 20 m/s.
    useDisplayUnits(QStringLiteral("Feets"), QStringLiteral("Kilometers/Hour"));
    // The delay switch marks every row with delayStatus 1, also the second one, whose delay is 0.
    // The gimbal switch is still off from init(), so pitch -45, yaw 5 and roll 2 must be written
    // as 0.
    SettingsHandler::getInstance()->setDoDelayAction(1);
    MyListModel model;
    addRow(model, QGeoCoordinate(18.5, 73.8), "100", "36", "-45", "4", "0");
    addRow(model, QGeoCoordinate(18.51, 73.81), "50", "18", "-30", "0", "1");
    addRow(model, QGeoCoordinate(18.52, 73.82), "10", "72", "0", "12", "3");
    const QString path = QStringLiteral("VantrelWorkspace/p/q/Mission.json");
    QVERIFY(model.saveFile(path, 2));

    const QByteArray bytes = readAll(path);
    const QJsonArray expected{
        QJsonObject{{"lat", 18.5}, {"lon", 73.8}, {"alt", 30.48}, {"speed", 10.0}, {"gimbalStatus", 0},
                    {"gimbalPitch", 0}, {"gimbalYaw", 0}, {"gimbalRoll", 0}, {"delayStatus", 1},
                    {"delaySeconds", 4}, {"cameraAction", 0}, {"camera", 0}},
        QJsonObject{{"lat", 18.51}, {"lon", 73.81}, {"alt", 15.24}, {"speed", 5.0}, {"gimbalStatus", 0},
                    {"gimbalPitch", 0}, {"gimbalYaw", 0}, {"gimbalRoll", 0}, {"delayStatus", 1},
                    {"delaySeconds", 0}, {"cameraAction", 1}, {"camera", 2}},
        QJsonObject{{"lat", 18.52}, {"lon", 73.82}, {"alt", 3.048}, {"speed", 20.0}, {"gimbalStatus", 0},
                    {"gimbalPitch", 0}, {"gimbalYaw", 0}, {"gimbalRoll", 0}, {"delayStatus", 1},
                    // A camera code other than 0 is a photo, written as the photo's code.
                    {"delaySeconds", 12}, {"cameraAction", 1}, {"camera", 2}}};
    const QJsonArray written = waypointsOf(path);
    QCOMPARE(written.size(), 3);
    for (int i = 0; i < 3; ++i) {
        const QJsonObject w = written.at(i).toObject();
        const QJsonObject e = expected.at(i).toObject();
        QCOMPARE(w.keys(), e.keys());
        // The tolerance absorbs rounding from text and unit conversion. It is far below the 0.01
        // degree step between rows, so a swapped row still fails.
        for (const QString &key : e.keys())
            QVERIFY2(qAbs(w.value(key).toDouble() - e.value(key).toDouble()) < 1e-4,
                     qPrintable(QStringLiteral("%1 row %2").arg(key).arg(i)));
    }
    // The indented form with the keys in alphabetical order.
    QVERIFY(bytes.startsWith("{\n    \"waypoints\": [\n        {\n            \"alt\": "));
    // The closing quote is part of the search text; without it the search for camera could also
    // stop at cameraAction.
    QVERIFY(bytes.indexOf("\"alt\"") < bytes.indexOf("\"camera\"") && bytes.indexOf("\"camera\"") < bytes.indexOf("\"cameraAction\""));

    // With the gimbal switch on the row's angles are written.
    SettingsHandler::getInstance()->setGimbalAction(1);
    // The rows are not touched between the two saves, so the changed output shows that the switch
    // is read when saving, and that the second save replaces the first file.
    QVERIFY(model.saveFile(path, 2));
    const QJsonObject first = waypointsOf(path).at(0).toObject();
    QCOMPARE(first.value("gimbalStatus").toInt(), 1);
    QCOMPARE(first.value("gimbalPitch").toDouble(), -45.0);
    QCOMPARE(first.value("gimbalYaw").toDouble(), 5.0);
    QCOMPARE(first.value("gimbalRoll").toDouble(), 2.0);
}

// Under plan type 6 the list holds the ring without its closing point, and saving adds that point:
// 24 rows become 25 objects.
void TestMyListModelFiles::circularPlanFileClosesTheRing()
{
    SettingsHandler::getInstance()->setMissionPlanType(6);
    MyListModel model;
    for (int i = 0; i < 24; ++i)
        addRow(model, QGeoCoordinate(10 + 0.0001 * i, 20), "30", "5");
    QVERIFY(model.saveFile(QStringLiteral("Mission.json"), 0));
    const QJsonArray written = waypointsOf(QStringLiteral("Mission.json"));
    QCOMPARE(written.size(), 25);
    const QJsonObject closing = written.at(24).toObject();
    // The closing object has only four keys, unlike the full objects of the rows.
    // QJsonObject::keys() is sorted, so the expected list has to be alphabetical.
    QCOMPARE(closing.keys(), QStringList({"alt", "lat", "lon", "speed"}));
    // Latitude 10.0 belongs to row 0 alone. The last row lies at 10.0023, so repeating the wrong
    // row would be caught.
    QCOMPARE(closing.value("lat").toDouble(), 10.0);
    QCOMPARE(closing.value("lon").toDouble(), 20.0);
    QCOMPARE(closing.value("alt").toDouble(), 30.0);
    QCOMPARE(closing.value("speed").toDouble(), 5.0);
}

// A ring without rows has no first point to repeat, so no closing object may appear, and saving
// still succeeds with an empty array. A file that was not written would parse to an object without
// the key and fail the comparison.
void TestMyListModelFiles::emptyPlanFile()
{
    SettingsHandler::getInstance()->setMissionPlanType(6);
    MyListModel model;
    QVERIFY(model.saveFile(QStringLiteral("Mission.json"), 0));
    QCOMPARE(QJsonDocument::fromJson(readAll(QStringLiteral("Mission.json"))).object(),
             QJsonObject({{"waypoints", QJsonArray()}}));
}

// The resume file is removed as a consequence of a successful save. Removing it first would lose
// the resume point whenever the mission then fails to be written.
void TestMyListModelFiles::resumeFileGoesOnlyAfterTheMissionIsWritten()
{
    const QString resume = QStringLiteral("VantrelWorkspace/p/q/ResumeMission.json");
    writeAll(resume, "{}");
    MyListModel model;
    addRow(model, QGeoCoordinate(1, 1), "10", "5");
    // A mission that cannot be written keeps the point to resume from.
    QVERIFY(!model.saveFile(QStringLiteral("VantrelWorkspace/p/missing/Mission.json"), 0));
    QVERIFY(QFile::exists(resume));
    QVERIFY(model.saveFile(QStringLiteral("VantrelWorkspace/p/q/Mission.json"), 0));
    QVERIFY(!QFile::exists(resume));
    // Saved again without a change: still fine without the resume file.
    QVERIFY(model.saveFile(QStringLiteral("VantrelWorkspace/p/q/Mission.json"), 0));
}

void TestMyListModelFiles::corridorFileRemovedForOtherPlans()
{
    writeAll(QStringLiteral("Corridor.json"), "{\"waypoints\": [{}]}");
    MyListModel model;
    addRow(model, QGeoCoordinate(1, 1), "10", "5");
    // The plan type is 0 from init(). Saving then leaves no corridor file behind, because lanes
    // from an earlier corridor plan would otherwise stay beside a plan they do not belong to.
    model.saveCorridorFile(QStringLiteral("Corridor.json"));
    QVERIFY(!QFile::exists(QStringLiteral("Corridor.json")));
}

// All rows open the same stored item of 30 m and 5 m/s and vary only the display units. The last
// two columns therefore never change, while the shown texts do.
void TestMyListModelFiles::openPlanRows_data()
{
    QTest::addColumn<QString>("distanceUnit");
    QTest::addColumn<QString>("speedUnit");
    QTest::addColumn<QString>("altitude");
    QTest::addColumn<QString>("speed");
    QTest::addColumn<QString>("altitudeInMeters");
    QTest::addColumn<QString>("speedInMetersPerSecond");

    // The rows keep the stored values and show them in the display units, made from those values.
    QTest::newRow("metres") << "Meters" << "Meters/Seconds" << "30" << "5" << "30" << "5";
    // Shown in feet (30 / 0.3048), flown as stored: the display rounding does not creep into the plan.
    QTest::newRow("feet") << "Feets" << "Meters/Seconds" << "98.4252" << "5" << "30" << "5";
    // The stored m/s come back in the operator's unit, so the plan flies at the speed it was saved with.
    QTest::newRow("km/h") << "Meters" << "Kilometers/Hour" << "30" << "18" << "30" << "5";
}

// Opening turns the items into rows that carry both the shown text and the stored value. It also
// records the file's own altitude and speed and moves the return point to the first waypoint.
void TestMyListModelFiles::openPlanRows()
{
    QFETCH(QString, distanceUnit);
    QFETCH(QString, speedUnit);
    QFETCH(QString, altitude);
    QFETCH(QString, speed);
    QFETCH(QString, altitudeInMeters);
    QFETCH(QString, speedInMetersPerSecond);
    useDisplayUnits(distanceUnit, speedUnit);
    FileMissionOpen::getInstance()->m_missionItems = {
        item("18.500000000000000", "73.800000000000000", "30.000000", "5.000000"),
        item("18.510000000000000", "73.810000000000000", "40.000000", "6.000000")};
    MyListModel model;
    // A row is added and cleared before opening, so the count of 2 and the index "1" below also
    // show that neither rows nor numbering survive the clearing.
    model.addAsset(QGeoCoordinate(1, 1), "1", "1", "", "", "", "", "", "", "");
    model.clearDataMarkers();
    model.addOpenAssest();
    QCOMPARE(model.rowCount(), 2);
    const WaypointData row = model.rows().at(0);
    // The position text is kept digit for digit with its 15 decimals. Passing it through a number
    // and back could change the text.
    QCOMPARE(row.getLatitude(), QStringLiteral("18.500000000000000"));
    QCOMPARE(row.getAltitude(), altitude);
    QCOMPARE(row.getSpeed(), speed);
    QCOMPARE(row.getAltitudeInMeters(), altitudeInMeters);
    QCOMPARE(row.getSpeedInMetersPerSecond(), speedInMetersPerSecond);
    QCOMPARE(row.gimbalPitchDegrees(), -30.0);
    QCOMPARE(row.cameraAction(), WaypointData::CameraAction::Photo);
    QCOMPARE(row.getIndex(), QStringLiteral("1"));
    // These two report what the file holds, not what the row shows: under feet the row says
    // 98.4252 while this remains the file's text in metres, and the speed stays 5.0 under km/h.
    QCOMPARE(model.getFlightAltitudeFromFile(), QStringLiteral("30.000000"));
    QCOMPARE(model.getFlightSpeedFromFile(), 5.0);
    QCOMPARE(NPNT_Data_helper::getInstance()->getGeofenceRTLLatitude(), 18.5);
    QCOMPARE(NPNT_Data_helper::getInstance()->getGeofenceRTLLongitude(), 73.8);
}

// The closing point that saving adds must be taken off again on opening, otherwise each save and
// reopen would make the ring one row longer.
void TestMyListModelFiles::savedCircleReopensWithItsRows()
{
    SettingsHandler::getInstance()->setMissionPlanType(6);
    MyListModel model;
    for (int i = 0; i < 24; ++i)
        addRow(model, QGeoCoordinate(10 + 0.0001 * i, 20), "30", "5");
    QVERIFY(model.saveFile(QStringLiteral("Mission.json"), 0));
    // What the plan-file reader keeps of each object: positions with 15 decimals, metres, m/s.
    QList<WaypointData> items;
    // The items are made from the written JSON instead of from the rows, so the closing object is
    // among them. Using 15 decimals matters because the latitudes are compared as texts further
    // down.
    for (const QJsonValue &v : waypointsOf(QStringLiteral("Mission.json"))) {
        const QJsonObject o = v.toObject();
        items << item(QString::number(o.value("lat").toDouble(), 'f', 15),
                      QString::number(o.value("lon").toDouble(), 'f', 15),
                      QString::number(o.value("alt").toDouble(), 'f', 6),
                      QString::number(o.value("speed").toDouble(), 'f', 6));
    }
    FileMissionOpen::getInstance()->m_missionItems = items;
    // A second list is used so that its rows can come only from the opened items.
    MyListModel opened;
    opened.addOpenAssest();
    QCOMPARE(opened.rowCount(), 24);
    for (int i = 0; i < 24; ++i)
        QCOMPARE(opened.rows().at(i).getLatitude(), model.rows().at(i).getLatitude());
    // The figure counts the points of the plan, closing point included, so it reads 25 although
    // the list has 24 rows.
    QCOMPARE(opened.getCountOfWaypoints(), QStringLiteral("Waypoints 25 Stops"));
}

// Without rows the getters answer with zeros and an empty location instead of reading a first row
// that is not there.
void TestMyListModelFiles::openedPlanFigures()
{
    MyListModel model;
    QCOMPARE(model.getCountOfWaypoints(), QStringLiteral("Waypoints 0 Stops"));
    QCOMPARE(model.getFirstWaypointLatitude(), 0.0);
    QCOMPARE(model.getFirstWaypointLongitude(), 0.0);
    QVERIFY(model.getFirstWaypointLocation().isEmpty());
    FileMissionOpen::getInstance()->m_missionItems = {item("1.5", "2.5", "10", "5"), item("3", "4", "10", "5")};
    model.addOpenAssest();
    QCOMPARE(model.getCountOfWaypoints(), QStringLiteral("Waypoints 2 Stops"));
    QCOMPARE(model.getFirstWaypointLatitude(), 1.5);
    QCOMPARE(model.getFirstWaypointLongitude(), 2.5);
}

// With a drive letter the slash before it goes too, while on Unix that slash is the root and
// stays. Percent escapes are decoded, and a text without the file scheme passes through unchanged.
void TestMyListModelFiles::jsonFilePath_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("path");
    QTest::newRow("drive") << "file:///C:/plans/Mission.json" << "C:/plans/Mission.json";
    QTest::newRow("unix") << "file:///home/pilot/plans/Mission.json" << "/home/pilot/plans/Mission.json";
    QTest::newRow("escaped") << "file:///home/pilot/my%20plans/Mission.json" << "/home/pilot/my plans/Mission.json";
    QTest::newRow("plain path") << "VantrelWorkspace/p/q/Mission.json" << "VantrelWorkspace/p/q/Mission.json";
}

void TestMyListModelFiles::jsonFilePath()
{
    QFETCH(QString, text);
    QFETCH(QString, path);
    MyListModel model;
    QCOMPARE(model.getJSONFile(text), path);
}

void TestMyListModelFiles::npntHandOver_data()
{
    QTest::addColumn<int>("planType");
    QTest::addColumn<int>("points");
    QTest::newRow("waypoints") << 0 << 3;
    QTest::newRow("vertical") << 3 << 3;
    QTest::newRow("circular closes on the first row") << 6 << 4;
}

// Three rows are handed over under different plan types. The return value 1 together with no
// message means the plan was accepted, and the first row becomes the return point.
void TestMyListModelFiles::npntHandOver()
{
    QFETCH(int, planType);
    QFETCH(int, points);
    SettingsHandler::getInstance()->setMissionPlanType(planType);
    MyListModel model;
    addRow(model, QGeoCoordinate(18.5, 73.8), "30", "5");
    addRow(model, QGeoCoordinate(18.6, 73.9), "40", "5");
    addRow(model, QGeoCoordinate(18.7, 73.7), "50", "5");
    QSignalSpy message(&model, &MyListModel::showWaypointMessageBox);
    QCOMPARE(model.npntUpdateWaypointUpload(), 1);
    QCOMPARE(message.count(), 0);
    NPNT_Data_helper *npnt = NPNT_Data_helper::getInstance();
    QCOMPARE(npnt->getGeofenceRTLLatitude(), 18.5);
    QCOMPARE(npnt->getGeofenceRTLLongitude(), 73.8);
    const QList<QGeoCoordinate> plan = npnt->getMissionWayPointsList();
    QCOMPARE(plan.size(), points);
    // Comparing QGeoCoordinate values includes the altitude, so this also checks that the row's 40
    // m goes along.
    QCOMPARE(plan.at(1), QGeoCoordinate(18.6, 73.9, 40));
    // The last point is rebuilt from latitude and longitude because the expected values have no
    // altitude and would not be equal to a point that has one. Four points mean a closed ring, so
    // the last must be the first row again.
    QCOMPARE(QGeoCoordinate(plan.last().latitude(), plan.last().longitude()),
             points == 4 ? QGeoCoordinate(18.5, 73.8) : QGeoCoordinate(18.7, 73.7));
}

void TestMyListModelFiles::npntWithoutPlanShowsMessage()
{
    // One point is placed in the helper beforehand, so the size check at the end shows that a
    // refused hand-over leaves the earlier plan as it was.
    NPNT_Data_helper::getInstance()->setMissionWayPointsList({QGeoCoordinate(5, 5)});
    MyListModel model;
    QSignalSpy message(&model, &MyListModel::showWaypointMessageBox);
    QCOMPARE(model.npntUpdateWaypointUpload(), 0);
    QCOMPARE(message.count(), 1);
    QCOMPARE(NPNT_Data_helper::getInstance()->getMissionWayPointsList().size(), 1);
}

// The kinds column says how many of the 12 points get a kind. With 9, the last three have none and
// must be sent as 0. A corridor has no kinds, so its rows keep an empty text instead of "0".
void TestMyListModelFiles::generatedPlanRows_data()
{
    QTest::addColumn<int>("planType");
    QTest::addColumn<QString>("distanceUnit");
    QTest::addColumn<int>("kinds");
    QTest::newRow("survey") << 1 << "Meters" << 12;
    QTest::newRow("spraying in feet") << 2 << "Feets" << 12;
    // Run-up points added by the turn distance carry no kind: they connect.
    QTest::newRow("fewer kinds than points") << 1 << "Meters" << 9;
    QTest::newRow("corridor") << 5 << "Meters" << 0;
}

void TestMyListModelFiles::generatedPlanRows()
{
    QFETCH(int, planType);
    QFETCH(QString, distanceUnit);
    QFETCH(int, kinds);
    // The same numbers mean different things per row: an altitude of 100 is 100 m, or 30.48 m
    // under feet, and a speed of 36 km/h is 10 m/s. The units are therefore selected before the
    // flight values.
    useDisplayUnits(distanceUnit, QStringLiteral("Kilometers/Hour"));
    SettingsHandler *s = SettingsHandler::getInstance();
    s->setMissionPlanType(planType);
    s->setFlightAltitude(100);
    s->setFlightSpeed(36);
    const QList<QGeoCoordinate> points = lanePoints(12);
    QList<int> kindList;
    for (int i = 0; i < kinds; ++i)
        kindList << (i % 2);
    // Both generators receive the same points, so one set of expectations serves survey, spraying
    // and corridor alike.
    SurveyPatternCreator::getInstance()->setSurveyWaypointList(points);
    SurveyPatternCreator::getInstance()->setCoordTypeList(kindList);
    CorridorSurveyPlan::getInstance()->setCorridorAreaSurveyPlan(points);

    MyListModel model;
    addRow(model, QGeoCoordinate(1, 1), "7", "7"); // the list's own rows do not go
    // The call returns the rows and also leaves 12 rows in uploadList(), which the survey file
    // test depends on.
    const QList<WaypointData> rows = model.missionUploadRows();
    QCOMPARE(rows.size(), 12);
    QCOMPARE(model.uploadList().size(), 12);
    for (int i = 0; i < 12; ++i) {
        const WaypointData &row = rows.at(i);
        QCOMPARE(row.getLatitude(), QString::number(points.at(i).latitude(), 'f', 15));
        QCOMPARE(row.getAltitude(), QStringLiteral("100"));
        QCOMPARE(row.getAltitudeInMeters(), distanceUnit == "Feets" ? QStringLiteral("30.48") : QStringLiteral("100"));
        QCOMPARE(row.getSpeed(), QStringLiteral("36"));
        QCOMPARE(row.getSpeedInMetersPerSecond(), QStringLiteral("10"));
        // With 9 kinds, points 9 and 11 would be 1 if the alternation went on, so finding 0 there
        // proves the default for points without a kind.
        const QString kind = planType == 5 ? QString() : QString::number(i < kinds ? i % 2 : 0);
        QCOMPARE(row.getCoordType(), kind);
        QVERIFY(row.gimbalPitchText().isEmpty() && row.getIndex().isEmpty());
        QCOMPARE(row.cameraAction(), WaypointData::CameraAction::None);
    }
}

// The generator puts its rows into the shared list, so this test works on that list instead of a
// local one. The list keeps 20 open rows, and both the upload and the hand-over add the closing
// point to make 21.
void TestMyListModelFiles::circularPlanGoesClosed()
{
    SettingsHandler::getInstance()->setMissionPlanType(6);
    MainWindowGlobalContext *context = MainWindowGlobalContext::getInstance();
    GenerateCircularMission *circle = GenerateCircularMission::getInstance();
    // The centre is set first because generation builds the ring around it.
    circle->setCenterCoordOfCircle(QGeoCoordinate(18.5, 73.8));
    circle->generateCircularPlan(true, 0, 10);
    MyListModel &rows = PlanLists::shared().listModel;
    QCOMPARE(rows.rowCount(), 20);
    const QList<WaypointData> upload = rows.missionUploadRows();
    QCOMPARE(upload.size(), 21);
    QCOMPARE(upload.last().getLatitude(), upload.first().getLatitude());
    QCOMPARE(upload.last().getLongitude(), upload.first().getLongitude());
    QCOMPARE(rows.npntUpdateWaypointUpload(), 1);
    QCOMPARE(NPNT_Data_helper::getInstance()->getMissionWayPointsList().size(), 21);
    // init() does not clear the shared list, so the generated rows are removed here.
    rows.clearDataMarkers();
    context->m_pathController.clearGeoPath();
}

void TestMyListModelFiles::waypointPlanGoesAsItStands()
{
    MyListModel model;
    for (int i = 0; i < 5; ++i)
        addRow(model, QGeoCoordinate(1 + 0.01 * i, 1), QString::number(10 + i), "4");
    const QList<WaypointData> rows = model.missionUploadRows();
    QCOMPARE(rows.size(), 5);
    for (int i = 0; i < 5; ++i) {
        QCOMPARE(rows.at(i).getAltitude(), QString::number(10 + i));
        QCOMPARE(rows.at(i).getIndex(), QString::number(i + 1));
    }
    // The upload list serves generated plans. A waypoint plan returns its own rows with their own
    // heights and numbers and leaves that list empty.
    QVERIFY(model.uploadList().isEmpty());
}

void TestMyListModelFiles::surveyPlanFile()
{
    SettingsHandler::getInstance()->setMissionPlanType(1);
    SurveyPatternCreator::getInstance()->setSurveyWaypointList(lanePoints(6));
    SurveyPatternCreator::getInstance()->setCoordTypeList({0, 1, 0, 1, 0, 1});
    // The list gets only the first and last survey point, so six objects in the file can come only
    // from the generated plan.
    MyListModel model;
    addRow(model, lanePoints(6).first(), "30", "5");
    addRow(model, lanePoints(6).last(), "30", "5");
    // The save order: the hand-over rebuilds the upload list, then the file is written.
    QCOMPARE(model.npntUpdateWaypointUpload(), 1);
    // The hand-over leaves generated rows without kinds, as npntGeneratedPlans checks. Building
    // the upload rows again puts the kinds back, and the file needs them for coordType, so this
    // call has to sit between the hand-over and the save.
    model.missionUploadRows();
    QVERIFY(model.saveFile(QStringLiteral("Mission.json"), 1));
    const QJsonArray written = waypointsOf(QStringLiteral("Mission.json"));
    QCOMPARE(written.size(), 6);
    for (int i = 0; i < 6; ++i) {
        const QJsonObject o = written.at(i).toObject();
        QCOMPARE(o.keys(), QStringList({"alt", "coordType", "lat", "lon", "speed"}));
        QCOMPARE(o.value("coordType").toInt(), i % 2);
        QCOMPARE(o.value("alt").toDouble(), 30.0);
        QCOMPARE(o.value("lat").toDouble(), lanePoints(6).at(i).latitude());
    }
    QVERIFY(readAll(QStringLiteral("Mission.json")).contains("\"coordType\": 1"));
}

// A corridor is stored in two files: the four generated lane points in one, and the list's single
// waypoint row in Mission.json. The lane objects have no coordType, unlike those of a survey.
void TestMyListModelFiles::corridorPlanFile()
{
    SettingsHandler::getInstance()->setMissionPlanType(5);
    CorridorSurveyPlan::getInstance()->setCorridorAreaSurveyPlan(lanePoints(4));
    MyListModel model;
    addRow(model, lanePoints(4).first(), "30", "5");
    QCOMPARE(model.npntUpdateWaypointUpload(), 1);
    QVERIFY(model.saveCorridorFile(QStringLiteral("Corridor.json")));
    const QJsonArray lanes = waypointsOf(QStringLiteral("Corridor.json"));
    QCOMPARE(lanes.size(), 4);
    for (int i = 0; i < 4; ++i) {
        const QJsonObject o = lanes.at(i).toObject();
        QCOMPARE(o.keys(), QStringList({"alt", "lat", "lon", "speed"}));
        QCOMPARE(o.value("lon").toDouble(), lanePoints(4).at(i).longitude());
        QCOMPARE(o.value("speed").toDouble(), 5.0);
    }
    // Mission.json of a corridor holds the waypoint rows.
    QVERIFY(model.saveFile(QStringLiteral("Mission.json"), 0));
    QCOMPARE(waypointsOf(QStringLiteral("Mission.json")).size(), 1);
}

void TestMyListModelFiles::npntGeneratedPlans_data()
{
    QTest::addColumn<int>("planType");
    QTest::addColumn<int>("points");
    QTest::addColumn<int>("result");
    QTest::newRow("survey") << 1 << 8 << 1;
    QTest::newRow("spraying") << 2 << 8 << 1;
    QTest::newRow("corridor") << 5 << 8 << 1;
    QTest::newRow("survey without points") << 1 << 0 << 0;
    QTest::newRow("corridor without lanes") << 5 << 0 << 0;
}

void TestMyListModelFiles::npntGeneratedPlans()
{
    QFETCH(int, planType);
    QFETCH(int, points);
    QFETCH(int, result);
    SettingsHandler::getInstance()->setMissionPlanType(planType);
    SurveyPatternCreator::getInstance()->setSurveyWaypointList(lanePoints(points));
    CorridorSurveyPlan::getInstance()->setCorridorAreaSurveyPlan(lanePoints(points));
    // A refused hand-over does not touch the helper's plan, so it is emptied here; otherwise a
    // plan from an earlier test would break the size check of the rows without points.
    NPNT_Data_helper::getInstance()->setMissionWayPointsList({});
    MyListModel model;
    // The list's own row does not count as a plan for generated types: with no generated points
    // the result is 0 and the message appears, although this row exists.
    addRow(model, QGeoCoordinate(1, 1), "30", "5");
    QSignalSpy message(&model, &MyListModel::showWaypointMessageBox);
    QCOMPARE(model.npntUpdateWaypointUpload(), result);
    QCOMPARE(message.count(), result ? 0 : 1);
    const QList<QGeoCoordinate> plan = NPNT_Data_helper::getInstance()->getMissionWayPointsList();
    QCOMPARE(plan.size(), points);
    // first() must not be called on an empty list, so the point checks are skipped for the refused
    // rows.
    if (points) {
        QCOMPARE(NPNT_Data_helper::getInstance()->getGeofenceRTLLatitude(), lanePoints(points).first().latitude());
        QCOMPARE(plan.at(3).latitude(), lanePoints(points).at(3).latitude());
        // The generated rows carry no kinds in this hand-over.
        QVERIFY(model.uploadList().first().getCoordType().isEmpty());
    }
}

// Of an opened survey only the first and last point become rows, here latitudes 10 and 15, while
// the stop count still covers all six points.
void TestMyListModelFiles::openedSurveyKeepsItsEnds()
{
    SettingsHandler::getInstance()->setMissionPlanType(1);
    QList<WaypointData> items;
    for (int i = 0; i < 6; ++i)
        items << item(QString::number(10 + i), "20", "30", "5");
    FileMissionOpen::getInstance()->m_missionItems = items;
    MissionStatistics::getInstance()->setSurvayCoordCount(6);
    MyListModel model;
    model.addOpenAssest();
    QCOMPARE(model.rowCount(), 2);
    QCOMPARE(model.getLatitudeFromList(0), 10.0);
    QCOMPARE(model.getLatitudeFromList(1), 15.0);
    QCOMPARE(model.getCountOfWaypoints(), QStringLiteral("Waypoints 6 Stops"));
    // One item only: one row.
    FileMissionOpen::getInstance()->m_missionItems = items.mid(0, 1);
    // The list is not cleared before this second opening, so a count of 1 shows that opening
    // replaces the rows. The single item is both first and last and must not be listed twice.
    model.addOpenAssest();
    QCOMPARE(model.rowCount(), 1);
}

void TestMyListModelFiles::kmlRoundTrip()
{
    MyListModel model;
    addRow(model, QGeoCoordinate(18.5, 73.8), "30", "5");
    addRow(model, QGeoCoordinate(18.51, 73.81), "45", "5");
    addRow(model, QGeoCoordinate(18.52, 73.79), "60", "5");
    // Export gets a file URL with an absolute path and the import below a relative path. Both name
    // the same file, so both forms are covered in one round trip.
    QVERIFY(model.saveKMLFile(QStringLiteral("file://") + QDir::currentPath() + QStringLiteral("/plan.kml")));
    QVERIFY(model.isFileCreated());

    MyListModel imported;
    QVERIFY(imported.loadKMLFile(QStringLiteral("plan.kml")));
    QVERIFY(imported.isFileLoaded());
    const QList<QGeoCoordinate> path = imported.kmlPathList();
    QCOMPARE(path.size(), 3);
    for (int i = 0; i < 3; ++i) {
        // A millionth of a degree of latitude is about 0.11 m, which leaves room for rounded
        // decimals in the KML text yet is far below the 0.01 degree between the rows.
        QVERIFY(qAbs(path.at(i).latitude() - model.getLatitudeFromList(i)) < 1e-6);
        QVERIFY(qAbs(path.at(i).longitude() - model.getLongitudeFromList(i)) < 1e-6);
        QVERIFY(qAbs(path.at(i).altitude() - model.getAltitudeFromList(i)) < 0.01);
    }
    QVERIFY(qAbs(imported.getFirstKmlLatitude() - 18.5) < 1e-6);

    SettingsHandler::getInstance()->setMissionPlanType(4);
    // The argument becomes the speed of every row, since the exported path gives only positions
    // and heights. The points also go onto the shared map path, which init() had emptied.
    imported.loadKMLWaypointsOnMap(7);
    QCOMPARE(imported.rowCount(), 3);
    QCOMPARE(imported.rows().at(2).getAltitude(), QStringLiteral("60"));
    QCOMPARE(imported.rows().at(2).getSpeed(), QStringLiteral("7"));
    QCOMPARE(MainWindowGlobalContext::getInstance()->m_pathController.geoPath().size(), 3);
    QCOMPARE(imported.getKmlAltitude(), 60.0);

    // Despite its name this call lowers the flag, as the next line shows.
    imported.setFileLoadedFlag();
    QVERIFY(!imported.isFileLoaded());
    QVERIFY(!imported.loadKMLFile(QStringLiteral("missing.kml")));
    // A failed load must also drop the three points of the earlier import, or the old path would
    // be taken for the missing file's content.
    QVERIFY(imported.kmlPathList().isEmpty());
    QCOMPARE(imported.getFirstKmlLatitude(), 0.0);
}

// KML writes longitude before latitude, so 73.80,18.50 is latitude 18.5. The ring lists five
// points with the last equal to the first; as a fence it must come out with four.
void TestMyListModelFiles::kmlPolygonAsPathAndFence()
{
    writeAll(QStringLiteral("field.kml"),
             "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<kml xmlns=\"http://www.opengis.net/kml/2.2\"><Document>"
             "<Placemark><Polygon><outerBoundaryIs><LinearRing><coordinates>"
             "73.80,18.50,0 73.81,18.50,0 73.81,18.51,0 73.80,18.51,0 73.80,18.50,0"
             "</coordinates></LinearRing></outerBoundaryIs></Polygon></Placemark></Document></kml>\n");
    MyListModel model;
    QVERIFY(model.loadKMLFile(QStringLiteral("file://") + QDir::currentPath() + QStringLiteral("/field.kml")));
    // The bound accepts the path with or without the repeated closing point; only the fence fixes
    // the exact number.
    QVERIFY(model.kmlPathList().size() >= 4);
    QSignalSpy notFound(&model, &MyListModel::polygonFenceNotFound);
    QVERIFY(model.loadKMLFenceFile(QStringLiteral("field.kml")));
    QCOMPARE(notFound.count(), 0);
    // The closing point is dropped.
    QCOMPARE(model.getFenceKMLOnMap().size(), 4);
    QVERIFY(model.getFirstKmlFenceLatitude() != 0.0);
    model.clearKmlFenceList();
    QCOMPARE(model.getFirstKmlFenceLongitude(), 0.0);
    model.clearKmlList();
    QVERIFY(model.kmlPathList().isEmpty());
}

void TestMyListModelFiles::kmlLineIsNoFence()
{
    writeAll(QStringLiteral("line.kml"),
             "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<kml xmlns=\"http://www.opengis.net/kml/2.2\"><Document>"
             "<Placemark><LineString><coordinates>73.80,18.50,30 73.81,18.50,30</coordinates></LineString>"
             "</Placemark></Document></kml>\n");
    MyListModel model;
    QVERIFY(model.loadKMLFile(QStringLiteral("line.kml")));
    QSignalSpy notFound(&model, &MyListModel::polygonFenceNotFound);
    // The same file loads as a path but has no polygon. The fence load fails, announces this once,
    // and also lowers the loaded flag that the path load had raised.
    QVERIFY(!model.loadKMLFenceFile(QStringLiteral("line.kml")));
    QCOMPARE(notFound.count(), 1);
    QVERIFY(model.getFenceKMLOnMap().isEmpty());
    QVERIFY(!model.isFileLoaded());
}

// KML heights are metres, so 30 is shown as 98.4252 under feet while 30 m must still be flown. The
// positions are separated by a newline and a tab, which have to split them just as a space does.
void TestMyListModelFiles::kmlWaypointsInFeet()
{
    useDisplayUnits(QStringLiteral("Feets"), QStringLiteral("Meters/Seconds"));
    writeAll(QStringLiteral("path.kml"),
             "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<kml xmlns=\"http://www.opengis.net/kml/2.2\"><Document>"
             "<Placemark><LineString><coordinates>73.80,18.50,30\n73.81,18.50,30\t73.81,18.51,30</coordinates>"
             "</LineString></Placemark></Document></kml>\n");
    SettingsHandler::getInstance()->setMissionPlanType(4);
    MyListModel model;
    QVERIFY(model.loadKMLFile(QStringLiteral("path.kml")));
    model.loadKMLWaypointsOnMap(5);
    QCOMPARE(model.rowCount(), 3);
    for (const WaypointData &row : model.rows()) {
        QCOMPARE(row.getAltitude(), QStringLiteral("98.4252"));
        QCOMPARE(row.getSpeed(), QStringLiteral("5"));
        QCOMPARE(row.getAltitudeInMeters(), QStringLiteral("30"));
        // Converting the shown text back would give 98.4252 x 0.3048 = 30.00000096, which QCOMPARE
        // rejects for doubles. The row therefore has to keep the metres it was given.
        QCOMPARE(row.altitudeMeters(), 30.0);
    }
    // The flight altitude is held in the display unit.
    // The flight altitude takes the heights in metres as read: shown in feet, 30 m flies.
    QCOMPARE(SettingsHandler::getInstance()->getFlightAltitude(), 30 / 0.3048);
    QCOMPARE(SettingsHandler::getInstance()->getFlightAltitudeMeters(), 30.0);
    // This figure is the rounded one that is shown, whereas the flight altitude above is held
    // unrounded as 30 / 0.3048.
    QCOMPARE(model.getKmlAltitude(), 98.4252);
}

// The created flag follows the latest attempt: it rises with a good save, falls with an empty
// path, and stays down when the folder is missing.
void TestMyListModelFiles::kmlSaveWithoutPath()
{
    MyListModel model;
    addRow(model, QGeoCoordinate(1, 1), "10", "5");
    QVERIFY(model.saveKMLFile(QStringLiteral("one.kml")));
    QVERIFY(model.isFileCreated());
    QVERIFY(!model.saveKMLFile(QString()));
    QVERIFY(!model.isFileCreated());
    // A folder that does not exist: nothing written, and the page is told so.
    QVERIFY(!model.saveKMLFile(QStringLiteral("nowhere/one.kml")));
    QVERIFY(!model.isFileCreated());
}

// The guiless variant runs the tests under a QCoreApplication, so no display is needed. The moc
// include below it is required because the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TestMyListModelFiles)
#include "tst_mylistmodelfiles.moc"
