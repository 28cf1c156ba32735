// The obstacle-avoidance gate for new mission points: containment in a circle, the sampled leg
// from the last waypoint, and what reaches the waypoint list and the mission line.

#include "app/mainwindowglobalcontext.h"
#include "app/settingshandler.h"
#include "fence/mapobstacleavoidancemanager.h"
#include "mission/missionhelper.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

// Feeds candidate mission points to MapObstacleAvoidanceManager and checks three results: the
// returned verdict, the waypoint list and the mission line. The manager, the context, the settings
// and the plan lists are shared instances, so init() empties the lists and the circles around each
// case, and some cases call it again between scenarios. gate() enters through
// checkWaypointsInsideCircle(), whose result tells whether the point itself is acceptable; the leg
// from the last waypoint is judged separately and read through pathResult() or by calling
// checkPathIsInsideCircle() directly. Positions are laid out in metres around kCentre.
const QGeoCoordinate kCentre(12.0, 77.0);

// Bearings are in degrees, 0 for north and 90 for east.
QGeoCoordinate offset(const QGeoCoordinate &from, double metres, double bearing)
{
    return MissionHelper::getInstance()->calcDestinationGeocoordFromHeading(from, metres, bearing);
}

// Lets a case take a radius from the measured distance between two points, so rounding in offset()
// cannot tip a boundary check.
double metresBetween(const QGeoCoordinate &a, const QGeoCoordinate &b)
{
    return MissionHelper::getInstance()->calcDistanceBetweenTwoWaypoint(a, b);
}

// A new point as the plan page hands it on: 30 m, 5 m/s, gimbal 1, 2, 3 degrees, hovering 4 s.
WaypointData point(const QGeoCoordinate &coord)
{
    WaypointData w;
    w.setPosition(coord);
    w.setAltitude(QStringLiteral("30"), Units::Meters);
    w.setSpeed(QStringLiteral("5"), Units::MetersPerSecond);
    w.setGimbalPitchDegrees(1);
    w.setGimbalYawDegrees(2);
    w.setGimbalRollDegrees(3);
    w.setHoverSeconds(4);
    // Photo is set on purpose: the cases that look at added rows expect None, which shows that the
    // gate replaces the action.
    w.setCameraAction(WaypointData::CameraAction::Photo);
    return w;
}

} // namespace

class TestMapObstacleAvoidanceManager : public QObject
{
    Q_OBJECT
private slots:
    void init();
    // Also runs after a failed case, so the shared lists do not carry its points further.
    void cleanup() { init(); }
    void pointInsideACircleIsRefused_data();
    void pointInsideACircleIsRefused();
    void noCircles_data();
    void noCircles();
    void firstPointOutsideCircles();
    void legCrossingACircle_data();
    void legCrossingACircle();
    void longLegCatchesSmallCircle();
    void shortLegIsSampledInTenSteps();
    void legWithoutWaypointsStartsAtZero();
    void collectingHelpersAndCheckbox();

private:
    bool gate(const QGeoCoordinate &coord)
    {
        return m_manager->checkWaypointsInsideCircle(point(coord));
    }
    // Bypasses the gate and puts the point in both the waypoint list and the mission line. The
    // cases count the two separately, so they must start in step.
    void addWaypoint(const QGeoCoordinate &coord)
    {
        PlanLists::shared().listModel.addAsset(coord, "30", "5", "", "0", "0", "0", "0", "0", "0");
        m_context->m_pathController.addGeoCoordinates(coord);
    }

    MainWindowGlobalContext *m_context = MainWindowGlobalContext::getInstance();
    MapObstacleAvoidanceManager *m_manager = MapObstacleAvoidanceManager::getInstance();
};

// Plan type 0 is restored here, so a case that needs another type must set it after any call to
// init(). Nothing is called on m_manager itself.
void TestMapObstacleAvoidanceManager::init()
{
    PlanLists::shared().listModel.clearDataMarkers();
    m_context->m_pathController.clearGeoPath();
    m_context->m_mapCircleModel.clearMapCircleModel();
    SettingsHandler::getInstance()->setMissionPlanType(0);
}

void TestMapObstacleAvoidanceManager::pointInsideACircleIsRefused_data()
{
    QTest::addColumn<QList<QPointF>>("circles"); // (metres east of kCentre, radius)
    QTest::addColumn<double>("pointEast");       // metres east of kCentre
    QTest::addColumn<bool>("accepted");

    QTest::newRow("at the centre") << QList<QPointF>{{0, 50}} << 0.0 << false;
    QTest::newRow("inside") << QList<QPointF>{{0, 50}} << 49.0 << false;
    QTest::newRow("just outside") << QList<QPointF>{{0, 50}} << 50.5 << true;
    QTest::newRow("inside two overlapping") << QList<QPointF>{{0, 50}, {40, 50}} << 20.0 << false;
    // The point is 210 m from the first centre but only 10 m from the second, so checking just the
    // first circle would let it through.
    QTest::newRow("inside the second only") << QList<QPointF>{{0, 50}, {200, 50}} << 210.0 << false;
    QTest::newRow("between two") << QList<QPointF>{{0, 50}, {200, 50}} << 100.0 << true;
    QTest::newRow("radius 0 holds its centre") << QList<QPointF>{{0, 0}} << 0.0 << false;
}

