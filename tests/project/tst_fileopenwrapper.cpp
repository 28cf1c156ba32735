// Reading a saved plan back: the mission, corridor, fence, obstacle and permission-artefact
// readers, what they restore elsewhere, and the KML export of the current plan.
#include "app/mainwindowglobalcontext.h"
#include "app/settingshandler.h"
#include "mission/selectplanbackend.h"
#include "mission/filemissionopen.h"
#include "project/fileopenwrapper.h"
#include "project/projectstructure.h"
#include "settingsunits.h"
#include "survey/surveypatterncontroller.h"
#include "survey/surveypatterncreator.h"
#include "testfiles.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QtTest>

namespace {

SettingsHandler *settings() { return SettingsHandler::getInstance(); }

// The second item carries a gimbalPitch of 10 although its gimbalStatus is 0, and it has no delay
// keys. That lets the tests tell a value ignored because its switch is off from one that is
// absent. The coordType values 1 and 0 differ so that the order of the items can be checked.
const QByteArray kTwoItems =
    "{\"waypoints\":[{\"lat\":12.5,\"lon\":77.25,\"alt\":30,\"speed\":5,\"coordType\":1,\"gimbalStatus\":1,"
    "\"gimbalPitch\":-45,\"gimbalYaw\":90,\"gimbalRoll\":0.5,\"delayStatus\":1,\"delaySeconds\":3,\"cameraAction\":0},"
    "{\"lat\":12.6,\"lon\":77.35,\"alt\":40,\"speed\":6,\"coordType\":0,\"gimbalStatus\":0,\"gimbalPitch\":10}]}";

// The fourth vertex repeats the first and closes the ring, so a reader that dropped the repeat
// would return three vertices instead of four.
const QByteArray kFence = "{\"geofence\":[{\"lat\":12,\"lon\":77,\"alt\":10},{\"lat\":12,\"lon\":77.1,\"alt\":10},"
                          "{\"lat\":12.1,\"lon\":77.1,\"alt\":10},{\"lat\":12,\"lon\":77,\"alt\":10}]}";

} // namespace

// Receives what the wrapper hands to the desktop, so no program is started.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    // Compared as a complete list, so an unexpected second URL fails the test as much as a missing
    // one.
    QList<QUrl> urls;
public slots:
    // QDesktopServices finds this method by its name, so it has to stay a slot taking one QUrl,
    // and a rename must be matched in openInEditor().
    void open(const QUrl &url) { urls << url; }
};

// The tests work on files in a relative folder named plan. Most write a JSON file, hand its path
// to a FileOpenWrapper, call the matching read method, and then check both the reader's own
// members and what arrived in shared objects such as FileMissionOpen, SurveyPatternCreator and the
// settings. Those shared objects outlive a single test, so a test may rely only on what init()
// resets or on what it sets up itself.
class TestFileOpenWrapper : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void dialogPaths_data();
    void dialogPaths();
    void missionItems();
    void switchesOnlyTurnOn();
    void displayUnits_data();
    void displayUnits();
    void emptyAndBrokenMission();
    void outOfRangeNumbers_data();
    void outOfRangeNumbers();
    void corridorOnlyForCorridorPlans();
    void fenceAndSurveyPolygon();
    void obstaclePolygons();
    void permissionArtefacts();
    void settingsObjects();
    void openInEditor();
    void kmlExportOfThePlan();
};

// Qt Test runs this before each test function and before each data row. The switches need the
// reset because reading a plan only turns them on: after switchesOnlyTurnOn() the camera switch
// would otherwise still be on. Lists held by other shared objects are not cleared explicitly here,
// so a test that needs one to start empty clears it itself.
void TestFileOpenWrapper::init()
{
    QDir("plan").removeRecursively();
    QVERIFY(QDir().mkpath("plan"));
    // With metres and metres per second the stored numbers and the display texts agree, so an
    // altitude of 30 reads back as "30".
    useDisplayUnits("Meters", "Meters/Seconds");
    settings()->setMissionPlanType(0);
    settings()->setCameraAction(0);
    settings()->setGimbalAction(0);
    settings()->setDoDelayAction(0);
}

