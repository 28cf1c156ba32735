// The plan view's circular and vertical plans, region of interest, obstacles and plan drag: which
// requests are refused and why, what the generators and models hold afterwards, and what the
// vehicle receives when such a plan is uploaded.

#include "app/mainwindowglobalcontext.h"
#include "app/planviewpresenter.h"
#include "app/settingshandler.h"
#include "base/evenoddpolygon.h"
#include "fakevehicle.h"
#include "link/myserialport.h"
#include "linkfixture.h"
#include "planviewfixture.h"
#include "mission/generatecircularmission.h"
#include "mission/missionhelper.h"
#include "mission/regionofinterest.h"
#include "mission/verticalplangeneration.h"
#include "settingsunits.h"
#include "survey/surveypatterncreator.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

// Distance in metres from MissionHelper, the same helper whose destination() places most of the
// measured points in these tests. Tolerances as tight as 0.01 m hold because placing and measuring
// go through one helper.
double metres(const QGeoCoordinate &a, const QGeoCoordinate &b)
{
    return MissionHelper::distance(MissionHelper::latLon(a), MissionHelper::latLon(b));
}

// Builds the map the circle panel would hand over. Numbers travel as text in the current display
// unit, so a test can pass "wide" or an out-of-range value and reach the presenter's own parsing.
// Altitude 30 and speed 5 are accepted defaults, which lets a case spoil one value at a time.
QVariantMap circleValues(const QString &radius, const QString &altitude = QStringLiteral("30"),
                         const QString &speed = QStringLiteral("5"))
{
    // The capitalised keys are the row titles that shapeParameterRows() returns, so a renamed
    // title has to change here too. "clockwise" and "angle" have no row of their own among those
    // titles and are added beside them.
    return {{QStringLiteral("Mission Alt"), altitude}, {QStringLiteral("Circle Radius"), radius},
            {QStringLiteral("Speed"), speed},          {QStringLiteral("clockwise"), true},
            {QStringLiteral("angle"), QStringLiteral("0")}};
}

// The same for a vertical plan. The count is text as well, so that verticalRefusals can pass
// "five" and a number outside the range.
QVariantMap verticalValues(const QString &maxAltitude, const QString &count, const QString &speed = QStringLiteral("3"))
{
    return {{QStringLiteral("Max Altitude"), maxAltitude},
            {QStringLiteral("No. of WP"), count},
            {QStringLiteral("Speed"), speed}};
}

// Pulls out the titles in row order. Order matters to the callers: one compares the whole list,
// another looks up the index of a row before reading its value.
QStringList titles(const QVariantList &rows)
{
    QStringList out;
    for (const QVariant &row : rows)
        out << row.toMap().value(QStringLiteral("title")).toString();
    return out;
}

} // namespace

// Each test makes its own presenter, but the plan itself sits in shared objects (PlanLists, the
// settings, the generators, the region of interest, the map context) that outlive it. Tests read
// those objects directly to see what a request left behind, and init() resets them so that no test
// builds on the one before.
class TestPlanViewShapes : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this before each test function and before each data row, so the rows of one
    // table do not see each other's plan either.
    void init();

    void parameterRowsFollowTheVehicleType_data();
    void parameterRowsFollowTheVehicleType();
    void circleRefusals_data();
    void circleRefusals();
    void circleAroundTheTappedCentre();
    void circleResizeMoveAndReset();
    void circleNeedsAnEmptyPlan();
    void verticalPlanClimbsOverThePoint();
    void verticalRefusals_data();
    void verticalRefusals();
    void regionOfInterestPlacedAndRemoved();
    void uploadCircleToTheVehicle();
    void uploadVerticalPlanToTheVehicle();
    void obstaclePolygons();
    void surveyFliesAroundAnObstacle();
    void surveyRefusesAnObstacleOutsideTheArea();
    void avoidanceCirclesGateWaypoints();
    void obstacleCircles();
    void clearRemovesTheShapes();
    void dragASurveyPlan();
    void dragACircleOrACorridor_data();
    void dragACircleOrACorridor();
    void shapesSavedAndOpened();
    void cleanupTestCase();

private:
    // Draws a four-cornered obstacle through map taps, as a user would: the given corner, then
    // east, north and back west for positive offsets. It leaves the obstacle tool selected in
    // polygon mode, so a caller that wants another tool or mode must choose it afterwards. A
    // failed check is recorded against the running test, though it returns from this helper alone.
    void drawObstacle(PlanViewPresenter &p, double lat, double lon, double dLat, double dLon)
    {
        p.setTool(PlanViewPresenter::ObstacleTool);
        p.setObstacleMode(PlanViewPresenter::ObstaclePolygonMode);
        QVERIFY(p.mapClicked(lat, lon));
        QVERIFY(p.mapClicked(lat, lon + dLon));
        QVERIFY(p.mapClicked(lat + dLat, lon + dLon));
        QVERIFY(p.mapClicked(lat + dLat, lon));
        QVERIFY2(p.finishObstacle(), qPrintable(p.message()));
    }
    // Shared by both upload tests, so its counter of completed uploads carries over from one to
    // the other. They therefore compare with a count taken beforehand and not with a fixed number.
    FakeVehicle m_vehicle;
};

void TestPlanViewShapes::init()
{
    resetPlanView();
    // Put back each time because parameterRowsFollowTheVehicleType switches to a plane, and the
    // rows depend on this setting. Tests that expect the radius in row 1 rely on the copter's
    // shorter list.
    SettingsHandler::getInstance()->setVehicleTypeFromMissionStat(QStringLiteral("QuadCopter"));
}

// The expected lists are ordered, and the plan type number picks the shape: 6 for a circle, 3 for
// a vertical plan. Types that fly like a plane get take-off and land altitudes in between, which
// moves the later rows down.
void TestPlanViewShapes::parameterRowsFollowTheVehicleType_data()
{
    QTest::addColumn<QString>("vehicle");
    QTest::addColumn<int>("planType");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("circle, copter") << "QuadCopter" << 6 << QStringList{"Mission Alt", "Circle Radius", "Speed"};
    QTest::newRow("circle, plane") << "Plane" << 6
                                   << QStringList{"Mission Alt", "TakeOff Alt", "Land Alt", "Circle Radius", "Speed"};
    QTest::newRow("vertical, copter") << "QuadCopter" << 3 << QStringList{"Max Altitude", "No. of WP", "Speed"};
    QTest::newRow("vertical, quad-plane")
        << "QuadPlane" << 3
        << QStringList{"Max Altitude", "TakeOff Alt", "Land Alt", "No. of WP", "Speed", "WP Radius"};
    // A plan type without shape parameters yields an empty list, not an error; the per-row checks
    // are then skipped.
    QTest::newRow("not a shape") << "QuadCopter" << 1 << QStringList{};
}

void TestPlanViewShapes::parameterRowsFollowTheVehicleType()
{
    QFETCH(QString, vehicle);
    QFETCH(int, planType);
    QFETCH(QStringList, expected);
    // Set before the presenter is made, so the test does not depend on a living presenter noticing
    // a change of vehicle.
    SettingsHandler::getInstance()->setVehicleTypeFromMissionStat(vehicle);
    PlanViewPresenter p;
    const QVariantList rows = p.shapeParameterRows(planType);
    QCOMPARE(titles(rows), expected);
    for (const QVariant &row : rows) {
        const QVariantMap m = row.toMap();
        QVERIFY(!m.value(QStringLiteral("range")).toString().isEmpty());
        // Every row starts with a value the checks accept.
        QVERIFY2(m.value(QStringLiteral("value")).toString().toDouble() > 0
                     || m.value(QStringLiteral("title")) == QLatin1String("WP Radius"),
                 qPrintable(m.value(QStringLiteral("title")).toString()));
    }
    // The first circle row is the mission altitude, and it is offered with the waypoint tool's
    // default. Other shapes have a different first row, hence the condition.
    if (!rows.isEmpty() && planType == 6)
        QCOMPARE(rows.first().toMap().value(QStringLiteral("value")).toString(), p.defaultAltitude());
}

