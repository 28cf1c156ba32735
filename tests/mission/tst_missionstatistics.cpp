// The plan statistics file: the keys per plan type, writing and reading back, what the readers push.
#include "app/mainwindowglobalcontext.h"
#include "app/settingshandler.h"
#include "link/uiupdater.h"
#include "link/vehicletypemanager.h"
#include "messagecapture.h"
#include "mission/generatecircularmission.h"
#include "mission/missionstatistics.h"
#include "mission/regionofinterest.h"
#include "mission/selectplanbackend.h"
#include "mission/verticalplangeneration.h"
#include "settingsunits.h"
#include "setup/sprayingconfiguration.h"
#include "survey/crossgridsurvey.h"
#include "survey/surveypatterncontroller.h"
#include "survey/surveypatterncreator.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

namespace {

// Relative, so the tests write below the working directory. init() also gives this same path to
// the plan backend as the plan name, which is how the readers find the files in it.
const QString kFolder = QStringLiteral("VantrelWorkspace/p/q");

// The file name has to be the one the readers look for in the plan folder: no test hands them this
// path, they work it out from the plan name.
QString statisticsFile()
{
    return kFolder + QStringLiteral("/MissionStatistics.json");
}

// Reads back from disk what a save left there, past the class under test. A missing file, broken
// JSON, an absent array and an empty array all end as an empty object, so callers check the result
// of the save first.
QJsonObject writtenEntry()
{
    QFile f(statisticsFile());
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QJsonObject root = QJsonDocument::fromJson(f.readAll()).object();
    return root.value("missionStatistics").toArray().at(0).toObject();
}

// A failed QVERIFY in here leaves this helper, not the test that called it, which runs on with the
// failure recorded. The file is closed on return, so its bytes are on disk before a reader opens
// it.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Wraps the entry the way a save does: one element in the "missionStatistics" array of the root
// object.
void writeEntry(const QJsonObject &entry)
{
    writeFile(statisticsFile(), QJsonDocument(QJsonObject{{"missionStatistics", QJsonArray{entry}}}).toJson());
}

// The 22 keys found in the entry whatever the plan type; the counts in keysPerPlanType_data()
// build on that number. The spellings are part of the file format and are compared letter by
// letter.
const QStringList kCommon{"missionDefaultAltitude", "missionDefaultSpeed", "missionHomeLatitude",
                          "missionHomeLongitude", "missionHomeAltitude", "verticalMission",
                          "verticalRularScaleMaxValue", "surveyCoordCount", "missionType", "wpRadius",
                          "vehicleType", "planeMinSpeed", "planeMaxSpeed", "takeOffAltitude", "landAltitude",
                          "takeOffLatitue", "takeOffLongitude", "landLatitue", "landLongitude", "landAltLatitue",
                          "landAltLongitude", "distanceUnit"};

} // namespace

// The classes under test are singletons that keep their state from one test to the next. The tests
// therefore set what they rely on, save or write a file by hand, read it, and look at what the
// reader pushed into the other singletons.
class TestMissionStatistics : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this before each test function and again before each data row.
    void init();
    void keysPerPlanType_data();
    void keysPerPlanType();
    void writtenValues();
    void roundTrip_data();
    void roundTrip();
    void pushOrderOfThePathReader();
    void feetReaders();
    void numbersAndIntegers();
    void notFiniteIsNull();
    void missingEntry();
    void fallbackToMissionFile();
    void fallbackWithoutFiles();
    void planeOvershootReadInMetres();
    void headingToHomeUsesThePlanHome();
};

