// The plan view's plan files: a plan of any type is stored and opened again as the same plan,
// refusals say why, the project browser lists the workspace, KML comes in and goes out, and the
// vehicle's mission comes down onto the map.

#include "app/mainwindowglobalcontext.h"
#include "app/planviewpresenter.h"
#include "app/settingshandler.h"
#include "fakevehicle.h"
#include "mavframes.h"
#include "link/myserialport.h"
#include "linkfixture.h"
#include "planviewfixture.h"
#include "settingsunits.h"
#include "base/planrows.h"
#include "corridorfixture.h"
#include "mission/generatecircularmission.h"
#include "mission/selectplanbackend.h"
#include "project/projectstructure.h"
#include "survey/surveypatterncreator.h"
#include "testfiles.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QUrl>
#include "base/evenoddpolygon.h"
#include "base/pathname.h"

#include <QtTest>

namespace {

// The path is relative, so it is resolved against the working directory of the test program. The
// names are joined as they are, without any check, which lets a test build the path of a folder
// that the presenter itself would refuse.
QString planFolder(const QString &project, const QString &plan)
{
    return QStringLiteral("VantrelWorkspace/") + project + QLatin1Char('/') + plan;
}

// A KML document whose Document holds `body`.
QByteArray kml(const QString &body)
{
    // The body goes in unescaped, so it must be well-formed XML by itself. The cases for broken
    // files bypass this helper and write raw bytes instead.
    return (QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                           "<kml xmlns=\"http://www.opengis.net/kml/2.2\"><Document>")
            + body + QStringLiteral("</Document></kml>\n"))
        .toUtf8();
}

QString lineString(const QString &coordinates)
{
    // A KML tuple is longitude, latitude and an optional height, with no blanks inside it; blanks
    // or line breaks separate the tuples. Latitude and longitude are therefore in the opposite
    // order to QGeoCoordinate.
    return QStringLiteral("<Placemark><LineString><coordinates>") + coordinates
           + QStringLiteral("</coordinates></LineString></Placemark>");
}

QString polygon(const QString &coordinates)
{
    // The ring is written as given. Callers repeat the first corner at the end themselves, so four
    // corners need five tuples.
    return QStringLiteral("<Placemark><Polygon><outerBoundaryIs><LinearRing><coordinates>") + coordinates
           + QStringLiteral("</coordinates></LinearRing></outerBoundaryIs></Polygon></Placemark>");
}

// The ring of the test field as KML tuples, closed on its first corner.
QString fieldRing()
{
    // Seven decimals of a degree are about 1 cm on the ground. The height is written as 0, which
    // the import treats as no height, so such points fly at the default of 30 m.
    auto t = [](double lat, double lon) { return QStringLiteral("%1,%2,0").arg(lon, 0, 'f', 7).arg(lat, 0, 'f', 7); };
    return QStringList{t(kLat, kLon), t(kLat, kLon + kDLon), t(kLat + kDLat, kLon + kDLon), t(kLat + kDLat, kLon),
                       t(kLat, kLon)}
        .join(QLatin1Char(' '));
}

} // namespace

class TestPlanViewFiles : public QObject
{
    Q_OBJECT
private slots:
    // Runs before each test and each data row, so the map starts empty each time. It does not
    // touch the workspace folder: stored plans stay on disk, which is why tests use project names
    // of their own or remove their project at the end.
    void init();

    // Has to stay first. Qt Test runs the slots in the order of declaration, and surveyRoundTrip
    // opens the link, which then stays open until cleanupTestCase; run any later, this test could
    // only skip itself.
    void downloadNeedsALink();
    void surveyRoundTrip();
    void waypointPlanReopensWithoutStaleSideFiles();
    void generatedPlansComeBack_data();
    void generatedPlansComeBack();
    void obstaclesComeBack();
    void patternPanelsComeBack_data();
    void patternPanelsComeBack();
    void saveRefusals_data();
    void saveRefusals();
    void unwrittenFilesAreNamed_data();
    void unwrittenFilesAreNamed();
    void openRefusals_data();
    void openRefusals();
    void planFileFromAnywhereIsCopiedIn();
    void planFileRefusals_data();
    void planFileRefusals();
    void projectBrowserListsNewestFirst();
    void planListReadsNoOversizeFile_data();
    void planListReadsNoOversizeFile();
    void kmlImportRefusals_data();
    void kmlImportRefusals();
    void kmlPathBecomesTheWaypoints();
    void kmlPolygonBecomesTheSurveyArea();
    void kmlAreaFromALineAndHoles_data();
    void kmlAreaFromALineAndHoles();
    void kmlExportWritesEveryFlownPoint();
    void kmlExportRefusals_data();
    void kmlExportRefusals();
    void savedPlanExportsIntoItsFolder();
    void downloadShowsTheVehiclesMission_data();
    void downloadShowsTheVehiclesMission();
    void cleanupTestCase();

private:
    void threeWaypoints(PlanViewPresenter &p)
    {
        // The points are the south-west, north-west and north-east corners of the test field, in
        // this order, so the plan has three rows and two legs. Tests use it both as a plan to
        // store and as the plan on the map that a refused action must leave alone.
        p.setTool(PlanViewPresenter::WaypointTool);
        QVERIFY(p.addWaypoint(kLat, kLon));
        QVERIFY(p.addWaypoint(kLat + kDLat, kLon));
        QVERIFY(p.addWaypoint(kLat + kDLat, kLon + kDLon));
    }
    // Only the survey round trip and the mission download connect to it. Both call openPlanLink
    // themselves, so each can also be run alone.
    FakeVehicle m_vehicle;
};

void TestPlanViewFiles::init()
{
    resetPlanView();
}

void TestPlanViewFiles::surveyRoundTrip()
{
    const QString failure = openPlanLink(m_vehicle);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    PlanViewPresenter p;
    QVERIFY(drawField(p));
    QVariantMap parameters = p.defaultSurveyParameters();
    parameters.insert(QStringLiteral("altitude"), QStringLiteral("35"));
    parameters.insert(QStringLiteral("angle"), QStringLiteral("30"));
    QVERIFY(p.generateSurvey(parameters));
    QVERIFY(p.addRallyPoint(kLat - kDLat, kLon));
    SurveyPatternCreator *creator = SurveyPatternCreator::getInstance();
    // The creator is a single shared object that the later generating, clearing and opening
    // overwrite. The points, kinds, figures and outline are copied here so that the reopened plan
    // is compared with the original and not with itself.
    const QList<QGeoCoordinate> points = creator->surveyWaypointList();
    const QList<int> kinds = creator->coordTypeList();
    const QVariantMap statistics = p.surveyStatistics();
    const QVariantList area = p.surveyArea();
    const QList<QGeoCoordinate> outline = context()->m_pathController.outerFencePath().path();
    QVERIFY(points.size() > 4);
    QVERIFY(QSet<int>(kinds.begin(), kinds.end()).size() > 1); // lanes and turns are told apart

    QString text = p.savePlan(QStringLiteral("Fields"), QStringLiteral("North"));
    QCOMPARE(text, QStringLiteral("Survey plan \"North\" saved in project \"Fields\"."));
    QCOMPARE(p.currentPlan(), QStringLiteral("North"));
    // These files are expected although the plan has no obstacles. Corridor.json is different: it
    // belongs to corridor plans only, and the same check with the opposite result is in
    // generatedPlansComeBack.
    for (const char *name : {"MissionStatistics.json", "Mission.json", "Geofence.json", "DGCAfence.json",
                             "ObsGeofence.json", "RallyPointData.json", "ObstacleAvoidanceData.json"})
        QVERIFY2(QFile::exists(planFolder("Fields", "North") + QLatin1Char('/') + QLatin1String(name)), name);
    QVERIFY(!QFile::exists(planFolder("Fields", "North") + QStringLiteral("/Corridor.json")));

    // Another plan and other defaults in between; opening brings the stored plan back whole.
    p.clearPlan();
    // A default altitude other than the stored 35 and a plan of another type make sure that what
    // is found after opening was read from the files. Had the default stayed at 35, the altitude
    // check below would pass without any reading.
    p.setDefaultAltitude(QStringLiteral("80"));
    threeWaypoints(p);
    text = p.openPlan(QStringLiteral("Fields"), QStringLiteral("North"));
    QCOMPARE(text, QStringLiteral("Survey plan \"North\" opened."));
    QVERIFY(p.surveyGenerated());
    QCOMPARE(p.defaultAltitude(), QStringLiteral("35"));
    const QList<QGeoCoordinate> opened = creator->surveyWaypointList();
    QCOMPARE(opened.size(), points.size());
    // One centimetre allows for the coordinates being rounded on their way through the files.
    // distanceTo ignores altitude, so the heights are checked separately with the upload.
    for (int i = 0; i < points.size(); ++i)
        QVERIFY2(opened.at(i).distanceTo(points.at(i)) < 0.01, qPrintable(QString::number(i)));
    QCOMPARE(creator->coordTypeList(), kinds);
    QCOMPARE(p.surveyStatistics(), statistics);
    const QVariantMap reopened = p.surveyParametersOfPlan();
    // Compared as numbers because the stored text may be formatted differently from the one
    // entered. The altitude is compared as text, since it is shown in the panel in that form.
    for (const char *key : {"frontOverlap", "sideOverlap", "sensorWidth", "focalLength", "imageWidth", "angle", "turnaround"})
        QCOMPARE(reopened.value(QLatin1String(key)).toDouble(), parameters.value(QLatin1String(key)).toDouble());
    QCOMPARE(reopened.value(QStringLiteral("altitude")).toString(), QStringLiteral("35"));
    QCOMPARE(p.surveyArea(), area);
    QCOMPARE(p.rallyPoints().size(), 1);
    QCOMPARE(p.waypointCount(), 2); // the pattern's two ends, as after generating
    QCOMPARE(context()->m_pathController.geoPath().size(), points.size());
    // The direction model holds one entry for each leg, so n points give n - 1 entries.
    QCOMPARE(context()->m_missionDirection.rowCount(), points.size() - 1);
    QCOMPARE(context()->m_pathController.outerFencePath().path().size(), outline.size());

    // The vehicle receives the stored points at the stored altitude.
    QVERIFY(p.canUpload());
    QVERIFY2(p.uploadMission(), qPrintable(p.message()));
    // The upload runs in the event loop, and uploadMission only starts it. The QTRY macro keeps
    // processing events until the flag drops or 15 s have passed; a plain QVERIFY would look
    // before the vehicle has answered.
    QTRY_VERIFY_WITH_TIMEOUT(!p.uploading(), 15000);
    QCOMPARE(p.message(), QStringLiteral("The vehicle accepted the mission."));
    QList<QGeoCoordinate> received;
    for (const mavlink_mission_item_int_t &item : m_vehicle.mission(0)) {
        // Item 0 is the home position and no point of the pattern, although it uses the same
        // command. The integer fields hold degrees times 1e7, so 473970000 reads as 47.397.
        if (item.command == MAV_CMD_NAV_WAYPOINT && item.seq > 0)
            received.append(QGeoCoordinate(item.x / 1e7, item.y / 1e7, item.z));
    }
    QCOMPARE(received.size(), points.size());
    for (int i = 0; i < points.size(); ++i) {
        QVERIFY2(received.at(i).distanceTo(points.at(i)) < 0.05, qPrintable(QString::number(i)));
        QCOMPARE(received.at(i).altitude(), 35.0);
    }
}

