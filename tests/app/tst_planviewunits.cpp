// What flies in every display unit: each plan kind is made through the plan view as an operator
// would, in every distance and speed unit the station offers, and uploaded to the fake vehicle,
// which must receive metres and metres per second. A plan saved and reopened flies the same.

#include "app/planviewpresenter.h"
#include "app/settingshandler.h"
#include "base/plantype.h"
#include "base/worldlimits.h"
#include "fakevehicle.h"
#include "link/flightflyplanning.h"
#include "link/mavlinkadapter.h"
#include "link/uiupdater.h"
#include "link/vehicletypemanager.h"
#include "mission/missionhelper.h"
#include "mission/regionofinterest.h"
#include "planviewfixture.h"
#include "settingsunits.h"
#include "survey/crossgridsurvey.h"
#include "survey/surveypatterncontroller.h"
#include "survey/surveypatterncreator.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include <cmath>
#include <cstring>
#include <functional>

namespace {

// Types fixed numbers into a PlanViewPresenter, uploads the plan to one FakeVehicle, and compares
// the mission items it receives with those numbers multiplied by the unit's toMeters and toMps.
// Display units are chosen first, makePlan then builds a plan of the wanted kind, upload returns
// what arrived, and checkMission judges it. Plan lists, settings and vehicle kind live in
// singletons that outlast a presenter, so init resets them before each data row, and the
// save-and-reopen tests reset them again between two presenters. Further tests feed altitudes,
// plan files, KML paths and patterns at and beyond the limits, and expect a refusal to leave no
// trace in the plan.
enum Kind { Waypoints, Survey, Spraying, Vertical, Kml, Corridor, Circle };

// The values the operator types, in whatever unit the page shows.
const double kTypedAltitude = 60;
// The plan's speed. checkMission expects it as a speed item for a plane; in a copter's mission it
// must not appear as one.
const double kTypedSpeed = 9;
// Must differ from kTypedSpeed, so that the row's speed can be told from the plan's: in metres per
// second a plane's waypoint plan has to give the speeds 9, 13 in that order.
const double kTypedRowSpeed = 13;
// Typed for planes, circles and vertical plans, but checkMission expects it as the take-off
// altitude for planes only; a copter climbs to its flight altitude or, in a vertical plan, to the
// first rung.
const double kTypedTakeOff = 20;
// For a plane this is the altitude of the one landing waypoint; a copter's mission must hold no
// such waypoint even when the form was given this value.
const double kTypedLand = 15;
// Serves twice: as the circle's radius, measured from the uploaded positions, and as the waypoint
// radius set on VehicleTypeManager.
const double kTypedRadius = 40;
// The KML path's own heights, metres whatever the display unit.
const QList<double> kKmlHeights{30, 35, 42.5};

// The tolerance is relative to the expected value, with a floor for small ones: 0.006 at 60, but
// 0.0001 for anything from -1 to 1, so an expected 0 can still be met. A NaN compares false and
// therefore fails.
bool near(double actual, double expected)
{
    // The vehicle gets single precision.
    return std::fabs(actual - expected) <= 1e-4 * std::max(1.0, std::fabs(expected));
}

// Eight significant digits are finer than the tolerance of near, so two values that fail the
// comparison also look different in the message.
QString describe(const QList<double> &values)
{
    // An empty list gives an empty text, so a failure message then shows [] for that side.
    QStringList texts;
    for (double v : values)
        texts << QString::number(v, 'g', 8);
    return texts.join(QLatin1Char(' '));
}

// Compares by position, so order counts as well as the values. Two empty lists are equal; a caller
// for whom an empty result is a failure has to check that itself, as checkMission does for
// waypoints.
bool sameValues(const QList<double> &actual, const QList<double> &expected)
{
    // The sizes come first because the loop indexes both lists by the length of the first.
    if (actual.size() != expected.size())
        return false;
    for (int i = 0; i < actual.size(); ++i) {
        if (!near(actual.at(i), expected.at(i)))
            return false;
    }
    return true;
}

// Rewrites the statistics entry of stored plan `plan` of project "units" by `edit`, as an older
// station or a hand edit left it. The entry as it was saved; empty when the file could not be read
// or written.
QJsonObject editStoredEntry(const QString &plan, const std::function<void(QJsonObject &)> &edit)
{
    // The path is relative, so this finds the plan only while the current directory is the one the
    // plan view saved under.
    QFile file(QStringLiteral("VantrelWorkspace/units/%1/MissionStatistics.json").arg(plan));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Text that does not parse gives an empty object. The lookup of element 0 below then yields an
    // undefined value and an empty entry, so the caller sees an empty result in that case too.
    QJsonObject root = QJsonDocument::fromJson(file.readAll()).object();
    // The same QFile is opened again for writing further down, and opening a file that is already
    // open fails.
    file.close();
    const QJsonObject saved = root.value(QStringLiteral("missionStatistics")).toArray().at(0).toObject();
    // The edit works on a copy; `saved` keeps what the plan view wrote, which is what the caller
    // gets to check.
    QJsonObject entry = saved;
    edit(entry);
    // The statistics array is replaced by one holding just the edited entry; the other keys of the
    // root object are kept.
    root.insert(QStringLiteral("missionStatistics"), QJsonArray{entry});
    // write returns -1 on an error, hence the test for a positive count. The file is closed, and
    // its buffer flushed, when `file` leaves scope, before the caller opens the plan again.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(QJsonDocument(root).toJson()) <= 0)
        return {};
    return saved;
}

// A macro and not a function, so that a failed QVERIFY2 returns from the calling function and
// reports the caller's position. Both arguments are expanded twice, so they must have no side
// effects, and an argument with a comma inside braces would be split.
#define COMPARE_VALUES(actual, expected)                                                                               \
    QVERIFY2(sameValues(actual, expected),                                                                            \
             qPrintable(QStringLiteral("got [%1], expected [%2]").arg(describe(actual), describe(expected))))

} // namespace

// Qt Test runs the private slots in the order they are declared and calls the slot with the suffix
// _data first to fill the rows of its namesake. initTestCase and cleanupTestCase run once, init
// before each row. The link and m_vehicle stay up throughout, so whatever a test changes on the
// vehicle is still there for the next one unless init puts it back.
class TestPlanViewUnits : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void valuesReachTheVehicleInItsUnits_data();
    void valuesReachTheVehicleInItsUnits();
    void rowValuesReachTheVehicleInItsUnits_data();
    void rowValuesReachTheVehicleInItsUnits();
    void reopenedPlanFliesTheSameValues_data();
    void reopenedPlanFliesTheSameValues();
    void planReopenedInAnotherUnitFliesTheSame_data();
    void planReopenedInAnotherUnitFliesTheSame();
    void storedApproachIsCheckedInItsUnit_data();
    void storedApproachIsCheckedInItsUnit();
    void parametersReachTheVehicleInItsUnits_data();
    void parametersReachTheVehicleInItsUnits();
    void continuationFliesInMetres_data();
    void continuationFliesInMetres();
    void typedAltitudesOutsideTheWorldAreRefused_data();
    void typedAltitudesOutsideTheWorldAreRefused();
    void planFilesOutsideTheWorldAreRefused_data();
    void planFilesOutsideTheWorldAreRefused();
    void kmlPathsOutsideTheWorldAreRefused_data();
    void kmlPathsOutsideTheWorldAreRefused();
    void oversizedPatternIsRefused();
    void savedPlanReopensToTheSameBytes_data();
    void savedPlanReopensToTheSameBytes();
    void circleKeepsItsOwnAltitude_data();
    void circleKeepsItsOwnAltitude();
    void cleanupTestCase();

private:
    // A plane's plan is a quad-plane's with `quadPlane`.
    bool makePlan(PlanViewPresenter &p, int kind, bool plane, bool quadPlane = false);
    // The tests take an empty list as a failed upload and then print the presenter's message.
    QList<mavlink_mission_item_int_t> upload(PlanViewPresenter &p);
    // The factors belong to the unit the plan was typed in, which need not be the unit shown at
    // the upload. A failed check inside returns from this function only, so a caller with more to
    // do must ask QTest::currentTestFailed().
    void checkMission(const QList<mavlink_mission_item_int_t> &items, int kind, bool plane, double toMeters,
                      double toMps);

    // One vehicle for the whole run. Its record of received frames keeps growing, so a test that
    // looks for a frame must note the count before it acts.
    FakeVehicle m_vehicle;
};

void TestPlanViewUnits::initTestCase()
{
    // These two replies are switched on once and no test turns them off; the mission reply is set
    // again by init for each row.
    m_vehicle.setParamAutoReply(true);
    m_vehicle.setCommandAutoReply(true);
    // openPlanLink answers with the reason for a failure and with an empty text on success. A
    // failure here makes Qt Test skip the test functions, which could not upload anything without
    // the link.
    const QString failure = openPlanLink(m_vehicle);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
}