void TestMissionStatistics::init()
{
    // Units come first because the setters take values in display units: with metres and metres
    // per second chosen, the 40 and 6 below are also what reaches the file.
    useDisplayUnits(QStringLiteral("Meters"), QStringLiteral("Meters/Seconds"));
    QDir().mkpath(kFolder);
    // Both files must go: a leftover statistics file would keep the reader from falling back to
    // Mission.json, and a leftover Mission.json would give fallbackWithoutFiles() something to
    // read.
    QFile::remove(statisticsFile());
    QFile::remove(kFolder + "/Mission.json");
    SelectPlanBackend::getInstance()->setPlanName(kFolder);
    SettingsHandler *s = SettingsHandler::getInstance();
    s->setVehicleTypeFromUI(0);
    // The vehicle the station knows: a plan that names none is made for it.
    VehicleTypeManager::getInstance()->setVehicleTypeFromMissionStat(QStringLiteral("QuadCopter"));
    s->setFlightAltitude(40);
    s->setFlightSpeed(6);
    // Three clearly different numbers, so a swapped latitude, longitude or altitude shows up in
    // the comparisons.
    s->setHomeLatLongAlt(18.5, 73.8, 560);
    // The creator keeps its points between tests; writtenValues() for one leaves two behind.
    SurveyPatternCreator::getInstance()->setSurveyWaypointList({});
}

// The count is exact, so a key added to the writer has to be added to the numbers here too. The
// present and absent lists name the keys that tell one plan type from another.
void TestMissionStatistics::keysPerPlanType_data()
{
    QTest::addColumn<int>("planType");
    QTest::addColumn<int>("vehicle");
    QTest::addColumn<int>("count");
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QStringList>("absent");

    // 25 is the 22 common keys plus three for waypoint plans, two of which are named here.
    QTest::newRow("waypoints") << 0 << 0 << 25 << QStringList{"totalPlanDistance", "ROIwaypointlatitude"}
                               << QStringList{"cameraType", "turnaroundDistance"};
    QTest::newRow("survey copter") << 1 << 0 << 44 << QStringList{"startingPoint", "flightGSD", "crossGridEnable"}
                                   << QStringList{"OvershootTop", "LeadInBottom", "sprayingArea"};
    // A survey by plane or quadplane adds the two overshoot and two lead-in distances to the
    // copter's keys: 44 + 4 = 48. With nothing listed as absent, the count alone guards against
    // extra keys.
    QTest::newRow("survey plane") << 1 << 1 << 48 << QStringList{"OvershootTop", "OvershootBottom", "LeadInTop", "LeadInBottom"}
                                  << QStringList{};
    QTest::newRow("survey quadplane") << 1 << 2 << 48 << QStringList{"LeadInTop"} << QStringList{};
    QTest::newRow("spraying") << 2 << 0 << 42 << QStringList{"sprayingSpot", "headingLockStatus", "sprayLockHeading"}
                              << QStringList{"cameraType", "startingPoint"};
    QTest::newRow("vertical") << 3 << 0 << 23 << QStringList{"totalPlanDistance"} << QStringList{"ROIwaypointlatitude"};
    QTest::newRow("kml") << 4 << 0 << 23 << QStringList{"totalPlanDistance"} << QStringList{"ROIwaypointlatitude"};
    QTest::newRow("corridor") << 5 << 0 << 36 << QStringList{"corridorWidth", "corridorAltitude"}
                              << QStringList{"surveyArea", "turnaroundAngle"};
    QTest::newRow("circular") << 6 << 0 << 33 << QStringList{"circleDirection", "roiEnable", "resizeIconCoordLng"}
                              << QStringList{"totalPlanDistanceInMeters"};
    // A plan read from the vehicle adds nothing of its own, so the count is the bare 22.
    QTest::newRow("read from vehicle") << 7 << 0 << 22 << QStringList{} << QStringList{"totalPlanDistance"};
}