void TestPlanViewFiles::waypointPlanReopensWithoutStaleSideFiles()
{
    PlanViewPresenter p;
    threeWaypoints(p);
    QVERIFY(p.setWaypointAltitude(1, QStringLiteral("55")));
    QVERIFY(p.addRallyPoint(kLat - kDLat, kLon));
    // Nothing is stored under this name yet, so there is nothing to replace. The answer depends on
    // both the disk and the plan on the map, and the four questions below go through the
    // combinations.
    QVERIFY(!p.saveReplacesStoredPlan(QStringLiteral("Yard"), QStringLiteral("Loop")));
    QVERIFY(p.savePlan(QStringLiteral("Yard"), QStringLiteral("Loop")).contains(QStringLiteral("saved")));
    // Saving again under the names of the plan on the map replaces nothing else.
    QVERIFY(!p.saveReplacesStoredPlan(QStringLiteral("Yard"), QStringLiteral("Loop")));
    // Saving under another name makes "Spare" the plan on the map. "Loop" is then a different
    // stored plan, and saving over it has to be announced as a replacement.
    QVERIFY(p.savePlan(QStringLiteral("Yard"), QStringLiteral("Spare")).contains(QStringLiteral("saved")));
    QVERIFY(p.saveReplacesStoredPlan(QStringLiteral("Yard"), QStringLiteral("Loop")));
    QVERIFY(p.savePlan(QStringLiteral("Yard"), QStringLiteral("Loop")).contains(QStringLiteral("saved")));
    // The rally point goes and the plan is stored again: it must not come back on opening.
    QVERIFY(p.removeRallyPoint(0));
    // The first save wrote a rally point to the folder. This one has none and must empty or remove
    // what is there, or the old point would return with openPlan.
    QVERIFY(p.savePlan(QStringLiteral("Yard"), QStringLiteral("Loop")).contains(QStringLiteral("saved")));
    const QVariantList rows = p.waypoints();
    p.clearPlan();
    QCOMPARE(p.openPlan(QStringLiteral("Yard"), QStringLiteral("Loop")), QStringLiteral("Waypoint plan \"Loop\" opened."));
    // Type 0 is the waypoint plan. The type is read from the settings, where opening a plan has to
    // set it, because the rest of the station takes the type from there.
    QCOMPARE(SettingsHandler::getInstance()->getMissionPlanType(), 0);
    QVERIFY(!p.surveyGenerated());
    QVERIFY(p.rallyPoints().isEmpty());
    QCOMPARE(p.waypoints().size(), rows.size());
    QCOMPARE(p.waypoints().at(1).toMap().value(QStringLiteral("altitude")).toDouble(), 55.0);
    QCOMPARE(context()->m_pathController.geoPath().size(), 3);
    // An opened waypoint plan is edited as before.
    QVERIFY(p.addWaypoint(kLat, kLon + kDLon));
}

void TestPlanViewFiles::generatedPlansComeBack_data()
{
    QTest::addColumn<int>("planType");
    QTest::newRow("corridor") << 5;
    QTest::newRow("circular") << 6;
}

void TestPlanViewFiles::generatedPlansComeBack()
{
    QFETCH(int, planType);
    PlanViewPresenter p;
    // A reference to the shared list, not a copy: after the plan has been opened it shows the new
    // rows. The row count and the upload rows are therefore copied before anything is cleared.
    MyListModel &list = PlanLists::shared().listModel;
    if (planType == 5) {
        // The plan is built by calling the generator itself rather than the presenter's panel,
        // which patternPanelsComeBack covers. The centre line is an L with its bend at (kLat,
        // kLon), so the corridor has a turn to store.
        CorridorFixture::resetPlan();
        CorridorFixture::setCentreLine({QGeoCoordinate(kLat + 0.002, kLon), QGeoCoordinate(kLat, kLon),
                                        QGeoCoordinate(kLat, kLon + 0.002)});
        // Lanes 20 m apart over a corridor 50 m wide.
        CorridorSurveyPlan::getInstance()->generateSurveyCorridorArea(10, 1, 90, 50, 25, 100, 50, 10, 5472, 3648);
    } else {
        SettingsHandler::getInstance()->setMissionPlanType(6);
        GenerateCircularMission *circle = GenerateCircularMission::getInstance();
        circle->setCenterCoordOfCircle(QGeoCoordinate(kLat, kLon));
        circle->generateCircularPlan(true, 45, 60);
    }
    const int rows = list.getListCount();
    const QList<WaypointData> flown = list.missionUploadRows();
    QVERIFY(rows >= 2);
    QVERIFY(flown.size() >= 4);

    QVERIFY2(p.savePlan(QStringLiteral("Shapes"), QString::number(planType)).contains(QStringLiteral("saved in project")),
             qPrintable(p.message()));
    QCOMPARE(QFile::exists(planFolder("Shapes", QString::number(planType)) + QStringLiteral("/Corridor.json")), planType == 5);
    p.clearPlan();
    // clearPlan is followed by emptying both generators, the corridor's area and the circle's
    // ring. Otherwise points still held in memory could pass for points read from the file.
    CorridorSurveyPlan::getInstance()->setCorridorAreaSurveyPlan({});
    GenerateCircularMission::getInstance()->clearRing();
    // The signal has to come exactly once for an opened plan; a page that reacts to it would
    // otherwise treat one opening as two.
    QSignalSpy opened(&p, &PlanViewPresenter::planOpened);
    QVERIFY2(p.openPlan(QStringLiteral("Shapes"), QString::number(planType)).contains(QStringLiteral("opened")),
             qPrintable(p.message()));
    QCOMPARE(opened.count(), 1);
    QCOMPARE(SettingsHandler::getInstance()->getMissionPlanType(), planType);
    QCOMPARE(list.getListCount(), rows);
    // The vehicle would be sent the same points.
    const QList<WaypointData> again = list.missionUploadRows();
    // The sizes are compared before the loop because it reads both lists with the same index.
    QCOMPARE(again.size(), flown.size());
    for (int i = 0; i < flown.size(); ++i) {
        const QGeoCoordinate a(flown.at(i).getLatitude().toDouble(), flown.at(i).getLongitude().toDouble());
        const QGeoCoordinate b(again.at(i).getLatitude().toDouble(), again.at(i).getLongitude().toDouble());
        QVERIFY2(a.distanceTo(b) < 0.01, qPrintable(QString::number(i)));
        QCOMPARE(again.at(i).getAltitudeInMeters().toDouble(), flown.at(i).getAltitudeInMeters().toDouble());
    }
}