// Runs before each data row, not just before each test function, so a row never starts with the
// plan of the row before it.
void TestPlanViewUnits::init()
{
    resetPlanView();
    m_vehicle.setMissionAutoReply(true);
    // 0 is MAVLink's MAV_MISSION_ACCEPTED.
    m_vehicle.setMissionUploadResult(0);
    // SettingsHandler is a singleton and outlasts the row. An action or altitude left over from
    // one row would otherwise be there when the next one builds its plan, and checkMission
    // compares whole lists of items.
    SettingsHandler *s = SettingsHandler::getInstance();
    s->setCameraAction(0);
    s->setGimbalAction(0);
    s->setDoDelayAction(0);
    // Starting from 0 exposes a plan that does not bring its own take-off altitude: the lowest one
    // checkMission expects is 20 units.
    s->setTakeOffAltitude(0);
    s->setLandAltitude(0);
    RegionOfInterest::getInstance()->setIsROIAdded(false);
    CrossGridSurvey::getInstance()->setCrossGridSurveyFlag(0);
    SurveyPatternController::getInstance()->setSprayingHeadingStatus(false);
}

void TestPlanViewUnits::cleanupTestCase()
{
    // init clears up before a row and not after it, so the plan of the very last row is still
    // there and is cleared here.
    resetPlanView();
    MySerialPort::getInstance()->closeSerialPort(0);
}

// The display units must be set before this call, since the numbers typed are the same whatever
// the unit. It stops with false at the first step the presenter refuses, and the callers then
// print p.message(). Apart from the plan it leaves the vehicle kind and the defaults set in the
// singletons.
bool TestPlanViewUnits::makePlan(PlanViewPresenter &p, int kind, bool plane, bool quadPlane)
{
    SettingsHandler *s = SettingsHandler::getInstance();
    // A quad-plane counts as a plane here. Dropping the flag when `plane` is false lets the
    // choices below test quadPlane first and still be right for a copter.
    quadPlane = plane && quadPlane;
    // The vehicle's heartbeats tell its kind too: they must agree with the plan's.
    FakeVehicle::Heartbeat hb = m_vehicle.heartbeat();
    // quadPlane is asked first because `plane` is true for a quad-plane as well; the other way
    // round it would be announced as a fixed wing.
    hb.type = quadPlane ? MAV_TYPE_VTOL_TILTROTOR : plane ? MAV_TYPE_FIXED_WING : MAV_TYPE_QUADROTOR;
    m_vehicle.setHeartbeat(hb);
    m_vehicle.sendHeartbeat();
    // Lets the event loop run so that the heartbeat can arrive before the kind is set directly
    // below.
    FakeVehicle::processEventsFor(50);
    VehicleTypeManager *vehicle = VehicleTypeManager::getInstance();
    // The firmware text is the plane's for a quad-plane too; the two are told apart by the next
    // call and by the number given to setVehicleTypeFromUI.
    vehicle->setVehicleType(plane ? QStringLiteral("ArduPlane V4.3.0") : QStringLiteral("ArduCopter V4.3.0"));
    vehicle->setVehicleTypeFromMissionStat(quadPlane ? QStringLiteral("QuadPlane")
                                           : plane   ? QStringLiteral("Plane")
                                                     : QStringLiteral("QuadCopter"));
    // 0 stands for the copter, 1 for the plane and 2 for the quad-plane. It has to name the same
    // kind as the two texts above.
    s->setVehicleTypeFromUI(quadPlane ? 2 : plane ? 1 : 0);
    // addWaypoint takes a position and nothing else, so a new point gets its altitude from this
    // default. It must be in place before the first point is added.
    p.setDefaultAltitude(QString::number(kTypedAltitude));
    p.setDefaultSpeed(QString::number(kTypedSpeed));
    if (plane) {
        // The take-off and landing rows of a plane's panel, in the display unit; the page proposes
        // the landing after the plan's last point.
        if (!p.setLandingRow(QStringLiteral("takeOffAltitude"), QString::number(kTypedTakeOff))
            || !p.setLandingRow(QStringLiteral("approachAltitude"), QString::number(kTypedLand)))
            return false;
    }
    const QString typedAltitude = QString::number(kTypedAltitude);
    const QString typedSpeed = QString::number(kTypedSpeed);
    // Rally points go up along with the mission, and valuesReachTheVehicleInItsUnits expects to
    // find exactly the one it adds itself.
    context()->m_rallyPoint.clearRallyPoint();
    switch (kind) {
    case Waypoints: {
        p.setTool(PlanViewPresenter::WaypointTool);
        // Rows count from 0, so after these three points the index 1 used below is the second one,
        // at kLat + kDLat.
        if (!p.addWaypoint(kLat, kLon) || !p.addWaypoint(kLat + kDLat, kLon) || !p.addWaypoint(kLat, kLon + kDLon))
            return false;
        // The second row is typed faster than the plan, on the waypoint's own panel.
        return p.setWaypointValue(1, PlanViewPresenter::SpeedField, QString::number(kTypedRowSpeed));
    }
    case Survey:
        // No altitude or speed is handed over for the lane patterns, yet checkMission expects 60
        // units at each of their waypoints, the same as for points placed by hand.
        return makeLanePattern(p, LanePattern::Survey);
    case Spraying:
        return makeLanePattern(p, LanePattern::Spraying);
    case Corridor:
        return makeLanePattern(p, LanePattern::Corridor);
    case Circle:
        // The circle is generated only once its centre was accepted. The angle and the direction
        // go in as a number and a bool, while the lengths and the speed are texts as typed.
        return p.setCircleCentre(kLat, kLon)
            && p.generateCircle({{MissionTypeUiWidget::kMissionAlt, typedAltitude},
                                 {MissionTypeUiWidget::kTakeOffAlt, QString::number(kTypedTakeOff)},
                                 {MissionTypeUiWidget::kLandAlt, QString::number(kTypedLand)},
                                 {MissionTypeUiWidget::kCircleRadius, QString::number(kTypedRadius)},
                                 {MissionTypeUiWidget::kSpeed, typedSpeed},
                                 {QStringLiteral("angle"), 0},
                                 {QStringLiteral("clockwise"), true}});
    // Three waypoints up to 60 units give rungs at 20, 40 and 60. checkMission relies on this
    // count: it takes a third of kTypedAltitude as the take-off altitude.
    case Vertical:
        return p.setVerticalPosition(kLat, kLon)
            && p.generateVertical({{MissionTypeUiWidget::kMaxAltitude, typedAltitude},
                                   {MissionTypeUiWidget::kWPCount, QStringLiteral("3")},
                                   {MissionTypeUiWidget::kTakeOffAlt, QString::number(kTypedTakeOff)},
                                   {MissionTypeUiWidget::kLandAlt, QString::number(kTypedLand)},
                                   {MissionTypeUiWidget::kWPRadius, QStringLiteral("2")},
                                   {MissionTypeUiWidget::kSpeed, typedSpeed}});
    case Kml: {
        // The same file is rewritten by each KML row; Truncate removes what a longer earlier path
        // would leave at its end.
        QFile file(QStringLiteral("path.kml"));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return false;
        QString coordinates;
        // KML puts the longitude before the latitude. For i = 0, 1, 2 the point moves by none,
        // half and all of kDLon and kDLat, and seven decimals match the 1e-7 degree step of a
        // mission item's position.
        for (int i = 0; i < kKmlHeights.size(); ++i)
            coordinates += QStringLiteral("%1,%2,%3 ")
                               .arg(kLon + i * kDLon / 2, 0, 'f', 7)
                               .arg(kLat + i * kDLat / 2, 0, 'f', 7)
                               .arg(kKmlHeights.at(i));
        file.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<kml xmlns=\"http://www.opengis.net/kml/2.2\">"
                   "<Document><Placemark><LineString><coordinates>"
                   + coordinates.toUtf8() + "</coordinates></LineString></Placemark></Document></kml>\n");
        // Closing flushes the buffered text; the import opens the file by its path and would
        // otherwise find it incomplete.
        file.close();
        return p.importKml(QDir::current().absoluteFilePath(QStringLiteral("path.kml")), false);
    }
    }
    // Reached only with a number that is no Kind, as each case returns. The kind travels as an int
    // because it comes from a data column.
    return false;
}

QList<mavlink_mission_item_int_t> TestPlanViewUnits::upload(PlanViewPresenter &p)
{
    return uploadPlan(p, m_vehicle);
}

