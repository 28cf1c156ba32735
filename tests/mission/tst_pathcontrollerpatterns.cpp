// Map drawing of generated fences and of opened plans: the geofence ring, the read-only fence,
// the corridor lanes, the obstacle ring and the opened mission points.

#include "app/mainwindowglobalcontext.h"
#include "app/settingshandler.h"
#include "mission/generatecircularmission.h"
#include "mission/filemissionopen.h"
#include "survey/corridorsurveyplan.h"
#include "survey/surveypatterncontroller.h"
#include "survey/surveypatterncreator.h"
#include "surveyfixture.h"

#include <QtTest>

using SurveyFixture::offset;

namespace {
// Checks what PathController holds after a stored plan is opened or a fence is generated. Tests
// put rows or coordinates into shared singletons, call an opening or drawing method on the
// controller, and read the result back from its paths and from the survey, corridor and circular
// generators. The plan type in SettingsHandler decides which of those generators an opened plan
// feeds. The singletons live as long as the program, so state carries over between tests; init()
// restores the plan type and the fence rows, and a test has to set up the rest itself.
const QGeoCoordinate kCentre(12.97, 77.59);

PathController &paths()
{
    return MainWindowGlobalContext::getInstance()->m_pathController;
}

// Rows hold coordinates as text. Fifteen decimals keep the round trip through text well inside the
// 1e-12 degree tolerance of same(); the default six decimals would not.
GeofenceData fenceRow(const QGeoCoordinate &c)
{
    GeofenceData row;
    row.setLatitude(QString::number(c.latitude(), 'f', 15));
    row.setLongitude(QString::number(c.longitude(), 'f', 15));
    return row;
}

WaypointData waypointRow(const QGeoCoordinate &c)
{
    WaypointData row;
    row.setLatitude(QString::number(c.latitude(), 'f', 15));
    row.setLongitude(QString::number(c.longitude(), 'f', 15));
    return row;
}

// Compares position only and ignores altitude. The tolerance of 1e-12 degrees is about a
// ten-thousandth of a millimetre on the ground. An invalid coordinate holds NaN, which fails both
// comparisons, so it matches nothing.
bool same(const QGeoCoordinate &a, const QGeoCoordinate &b)
{
    return qAbs(a.latitude() - b.latitude()) < 1e-12 && qAbs(a.longitude() - b.longitude()) < 1e-12;
}

// Has to stay below kCentre, because objects at namespace scope in one source file are initialised
// in the order of their definitions. The three points differ, so a check on a single index also
// proves the order.
const QGeoCoordinate kA = offset(kCentre, 0, 0);
const QGeoCoordinate kB = offset(kCentre, 0, 50);
const QGeoCoordinate kC = offset(kCentre, 50, 50);
} // namespace

class TestPathControllerPatterns : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void openedFenceToEdit();
    void openedFenceAsTheReadOnlyFence();
    void openedObstacleFence();
    void openedCorridor();
    void openedMission_data();
    void openedMission();
    void readOnlyFenceByPlanType();
    void generatedRectangularFence();
};

// Runs before each test function and again before each data row. The fence is stored closed: three
// corners give four rows, the last repeating kA. Paths drawn by an earlier test are not cleared
// here.
void TestPathControllerPatterns::init()
{
    SettingsHandler::getInstance()->setMissionPlanType(1);
    FileMissionOpen *open = FileMissionOpen::getInstance();
    open->m_geofenceVertices = {fenceRow(kA), fenceRow(kB), fenceRow(kC), fenceRow(kA)};
}