void TestMissionStatistics::keysPerPlanType()
{
    QFETCH(int, planType);
    QFETCH(int, vehicle);
    QFETCH(int, count);
    QFETCH(QStringList, present);
    QFETCH(QStringList, absent);
    SettingsHandler::getInstance()->setMissionPlanType(planType);
    SettingsHandler::getInstance()->setVehicleTypeFromUI(vehicle);
    // The old file has two entries and a foreign key. After the save one entry and one root key
    // are left, which shows that the file is replaced as a whole and not merged.
    writeFile(statisticsFile(), "{\"missionStatistics\": [{\"a\": 1}, {\"b\": 2}], \"other\": 3}");
    QVERIFY(MissionStatistics::getInstance()->saveMissionStatistics(statisticsFile()));

    QFile f(statisticsFile());
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QJsonObject root = QJsonDocument::fromJson(f.readAll()).object();
    QCOMPARE(root.keys(), QStringList{"missionStatistics"});
    QCOMPARE(root.value("missionStatistics").toArray().size(), 1);
    const QJsonObject entry = writtenEntry();
    for (const QString &key : kCommon)
        QVERIFY2(entry.contains(key), qPrintable(key));
    for (const QString &key : present)
        QVERIFY2(entry.contains(key), qPrintable(key));
    for (const QString &key : absent)
        QVERIFY2(!entry.contains(key), qPrintable(key));
    // Compared last, so that a missing key is reported by its name before the bare number fails.
    QCOMPARE(entry.size(), count);
}

// Whatever units are displayed, altitudes and speeds are stored in metres and metres per second:
// 100 ft * 0.3048 = 30.48 m, 300 ft * 0.3048 = 91.44 m, and 36 km/h / 3.6 is about 10 m/s.
void TestMissionStatistics::writtenValues()
{
    useDisplayUnits(QStringLiteral("Feets"), QStringLiteral("Kilometers/Hour"));
    SettingsHandler *s = SettingsHandler::getInstance();
    s->setMissionPlanType(4);
    s->setFlightAltitude(100);
    s->setFlightSpeed(36);
    VehicleTypeManager::getInstance()->setWPRadiusParam(2.5);
    VerticalPlanGeneration::getInstance()->setMaximumScaleAltitude(300);
    SurveyPatternCreator::getInstance()->setSurveyWaypointList({QGeoCoordinate(1, 1), QGeoCoordinate(1, 2)});
    QVERIFY(MissionStatistics::getInstance()->saveMissionStatistics(statisticsFile()));
    const QJsonObject e = writtenEntry();
    // Plan type 4 is stored as 0, so a KML plan comes back as a waypoint plan.
    QCOMPARE(e.value("missionType").toInt(), 0);
    QVERIFY(qAbs(e.value("missionDefaultAltitude").toDouble() - 30.48) < 1e-9);
    // The tolerance is wider than for the altitudes, as the expected figure is itself slightly off
    // the exact 10.
    QVERIFY(qAbs(e.value("missionDefaultSpeed").toDouble() - 10.00001) < 1e-4);
    QVERIFY(qAbs(e.value("verticalRularScaleMaxValue").toDouble() - 91.44) < 1e-9);
    // The radius is written as it was set; the feet chosen above do not touch it, nor the home
    // altitude of 560.
    QCOMPARE(e.value("wpRadius").toDouble(), 2.5);
    QCOMPARE(e.value("vehicleType").toString(), QStringLiteral("QuadCopter"));
    QCOMPARE(e.value("missionHomeAltitude").toDouble(), 560.0);
    QCOMPARE(e.value("distanceUnit").toString(), QStringLiteral("Feets"));
    // A waypoint-type file has no survey points, but the held count follows the generator.
    QCOMPARE(e.value("surveyCoordCount").toInt(), 0);
    QCOMPARE(MissionStatistics::getInstance()->getSurvayCoordCount(),
             SurveyPatternCreator::getInstance()->getSurveyWaypointsCount());
}

void TestMissionStatistics::roundTrip_data()
{
    QTest::addColumn<int>("planType");
    // Type 4 is left out because it is stored as 0 and could not come back as itself. Type 7
    // serves as the value set between saving and reading.
    for (int type : {0, 1, 2, 3, 5, 6})
        QTest::addRow("plan type %d", type) << type;
}