// Each row spoils one value of an otherwise valid circle, so the refusal can be traced to that
// value. The full message is compared, because it has to name the field, the limit and the unit.
void TestPlanViewShapes::circleRefusals_data()
{
    QTest::addColumn<QVariantMap>("values");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QString>("refusal");
    QTest::newRow("radius below 5 m") << circleValues("4.9") << "m" << "Circle Radius must be at least 5.0 m.";
    // The limit is held in metres and shown in the user's unit: 10 ft is about 3.05 m and so below
    // 5 m, and the 5 m limit reads as 16.4 fts. The same number 10 in metres is accepted
    // elsewhere.
    QTest::newRow("radius in feet below 5 m") << circleValues("10") << "fts" << "Circle Radius must be at least 16.4 fts.";
    QTest::newRow("radius not a number") << circleValues("wide") << "m" << "Circle Radius must be a number.";
    QTest::newRow("radius too large") << circleValues("2500") << "m" << "Circle Radius must be at most 2000 m.";
    QTest::newRow("altitude 0") << circleValues("20", "0") << "m" << "Mission Alt must be above 0.";
    QTest::newRow("speed negative") << circleValues("20", "30", "-1") << "m" << "Speed must be above 0.";
    QVariantMap angle = circleValues("20");
    // Overwrites the "0" from circleValues. The range is half open, since 360 degrees is the same
    // direction as 0 and would give one start point two names.
    angle.insert(QStringLiteral("angle"), QStringLiteral("360"));
    QTest::newRow("start angle 360") << angle << "m" << "The start angle must be at least 0 and below 360 degrees.";
    QVariantMap missing = circleValues("20");
    // An absent key reads as an empty text, so it must end in the same refusal as a value that is
    // no number and must not pass as 0.
    missing.remove(QStringLiteral("Speed"));
    QTest::newRow("speed missing") << missing << "m" << "Speed must be a number.";
}

void TestPlanViewShapes::circleRefusals()
{
    QFETCH(QVariantMap, values);
    QFETCH(QString, unit);
    QFETCH(QString, refusal);
    // The unit is a global setting read while the values are parsed, so it has to be in place
    // before generateCircle().
    useDisplayUnits(unit == QLatin1String("fts") ? QStringLiteral("Feets") : QStringLiteral("Meters"),
                    QStringLiteral("Meters/Seconds"));
    PlanViewPresenter p;
    p.setTool(PlanViewPresenter::CircularTool);
    // The centre is placed first; without it the request would be refused for the missing centre
    // and the value checks would go untested.
    QVERIFY(p.mapClicked(kLat, kLon));
    // The result is kept and metres are restored before it is checked, because a failing QVERIFY
    // returns at once and would leave feet set for the following rows. The message keeps the unit
    // it was worded in.
    const bool generated = p.generateCircle(values);
    useDisplayUnits(QStringLiteral("Meters"), QStringLiteral("Meters/Seconds"));
    QVERIFY(!generated);
    QCOMPARE(p.message(), refusal);
    // A refusal must leave no partial result: no rows in the list and no circle marked as
    // generated.
    QCOMPARE(PlanLists::shared().listModel.getListCount(), 0);
    QVERIFY(!p.circle().value(QStringLiteral("generated")).toBool());
}

void TestPlanViewShapes::circleAroundTheTappedCentre()
{
    PlanViewPresenter p;
    // The values are valid here, 5 m being the lowest accepted radius, so the refusal can come
    // from the missing centre alone.
    QVERIFY(!p.generateCircle(circleValues("5")));
    QCOMPARE(p.message(), QStringLiteral("Tap the map where the centre of the circle goes."));

    p.setTool(PlanViewPresenter::CircularTool);
    // Two flags are at work. The edit flag follows the tool: 1 while the circular tool is chosen,
    // 0 after leaving it. The mission flag checked below tells that a circle has been generated,
    // and it survives a change of tool.
    QCOMPARE(GenerateCircularMission::getInstance()->getCircularMissionEditFlag(), 1);
    QVERIFY(p.mapClicked(kLat, kLon));
    QCOMPARE(p.message(), QStringLiteral("Centre of the circle placed; generate the circle from the panel."));
    QVERIFY(p.circle().value(QStringLiteral("placed")).toBool());
    // A centre is not yet a plan; upload opens up once the ring exists.
    QVERIFY(!p.canUpload());

    // The ring gets two waypoints per metre of radius: 5 m gives 10, 20 m gives 40, and 30.2 m
    // gives 60 because 60.4 is cut to a whole number. Along the ring that keeps neighbours about
    // 3.1 m apart whatever the radius.
    QVariantMap values = circleValues("5", "40", "4");
    values.insert(QStringLiteral("angle"), QStringLiteral("30"));
    QVERIFY2(p.generateCircle(values), qPrintable(p.message()));
    QCOMPARE(p.message(), QStringLiteral("Circle of 10 waypoints generated; the camera points at its centre."));
    SettingsHandler *settings = SettingsHandler::getInstance();
    QCOMPARE(settings->getMissionPlanType(), 6);
    QCOMPARE(GenerateCircularMission::getInstance()->getCircularMissionFlag(), 1);
    // The circle's altitude is its own: the waypoint tool's default stays as it was.
    QCOMPARE(p.defaultAltitude(), QStringLiteral("30"));
    // Speed behaves differently from altitude: the circle's 4 does become the default speed.
    QCOMPARE(p.defaultSpeed(), QStringLiteral("4"));

    // Ten rows 5 m from the centre, clockwise from 30 degrees, each at the circle's altitude.
    MyListModel &list = PlanLists::shared().listModel;
    const QGeoCoordinate centre(kLat, kLon);
    QCOMPARE(list.getListCount(), 10);
    // Ten points share 360 degrees, so point i lies at 30 + 36 * i degrees; the last one is at
    // 354.
    for (int i = 0; i < 10; ++i) {
        const QGeoCoordinate point(list.getLatitudeFromList(i), list.getLongitudeFromList(i));
        QVERIFY(qAbs(metres(centre, point) - 5.0) < 0.01);
        const double bearing = MissionHelper::bearing(MissionHelper::latLon(centre), MissionHelper::latLon(point));
        // Adding 720 keeps the value positive before fmod, which would otherwise return a negative
        // remainder. A bearing slightly short of its target then lands just under 360 instead of
        // near 0: 29.999 against 30 gives 359.999. That is why the difference is tested against
        // both ends.
        QVERIFY2(qAbs(std::fmod(bearing - (30 + 36 * i) + 720, 360.0)) < 0.01
                     || qAbs(std::fmod(bearing - (30 + 36 * i) + 720, 360.0) - 360) < 0.01,
                 qPrintable(QString::number(bearing)));
        QCOMPARE(list.getAltitudeFromList(i), 40.0);
    }
    // The map line is closed on the first point.
    QCOMPARE(context()->m_pathController.geoPath().size(), 11);
    // In a hand-planned mission the first row is home. Here it is an ordinary ring point and must
    // not be shown or treated as home.
    QVERIFY(p.waypoints().first().toMap().value(QStringLiteral("home")).toBool() == false);

    const QVariantMap c = p.circle();
    QVERIFY(c.value(QStringLiteral("generated")).toBool());
    QCOMPARE(c.value(QStringLiteral("points")).toInt(), 10);
    QCOMPARE(c.value(QStringLiteral("radiusText")).toString(), QStringLiteral("5.0 m"));
    QVERIFY(c.value(QStringLiteral("distanceText")).toString().endsWith(QLatin1String(" m")));
    QVERIFY(!c.value(QStringLiteral("timeText")).toString().isEmpty());
    // The handle 2 m outside the ring, due north.
    const QGeoCoordinate handle(c.value(QStringLiteral("handleLatitude")).toDouble(),
                                c.value(QStringLiteral("handleLongitude")).toDouble());
    // 5 m radius plus the 2 m offset. Resizing takes the same 2 m off again, so the two places
    // have to agree or the circle would jump when the handle is grabbed. The handle stays due
    // north even though the ring starts at 30 degrees.
    QVERIFY(qAbs(metres(centre, handle) - 7.0) < 0.01);
    QVERIFY(handle.latitude() > kLat);
    // The camera looks at the centre.
    const QVariantMap roi = p.regionOfInterest();
    QVERIFY(roi.value(QStringLiteral("placed")).toBool());
    // Generating the circle places the region of interest by itself; no tap with the region tool
    // is needed.
    QCOMPARE(roi.value(QStringLiteral("latitude")).toDouble(), kLat);
    QCOMPARE(roi.value(QStringLiteral("longitude")).toDouble(), kLon);
    QVERIFY(p.canUpload());

    // Hand edits of the ring are refused.
    QVERIFY(!p.deleteWaypoint(3));
    QVERIFY(!p.moveWaypoint(3, kLat, kLon));
    p.setTool(PlanViewPresenter::WaypointTool);
    // Leaving the circular tool ends editing but keeps the circle, and a tap with the waypoint
    // tool must still not add a row to the generated ring.
    QCOMPARE(GenerateCircularMission::getInstance()->getCircularMissionEditFlag(), 0);
    QVERIFY(!p.mapClicked(kLat + kDLat, kLon));
    QCOMPARE(list.getListCount(), 10);
}