void TestPlanViewFiles::patternPanelsComeBack_data()
{
    QTest::addColumn<int>("planType");
    QTest::newRow("spraying") << 2;
    QTest::newRow("corridor") << 5;
}

// Plans made through the spraying and corridor panels open with their figures and fly the same points.
void TestPlanViewFiles::patternPanelsComeBack()
{
    QFETCH(int, planType);
    PlanViewPresenter p;
    MyListModel &list = PlanLists::shared().listModel;
    // The two lambdas ask the presenter anew on each call, so the same expression serves before
    // clearing, after clearing and after opening.
    auto figures = [&]() { return planType == 2 ? p.sprayingStatistics() : p.corridorStatistics(); };
    auto generated = [&]() { return planType == 2 ? p.sprayingGenerated() : p.corridorGenerated(); };
    if (planType == 2) {
        QVERIFY(drawField(p));
        QVERIFY2(p.generateSpraying(p.defaultSprayingParameters()), qPrintable(p.message()));
    } else {
        QVERIFY(p.addCorridorPoint(kLat + 0.002, kLon));
        QVERIFY(p.addCorridorPoint(kLat, kLon));
        QVERIFY(p.addCorridorPoint(kLat, kLon + 0.002));
        QVERIFY2(p.generateCorridor(p.defaultCorridorParameters()), qPrintable(p.message()));
    }
    QVERIFY(generated());
    const QVariantMap before = figures();
    const QVariantList band = p.corridorBand();
    const QList<WaypointData> flown = list.missionUploadRows();
    QVERIFY(flown.size() >= 4);
    const QString name = QString::number(planType);
    QVERIFY2(p.savePlan(QStringLiteral("Patterns"), name).contains(QStringLiteral("saved in project")), qPrintable(p.message()));

    p.clearPlan();
    // Shows that clearing really removed the pattern. Without this the check after opening could
    // pass on the state left from before.
    QVERIFY(!generated());
    QVERIFY2(p.openPlan(QStringLiteral("Patterns"), name).contains(QStringLiteral("opened")), qPrintable(p.message()));
    QVERIFY(generated());
    // Opening also puts the page back on the right panel. A fresh presenter was not enough to show
    // this for both rows, since spraying and corridor plans share the Survey tool and differ only
    // in the pattern.
    QCOMPARE(p.tool(), int(PlanViewPresenter::SurveyTool));
    QCOMPARE(p.pattern(), int(planType == 2 ? PlanViewPresenter::SprayingPattern : PlanViewPresenter::CorridorPattern));
    QCOMPARE(figures(), before);
    QCOMPARE(p.corridorBand(), band);
    QVERIFY(p.canUpload());
    const QList<WaypointData> again = list.missionUploadRows();
    QCOMPARE(again.size(), flown.size());
    for (int i = 0; i < flown.size(); ++i) {
        const QGeoCoordinate a(flown.at(i).getLatitude().toDouble(), flown.at(i).getLongitude().toDouble());
        const QGeoCoordinate b(again.at(i).getLatitude().toDouble(), again.at(i).getLongitude().toDouble());
        QVERIFY2(a.distanceTo(b) < 0.01, qPrintable(QString::number(i)));
        // The kind of each point is compared as well as its place, because a plan whose positions
        // agree could still have lost the difference between its lanes and its turns.
        QCOMPARE(again.at(i).getCoordType(), flown.at(i).getCoordType());
    }
    if (planType == 5) {
        QCOMPARE(context()->m_pathController.corridorPath().size(), flown.size());
        QCOMPARE(context()->m_missionDirection.rowCount(), flown.size() - 1);
    }
}

void TestPlanViewFiles::obstaclesComeBack()
{
    PlanViewPresenter p;
    threeWaypoints(p);
    // A triangle closed on its first corner: four coordinates for three corners. The reopened ring
    // must have four again, so the closing point is neither dropped nor doubled.
    const QList<QGeoCoordinate> ring{{kLat + 0.0003, kLon + 0.0003}, {kLat + 0.0003, kLon + 0.0006},
                                     {kLat + 0.0006, kLon + 0.0006}, {kLat + 0.0003, kLon + 0.0003}};
    context()->m_obstaclePolygon.setObstacleList({ring});
    QVERIFY(context()->m_mapCircleModel.addMapCircleListModel(QGeoCoordinate(kLat + 0.001, kLon), 15));
    QVERIFY(p.savePlan(QStringLiteral("Obstacles"), QStringLiteral("Trees")).contains(QStringLiteral("saved in project")));
    // "Clear" is stored with the obstacles first and without them a few lines further down. The
    // second save has to get rid of the obstacles the first one left in the folder.
    QVERIFY(p.savePlan(QStringLiteral("Obstacles"), QStringLiteral("Clear")).contains(QStringLiteral("saved in project")));
    // A plan stored without obstacles opens without the ones on the screen.
    context()->m_obstaclePolygon.setObstacleList({});
    context()->m_mapCircleModel.clearMapCircleModel();
    QVERIFY(p.savePlan(QStringLiteral("Obstacles"), QStringLiteral("Clear")).contains(QStringLiteral("saved in project")));

    // The plan with obstacles is opened first so that they are on the screen when "Clear" is
    // opened. In the opposite order the final checks for an empty model would prove nothing.
    QVERIFY(p.openPlan(QStringLiteral("Obstacles"), QStringLiteral("Trees")).contains(QStringLiteral("opened")));
    const QList<QList<QGeoCoordinate>> obstacles = context()->m_obstaclePolygon.obstacleList();
    QCOMPARE(obstacles.size(), 1);
    QCOMPARE(obstacles.first().size(), ring.size());
    for (int i = 0; i < ring.size(); ++i)
        QVERIFY(obstacles.first().at(i).distanceTo(ring.at(i)) < 0.01);
    QCOMPARE(context()->m_mapCircleModel.rowCount(), 1);

    QVERIFY(p.openPlan(QStringLiteral("Obstacles"), QStringLiteral("Clear")).contains(QStringLiteral("opened")));
    QVERIFY(context()->m_obstaclePolygon.obstacleList().isEmpty());
    QCOMPARE(context()->m_mapCircleModel.rowCount(), 0);
}

void TestPlanViewFiles::saveRefusals_data()
{
    QTest::addColumn<QString>("project");
    QTest::addColumn<QString>("plan");
    QTest::addColumn<int>("content"); // 0 nothing, 1 waypoints, 2 an area without its pattern
    QTest::addColumn<QString>("answer");
    const QString badProject = QStringLiteral("A project name cannot be \".\" or \"..\" nor hold \"/\" or \"\\\".");
    const QString badPlan = QStringLiteral("A plan name cannot be \".\" or \"..\" nor hold \"/\" or \"\\\".");
    QTest::newRow("empty project") << QString() << "P" << 1 << "Name the project.";
    QTest::newRow("blank plan") << "Proj" << "  " << 1 << "Name the plan.";
    QTest::newRow("dot project") << "." << "P" << 1 << badProject;
    QTest::newRow("dotdot plan") << "Proj" << ".." << 1 << badPlan;
    // A name that holds a slash would turn into a path of several folders when joined to the
    // project, so it is refused like the dot names. The message differs for project and plan,
    // which shows which of the two was checked.
    QTest::newRow("absolute plan") << "Proj" << "/tmp" << 1 << badPlan;
    QTest::newRow("backslash project") << "a\\b" << "P" << 1 << badProject;
    QTest::newRow("nothing planned") << "Proj" << "P" << 0 << "The plan has no waypoints to save.";
    QTest::newRow("area alone") << "Proj" << "P" << 2 << "Generate the pattern before saving; an area alone is no plan.";
}

void TestPlanViewFiles::saveRefusals()
{
    QFETCH(QString, project);
    QFETCH(QString, plan);
    QFETCH(int, content);
    QFETCH(QString, answer);
    PlanViewPresenter p;
    if (content == 1)
        QVERIFY(p.addWaypoint(kLat, kLon));
    if (content == 2)
        QVERIFY(drawField(p));
    QCOMPARE(p.savePlan(project, plan), answer);
    // A refused save must not leave a folder behind. The second path is where a plan "P" would
    // land with an empty project or with the project ".", the third where it would land without
    // the workspace in front.
    QVERIFY(!QDir(QStringLiteral("VantrelWorkspace/Proj")).exists());
    QVERIFY(!QDir(QStringLiteral("VantrelWorkspace/P")).exists());
    QVERIFY(!QDir(QStringLiteral("P")).exists());
}