// Saves a full state, overwrites much of it with other values, then reads the file. Without the
// overwriting the getters would return what was set before the save, and the test would pass even
// if the reader did nothing.
void TestMissionStatistics::roundTrip()
{
    QFETCH(int, planType);
    SettingsHandler *s = SettingsHandler::getInstance();
    MissionStatistics *stats = MissionStatistics::getInstance();
    s->setMissionPlanType(planType);
    s->setVehicleTypeFromUI(1);
    s->setTakeOffAltitude(25);
    s->setLandAltitude(12);
    s->setPlaneFlightMinSpeed(11);
    s->setPlaneFlightMaxSpeed(22);
    s->setTakeOffCoord(QGeoCoordinate(18.51, 73.81));
    s->setCameraTriggAtDistance(1);
    VehicleTypeManager::getInstance()->setWPRadiusParam(2.5);
    // The flag is 1 for the vertical plan alone, and the check after the read expects the same
    // split.
    VerticalPlanGeneration::getInstance()->setVerticalPlanFlag(planType == 3 ? 1 : 0);
    VerticalPlanGeneration::getInstance()->setMaximumScaleAltitude(80);
    RegionOfInterest::getInstance()->setROILatitude(18.55);
    RegionOfInterest::getInstance()->setROILongitude(73.85);
    RegionOfInterest::getInstance()->setIsROIAdded(true);
    CrossGridSurvey::getInstance()->setCrossGridSurveyFlag(1);
    SurveyPatternController::getInstance()->setSprayingHeadingStatus(true);
    SurveyPatternController::getInstance()->setSprayingHeading(135);
    SprayingConfiguration::getInstance()->setSprayingType(true);
    GenerateCircularMission *circle = GenerateCircularMission::getInstance();
    circle->setCenterCoordOfCircle(QGeoCoordinate(18.6, 73.9));
    // The circular values come from generating a circle around the centre set just above. The
    // arguments return in the checks below as counter-clockwise direction, a first heading of 30
    // and a radius of 25.
    if (planType == 6) {
        s->setFlightAltitude(40);
        circle->generateCircularPlan(false, 30, 25);
        circle->setCircularMissionEditFlag(1);
    }
    QVERIFY(stats->saveMissionStatistics(statisticsFile()));

    // Something else in between.
    s->setMissionPlanType(7);
    s->setFlightAltitude(1);
    s->setFlightSpeed(1);
    s->setHomeLatLongAlt(0, 0, 0);
    s->setVehicleTypeFromUI(0);
    s->setTakeOffAltitude(1);
    VehicleTypeManager::getInstance()->setWPRadiusParam(9);
    VerticalPlanGeneration::getInstance()->setMaximumScaleAltitude(1);
    CrossGridSurvey::getInstance()->setCrossGridSurveyFlag(0);
    RegionOfInterest::getInstance()->setIsROIAdded(false);
    SurveyPatternController::getInstance()->setSprayingHeadingStatus(false);
    // Neither the count of 3 nor the centre at (1, 1) matches the saved circle, so the 50 points
    // and the centre at 18.6, 73.9 expected later must come from the read.
    circle->setCircleCoordCount(3);
    circle->setCenterCoordOfCircle(QGeoCoordinate(1, 1));

    // The argument picks the overload but not the file, which is still looked up in the plan
    // folder.
    stats->readMissionStatistics(QStringLiteral("ignored"));
    QCOMPARE(stats->getMissionType(), planType);
    QCOMPARE(s->getMissionPlanType(), planType);
    QCOMPARE(s->getFlightAltitude(), 40.0);
    // This reader gives the flight altitude to the survey altitude as well, so 40 is expected even
    // for plan types without a survey. feetReaders() shows where the two overloads differ.
    QCOMPARE(stats->getSurveyAltitude(), 40.0);
    QCOMPARE(s->getFlightSpeed(), 6.0);
    QCOMPARE(s->getHomeLatitude(), 18.5);
    QCOMPARE(s->getHomeAltitude(), 560.0);
    QCOMPARE(stats->getMissionHomeLongitude(), 73.8);
    QCOMPARE(s->getVehicleTypeSetFromUI(), QStringLiteral("Plane"));
    QCOMPARE(VehicleTypeManager::getInstance()->getWPRadius(), 2.5);
    QCOMPARE(s->getTakeOffAltitude(), 25.0);
    QCOMPARE(s->getLandAltitude(), 12.0);
    QCOMPARE(s->getPlaneFlightMaxSpeed(), 22.0);
    QCOMPARE(s->getTakeOffCoord(), QGeoCoordinate(18.51, 73.81));
    QCOMPARE(VerticalPlanGeneration::getInstance()->getMaximumScaleAltitude(), 80.0);
    QCOMPARE(VerticalPlanGeneration::getInstance()->getVerticalPlanFlag(), planType == 3 ? 1 : 0);

    // Checks what belongs to single plan types. Corridor and vertical plans have nothing further
    // here and end in the default branch.
    switch (planType) {
    case 0:
        QCOMPARE(s->getROILatitude(), 18.55);
        QCOMPARE(s->getROILongitude(), 73.85);
        break;
    case 1:
    // Spraying shares the survey checks and adds the heading lock and the spraying type.
    case 2:
        QCOMPARE(CrossGridSurvey::getInstance()->getCrossGridSurveyFlag(), 1);
        QCOMPARE(stats->getSurveyCamTriggFlag(), 1);
        if (planType == 2) {
            QVERIFY(SurveyPatternController::getInstance()->getSprayingHeadingStatus());
            QCOMPARE(SurveyPatternController::getInstance()->getSprayingHeading(), 135);
            QVERIFY(stats->getSprayningHeadingLock());
            QVERIFY(stats->getSprayingType());
        }
        break;
    case 6:
        QCOMPARE(stats->getCircularMissionRadius(), 25.0);
        QCOMPARE(circle->getCircleCoordCount(), 50);
        QCOMPARE(circle->getCircleDefaultRadius(), 25.0);
        QCOMPARE(circle->getCenterCoordOfCircle(), QGeoCoordinate(18.6, 73.9));
        QCOMPARE(circle->getDefaultCenterCoordOfCircle(), QGeoCoordinate(18.6, 73.9));
        QCOMPARE(circle->getCircleFirstPointDefaultHeading(), 30.0);
        QCOMPARE(circle->getCircularMissionEditFlag(), 1);
        QVERIFY(!stats->getCirularMissionDirection()); // generated counter-clockwise
        // Switched off before the read, so the reader must have switched it on again.
        QVERIFY(RegionOfInterest::getInstance()->isRoiAdded());
        // 0.001 degrees of latitude is about 111 m: room enough for an icon near a circle of 25 m
        // radius, yet far from the (1, 1) set in between.
        QVERIFY(qAbs(circle->getResizeIconCoord().latitude() - 18.6) < 0.001);
        break;
    default:
        break;
    }
    // The reader keeps what it parsed: the single entry in one member, the root object of the file
    // in the other.
    QCOMPARE(stats->m_statisticsObject.value("missionType").toInt(), planType);
    QVERIFY(stats->m_statisticsFileObject.contains("missionStatistics"));
}