void TestPlanViewShapes::circleResizeMoveAndReset()
{
    PlanViewPresenter p;
    // Both resize and reset need a generated circle; without one they refuse instead of building
    // one from default values.
    QVERIFY(!p.resizeCircle(kLat, kLon));
    QCOMPARE(p.message(), QStringLiteral("Generate the circle first."));
    QVERIFY(!p.resetCircle());

    p.setTool(PlanViewPresenter::CircularTool);
    p.mapClicked(kLat, kLon);
    // 20 m becomes the radius that resetCircle() returns to, and this centre the one it goes back
    // to. Later drags and moves must not overwrite either.
    QVERIFY(p.generateCircle(circleValues("20")));
    QCOMPARE(PlanLists::shared().listModel.getListCount(), 40);
    const GeoLatLon centre{kLat, kLon};

    // 6.9 m from the centre is a radius of 4.9 m: refused, nothing changes.
    const QGeoCoordinate tooClose = MissionHelper::coordinate(MissionHelper::destination(centre, 6.9, 90));
    QVERIFY(!p.resizeCircle(tooClose.latitude(), tooClose.longitude()));
    QCOMPARE(p.message(), QStringLiteral("Circle Radius must be at least 5.0 m: drag the handle further out."));
    QCOMPARE(PlanLists::shared().listModel.getListCount(), 40);

    // The handle is dropped to the east although it is drawn in the north: the distance from the
    // centre counts, not the direction. 32.2 m less the 2 m offset is 30.2 m, and 2 * 30.2 cut to
    // a whole number is 60 waypoints.
    const QGeoCoordinate out = MissionHelper::coordinate(MissionHelper::destination(centre, 32.2, 90));
    QVERIFY2(p.resizeCircle(out.latitude(), out.longitude()), qPrintable(p.message()));
    QCOMPARE(p.message(), QStringLiteral("Circle radius set to 30.2 m."));
    QCOMPARE(PlanLists::shared().listModel.getListCount(), 60);
    // The panel offers the dragged radius next time.
    QCOMPARE(titles(p.shapeParameterRows(6)).indexOf(QStringLiteral("Circle Radius")), 1);
    // Dragging writes the new radius back as panel text. The index used here is the one checked
    // just above, valid for a copter's rows.
    QCOMPARE(p.shapeParameterRows(6).at(1).toMap().value(QStringLiteral("value")).toString(), QStringLiteral("30.2"));

    // A new centre carries the circle along.
    const QGeoCoordinate moved = MissionHelper::coordinate(MissionHelper::destination(centre, 100, 0));
    // With a circle present, a tap of the same tool moves it and generates it again, where the
    // first tap merely placed a centre.
    QVERIFY(p.mapClicked(moved.latitude(), moved.longitude()));
    QCOMPARE(p.message(), QStringLiteral("The circle moved to its new centre."));
    QCOMPARE(PlanLists::shared().listModel.getListCount(), 60);
    const QGeoCoordinate first(PlanLists::shared().listModel.getLatitudeFromList(0), PlanLists::shared().listModel.getLongitudeFromList(0));
    // The dragged radius of 30.2 m is carried to the new centre, not the 20 m first typed in.
    QVERIFY(qAbs(metres(moved, first) - 30.2) < 0.01);
    // The camera target has to follow, or the vehicle would circle one place while looking at
    // another.
    QCOMPARE(RegionOfInterest::getInstance()->getROILatitude(), moved.latitude());

    // Reset: the first centre and radius, counter-clockwise from north.
    QVERIFY(p.resetCircle());
    QCOMPARE(p.message(), QStringLiteral("Circle reset to its first centre and a radius of 20.0 m."));
    // Back to 40 rows, which shows that the radius is 20 m again and not 30.2.
    QCOMPARE(PlanLists::shared().listModel.getListCount(), 40);
    const QGeoCoordinate north(PlanLists::shared().listModel.getLatitudeFromList(0), PlanLists::shared().listModel.getLongitudeFromList(0));
    QVERIFY(qAbs(metres(QGeoCoordinate(kLat, kLon), north) - 20) < 0.01);
    QVERIFY(north.latitude() > kLat);
    // With 40 points the step is 9 degrees, so counter-clockwise from north the second point has a
    // bearing of 351 and a smaller longitude. The circle had been generated clockwise, so reset
    // changes the direction as well.
    const QGeoCoordinate second(PlanLists::shared().listModel.getLatitudeFromList(1), PlanLists::shared().listModel.getLongitudeFromList(1));
    QVERIFY(second.longitude() < kLon); // counter-clockwise: west of north
    QVERIFY(!p.circle().value(QStringLiteral("clockwise")).toBool());
}

// A circle takes over the whole waypoint list, so it may not start on top of hand-placed points.
// The refusal comes at the tap, before a centre is stored, and leaves both points in place.
void TestPlanViewShapes::circleNeedsAnEmptyPlan()
{
    PlanViewPresenter p;
    p.addWaypoint(kLat, kLon);
    p.addWaypoint(kLat + kDLat, kLon);
    p.setTool(PlanViewPresenter::CircularTool);
    QVERIFY(!p.mapClicked(kLat, kLon + kDLon));
    QCOMPARE(p.message(), QStringLiteral("The plan holds other points; clear it before placing a circle."));
    QVERIFY(!p.circle().value(QStringLiteral("placed")).toBool());
    QCOMPARE(PlanLists::shared().listModel.getListCount(), 2);
}

void TestPlanViewShapes::verticalPlanClimbsOverThePoint()
{
    PlanViewPresenter p;
    // The values are valid, so the one thing lacking is the position.
    QVERIFY(!p.generateVertical(verticalValues("50", "5")));
    QCOMPARE(p.message(), QStringLiteral("Tap the map where the vehicle climbs."));
    p.setTool(PlanViewPresenter::VerticalTool);
    QVERIFY(p.mapClicked(kLat, kLon));
    QVERIFY(p.verticalPlan().value(QStringLiteral("placed")).toBool());
    QVERIFY2(p.generateVertical(verticalValues("50", "5")), qPrintable(p.message()));
    QCOMPARE(p.message(), QStringLiteral("Vertical plan of 5 waypoints up to 50 m generated."));

    MyListModel &list = PlanLists::shared().listModel;
    QCOMPARE(list.getListCount(), 5);
    for (int i = 0; i < 5; ++i) {
        // The rows share one position and differ in altitude alone: 50 m over 5 waypoints is a
        // step of 10, giving 10, 20, 30, 40 and 50. No waypoint sits on the ground, and the last
        // one reaches the maximum.
        QCOMPARE(list.getLatitudeFromList(i), kLat);
        QCOMPARE(list.getLongitudeFromList(i), kLon);
        QCOMPARE(list.getAltitudeFromList(i), 10.0 * (i + 1));
    }
    // The plan files know it as a waypoint plan with the vertical flag and its ruler.
    QCOMPARE(SettingsHandler::getInstance()->getMissionPlanType(), 0);
    QCOMPARE(VerticalPlanGeneration::getInstance()->getVerticalPlanFlag(), 1);
    QCOMPARE(VerticalPlanGeneration::getInstance()->getMaximumScaleAltitude(), 50.0);
    // Unlike a circle, a vertical plan does change the default altitude: it reads 10, equal to the
    // first waypoint, instead of the earlier 30.
    QCOMPARE(p.defaultAltitude(), QStringLiteral("10"));
    const QVariantMap v = p.verticalPlan();
    QVERIFY(v.value(QStringLiteral("generated")).toBool());
    QCOMPARE(v.value(QStringLiteral("altitudes")).toList().size(), 5);
    QCOMPARE(v.value(QStringLiteral("maxAltitude")).toDouble(), 50.0);
    // No row is home, and the rows are the generator's.
    QVERIFY(!p.waypoints().first().toMap().value(QStringLiteral("home")).toBool());
    // Inserting, deleting and adding are refused, since a changed row would break the even climb
    // that the values describe.
    QVERIFY(!p.insertWaypoint(2));
    QVERIFY(!p.deleteWaypoint(4));
    QVERIFY(!p.addWaypoint(kLat + kDLat, kLon));
    QVERIFY(p.canUpload());

    // Generating again replaces the plan; a new position moves it.
    QVERIFY(p.generateVertical(verticalValues("100", "3")));
    QCOMPARE(list.getListCount(), 3);
    // 100 / 3 is 33.333. The first altitude rounds to 33.33, the second is 33.33 + 33.333 and
    // rounds to 66.66, the third 66.66 + 33.333 and rounds to 99.99. Rounding a multiple of the
    // step instead would give 100.
    QCOMPARE(list.getAltitudeFromList(2), 99.99); // each step climbs from the rounded one before it
    // As with the circle, a tap on an existing plan moves it with its values kept; the count stays
    // 3.
    QVERIFY(p.mapClicked(kLat + kDLat, kLon));
    QCOMPARE(list.getListCount(), 3);
    QCOMPARE(list.getLatitudeFromList(0), kLat + kDLat);
}