// The drive letter row keeps the slash before C:, because that slash belongs to the path part of
// the URL. The last row expects %20 to become a real blank, as the folder on disk carries the
// decoded name.
void TestFileOpenWrapper::dialogPaths_data()
{
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("path");
    QTest::newRow("drive letter URL") << "file:///C:/plans/P1/Mission.json" << "/C:/plans/P1/Mission.json";
    QTest::newRow("plain path") << "VantrelWorkspace/P/A/Mission.json" << "VantrelWorkspace/P/A/Mission.json";
    QTest::newRow("local URL") << "file:///home/pilot/plans/Mission.json" << "/home/pilot/plans/Mission.json";
    QTest::newRow("encoded blank") << "file:///home/pilot/My%20Plans/Mission.json"
                                   << "/home/pilot/My Plans/Mission.json";
}

// All five setters get the same input on a fresh reader, and each must fill its own member. If two
// of them wrote to the same member, another would stay empty and fail the comparison. No read
// method is called, so the paths in the rows need not exist.
void TestFileOpenWrapper::dialogPaths()
{
    QFETCH(QString, given);
    QFETCH(QString, path);
    FileOpenWrapper reader;
    reader.readFileName(given);
    reader.readGeofenceFileName(given);
    reader.readObsGeofenceFileName(given);
    reader.readCorridorFileName(given);
    reader.readPermissionArtifactListJsonFileName(given);
    for (const QString &stored : {reader.m_missionFilePath, reader.m_geofenceFilePath, reader.m_obsGeofenceFilePath,
                                  reader.m_corridorFilePath, reader.m_permissionArtifactListFilePath})
        QCOMPARE(stored, path);
}

void TestFileOpenWrapper::missionItems()
{
    writeFileOrFail("plan/Mission.json", kTwoItems);
    FileOpenWrapper reader;
    reader.readFileName("plan/Mission.json");
    reader.readJsonFile();
    QCOMPARE(reader.m_missionItems.size(), 2);
    const WaypointData first = reader.m_missionItems.at(0);
    // Coordinates are kept as text with 15 decimals, while latitude() and longitude() give the
    // numbers. Altitude and speed have no padding, hence "30" and "5".
    QCOMPARE(first.getLatitude(), QStringLiteral("12.500000000000000"));
    QCOMPARE(first.getLongitude(), QStringLiteral("77.250000000000000"));
    QCOMPARE(first.getAltitude(), QStringLiteral("30"));
    QCOMPARE(first.getSpeed(), QStringLiteral("5"));
    QCOMPARE(first.latitude(), 12.5);
    QCOMPARE(first.longitude(), 77.25);
    QCOMPARE(first.getCoordType(), QStringLiteral("1"));
    QCOMPARE(first.gimbalPitchDegrees(), -45.0);
    QCOMPARE(first.gimbalYawDegrees(), 90.0);
    QCOMPARE(first.gimbalRollDegrees(), 0.5);
    QCOMPARE(first.hoverSeconds(), 3.0);
    QCOMPARE(first.gimbalPitchText(), QStringLiteral("-45"));
    const WaypointData second = reader.m_missionItems.at(1);
    QCOMPARE(second.gimbalPitchText(), QString()); // its gimbal was off
    // An item without delay keys gives an empty hover text, not "0".
    QCOMPARE(second.hoverText(), QString());
    // The first item turns gimbal and delay on. The second has gimbalStatus 0, which must not turn
    // the gimbal off again.
    QVERIFY(settings()->getGimbalAction());
    QVERIFY(settings()->getDoDelayAction());
    QVERIFY(!settings()->getCameraAction());
    // One entry for each item, in file order.
    QCOMPARE(SurveyPatternCreator::getInstance()->coordTypeList(), QList<int>({1, 0}));
    // Reading also hands the rows to FileMissionOpen, so other code sees the plan without access
    // to this reader.
    QCOMPARE(FileMissionOpen::getInstance()->m_missionItems.size(), 2);
    QCOMPARE(FileMissionOpen::getInstance()->m_missionItems.at(1).getLatitude(), QStringLiteral("12.600000000000000"));

    // Read again: the item list is replaced, the object array keeps growing.
    reader.readJsonFile();
    QCOMPARE(reader.m_missionItems.size(), 2);
    QCOMPARE(reader.m_missionItemArray.size(), 4);
}