// Follows the order in which the reader calls the setters, through the messages they log. The
// capture starts after the save, so messages from preparing the file cannot be mistaken for the
// read.
void TestMissionStatistics::pushOrderOfThePathReader()
{
    SettingsHandler::getInstance()->setMissionPlanType(0);
    SettingsHandler::getInstance()->setVehicleTypeFromUI(1);
    QVERIFY(MissionStatistics::getInstance()->saveMissionStatistics(statisticsFile()));
    MessageCapture capture;
    MissionStatistics::getInstance()->readMissionStatistics(QString());
    const QStringList messages = capture.messages();
    // Gives the index of the first message that contains the text, or -1 if none does.
    auto at = [&](const QString &text) {
        for (int i = 0; i < messages.size(); ++i) {
            if (messages.at(i).contains(text))
                return i;
        }
        return -1;
    };
    const QStringList order{"setFlightAltitude", "setPlaneFlightMinSpeed", "setPlaneFlightMaxSpeed",
                            "setVehicleTypeFromMissionStat", "setWPRadiusParam", "setTakeOffAltitude",
                            "setMaximumScaleAltitud"};
    // Starting at -1 makes one comparison do two jobs: a step that was never logged also gives -1
    // and fails, just like a step that came too early.
    int previous = -1;
    for (const QString &step : order) {
        const int i = at(step);
        QVERIFY2(i > previous, qPrintable(step));
        previous = i;
    }
}