// The accepted values are a maximum altitude from 10 m, a whole climb of 1 to 500 waypoints and a
// speed above 0. The cases lie just outside those limits, apart from the text that is no number.
void TestPlanViewShapes::verticalRefusals_data()
{
    QTest::addColumn<QVariantMap>("values");
    QTest::addColumn<QString>("refusal");
    QTest::newRow("max altitude below 10 m") << verticalValues("9.5", "5") << "Max Altitude must be at least 10.0 m.";
    QTest::newRow("no waypoint") << verticalValues("50", "0") << "No. of WP must be at least 1.";
    QTest::newRow("too many waypoints") << verticalValues("50", "501") << "No. of WP must be at most 500.";
    QTest::newRow("speed 0") << verticalValues("50", "5", "0") << "Speed must be above 0.";
    QTest::newRow("count not a number") << verticalValues("50", "five") << "No. of WP must be a number.";
}

void TestPlanViewShapes::verticalRefusals()
{
    QFETCH(QVariantMap, values);
    QFETCH(QString, refusal);
    PlanViewPresenter p;
    p.setTool(PlanViewPresenter::VerticalTool);
    QVERIFY(p.mapClicked(kLat, kLon));
    QVERIFY(!p.generateVertical(values));
    QCOMPARE(p.message(), refusal);
    QCOMPARE(PlanLists::shared().listModel.getListCount(), 0);
    // The flag must stay 0, because the plan type of a vertical plan is the same as that of a
    // waypoint plan and the flag is what tells them apart.
    QCOMPARE(VerticalPlanGeneration::getInstance()->getVerticalPlanFlag(), 0);
}

void TestPlanViewShapes::regionOfInterestPlacedAndRemoved()
{
    PlanViewPresenter p;
    QVERIFY(!p.removeRegionOfInterest());
    QCOMPARE(p.message(), QStringLiteral("No region of interest is placed."));
    p.setTool(PlanViewPresenter::RoiTool);
    // Latitude 0, longitude 0 is refused as a position and must not count as the first placement,
    // so the next message still says placed and not moved.
    QVERIFY(!p.mapClicked(0, 0));
    QVERIFY(p.mapClicked(kLat, kLon));
    QCOMPARE(p.message(), QStringLiteral("Region of interest placed: the camera points at it during the mission."));
    // There is one region of interest at a time: a second tap moves it instead of adding another.
    QVERIFY(p.mapClicked(kLat + kDLat, kLon));
    QCOMPARE(p.message(), QStringLiteral("Region of interest moved."));
    QVERIFY(RegionOfInterest::getInstance()->isRoiAdded());
    QCOMPARE(RegionOfInterest::getInstance()->getROILatitude(), kLat + kDLat);
    QVERIFY(p.removeRegionOfInterest());
    QVERIFY(!p.regionOfInterest().value(QStringLiteral("placed")).toBool());
    // The region of interest is kept outside the waypoint list, so placing, moving and removing it
    // adds no row.
    QCOMPARE(PlanLists::shared().listModel.getListCount(), 0);
}

void TestPlanViewShapes::uploadCircleToTheVehicle()
{
    // The helper reports a failure as text, so an empty string means that the link is open.
    const QString failure = openPlanLink(m_vehicle);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    m_vehicle.setMissionUploadResult(MAV_MISSION_ACCEPTED);
    // Taken before the upload, as the vehicle is shared with the other upload test.
    const int before = m_vehicle.missionUploadsCompleted();
    PlanViewPresenter p;
    p.setTool(PlanViewPresenter::CircularTool);
    p.mapClicked(kLat, kLon);
    QVERIFY(p.generateCircle(circleValues("10", "25")));
    // Radius 10 gives 20 waypoints, and ring() adds the first one again at the end, hence 21. The
    // waypoint list itself holds the 20 without the closing point.
    const QList<QGeoCoordinate> ring = GenerateCircularMission::getInstance()->ring();
    QCOMPARE(ring.size(), 21);

    QVERIFY2(p.uploadMission(), qPrintable(p.message()));
    // uploadMission() merely starts the exchange. The macro runs the event loop while it waits,
    // which lets the messages go back and forth; the success of the call alone says nothing about
    // the vehicle's answer.
    QTRY_VERIFY_WITH_TIMEOUT(!p.uploading(), 15000);
    QCOMPARE(p.message(), QStringLiteral("The vehicle accepted the mission."));
    QCOMPARE(m_vehicle.missionUploadsCompleted(), before + 1);

    // The vehicle holds the camera aim at the centre, then every ring point (the first again at the
    // end, closing the circle) at the circle's altitude, each followed by a camera shot.
    const QList<mavlink_mission_item_int_t> items = m_vehicle.mission(0);
    QList<QGeoCoordinate> points;
    // -1 stands for no aim seen yet. It serves two checks: a second aim command fails the
    // comparison, and a waypoint met while it is still -1 shows that the aim came too late.
    int roi = -1;
    int shots = 0;
    for (const mavlink_mission_item_int_t &item : items) {
        if (item.command == MAV_CMD_DO_SET_ROI) {
            QCOMPARE(roi, -1);
            roi = item.seq;
            // MAVLink integer items carry latitude and longitude as degrees times 1e7. The
            // expected value is rounded the same way so that the integers can be compared exactly.
            QCOMPARE(item.x, qint32(qRound(kLat * 1e7)));
            QCOMPARE(item.y, qint32(qRound(kLon * 1e7)));
        } else if (item.command == MAV_CMD_NAV_WAYPOINT && item.seq > 0) {
            // The aim has to come before the first ring point, or the vehicle would fly part of
            // the circle with the camera pointing elsewhere. Item 0 is left out of the ring points
            // by the condition above.
            QVERIFY(roi >= 0);
            points.append(QGeoCoordinate(item.x / 1e7, item.y / 1e7));
            QCOMPARE(double(item.z), 25.0);
        } else if (item.command == MAV_CMD_DO_DIGICAM_CONTROL) {
            ++shots;
        }
    }
    QCOMPARE(points.size(), ring.size());
    // The integer format resolves about 1 cm of latitude, so the positions are compared within 5
    // cm and not for equality. Comparing by index also checks the order of flight.
    for (int i = 0; i < ring.size(); ++i)
        QVERIFY2(points.at(i).distanceTo(ring.at(i)) < 0.05, qPrintable(QString::number(i)));
    // One shot per ring point, the closing one included: 21 here.
    QCOMPARE(shots, ring.size());
}