// The first file leaves gimbal and delay on and the camera off. The second has 0 for gimbal and
// delay and 1 for the camera, yet all three are on afterwards: a 1 sets a switch, and a 0 leaves
// it alone.
void TestFileOpenWrapper::switchesOnlyTurnOn()
{
    writeFileOrFail("plan/Mission.json", kTwoItems);
    writeFileOrFail("plan/Off.json", "{\"waypoints\":[{\"lat\":1,\"lon\":2,\"gimbalStatus\":0,\"delayStatus\":0,"
                              "\"cameraAction\":1}]}");
    FileOpenWrapper reader;
    reader.readFileName("plan/Mission.json");
    reader.readJsonFile();
    reader.readFileName("plan/Off.json");
    reader.readJsonFile();
    QVERIFY(settings()->getGimbalAction());
    QVERIFY(settings()->getDoDelayAction());
    QVERIFY(settings()->getCameraAction());
}

// The expected texts have at most six significant digits: 30 / 0.3048 gives 98.4252 ft, and 5 *
// 3.6 gives 18 km/h. The knots text is sensitive to the factor used: dividing by 0.514444 gives
// 9.71923, whereas 5 * 3600 / 1852 would end in 22.
void TestFileOpenWrapper::displayUnits_data()
{
    QTest::addColumn<QString>("distance");
    QTest::addColumn<QString>("speed");
    QTest::addColumn<QString>("altitude");
    QTest::addColumn<QString>("speedText");
    QTest::newRow("metres") << "Meters" << "Meters/Seconds" << "30" << "5";
    QTest::newRow("feet, km/h") << "Feets" << "Kilometers/Hour" << "98.4252" << "18";
    QTest::newRow("feet, knots") << "Feets" << "Knots" << "98.4252" << "9.71923";
}

// The file holds metres and metres per second; a plan reopened in other units shows them in
// those units, and the row's metric copy is the stored value again.
void TestFileOpenWrapper::displayUnits()
{
    QFETCH(QString, distance);
    QFETCH(QString, speed);
    QFETCH(QString, altitude);
    QFETCH(QString, speedText);
    useDisplayUnits(distance, speed);
    writeFileOrFail("plan/Mission.json", "{\"waypoints\":[{\"lat\":1,\"lon\":2,\"alt\":30,\"speed\":5}]}");
    writeFileOrFail("plan/Corridor.json", "{\"waypoints\":[{\"lat\":1,\"lon\":2,\"alt\":30,\"speed\":5}]}");
    // The corridor file is read only for plan type 5; with the 0 from init() the corridor list
    // would stay empty.
    settings()->setMissionPlanType(5);
    FileOpenWrapper reader;
    reader.readFileName("plan/Mission.json");
    reader.readCorridorFileName("plan/Corridor.json");
    reader.readJsonFile();
    reader.readCorridorPlanJsonFile();
    // value(0) returns a default row when a list is empty, so a failed read shows up as a failed
    // comparison and not as an index out of range.
    for (const WaypointData &row : {reader.m_missionItems.value(0), reader.m_corridorItems.value(0)}) {
        QCOMPARE(row.getAltitude(), altitude);
        QCOMPARE(row.getSpeed(), speedText);
        // The tolerance allows for a value taken back from the rounded display text: 98.4252 ft is
        // about 30.000001 m.
        QVERIFY(qAbs(row.getAltitudeInMeters().toDouble() - 30.0) < 1e-4);
        QVERIFY(qAbs(row.getSpeedInMetersPerSecond().toDouble() - 5.0) < 1e-4);
        // What flies is the stored value itself, not one taken back from a display text.
        QCOMPARE(row.altitudeMeters(), 30.0);
        QCOMPARE(row.speedMps(), 5.0);
    }
}

// The first read fills the lists with two entries, so that "unchanged" and "emptied" can be told
// apart later. The path is set once and the file rewritten under it, which works because each read
// goes back to the disk.
void TestFileOpenWrapper::emptyAndBrokenMission()
{
    writeFileOrFail("plan/Mission.json", kTwoItems);
    FileOpenWrapper reader;
    reader.readFileName("plan/Mission.json");
    reader.readJsonFile();
    // A file that does not parse changes nothing.
    writeFileOrFail("plan/Mission.json", "{\"waypoints\":[");
    reader.readJsonFile();
    QCOMPARE(FileMissionOpen::getInstance()->m_missionItems.size(), 2);
    QCOMPARE(SurveyPatternCreator::getInstance()->coordTypeList().size(), 2);
    // An empty mission empties the lists.
    writeFileOrFail("plan/Mission.json", "{\"waypoints\":[]}");
    reader.readJsonFile();
    QVERIFY(FileMissionOpen::getInstance()->m_missionItems.isEmpty());
    QVERIFY(SurveyPatternCreator::getInstance()->coordTypeList().isEmpty());
}