// Expected values come from the typed constants and the two factors, not from anything the
// presenter reports. Item 0 is the home position and item 1 the take-off; the rest are sorted by
// command into lists that keep the mission's order, and each list is compared as a whole, so an
// extra or missing item fails just like a wrong value.
void TestPlanViewUnits::checkMission(const QList<mavlink_mission_item_int_t> &items, int kind, bool plane,
                                     double toMeters, double toMps)
{
    // Also guards the access to item 1 below.
    QVERIFY(items.size() > 3);
    const double altitude = kTypedAltitude * toMeters;
    const double speed = kTypedSpeed * toMps;

    // Take-off first, to the plan's take-off altitude; never to 0 m.
    const mavlink_mission_item_int_t &takeOff = items.at(1);
    // A plane is expected to take off with the VTOL command whether or not it is a quad-plane.
    QCOMPARE(int(takeOff.command), plane ? int(MAV_CMD_NAV_VTOL_TAKEOFF) : int(MAV_CMD_NAV_TAKEOFF));
    // With feet as the unit, a copter's survey must give 60 * 0.3048 = 18.288 m, a plane 20 *
    // 0.3048 = 6.096 m. The plane is asked first, so its own take-off row wins whatever the kind
    // of plan.
    double expectedTakeOff = altitude;
    if (plane)
        expectedTakeOff = kTypedTakeOff * toMeters;
    else if (kind == Kml)
        expectedTakeOff = altitude; // the plan keeps the flight altitude typed for it
    else if (kind == Vertical)
        expectedTakeOff = (kTypedAltitude / 3) * toMeters; // the first rung
    QVERIFY2(near(takeOff.z, expectedTakeOff), qPrintable(QString::number(takeOff.z)));

    QList<double> waypointAltitudes;
    QList<double> speeds;
    QList<double> radii;
    QList<double> landApproach;
    // Stays -1 when the mission has no return item, which is what a plane's mission must show. The
    // expected altitudes are positive, so -1 cannot be taken for one of them.
    double rtl = -1;
    const QGeoCoordinate centre(kLat, kLon);
    for (int i = 2; i < items.size(); ++i) {
        const mavlink_mission_item_int_t &it = items.at(i);
        // A waypoint with 1 in param4 is the plane's landing approach. It must be picked out
        // before the general waypoint case, or its 15 units would be compared with the plan's 60
        // and its distance counted as a circle radius.
        if (it.command == MAV_CMD_NAV_WAYPOINT && it.param4 == 1) {
            landApproach << it.z;
        } else if (it.command == MAV_CMD_NAV_WAYPOINT) {
            waypointAltitudes << it.z;
            // x and y hold latitude and longitude in 1e-7 degrees, so 473970000 is 47.397. The
            // distance is collected for each kind of plan but judged only for a circle.
            radii << MissionHelper::getInstance()->calcDistanceBetweenTwoWaypoint(
                centre, QGeoCoordinate(it.x / 1e7, it.y / 1e7));
        } else if (it.command == MAV_CMD_DO_CHANGE_SPEED) {
            // param2 of this command is the speed, in metres per second.
            speeds << it.param2;
        } else if (it.command == MAV_CMD_NAV_RETURN_TO_LAUNCH) {
            rtl = it.z;
        }
    }
    // The default case below builds as many expected altitudes as there are waypoints, so a
    // mission without any would compare two empty lists and pass.
    QVERIFY(!waypointAltitudes.isEmpty());

    QList<double> expectedAltitudes;
    // The KML and vertical lists fix the number of waypoints at three as well. For the others the
    // number is left open and each waypoint must be at the plan's altitude.
    switch (kind) {
    case Kml:
        // Not multiplied by toMeters: the heights in the KML file are metres already, and scaling
        // them by the display unit would fly 30 m as 9.144 m when feet are shown.
        expectedAltitudes = kKmlHeights;
        break;
    case Vertical:
        // In feet these are 6.096, 12.192 and 18.288 m, with the lowest rung first.
        expectedAltitudes = {20 * toMeters, 40 * toMeters, 60 * toMeters};
        break;
    default:
        for (int i = 0; i < waypointAltitudes.size(); ++i)
            expectedAltitudes << altitude;
        break;
    }
    COMPARE_VALUES(waypointAltitudes, expectedAltitudes);

    // A plane is told the plan speed first; a row speeds up only where the operator typed it so.
    QList<double> expectedSpeeds;
    // The order of these two steps is the order in the mission. In metres per second a copter's
    // survey gives an empty list, a copter's waypoints give 13, a plane's waypoints 9 and then 13.
    if (plane)
        expectedSpeeds << speed;
    if (kind == Waypoints)
        expectedSpeeds << kTypedRowSpeed * toMps;
    COMPARE_VALUES(speeds, expectedSpeeds);

    if (plane) {
        // The list has a single element, so there is no comma for the macro to split at. It also
        // states that the approach is exactly one waypoint.
        COMPARE_VALUES(landApproach, QList<double>{kTypedLand * toMeters});
        QCOMPARE(rtl, -1.0);
    } else {
        QVERIFY(landApproach.isEmpty());
        // A copter returns at the altitude of its last waypoint: 42.5 m for the KML path, the top
        // rung for a vertical plan.
        QVERIFY2(near(rtl, expectedAltitudes.last()), qPrintable(QString::number(rtl)));
    }

    // 40 ft must come out as 12.192 m at each point. A fixed 5 cm is used here in place of near,
    // whose margin at that radius is about a millimetre and so finer than the positions
    // themselves.
    if (kind == Circle) {
        QList<double> expectedRadii;
        for (int i = 0; i < radii.size(); ++i)
            expectedRadii << kTypedRadius * toMeters;
        // Positions go out in 1e-7 degrees: a centimetre is as close as they can be.
        for (int i = 0; i < radii.size(); ++i)
            QVERIFY2(std::fabs(radii.at(i) - expectedRadii.at(i)) < 0.05,
                     qPrintable(QStringLiteral("radius %1 of %2").arg(radii.at(i)).arg(expectedRadii.at(i))));
    }
}

void TestPlanViewUnits::valuesReachTheVehicleInItsUnits_data()
{
    QTest::addColumn<QString>("distance");
    QTest::addColumn<double>("toMeters");
    QTest::addColumn<QString>("speed");
    QTest::addColumn<double>("toMps");
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("plane");
    // The kind is held as an int so that k.second has the type of the "kind" column.
    const QList<QPair<const char *, int>> kinds{{"waypoints", Waypoints}, {"survey", Survey},
                                                {"spraying", Spraying},   {"vertical", Vertical},
                                                {"kml", Kml},             {"corridor", Corridor},
                                                {"circle", Circle}};
    for (const DisplayUnitCase &u : kDisplayUnits) {
        for (const auto &k : kinds) {
            // The values must follow the order of the addColumn calls. Qt Test turns the plain C
            // strings into QString, which is what the columns hold.
            QTest::addRow("%s %s %s", u.distance, u.speed, k.first)
                << u.distance << u.toMeters << u.speed << u.toMps << k.second << false;
        }
        // The cast is needed because the column is an int and Qt Test checks the type of each
        // value against its column.
        QTest::addRow("%s %s waypoints plane", u.distance, u.speed)
            << u.distance << u.toMeters << u.speed << u.toMps << int(Waypoints) << true;
        QTest::addRow("%s %s survey plane", u.distance, u.speed)
            << u.distance << u.toMeters << u.speed << u.toMps << int(Survey) << true;
    }
}

void TestPlanViewUnits::valuesReachTheVehicleInItsUnits()
{
    QFETCH(QString, distance);
    QFETCH(double, toMeters);
    QFETCH(QString, speed);
    QFETCH(double, toMps);
    QFETCH(int, kind);
    QFETCH(bool, plane);
    // The units are set before the presenter exists and before anything is typed, because a typed
    // number means whatever the unit shown at that moment makes of it.
    useDisplayUnits(distance, speed);
    PlanViewPresenter p;
    QVERIFY2(makePlan(p, kind, plane), qPrintable(p.message()));
    // A rally point at the plan's altitude goes up with every mission.
    QVERIFY2(p.addRallyPoint(kLat - kDLat, kLon - kDLon), qPrintable(p.message()));
    const QList<mavlink_mission_item_int_t> items = upload(p);
    QVERIFY2(!items.isEmpty(), qPrintable(p.message()));
    checkMission(items, kind, plane, toMeters, toMps);
    // A failed check in checkMission returned from that function only; without this the test would
    // go on and report follow-up failures.
    if (QTest::currentTestFailed())
        return;
    // 2 is MAVLink's mission type for rally points; 0 is the flight plan.
    const QList<mavlink_mission_item_int_t> rally = m_vehicle.mission(2);
    QCOMPARE(rally.size(), 1);
    // At the plan's default altitude, which a vertical plan sets to its first rung.
    const double rallyAltitude = (kind == Vertical ? kTypedAltitude / 3 : kTypedAltitude) * toMeters;
    QVERIFY2(near(rally.at(0).z, rallyAltitude), qPrintable(QString::number(rally.at(0).z)));
    // A second upload of the same plan sends the same values.
    const QList<mavlink_mission_item_int_t> again = upload(p);
    // Compared before the loop, which indexes both lists by the length of the first.
    QCOMPARE(again.size(), items.size());
    for (int i = 0; i < items.size(); ++i) {
        // Compared exactly, since the same plan converted the same way must give the same number.
        // A conversion done in place on the stored plan would show here: 60 ft goes out as 18.288
        // m the first time and as 5.574 m the second.
        QCOMPARE(again.at(i).z, items.at(i).z);
        QCOMPARE(again.at(i).param2, items.at(i).param2);
    }
}

void TestPlanViewUnits::rowValuesReachTheVehicleInItsUnits_data()
{
    QTest::addColumn<QString>("distance");
    QTest::addColumn<double>("toMeters");
    QTest::addColumn<QString>("speed");
    QTest::addColumn<double>("toMps");
    QTest::addColumn<bool>("plane");
    for (const DisplayUnitCase &u : kDisplayUnits) {
        // Both kinds are needed because their missions end differently, and the test has to find
        // where the third row's items stop before that tail.
        for (const bool plane : {false, true}) {
            QTest::addRow("%s %s %s", u.distance, u.speed, plane ? "plane" : "copter")
                << QString::fromLatin1(u.distance) << u.toMeters << QString::fromLatin1(u.speed) << u.toMps << plane;
        }
    }
}