void TestMapObstacleAvoidanceManager::pointInsideACircleIsRefused()
{
    QFETCH(QList<QPointF>, circles);
    QFETCH(double, pointEast);
    QFETCH(bool, accepted);
    for (const QPointF &c : circles) {
        QVERIFY(m_context->m_mapCircleModel.addMapCircleListModel(offset(kCentre, c.x(), 90), c.y()));
    }
    // Supplies a last waypoint away from the circles. It is also the single mission-line point
    // that a refused candidate must leave as it was.
    addWaypoint(offset(kCentre, -500, 0));
    const int rowsBefore = PlanLists::shared().listModel.getListCount();
    QCOMPARE(gate(offset(kCentre, pointEast, 90)), accepted);
    if (!accepted) {
        QCOMPARE(PlanLists::shared().listModel.getListCount(), rowsBefore);
        QCOMPARE(m_manager->getSurveyListCountWithOA(), 1);
    }
}

void TestMapObstacleAvoidanceManager::noCircles_data()
{
    QTest::addColumn<int>("planType");
    QTest::newRow("waypoint plan") << 0;
    QTest::newRow("survey plan") << 1;
    QTest::newRow("spraying plan") << 2;
}

void TestMapObstacleAvoidanceManager::noCircles()
{
    QFETCH(int, planType);
    SettingsHandler::getInstance()->setMissionPlanType(planType);
    const QGeoCoordinate a(10, 20), b(10.001, 20), c(10.002, 20.001), added(10.003, 20.002);
    // Only the mission line is filled, not the waypoint list, so rows found in the list afterwards
    // were put there by the gate.
    for (const QGeoCoordinate &p : {a, b, c})
        m_context->m_pathController.addGeoCoordinates(p);
    QVERIFY(gate(added));
    QCOMPARE(m_manager->getSurveyListCountWithOA(), 4);
    QCOMPARE(m_context->m_pathController.missionCoordinates().last(), added);
    MyListModel &list = PlanLists::shared().listModel;
    // For plan type 0 without circles the mission line grows from 3 to 4 points, but the waypoint
    // list stays empty.
    if (planType == 0) {
        QCOMPARE(list.getListCount(), 0);
        return;
    }
    // Rebuilt from the mission line as it was before the point was appended: its first and last.
    QCOMPARE(list.getListCount(), 2);
    QCOMPARE(list.getLatitudeFromList(0), 10.0);
    QCOMPARE(list.getLatitudeFromList(1), 10.002);
    QCOMPARE(list.getLongitudeFromList(1), 20.001);
    QCOMPARE(list.rows().at(0).getCoordType(), QStringLiteral("0"));
    // A point the gate adds takes no photo, whatever it was handed.
    QCOMPARE(list.rows().at(0).cameraAction(), WaypointData::CameraAction::None);
    // The survey list keeps all three earlier points, numbered from 0, where the waypoint list got
    // just the two ends. The newly added point is in neither.
    const QList<WaypointData> survey = m_manager->surveyList();
    QCOMPARE(survey.size(), 3);
    QCOMPARE(survey.at(1).getLatitude(), QStringLiteral("10.001000000"));
    QCOMPARE(survey.at(2).getIndex(), QStringLiteral("2"));
    QCOMPARE(survey.at(2).getAltitude(), QStringLiteral("30"));
}

void TestMapObstacleAvoidanceManager::firstPointOutsideCircles()
{
    m_context->m_mapCircleModel.addMapCircleListModel(kCentre, 50);
    const QGeoCoordinate p = offset(kCentre, 300, 45);
    // With a circle present, plan type 0 does add the point to the waypoint list, unlike in
    // noCircles(). Altitude, gimbal pitch and hover time are carried over; the camera action is
    // not.
    QVERIFY(gate(p));
    MyListModel &list = PlanLists::shared().listModel;
    QCOMPARE(list.getListCount(), 1);
    const WaypointData row = list.rows().at(0);
    QCOMPARE(row.getCoordType(), QStringLiteral("0"));
    QCOMPARE(row.cameraAction(), WaypointData::CameraAction::None);
    QCOMPARE(row.getAltitude(), QStringLiteral("30"));
    QCOMPARE(row.gimbalPitchDegrees(), 1.0);
    QCOMPARE(row.hoverSeconds(), 4.0);
    QCOMPARE(m_manager->getSurveyListCountWithOA(), 1);

    // Exactly one radius away is inside.
    m_context->m_mapCircleModel.clearMapCircleModel();
    // The radius is measured back from the computed edge instead of being given as 50, so both
    // sides of the comparison come from the same distance calculation.
    const QGeoCoordinate edge = offset(kCentre, 50, 90);
    m_context->m_mapCircleModel.addMapCircleListModel(kCentre, metresBetween(edge, kCentre));
    QVERIFY(!gate(edge));
}