// Numbers no int can hold, in every field the reader turns into an integer or a switch: the plan
// still reads (run under the undefined-behaviour sanitizer this shows no cast out of range).
void TestFileOpenWrapper::outOfRangeNumbers_data()
{
    QTest::addColumn<QByteArray>("number");
    QTest::addColumn<int>("delayAction"); // the delay switch after reading
    QTest::newRow("1e308") << QByteArray("1e308") << 0;
    QTest::newRow("-1e308") << QByteArray("-1e308") << 0;
    // The int range ends at 2147483647 and -2147483648, so this row and the next lie one step
    // outside it on either side. Both must leave the delay off.
    QTest::newRow("just above int") << QByteArray("2147483648") << 0;
    QTest::newRow("just below int") << QByteArray("-2147483649") << 0;
    // A fraction does not stop the number from counting as on: 1.75 must switch the delay on just
    // as 1 does.
    QTest::newRow("one with a fraction") << QByteArray("1.75") << 1;
    QTest::newRow("one") << QByteArray("1") << 1;
}

void TestFileOpenWrapper::outOfRangeNumbers()
{
    QFETCH(QByteArray, number);
    QFETCH(int, delayAction);
    // The number is spliced in without quotes, so the parser sees a JSON number and not a string.
    // It stands in four fields at once, while delaySeconds stays 2 in every row.
    writeFileOrFail("plan/Huge.json", "{\"waypoints\":[{\"lat\":12.5,\"lon\":77.25,\"alt\":30,\"speed\":5,\"coordType\":" + number
                                   + ",\"gimbalStatus\":" + number + ",\"delayStatus\":" + number
                                   + ",\"delaySeconds\":2,\"cameraAction\":" + number + "}]}");
    FileOpenWrapper reader;
    reader.readFileName("plan/Huge.json");
    reader.readJsonFile();
    QCOMPARE(reader.m_missionItems.size(), 1);
    QCOMPARE(int(settings()->getDoDelayAction()), delayAction);
    // The file always has two delay seconds, so an empty hover text can only come from the delay
    // switch being off.
    QCOMPARE(reader.m_missionItems.at(0).hoverText().isEmpty(), delayAction == 0);
    QCOMPARE(reader.m_missionItems.at(0).getLatitude().toDouble(), 12.5);
}

void TestFileOpenWrapper::corridorOnlyForCorridorPlans()
{
    writeFileOrFail("plan/Corridor.json", "{\"waypoints\":[{\"lat\":1,\"lon\":2,\"alt\":3,\"speed\":4}]}");
    // displayUnits() leaves a corridor row in this shared list. Without the clearing, the final
    // size of 1 could be that old row and would prove nothing.
    FileMissionOpen::getInstance()->m_corridorItems.clear();
    FileOpenWrapper reader;
    reader.readCorridorFileName("plan/Corridor.json");
    reader.readCorridorPlanJsonFile();
    QVERIFY(reader.m_corridorItems.isEmpty());
    QVERIFY(reader.m_corridorPlanObject.isEmpty());
    // The same reader and path now deliver the row, so the earlier empty result came from the plan
    // type and not from the file.
    settings()->setMissionPlanType(5);
    reader.readCorridorPlanJsonFile();
    QCOMPARE(reader.m_corridorItems.size(), 1);
    QCOMPARE(FileMissionOpen::getInstance()->m_corridorItems.size(), 1);
}