// The values a row's panel takes are read once, in the display unit, and fly in SI; a value the
// page refuses says why and leaves the row as it was.
void TestPlanViewUnits::rowValuesReachTheVehicleInItsUnits()
{
    QFETCH(QString, distance);
    QFETCH(double, toMeters);
    QFETCH(QString, speed);
    QFETCH(double, toMps);
    QFETCH(bool, plane);
    useDisplayUnits(distance, speed);
    PlanViewPresenter p;
    QVERIFY2(makePlan(p, Waypoints, plane), qPrintable(p.message()));
    // Only the beginning of the message is compared, as the text goes on after it.
    const QString refusal = QStringLiteral("The altitude must be a number above 0");
    // A good value goes in first, so that the five refusals that follow have something to spoil;
    // the row must still show and fly 55.5 afterwards.
    QVERIFY(p.setWaypointAltitude(2, QStringLiteral("55.5")));
    // "nan" is a case of its own because QString converts it to a double without an error, so a
    // check for a failed conversion lets it through. "1e9" is a number too, but far beyond the
    // world's limit.
    for (const char *typed : {"abc", "", "-5", "1e9", "nan"}) {
        QVERIFY2(!p.setWaypointAltitude(2, QLatin1String(typed)), typed);
        QVERIFY2(p.message().startsWith(refusal), qPrintable(p.message()));
    }
    // The refused speed comes before the accepted 7, while pitch and hover time below are refused
    // after a good value; the values shown and flown must be the accepted ones in either order.
    QVERIFY(!p.setWaypointValue(2, PlanViewPresenter::SpeedField, QStringLiteral("fast")));
    QVERIFY(p.message().startsWith(QStringLiteral("The speed must be a number above 0")));
    QVERIFY(p.setWaypointValue(2, PlanViewPresenter::SpeedField, QStringLiteral("7")));
    QVERIFY(p.setWaypointValue(2, PlanViewPresenter::GimbalPitchField, QStringLiteral("-30")));
    // Below the lower bound of -90. The -30 entered just before must remain, which is checked on
    // the page and in the uploaded item.
    QVERIFY(!p.setWaypointValue(2, PlanViewPresenter::GimbalPitchField, QStringLiteral("-95")));
    QVERIFY(p.message().startsWith(QStringLiteral("The gimbal pitch must be a number from -90 to 90")));
    QVERIFY(p.setWaypointValue(2, PlanViewPresenter::GimbalYawField, QStringLiteral("45")));
    QVERIFY(p.setWaypointValue(2, PlanViewPresenter::GimbalRollField, QStringLiteral("5")));
    QVERIFY(p.setWaypointValue(2, PlanViewPresenter::HoverTimeField, QStringLiteral("4")));
    QVERIFY(!p.setWaypointValue(2, PlanViewPresenter::HoverTimeField, QStringLiteral("soon")));
    // The photo brings two items into the mission, a delay and the camera trigger.
    QVERIFY(p.setWaypointPhoto(2, true));
    // Read back as the page shows it: the numbers are the typed ones, not metres or metres per
    // second.
    const QVariantMap shown = p.waypoints().at(2).toMap();
    QCOMPARE(shown.value(QStringLiteral("altitude")).toString(), QStringLiteral("55.5"));
    QCOMPARE(shown.value(QStringLiteral("speed")).toString(), QStringLiteral("7"));
    QCOMPARE(shown.value(QStringLiteral("gimbalPitch")).toString(), QStringLiteral("-30"));
    QCOMPARE(shown.value(QStringLiteral("hoverTime")).toString(), QStringLiteral("4"));

    const QList<mavlink_mission_item_int_t> items = upload(p);
    QVERIFY2(!items.isEmpty(), qPrintable(p.message()));
    // The third row's waypoint and the items that follow it up to the next waypoint.
    int at = -1;
    // Starts after item 0, the home position, which would throw the count off if it were a
    // waypoint. The counter moves only on waypoints because && skips its right side otherwise, and
    // the loop ends as soon as `at` is set.
    for (int i = 1, waypoints = 0; i < items.size() && at < 0; ++i) {
        if (items.at(i).command == MAV_CMD_NAV_WAYPOINT && ++waypoints == 3)
            at = i;
    }
    // Stops here when there are fewer than three waypoints, as `at` would be -1 and no valid
    // index.
    QVERIFY(at > 0);
    QVERIFY2(near(items.at(at).z, 55.5 * toMeters), qPrintable(QString::number(items.at(at).z)));
    QList<mavlink_mission_item_int_t> after;
    // The mission's tail (a plane's landing, a copter's return) is no item of the row.
    for (int i = at + 1; i < items.size() && items.at(i).command != MAV_CMD_NAV_WAYPOINT
                         && items.at(i).command != MAV_CMD_NAV_RETURN_TO_LAUNCH
                         && items.at(i).command != MAV_CMD_DO_LAND_START;
         ++i)
        after.append(items.at(i));
    QList<int> commands;
    for (const mavlink_mission_item_int_t &item : after)
        commands.append(item.command);
    // This comparison also makes the fixed indices below valid: 0 is the gimbal, 1 the delay
    // before the photo, 2 the photo, 3 the hover time and 4 the speed. A new item in a row's
    // sequence means renumbering them.
    QCOMPARE(commands, (QList<int>{MAV_CMD_DO_MOUNT_CONTROL, MAV_CMD_CONDITION_DELAY, MAV_CMD_DO_DIGICAM_CONTROL,
                                   MAV_CMD_NAV_DELAY, MAV_CMD_DO_CHANGE_SPEED}));
    // The gimbal item carries pitch, roll and yaw in that order, so the typed yaw of 45 is in
    // param3 and the roll of 5 in param2. Angles and seconds are not converted and are whole
    // numbers, so they can be compared exactly.
    QCOMPARE(after.at(0).param1, -30.0f);
    QCOMPARE(after.at(0).param2, 5.0f);
    QCOMPARE(after.at(0).param3, 45.0f);
    // These two seconds were not typed; they come with the photo.
    QCOMPARE(after.at(1).param1, 2.0f);
    QCOMPARE(after.at(3).param1, 4.0f);
    // Of the five items this is the one whose value depends on the display unit.
    QVERIFY2(near(after.at(4).param2, 7 * toMps), qPrintable(QString::number(after.at(4).param2)));
}

void TestPlanViewUnits::reopenedPlanFliesTheSameValues_data()
{
    QTest::addColumn<QString>("distance");
    QTest::addColumn<QString>("speed");
    QTest::addColumn<int>("kind");
    // One plan placed by hand, one generated in lanes and one generated from a shape, in each
    // display unit. They are copter plans: the test passes false for the plane.
    for (const DisplayUnitCase &u : kDisplayUnits) {
        QTest::addRow("%s %s waypoints", u.distance, u.speed) << u.distance << u.speed << int(Waypoints);
        QTest::addRow("%s %s survey", u.distance, u.speed) << u.distance << u.speed << int(Survey);
        QTest::addRow("%s %s circle", u.distance, u.speed) << u.distance << u.speed << int(Circle);
    }
}

void TestPlanViewUnits::reopenedPlanFliesTheSameValues()
{
    QFETCH(QString, distance);
    QFETCH(QString, speed);
    QFETCH(int, kind);
    useDisplayUnits(distance, speed);
    // Declared outside the block so that the items outlive the first presenter, which is destroyed
    // at the block's end before the plan is reopened.
    QList<mavlink_mission_item_int_t> first;
    {
        PlanViewPresenter p;
        QVERIFY2(makePlan(p, kind, false), qPrintable(p.message()));
        first = upload(p);
        QVERIFY2(!first.isEmpty(), qPrintable(p.message()));
        const QString saved = p.savePlan(QStringLiteral("units"), QStringLiteral("reopened"));
        QVERIFY2(saved.contains(QStringLiteral("saved")), qPrintable(saved));
    }
    resetPlanView();
    // The plan is reopened after a restart: nothing of the first session's values is left.
    SettingsHandler::getInstance()->setFlightAltitude(1);
    // 1 is neither the typed altitude nor the typed speed, so a reopened plan that took its values
    // from the settings and not from its file would upload different numbers.
    SettingsHandler::getInstance()->setFlightSpeed(1);
    SettingsHandler::getInstance()->setTakeOffAltitude(0);
    PlanViewPresenter p;
    const QString opened = p.openPlan(QStringLiteral("units"), QStringLiteral("reopened"));
    QVERIFY2(opened.contains(QStringLiteral("opened")), qPrintable(opened));
    const QList<mavlink_mission_item_int_t> second = upload(p);
    QVERIFY2(!second.isEmpty(), qPrintable(p.message()));
    // Makes the loop's access to `second` valid, and fails when the reopened plan gained or lost
    // an item.
    QCOMPARE(second.size(), first.size());
    for (int i = 0; i < first.size(); ++i) {
        QVERIFY2(int(second.at(i).command) == int(first.at(i).command), qPrintable(QString::number(i)));
        // Compared within the tolerance and not exactly, which allows for rounding on the way
        // through the file.
        QVERIFY2(near(second.at(i).z, first.at(i).z),
                 qPrintable(QStringLiteral("item %1: z %2 then %3").arg(i).arg(first.at(i).z).arg(second.at(i).z)));
        QVERIFY2(near(second.at(i).param2, first.at(i).param2),
                 qPrintable(QStringLiteral("item %1: param2 %2 then %3")
                                .arg(i)
                                .arg(first.at(i).param2)
                                .arg(second.at(i).param2)));
        // x and y are whole steps of 1e-7 degrees, about a centimetre, and may differ by one step
        // after the position was written and read back.
        QVERIFY2(std::abs(second.at(i).x - first.at(i).x) <= 1 && std::abs(second.at(i).y - first.at(i).y) <= 1,
                 qPrintable(QStringLiteral("item %1 moved").arg(i)));
    }
}