void TestPlanViewShapes::uploadVerticalPlanToTheVehicle()
{
    const QString failure = openPlanLink(m_vehicle);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    m_vehicle.setMissionUploadResult(MAV_MISSION_ACCEPTED);
    const int before = m_vehicle.missionUploadsCompleted();
    PlanViewPresenter p;
    p.setTool(PlanViewPresenter::VerticalTool);
    p.mapClicked(kLat, kLon);
    QVERIFY(p.generateVertical(verticalValues("60", "4")));
    QVERIFY2(p.uploadMission(), qPrintable(p.message()));
    QTRY_VERIFY_WITH_TIMEOUT(!p.uploading(), 15000);
    QCOMPARE(m_vehicle.missionUploadsCompleted(), before + 1);

    QList<float> altitudes;
    for (const mavlink_mission_item_int_t &item : m_vehicle.mission(0)) {
        // A climb over one spot has no centre to look at, so no camera aim may be sent, not even
        // one left over from a circle.
        QVERIFY(item.command != MAV_CMD_DO_SET_ROI);
        if (item.command != MAV_CMD_NAV_WAYPOINT || item.seq == 0)
            continue;
        QCOMPARE(item.x, qint32(qRound(kLat * 1e7)));
        QCOMPARE(item.y, qint32(qRound(kLon * 1e7)));
        altitudes.append(item.z);
    }
    // 60 m over 4 waypoints is a step of 15. These values are exact in single precision, so the
    // float list can be compared directly.
    QCOMPARE(altitudes, (QList<float>{15, 30, 45, 60}));
}

void TestPlanViewShapes::obstaclePolygons()
{
    PlanViewPresenter p;
    p.setTool(PlanViewPresenter::ObstacleTool);
    // A fresh presenter starts in polygon mode, so taps add corners without a mode being chosen
    // first.
    QCOMPARE(p.obstacleMode(), int(PlanViewPresenter::ObstaclePolygonMode));
    QVERIFY(p.mapClicked(kLat, kLon));
    QCOMPARE(p.message(), QStringLiteral("Corner 1 of the obstacle added; 2 more needed."));
    QVERIFY(p.mapClicked(kLat, kLon + 0.0005));
    // Refusing to finish keeps the two corners drawn so far; the next tap supplies the third and
    // the same draft goes on.
    QVERIFY(!p.finishObstacle());
    QCOMPARE(p.message(), QStringLiteral("An obstacle needs at least 3 corners."));
    QVERIFY(p.mapClicked(kLat + 0.0005, kLon + 0.0005));
    // Corner indices start at 0, so 2 is the third corner and 3 lies past the end of the draft.
    QVERIFY(p.moveObstacleVertex(2, kLat + 0.0004, kLon + 0.0005));
    QCOMPARE(p.obstacleDraft().at(2).toMap().value(QStringLiteral("latitude")).toDouble(), kLat + 0.0004);
    QVERIFY(!p.moveObstacleVertex(3, kLat, kLon));
    QVERIFY(p.finishObstacle());
    QCOMPARE(p.message(), QStringLiteral("Obstacle 1 added."));
    QVERIFY(p.obstacleDraft().isEmpty());
    ObstaclePolygon &model = context()->m_obstaclePolygon;
    // The stored ring is closed; the page's ring is not.
    QCOMPARE(model.obstacleList().size(), 1);
    QCOMPARE(model.obstacleList().first().size(), 4);
    QCOMPARE(p.obstacles().first().toList().size(), 3);
    QCOMPARE(model.firstObstaclePath().size(), 4);

    // Four more obstacles, each 0.001 degrees further north and 0.0003 degrees high, so that they
    // stay apart. Together with the triangle that makes the maximum of 5.
    for (int i = 1; i < 5; ++i)
        drawObstacle(p, kLat + i * 0.001, kLon, 0.0003, 0.0003);
    QCOMPARE(model.getObstacleCount(), 5);
    // The limit is enforced at the first corner, so the user does not draw a whole obstacle that
    // cannot be kept.
    QVERIFY(!p.mapClicked(kLat - 0.001, kLon));
    QCOMPARE(p.message(), QStringLiteral("At most 5 obstacles can be drawn."));

    // Moving the first corner moves the ring's closing copy too.
    QVERIFY(p.moveObstacleCorner(4, 0, kLat + 0.0041, kLon - 0.0001));
    const QList<QGeoCoordinate> fifth = model.obstacleList().at(4);
    // A ring whose ends differ would no longer be closed, so the two copies of the first corner
    // must move together.
    QCOMPARE(fifth.first(), fifth.last());
    QCOMPARE(fifth.first().latitude(), kLat + 0.0041);
    // The fifth obstacle has corners 0 to 3 for the caller. Index 4 is the closing copy in the
    // stored ring and may not be moved by itself.
    QVERIFY(!p.moveObstacleCorner(4, 4, kLat, kLon));
    QVERIFY(!p.moveObstacleCorner(5, 0, kLat, kLon));

    // Every obstacle can be removed, the fifth included; the drawn paths move down.
    QVERIFY(p.removeObstacle(4));
    QCOMPARE(p.message(), QStringLiteral("Obstacle 5 removed."));
    QVERIFY(p.removeObstacle(0));
    QCOMPARE(model.getObstacleCount(), 3);
    // The obstacle first drawn at kLat + 0.001 was second and has become first. Its path must move
    // along with the list, or the map would keep showing the removed one.
    QCOMPARE(model.firstObstaclePath().path().first().latitude(), kLat + 0.001);
    // With three obstacles left, the fourth path has to be emptied, not left with its old points.
    QVERIFY(model.fourthObstaclePath().isEmpty());
    QVERIFY(!p.removeObstacle(3));
    QCOMPARE(p.message(), QStringLiteral("There is no such obstacle."));
}

void TestPlanViewShapes::surveyFliesAroundAnObstacle()
{
    PlanViewPresenter p;
    QVERIFY(drawField(p));
    // An obstacle in the middle of the field, about 40 m by 60 m.
    const double oLat = kLat + kDLat * 0.4;
    const double oLon = kLon + kDLon * 0.4;
    // The obstacle is 0.00036 degrees high and 0.0008 wide; its middle, used below, lies half of
    // each away from this corner.
    drawObstacle(p, oLat, oLon, 0.00036, 0.0008);
    QVariantMap parameters = p.defaultSurveyParameters();
    parameters.insert(QStringLiteral("altitude"), QStringLiteral("40"));
    QVERIFY2(p.generateSurvey(parameters), qPrintable(p.message()));
    const QList<QGeoCoordinate> points = SurveyPatternCreator::getInstance()->surveyWaypointList();
    QVERIFY(points.size() > 4);
    // Built from the stored, closed ring, so the test judges inside and outside independently of
    // the pattern generator's result.
    const EvenOddPolygon obstacle(context()->m_obstaclePolygon.obstacleList().first());
    // No plan point lies inside the obstacle, and no leg runs through its middle.
    const QGeoCoordinate middle(oLat + 0.00018, oLon + 0.0004);
    for (int i = 0; i < points.size(); ++i) {
        QVERIFY2(!obstacle.contains(points.at(i)), qPrintable(QString::number(i)));
        if (i > 0) {
            // Nineteen samples split the leg into twentieths; its ends are covered by the check
            // above. On a 400 m leg the samples are 20 m apart, so a leg through the middle would
            // have one within 10 m of it. The test thus looks at the core of the obstacle and not
            // at its edge.
            for (int k = 1; k < 20; ++k) {
                const QGeoCoordinate sample(points.at(i - 1).latitude() + (points.at(i).latitude() - points.at(i - 1).latitude()) * k / 20,
                                            points.at(i - 1).longitude() + (points.at(i).longitude() - points.at(i - 1).longitude()) * k / 20);
                QVERIFY2(sample.distanceTo(middle) > 10, qPrintable(QString("leg %1").arg(i)));
            }
        }
    }

    // A further obstacle drops the pattern: it was laid around the old ones.
    drawObstacle(p, kLat + kDLat * 0.1, kLon + kDLon * 0.1, 0.0001, 0.0001);
    QCOMPARE(p.message(), QStringLiteral("Obstacle 2 added; generate the survey again to fly around it."));
    // The old pattern knows nothing of the new obstacle, so it must not stay uploadable as if it
    // did.
    QVERIFY(!p.surveyGenerated());
}

