// Circular missions: the ring of points, its rows and closed line, the resize handle, the region of interest.
#include "app/mainwindowglobalcontext.h"
#include "app/settingshandler.h"
#include "fakevehicle.h"
#include "link/mavlinkadapter.h"
#include "linkfixture.h"
#include "mission/generatecircularmission.h"
#include "mission/missionhelper.h"
#include "mission/regionofinterest.h"
#include "settingsunits.h"

#include <QtTest>

namespace {

// Checks how a direction, a first-point angle and a radius become a circular mission. Each
// accepted call to generateCircularPlan fills three results that the tests compare: the
// generator's own ring, the waypoint rows in the shared plan list and the closed line in the path
// controller. It also places the resize handle and the region of interest. These objects are
// singletons that keep their contents between tests, so init has to restore a known state first.
// Positions are checked by measuring bearing and distance back from the centre, not against stored
// coordinates.
const QGeoCoordinate kCentre(18.5204, 73.8567);

MyListModel &rows()
{
    return PlanLists::shared().listModel;
}

PathController &path()
{
    return MainWindowGlobalContext::getInstance()->m_pathController;
}

double bearingFromCentre(const QGeoCoordinate &c)
{
    return MissionHelper::getInstance()->calcHeadingBetweenTwoGeocoordinates(kCentre, c);
}

double distanceFromCentre(const QGeoCoordinate &c)
{
    return MissionHelper::getInstance()->calcDistanceBetweenTwoWaypoint(kCentre, c);
}

// Bearings compared on the circle: 359.9999 and 0.0001 are neighbours.
bool sameBearing(double a, double b)
{
    // The remainder drops whole turns, so 330 and -30, which differ by 360, count as equal. The
    // smaller of d and 360 - d is the short way round: 359.9999999 against 0 leaves 0.0000001,
    // inside the tolerance.
    const double d = std::fmod(std::fabs(a - b), 360.0);
    return qMin(d, 360.0 - d) < 1e-6;
}

} // namespace

// Qt Test runs the slots in declared order. A slot ending in _data fills the table for the slot it
// is named after, which then runs once per row, with init called before each run.
class TestGenerateCircularMission : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void pointCount_data();
    void pointCount();
    void ringDirection_data();
    void ringDirection();
    void rowsAndClosedLine();
    void tooSmallOrNoCentreChangesNothing();
    void resizeHandle();
    void resetBuildsTheDefaultCircle();
    void regionOfInterestKeepsPointWhenRemoved();
    void accessors();
    void generationNeverClearsTheVehicleMission();
};

void TestGenerateCircularMission::init()
{
    // Rows are compared as display text, so the "30" and "5" expected in rowsAndClosedLine depend
    // on metres and metres per second being the display units.
    useDisplayUnits(QStringLiteral("Meters"), QStringLiteral("Meters/Seconds"));
    SettingsHandler *settings = SettingsHandler::getInstance();
    settings->setMissionPlanType(6);
    settings->setFlightAltitude(30);
    settings->setFlightSpeed(5);
    rows().clearDataMarkers();
    path().clearGeoPath();
    // Needed before each test: one test leaves an invalid centre behind and resetCircularPlan
    // moves the centre to home, while the helpers above measure from kCentre.
    GenerateCircularMission::getInstance()->setCenterCoordOfCircle(kCentre);
    // A generation raises this flag. Lowering it here lets resizeHandle show that the generation
    // itself raised it.
    RegionOfInterest::getInstance()->setIsROIAdded(false);
}

// The count is twice the radius with the fraction dropped: 5.4 m gives 10.8 and so 10 points,
// where rounding would give 11, and 5.5 m is the first of these to reach 11.
void TestGenerateCircularMission::pointCount_data()
{
    QTest::addColumn<double>("radius");
    QTest::addColumn<int>("points");
    QTest::newRow("5 m") << 5.0 << 10;
    QTest::newRow("5.4 m") << 5.4 << 10;
    QTest::newRow("5.5 m") << 5.5 << 11;
    // The smallest circle accepted: a single point, a heading step of 360 and a ring made of that
    // point and its repeat.
    QTest::newRow("0.5 m") << 0.5 << 1;
    QTest::newRow("100 m") << 100.0 << 200;
}

void TestGenerateCircularMission::pointCount()
{
    QFETCH(double, radius);
    QFETCH(int, points);
    GenerateCircularMission *circle = GenerateCircularMission::getInstance();
    QCOMPARE(circle->calcCircularCoordCount(radius), points);
    circle->generateCircularPlan(true, 0, radius);
    QCOMPARE(circle->getCircleCoordCount(), points);
    QCOMPARE(circle->getHeadingStep(), 360.0 / points);
    QCOMPARE(rows().rowCount(), points);
    // The line and the ring repeat their first point at the end, the rows do not: 10 waypoints go
    // with 11 vertices.
    QCOMPARE(path().geoPath().size(), points + 1);
    QCOMPARE(circle->ring().size(), points + 1);
}