void TestPlanViewFiles::unwrittenFilesAreNamed_data()
{
    QTest::addColumn<QString>("blocked");
    QTest::addColumn<QString>("answer");
    // The mission and its statistics are the plan itself: if one of them fails, the answer is "not
    // saved". The rally points and the fence are additions, so for them the plan counts as saved
    // and the text names the file that is lacking.
    QTest::newRow("statistics") << "MissionStatistics.json"
                                << "Could not write \"VantrelWorkspace/Jam/P/MissionStatistics.json\"; the plan was not saved.";
    QTest::newRow("mission") << "Mission.json"
                             << "Could not write \"VantrelWorkspace/Jam/P/Mission.json\"; the plan was not saved.";
    QTest::newRow("rally") << "RallyPointData.json" << "Plan \"P\" saved, but RallyPointData.json could not be written.";
    QTest::newRow("fence") << "Geofence.json" << "Plan \"P\" saved, but Geofence.json could not be written.";
}

void TestPlanViewFiles::unwrittenFilesAreNamed()
{
    QFETCH(QString, blocked);
    QFETCH(QString, answer);
    PlanViewPresenter p;
    threeWaypoints(p);
    QVERIFY(p.savePlan(QStringLiteral("Jam"), QStringLiteral("P")).contains(QStringLiteral("saved in project")));
    // A folder where the file belongs cannot be replaced by the file.
    const QString path = planFolder("Jam", "P") + QLatin1Char('/') + blocked;
    QFile::remove(path);
    // The inner folder makes the blocking folder non-empty. An empty one could be removed or
    // replaced on the way to writing the file, and the expected failure would not occur.
    QVERIFY(QDir().mkpath(path + QStringLiteral("/inside")));
    // Created after the first, successful save, so it records only the answers of the second. The
    // flag is false even where the text says the plan was saved, because one of its files is
    // missing.
    QSignalSpy answers(&p, &PlanViewPresenter::answered);
    QCOMPARE(p.savePlan(QStringLiteral("Jam"), QStringLiteral("P")), answer);
    QCOMPARE(answers.last().at(0).toBool(), false);
    QDir(path).removeRecursively();
    // The whole project goes, so the next data row starts with a save into a new folder and meets
    // only its own blocked file.
    QDir(QStringLiteral("VantrelWorkspace/Jam")).removeRecursively();
}

void TestPlanViewFiles::openRefusals_data()
{
    QTest::addColumn<QString>("plan");
    QTest::addColumn<QByteArray>("mission"); // written as Mission.json unless empty
    QTest::addColumn<QString>("answer");
    QTest::newRow("no such plan") << "Gone" << QByteArray() << "There is no plan \"Gone\" in project \"Shelf\".";
    QTest::newRow("no mission file") << "Bare" << QByteArray() << "Plan \"Bare\" has no mission file.";
    // The part in brackets is the error text of Qt's JSON parser, so the answer tells what is
    // wrong with the file and not only that it is damaged.
    QTest::newRow("damaged") << "Torn" << QByteArray("{\"waypoints\": [") << "The mission file of plan \"Torn\" is damaged (unterminated array).";
    QTest::newRow("no waypoints") << "Hollow" << QByteArray("{\"waypoints\": []}") << "Plan \"Hollow\" holds no waypoints.";
    QTest::newRow("bad name") << ".." << QByteArray() << "Pick a project and a plan to open.";
    QTest::newRow("link out of the workspace") << "Escape" << QByteArray() << "There is no plan \"Escape\" in project \"Shelf\".";
}

void TestPlanViewFiles::openRefusals()
{
    QFETCH(QString, plan);
    QFETCH(QByteArray, mission);
    QFETCH(QString, answer);
    PlanViewPresenter p;
    QVERIFY(QDir().mkpath(planFolder("Shelf", "Bare")));
    QVERIFY(QDir().mkpath(planFolder("Shelf", "Torn")));
    QVERIFY(QDir().mkpath(planFolder("Shelf", "Hollow")));
    // A plan folder elsewhere, linked into the project.
    QVERIFY(QDir().mkpath(QStringLiteral("outside/Plan")));
    // The linked plan is a valid one with a point in it. If it is refused, the reason can only be
    // that its folder lies outside the workspace.
    QVERIFY(writeFileBytes(QStringLiteral("outside/Plan/Mission.json"),
                           "{\"waypoints\": [{\"lat\": 47.39, \"lon\": 8.54, \"alt\": 30, \"speed\": 5}]}"));
    // The result is not checked because QFile::link fails when the link exists already, as it does
    // from the second data row on. The next line follows the link and shows that it leads to a
    // folder in either case.
    QFile::link(QDir::current().absoluteFilePath(QStringLiteral("outside/Plan")), planFolder("Shelf", "Escape"));
    QVERIFY(QFileInfo(planFolder("Shelf", "Escape")).isDir());
    if (!mission.isEmpty())
        QVERIFY(writeFileBytes(planFolder("Shelf", plan) + QStringLiteral("/Mission.json"), mission));
    threeWaypoints(p);
    QCOMPARE(p.openPlan(QStringLiteral("Shelf"), plan), answer);
    // The plan on the screen stays as it was.
    QCOMPARE(p.waypointCount(), 3);
    QCOMPARE(context()->m_pathController.geoPath().size(), 3);
}

void TestPlanViewFiles::planFileFromAnywhereIsCopiedIn()
{
    // A waypoint plan with its fence, stored, then carried off as a plan folder elsewhere.
    PlanViewPresenter p;
    threeWaypoints(p);
    p.setTool(PlanViewPresenter::FenceTool);
    // The four corners go round the field one field width outside it, so all three waypoints lie
    // within the fence and the plan can be stored with it.
    for (const QGeoCoordinate &c : {QGeoCoordinate(kLat - kDLat, kLon - kDLon), QGeoCoordinate(kLat - kDLat, kLon + 2 * kDLon),
                                    QGeoCoordinate(kLat + 2 * kDLat, kLon + 2 * kDLon), QGeoCoordinate(kLat + 2 * kDLat, kLon - kDLon)})
        QVERIFY(p.mapClicked(c.latitude(), c.longitude()));
    QVERIFY2(p.savePlan(QStringLiteral("Carried"), QStringLiteral("North")).contains(QStringLiteral("saved")), qPrintable(p.message()));
    QVERIFY(QDir().mkpath(QStringLiteral("stick/North")));
    // Only these four files are carried off, without planConfiguration.json. QFile::copy does not
    // overwrite, so a target that already exists would fail the check.
    for (const char *name : {"Mission.json", "MissionStatistics.json", "Geofence.json", "RallyPointData.json"})
        QVERIFY(QFile::copy(planFolder("Carried", "North") + QLatin1Char('/') + QLatin1String(name),
                            QStringLiteral("stick/North/") + QLatin1String(name)));
    const QVariantList saved = p.waypoints();
    p.clearPlan();

    // The dialog's answer is a file URL: the folder's files come in as a new plan of the project.
    const QString stick = QFileInfo(QStringLiteral("stick/North/Mission.json")).absoluteFilePath();
    // A file called Mission.json gives its folder's name to the plan, here "North". That name is
    // taken in the project, so a number is added, starting with 2.
    QCOMPARE(p.openPlanFile(fileUrlText(stick)),
             QStringLiteral("\"Mission.json\" copied into project \"Carried\" as plan \"North 2\" and opened."));
    QCOMPARE(p.currentPlan(), QStringLiteral("North 2"));
    QCOMPARE(p.waypointCount(), saved.size());
    for (int i = 0; i < saved.size(); ++i) {
        for (const char *key : {"latitude", "longitude", "altitude", "speed"})
            QCOMPARE(p.waypoints().at(i).toMap().value(QLatin1String(key)).toDouble(),
                     saved.at(i).toMap().value(QLatin1String(key)).toDouble());
    }
    QCOMPARE(p.surveyVertexCount(), 4);
    QVERIFY(p.areaIsFence());
    QVERIFY(QFileInfo::exists(planFolder("Carried", "North 2") + QStringLiteral("/Geofence.json")));
    // The bytes are compared, not just the points: the file is copied as it is and not written
    // anew from the opened plan.
    QCOMPARE(readFileBytes(planFolder("Carried", "North 2") + QStringLiteral("/Mission.json")), readFileBytes(stick));
    // Nothing stored is replaced: the same file again is a third plan.
    QVERIFY(p.openPlanFile(stick).contains(QStringLiteral("as plan \"North 3\"")));
    QVERIFY(QFileInfo::exists(planFolder("Carried", "North") + QStringLiteral("/Mission.json")));

    // A lone mission file is named after itself and brings nothing else along.
    QVERIFY(QFile::copy(stick, QStringLiteral("stick/route.json")));
    QVERIFY(p.openPlanFile(QStringLiteral("stick/route.json")).contains(QStringLiteral("as plan \"route\"")));
    QCOMPARE(p.waypointCount(), 3);
    QCOMPARE(p.surveyVertexCount(), 0);
    // The second file is written by the station for its own list. QDir sorts by name without
    // regard to case by default, so "Mission.json" comes before "planConfiguration.json".
    QCOMPARE(QDir(planFolder("Carried", "route")).entryList({QStringLiteral("*.json")}, QDir::Files),
             QStringList({QStringLiteral("Mission.json"), QStringLiteral("planConfiguration.json")}));

    // A file of a stored plan opens that plan; nothing is copied.
    const int plans = p.planNames(QStringLiteral("Carried")).size();
    QCOMPARE(p.openPlanFile(planFolder("Carried", "North") + QStringLiteral("/Mission.json")),
             QStringLiteral("Waypoint plan \"North\" opened."));
    QCOMPARE(p.planNames(QStringLiteral("Carried")).size(), plans);
}