void TestFileOpenWrapper::fenceAndSurveyPolygon()
{
    writeFileOrFail("plan/DGCAfence.json", kFence);
    SurveyPatternController *survey = SurveyPatternController::getInstance();
    // A single point is placed here so that the empty polygon checked below proves that the read
    // cleared it.
    survey->setOffsetPolygonList({QGeoCoordinate(1, 1)});
    FileOpenWrapper reader;
    // Only DGCAfence.json has been written, so the name given here leads to no file and the reader
    // has to fall back.
    reader.readGeofenceFileName("plan/Geofence.json");
    reader.readGeofenceJsonFile();
    // No Geofence.json: the survey fence is read, and its name stays.
    QCOMPARE(reader.m_geofenceFilePath, QStringLiteral("plan/DGCAfence.json"));
    QCOMPARE(reader.m_geofenceItems.size(), 4); // the closing repeat is kept
    // 77.1 has no exact double, and 15 decimals make that visible as 77.099999999999994. The
    // altitude text has six decimals instead.
    QCOMPARE(reader.m_geofenceItems.at(1).getLongitude(), QStringLiteral("77.099999999999994"));
    QCOMPARE(reader.m_geofenceItems.at(0).getAltitude(), QStringLiteral("10.000000"));
    QCOMPARE(FileMissionOpen::getInstance()->m_geofenceVertices.size(), 4);
    QVERIFY(survey->offsetPolygonList().isEmpty()); // waypoint plan

    settings()->setMissionPlanType(1);
    reader.readGeofenceJsonFile();
    QCOMPARE(survey->offsetPolygonList().size(), 4);
    // A coordinate built from two numbers has no altitude, and QGeoCoordinate compares altitude
    // too. The match therefore shows that the fence altitude of 10 is not carried into the survey
    // polygon.
    QCOMPARE(survey->offsetPolygonList().at(2), QGeoCoordinate(12.1, 77.1));

    // A fence file that does not parse leaves the survey polygon empty and the held fence as it was.
    writeFileOrFail("plan/DGCAfence.json", "{");
    reader.readGeofenceJsonFile();
    QVERIFY(survey->offsetPolygonList().isEmpty());
    QVERIFY(reader.m_geofenceItems.isEmpty());
    QCOMPARE(FileMissionOpen::getInstance()->m_geofenceVertices.size(), 4);
}

void TestFileOpenWrapper::obstaclePolygons()
{
    // A reference to the shared object, so that what the reader stores there is visible here.
    ObstaclePolygon &obstacles = MainWindowGlobalContext::getInstance()->m_obstaclePolygon;
    writeFileOrFail("plan/ObsGeofence.json",
             "{\"polygons\":[{\"vertices\":[{\"lat\":1,\"lon\":2,\"alt\":3},{\"lat\":4,\"lon\":5,\"altitude\":6}]},"
             "{\"vertices\":[{\"lat\":7,\"lon\":8,\"alt\":9}]}]}");
    FileOpenWrapper reader;
    reader.readObsGeofenceFileName("plan/ObsGeofence.json");
    reader.readObsGeofenceJsonFile();
    const QList<QList<QGeoCoordinate>> rings = obstacles.obstacleList();
    QCOMPARE(rings.size(), 2);
    // The second vertex spells its key "altitude" and not "alt". Its 6 is not picked up, and the
    // height becomes 0, not unset.
    QCOMPARE(rings.at(0), QList<QGeoCoordinate>({QGeoCoordinate(1, 2, 3), QGeoCoordinate(4, 5, 0)}));
    QCOMPARE(rings.at(1), QList<QGeoCoordinate>({QGeoCoordinate(7, 8, 9)}));

    // A missing obstacle file clears the obstacles of the previous plan, unlike a mission file
    // that does not parse, which leaves its lists alone.
    reader.readObsGeofenceFileName("plan/None.json");
    reader.readObsGeofenceJsonFile();
    QVERIFY(obstacles.obstacleList().isEmpty());
}

// The three entries show the forms accepted: the id nested under PermissionArtifactsData, a flat
// ID, and neither. The last still adds an empty string, so position n in the list remains entry n
// of the file.
void TestFileOpenWrapper::permissionArtefacts()
{
    writeFileOrFail("plan/PermissionArtifactList.json",
             "[{\"PermissionArtifactsData\":{\"PAId\":\"PA-17\",\"PA Time\":\"10:00\",\"PA Date\":\"2021-03-05\"}},"
             "{\"ID\":\"legacy-3\"},{\"other\":1}]");
    FileOpenWrapper reader;
    reader.readPermissionArtifactListJsonFileName("plan/PermissionArtifactList.json");
    reader.readPermissionArtifactListJsonFile();
    QCOMPARE(reader.m_permissionArtifactIds, QList<QString>({"PA-17", "legacy-3", ""}));
}