void TestMapObstacleAvoidanceManager::legCrossingACircle_data()
{
    QTest::addColumn<int>("planType");
    QTest::addColumn<bool>("signalled");
    QTest::newRow("waypoint plan") << 0 << true;
    // The survey plan gets no signal although its leg is blocked too; pathResult() is false for
    // all three types.
    QTest::newRow("survey plan") << 1 << false;
    QTest::newRow("spraying plan") << 2 << true;
}

void TestMapObstacleAvoidanceManager::legCrossingACircle()
{
    QFETCH(int, planType);
    QFETCH(bool, signalled);
    // Both ends 200 m from the circle, the leg through its centre.
    m_context->m_mapCircleModel.addMapCircleListModel(kCentre, 60);
    // Each end is 200 m from the centre, more than the radius of 60, so the containment check
    // passes and only sampling the leg can find the circle.
    const QGeoCoordinate from = offset(kCentre, 200, 270), to = offset(kCentre, 200, 90);
    addWaypoint(from);
    SettingsHandler::getInstance()->setMissionPlanType(planType);
    QSignalSpy blocked(m_manager, &MapObstacleAvoidanceManager::pathInsideObstacleArea);

    // True although the leg is blocked: the return value covers the point alone, so a caller that
    // needs the leg's verdict must also look at pathResult() or the signal.
    QVERIFY(gate(to));
    QVERIFY(!m_manager->pathResult());
    QCOMPARE(blocked.count(), signalled ? 1 : 0);
    if (planType == 0) {
        QCOMPARE(PlanLists::shared().listModel.getListCount(), 1);
        QCOMPARE(m_manager->getSurveyListCountWithOA(), 1);
    }

    // A last waypoint inside a circle blocks every leg: its first sample is that waypoint.
    init();
    m_context->m_mapCircleModel.addMapCircleListModel(kCentre, 60);
    addWaypoint(offset(kCentre, 10, 0));
    QVERIFY(!m_manager->checkPathIsInsideCircle(point(offset(kCentre, 500, 0))));
    QCOMPARE(PlanLists::shared().listModel.getListCount(), 1);

    // A clear leg adds the point to the list and the line.
    init();
    m_context->m_mapCircleModel.addMapCircleListModel(kCentre, 60);
    addWaypoint(offset(kCentre, 300, 0));
    // The leg runs from 300 m north to 300 m east and passes the centre at about 300 / 1.414 = 212
    // m, well clear of the 60 m radius.
    QVERIFY(m_manager->checkPathIsInsideCircle(point(offset(kCentre, 300, 90))));
    QCOMPARE(PlanLists::shared().listModel.getListCount(), 2);
    QCOMPARE(m_manager->getSurveyListCountWithOA(), 2);
}

// Ten equal steps of a 2 km leg fall 100 m either side of a 5 m circle; the finer sampling does not.
void TestMapObstacleAvoidanceManager::longLegCatchesSmallCircle()
{
    const QGeoCoordinate start(12.0, 77.0);
    const QGeoCoordinate end = offset(start, 2000, 90);
    // Uses the heading towards the computed end, not a plain 90, so the circle sits on the leg
    // that is actually sampled.
    const QGeoCoordinate circle = offset(start, 1100, MissionHelper::getInstance()->calcHeadingBetweenTwoGeocoordinates(start, end));
    m_context->m_mapCircleModel.addMapCircleListModel(circle, 5);
    addWaypoint(start);
    QSignalSpy blocked(m_manager, &MapObstacleAvoidanceManager::pathInsideObstacleArea);
    QVERIFY(gate(end));
    QCOMPARE(blocked.count(), 1);
    QCOMPARE(PlanLists::shared().listModel.getListCount(), 1);
    // 2.5 is half the 5 m radius, so the 2000 m leg needs at least 800 samples.
    QVERIFY(m_manager->legSampleCount() >= 2000 / 2.5);

    // Moved 4 m off the line the circle still touches the leg; 6 m off it does not.
    for (double side : {4.0, 6.0}) {
        init();
        // Moves the circle north, across an eastbound leg. At 4 m aside and about 2.5 m between
        // samples, the nearest sample is at most some 1.25 m along from the closest point, roughly
        // 4.2 m from the centre and so inside 5 m. At 6 m no sample can be.
        m_context->m_mapCircleModel.addMapCircleListModel(offset(circle, side, 0), 5);
        addWaypoint(start);
        const bool clear = m_manager->checkPathIsInsideCircle(point(end));
        QCOMPARE(clear, side > 5.0);
    }
}