// The same file through both overloads, with feet displayed. The file is in metres, so 30 becomes
// 98.43 ft, 10 becomes 32.81 ft and 100 becomes 328.08 ft wherever a reader converts.
void TestMissionStatistics::feetReaders()
{
    writeEntry({{"missionType", 1}, {"missionDefaultAltitude", 30.0}, {"surveyAltitude", 25.0},
                {"turnaroundDistance", 10.0}, {"verticalRularScaleMaxValue", 100.0}});
    useDisplayUnits(QStringLiteral("Feets"), QStringLiteral("Meters/Seconds"));
    MissionStatistics *stats = MissionStatistics::getInstance();
    SettingsHandler *s = SettingsHandler::getInstance();

    // The plain reader keeps the file's survey altitude; the flight altitude it pushes is in feet.
    stats->readMissionStatistics();
    QCOMPARE(stats->getSurveyAltitude(), 25.0);
    QVERIFY(qAbs(s->getFlightAltitude() - 30 / 0.3048) < 1e-9);
    // The plain reader leaves the turnaround distance in metres too.
    QCOMPARE(stats->getTurnaroundDistance(0), 10.0);

    stats->readMissionStatistics(QStringLiteral("x"));
    // The survey altitude is now the converted default altitude, 98.43 ft, and not the file's own
    // 25 m, which would be 82.02 ft.
    QVERIFY(qAbs(stats->getSurveyAltitude() - 30 / 0.3048) < 1e-9);
    QVERIFY(qAbs(s->getFlightAltitude() - 30 / 0.3048) < 1e-9);
    QVERIFY(qAbs(stats->getTurnaroundDistance(0) - 10 / 0.3048) < 1e-9);
    QVERIFY(qAbs(VerticalPlanGeneration::getInstance()->getMaximumScaleAltitude() - 100 / 0.3048) < 1e-9);
}

// Shows what becomes of values of an unexpected JSON type. An integer field given 2.5 or the text
// "12" falls back to 0, while the vertical flag is cut from 1.9 to 1 and real-number fields keep
// their fraction.
void TestMissionStatistics::numbersAndIntegers()
{
    writeEntry({{"missionType", 1}, {"wpRadius", 2.5}, {"imageCount", 2.5}, {"verticalMission", 1.9},
                {"surveyCoordCount", "12"}, {"vehicleType", 3}, {"cameraSensorWidth", 6.17}});
    MissionStatistics *stats = MissionStatistics::getInstance();
    stats->readMissionStatistics(QString());
    QCOMPARE(VehicleTypeManager::getInstance()->getWPRadius(), 2.5);
    QCOMPARE(stats->getSurveyImageCount(), 0.0);
    QCOMPARE(VerticalPlanGeneration::getInstance()->getVerticalPlanFlag(), 1);
    QCOMPARE(stats->getSurvayCoordCount(), 0);
    // A type that is not a text names no vehicle: the plan keeps the one the station knows.
    QCOMPARE(SettingsHandler::getInstance()->getVehicleTypeSetFromUI(), QStringLiteral("QuadCopter"));
    QCOMPARE(VehicleTypeManager::getInstance()->getVehicleType(), QStringLiteral("QuadCopter"));
    QCOMPARE(stats->getCameraSensorWidth(), 6.17);
}