void TestPlanViewFiles::planFileRefusals_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("content"); // written at `file` unless empty
    QTest::addColumn<QString>("answer");
    // A valid mission of one point. The rows that use it can only be refused for their size, their
    // name or their place, not for their content.
    const QByteArray point = "{\"waypoints\": [{\"lat\": 47.39, \"lon\": 8.54, \"alt\": 30, \"speed\": 5}]}";
    QTest::newRow("no file") << "stick/gone.json" << QByteArray() << "There is no file \"stick/gone.json\".";
    QTest::newRow("no point") << "stick/empty.json" << QByteArray("{\"waypoints\": []}") << "Plan \"empty\" holds no waypoints.";
    // The latitude is a text that looks like a number. It is refused instead of being read as 0,
    // and the answer names the point, counted from 1, and the key.
    QTest::newRow("text for a number") << "stick/text.json" << QByteArray("{\"waypoints\": [{\"lat\": \"47\", \"lon\": 8}]}")
                                       << "Point 1 of plan \"text\" has no number as its \"lat\".";
    QTest::newRow("outside the world") << "stick/far.json" << QByteArray("{\"waypoints\": [{\"lat\": 95, \"lon\": 8}]}")
                                       << "Point 1 of plan \"far\" lies outside the world (latitude, longitude or altitude out of range).";
    // JSON allows blanks in front of the value, so 33 MB of them leave a file that would still
    // parse. Only the limit on the size can refuse it.
    QTest::newRow("too large") << "stick/big.json" << QByteArray(33 * 1024 * 1024, ' ') + point
                               << "The file big.json of plan \"big\" is too large to be a plan (33 MB).";
    // The hex escape takes as many hex digits as follow it. It ends after 01 here because "n" is
    // not one; with a name that goes on with a letter from a to f the character would be a
    // different one.
    QTest::newRow("control character in the name") << QStringLiteral("stick/bad\x01name.json") << point
                                                   << "The file's name cannot name a plan: A plan name cannot be \".\" or "
                                                      "\"..\" nor hold \"/\" or \"\\\".";
    QTest::newRow("in the workspace, in no plan") << "VantrelWorkspace/Carried/loose.json" << point
                                                  << "\"VantrelWorkspace/Carried/loose.json\" lies in the workspace but in no plan of it.";
    // The content is empty, so the test writes nothing at this path and it stays the folder made
    // by mkpath at the start.
    QTest::newRow("a folder") << "stick" << QByteArray() << "\"stick\" cannot be read.";
}

void TestPlanViewFiles::planFileRefusals()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, content);
    QFETCH(QString, answer);
    QVERIFY(QDir().mkpath(QStringLiteral("stick")));
    // The project folder is made but no plan in it, which gives the row for the loose file a place
    // inside the workspace that belongs to no plan.
    QVERIFY(QDir().mkpath(QStringLiteral("VantrelWorkspace/Carried")));
    if (!content.isEmpty())
        QVERIFY(writeFileBytes(file, content));
    PlanViewPresenter p;
    threeWaypoints(p);
    QCOMPARE(p.openPlanFile(file), answer);
    // The plan on the map stays, and no plan was made for the file.
    QCOMPARE(p.waypointCount(), 3);
    QVERIFY(!QFileInfo::exists(ProjectStructure::workspaceRoot() + QStringLiteral("/Imported plans")));
}

void TestPlanViewFiles::projectBrowserListsNewestFirst()
{
    PlanViewPresenter p;
    threeWaypoints(p);
    // The order of saving differs from the expected order of the list and from its reverse, and so
    // does the order of the alphabet. The list can therefore only be right by using the creation
    // times written below.
    for (const char *plan : {"Old", "Newest", "Middle"})
        QVERIFY(p.savePlan(QStringLiteral("Farm"), QLatin1String(plan)).contains(QStringLiteral("saved")));
    QVERIFY(p.savePlan(QStringLiteral("Dairy"), QStringLiteral("Only")).contains(QStringLiteral("saved")));
    // Creation times a minute apart, written as the workspace writes them.
    const QMap<QString, QString> created{{QStringLiteral("Old"), QStringLiteral("Mar 01, 2026  9:05 am")},
                                         {QStringLiteral("Middle"), QStringLiteral("Mar 01, 2026  9:06 am")},
                                         {QStringLiteral("Newest"), QStringLiteral("Nov 30, 2026  1:00 pm")}};
    for (auto it = created.cbegin(); it != created.cend(); ++it) {
        const QString file = planFolder("Farm", it.key()) + QStringLiteral("/planConfiguration.json");
        // Qt's JSON objects and arrays are values: changing `details` changes only a copy. It has
        // to be put back into the array and the array back into the root before the document is
        // written, or the file would stay as it was.
        QJsonObject root = QJsonDocument::fromJson(readFileBytes(file)).object();
        QJsonArray records = root.value(QStringLiteral("projectDetails")).toArray();
        QJsonObject details = records.at(0).toObject();
        QVERIFY2(!details.isEmpty(), qPrintable(file));
        details.insert(QStringLiteral("dateTime"), it.value());
        records.replace(0, details);
        root.insert(QStringLiteral("projectDetails"), records);
        QVERIFY(writeFileBytes(file, QJsonDocument(root).toJson()));
    }
    // A plan folder that was never saved does not show and does not stay.
    QVERIFY(QDir().mkpath(planFolder("Farm", "Unsaved")));

    // Asking for the list also tidies up: the folder made above holds no saved plan, and it is
    // gone after this call, as the check below shows. The list has to be fetched before that
    // check.
    const QVariantList projects = p.projectList();
    QStringList names;
    for (const QVariant &project : projects)
        names << project.toMap().value(QStringLiteral("name")).toString();
    // Both names are required here, because the loop below checks the counts only if it comes
    // across "Farm" and would pass silently without it.
    QVERIFY2(names.contains(QStringLiteral("Dairy")) && names.contains(QStringLiteral("Farm")), qPrintable(names.join(',')));
    QVERIFY(!QDir(planFolder("Farm", "Unsaved")).exists());
    for (const QVariant &project : projects) {
        const QVariantMap entry = project.toMap();
        if (entry.value(QStringLiteral("name")).toString() == QLatin1String("Farm")) {
            QCOMPARE(entry.value(QStringLiteral("planned")).toInt(), 3);
            QCOMPARE(entry.value(QStringLiteral("completed")).toInt(), 0);
        }
    }

    const QVariantList plans = p.planList(QStringLiteral("Farm"));
    QStringList order;
    for (const QVariant &plan : plans)
        order << plan.toMap().value(QStringLiteral("name")).toString();
    QCOMPARE(order, (QStringList{QStringLiteral("Newest"), QStringLiteral("Middle"), QStringLiteral("Old")}));
    QCOMPARE(plans.first().toMap().value(QStringLiteral("planType")).toString(), QStringLiteral("Waypoint"));
    QCOMPARE(plans.first().toMap().value(QStringLiteral("created")).toString(), created.value(QStringLiteral("Newest")));
    // An unknown project and a name that leads out of the workspace folder both give an empty
    // list, so a caller needs no separate error case.
    QVERIFY(p.planList(QStringLiteral("Nowhere")).isEmpty());
    QVERIFY(p.planList(QStringLiteral("..")).isEmpty());

    // Found by a part of the name, in the same order.
    const QVariantList found = p.planList(QStringLiteral("Farm"), QStringLiteral("d"));
    QCOMPARE(found.size(), 2);
    QCOMPARE(found.at(0).toMap().value(QStringLiteral("name")).toString(), QStringLiteral("Middle"));
    QCOMPARE(found.at(1).toMap().value(QStringLiteral("name")).toString(), QStringLiteral("Old"));
    QVERIFY(p.planList(QStringLiteral("Farm"), QStringLiteral("zzz")).isEmpty());

    // Deleting a stored plan; the plan on the map stays.
    QVERIFY(p.deletePlan(QStringLiteral("Farm"), QStringLiteral("Middle")));
    QCOMPARE(p.message(), QStringLiteral("Plan \"Middle\" deleted from project \"Farm\"."));
    QVERIFY(!QDir(planFolder("Farm", "Middle")).exists());
    QCOMPARE(p.planList(QStringLiteral("Farm")).size(), 2);
    QCOMPARE(p.waypointCount(), 3);
    // Deleting the same plan twice is refused with a message instead of being reported as done.
    QVERIFY(!p.deletePlan(QStringLiteral("Farm"), QStringLiteral("Middle")));
    QCOMPARE(p.message(), QStringLiteral("There is no plan \"Middle\" in project \"Farm\"."));
    // Joined to the project folder, ".." is the workspace itself, and deleting it would take all
    // projects along. The last check makes sure that the project is still there.
    QVERIFY(!p.deletePlan(QStringLiteral("Farm"), QStringLiteral("..")));
    QVERIFY(QDir(QStringLiteral("VantrelWorkspace/Farm")).exists());
}