void TestPathControllerPatterns::openedFenceToEdit()
{
    // Two stray points go in first, so a ring of 4 rather than 6 proves that opening replaces the
    // fence being edited instead of adding to it.
    paths().addGeofenceCoordinates(offset(kCentre, -80, 0));
    paths().addGeofenceCoordinates(offset(kCentre, -80, 20));
    paths().openGeofencePathToEdit();
    const QList<QGeoCoordinate> ring = paths().geofencePath().path();
    QCOMPARE(ring.size(), 4);
    QCOMPARE(paths().geofenceRingCount(), 4);
    QVERIFY(same(ring.at(0), kA) && same(ring.at(1), kB) && same(ring.at(2), kC) && same(ring.at(3), kA));
    // Opening for editing must leave the read-only fence undrawn. Qt Test runs slots in
    // declaration order, so no earlier test here has filled that path.
    QVERIFY(paths().dgcaPath().path().isEmpty());
    // A stored list of one entry draws nothing.
    FileMissionOpen::getInstance()->m_geofenceVertices = {fenceRow(kA)};
    paths().openGeofencePathToEdit();
    QVERIFY(paths().geofencePath().path().isEmpty());
}

void TestPathControllerPatterns::openedFenceAsTheReadOnlyFence()
{
    // The spy counts only signals sent after it is built, so it has to exist before the fence is
    // opened.
    QSignalSpy notified(&paths(), &PathController::dgcaGeopathChanged);
    paths().openGeofencePath();
    const QList<QGeoCoordinate> drawn = paths().dgcaPath().path();
    QCOMPARE(drawn.size(), 4);
    QVERIFY(same(drawn.at(2), kC) && same(drawn.at(3), kA));
    // A lower bound of one signal per drawn point; further notifications are allowed.
    QVERIFY(notified.count() >= 4);
    // Opening the read-only fence also hands the ring to the survey controller as its boundary,
    // with the closing kA kept.
    const QList<QGeoCoordinate> bound = SurveyPatternController::getInstance()->offsetPolygonList();
    QCOMPARE(bound.size(), 4);
    QVERIFY(same(bound.last(), kA));
}

void TestPathControllerPatterns::openedObstacleFence()
{
    FileMissionOpen *open = FileMissionOpen::getInstance();
    open->m_obsGeofenceVertices = {fenceRow(kA), fenceRow(kB), fenceRow(kC), fenceRow(kA)};
    paths().openObsFencePathToEdit();
    QCOMPARE(paths().obstacleRingCount(), 4);
    QCOMPARE(paths().obstaclePath().path().size(), 4);
    // With the source rows gone, opening again must empty the path and not keep the four points
    // drawn before.
    open->m_obsGeofenceVertices.clear();
    paths().openObsFencePathToEdit();
    QVERIFY(paths().obstaclePath().path().isEmpty());
}

void TestPathControllerPatterns::openedCorridor()
{
    FileMissionOpen::getInstance()->m_corridorItems = {waypointRow(kA), waypointRow(kB), waypointRow(kC)};
    CorridorSurveyPlan *corridor = CorridorSurveyPlan::getInstance();
    // Seeds one lane point so that the emptiness check below proves a clearing. init() has left
    // the plan type at 1.
    corridor->setCorridorAreaSurveyPlan({kA});
    // Any other plan type only empties the corridor lanes.
    paths().openCorridorPath();
    QVERIFY(corridor->corridorAreaSurveyPlan().isEmpty());
    QVERIFY(paths().corridorPath().path().isEmpty());
    SettingsHandler::getInstance()->setMissionPlanType(5);
    paths().openCorridorPath();
    QCOMPARE(corridor->corridorAreaSurveyPlan().size(), 3);
    QCOMPARE(paths().corridorPath().path().size(), 3);
    // Directions belong to the legs between points, so three points give two rows: kA to kB and kB
    // to kC.
    QCOMPARE(MainWindowGlobalContext::getInstance()->m_missionDirection.rowCount(), 2);
}

void TestPathControllerPatterns::openedMission_data()
{
    QTest::addColumn<int>("planType");
    QTest::addColumn<int>("surveyPoints");
    QTest::addColumn<int>("ringPoints");
    // Types 1 and 2 refill the survey list, type 6 fills the circular ring, and type 0 fills
    // neither. The last row runs after the circular one, so its expected 0 also shows that the
    // earlier ring does not linger.
    QTest::newRow("survey") << 1 << 3 << 0;
    QTest::newRow("spraying") << 2 << 3 << 0;
    QTest::newRow("circular") << 6 << 0 << 3;
    QTest::newRow("waypoints") << 0 << 0 << 0;
}