// The test uses a 5 m radius, so ten points 36 degrees apart. Clockwise starts at the angle and
// adds the step. Counter-clockwise starts at the mirrored bearing, 360 minus the angle, and
// subtracts it: 30 starts at 330 and goes on to 294.
void TestGenerateCircularMission::ringDirection_data()
{
    QTest::addColumn<bool>("clockwise");
    QTest::addColumn<double>("angle");
    QTest::addColumn<double>("first");
    QTest::addColumn<double>("second");
    QTest::newRow("clockwise from 30") << true << 30.0 << 30.0 << 30.0 + 36.0;
    QTest::newRow("counter-clockwise from 30") << false << 30.0 << 330.0 << 330.0 - 36.0;
    QTest::newRow("clockwise from 0") << true << 0.0 << 0.0 << 36.0;
    // Mirroring 0 gives 0 again, and one step back from there wraps to 324.
    QTest::newRow("counter-clockwise from 0") << false << 0.0 << 0.0 << 324.0;
}

void TestGenerateCircularMission::ringDirection()
{
    QFETCH(bool, clockwise);
    QFETCH(double, angle);
    QFETCH(double, first);
    QFETCH(double, second);
    GenerateCircularMission *circle = GenerateCircularMission::getInstance();
    circle->generateCircularPlan(clockwise, angle, 5);
    const QList<QGeoCoordinate> ring = circle->ring();
    QCOMPARE(ring.size(), 11);
    QVERIFY2(sameBearing(bearingFromCentre(ring.at(0)), first), qPrintable(QString::number(bearingFromCentre(ring.at(0)))));
    QVERIFY2(sameBearing(bearingFromCentre(ring.at(1)), second), qPrintable(QString::number(bearingFromCentre(ring.at(1)))));
    for (const QGeoCoordinate &c : ring)
        QVERIFY(qAbs(distanceFromCentre(c) - 5) < 1e-6);
    QCOMPARE(ring.last(), ring.first());
    // Both getters return the angle as it was passed in, not the bearing of the first point:
    // counter-clockwise from 30 they still say 30 although that point lies at 330.
    QCOMPARE(circle->getCircleFirstPointHeading(), angle);
    QCOMPARE(circle->getStartAngle(), angle);
}

void TestGenerateCircularMission::rowsAndClosedLine()
{
    GenerateCircularMission *circle = GenerateCircularMission::getInstance();
    circle->generateCircularPlan(true, 0, 100);
    QCOMPARE(rows().rowCount(), 200);
    const QGeoPath line = path().geoPath();
    QCOMPARE(line.size(), 201);
    QCOMPARE(line.coordinateAt(200), line.coordinateAt(0));
    const WaypointData first = rows().rows().at(0);
    QCOMPARE(first.getAltitude(), QStringLiteral("30"));
    QCOMPARE(first.getSpeed(), QStringLiteral("5"));
    QCOMPARE(first.getIndex(), QStringLiteral("1"));
    // Altitude and speed come from the settings, but the gimbal pitch is left unset, which is not
    // the same as a pitch of 0.
    QVERIFY(first.gimbalPitchText().isEmpty());
    QCOMPARE(QGeoCoordinate(first.getLatitude().toDouble(), first.getLongitude().toDouble()), line.coordinateAt(0));

    // A second generation replaces everything.
    circle->generateCircularPlan(false, 45, 10);
    QCOMPARE(rows().rowCount(), 20);
    QCOMPARE(path().geoPath().size(), 21);
    QCOMPARE(rows().rows().at(0).getIndex(), QStringLiteral("1"));

    // Moving the first point in the circular plan keeps the ring closed on it.
    const QGeoCoordinate moved(18.53, 73.86);
    // Vertex 20 is the closing repeat of vertex 0 in this 20-point ring. Unless it moved along,
    // the line would end at the old position.
    path().replaceGeoCoordinate(0, moved);
    QCOMPARE(path().geoPath().coordinateAt(20), moved);
}