void TestPlanViewFiles::planListReadsNoOversizeFile_data()
{
    // Each file padded past the plan-file bound with blanks, so it would still parse, with what
    // the list would show of it when read.
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("shownWhenRead");
    // What the list falls back to when the file is not read. An empty `shownWhenRead` means that
    // the value varies, and the test then only asks for some text other than the fallback.
    QTest::addColumn<QString>("shown");
    QTest::newRow("mission") << "Mission.json" << "duration" << QString() << "0 Minutes Approx";
    QTest::newRow("statistics") << "MissionStatistics.json" << "planType" << "Waypoint" << "Waypoint";
    QTest::newRow("configuration") << "planConfiguration.json" << "created" << QString() << QString();
}

void TestPlanViewFiles::planListReadsNoOversizeFile()
{
    QFETCH(QString, file);
    QFETCH(QString, key);
    QFETCH(QString, shownWhenRead);
    QFETCH(QString, shown);
    PlanViewPresenter p;
    threeWaypoints(p);
    QVERIFY(p.savePlan(QStringLiteral("Bulk"), QStringLiteral("Big")).contains(QStringLiteral("saved")));
    const QString path = planFolder("Bulk", "Big") + QLatin1Char('/') + file;
    // Returns an empty map unless the project holds exactly one plan, so a plan missing from the
    // list makes the comparisons fail instead of reading past the end.
    auto entry = [&] {
        const QVariantList plans = p.planList(QStringLiteral("Bulk"));
        return plans.size() == 1 ? plans.first().toMap() : QVariantMap();
    };
    // Read as it stands, the file shows in the entry.
    const QString read = entry().value(key).toString();
    if (shownWhenRead.isEmpty())
        QVERIFY2(!read.isEmpty() && read != shown, qPrintable(read));
    else
        QCOMPARE(read, shownWhenRead);
    QByteArray bytes = readFileBytes(path);
    QVERIFY(!bytes.isEmpty());
    // The blanks go in right after the opening brace, where JSON allows them. The next line shows
    // that the file still parses, so a missing value can only be due to its size.
    bytes.insert(1, QByteArray(33 * 1024 * 1024, ' '));
    QVERIFY(QJsonDocument::fromJson(bytes).isObject());
    // A plan type that is not read is shown as "Waypoint", the same as what the file says, so that
    // row alone would prove nothing. With the number changed to 1 the entry would show another
    // type if the file were read. The replacement matches the exact text, including the blank
    // after the colon.
    if (file == QLatin1String("MissionStatistics.json")) // a survey plan, if it were read
        bytes.replace("\"missionType\": 0", "\"missionType\": 1");
    QVERIFY(writeFileBytes(path, bytes));
    // Too large to be a plan: listed (its folder is a saved plan), but not read.
    const QVariantMap big = entry();
    QCOMPARE(big.value(QStringLiteral("name")).toString(), QStringLiteral("Big"));
    QCOMPARE(big.value(key).toString(), shown);
    if (file == QLatin1String("Mission.json"))
        QVERIFY(p.openPlan(QStringLiteral("Bulk"), QStringLiteral("Big")).contains(QStringLiteral("too large")));
    // The lambda expects a single plan in the project, and the padded file should not be there
    // when the next row makes its first save.
    QDir(QStringLiteral("VantrelWorkspace/Bulk")).removeRecursively();
}

void TestPlanViewFiles::kmlImportRefusals_data()
{
    QTest::addColumn<QByteArray>("content"); // empty: no file at all
    QTest::addColumn<bool>("asArea");
    QTest::addColumn<QString>("answer");
    QTest::newRow("missing") << QByteArray() << false << "There is no file \"in.kml\".";
    QTest::newRow("not xml") << QByteArray("lat,lon\n1,2\n") << false << "\"in.kml\" is not a KML file: it does not read as XML.";
    QTest::newRow("other xml") << QByteArray("<gpx><trk/></gpx>") << false << "\"in.kml\" is not a KML file.";
    QTest::newRow("nothing to fly") << kml(QStringLiteral("<Placemark><Point><coordinates>8.5,47.3,0</coordinates></Point></Placemark>"))
                                    << false << "\"in.kml\" holds no path or polygon to fly.";
    QTest::newRow("one point") << kml(lineString(QStringLiteral("8.5450,47.3970,20"))) << false
                               << "The path in \"in.kml\" has fewer than 2 points.";
    // The second tuple has a latitude of 95, beyond the pole. One such position refuses the whole
    // file; the valid first point is not imported alone.
    QTest::newRow("off the map") << kml(lineString(QStringLiteral("8.5450,47.3970,20 8.5,95.0,20"))) << false
                                 << "\"in.kml\" holds a position that is not on the map.";
    // The line has two different ends. A line that closes on its first point does count as an
    // area, as kmlAreaFromALineAndHoles shows.
    QTest::newRow("path as area") << kml(lineString(QStringLiteral("8.5450,47.3970,20 8.546,47.398,20"))) << true
                                  << "\"in.kml\" holds no polygon for a survey area.";
    // Three tuples, of which the last repeats the first, leave two corners. The closing point must
    // not be counted, or this ring would pass the limit of 3.
    QTest::newRow("small polygon") << kml(polygon(QStringLiteral("8.5450,47.3970 8.546,47.398 8.5450,47.3970"))) << true
                                   << "The polygon in \"in.kml\" has fewer than 3 corners.";
}

void TestPlanViewFiles::kmlImportRefusals()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, asArea);
    QFETCH(QString, answer);
    // The rows share one file name, so a file left by an earlier row has to go before the row that
    // expects none.
    QFile::remove(QStringLiteral("in.kml"));
    if (!content.isEmpty())
        QVERIFY(writeFileBytes(QStringLiteral("in.kml"), content));
    PlanViewPresenter p;
    threeWaypoints(p);
    QVERIFY(!p.importKml(QStringLiteral("in.kml"), asArea));
    QCOMPARE(p.message(), answer);
    // The three waypoints are still there and no corner was added, so the file is judged
    // completely before the plan on the map is touched.
    QCOMPARE(p.waypointCount(), 3);
    QCOMPARE(p.surveyVertexCount(), 0);
}