// JSON has no NaN, so Qt writes null in its place, and null read as a number gives 0. A latitude
// that was not known therefore comes back as 0, not as NaN.
void TestMissionStatistics::notFiniteIsNull()
{
    SettingsHandler::getInstance()->setMissionPlanType(0);
    SettingsHandler::getInstance()->setHomeLatLongAlt(qQNaN(), 73.8, 0);
    QVERIFY(MissionStatistics::getInstance()->saveMissionStatistics(statisticsFile()));
    QVERIFY(writtenEntry().value("missionHomeLatitude").isNull());
    MissionStatistics::getInstance()->readMissionStatistics(QString());
    QCOMPARE(MissionStatistics::getInstance()->getMissionHomeLatitude(), 0.0);
}

// A statistics file that exists but holds no entry is read as an entry of defaults: type and
// altitude drop to 0. With no file at all the values would stay, as fallbackWithoutFiles() shows.
void TestMissionStatistics::missingEntry()
{
    MissionStatistics *stats = MissionStatistics::getInstance();
    for (const QByteArray &bytes : {QByteArray("{\"missionStatistics\": []}"), QByteArray("{\"other\": 1}"),
                                    QByteArray("not json")}) {
        // A good entry is read first, so that the zeros afterwards are a change and not the state
        // left by the previous round.
        writeEntry({{"missionType", 3}, {"missionDefaultAltitude", 50.0}});
        stats->readMissionStatistics(QString());
        QCOMPARE(stats->getMissionType(), 3);
        writeFile(statisticsFile(), bytes);
        stats->readMissionStatistics(QString());
        QCOMPARE(stats->getMissionType(), 0);
        QCOMPARE(SettingsHandler::getInstance()->getFlightAltitude(), 0.0);
    }
}

// Without a statistics file the reader takes the first waypoint of Mission.json as home, altitude
// and speed, and treats the plan as a waypoint plan, whatever type was set before.
void TestMissionStatistics::fallbackToMissionFile()
{
    useDisplayUnits(QStringLiteral("Feets"), QStringLiteral("Meters/Seconds"));
    // The second waypoint lies elsewhere and has no altitude or speed, so using it by mistake
    // would show in the checks.
    writeFile(kFolder + "/Mission.json",
              "{\"waypoints\": [{\"lat\": 18.6, \"lon\": 73.9, \"alt\": 30, \"speed\": 7}, {\"lat\": 1, \"lon\": 1}]}");
    SettingsHandler *s = SettingsHandler::getInstance();
    s->setMissionPlanType(6);
    MissionStatistics *stats = MissionStatistics::getInstance();
    stats->readMissionStatistics(QString());
    QCOMPARE(s->getMissionPlanType(), 0);
    QCOMPARE(s->getHomeLatitude(), 18.6);
    QCOMPARE(s->getHomeLongitude(), 73.9);
    // The waypoint's altitude is used twice: as home altitude it stays 30, as flight altitude it
    // is converted to 98.43 ft.
    QCOMPARE(s->getHomeAltitude(), 30.0);
    QCOMPARE(s->getFlightSpeed(), 7.0);
    QVERIFY(qAbs(s->getFlightAltitude() - 30 / 0.3048) < 1e-9);
    // The reader builds an entry of six keys in memory, with the altitude still in metres, while
    // the file object holds the root of Mission.json.
    const QJsonObject o = stats->m_statisticsObject;
    QCOMPARE(o.size(), 6);
    QCOMPARE(o.value("missionDefaultAltitude").toDouble(), 30.0);
    QCOMPARE(o.value("missionDefaultSpeed").toDouble(), 7.0);
    QCOMPARE(o.value("missionHomeLatitude").toDouble(), 18.6);
    QCOMPARE(o.value("missionType").toInt(), 0);
    QVERIFY(stats->m_statisticsFileObject.contains("waypoints"));
}