// A refused call must leave every result as it was, so the good 20 m circle is built first and
// compared afterwards. The refused calls pass a different angle, 50 instead of 10, so that a
// partial update would show.
void TestGenerateCircularMission::tooSmallOrNoCentreChangesNothing()
{
    GenerateCircularMission *circle = GenerateCircularMission::getInstance();
    circle->generateCircularPlan(true, 10, 20);
    const QList<QGeoCoordinate> ring = circle->ring();
    const QGeoCoordinate handle = circle->getResizeIconCoord();

    // Twice 0.49 is 0.98, which truncates to no points at all, just under the accepted 0.5 m.
    circle->generateCircularPlan(true, 50, 0.49);
    circle->generateCircularPlan(true, 50, -3);
    QCOMPARE(circle->ring(), ring);
    QCOMPARE(circle->getCircleRadius(), 20.0);
    QCOMPARE(circle->getCircleCoordCount(), 40);
    QCOMPARE(circle->getResizeIconCoord(), handle);
    QCOMPARE(rows().rowCount(), 40);

    // A default-built coordinate is invalid, so this call is refused for its centre although a 30
    // m radius is fine.
    circle->setCenterCoordOfCircle(QGeoCoordinate());
    circle->generateCircularPlan(true, 50, 30);
    QCOMPARE(circle->ring(), ring);
    QCOMPARE(rows().rowCount(), 40);
}

// The handle sits outside the ring, so a drag takes 2 m off its distance from the centre to get
// the new radius, and a result under 5 m is refused. The first argument is an invalid coordinate
// throughout; the circle stays on the stored centre.
void TestGenerateCircularMission::resizeHandle()
{
    GenerateCircularMission *circle = GenerateCircularMission::getInstance();
    MissionHelper *helper = MissionHelper::getInstance();
    circle->generateCircularPlan(true, 30, 20);
    // After a generation: radius + 2 m due north.
    QVERIFY(qAbs(distanceFromCentre(circle->getResizeIconCoord()) - 22) < 1e-6);
    QVERIFY(sameBearing(bearingFromCentre(circle->getResizeIconCoord()), 0));
    QCOMPARE(RegionOfInterest::getInstance()->isRoiAdded(), true);
    QCOMPARE(RegionOfInterest::getInstance()->getROILatitude(), kCentre.latitude());
    QCOMPARE(RegionOfInterest::getInstance()->getROILongitude(), kCentre.longitude());

    // 6.9 m from the centre is a 4.9 m circle: refused.
    const QList<QGeoCoordinate> before = circle->ring();
    circle->updateCircularPlanRadius(QGeoCoordinate(), helper->calcDestinationGeocoordFromHeading(kCentre, 6.9, 100),
                                     true, 30);
    QCOMPARE(circle->ring(), before);
    QCOMPARE(circle->getCircleRadius(), 20.0);

    // 7 m gives 5 m; the handle then sits radius + 5 m out on the first point's bearing.
    const QGeoCoordinate dragged = helper->calcDestinationGeocoordFromHeading(kCentre, 7.0000001, 100);
    circle->updateCircularPlanRadius(QGeoCoordinate(), dragged, true, 30);
    QVERIFY(qAbs(circle->getCircleRadius() - 5) < 1e-6);
    QCOMPARE(circle->getCircleCoordCount(), 10);
    QCOMPARE(rows().rowCount(), 10);
    QVERIFY(qAbs(distanceFromCentre(circle->getResizeIconCoord()) - 10) < 1e-6);
    QVERIFY(sameBearing(bearingFromCentre(circle->getResizeIconCoord()), 30));
    // The heading kept for the handle is that of the drag, 100, although the handle itself is
    // placed on bearing 30.
    QVERIFY(qAbs(circle->getResizeIconCoordHeading() - 100) < 1e-6);
}