void TestPlanViewFiles::kmlPathBecomesTheWaypoints()
{
    // The tuples are separated by a line break with a tab and by a blank, as both occur in KML.
    // The second height is 0 and stands for none, so that point gets the default of 30 m, while 25
    // and 40 are kept.
    QVERIFY(writeFileBytes(QStringLiteral("route.kml"),
                           kml(lineString(QStringLiteral("8.5450,47.3970,25\n\t8.5460,47.3980,0 8.5470,47.3975,40")))));
    PlanViewPresenter p;
    threeWaypoints(p);
    // The file is given as a URL here and as a plain name in the other tests; both forms have to
    // work. The message shows only the name of the file, without its folder.
    const QString url = QUrl::fromLocalFile(QDir::current().absoluteFilePath(QStringLiteral("route.kml"))).toString();
    QVERIFY2(p.importKml(url, false), qPrintable(p.message()));
    QCOMPARE(p.message(), QStringLiteral("3 waypoints imported from \"route.kml\"; 1 without a height fly at 30 m."));
    // Type 4 is a plan imported from KML. It is edited in rows like a waypoint plan but saved
    // under its own name, as the text of savePlan below shows.
    QCOMPARE(SettingsHandler::getInstance()->getMissionPlanType(), 4);
    const QVariantList rows = p.waypoints();
    QCOMPARE(rows.size(), 3);
    QCOMPARE(rows.at(0).toMap().value(QStringLiteral("altitude")).toDouble(), 25.0);
    QCOMPARE(rows.at(1).toMap().value(QStringLiteral("altitude")).toDouble(), 30.0);
    QCOMPARE(rows.at(2).toMap().value(QStringLiteral("altitude")).toDouble(), 40.0);
    QCOMPARE(rows.at(2).toMap().value(QStringLiteral("longitude")).toDouble(), 8.5470);
    QCOMPARE(p.defaultAltitude(), QStringLiteral("30"));
    QCOMPARE(SettingsHandler::getInstance()->getFlightAltitude(), 30.0);
    QCOMPARE(context()->m_pathController.geoPath().size(), 3);
    QCOMPARE(context()->m_missionDirection.rowCount(), 2);
    QVERIFY(p.canUpload());
    // Stored and opened, a KML plan comes back as a waypoint plan of the same rows.
    QVERIFY(p.savePlan(QStringLiteral("Imports"), QStringLiteral("Route")).contains(QStringLiteral("KML plan")));
    p.clearPlan();
    QVERIFY(p.openPlan(QStringLiteral("Imports"), QStringLiteral("Route")).contains(QStringLiteral("opened")));
    QCOMPARE(p.waypoints().size(), 3);
    QCOMPARE(p.waypoints().at(2).toMap().value(QStringLiteral("altitude")).toDouble(), 40.0);
}

void TestPlanViewFiles::kmlPolygonBecomesTheSurveyArea()
{
    QVERIFY(writeFileBytes(QStringLiteral("field.kml"), kml(polygon(fieldRing()))));
    PlanViewPresenter p;
    threeWaypoints(p);
    QVERIFY2(p.importKml(QStringLiteral("field.kml"), true), qPrintable(p.message()));
    QCOMPARE(p.message(), QStringLiteral("Survey area of 4 corners imported from \"field.kml\"."));
    // The three waypoints had to go: an area next to waypoints would be their fence, and
    // generateSurvey would refuse it.
    QCOMPARE(p.waypointCount(), 0);
    QCOMPARE(p.surveyVertexCount(), 4);
    QCOMPARE(p.tool(), int(PlanViewPresenter::SurveyTool));
    QVERIFY(p.generateSurvey(p.defaultSurveyParameters()));
    // The same polygon read as a path flies its ring.
    QVERIFY(p.importKml(QStringLiteral("field.kml"), false));
    // As a path the ring keeps its closing tuple, so the four corners give five waypoints and the
    // flight ends where it began.
    QCOMPARE(p.waypointCount(), 5);
}

void TestPlanViewFiles::kmlAreaFromALineAndHoles_data()
{
    QTest::addColumn<QString>("placemark");
    QTest::addColumn<bool>("asArea");
    QTest::addColumn<int>("obstacles");
    QTest::addColumn<QString>("answer");
    // Small squares along the field's diagonal, closed on their first corner.
    auto holes = [](int count) {
        QString inner;
        for (int i = 0; i < count; ++i) {
            // The squares start at 0.1, 0.24, 0.38 and so on of the field's sides, and each is
            // 0.05 wide. They do not touch each other, and even the sixth, from 0.80 to 0.85, lies
            // inside the field.
            const double lat = kLat + kDLat * (0.1 + 0.14 * i), lon = kLon + kDLon * (0.1 + 0.14 * i);
            const double dLat = kDLat * 0.05, dLon = kDLon * 0.05;
            auto t = [](double a, double o) { return QStringLiteral("%1,%2,0").arg(o, 0, 'f', 7).arg(a, 0, 'f', 7); };
            inner += QStringLiteral("<innerBoundaryIs><LinearRing><coordinates>")
                     + QStringList{t(lat, lon), t(lat + dLat, lon), t(lat + dLat, lon + dLon), t(lat, lon + dLon), t(lat, lon)}
                           .join(QLatin1Char(' '))
                     + QStringLiteral("</coordinates></LinearRing></innerBoundaryIs>");
        }
        return QStringLiteral("<Placemark><Polygon><outerBoundaryIs><LinearRing><coordinates>") + fieldRing()
               + QStringLiteral("</coordinates></LinearRing></outerBoundaryIs>") + inner
               + QStringLiteral("</Polygon></Placemark>");
    };
    QTest::newRow("closed line as area") << lineString(fieldRing()) << true << 0
                                         << "Survey area of 4 corners imported from \"field.kml\".";
    QTest::newRow("two holes") << holes(2) << true << 2
                               << "Survey area of 4 corners imported from \"field.kml\". Its 2 holes are obstacles.";
    QTest::newRow("one hole") << holes(1) << true << 1
                              << "Survey area of 4 corners imported from \"field.kml\". Its hole is an obstacle.";
    // Six holes against a limit of five obstacles: the import still succeeds, keeps five and says
    // how many it left out.
    QTest::newRow("six holes") << holes(6) << true << 5
                               << "Survey area of 4 corners imported from \"field.kml\". Its 5 holes are obstacles. "
                                  "1 hole was left out: at most 5 obstacles can be drawn.";
    QTest::newRow("holes of a path") << holes(2) << false << 0
                                     << "5 waypoints imported from \"field.kml\"; 5 without a height fly at 30 m. "
                                        "A path has no holes: 2 holes were left out.";
    // A closed line loses its closing tuple even when read as a path and gives 4 points, while a
    // polygon's ring read as a path gives 5. The text stops in the middle of the message because
    // the test compares only its beginning.
    QTest::newRow("closed line as path") << lineString(fieldRing()) << false << 0
                                         << "4 waypoints imported from \"field.kml\"; 4 without";
}

void TestPlanViewFiles::kmlAreaFromALineAndHoles()
{
    QFETCH(QString, placemark);
    QFETCH(bool, asArea);
    QFETCH(int, obstacles);
    QFETCH(QString, answer);
    QVERIFY(writeFileBytes(QStringLiteral("field.kml"), kml(placemark)));
    PlanViewPresenter p;
    // Obstacles already on the map would be added to the count, so it has to start from none for
    // the number of holes to be right.
    MainWindowGlobalContext::getInstance()->m_obstaclePolygon.clearObstacleData();
    QVERIFY2(p.importKml(QStringLiteral("field.kml"), asArea), qPrintable(p.message()));
    QVERIFY2(p.message().startsWith(answer), qPrintable(p.message()));
    QCOMPARE(MainWindowGlobalContext::getInstance()->m_obstaclePolygon.getObstacleCount(), obstacles);
    if (!asArea)
        return;
    QCOMPARE(p.surveyVertexCount(), 4);
    // The lanes go round the holes: no plan point inside one.
    QVERIFY(p.generateSurvey(p.defaultSurveyParameters()));
    // The outer loop runs once for each hole taken over, so the row without holes checks nothing
    // here. Each point of the generated pattern is tested against each hole.
    for (const QList<QGeoCoordinate> &ring : MainWindowGlobalContext::getInstance()->m_obstaclePolygon.obstacleList()) {
        const EvenOddPolygon hole(ring);
        for (const QGeoCoordinate &c : SurveyPatternCreator::getInstance()->surveyWaypointList())
            QVERIFY(!hole.contains(c));
    }
}

void TestPlanViewFiles::kmlExportWritesEveryFlownPoint()
{
    PlanViewPresenter p;
    QVERIFY(drawField(p));
    QVERIFY(p.generateSurvey(p.defaultSurveyParameters()));
    const QList<QGeoCoordinate> points = SurveyPatternCreator::getInstance()->surveyWaypointList();
    // The name has no ending, and the message shows that ".kml" was added to it.
    QVERIFY2(p.exportKml(QStringLiteral("out")), qPrintable(p.message()));
    QCOMPARE(p.message(), QStringLiteral("Mission of %1 points written to \"out.kml\".").arg(points.size()));
    // Read back through the import: the path holds every point of the pattern.
    QVERIFY2(p.importKml(QStringLiteral("out.kml"), false), qPrintable(p.message()));
    const QVariantList rows = p.waypoints();
    // waypointCount is 2 for a generated pattern, its two ends. An export that went by those rows
    // would come back with 2 points instead of the full number.
    QCOMPARE(rows.size(), points.size());
    for (int i = 0; i < points.size(); ++i) {
        const QVariantMap row = rows.at(i).toMap();
        const QGeoCoordinate c(row.value(QStringLiteral("latitude")).toDouble(), row.value(QStringLiteral("longitude")).toDouble());
        QVERIFY2(c.distanceTo(points.at(i)) < 0.05, qPrintable(QString::number(i)));
    }
}