void TestPathControllerPatterns::openedMission()
{
    QFETCH(int, planType);
    QFETCH(int, surveyPoints);
    QFETCH(int, ringPoints);
    SettingsHandler::getInstance()->setMissionPlanType(planType);
    // Five copies of kC are recognisably stale: the count matches neither 3 nor 0, and index 1 is
    // not kB.
    SurveyPatternCreator::getInstance()->setSurveyWaypointList({kC, kC, kC, kC, kC});
    // Without this, points from the previous data row could add to the count of 3 expected below.
    paths().clearGeoPath();
    FileMissionOpen::getInstance()->m_missionItems = {waypointRow(kA), waypointRow(kB), waypointRow(kC)};
    paths().addOpenPath();
    QCOMPARE(paths().geoPath().path().size(), 3);
    const QList<QGeoCoordinate> survey = SurveyPatternCreator::getInstance()->surveyWaypointList();
    QCOMPARE(survey.size(), surveyPoints);
    if (surveyPoints)
        QVERIFY(same(survey.at(1), kB));
    QCOMPARE(GenerateCircularMission::getInstance()->ring().size(), ringPoints);
    // The waypoint list takes the opened rows too.
    QVERIFY(PlanLists::shared().listModel.rowCount() > 0);
}

void TestPathControllerPatterns::readOnlyFenceByPlanType()
{
    SurveyFixture::setFence({kA, kB, kC});
    // Both sources hold three points, so the first point tells which was drawn: kB for the offset
    // polygon under type 1, kA for the fence itself under type 0.
    SurveyPatternController::getInstance()->setOffsetPolygonList({kB, kC, kB});
    paths().addDGCAGeoCoordinates();
    QCOMPARE(paths().dgcaFenceCoordinates().size(), 3);
    QVERIFY(same(paths().dgcaPath().path().at(0), kB));
    SettingsHandler::getInstance()->setMissionPlanType(0);
    paths().addDGCAGeoCoordinates();
    // Still three and not six, so the second call replaced the first drawing.
    QCOMPARE(paths().dgcaPath().path().size(), 3);
    QVERIFY(same(paths().dgcaPath().path().at(0), kA));
}

void TestPathControllerPatterns::generatedRectangularFence()
{
    SurveyPatternCreator *creator = SurveyPatternCreator::getInstance();
    // As the checks below read them, the numbers are the distance from kCentre to the first corner
    // (100), then the first side (60) and the second side (80).
    creator->getFenceCoordinates(kCentre, 100, 60, 80);
    const QList<QGeoCoordinate> corners = creator->kmlFenceList();
    // QCOMPARE leaves the function on failure, so the at() calls below stay within range.
    QCOMPARE(corners.size(), 4);
    QVERIFY(qAbs(SurveyFixture::distance(kCentre, corners.at(0)) - 100) < 0.01);
    QVERIFY(qAbs(SurveyFixture::distance(corners.at(0), corners.at(1)) - 60) < 0.01);
    QVERIFY(qAbs(SurveyFixture::distance(corners.at(1), corners.at(2)) - 80) < 0.01);
    paths().drawSurveyPatternGeofence();
    GeoFencePolygon &fence = MainWindowGlobalContext::getInstance()->m_geoFencePolygon;
    QCOMPARE(fence.rowCount(), 4);
    QCOMPARE(fence.rows().at(2).getAltitude(), QStringLiteral("0"));
    // The model keeps one row per corner, while the drawn path has a fifth point that closes the
    // ring.
    QCOMPARE(paths().geofencePath().path().size(), 5);
}

// The .moc include below is needed because the Q_OBJECT class is defined in a .cpp file; without
// it the meta-object code would be missing at link time.
QTEST_MAIN(TestPathControllerPatterns)
#include "tst_pathcontrollerpatterns.moc"