void TestGenerateCircularMission::resetBuildsTheDefaultCircle()
{
    SettingsHandler::getInstance()->setHomeLatLongAlt(10, 20, 0);
    GenerateCircularMission *circle = GenerateCircularMission::getInstance();
    // Stores the defaults for a later reset. The count of 20 does not survive it: the reset works
    // the count out again from the radius, 2 x 50 = 100 points, 3.6 degrees apart.
    circle->setWaypointCountAndCircleRadius(20, 50);
    QCOMPARE(circle->getCircleCoordCount(), 20);
    QCOMPARE(circle->getCircleDefaultRadius(), 50.0);
    QCOMPARE(circle->getDefaultCenterCoordOfCircle(), QGeoCoordinate(10, 20));

    circle->generateCircularPlan(true, 60, 12); // something else first
    circle->resetCircularPlan();
    const QGeoCoordinate home(10, 20);
    QCOMPARE(circle->getCenterCoordOfCircle(), home);
    QCOMPARE(circle->getCircleRadius(), 50.0);
    QCOMPARE(circle->getCircleCoordCount(), 100);
    QCOMPARE(rows().rowCount(), 100);
    QCOMPARE(path().geoPath().size(), 101);
    const QList<QGeoCoordinate> ring = circle->ring();
    MissionHelper *helper = MissionHelper::getInstance();
    // Counter-clockwise from due north whatever the default first-point heading.
    QVERIFY(sameBearing(helper->calcHeadingBetweenTwoGeocoordinates(home, ring.at(0)), 0));
    QVERIFY(sameBearing(helper->calcHeadingBetweenTwoGeocoordinates(home, ring.at(1)), 360 - 3.6));
    // A reset places the handle as a plain generation does, 2 m outside the ring: 50 + 2 = 52.
    QVERIFY(qAbs(helper->calcDistanceBetweenTwoWaypoint(home, circle->getResizeIconCoord()) - 52) < 1e-6);
    QVERIFY(sameBearing(circle->getResizeIconCoordHeading(), 0));
    QCOMPARE(RegionOfInterest::getInstance()->getROILatitude(), 10.0);

    // No default circle to rebuild: nothing changes.
    circle->setWaypointCountAndCircleRadius(20, 0.2);
    circle->resetCircularPlan();
    QCOMPARE(circle->ring(), ring);
}

// Removing the region only lowers the flag; the coordinates stay available for when it is added
// again.
void TestGenerateCircularMission::regionOfInterestKeepsPointWhenRemoved()
{
    RegionOfInterest *roi = RegionOfInterest::getInstance();
    roi->setROILatitude(1.5);
    roi->setROILongitude(2.5);
    roi->setIsROIAdded(true);
    roi->setIsROIAdded(false);
    QVERIFY(!roi->isRoiAdded());
    QCOMPARE(roi->getROILatitude(), 1.5);
    QCOMPARE(roi->getROILongitude(), 2.5);
}

void TestGenerateCircularMission::accessors()
{
    GenerateCircularMission *circle = GenerateCircularMission::getInstance();
    circle->setCircleCoordCount(10);
    QCOMPARE(circle->getCircleCoordCount(), 10);
    circle->setCircularMissionFlag(1);
    QCOMPARE(circle->getCircularMissionFlag(), 1);
    circle->setCircularMissionEditFlag(2);
    QCOMPARE(circle->getCircularMissionEditFlag(), 2);
    circle->setCircleRadius(7.5);
    QCOMPARE(circle->getCircleRadius(), 7.5);
    // Only divides the full turn by the count given: 360 / 8 = 45.
    circle->calcCircularPlanHeading(8);
    QCOMPARE(circle->getHeadingStep(), 45.0);
}

// Regenerating a circle replaces the station's own lists only; the vehicle's mission is left alone.
void TestGenerateCircularMission::generationNeverClearsTheVehicleMission()
{
    FakeVehicle vehicle;
    MySerialPort *link = MySerialPort::getInstance();
    // The helper returns an error text, so an empty one means the link is open, and a failure
    // prints its reason.
    const QString opened = openTcpLink(link, vehicle);
    QVERIFY2(opened.isEmpty(), qPrintable(opened));
    GenerateCircularMission *circle = GenerateCircularMission::getInstance();
    circle->generateCircularPlan(true, 0, 10);
    // A handle dragged to 20 m gives an 18 m circle, large enough to be accepted, so this path
    // really regenerates the plan.
    circle->updateCircularPlanRadius(QGeoCoordinate(), MissionHelper::getInstance()->calcDestinationGeocoordFromHeading(kCentre, 20, 0), true, 0);
    circle->setWaypointCountAndCircleRadius(20, 15);
    circle->resetCircularPlan();
    // Barrier: the fence clear is sent after everything above.
    MavlinkAdapter::getInstance()->clearGeoFenceAll();
    QVERIFY(vehicle.waitForMessage(MAVLINK_MSG_ID_MISSION_CLEAR_ALL) >= 0);
    const QList<FakeVehicle::Frame> clears = vehicle.framesOf(MAVLINK_MSG_ID_MISSION_CLEAR_ALL);
    // Messages on one link arrive in order, so a mission clear sent by the calls above would
    // already have been received before the fence clear. Exactly one frame, of fence type,
    // therefore proves that none was sent.
    QCOMPARE(clears.size(), 1);
    QCOMPARE(clears.at(0).decode<mavlink_mission_clear_all_t>().mission_type, uint8_t(MAV_MISSION_TYPE_FENCE));
    link->closeSerialPort(0);
}

// Runs under a QCoreApplication, so no display is needed, while the TCP link still has an
// application object for its events.
QTEST_GUILESS_MAIN(TestGenerateCircularMission)
#include "tst_generatecircularmission.moc"