void TestPlanViewShapes::surveyRefusesAnObstacleOutsideTheArea()
{
    PlanViewPresenter p;
    QVERIFY(drawField(p));
    // The obstacle runs from 0.9 to 1.2 times kDLat north of kLat and so crosses the edge of the
    // field. Drawing it is allowed; the refusal comes when the survey is generated.
    drawObstacle(p, kLat + kDLat * 0.9, kLon + kDLon * 0.5, kDLat * 0.3, 0.0003);
    QVERIFY(!p.generateSurvey(p.defaultSurveyParameters()));
    QCOMPARE(p.message(), QStringLiteral("Please add obstacle inside fence: obstacle 1 reaches outside the survey area."));
    QVERIFY(!p.surveyGenerated());
    // Removing the obstacle is enough to recover: the drawn field is kept, and the same parameters
    // now go through.
    QVERIFY(p.removeObstacle(0));
    QVERIFY2(p.generateSurvey(p.defaultSurveyParameters()), qPrintable(p.message()));
}

void TestPlanViewShapes::avoidanceCirclesGateWaypoints()
{
    PlanViewPresenter p;
    p.setTool(PlanViewPresenter::ObstacleTool);
    p.setObstacleMode(PlanViewPresenter::AvoidanceCircleMode);
    // A refused radius sets a message and no more. The accepted one is then used for each circle
    // placed later in this test.
    p.setObstacleRadius(QStringLiteral("-3"));
    QCOMPARE(p.message(), QStringLiteral("The circle radius must be a number above 0 and at most 10000 m."));
    p.setObstacleRadius(QStringLiteral("40"));
    QCOMPARE(p.obstacleRadius(), QStringLiteral("40"));
    // A circle 100 m north of home.
    const GeoLatLon home{kLat, kLon};
    const QGeoCoordinate centre = MissionHelper::coordinate(MissionHelper::destination(home, 100, 0));
    QVERIFY(p.mapClicked(centre.latitude(), centre.longitude()));
    QCOMPARE(p.message(), QStringLiteral("Avoidance circle 1 added, radius 40 m: no waypoint may lie inside it or fly across it."));

    p.setTool(PlanViewPresenter::WaypointTool);
    // Home inside the circle is refused, naming the circle.
    const QGeoCoordinate edge = MissionHelper::coordinate(MissionHelper::destination(MissionHelper::latLon(centre), 39.9, 180));
    // 39.9 m south of the centre is 0.1 m inside the 40 m radius, about 60 m north of home. The
    // check applies to home as well as to later waypoints.
    QVERIFY(!p.mapClicked(edge.latitude(), edge.longitude()));
    QCOMPARE(p.message(), QStringLiteral("That position lies inside avoidance circle 1."));
    QVERIFY(p.mapClicked(kLat, kLon));
    // A waypoint beyond the circle: the leg from home crosses it.
    const QGeoCoordinate beyond = MissionHelper::coordinate(MissionHelper::destination(home, 200, 0));
    // The target itself is clear, 100 m past the centre, but the straight leg from home runs
    // through the middle of the circle. Positions and legs are therefore checked separately.
    QVERIFY(!p.mapClicked(beyond.latitude(), beyond.longitude()));
    QCOMPARE(p.message(), QStringLiteral("The leg from home crosses an avoidance circle; place a waypoint beside the circle first."));
    QCOMPARE(PlanLists::shared().listModel.getListCount(), 1);
    // Around it: east, then north-east beyond it.
    const QGeoCoordinate east = MissionHelper::coordinate(MissionHelper::destination(home, 80, 90));
    QVERIFY2(p.mapClicked(east.latitude(), east.longitude()), qPrintable(p.message()));
    // Home holds row 0 and is not counted, so the second row is called waypoint 1.
    QCOMPARE(p.message(), QStringLiteral("Waypoint 1 added."));
    const QGeoCoordinate northEast = MissionHelper::coordinate(MissionHelper::destination(MissionHelper::latLon(east), 200, 0));
    QVERIFY2(p.mapClicked(northEast.latitude(), northEast.longitude()), qPrintable(p.message()));
    QCOMPARE(PlanLists::shared().listModel.getListCount(), 3);
    QCOMPARE(context()->m_pathController.geoPath().size(), 3);
    // Moving a waypoint into the circle is refused too, and so is a move that lays a leg across it.
    QVERIFY(!p.moveWaypoint(1, centre.latitude(), centre.longitude()));
    // Longitude is compared because the refused targets lie on home's meridian; had the move been
    // carried out, it would differ from the waypoint's eastern longitude.
    QCOMPARE(PlanLists::shared().listModel.getLongitudeFromList(1), east.longitude());
    // Here the position is allowed, but the leg from home to it is not, so a move has to test the
    // neighbouring legs and not just the point.
    QVERIFY(!p.moveWaypoint(1, beyond.latitude(), beyond.longitude()));
    QCOMPARE(p.message(), QStringLiteral("A leg to that position would cross an avoidance circle."));
    QCOMPARE(PlanLists::shared().listModel.getLongitudeFromList(1), east.longitude());
    const QGeoCoordinate further = MissionHelper::coordinate(MissionHelper::destination(MissionHelper::latLon(east), 30, 90));
    // Another 30 m to the east keeps both adjoining legs clear, which shows that moves as such are
    // not blocked.
    QVERIFY2(p.moveWaypoint(1, further.latitude(), further.longitude()), qPrintable(p.message()));

    // Three circles at most; a removed one gives its place back.
    p.setTool(PlanViewPresenter::ObstacleTool);
    QVERIFY(p.mapClicked(kLat - 0.01, kLon));
    QVERIFY(p.mapClicked(kLat - 0.02, kLon));
    QVERIFY(!p.mapClicked(kLat - 0.03, kLon));
    QCOMPARE(p.message(), QStringLiteral("At most 3 avoidance circles can be placed."));
    // Frees the third place, index 2, which the next tap takes again. The limit applies to the
    // circles present, not to the number ever placed.
    QVERIFY(p.removeAvoidanceCircle(2));
    QVERIFY(p.mapClicked(kLat - 0.03, kLon));
    QCOMPARE(p.avoidanceCircles().size(), 3);
    QVERIFY(!p.removeAvoidanceCircle(3));
    // Moved away from the plan, the first circle lets the leg through.
    QVERIFY(p.moveAvoidanceCircle(0, kLat + 0.05, kLon));
    // A move changes the position and keeps the radius of 40 m.
    QCOMPARE(p.avoidanceCircles().first().toMap().value(QStringLiteral("latitude")).toDouble(), kLat + 0.05);
    QCOMPARE(p.avoidanceCircles().first().toMap().value(QStringLiteral("radius")).toDouble(), 40.0);
    // The same move as the first one refused above. It now succeeds, so the gate works with the
    // circles' present positions and not with those they had when the plan was drawn.
    QVERIFY(p.moveWaypoint(1, centre.latitude(), centre.longitude()));
}

void TestPlanViewShapes::obstacleCircles()
{
    PlanViewPresenter p;
    p.setTool(PlanViewPresenter::ObstacleTool);
    p.setObstacleMode(PlanViewPresenter::ObstacleCircleMode);
    p.setObstacleRadius(QStringLiteral("25"));
    QVERIFY(p.mapClicked(kLat, kLon));
    QCOMPARE(p.message(), QStringLiteral("Obstacle circle 1 added, radius 25 m."));
    QVERIFY(p.mapClicked(kLat + kDLat, kLon));
    QCOMPARE(p.obstacleCircles().size(), 2);
    // A circle is addressed by its index, 1 being the second; its radius stays at 25 m.
    QVERIFY(p.moveObstacleCircle(1, kLat + kDLat, kLon + kDLon));
    QCOMPARE(p.obstacleCircles().at(1).toMap().value(QStringLiteral("longitude")).toDouble(), kLon + kDLon);
    QCOMPARE(p.obstacleCircles().at(1).toMap().value(QStringLiteral("radius")).toDouble(), 25.0);
    QVERIFY(p.removeObstacleCircle(0));
    // After the removal one circle is left at index 0, so index 1 no longer exists although it did
    // a moment ago.
    QVERIFY(!p.removeObstacleCircle(1));
    QCOMPARE(p.message(), QStringLiteral("There is no such obstacle circle."));
    // Obstacle circles do not gate waypoints: only avoidance circles do.
    p.setTool(PlanViewPresenter::WaypointTool);
    // The tap falls exactly on the centre of the remaining circle, the strictest case for showing
    // that it does not block waypoints.
    QVERIFY(p.mapClicked(kLat + kDLat, kLon + kDLon));
}