void TestPlanViewUnits::planReopenedInAnotherUnitFliesTheSame_data()
{
    QTest::addColumn<int>("saved");    // index into kDisplayUnits
    QTest::addColumn<int>("reopened"); // index into kDisplayUnits
    QTest::addColumn<bool>("olderFile"); // the file as stations wrote it before it recorded its unit
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("plane");
    QTest::addColumn<bool>("quadPlane");
    // Feet and knots against metres and km/h, and the way back; an older file in the unit it was
    // written in (it holds no unit: the one shown is all there is to read it by).
    const int feetKnots = 9, metresKmh = 3, feetMps = 5, metresMps = 0;
    // The quad-plane entries need `plane` set as well, because makePlan ignores quadPlane without
    // it.
    const struct { const char *name; int kind; bool plane; bool quadPlane; } plans[] = {
        {"plane waypoints", Waypoints, true, false},    {"plane survey", Survey, true, false},
        {"plane circle", Circle, true, false},          {"quadplane waypoints", Waypoints, true, true},
        {"quadplane circle", Circle, true, true},       {"copter circle", Circle, false, false}};
    // Each plan gets four rows: two in which the unit changes between saving and opening, and two
    // in which the file loses its unit and the shown unit stays the same.
    for (const auto &plan : plans) {
        QTest::addRow("%s feet to metres", plan.name)
            << feetKnots << metresKmh << false << plan.kind << plan.plane << plan.quadPlane;
        QTest::addRow("%s metres to feet", plan.name)
            << metresKmh << feetKnots << false << plan.kind << plan.plane << plan.quadPlane;
        QTest::addRow("%s older file in feet", plan.name)
            << feetMps << feetMps << true << plan.kind << plan.plane << plan.quadPlane;
        QTest::addRow("%s older file in metres", plan.name)
            << metresMps << metresMps << true << plan.kind << plan.plane << plan.quadPlane;
    }
}

void TestPlanViewUnits::planReopenedInAnotherUnitFliesTheSame()
{
    QFETCH(int, saved);
    QFETCH(int, reopened);
    QFETCH(bool, olderFile);
    QFETCH(int, kind);
    QFETCH(bool, plane);
    QFETCH(bool, quadPlane);
    // `from` is the unit the numbers were typed in and `to` the unit shown when the plan is
    // opened. The flown values at the end are judged by `from`, the values on the page by both.
    const DisplayUnitCase &from = kDisplayUnits[saved];
    const DisplayUnitCase &to = kDisplayUnits[reopened];
    useDisplayUnits(QString::fromLatin1(from.distance), QString::fromLatin1(from.speed));
    {
        PlanViewPresenter p;
        QVERIFY2(makePlan(p, kind, plane, quadPlane), qPrintable(p.message()));
        // Set before the save so that the radius is part of what is stored; the test asks for it
        // again once the plan is open in the other unit.
        VehicleTypeManager::getInstance()->setWPRadiusParam(kTypedRadius);
        const QString answer = p.savePlan(QStringLiteral("units"), QStringLiteral("elsewhere"));
        QVERIFY2(answer.contains(QStringLiteral("saved")), qPrintable(answer));
    }
    // The entry returned is the one from before the edit. The checks below therefore see the
    // recorded unit in the older-file rows too, although the file no longer has it. In the other
    // rows the edit changes nothing.
    const QJsonObject entry = editStoredEntry(QStringLiteral("elsewhere"), [&](QJsonObject &e) {
        if (olderFile)
            e.remove(QStringLiteral("distanceUnit"));
    });
    QCOMPARE(entry.value(QStringLiteral("distanceUnit")).toString(), QString::fromLatin1(from.distance));
    QCOMPARE(entry.value(QStringLiteral("vehicleType")).toString(),
             quadPlane ? QStringLiteral("QuadPlane") : plane ? QStringLiteral("Plane") : QStringLiteral("QuadCopter"));
    // The altitudes stay as they were typed, so that an older station reads them as before.
    QCOMPARE(entry.value(QStringLiteral("takeOffAltitude")).toDouble(), plane ? kTypedTakeOff : kTypedAltitude);

    resetPlanView();
    SettingsHandler::getInstance()->setTakeOffAltitude(0);
    SettingsHandler::getInstance()->setLandAltitude(0);
    // The unit changes while no plan is open, so any conversion seen below was made in opening the
    // plan and not by switching the unit of a plan on the page.
    useDisplayUnits(QString::fromLatin1(to.distance), QString::fromLatin1(to.speed));
    PlanViewPresenter p;
    const QString opened = p.openPlan(QStringLiteral("units"), QStringLiteral("elsewhere"));
    QVERIFY2(opened.contains(QStringLiteral("opened")), qPrintable(opened));
    if (plane) {
        // The page shows the stored altitudes in the unit it shows now.
        const double ratio = from.toMeters / to.toMeters;
        // Both stay empty when the page has no such row, and the comparisons below then fail.
        QString takeOff, approach;
        for (const QVariant &row : p.landingRows()) {
            const QVariantMap m = row.toMap();
            if (m.value(QStringLiteral("key")).toString() == QLatin1String("takeOffAltitude"))
                takeOff = m.value(QStringLiteral("value")).toString();
            else if (m.value(QStringLiteral("key")).toString() == QLatin1String("approachAltitude"))
                approach = m.value(QStringLiteral("value")).toString();
        }
        // From feet to metres the take-off reads 20 * 0.3048 = 6.096 and the approach 4.572; from
        // metres to feet they read 65.6168 and 49.2126. In the older-file rows the ratio is 1 and
        // the page shows 20 and 15 again. Six significant digits are part of the expected text.
        QCOMPARE(takeOff, QString::number(kTypedTakeOff * ratio, 'g', 6));
        QCOMPARE(approach, QString::number(kTypedLand * ratio, 'g', 6));
    }
    // The waypoint radius too is the same length in the unit shown now.
    QVERIFY(std::fabs(VehicleTypeManager::getInstance()->getWPRadius() - kTypedRadius * from.toMeters / to.toMeters)
            < 1e-9);
    const QList<mavlink_mission_item_int_t> items = upload(p);
    QVERIFY2(!items.isEmpty(), qPrintable(p.message()));
    // What the vehicle flies is what was planned, in metres and m/s of the unit it was typed in.
    checkMission(items, kind, plane, from.toMeters, from.toMps);
}

void TestPlanViewUnits::storedApproachIsCheckedInItsUnit_data()
{
    QTest::addColumn<QString>("saved");
    QTest::addColumn<QString>("typed");    // the approach altitude, in the unit it was saved in
    QTest::addColumn<QString>("stored");   // what the file is edited to hold; empty: as saved
    QTest::addColumn<QString>("exported"); // the unit shown at the export
    QTest::addColumn<bool>("accepted");
    // 20000 ft is 6096 m, within the world; 40000 ft is beyond it.
    QTest::newRow("20000 ft in feet") << "Feets" << "20000" << "" << "Feets" << true;
    QTest::newRow("20000 ft in metres") << "Feets" << "20000" << "" << "Meters" << true;
    // Stored as 9000 with metres recorded, about 29528 ft on a page in feet. Reading the stored
    // 9000 in feet would also be accepted, so the rows with 20000 ft are the ones that tell a
    // wrong unit: 20000 taken as metres is above the 10 km limit.
    QTest::newRow("9000 m in feet") << "Meters" << "9000" << "" << "Feets" << true;
    // 40000 ft is 12192 m. The plan is saved with 20000 and the larger number is put into the file
    // afterwards, so the refusal has to come from the check on the stored plan.
    QTest::newRow("40000 ft in metres") << "Feets" << "20000" << "40000" << "Meters" << false;
    QTest::newRow("40000 ft in feet") << "Feets" << "20000" << "40000" << "Feets" << false;
}

// A stored plane plan is exported only when its approach can be flown: its altitude is taken in the
// unit the file records, not as metres.
void TestPlanViewUnits::storedApproachIsCheckedInItsUnit()
{
    QFETCH(QString, saved);
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    QFETCH(QString, exported);
    QFETCH(bool, accepted);
    useDisplayUnits(saved, QStringLiteral("Meters/Seconds"));
    {
        PlanViewPresenter p;
        QVERIFY2(makePlan(p, Waypoints, true), qPrintable(p.message()));
        // Replaces the 15 units makePlan typed for the approach; it must come before the save.
        QVERIFY2(p.setLandingRow(QStringLiteral("approachAltitude"), typed), qPrintable(p.message()));
        QVERIFY2(p.savePlan(QStringLiteral("units"), QStringLiteral("high")).contains(QStringLiteral("saved")),
                 qPrintable(p.message()));
    }
    if (!stored.isEmpty()) {
        // An empty result means the file could not be read or rewritten, and the export would then
        // be judged on the unedited plan.
        QVERIFY(!editStoredEntry(QStringLiteral("high"), [&](QJsonObject &e) {
                     e.insert(QStringLiteral("landAltitude"), stored.toDouble());
                 }).isEmpty());
    }
    useDisplayUnits(exported, QStringLiteral("Meters/Seconds"));
    // This presenter never opens the plan: the export is asked for by project and plan name and
    // works on what is stored.
    PlanViewPresenter p;
    QCOMPARE(p.exportPlanKml(QStringLiteral("units"), QStringLiteral("high")), accepted);
    if (!accepted)
        QVERIFY2(p.message().contains(QStringLiteral("landing cannot be flown")), qPrintable(p.message()));
}