void TestMapObstacleAvoidanceManager::shortLegIsSampledInTenSteps()
{
    // A 100 m leg and a 40 m circle: steps of 10 m are already below half the radius.
    m_context->m_mapCircleModel.addMapCircleListModel(offset(kCentre, 1000, 0), 40);
    const QGeoCoordinate start = kCentre, end = offset(kCentre, 100, 90);
    addWaypoint(start);
    QVERIFY(m_manager->checkPathIsInsideCircle(point(end)));
    // Ten steps give eleven samples because both ends count. Half of the 40 m radius is 20 m, so
    // the 10 m steps need no refining.
    QCOMPARE(m_manager->legSampleCount(), 11);

    // The eleventh sample is the end itself: a circle just reaching the end blocks the leg.
    init();
    const QGeoCoordinate beyond = offset(end, 30, 90);
    // The circle reaches 1 cm past the end of the leg. The sample before it lies 10 m further
    // back, about 40 m from the centre, so only a sample at the end itself can block the leg.
    m_context->m_mapCircleModel.addMapCircleListModel(beyond, metresBetween(end, beyond) + 0.01);
    addWaypoint(start);
    QVERIFY(!m_manager->checkPathIsInsideCircle(point(end)));
}

void TestMapObstacleAvoidanceManager::legWithoutWaypointsStartsAtZero()
{
    m_context->m_mapCircleModel.addMapCircleListModel(QGeoCoordinate(0, 0), 10);
    // With no waypoint the leg starts at latitude 0, longitude 0, the centre of this circle. The
    // end is some 157 m away and outside it, so the block comes from the start.
    QVERIFY(!m_manager->checkPathIsInsideCircle(point(QGeoCoordinate(0.001, 0.001))));
    QCOMPARE(PlanLists::shared().listModel.getListCount(), 0);
    QCOMPARE(m_manager->getSurveyListCountWithOA(), 0);

    init();
    QVERIFY(m_manager->checkPathIsInsideCircle(point(QGeoCoordinate(1, 1))));
    QCOMPARE(PlanLists::shared().listModel.getListCount(), 0); // no circle: nothing is added
}

void TestMapObstacleAvoidanceManager::collectingHelpersAndCheckbox()
{
    m_context->m_mapCircleModel.addMapCircleListModel(kCentre, 50);
    // Called for its side effect: it copies the model's circles into the manager's list. The
    // verdict does not matter here.
    m_manager->checkPathIsInsideCircle(point(offset(kCentre, 500, 0))); // refresh
    QCOMPARE(m_manager->circleList().size(), 1);
    m_manager->addCircleRadiusCenterIntoList(QGeoCoordinate(1.5, 2.5), 20, 7);
    m_manager->addCircleRadiusCenterIntoList(QGeoCoordinate(1.5, 2.5), -20, 9); // refused
    m_manager->addObstacleCenterCoordIntoList(QGeoCoordinate(3, 4), 8);
    m_manager->addObstacleRadiusIntoList(9, 0);
    m_manager->addObstacleRadiusIntoList(9, 10); // beyond the end: ignored
    const QList<WaypointData> list = m_manager->circleList();
    // The four are the refreshed circle, the 20 m circle, the centre-only record and the one that
    // addObstacleRadiusIntoList() inserted at position 0. That insertion shifts the others by one,
    // which is why the 20 m circle is found at 2.
    QCOMPARE(list.size(), 4);
    QCOMPARE(list.at(2).getLatitude(), QStringLiteral("1.500000000"));
    QCOMPARE(list.at(2).radiusMeters(), 20.0);
    QCOMPARE(list.at(2).getIndex(), QStringLiteral("7"));
    // The scratch record keeps what the previous helper left in it.
    QCOMPARE(list.at(3).radiusText(), QStringLiteral("20"));
    // Only the obstacle radius was passed for this record; its index 8 is left from the centre
    // helper that ran just before. Reordering the helper calls would change these values.
    QCOMPARE(list.at(0).obstacleRadiusMeters(), 9.0);
    QCOMPARE(list.at(0).getIndex(), QStringLiteral("8"));

    m_manager->setObsctacleAvoidanceCheckbox(2);
    QCOMPARE(m_manager->getObsctacleAvoidanceCheckbox(), 2);
}

// Creates the application object before the test object, whose member initialisers fetch the
// shared instances.
QTEST_MAIN(TestMapObstacleAvoidanceManager)
#include "tst_mapobstacleavoidancemanager.moc"