void TestPlanViewShapes::clearRemovesTheShapes()
{
    PlanViewPresenter p;
    p.setTool(PlanViewPresenter::CircularTool);
    p.mapClicked(kLat, kLon);
    QVERIFY(p.generateCircle(circleValues("10")));
    // The helper selects the obstacle tool, so the two taps that follow need just a change of
    // mode.
    drawObstacle(p, kLat + 0.001, kLon, 0.0002, 0.0002);
    p.setObstacleMode(PlanViewPresenter::ObstacleCircleMode);
    p.mapClicked(kLat - 0.001, kLon);
    p.setObstacleMode(PlanViewPresenter::AvoidanceCircleMode);
    p.mapClicked(kLat - 0.002, kLon);
    // Attached after the shapes are drawn, so that the count reflects clearPlan() and not the
    // drawing.
    QSignalSpy shapes(&p, &PlanViewPresenter::shapesChanged);
    p.clearPlan();
    QVERIFY(shapes.count() > 0);
    QVERIFY(!p.circle().value(QStringLiteral("placed")).toBool());
    QVERIFY(!RegionOfInterest::getInstance()->isRoiAdded());
    QVERIFY(p.obstacles().isEmpty());
    QVERIFY(p.obstacleCircles().isEmpty());
    QVERIFY(p.avoidanceCircles().isEmpty());
    // The generator and the settings are reset too; otherwise the next plan would still be taken
    // for a circle and hand-placed waypoints would be refused.
    QCOMPARE(GenerateCircularMission::getInstance()->getCircularMissionFlag(), 0);
    QCOMPARE(SettingsHandler::getInstance()->getMissionPlanType(), 0);
    // A hand-planned mission starts again with home.
    p.setTool(PlanViewPresenter::WaypointTool);
    QVERIFY(p.mapClicked(kLat, kLon));
    QCOMPARE(p.message(), QStringLiteral("Home set."));
}

void TestPlanViewShapes::dragASurveyPlan()
{
    PlanViewPresenter p;
    QVERIFY(!p.planDrag().value(QStringLiteral("available")).toBool());
    p.addWaypoint(kLat, kLon);
    p.addWaypoint(kLat + kDLat, kLon);
    // A hand-planned mission offers no handle, and calling dragPlan() directly must be refused as
    // well, since the handle is merely what the map shows.
    QVERIFY(!p.dragPlan(kLat, kLon, kLat, kLon + 0.001));
    QCOMPARE(p.message(), QStringLiteral("Only a generated survey, spraying, corridor or circular plan is moved as a whole."));
    p.clearPlan();

    QVERIFY(drawField(p));
    QVERIFY(p.generateSurvey(p.defaultSurveyParameters()));
    const QVariantMap handle = p.planDrag();
    QVERIFY(handle.value(QStringLiteral("available")).toBool());
    const GeoLatLon from{handle.value(QStringLiteral("latitude")).toDouble(), handle.value(QStringLiteral("longitude")).toDouble()};
    // The handle lies within half a field's height of the middle, so it can be grabbed on the area
    // itself.
    QVERIFY(qAbs(from.latitude - (kLat + kDLat / 2)) < kDLat / 2);
    const QList<GeofenceData> before = context()->m_geoFencePolygon.getGeoFenceListData();

    // 50 m, then 100 m east: every drag is measured from where it began.
    const GeoLatLon half = MissionHelper::destination(from, 50, 90);
    // The second target is again measured from the start. If drags added up, the corners would end
    // 150 m away and the check for 100 m below would fail.
    const GeoLatLon to = MissionHelper::destination(from, 100, 90);
    QVERIFY(p.dragPlan(from.latitude, from.longitude, half.latitude, half.longitude));
    QVERIFY(p.dragPlan(from.latitude, from.longitude, to.latitude, to.longitude));
    // While dragging, the preview has one point for each corner of the stored area.
    QCOMPARE(p.planDrag().value(QStringLiteral("area")).toList().size(), before.size());
    QVERIFY(p.dropPlan());
    QCOMPARE(p.message(), QStringLiteral("Plan area moved by 100 m; generate the pattern again over it."));
    const QList<GeofenceData> after = context()->m_geoFencePolygon.getGeoFenceListData();
    QCOMPARE(after.size(), before.size());
    for (int i = 0; i < after.size(); ++i) {
        const QGeoCoordinate a(before.at(i).getLatitude().toDouble(), before.at(i).getLongitude().toDouble());
        const QGeoCoordinate b(after.at(i).getLatitude().toDouble(), after.at(i).getLongitude().toDouble());
        // Each corner has to travel the full distance, since the area is shifted and not
        // stretched. Half a metre is allowed for measuring over the ground and for coordinates
        // stored as text.
        QVERIFY(qAbs(metres(a, b) - 100) < 0.5);
        QVERIFY(b.longitude() > a.longitude());
    }
    // The pattern is laid anew over the moved area.
    QVERIFY(!p.surveyGenerated());
    // Dropping ends the drag, so a second drop has nothing to carry out and must not move the area
    // again.
    QVERIFY(!p.dropPlan());
    QVERIFY2(p.generateSurvey(p.defaultSurveyParameters()), qPrintable(p.message()));
}

// One test body serves both shapes; the flag chooses how the plan is built and what is expected
// after the drop.
void TestPlanViewShapes::dragACircleOrACorridor_data()
{
    QTest::addColumn<bool>("corridor");
    QTest::newRow("circle with its fence") << false;
    QTest::newRow("corridor") << true;
}