void TestPlanViewUnits::parametersReachTheVehicleInItsUnits_data()
{
    QTest::addColumn<QString>("distance");
    QTest::addColumn<double>("toMeters");
    QTest::addColumn<QString>("speed");
    QTest::addColumn<double>("toMps");
    for (const DisplayUnitCase &u : kDisplayUnits)
        QTest::addRow("%s %s", u.distance, u.speed) << u.distance << u.toMeters << u.speed << u.toMps;
}

void TestPlanViewUnits::parametersReachTheVehicleInItsUnits()
{
    QFETCH(QString, distance);
    QFETCH(double, toMeters);
    QFETCH(QString, speed);
    QFETCH(double, toMps);
    useDisplayUnits(distance, speed);
    FakeVehicle::Heartbeat hb = m_vehicle.heartbeat();
    // 2 is MAVLink's quadrotor, in agreement with the copter set by the texts below.
    hb.type = 2;
    m_vehicle.setHeartbeat(hb);
    VehicleTypeManager::getInstance()->setVehicleType(QStringLiteral("ArduCopter V4.3.0"));
    VehicleTypeManager::getInstance()->setVehicleTypeFromMissionStat(QStringLiteral("QuadCopter"));
    // Given in the display unit, like the speed below; the conversion to metres is part of what is
    // checked.
    VehicleTypeManager::getInstance()->setWPRadiusParam(kTypedRadius);
    // Taken before the call that sends the parameters. The earlier rows set the same two, and a
    // search from the first frame would find their values.
    const int from = m_vehicle.frameCount();
    Flightflyplanning::getInstance()->setDefaultSpeedToMission(kTypedSpeed);
    // Gives the index of the first matching frame from `from` on, and a negative number when none
    // came in time. Both searches start at the same frame, so it does not matter which parameter
    // is sent first.
    auto paramSet = [&](const char *name) {
        return m_vehicle.waitForFrame(
            [name](const FakeVehicle::Frame &f) {
                // A param_id has 16 characters and no terminating zero when the name fills it,
                // hence the bounded comparison.
                return f.msgid == MAVLINK_MSG_ID_PARAM_SET
                       && std::strncmp(f.decode<mavlink_param_set_t>().param_id, name, 16) == 0;
            },
            5000, from);
    };
    const int speedFrame = paramSet("WPNAV_SPEED");
    const int radiusFrame = paramSet("WP_RADIUS");
    // Checked before the indices are used to fetch the frames.
    QVERIFY(speedFrame >= 0 && radiusFrame >= 0);
    // WPNAV_SPEED in cm/s; WP_RADIUS in whole metres.
    const float cms = m_vehicle.frame(speedFrame).decode<mavlink_param_set_t>().param_value;
    // With metres per second as the unit, 9 becomes 900.
    QVERIFY2(near(cms, kTypedSpeed * toMps * 100), qPrintable(QString::number(cms)));
    // The fraction is cut off, not rounded: 40 ft is 12.192 m and goes out as 12. Whole numbers of
    // this size are exact in a float, so an exact comparison will do.
    QCOMPARE(m_vehicle.frame(radiusFrame).decode<mavlink_param_set_t>().param_value,
             float(std::trunc(kTypedRadius * toMeters)));
}

void TestPlanViewUnits::continuationFliesInMetres_data()
{
    QTest::addColumn<QString>("distance");
    QTest::addColumn<double>("toMeters");
    QTest::newRow("metres") << "Meters" << 1.0;
    QTest::newRow("feet") << "Feets" << 0.3048;
}

void TestPlanViewUnits::continuationFliesInMetres()
{
    QFETCH(QString, distance);
    QFETCH(double, toMeters);
    useDisplayUnits(distance, QStringLiteral("Kilometers/Hour"));
    PlanViewPresenter p;
    // A survey is long enough to leave waypoints to fly after the fourth command.
    QVERIFY2(makePlan(p, Survey, false), qPrintable(p.message()));
    QVERIFY(!upload(p).isEmpty());
    MavlinkAdapter *adapter = MavlinkAdapter::getInstance();
    // Broken off after command #4, the vehicle near the plan.
    UIUpdater::getInstance()->setGPSRawValues(kLat + kDLat / 2, kLon + kDLon / 2, 0, 0, 10, 0, 0);
    // writeRemainingMissionCount takes no argument, so the command last reached has to be recorded
    // before it is called.
    adapter->setLatestCommandCount(QStringLiteral("Reached command #4"));
    adapter->writeRemainingMissionCount();
    // The upload above has completed already. Counting from here makes the wait below end with the
    // continuation and not with that first mission.
    const int before = m_vehicle.missionUploadsCompleted();
    adapter->writeMissionCount({});
    // Keeps the event loop running while it waits, which the exchange with the vehicle needs.
    QTRY_COMPARE_WITH_TIMEOUT(m_vehicle.missionUploadsCompleted(), before + 1, 10000);
    const QList<mavlink_mission_item_int_t> items = m_vehicle.mission(0);
    QVERIFY(items.size() > 3);
    QCOMPARE(int(items.at(1).command), int(MAV_CMD_NAV_TAKEOFF));
    // In feet both this take-off and the waypoint after it must be at 18.288 m. The remaining
    // mission is built from a plan that was uploaded once, so 60 would mean no conversion and
    // 5.574 a second one.
    QVERIFY2(near(items.at(1).z, kTypedAltitude * toMeters), qPrintable(QString::number(items.at(1).z)));
    QCOMPARE(int(items.at(2).command), int(MAV_CMD_NAV_WAYPOINT));
    QVERIFY2(near(items.at(2).z, kTypedAltitude * toMeters), qPrintable(QString::number(items.at(2).z)));
}

void TestPlanViewUnits::typedAltitudesOutsideTheWorldAreRefused_data()
{
    QTest::addColumn<QString>("distance");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("10 km") << "Meters" << "10000" << true;
    QTest::newRow("100 km") << "Meters" << "100000" << false;
    // The limit of 10000 m lies between these two whole numbers: 32808 ft is 9999.88 m and 32809
    // ft is 10000.18 m.
    QTest::newRow("32808 ft") << "Feets" << "32808" << true;
    QTest::newRow("10 km in feet") << "Feets" << "32809" << false;
    QTest::newRow("100000 ft") << "Feets" << "100000" << false;
    // QString reads "inf" and "nan" as doubles without an error, so they get past a check for a
    // failed conversion and must be stopped by the range check.
    QTest::newRow("infinite") << "Meters" << "inf" << false;
    QTest::newRow("not a number") << "Meters" << "nan" << false;
}

void TestPlanViewUnits::typedAltitudesOutsideTheWorldAreRefused()
{
    QFETCH(QString, distance);
    QFETCH(QString, typed);
    QFETCH(bool, accepted);
    useDisplayUnits(distance, QStringLiteral("Meters/Seconds"));
    PlanViewPresenter p;
    // A valid altitude comes first, so that a refusal has a known value to fall back to: default,
    // setting and row must each still hold 50.
    p.setDefaultAltitude(QStringLiteral("50"));
    p.setTool(PlanViewPresenter::WaypointTool);
    QVERIFY(p.addWaypoint(kLat, kLon));

    p.setDefaultAltitude(typed);
    QCOMPARE(p.defaultAltitude(), accepted ? typed : QStringLiteral("50"));
    // The setting holds the number as typed, in the display unit, and has to agree with the text
    // shown on the page.
    QCOMPARE(SettingsHandler::getInstance()->getFlightAltitude(), accepted ? typed.toDouble() : 50.0);
    // The same text is tried on an existing row, which goes through a different call than the
    // default does.
    QCOMPARE(p.setWaypointAltitude(0, typed), accepted);
    QCOMPARE(PlanLists::shared().listModel.rows().at(0).getAltitude(), accepted ? typed : QStringLiteral("50"));
    if (!accepted)
        QVERIFY2(p.message().contains(QStringLiteral("at most")), qPrintable(p.message()));

    // The pattern forms and the model itself hold the same line.
    QVariantMap survey = p.defaultSurveyParameters();
    // The other survey parameters stay at their defaults, so the altitude is the only reason the
    // check can have to complain. It answers with an empty text when it accepts.
    survey.insert(QStringLiteral("altitude"), typed);
    QCOMPARE(p.checkSurveyParameters(survey).isEmpty(), accepted);
    // Counted before the call below: a refused point must not only return false but also leave no
    // row behind.
    const int rows = PlanLists::shared().listModel.getListCount();
    QCOMPARE(PlanLists::shared().listModel.addAsset(QGeoCoordinate(kLat, kLon), typed, QStringLiteral("5"), QString(),
                                             QString(), QString(), QString(), QString(), QString(), QString()),
             accepted);
    QCOMPARE(PlanLists::shared().listModel.getListCount(), rows + (accepted ? 1 : 0));
}