// With neither file there, both overloads leave the settings alone: type 6 and the 40 m from
// init() remain.
void TestMissionStatistics::fallbackWithoutFiles()
{
    SettingsHandler *s = SettingsHandler::getInstance();
    s->setMissionPlanType(6);
    MissionStatistics::getInstance()->readMissionStatistics(QString());
    MissionStatistics::getInstance()->readMissionStatistics();
    QCOMPARE(s->getMissionPlanType(), 6);
    QCOMPARE(s->getFlightAltitude(), 40.0);
    // The JSON breaks off in the middle. It does not parse, and the type stays 6 just as if the
    // file were missing.
    writeFile(kFolder + "/Mission.json", "{\"waypoints\": [");
    MissionStatistics::getInstance()->readMissionStatistics(QString());
    QCOMPARE(s->getMissionPlanType(), 6);
}

void TestMissionStatistics::planeOvershootReadInMetres()
{
    // Five different distances, so a wrong index or a mix-up with the turnaround distance gives a
    // wrong number.
    writeEntry({{"missionType", 1}, {"vehicleType", "Plane"}, {"OvershootTop", 10.0}, {"OvershootBottom", 20.0},
                {"LeadInTop", 30.0}, {"LeadInBottom", 40.0}, {"turnaroundDistance", 5.0}});
    // The file holds the generator's metres: shown in feet they stay the same lengths.
    useDisplayUnits(QStringLiteral("Feets"), QStringLiteral("Meters/Seconds"));
    MissionStatistics *stats = MissionStatistics::getInstance();
    stats->readMissionStatistics(QString());
    QCOMPARE(SettingsHandler::getInstance()->getVehicleTypeSetFromUI(), QStringLiteral("Plane"));
    {
        // The getter also acts: asking for one distance hands the distances to the generator. The
        // messages give the value and then the index, so "40 3" is the lower lead-in.
        MessageCapture capture;
        QCOMPARE(stats->getTurnaroundDistance(2), 30.0);
        // The generator is handed all four, in metres.
        QVERIFY(!capture.firstContaining(QStringLiteral("setSurveyOvershootLeadIn 10 0")).isNull());
        QVERIFY(!capture.firstContaining(QStringLiteral("setSurveyOvershootLeadIn 40 3")).isNull());
    }
    // Asked again, nothing is converted a second time.
    QCOMPARE(stats->getTurnaroundDistance(2), 30.0);
    QCOMPARE(stats->getLeadInBottomDistance(), 40.0);
    // A second read must start again from the file's numbers, without building on what the first
    // one left.
    stats->readMissionStatistics(QString());
    QCOMPARE(stats->getTurnaroundDistance(0), 10.0);

    useDisplayUnits(QStringLiteral("Meters"), QStringLiteral("Meters/Seconds"));
    stats->readMissionStatistics(QString());
    QCOMPARE(stats->getTurnaroundDistance(3), 40.0);
    SettingsHandler::getInstance()->setVehicleTypeFromUI(0);
    // For a copter the index plays no part: even 3 gives the single turnaround distance of 5.
    QCOMPARE(stats->getTurnaroundDistance(3), 5.0);
}

// The plan's home has the vehicle's longitude and lies north of it, 18.6 against 18.5, so the
// heading is 0. The home in the settings, at (10, 10), lies in quite another direction and would
// fail the check.
void TestMissionStatistics::headingToHomeUsesThePlanHome()
{
    writeEntry({{"missionType", 0}, {"missionHomeLatitude", 18.6}, {"missionHomeLongitude", 73.8}});
    MissionStatistics::getInstance()->readMissionStatistics(QString());
    SettingsHandler::getInstance()->setHomeLatLongAlt(10, 10, 0); // not the plan's home
    UIUpdater ui;
    ui.setGPSRawValues(18.5, 73.8, 0, 0, 10, 100, 100);
    QVERIFY2(qAbs(ui.getHeadingToHome()) < 0.01, qPrintable(QString::number(ui.getHeadingToHome())));
}

// Runs on a QCoreApplication, so no display is needed. The include below it is required because
// the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestMissionStatistics)
#include "tst_missionstatistics.moc"