void TestPlanViewFiles::kmlExportRefusals_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("withPlan");
    QTest::addColumn<QString>("answer");
    QTest::newRow("no file") << "" << true << "Choose where to write the KML file.";
    // The %1 stands for the working directory, which is known only at run time. The test fills it
    // in before comparing, and leaves the answers without a placeholder unchanged.
    QTest::newRow("missing folder") << "nowhere/plan.kml" << true << "The folder \"%1/nowhere\" does not exist.";
    QTest::newRow("a folder") << "box.kml" << true << "\"box.kml\" is a folder.";
    QTest::newRow("empty plan") << "plan.kml" << false << "The plan has no points to export.";
}

void TestPlanViewFiles::kmlExportRefusals()
{
    QFETCH(QString, file);
    QFETCH(bool, withPlan);
    QFETCH(QString, answer);
    // A folder with the ending of a KML file, made for each row although only one needs it. mkpath
    // also succeeds when the folder exists.
    QVERIFY(QDir().mkpath(QStringLiteral("box.kml")));
    PlanViewPresenter p;
    if (withPlan)
        threeWaypoints(p);
    QVERIFY(!p.exportKml(file));
    QCOMPARE(p.message(), answer.contains(QStringLiteral("%1")) ? answer.arg(QDir::currentPath()) : answer);
    QVERIFY(!QFile::exists(QStringLiteral("plan.kml")));
}

void TestPlanViewFiles::savedPlanExportsIntoItsFolder()
{
    PlanViewPresenter p;
    threeWaypoints(p);
    QVERIFY(p.savePlan(QStringLiteral("Export"), QStringLiteral("Lap")).contains(QStringLiteral("saved")));
    // Another plan is being edited while the stored one is exported: its point kinds stay.
    p.clearPlan();
    QVERIFY(drawField(p));
    QVERIFY(p.generateSurvey(p.defaultSurveyParameters()));
    // Exporting a stored plan has to read it while another one is open. The kinds of the points
    // and the current plan name are kept in shared objects, so both are noted here and must be the
    // same afterwards.
    const QList<int> kinds = SurveyPatternCreator::getInstance()->coordTypeList();
    const QString before = SelectPlanBackend::getInstance()->getPlanName();
    QVERIFY2(p.exportPlanKml(QStringLiteral("Export"), QStringLiteral("Lap")), qPrintable(p.message()));
    const QString kmlFile = planFolder("Export", "Lap") + QStringLiteral("/Lap.kml");
    QCOMPARE(p.message(), QStringLiteral("Your kml file is saved at location : ") + kmlFile);
    const QByteArray written = readFileBytes(kmlFile);
    QVERIFY(written.contains("Flight Path"));
    QCOMPARE(SurveyPatternCreator::getInstance()->coordTypeList(), kinds);
    QCOMPARE(SelectPlanBackend::getInstance()->getPlanName(), before);
    QVERIFY(p.importKml(kmlFile, false));
    // Reading the export back gives the three rows of the stored plan and not the points of the
    // survey that was on the map.
    QCOMPARE(p.waypointCount(), 3);
    QVERIFY(!p.exportPlanKml(QStringLiteral("Export"), QStringLiteral("Missing")));
    QCOMPARE(p.message(), QStringLiteral("There is no plan \"Missing\" in project \"Export\"."));
}

void TestPlanViewFiles::downloadNeedsALink()
{
    // With the link open the refusal cannot occur, so the test is skipped and not failed.
    if (MySerialPort::getInstance()->isLinkOpen())
        QSKIP("the link is open already");
    PlanViewPresenter p;
    threeWaypoints(p);
    QVERIFY(!p.downloadMission());
    QCOMPARE(p.message(), QStringLiteral("Connect to the vehicle before downloading."));
    QCOMPARE(p.waypointCount(), 3);
    QVERIFY(!p.downloading());
}

void TestPlanViewFiles::downloadShowsTheVehiclesMission_data()
{
    QTest::addColumn<QString>("distance");
    QTest::addColumn<double>("toMeters");
    QTest::newRow("metres") << "Meters" << 1.0;
    // A foot is 0.3048 m. An altitude of 20 m must therefore be shown as about 65.617 in this row
    // and as 20 in the other.
    QTest::newRow("feet") << "Feets" << 0.3048;
}

void TestPlanViewFiles::downloadShowsTheVehiclesMission()
{
    QFETCH(QString, distance);
    QFETCH(double, toMeters);
    useDisplayUnits(distance, QStringLiteral("Meters/Seconds"));
    const QString failure = openPlanLink(m_vehicle);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    const QList<QGeoCoordinate> held{{kLat + 0.001, kLon}, {kLat + 0.001, kLon + 0.002}, {kLat, kLon + 0.002},
                                     {kLat - 0.0005, kLon + 0.001}};
    // Item 0 is the home position, which the download must not count as a waypoint: five items are
    // held and four rows expected. The rest get the sequence numbers 1 to 4 and the heights 20 to
    // 23, each one different, so rows in the wrong order would be noticed.
    QList<mavlink_mission_item_int_t> items{MavFrames::missionItemInt(0, MAV_CMD_NAV_WAYPOINT, kLat, kLon, 0, MAV_FRAME_GLOBAL_RELATIVE_ALT_INT)};
    for (int i = 0; i < held.size(); ++i)
        items.append(MavFrames::missionItemInt(uint16_t(i + 1), MAV_CMD_NAV_WAYPOINT, held.at(i).latitude(),
                                                held.at(i).longitude(), float(20 + i), MAV_FRAME_GLOBAL_RELATIVE_ALT_INT));
    m_vehicle.setMission(items);

    PlanViewPresenter p;
    threeWaypoints(p);
    QVERIFY(p.downloadReplacesPlan());
    QSignalSpy progress(&p, &PlanViewPresenter::downloadChanged);
    QVERIFY2(p.downloadMission(), qPrintable(p.message()));
    QVERIFY(p.downloading());
    // No events have been processed since the first call, so the first download is certainly still
    // running when the second is asked for.
    QVERIFY(!p.downloadMission());
    QCOMPARE(p.message(), QStringLiteral("A download is already running."));
    QTRY_VERIFY_WITH_TIMEOUT(!p.downloading(), 15000);
    QCOMPARE(p.message(), QStringLiteral("Downloaded 4 waypoints from the vehicle."));
    QCOMPARE(p.downloadProgress(), 1.0);
    QVERIFY(progress.count() >= 4); // the bar moved with the items
    const QVariantList rows = p.waypoints();
    QCOMPARE(rows.size(), held.size());
    for (int i = 0; i < held.size(); ++i) {
        const QVariantMap row = rows.at(i).toMap();
        QVERIFY(qAbs(row.value(QStringLiteral("latitude")).toDouble() - held.at(i).latitude()) < 1e-6);
        QVERIFY(qAbs(row.value(QStringLiteral("longitude")).toDouble() - held.at(i).longitude()) < 1e-6);
        // The vehicle's metres, shown in the display unit; they fly as the vehicle held them.
        QVERIFY(qAbs(row.value(QStringLiteral("altitude")).toDouble() * toMeters - (20.0 + i)) < 1e-4);
        // The row keeps the height in metres next to the displayed one, and it is compared
        // exactly. Going to feet and back would leave a rounding error that an upload would then
        // send to the vehicle.
        QCOMPARE(PlanRows::current()->row(i).altitudeMeters(), 20.0 + i);
    }
    QCOMPARE(context()->m_pathController.geoPath().size(), held.size());
    QCOMPARE(context()->m_missionDirection.rowCount(), held.size() - 1);

    // A vehicle without a mission leaves an empty plan and says so.
    m_vehicle.setMission({});
    // The old rows are still on the map while this runs, yet an upload is refused, because it
    // could send a plan that the download is about to replace.
    QVERIFY(p.downloadMission());
    QVERIFY(!p.canUpload());
    QVERIFY(!p.uploadMission());
    QCOMPARE(p.message(), QStringLiteral("Wait until the download has ended."));
    QTRY_VERIFY_WITH_TIMEOUT(!p.downloading(), 15000);
    QCOMPARE(p.message(), QStringLiteral("The vehicle holds no mission waypoints."));
    // The four rows of the first download are gone as well: an empty answer replaces the plan and
    // does not leave the old one on the map.
    QCOMPARE(p.waypointCount(), 0);
}

void TestPlanViewFiles::cleanupTestCase()
{
    // The station's side is closed before the vehicle is stopped, so the station does not see its
    // peer vanish from an open link.
    MySerialPort::getInstance()->closeSerialPort(0);
    m_vehicle.stop();
}

// Each of the two test sources brings its own main() through this macro, so they have to be built
// as separate programs.
QTEST_GUILESS_MAIN(TestPlanViewFiles)

#include "tst_planviewfiles.moc"