namespace {

// Builds the text of a Mission.json with the given number of points. The points before the last
// are valid and 1e-7 degrees of latitude apart, so even 65536 of them span less than 0.007 degrees
// and a refusal can come only from the last point or from the number of points.
QByteArray missionFile(int points, double lat, double lon, double alt)
{
    QByteArray bytes = "{\"waypoints\": [";
    for (int i = 0; i < points; ++i) {
        if (i > 0)
            bytes += ',';
        // The last point carries the value under test.
        const bool last = i == points - 1;
        // 17 significant digits carry a double through text without loss, so a value just past a
        // limit is still past it when the file is read.
        bytes += QStringLiteral("{\"alt\": %1, \"lat\": %2, \"lon\": %3, \"speed\": 5}")
                     .arg(last ? alt : 30, 0, 'g', 17)
                     .arg(last ? lat : kLat + i * 1e-7, 0, 'g', 17)
                     .arg(last ? lon : kLon, 0, 'g', 17)
                     .toUtf8();
    }
    return bytes + "]}";
}

} // namespace

void TestPlanViewUnits::planFilesOutsideTheWorldAreRefused_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("refusal");
    // An empty refusal means the plan must open.
    QTest::newRow("in the world") << missionFile(3, kLat, kLon, 40) << QString();
    // From here to the altitude rows a single value of the last point is out of range, on either
    // side of its limit, while the two others stay valid.
    QTest::newRow("latitude 91") << missionFile(3, 91, kLon, 40) << "outside the world";
    QTest::newRow("latitude -90.5") << missionFile(3, -90.5, kLon, 40) << "outside the world";
    QTest::newRow("longitude 181") << missionFile(3, kLat, 181, 40) << "outside the world";
    QTest::newRow("longitude -180.01") << missionFile(3, kLat, -180.01, 40) << "outside the world";
    QTest::newRow("altitude 10001 m") << missionFile(3, kLat, kLon, 10001) << "outside the world";
    QTest::newRow("altitude -10001 m") << missionFile(3, kLat, kLon, -10001) << "outside the world";
    // JSON has no infinity: a number beyond a double does not parse.
    QTest::newRow("altitude not finite")
        << QByteArray(missionFile(3, kLat, kLon, 40)).replace("\"alt\": 40", "\"alt\": 1e999") << "damaged";
    // 65535 points are the most a mission may have and must open; one more is refused.
    QTest::newRow("65535 points") << missionFile(65535, kLat, kLon, 40) << QString();
    QTest::newRow("65536 points") << missionFile(65536, kLat, kLon, 40) << "at most 65535";
    // A text or a missing value reads as 0: refused, not opened at 0, 0 or on the ground.
    const QByteArray first = "{\"alt\": 30, \"lat\": 47.397, \"lon\": 8.545, \"speed\": 5}, ";
    // The faulty point is the second, after a valid one, and the message counts from 1. It must
    // name the point, the plan and the key.
    QTest::newRow("latitude \"abc\"")
        << QByteArray("{\"waypoints\": [" + first + "{\"alt\": 30, \"lat\": \"abc\", \"lon\": 8.546, \"speed\": 5}]}")
        << "Point 2 of plan \"plan\" has no number as its \"lat\".";
    // A number in quotes is text in JSON, so this is refused although its content could be
    // converted.
    QTest::newRow("longitude \"8.5\"")
        << QByteArray("{\"waypoints\": [" + first + "{\"alt\": 30, \"lat\": 47.398, \"lon\": \"8.5\", \"speed\": 5}]}")
        << "Point 2 of plan \"plan\" has no number as its \"lon\".";
    QTest::newRow("latitude missing")
        << QByteArray("{\"waypoints\": [{\"alt\": 30, \"lon\": 8.545, \"speed\": 5}]}")
        << "Point 1 of plan \"plan\" has no number as its \"lat\".";
    // Here the key is present but holds null, which is no number either.
    QTest::newRow("longitude null")
        << QByteArray("{\"waypoints\": [" + first + "{\"alt\": 30, \"lat\": 47.398, \"lon\": null}]}")
        << "Point 2 of plan \"plan\" has no number as its \"lon\".";
    QTest::newRow("altitude \"high\"")
        << QByteArray("{\"waypoints\": [" + first + "{\"alt\": \"high\", \"lat\": 47.398, \"lon\": 8.546}]}")
        << "Point 2 of plan \"plan\" has no number as its \"alt\".";
    // Valid JSON padded past the size bound: refused for its size, not parsed.
    QByteArray large = missionFile(3, kLat, kLon, 40);
    // The spaces go in after the opening brace, where JSON allows them, so the padded text would
    // still parse to three valid points.
    large.insert(1, QByteArray(33 * 1024 * 1024, ' '));
    QTest::newRow("33 MB") << large << "too large";
}

void TestPlanViewUnits::planFilesOutsideTheWorldAreRefused()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, refusal);
    useDisplayUnits(QStringLiteral("Meters"), QStringLiteral("Meters/Seconds"));
    {
        PlanViewPresenter p;
        // A real plan is saved first so that the folder and its other files are in order; only
        // Mission.json is then replaced, and a refusal can be put down to it.
        QVERIFY(makePlan(p, Waypoints, false));
        const QString saved = p.savePlan(QStringLiteral("hostile"), QStringLiteral("plan"));
        QVERIFY2(saved.contains(QStringLiteral("saved")), qPrintable(saved));
    }
    QFile file(QStringLiteral("VantrelWorkspace/hostile/plan/Mission.json"));
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(content), qint64(content.size()));
    // Flushes the text to disk before openPlan reads the file.
    file.close();
    // Empties the lists that still hold the plan just saved; the count of 0 expected after a
    // refusal would mean nothing otherwise.
    resetPlanView();
    PlanViewPresenter p;
    const QString opened = p.openPlan(QStringLiteral("hostile"), QStringLiteral("plan"));
    if (refusal.isEmpty()) {
        QVERIFY2(opened.contains(QStringLiteral("opened")), qPrintable(opened));
        QVERIFY(PlanLists::shared().listModel.getListCount() > 0);
    } else {
        QVERIFY2(opened.contains(refusal), qPrintable(opened));
        // A refusal must come before any point is taken over: the valid points ahead of the faulty
        // one may not be left in the list.
        QCOMPARE(PlanLists::shared().listModel.getListCount(), 0);
    }
}

void TestPlanViewUnits::kmlPathsOutsideTheWorldAreRefused_data()
{
    QTest::addColumn<QString>("coordinates");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("in the world") << "8.545,47.397,30 8.546,47.398,40" << true;
    // The limit itself is accepted.
    QTest::newRow("height 10 km") << "8.545,47.397,30 8.546,47.398,10000" << true;
    QTest::newRow("height 20 km") << "8.545,47.397,30 8.546,47.398,20000" << false;
    QTest::newRow("latitude 95") << "8.545,47.397,30 8.546,95,40" << false;
    QTest::newRow("longitude 200") << "8.545,47.397,30 200,47.398,40" << false;
    QString many;
    // Running up to and including the limit gives one point too many. The points lie 1e-6 degrees
    // apart from latitude 47, so their positions are all valid and only their number is at fault.
    for (int i = 0; i <= WorldLimits::kMaxMissionItems; ++i)
        many += QStringLiteral("8.545,%1,30 ").arg(47.0 + i * 1e-6, 0, 'f', 7);
    QTest::newRow("65536 points") << many << false;
}

// No display unit is chosen here, as the heights in a KML file are metres whatever the page shows.
void TestPlanViewUnits::kmlPathsOutsideTheWorldAreRefused()
{
    QFETCH(QString, coordinates);
    QFETCH(bool, accepted);
    QFile file(QStringLiteral("hostile.kml"));
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<kml xmlns=\"http://www.opengis.net/kml/2.2\">"
               "<Document><Placemark><LineString><coordinates>"
               + coordinates.toUtf8() + "</coordinates></LineString></Placemark></Document></kml>\n");
    file.close();
    PlanViewPresenter p;
    QCOMPARE(p.importKml(QDir::current().absoluteFilePath(QStringLiteral("hostile.kml")), false), accepted);
    // Relies on init having emptied the list. A refused path must add nothing, not even the valid
    // first point.
    QCOMPARE(PlanLists::shared().listModel.getListCount() > 0, accepted);
}

void TestPlanViewUnits::oversizedPatternIsRefused()
{
    // Lines 2 mm apart across the field: some 50,000 of them, two ends each.
    useDisplayUnits(QStringLiteral("Meters"), QStringLiteral("Meters/Seconds"));
    PlanViewPresenter p;
    QVERIFY(drawField(p));
    p.setPattern(PlanViewPresenter::SprayingPattern);
    // Starts from the form's defaults and changes the spacing alone, for both the refused and the
    // accepted pattern.
    QVariantMap parameters = p.defaultSprayingParameters();
    parameters.insert(QStringLiteral("spacing"), QStringLiteral("0.002"));
    QVERIFY(!p.generateSpraying(parameters));
    QVERIFY2(p.message().contains(QStringLiteral("a mission holds at most 65535")), qPrintable(p.message()));
    // A refusal must leave nothing half made: no pattern marked as generated, no points in the
    // creator's list, and nothing that could be uploaded.
    QVERIFY(!p.sprayingGenerated());
    QVERIFY(SurveyPatternCreator::getInstance()->surveyWaypointList().isEmpty());
    QVERIFY(!p.canUpload());

    // The same field with a spacing that fits is generated: the refusal was the size.
    QVERIFY(drawField(p));
    // The spacing is 5000 times the refused one, so the same field takes some ten lines in place
    // of 50,000.
    parameters.insert(QStringLiteral("spacing"), QStringLiteral("10"));
    QVERIFY2(p.generateSpraying(parameters), qPrintable(p.message()));
    QVERIFY(p.canUpload());
}