// These methods take the path and read in one call. projectDetails is an array in the plan
// configuration but an object in the general settings, so the two need different access.
void TestFileOpenWrapper::settingsObjects()
{
    writeFileOrFail("plan/planConfiguration.json", "{\"projectDetails\":[{\"planName\":\"A\"}]}");
    writeFileOrFail("plan/GeneralProjectSettings.json", "{\"projectDetails\":{\"projectName\":\"P\"}}");
    FileOpenWrapper reader;
    reader.readPlanConfigFile("plan/planConfiguration.json");
    reader.readGeneralSettingsFile("plan/GeneralProjectSettings.json");
    reader.readCorridorFile("plan/Missing.json");
    QCOMPARE(reader.m_planConfigObject.value("projectDetails").toArray().at(0).toObject().value("planName").toString(),
             QStringLiteral("A"));
    QCOMPARE(reader.m_generalSettingsObject.value("projectDetails").toObject().value("projectName").toString(),
             QStringLiteral("P"));
    QVERIFY(reader.m_corridorObject.isEmpty());
    // A file that does not parse keeps what was read before.
    writeFileOrFail("plan/planConfiguration.json", "{");
    reader.readPlanConfigFile("plan/planConfiguration.json");
    QVERIFY(!reader.m_planConfigObject.isEmpty());
}

void TestFileOpenWrapper::openInEditor()
{
    UrlCatcher catcher;
    // Has to be in place before the first open call, or the desktop would get the file.
    QDesktopServices::setUrlHandler("file", &catcher, "open");
    FileOpenWrapper reader;
    // A missing file gives 0 and must not reach the catcher; the single URL expected at the end
    // confirms that.
    QCOMPARE(reader.openFileInTextEditor("plan/none.txt"), 0);
    writeFileOrFail("plan/notes.txt", "x");
    QCOMPARE(reader.openFileInTextEditor("plan/notes.txt"), 1);
    // Removed before the last comparison, because a failing QCOMPARE returns at once and would
    // leave the handler registered.
    QDesktopServices::unsetUrlHandler("file");
    QCOMPARE(catcher.urls, QList<QUrl>({QUrl::fromLocalFile(QDir::current().absoluteFilePath("plan/notes.txt"))}));
}

void TestFileOpenWrapper::kmlExportOfThePlan()
{
    ProjectStructure *ps = ProjectStructure::getInstance();
    // The plan name decides the folder of the export, here the same folder the tests write to.
    SelectPlanBackend::getInstance()->setPlanName("plan");
    writeFileOrFail("plan/Mission.json", "{\"waypoints\":[]}");
    // With no waypoints the export reports failure and creates no file, yet both KML paths are
    // already set for the name P1.
    QVERIFY(!ps->saveKMLFileIntoProject("P1"));
    QVERIFY(!QFile::exists("plan/P1.kml"));
    QCOMPARE(ps->getKMLFilePath(), QStringLiteral("plan/P1.kml"));
    QCOMPARE(ps->getKMLFenceFilePath(), QStringLiteral("plan/P1-Fence.kml"));

    writeFileOrFail("plan/Mission.json", kTwoItems);
    writeFileOrFail("plan/DGCAfence.json", kFence);
    QVERIFY(ps->saveKMLFileIntoProject("P1"));
    KmlDocument kml;
    QList<QGeoCoordinate> path;
    QVERIFY(kml.readPathFromFile("plan/P1.kml", path));
    QCOMPARE(path.size(), 2);
    // The fence export has one Placemark for each vertex, the closing repeat included.
    QCOMPARE(KmlDocument::loadDomFromFile("plan/P1-Fence.kml").elementsByTagName("Placemark").size(), 4);

    // From the plan folder this name would lead to P2.kml in the working directory, which is why
    // the next line looks there. A name with a line break is refused as well.
    QVERIFY(!ps->saveKMLFileIntoProject("../P2"));
    QVERIFY(!QFile::exists("P2.kml"));
    QVERIFY(!ps->saveKMLFileIntoProject("P\n3"));
    QVERIFY(!QFile::exists("plan/P\n3.kml"));
}

// QDesktopServices belongs to the Qt GUI module, so this program uses the main function that can
// create a GUI application.
QTEST_MAIN(TestFileOpenWrapper)
#include "tst_fileopenwrapper.moc"