void TestPlanViewShapes::dragACircleOrACorridor()
{
    QFETCH(bool, corridor);
    PlanViewPresenter p;
    QVERIFY(!p.planDrag().value(QStringLiteral("available")).toBool());
    QList<QGeoCoordinate> before;
    QList<QGeoCoordinate> fenceBefore;
    QGeoCoordinate centre;
    if (corridor) {
        p.setTool(PlanViewPresenter::SurveyTool);
        p.setPattern(PlanViewPresenter::CorridorPattern);
        QVERIFY(p.mapClicked(kLat, kLon));
        QVERIFY(p.mapClicked(kLat + kDLat, kLon));
        QVERIFY(!p.planDrag().value(QStringLiteral("available")).toBool()); // not generated yet
        QVERIFY2(p.generateCorridor(p.defaultCorridorParameters()), qPrintable(p.message()));
        // The lanes are copied before the drag, as the presenter will return the moved ones
        // afterwards.
        for (const QVariant &lane : p.corridorLanes())
            before.append(QGeoCoordinate(lane.toMap().value(QStringLiteral("latitude")).toDouble(),
                                         lane.toMap().value(QStringLiteral("longitude")).toDouble()));
    } else {
        p.setTool(PlanViewPresenter::CircularTool);
        QVERIFY(p.mapClicked(kLat, kLon));
        QVERIFY(p.generateCircle(circleValues("40")));
        centre = GenerateCircularMission::getInstance()->getCenterCoordOfCircle();
        // A circle's fence moves with it.
        p.setTool(PlanViewPresenter::FenceTool);
        // Corners in ring order, a tenth of a percent of a degree each way: about 111 m north and
        // south of the centre, wide enough for the 40 m circle.
        for (const QGeoCoordinate &corner : {QGeoCoordinate(kLat - 0.001, kLon - 0.001), QGeoCoordinate(kLat - 0.001, kLon + 0.001),
                                             QGeoCoordinate(kLat + 0.001, kLon + 0.001), QGeoCoordinate(kLat + 0.001, kLon - 0.001)})
            QVERIFY(p.mapClicked(corner.latitude(), corner.longitude()));
        for (const GeofenceData &row : context()->m_geoFencePolygon.getGeoFenceListData())
            fenceBefore.append(QGeoCoordinate(row.getLatitude().toDouble(), row.getLongitude().toDouble()));
        // An empty refusal means that the fence and the circle fit together before the drag, so
        // both are valid to start with.
        QCOMPARE(p.fenceRefusal(), QString());
    }
    // Remembered because the drop generates a circle again and has to arrive at the same number of
    // rows.
    const int rows = p.waypointCount();
    const QVariantMap handle = p.planDrag();
    QVERIFY(handle.value(QStringLiteral("available")).toBool());
    const GeoLatLon from{handle.value(QStringLiteral("latitude")).toDouble(), handle.value(QStringLiteral("longitude")).toDouble()};
    if (!corridor) // a circle is held at its centre
        QVERIFY(metres(QGeoCoordinate(from.latitude, from.longitude), centre) < 0.01);

    // 50 m, then 100 m east: the preview shows where the line or ring goes.
    const GeoLatLon half = MissionHelper::destination(from, 50, 90);
    const GeoLatLon to = MissionHelper::destination(from, 100, 90);
    QVERIFY(p.dragPlan(from.latitude, from.longitude, half.latitude, half.longitude));
    QVERIFY(p.dragPlan(from.latitude, from.longitude, to.latitude, to.longitude));
    const QVariantList preview = p.planDrag().value(QStringLiteral("path")).toList();
    // A corridor previews its centre line, here the two tapped points. A circle previews its ring,
    // with the first point repeated to close it: 80 rows give 81 points.
    QCOMPARE(preview.size(), corridor ? 2 : rows + 1);
    QVERIFY(p.dropPlan());
    QCOMPARE(p.message(), corridor ? QStringLiteral("Corridor moved by 100 m.") : QStringLiteral("Circle moved by 100 m."));
    QCOMPARE(p.waypointCount(), rows);
    if (corridor) {
        // Unlike a survey, a corridor is still generated after the drop, so its lanes can be
        // compared one by one with those from before.
        QVERIFY(p.corridorGenerated());
        const QVariantList lanes = p.corridorLanes();
        QCOMPARE(lanes.size(), before.size());
        for (int i = 0; i < lanes.size(); ++i) {
            const QGeoCoordinate moved(lanes.at(i).toMap().value(QStringLiteral("latitude")).toDouble(),
                                       lanes.at(i).toMap().value(QStringLiteral("longitude")).toDouble());
            QVERIFY2(qAbs(metres(before.at(i), moved) - 100) < 0.5, qPrintable(QString::number(metres(before.at(i), moved))));
            QVERIFY(moved.longitude() > before.at(i).longitude());
        }
        // What follows concerns the circle, its fence and its camera target, none of which this
        // corridor has.
        return;
    }
    // The circle is made again around the moved centre, with its radius; the fence went along.
    const QGeoCoordinate newCentre = GenerateCircularMission::getInstance()->getCenterCoordOfCircle();
    QVERIFY(qAbs(metres(centre, newCentre) - 100) < 0.5);
    QVERIFY(newCentre.longitude() > centre.longitude());
    for (int i = 0; i < p.waypointCount(); ++i) {
        const QGeoCoordinate point(PlanLists::shared().listModel.getLatitudeFromList(i), PlanLists::shared().listModel.getLongitudeFromList(i));
        // Measured from the new centre, which shows both that the ring moved and that its 40 m
        // radius was kept.
        QVERIFY(qAbs(metres(point, newCentre) - 40) < 0.5);
    }
    const QList<GeofenceData> fence = context()->m_geoFencePolygon.getGeoFenceListData();
    QCOMPARE(fence.size(), fenceBefore.size());
    for (int i = 0; i < fence.size(); ++i)
        QVERIFY(qAbs(metres(fenceBefore.at(i), QGeoCoordinate(fence.at(i).getLatitude().toDouble(),
                                                              fence.at(i).getLongitude().toDouble())) - 100) < 0.5);
    QVERIFY(p.regionOfInterest().value(QStringLiteral("placed")).toBool());
    // The camera target is compared with the generator's centre and not with the drop position,
    // because these two must agree whatever the drag did.
    QVERIFY(metres(QGeoCoordinate(p.regionOfInterest().value(QStringLiteral("latitude")).toDouble(),
                                  p.regionOfInterest().value(QStringLiteral("longitude")).toDouble()),
                   newCentre) < 0.01);
}

void TestPlanViewShapes::shapesSavedAndOpened()
{
    PlanViewPresenter p;
    p.setTool(PlanViewPresenter::CircularTool);
    p.mapClicked(kLat, kLon);
    QVERIFY(p.generateCircle(circleValues("15", "35")));
    drawObstacle(p, kLat + 0.001, kLon, 0.0002, 0.0002);
    p.setObstacleMode(PlanViewPresenter::AvoidanceCircleMode);
    QVERIFY(p.mapClicked(kLat - 0.002, kLon));
    // Kept as a copy for comparison, since clearPlan() empties the generator.
    const QList<QGeoCoordinate> ring = GenerateCircularMission::getInstance()->ring();
    QVERIFY2(p.savePlan(QStringLiteral("Shapes"), QStringLiteral("Ring")).contains(QLatin1String("saved")), qPrintable(p.message()));
    // Cleared before opening, so that whatever is found afterwards comes from the stored plan and
    // not from memory.
    p.clearPlan();
    QVERIFY(!p.circle().value(QStringLiteral("placed")).toBool());
    QVERIFY2(p.openPlan(QStringLiteral("Shapes"), QStringLiteral("Ring")).contains(QLatin1String("opened")), qPrintable(p.message()));
    // The circle comes back whole: centre, ring, camera on the centre, obstacles.
    const QVariantMap c = p.circle();
    QVERIFY(c.value(QStringLiteral("generated")).toBool());
    QCOMPARE(c.value(QStringLiteral("centreLatitude")).toDouble(), kLat);
    // The tool is restored along with the plan; without it the next tap would be handled as a
    // different kind of edit.
    QCOMPARE(p.tool(), int(PlanViewPresenter::CircularTool));
    // The list leaves out the closing point that ring() adds: a radius of 15 m gives 30 rows and
    // 31 ring points.
    QCOMPARE(PlanLists::shared().listModel.getListCount(), ring.size() - 1);
    QVERIFY(p.regionOfInterest().value(QStringLiteral("placed")).toBool());
    QCOMPARE(p.obstacles().size(), 1);
    QCOMPARE(p.avoidanceCircles().size(), 1);
    QVERIFY(p.canUpload());

    p.clearPlan();
    p.setTool(PlanViewPresenter::VerticalTool);
    p.mapClicked(kLat, kLon);
    QVERIFY(p.generateVertical(verticalValues("40", "4")));
    QVERIFY2(p.savePlan(QStringLiteral("Shapes"), QStringLiteral("Climb")).contains(QLatin1String("saved")), qPrintable(p.message()));
    p.clearPlan();
    // A vertical plan shares its plan type with a waypoint plan, so opening has to recognise it by
    // what else was stored and bring it back as a climb.
    QVERIFY2(p.openPlan(QStringLiteral("Shapes"), QStringLiteral("Climb")).contains(QLatin1String("opened")), qPrintable(p.message()));
    const QVariantMap v = p.verticalPlan();
    QVERIFY(v.value(QStringLiteral("generated")).toBool());
    QCOMPARE(v.value(QStringLiteral("latitude")).toDouble(), kLat);
    QCOMPARE(v.value(QStringLiteral("altitudes")).toList().size(), 4);
    // The opened plan is generated again over a new position with its own values.
    QCOMPARE(p.tool(), int(PlanViewPresenter::VerticalTool));
    // No generateVertical() call comes in between: the tap alone regenerates the plan, so the
    // maximum altitude and the count must have been restored with it.
    QVERIFY2(p.mapClicked(kLat + kDLat, kLon), qPrintable(p.message()));
    QCOMPARE(PlanLists::shared().listModel.getListCount(), 4);
    // 40 m over 4 waypoints is a step of 10, so the last row is at 40 again.
    QCOMPARE(PlanLists::shared().listModel.getAltitudeFromList(3), 40.0);
}

// Runs once after the last test. It clears the shared plan, then closes the link on port 0 and
// stops the vehicle at its other end after that.
void TestPlanViewShapes::cleanupTestCase()
{
    PlanViewPresenter p;
    p.clearPlan();
    MySerialPort::getInstance()->closeSerialPort(0);
    m_vehicle.stop();
}

// The guiless main creates a QCoreApplication, so the tests need no display, yet there is an event
// loop for the uploads to run in. The moc file is included below because the Q_OBJECT class is
// declared in this source file and not in a header.
QTEST_GUILESS_MAIN(TestPlanViewShapes)

#include "tst_planviewshapes.moc"