void TestPlanViewUnits::savedPlanReopensToTheSameBytes_data()
{
    QTest::addColumn<QString>("distance");
    QTest::addColumn<QString>("speed");
    QTest::addColumn<int>("kind");
    // Indexed by Kind, so the order must be that of the enum; the loop below also counts on
    // Waypoints being the first value and Circle the last.
    const char *names[] = {"waypoints", "survey", "spraying", "vertical", "kml", "corridor", "circle"};
    const DisplayUnitCase units[] = {kDisplayUnits[0], kDisplayUnits[4], kDisplayUnits[7], kDisplayUnits[8]};
    for (const DisplayUnitCase &u : units) {
        for (int kind = Waypoints; kind <= Circle; ++kind)
            QTest::addRow("%s %s %s", u.distance, u.speed, names[kind]) << u.distance << u.speed << kind;
    }
}

void TestPlanViewUnits::savedPlanReopensToTheSameBytes()
{
    QFETCH(QString, distance);
    QFETCH(QString, speed);
    QFETCH(int, kind);
    useDisplayUnits(distance, speed);
    // Gives each kind its own project folder, such as bytesF6 for a circle in Feets.
    const QString project = QStringLiteral("bytes%1%2").arg(distance.left(1)).arg(kind);
    // plan.kml has to stay last: both exports below take their file name from files.last(). The
    // other three are looked for in the saved plan's folder.
    const QStringList files{QStringLiteral("Mission.json"), QStringLiteral("Corridor.json"),
                            QStringLiteral("MissionStatistics.json"), QStringLiteral("plan.kml")};
    auto folder = [&](const QString &plan) { return QStringLiteral("VantrelWorkspace/%1/%2/").arg(project, plan); };
    // A file that cannot be opened reads as empty, the same as an empty one. That is why the loop
    // below compares the existence of the files separately.
    auto read = [&](const QString &plan, const QString &name) {
        QFile file(folder(plan) + name);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    {
        PlanViewPresenter p;
        QVERIFY2(makePlan(p, kind, false), qPrintable(p.message()));
        // A reopened circle is shown with its tool chosen, which the statistics record.
        if (kind == Circle)
            p.setTool(PlanViewPresenter::CircularTool);
        QVERIFY2(p.savePlan(project, QStringLiteral("first")).contains(QStringLiteral("saved")), qPrintable(p.message()));
        QVERIFY2(p.exportKml(QDir::current().absoluteFilePath(folder(QStringLiteral("first")) + files.last())),
                 qPrintable(p.message()));
    }
    resetPlanView();
    PlanViewPresenter p;
    QVERIFY2(p.openPlan(project, QStringLiteral("first")).contains(QStringLiteral("opened")), qPrintable(p.message()));
    // Nothing is changed between opening and saving, and the second name keeps the first plan's
    // files in place for the comparison.
    QVERIFY2(p.savePlan(project, QStringLiteral("again")).contains(QStringLiteral("saved")), qPrintable(p.message()));
    QVERIFY2(p.exportKml(QDir::current().absoluteFilePath(folder(QStringLiteral("again")) + files.last())),
             qPrintable(p.message()));
    for (const QString &name : files) {
        // A KML plan is stored to reopen as a waypoint plan: its statistics say so from then on.
        if (kind == Kml && name == QLatin1String("MissionStatistics.json"))
            continue;
        const QByteArray first = read(QStringLiteral("first"), name);
        // A file absent from both folders passes; one that appears or vanishes with the second
        // save fails.
        QCOMPARE(QFile::exists(folder(QStringLiteral("again")) + name), QFile::exists(folder(QStringLiteral("first")) + name));
        // Compares bytes and not parsed values, so a changed number format or key order counts as
        // a difference. The message shows the first 600 bytes of each.
        QVERIFY2(read(QStringLiteral("again"), name) == first, qPrintable(name + QStringLiteral(" changed:\n")
                                                                         + QString::fromUtf8(first).left(600)
                                                                         + QStringLiteral("\nthen\n")
                                                                         + QString::fromUtf8(read(QStringLiteral("again"), name)).left(600)));
    }
    // The loop would also pass if neither save had written the mission, so its presence is checked
    // once here.
    QVERIFY(!read(QStringLiteral("again"), QStringLiteral("Mission.json")).isEmpty());
}

void TestPlanViewUnits::circleKeepsItsOwnAltitude_data()
{
    QTest::addColumn<QString>("distance");
    QTest::addColumn<double>("toMeters");
    QTest::newRow("metres") << "Meters" << 1.0;
    QTest::newRow("feet") << "Feets" << 0.3048;
}

void TestPlanViewUnits::circleKeepsItsOwnAltitude()
{
    QFETCH(QString, distance);
    QFETCH(double, toMeters);
    useDisplayUnits(distance, QStringLiteral("Meters/Seconds"));
    PlanViewPresenter p;
    // makePlan is not used in this test, so the copter has to be chosen by hand; the row before
    // may have left something else.
    VehicleTypeManager::getInstance()->setVehicleTypeFromMissionStat(QStringLiteral("QuadCopter"));
    SettingsHandler::getInstance()->setVehicleTypeFromUI(0);
    // Takes the presenter as an argument because it is needed again for the one that reopens the
    // plan.
    auto circleAltitudeOf = [](PlanViewPresenter &presenter) {
        for (const QVariant &row : presenter.shapeParameterRows(PlanType::Circular)) {
            if (row.toMap().value(QStringLiteral("title")) == MissionTypeUiWidget::kMissionAlt)
                return row.toMap().value(QStringLiteral("value")).toString();
        }
        // A text no altitude can equal, so a missing row fails the comparison and is named in its
        // message.
        return QStringLiteral("no row");
    };
    auto circleAltitude = [&] { return circleAltitudeOf(p); };
    // The waypoint default (and a refused one) is another tool's field.
    p.setDefaultAltitude(QStringLiteral("45"));
    p.setDefaultAltitude(QStringLiteral("100000"));
    QCOMPARE(circleAltitude(), QStringLiteral("30"));

    QVERIFY(p.setCircleCentre(kLat, kLon));
    // Take-off and landing altitudes are left out here; the 70 is the altitude this test follows.
    QVERIFY2(p.generateCircle({{MissionTypeUiWidget::kMissionAlt, QStringLiteral("70")},
                               {MissionTypeUiWidget::kCircleRadius, QStringLiteral("40")},
                               {MissionTypeUiWidget::kSpeed, QStringLiteral("5")},
                               {QStringLiteral("angle"), 0},
                               {QStringLiteral("clockwise"), true}}),
             qPrintable(p.message()));
    // The separation holds in the other direction too: generating the circle must not move the
    // waypoint default, and the refused 100000 must not have replaced 45.
    QCOMPARE(p.defaultAltitude(), QStringLiteral("45"));
    QCOMPARE(circleAltitude(), QStringLiteral("70"));

    // Typing another waypoint default after the circle leaves the circle's altitude as it flies.
    p.setDefaultAltitude(QStringLiteral("50"));
    QCOMPARE(circleAltitude(), QStringLiteral("70"));
    const QList<mavlink_mission_item_int_t> items = upload(p);
    QVERIFY2(!items.isEmpty(), qPrintable(p.message()));
    QList<double> flown;
    QList<double> expected;
    for (const mavlink_mission_item_int_t &item : items) {
        // Item 0 is the vehicle's home.
        if (item.seq > 0 && item.command == MAV_CMD_NAV_WAYPOINT) {
            flown << item.z;
            // 70 ft must fly as 21.336 m; the later waypoint default of 50 would give 15.24 m.
            expected << 70 * toMeters;
        }
    }
    // `expected` grows along with `flown`, so the comparison alone would pass for a mission with
    // few or no waypoints.
    QVERIFY(flown.size() > 10);
    COMPARE_VALUES(flown, expected);

    // Reopened, the circle's panel offers the altitude the circle flies.
    QVERIFY2(p.savePlan(QStringLiteral("circle"), distance).contains(QStringLiteral("saved")), qPrintable(p.message()));
    resetPlanView();
    PlanViewPresenter reopened;
    // The plan is named after the distance unit, so the two rows keep separate plans in the
    // project.
    QVERIFY2(reopened.openPlan(QStringLiteral("circle"), distance).contains(QStringLiteral("opened")),
             qPrintable(reopened.message()));
    QCOMPARE(circleAltitudeOf(reopened), QStringLiteral("70"));
}

// Runs the test with a QCoreApplication, which provides the event loop for link and timers without
// a GUI.
QTEST_GUILESS_MAIN(TestPlanViewUnits)
#include "tst_planviewunits.moc"
