// What a plane or quad-plane flies at the end of its mission, and that an upload sends the plan on
// screen. Every plan kind is made through the plan view as an operator would and uploaded to the
// fake vehicle, which must hold the landing the page proposed, then the one dragged on the map,
// never a point at 0, 0; a landing that cannot be flown is refused with what to set; a plan saved
// and reopened flies the same; a status text of the mission flown before does not make the next
// upload send that mission again.

#include "app/planviewpresenter.h"
#include "app/settingshandler.h"
#include "base/plantype.h"
#include "fakevehicle.h"
#include "link/mavlinkadapter.h"
#include "link/vehicletypemanager.h"
#include "mission/missionhelper.h"
#include "mission/missiontypeuiwidget.h"
#include "planviewfixture.h"
#include "settingsunits.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include <algorithm>
#include <cmath>

namespace {

// The values are consecutive and start at 0 because they index kKindNames and
// landingReachesTheVehicle_data() counts from Waypoints to Vertical. A new kind needs a name at
// the same place and a case in makePlan(), which returns false for a value it does not know.
enum Kind { Waypoints, Survey, Spraying, Corridor, Circle, Vertical };

const char *const kKindNames[] = {"waypoints", "survey", "spraying", "corridor", "circle", "vertical"};

// Typed in the display unit.
const double kTypedTakeOff = 25;
// In metres this gives an approach leg of 8 * 40 = 320 m. In feet it is 12.192 m, and 8 times
// that, 97.5 m, is raised to the lower limit of 100 m, so the two unit settings reach both sides
// of the clamp in landingReachesTheVehicle().
const double kTypedApproach = 40;

// One row of the vehicle table: the name goes into the test tag, mavType into the heartbeat, and
// identify() waits until the station reports exactly the text in type.
struct Vehicle
{
    const char *name;
    uint8_t mavType;
    const char *type; // what the station calls it
};

// A fixed wing and every VTOL heartbeat type the station flies.
const Vehicle kVehicles[] = {
    {"plane", MAV_TYPE_FIXED_WING, "Plane"},
    {"vtol duo tailsitter", MAV_TYPE_VTOL_TAILSITTER_DUOROTOR, "QuadPlane"},
    {"vtol quad tailsitter", MAV_TYPE_VTOL_TAILSITTER_QUADROTOR, "QuadPlane"},
    {"vtol tiltrotor", MAV_TYPE_VTOL_TILTROTOR, "QuadPlane"},
    {"vtol fixed rotor", MAV_TYPE_VTOL_FIXEDROTOR, "QuadPlane"},
    {"vtol tailsitter", MAV_TYPE_VTOL_TAILSITTER, "QuadPlane"},
    {"vtol tiltwing", MAV_TYPE_VTOL_TILTWING, "QuadPlane"},
};

// A pair of display units and the factor for what is typed as a distance or an altitude. The
// factor does not apply to speeds, which these tests do not convert.
struct UnitSetting
{
    const char *distance;
    const char *speed;
    double toMeters;
};

const UnitSetting kUnits[] = {{"Meters", "Meters/Seconds", 1.0}, {"Feets", "Knots", 0.3048}};

// MAVLink's integer items hold latitude in x and longitude in y, in 1e-7 degrees. The altitude in
// z is left out, so the result only serves horizontal comparisons and distances.
QGeoCoordinate positionOf(const mavlink_mission_item_int_t &item)
{
    return QGeoCoordinate(item.x / 1e7, item.y / 1e7);
}

// Positions go out in 1e-7 degrees, truncated: a few units is as close as they can come.
bool samePosition(const mavlink_mission_item_int_t &item, const QGeoCoordinate &expected)
{
    // Three units are 3e-7 degrees, about 3 cm of latitude. trunc() rounds towards zero as a cast
    // to integer does, so southern and western coordinates compare the same way as positive ones.
    return std::abs(item.x - std::trunc(expected.latitude() * 1e7)) <= 3
           && std::abs(item.y - std::trunc(expected.longitude() * 1e7)) <= 3;
}

// Seven decimals show one unit of the integer field, so two positions that differ by a single unit
// also print differently in a failure message.
QString where(const mavlink_mission_item_int_t &item)
{
    return QStringLiteral("%1, %2").arg(item.x / 1e7, 0, 'f', 7).arg(item.y / 1e7, 0, 'f', 7);
}

QString where(const QGeoCoordinate &c)
{
    return QStringLiteral("%1, %2").arg(c.latitude(), 0, 'f', 7).arg(c.longitude(), 0, 'f', 7);
}

// The end of a plane's mission as the vehicle holds it.
struct Tail
{
    // Stays -1 when no DO_LAND_START is found. tailOf() writes it only on a match, so it has to be
    // given a fresh Tail for each mission.
    int landStart = -1;
    mavlink_mission_item_int_t lastPoint{}; // the plan's last waypoint, where the landing leg starts
    mavlink_mission_item_int_t approach{};
    mavlink_mission_item_int_t land{};
};

// Accepts a mission only when DO_LAND_START is followed by exactly two items, a waypoint and a
// NAV_LAND, and a plan waypoint stands somewhere before it. On false the Tail may be partly filled
// and must not be used.
bool tailOf(const QList<mavlink_mission_item_int_t> &items, Tail *tail)
{
    // The loop does not stop at a match, so with several DO_LAND_START items the last one counts.
    for (int i = 0; i < items.size(); ++i) {
        if (items.at(i).command == MAV_CMD_DO_LAND_START)
            tail->landStart = i;
    }
    // With 10 items the marker must be at index 7, since 7 + 2 is the last index, 9. This check
    // also makes the two reads below stay inside the list.
    if (tail->landStart < 0 || tail->landStart + 2 != items.size() - 1)
        return false;
    tail->approach = items.at(tail->landStart + 1);
    tail->land = items.at(tail->landStart + 2);
    // Searched backwards, because speed changes or other commands may stand between the last
    // waypoint and the landing marker. Item 0 is not taken for a waypoint of the plan, so a
    // mission with nothing else before the marker yields false.
    for (int i = tail->landStart - 1; i > 0; --i) {
        if (items.at(i).command == MAV_CMD_NAV_WAYPOINT) {
            tail->lastPoint = items.at(i);
            return tail->approach.command == MAV_CMD_NAV_WAYPOINT && tail->land.command == MAV_CMD_NAV_LAND;
        }
    }
    return false;
}

// Rewrites the statistics entry of stored plan `plan` of project "landing" as an older station or a
// hand edit left it; false when the file could not be read or written.
bool editStoredEntry(const QString &plan, const QJsonObject &changes, QJsonObject *before = nullptr)
{
    // The path is relative to the working directory, the same place where the tests look for the
    // files savePlan() writes.
    QFile file(QStringLiteral("VantrelWorkspace/landing/%1/MissionStatistics.json").arg(plan));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QJsonObject root = QJsonDocument::fromJson(file.readAll()).object();
    // Closed here because the same QFile is opened again for writing below, and open() fails on a
    // file that is already open.
    file.close();
    QJsonArray entries = root.value(QStringLiteral("missionStatistics")).toArray();
    QJsonObject entry = entries.at(0).toObject();
    // Copied before the changes go in, so a test can confirm what the station had stored by
    // itself.
    if (before)
        *before = entry;
    // insert() replaces the value of an existing key and adds a missing one. Keys not named in
    // changes keep what the station wrote.
    for (auto it = changes.begin(); it != changes.end(); ++it)
        entry.insert(it.key(), it.value());
    // Qt's JSON classes hand out copies, so the changed entry has to be put back into the array
    // and the array into the root, or the file would be written unchanged.
    entries.replace(0, entry);
    root.insert(QStringLiteral("missionStatistics"), entries);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // write() gives the number of bytes or -1 on error. The QFile destructor closes the file on
    // return, so the next openPlan() reads the new text.
    return file.write(QJsonDocument(root).toJson()) > 0;
}

} // namespace

// The station's singletons, the shared plan lists and the one fake vehicle live through the whole
// run. init() therefore resets what a row may leave behind, and each test calls identify() before
// it makes a plan, because init() itself does not choose a vehicle.
class TestPlanViewLanding : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    // Qt Test runs this before each data row, not just once for each test function.
    void init();
    void landingReachesTheVehicle_data();
    void landingReachesTheVehicle();
    void proposedLandingFollowsTheLastRow();
    void unflyableLandingIsRefused_data();
    void unflyableLandingIsRefused();
    void reopenedPlanePlanFliesTheSameItems_data();
    void reopenedPlanePlanFliesTheSameItems();
    void reopenedPlanKeepsTheIdentifiedVehicle();
    void storedPlanWithoutLandingIsProposedOne();
    void planForAnotherVehicleIsRefused();
    void uploadSendsThePlanOnScreen_data();
    void uploadSendsThePlanOnScreen();
    void cleanupTestCase();

private:
    // The vehicle on the link tells it is `mavType`; false when the station did not take it.
    bool identify(uint8_t mavType, const QString &type);
    // Gives the plan view the inputs for one plan of the given kind around `at` and returns false
    // at the first step it refuses; p.message() then says why.
    bool makePlan(PlanViewPresenter &p, int kind, const QGeoCoordinate &at = QGeoCoordinate(kLat, kLon));
    // Gives the items the vehicle holds afterwards. The tests take an empty list for a failed
    // upload and print p.message().
    QList<mavlink_mission_item_int_t> upload(PlanViewPresenter &p);
    // Nothing of a mission reached the vehicle since frame `from`: a command sent after the refusal
    // arrives with no mission count before it.
    bool noMissionSince(int from);

    // One link serves all tests and its frames are kept by index, so a test that looks for silence
    // notes frameCount() first and searches from there.
    FakeVehicle m_vehicle;
};

void TestPlanViewLanding::initTestCase()
{
    // Switched on before the link opens, so that a parameter request or command the station sends
    // on connecting already finds the replies in place.
    m_vehicle.setParamAutoReply(true);
    m_vehicle.setCommandAutoReply(true);
    // openPlanLink() reports by text: empty means the link is up, anything else is the reason
    // shown when the run stops here.
    const QString failure = openPlanLink(m_vehicle);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
}

void TestPlanViewLanding::init()
{
    // Two of the tests switch to feet. Without going back to metres, the rows after them would
    // have their typed altitudes read in the wrong unit.
    useDisplayUnits(QStringLiteral("Meters"), QStringLiteral("Meters/Seconds"));
    resetPlanView();
    m_vehicle.setMissionAutoReply(true);
    m_vehicle.setMissionUploadResult(0);
    // The settings handler is one object for the process, so actions and altitudes set by one row
    // would otherwise go into the next row's plan.
    SettingsHandler *s = SettingsHandler::getInstance();
    s->setCameraAction(0);
    s->setGimbalAction(0);
    s->setDoDelayAction(0);
    s->setTakeOffAltitude(0);
    s->setLandAltitude(0);
    // Rally points sit in the shared context, outside the settings reset above, and have to be
    // cleared on their own.
    context()->m_rallyPoint.clearRallyPoint();
}

void TestPlanViewLanding::cleanupTestCase()
{
    resetPlanView();
    MySerialPort::getInstance()->closeSerialPort(0);
}

// Sends two heartbeats and waits after each until the station has changed its vehicle type. The
// plan view asks for that type, so a plan made before this returns could be one for the previous
// vehicle.
bool TestPlanViewLanding::identify(uint8_t mavType, const QString &type)
{
    // A copter first, so that a fixed-wing heartbeat after a quad-plane is a new vehicle too.
    for (uint8_t t : {uint8_t(MAV_TYPE_QUADROTOR), mavType}) {
        // The current heartbeat is taken as the base and only its type is changed, which keeps its
        // other fields as they were.
        FakeVehicle::Heartbeat hb = m_vehicle.heartbeat();
        hb.type = t;
        m_vehicle.setHeartbeat(hb);
        m_vehicle.sendHeartbeat();
        const QString wanted = t == MAV_TYPE_QUADROTOR ? QStringLiteral("QuadCopter") : type;
        // Waiting inside the loop makes sure the copter was really seen before the second
        // heartbeat goes out. When mavType is the quadrotor itself, the second pass finds the type
        // already there. Each pass may take up to 5 s.
        if (!QTest::qWaitFor([&] { return VehicleTypeManager::getInstance()->getVehicleType() == wanted; }, 5000))
            return false;
    }
    return true;
}

bool TestPlanViewLanding::makePlan(PlanViewPresenter &p, int kind, const QGeoCoordinate &at)
{
    const double lat = at.latitude();
    const double lon = at.longitude();
    p.setDefaultAltitude(QStringLiteral("60"));
    p.setDefaultSpeed(QStringLiteral("15"));
    switch (kind) {
    case Waypoints:
        p.setTool(PlanViewPresenter::WaypointTool);
        // The last point, row 2, lies at lon + kDLon. proposedLandingFollowsTheLastRow() and
        // unflyableLandingIsRefused() compute their expected positions from it, so this order must
        // not change without them.
        return p.addWaypoint(lat, lon) && p.addWaypoint(lat + kDLat, lon) && p.addWaypoint(lat, lon + kDLon);
    case Survey:
        p.setTool(PlanViewPresenter::SurveyTool);
        p.setPattern(PlanViewPresenter::SurveyPattern);
        // The corners are clicked round the rectangle, so that its outline does not cross itself.
        // && stops at the first refused click, which leaves p.message() on the step that failed.
        return p.mapClicked(lat, lon) && p.mapClicked(lat, lon + kDLon) && p.mapClicked(lat + kDLat, lon + kDLon)
            && p.mapClicked(lat + kDLat, lon) && p.generateSurvey(p.defaultSurveyParameters());
    case Spraying:
        p.setTool(PlanViewPresenter::SurveyTool);
        p.setPattern(PlanViewPresenter::SprayingPattern);
        return p.mapClicked(lat, lon) && p.mapClicked(lat, lon + kDLon) && p.mapClicked(lat + kDLat, lon + kDLon)
            && p.mapClicked(lat + kDLat, lon) && p.generateSpraying(p.defaultSprayingParameters());
    case Corridor:
        p.setTool(PlanViewPresenter::SurveyTool);
        p.setPattern(PlanViewPresenter::CorridorPattern);
        // The centre line has two points and runs south, from 2 * kDLat above `at` down to `at`.
        return p.mapClicked(lat + 2 * kDLat, lon) && p.mapClicked(lat, lon)
            && p.generateCorridor(p.defaultCorridorParameters());
    case Circle:
        // As the panel sends them: its take-off and approach are the landing rows'.
        return p.setCircleCentre(lat, lon)
            && p.generateCircle({{MissionTypeUiWidget::kMissionAlt, QStringLiteral("60")},
                                 {MissionTypeUiWidget::kCircleRadius, QStringLiteral("80")},
                                 {MissionTypeUiWidget::kSpeed, QStringLiteral("15")},
                                 {QStringLiteral("angle"), 0},
                                 {QStringLiteral("clockwise"), true}});
    case Vertical:
        return p.setVerticalPosition(lat, lon)
            && p.generateVertical({{MissionTypeUiWidget::kMaxAltitude, QStringLiteral("60")},
                                   {MissionTypeUiWidget::kWPCount, QStringLiteral("3")},
                                   {MissionTypeUiWidget::kWPRadius, QStringLiteral("2")},
                                   {MissionTypeUiWidget::kSpeed, QStringLiteral("15")}});
    }
    // Reached only for a value outside the enum; each case above returns by itself.
    return false;
}

QList<mavlink_mission_item_int_t> TestPlanViewLanding::upload(PlanViewPresenter &p)
{
    return uploadPlan(p, m_vehicle);
}

// Proves that something was not sent without waiting for a fixed time. The link keeps the order of
// frames, so once a command sent now has arrived, a mission started earlier would have arrived
// before it.
bool TestPlanViewLanding::noMissionSince(int from)
{
    MavlinkAdapter::getInstance()->requestHomePosition();
    // Both the message and the command number are compared, since other COMMAND_LONG frames may
    // come in between. The search begins at `from`, so a request from an earlier test cannot serve
    // as the marker.
    const int marker = m_vehicle.waitForFrame(
        [](const FakeVehicle::Frame &f) {
            return f.msgid == MAVLINK_MSG_ID_COMMAND_LONG
                   && f.decode<mavlink_command_long_t>().command == MAV_CMD_GET_HOME_POSITION;
        },
        5000, from);
    // Without the marker nothing is proven, so a silent link counts as a failure and not as a
    // refused upload.
    if (marker < 0)
        return false;
    // With from = 40 and the marker at 43, frames 40 to 42 are looked at. An upload opens with
    // MISSION_COUNT, so that one message is enough to detect it.
    for (int i = from; i < marker; ++i) {
        if (m_vehicle.frame(i).msgid == MAVLINK_MSG_ID_MISSION_COUNT)
            return false;
    }
    return true;
}

void TestPlanViewLanding::landingReachesTheVehicle_data()
{
    QTest::addColumn<int>("mavType");
    QTest::addColumn<QString>("type");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("distance");
    QTest::addColumn<QString>("speed");
    QTest::addColumn<double>("toMeters");
    // 7 vehicles, 6 kinds and 2 unit settings make 84 rows, and the tag names all three parts.
    for (const Vehicle &v : kVehicles) {
        for (int kind = Waypoints; kind <= Vertical; ++kind) {
            for (const UnitSetting &u : kUnits)
                QTest::addRow("%s %s %s", v.name, kKindNames[kind], u.distance)
                    << int(v.mavType) << v.type << kind << u.distance << u.speed << u.toMeters;
        }
    }
}

// Uploads the same plan three times: with the landing as proposed, with the touch-down dragged,
// then with the approach dragged too. All three go through one check, so the take-off, altitudes
// and order of items are verified each time as well.
void TestPlanViewLanding::landingReachesTheVehicle()
{
    QFETCH(int, mavType);
    QFETCH(QString, type);
    QFETCH(int, kind);
    QFETCH(QString, distance);
    QFETCH(QString, speed);
    QFETCH(double, toMeters);
    // Set before anything is typed, because the rows below are read in the display unit that is
    // current at that moment.
    useDisplayUnits(distance, speed);
    QVERIFY(identify(uint8_t(mavType), type));
    PlanViewPresenter p;
    QVERIFY2(makePlan(p, kind), qPrintable(p.message()));
    QVERIFY(p.landsAtEnd());
    QVERIFY2(p.setLandingRow(QStringLiteral("takeOffAltitude"), QString::number(kTypedTakeOff)), qPrintable(p.message()));
    QVERIFY2(p.setLandingRow(QStringLiteral("approachAltitude"), QString::number(kTypedApproach)),
             qPrintable(p.message()));
    // The rows show what was typed, in the display unit.
    const QVariantList rows = p.landingRows();
    // The approach altitude is found by its position, the second of four rows. A row added or
    // moved in the presenter has to be followed here.
    QCOMPARE(rows.size(), 4);
    QCOMPARE(rows.at(1).toMap().value(QStringLiteral("value")).toString(), QString::number(kTypedApproach));
    QCOMPARE(rows.at(1).toMap().value(QStringLiteral("unit")).toString(), p.distanceUnit());

    MissionHelper *geo = MissionHelper::getInstance();
    const double approachMeters = kTypedApproach * toMeters;
    // A null pointer means that the point was not placed and its position is to be computed as a
    // proposal; otherwise the vehicle must hold the given one. The altitudes do not depend on
    // either pointer.
    auto check = [&](const QList<mavlink_mission_item_int_t> &items, const QGeoCoordinate *landAt,
                     const QGeoCoordinate *approachAt) {
        QVERIFY2(!items.isEmpty(), qPrintable(p.message()));
        // The take-off is item 1, right after item 0, and is the VTOL command for the fixed wing
        // too.
        QCOMPARE(int(items.at(1).command), int(MAV_CMD_NAV_VTOL_TAKEOFF));
        // Items carry metres whatever the display unit: 25 typed in feet must arrive as 7.62. The
        // tolerance covers z being a float.
        QVERIFY2(std::fabs(items.at(1).z - kTypedTakeOff * toMeters) < 1e-3, qPrintable(QString::number(items.at(1).z)));
        Tail tail;
        QVERIFY2(tailOf(items, &tail), "the mission does not end with DO_LAND_START, approach, NAV_LAND");
        // No position of the mission is the 0, 0 of a point never set (the take-off's is ignored).
        for (int i = 2; i < items.size(); ++i) {
            const uint16_t c = items.at(i).command;
            if (c == MAV_CMD_NAV_WAYPOINT || c == MAV_CMD_NAV_LAND)
                QVERIFY2(items.at(i).x != 0 || items.at(i).y != 0, qPrintable(QStringLiteral("item %1 at 0, 0").arg(i)));
        }
        QVERIFY2(std::fabs(tail.approach.z - approachMeters) < 1e-3, qPrintable(QString::number(tail.approach.z)));
        // Proposed: the touch-down 50 m due north of the plan's last point, the approach before it
        // on that heading, a glide of 1 in 8 from the approach altitude (at least 100 m).
        const QGeoCoordinate land =
            landAt ? *landAt : geo->calcDestinationGeocoordFromHeading(positionOf(tail.lastPoint), 50.0, 0.0);
        QVERIFY2(samePosition(tail.land, land), qPrintable(where(tail.land) + " instead of " + where(land)));
        // Heading 180 puts the approach due south of the touch-down, so the plane passes it flying
        // north, the same direction that leads from the last point to the landing.
        const QGeoCoordinate approach =
            approachAt ? *approachAt
                       : geo->calcDestinationGeocoordFromHeading(land, std::clamp(8 * approachMeters, 100.0, 2000.0),
                                                                 180.0);
        QVERIFY2(samePosition(tail.approach, approach),
                 qPrintable(where(tail.approach) + " instead of " + where(approach)));
    };
    const QList<mavlink_mission_item_int_t> proposed = upload(p);
    check(proposed, nullptr, nullptr);
    // A failing QVERIFY inside the lambda returns only from the lambda. Without this test the
    // function would go on with a mission already known to be wrong.
    if (QTest::currentTestFailed())
        return;

    // Dragged on the map: the touch-down 400 m east of where it was proposed, the approach after.
    Tail tail;
    // The result is not looked at because check() has just verified the same list with tailOf().
    tailOf(proposed, &tail);
    // Measured from the touch-down the vehicle holds, not from the presenter's, so the drag starts
    // at what was really uploaded.
    const QGeoCoordinate dragged = geo->calcDestinationGeocoordFromHeading(positionOf(tail.land), 400, 90);
    QVERIFY2(p.moveLandingPoint(dragged.latitude(), dragged.longitude()), qPrintable(p.message()));
    // The approach not placed stays before the touch-down.
    const QGeoCoordinate follows =
        geo->calcDestinationGeocoordFromHeading(dragged, std::clamp(8 * approachMeters, 100.0, 2000.0), 180.0);
    // The approach is expected to have moved along with the touch-down although only the latter
    // was dragged.
    check(upload(p), &dragged, &follows);
    if (QTest::currentTestFailed())
        return;
    // 300 m on heading 250 lies west-south-west of the touch-down, away from the due south of a
    // proposal, so an approach computed again would be noticed.
    const QGeoCoordinate approach = geo->calcDestinationGeocoordFromHeading(dragged, 300, 250);
    QVERIFY2(p.moveApproachPoint(approach.latitude(), approach.longitude()), qPrintable(p.message()));
    check(upload(p), &dragged, &approach);
}

// Reads the landing from the presenter alone, without an upload, after each change to the rows:
// moved, added, placed by hand, proposed again and finally another vehicle.
void TestPlanViewLanding::proposedLandingFollowsTheLastRow()
{
    QVERIFY(identify(MAV_TYPE_FIXED_WING, QStringLiteral("Plane")));
    PlanViewPresenter p;
    QVERIFY(makePlan(p, Waypoints));
    MissionHelper *geo = MissionHelper::getInstance();
    // Asks the presenter anew at each call, so each comparison sees the landing as it is after the
    // step before it.
    auto landing = [&] {
        const QVariantMap m = p.landing();
        return QGeoCoordinate(m.value(QStringLiteral("landLatitude")).toDouble(),
                              m.value(QStringLiteral("landLongitude")).toDouble());
    };
    // One centimetre is far below the 50 m between the last row and the touch-down, so a landing
    // left at an old row cannot pass.
    auto near = [&](const QGeoCoordinate &a, const QGeoCoordinate &b) {
        return geo->calcDistanceBetweenTwoWaypoint(a, b) < 0.01;
    };
    QVERIFY(p.landing().value(QStringLiteral("shown")).toBool());
    QVERIFY(!p.landing().value(QStringLiteral("landPlaced")).toBool());
    QVERIFY(near(landing(), geo->calcDestinationGeocoordFromHeading(QGeoCoordinate(kLat, kLon + kDLon), 50, 0)));

    // The last row moved: a proposed landing moves with it.
    const QGeoCoordinate moved(kLat - kDLat, kLon + 2 * kDLon);
    // Row 2 is the last of the three that makePlan() drew.
    QVERIFY(p.moveWaypoint(2, moved.latitude(), moved.longitude()));
    QVERIFY2(near(landing(), geo->calcDestinationGeocoordFromHeading(moved, 50, 0)), qPrintable(where(landing())));
    // A new last row too.
    QVERIFY(p.addWaypoint(kLat + 2 * kDLat, kLon));
    QVERIFY(near(landing(), geo->calcDestinationGeocoordFromHeading(QGeoCoordinate(kLat + 2 * kDLat, kLon), 50, 0)));

    // Once dragged it stays where the operator put it.
    const QGeoCoordinate placed(kLat + 3 * kDLat, kLon + kDLon);
    QVERIFY(p.moveLandingPoint(placed.latitude(), placed.longitude()));
    // Row 3, added above, is the last row now. Moving it would carry a proposed landing along, but
    // the placed one has to stay.
    QVERIFY(p.moveWaypoint(3, kLat + 2 * kDLat, kLon + kDLon));
    QVERIFY(near(landing(), placed));
    QVERIFY(p.landing().value(QStringLiteral("landPlaced")).toBool());
    // Proposed again, it follows the plan once more.
    QVERIFY(p.proposeLanding());
    QVERIFY(near(landing(),
                 geo->calcDestinationGeocoordFromHeading(QGeoCoordinate(kLat + 2 * kDLat, kLon + kDLon), 50, 0)));

    // A copter's plan has no landing to show and offers no landing rows.
    QVERIFY(identify(MAV_TYPE_QUADROTOR, QStringLiteral("QuadCopter")));
    // The same presenter and plan are used, so the answers must change with the vehicle on the
    // link and not only when a plan is made.
    QVERIFY(!p.landsAtEnd());
    QVERIFY(p.landingRows().isEmpty());
    QVERIFY(!p.landing().value(QStringLiteral("shown")).toBool());
}

void TestPlanViewLanding::unflyableLandingIsRefused_data()
{
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("typed");  // empty: cleared; else metres and degrees from the last row
    QTest::addColumn<QString>("refusal");
    QTest::newRow("landing cleared") << "landingPoint" << "" << "Set the plane's landing point";
    QTest::newRow("approach cleared") << "approachPoint" << "" << "Set the plane's approach point";
    // Typed as metres and degrees: 8000 m due east of the last row. The expected text stops at the
    // first digit, so the rest of the distance may be worded or rounded freely.
    QTest::newRow("landing 8 km away") << "landingPoint" << "8000 90" << "The landing point is 8";
    // Due south of the last row, while the proposed touch-down lies 50 m north of it. Measured
    // from either one it is 6000 or 6050 m, and the message begins with 6 in both cases.
    QTest::newRow("approach 6 km away") << "approachPoint" << "6000 180" << "The approach point is 6";
}

void TestPlanViewLanding::unflyableLandingIsRefused()
{
    QFETCH(QString, row);
    QFETCH(QString, typed);
    QFETCH(QString, refusal);
    QVERIFY(identify(MAV_TYPE_FIXED_WING, QStringLiteral("Plane")));
    PlanViewPresenter p;
    QVERIFY(makePlan(p, Waypoints));
    QString text;
    // For the cleared rows text stays empty, and an empty text is what clears the point.
    if (!typed.isEmpty()) {
        const QStringList parts = typed.split(QLatin1Char(' '));
        const QGeoCoordinate c = MissionHelper::getInstance()->calcDestinationGeocoordFromHeading(
            QGeoCoordinate(kLat, kLon + kDLon), parts.at(0).toDouble(), parts.at(1).toDouble());
        text = QStringLiteral("%1, %2").arg(c.latitude(), 0, 'f', 7).arg(c.longitude(), 0, 'f', 7);
    }
    // Typing the value succeeds even when the landing cannot be flown; the refusal comes with the
    // upload.
    QVERIFY2(p.setLandingRow(row, text), qPrintable(p.message()));

    // Taken before the upload is tried. Taken after it, a mission count that had already arrived
    // would lie outside the range noMissionSince() looks at.
    const int from = m_vehicle.frameCount();
    QVERIFY(!p.uploadMission());
    QVERIFY2(p.message().startsWith(refusal), qPrintable(p.message()));
    // The reason has to be the same in the status line, in uploadRefusal() and, checked next, in
    // the map's landing data.
    QCOMPARE(p.uploadRefusal(), p.message());
    QVERIFY(p.landing().value(QStringLiteral("refusal")).toString().startsWith(refusal));
    QVERIFY(noMissionSince(from));

    // Not saved nor exported either: nothing is written.
    const QString saved = p.savePlan(QStringLiteral("landing"), QStringLiteral("refused"));
    QVERIFY2(saved.contains(refusal), qPrintable(saved));
    QVERIFY(!QFile::exists(QStringLiteral("VantrelWorkspace/landing/refused/Mission.json")));
    QVERIFY(!p.exportKml(QDir::current().absoluteFilePath(QStringLiteral("refused.kml"))));
    QVERIFY2(p.message().contains(refusal), qPrintable(p.message()));
    QVERIFY(!QFile::exists(QStringLiteral("refused.kml")));

    // Set again, the same plan goes.
    QVERIFY(p.proposeLanding());
    // One proposal has to mend each of the four rows, whether a point was cleared or lay too far
    // away.
    QVERIFY(p.uploadRefusal().isEmpty());
    QVERIFY(!upload(p).isEmpty());
}

void TestPlanViewLanding::reopenedPlanePlanFliesTheSameItems_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("dragged");
    QTest::addColumn<QString>("distance");
    // Four kinds, two units and two ways of setting the landing make 16 rows. The casts give the
    // list the single type int that the column expects.
    for (int kind : {int(Waypoints), int(Survey), int(Corridor), int(Circle)}) {
        for (const UnitSetting &u : kUnits) {
            QTest::addRow("%s proposed %s", kKindNames[kind], u.distance) << kind << false << u.distance;
            QTest::addRow("%s dragged %s", kKindNames[kind], u.distance) << kind << true << u.distance;
        }
    }
}

void TestPlanViewLanding::reopenedPlanePlanFliesTheSameItems()
{
    QFETCH(int, kind);
    QFETCH(bool, dragged);
    QFETCH(QString, distance);
    // Only the distance unit changes between rows; speeds stay in metres per second.
    useDisplayUnits(distance, QStringLiteral("Meters/Seconds"));
    QVERIFY(identify(MAV_TYPE_FIXED_WING, QStringLiteral("Plane")));
    QList<mavlink_mission_item_int_t> first;
    QGeoCoordinate land;
    {
        // This presenter lives only inside the block, so the reopened plan below cannot draw on
        // anything it held. The uploaded items and the touch-down are kept outside for comparison.
        PlanViewPresenter p;
        QVERIFY2(makePlan(p, kind), qPrintable(p.message()));
        QVERIFY(p.setLandingRow(QStringLiteral("approachAltitude"), QString::number(kTypedApproach)));
        if (dragged) {
            // Touch-down and approach share a longitude, with the approach 2 * kDLat further
            // south, and both lie away from where a proposal would put them.
            QVERIFY(p.moveLandingPoint(kLat - kDLat, kLon - kDLon));
            QVERIFY(p.moveApproachPoint(kLat - 3 * kDLat, kLon - kDLon));
        }
        first = upload(p);
        QVERIFY2(!first.isEmpty(), qPrintable(p.message()));
        const QString saved = p.savePlan(QStringLiteral("landing"), QStringLiteral("reopened"));
        QVERIFY2(saved.contains(QStringLiteral("saved")), qPrintable(saved));
        land = positionOf(first.last());
    }
    // The stored plan keeps both points.
    QFile file(QStringLiteral("VantrelWorkspace/landing/reopened/MissionStatistics.json"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QJsonObject entry =
        QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("missionStatistics")).toArray().at(0).toObject();
    QCOMPARE(entry.value(QStringLiteral("vehicleType")).toString(), QStringLiteral("Plane"));
    // The key is spelled as the station stores it. A missing key reads as 0 in Qt's JSON, so
    // another spelling here would fail the comparison.
    QVERIFY(std::fabs(entry.value(QStringLiteral("landLatitue")).toDouble() - land.latitude()) < 1e-6);
    QVERIFY(std::fabs(entry.value(QStringLiteral("landLongitude")).toDouble() - land.longitude()) < 1e-6);
    // The landAlt keys hold the approach, the second last item of the mission. Its longitude is
    // covered later, when the two uploads are compared item by item.
    QVERIFY(std::fabs(entry.value(QStringLiteral("landAltLatitue")).toDouble() - first.at(first.size() - 2).x / 1e7) < 1e-6);

    // Reopened after a restart of the plan view.
    resetPlanView();
    // Keeps the first half's setting from supplying the approach altitude: if the second upload
    // matches, the value came from the stored plan.
    SettingsHandler::getInstance()->setLandAltitude(0);
    PlanViewPresenter p;
    const QString opened = p.openPlan(QStringLiteral("landing"), QStringLiteral("reopened"));
    QVERIFY2(opened.contains(QStringLiteral("opened")), qPrintable(opened));
    // Holds for the proposed rows too: a landing read back from a file counts as placed, so it
    // stays at its stored position.
    QVERIFY(p.landing().value(QStringLiteral("landPlaced")).toBool());
    const QList<mavlink_mission_item_int_t> second = upload(p);
    QVERIFY2(!second.isEmpty(), qPrintable(p.message()));
    // Compared before the loop, which reads both lists with the same index.
    QCOMPARE(second.size(), first.size());
    for (int i = 0; i < first.size(); ++i) {
        const mavlink_mission_item_int_t &a = first.at(i);
        const mavlink_mission_item_int_t &b = second.at(i);
        // One unit, about 1 cm, is allowed for coordinates that went through the file as decimal
        // text. param2, where a speed change carries its speed, may differ by rounding, while
        // param4 must be equal.
        QVERIFY2(a.command == b.command && a.frame == b.frame && std::abs(a.x - b.x) <= 1 && std::abs(a.y - b.y) <= 1
                     && std::fabs(a.z - b.z) < 1e-3 && std::fabs(a.param2 - b.param2) < 1e-4
                     && a.param4 == b.param4,
                 qPrintable(QStringLiteral("item %1: command %2 at %3 z %4, then command %5 at %6 z %7")
                                .arg(i)
                                .arg(a.command)
                                .arg(where(a))
                                .arg(a.z)
                                .arg(b.command)
                                .arg(where(b))
                                .arg(b.z)));
    }
}

void TestPlanViewLanding::reopenedPlanKeepsTheIdentifiedVehicle()
{
    QVERIFY(identify(MAV_TYPE_FIXED_WING, QStringLiteral("Plane")));
    {
        PlanViewPresenter p;
        QVERIFY(makePlan(p, Waypoints));
        const QString saved = p.savePlan(QStringLiteral("landing"), QStringLiteral("untyped"));
        QVERIFY2(saved.contains(QStringLiteral("saved")), qPrintable(saved));
    }
    // As the station stored waypoint plans before: no vehicle type.
    QJsonObject saved;
    // An empty vehicle type is written over the stored one, and the value from before is checked
    // next to be sure the plan really had a type to lose.
    QVERIFY(editStoredEntry(QStringLiteral("untyped"), {{QStringLiteral("vehicleType"), QString()}}, &saved));
    QCOMPARE(saved.value(QStringLiteral("vehicleType")).toString(), QStringLiteral("Plane"));

    resetPlanView();
    PlanViewPresenter p;
    QVERIFY(p.openPlan(QStringLiteral("landing"), QStringLiteral("untyped")).contains(QStringLiteral("opened")));
    // Opening the plan must leave both alone, the type known from the link and the one set in the
    // interface; the empty text must not replace either.
    QCOMPARE(VehicleTypeManager::getInstance()->getVehicleType(), QStringLiteral("Plane"));
    QCOMPARE(SettingsHandler::getInstance()->getVehicleTypeSetFromUI(), QStringLiteral("Plane"));
    // Before the next heartbeat: a plane's take-off, speed and landing, no copter's return.
    const QList<mavlink_mission_item_int_t> items = upload(p);
    QVERIFY2(!items.isEmpty(), qPrintable(p.message()));
    QCOMPARE(int(items.at(1).command), int(MAV_CMD_NAV_VTOL_TAKEOFF));
    QCOMPARE(int(items.at(2).command), int(MAV_CMD_DO_CHANGE_SPEED));
    Tail tail;
    QVERIFY(tailOf(items, &tail));
    // A single return-to-launch anywhere would mean that the mission was built for a copter, even
    // if it ended with a correct landing.
    for (const mavlink_mission_item_int_t &item : items)
        QVERIFY(item.command != MAV_CMD_NAV_RETURN_TO_LAUNCH);
}

// A plane's plan stored with its landing at 0, 0 (never set): it is not exported as it stands, and
// reopened it gets a landing proposed after its last point, never 0, 0.
void TestPlanViewLanding::storedPlanWithoutLandingIsProposedOne()
{
    QVERIFY(identify(MAV_TYPE_FIXED_WING, QStringLiteral("Plane")));
    {
        PlanViewPresenter p;
        QVERIFY(makePlan(p, Waypoints));
        QVERIFY(p.savePlan(QStringLiteral("landing"), QStringLiteral("unset")).contains(QStringLiteral("saved")));
    }
    // Only the touch-down is zeroed; the stored approach stays as it was.
    QVERIFY(editStoredEntry(QStringLiteral("unset"), {{QStringLiteral("landLatitue"), 0}, {QStringLiteral("landLongitude"), 0}}));

    resetPlanView();
    PlanViewPresenter p;
    // The export reads the stored plan by name while nothing is open in this presenter, so the
    // refusal has to come from the file's own content.
    QVERIFY(!p.exportPlanKml(QStringLiteral("landing"), QStringLiteral("unset")));
    QVERIFY2(p.message().contains(QStringLiteral("landing cannot be flown")), qPrintable(p.message()));
    QVERIFY(QDir(QStringLiteral("VantrelWorkspace/landing/unset")).entryList({QStringLiteral("*.kml")}).isEmpty());

    QVERIFY(p.openPlan(QStringLiteral("landing"), QStringLiteral("unset")).contains(QStringLiteral("opened")));
    // A stored 0, 0 counts as no landing at all, in contrast to the stored proposals in
    // reopenedPlanePlanFliesTheSameItems(), which come back as placed.
    QVERIFY(!p.landing().value(QStringLiteral("landPlaced")).toBool());
    const QList<mavlink_mission_item_int_t> items = upload(p);
    QVERIFY2(!items.isEmpty(), qPrintable(p.message()));
    Tail tail;
    QVERIFY(tailOf(items, &tail));
    // Computed from the last waypoint the vehicle received, so the landing is checked against the
    // same mission it belongs to.
    const QGeoCoordinate proposed =
        MissionHelper::getInstance()->calcDestinationGeocoordFromHeading(positionOf(tail.lastPoint), 50, 0);
    QVERIFY2(samePosition(tail.land, proposed), qPrintable(where(tail.land)));
}

void TestPlanViewLanding::planForAnotherVehicleIsRefused()
{
    QVERIFY(identify(MAV_TYPE_QUADROTOR, QStringLiteral("QuadCopter")));
    {
        PlanViewPresenter p;
        QVERIFY(makePlan(p, Survey));
        QVERIFY(!p.landsAtEnd());
        const QString saved = p.savePlan(QStringLiteral("landing"), QStringLiteral("copter"));
        QVERIFY2(saved.contains(QStringLiteral("saved")), qPrintable(saved));
    }
    // A plane is on the link when the copter's plan is opened.
    QVERIFY(identify(MAV_TYPE_FIXED_WING, QStringLiteral("Plane")));
    resetPlanView();
    PlanViewPresenter p;
    QVERIFY(p.openPlan(QStringLiteral("landing"), QStringLiteral("copter")).contains(QStringLiteral("opened")));
    // The copter's plan must not change what the station believes is on the link, or the mismatch
    // below could not be noticed.
    QCOMPARE(VehicleTypeManager::getInstance()->getVehicleType(), QStringLiteral("Plane"));
    const int from = m_vehicle.frameCount();
    QVERIFY(!p.uploadMission());
    // Both vehicles must be named, so that the operator can see which side to change.
    QVERIFY2(p.message().contains(QStringLiteral("made for a QuadCopter"))
                 && p.message().contains(QStringLiteral("the vehicle on the link is a Plane")),
             qPrintable(p.message()));
    QVERIFY(noMissionSince(from));

    // The operator plans it for the plane: a plane's mission with its landing goes.
    p.setVehicleType(1);
    // The open plan is only assigned to the plane, not drawn again. That must lift the refusal and
    // add the landing the copter's plan did not have.
    QVERIFY2(p.uploadRefusal().isEmpty(), qPrintable(p.uploadRefusal()));
    const QList<mavlink_mission_item_int_t> items = upload(p);
    QVERIFY2(!items.isEmpty(), qPrintable(p.message()));
    Tail tail;
    QVERIFY(tailOf(items, &tail));
}

void TestPlanViewLanding::uploadSendsThePlanOnScreen_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("mavType");
    QTest::addColumn<QString>("type");
    // These texts are compared again in the test, where one that matches neither of the first two
    // branches is handled as the opened plan. Three ways and two vehicles make 6 rows.
    for (const char *how : {"cleared and drawn anew", "moved in place", "another plan opened"}) {
        QTest::addRow("%s copter", how) << how << int(MAV_TYPE_QUADROTOR) << "QuadCopter";
        QTest::addRow("%s plane", how) << how << int(MAV_TYPE_FIXED_WING) << "Plane";
    }
}

void TestPlanViewLanding::uploadSendsThePlanOnScreen()
{
    QFETCH(QString, how);
    QFETCH(int, mavType);
    QFETCH(QString, type);
    QVERIFY(identify(uint8_t(mavType), type));
    MissionHelper *geo = MissionHelper::getInstance();
    const QGeoCoordinate a(kLat, kLon);
    // 1 km is far beyond the few centimetres samePosition() allows, so no point of plan A can pass
    // for one of plan B.
    const QGeoCoordinate b = geo->calcDestinationGeocoordFromHeading(a, 1000, 45);
    // Plan B has to be on disk before plan A is drawn, because the upload of A must be the last
    // thing the vehicle got before B is opened.
    if (how == QLatin1String("another plan opened")) {
        PlanViewPresenter p;
        QVERIFY(makePlan(p, Waypoints, b));
        QVERIFY(p.savePlan(QStringLiteral("stale"), QStringLiteral("b")).contains(QStringLiteral("saved")));
        // The plan lists are shared by all presenters and outlive this one, so they are emptied
        // before the next presenter draws plan A.
        p.clearPlan();
    }
    PlanViewPresenter p;
    QVERIFY(makePlan(p, Waypoints, a));
    QVERIFY2(!upload(p).isEmpty(), qPrintable(p.message()));

    // Flying plan A, the vehicle reports its progress as autopilots do.
    m_vehicle.sendStatusText(MAV_SEVERITY_INFO, QStringLiteral("Reached command #2"));
    // Waits until the station has taken in the progress report. Going on earlier could start the
    // second upload before the report had any effect, and the case would not be tested.
    QTRY_COMPARE_WITH_TIMEOUT(MavlinkAdapter::getInstance()->getLatestCommandCount(), 2, 5000);

    // Plan B, 1 km away.
    if (how == QLatin1String("cleared and drawn anew")) {
        p.clearPlan();
        QVERIFY(makePlan(p, Waypoints, b));
    } else if (how == QLatin1String("moved in place")) {
        for (int i = 0; i < p.waypointCount(); ++i) {
            // Each row is shifted from its own present position by the same distance and heading,
            // so the rows keep their number and order and only the coordinates differ.
            const QGeoCoordinate row(PlanLists::shared().listModel.getLatitudeFromList(i),
                                     PlanLists::shared().listModel.getLongitudeFromList(i));
            const QGeoCoordinate moved = geo->calcDestinationGeocoordFromHeading(row, 1000, 45);
            QVERIFY2(p.moveWaypoint(i, moved.latitude(), moved.longitude()), qPrintable(p.message()));
        }
    } else {
        QVERIFY(p.openPlan(QStringLiteral("stale"), QStringLiteral("b")).contains(QStringLiteral("opened")));
    }
    // Read from the list on screen before the upload and not computed from b, so one comparison
    // serves all three ways of making plan B.
    const QList<QGeoCoordinate> planB = PlanLists::shared().listModel.missionPoints();
    QCOMPARE(planB.size(), 3);
    const QList<mavlink_mission_item_int_t> items = upload(p);
    QVERIFY2(!items.isEmpty(), qPrintable(p.message()));
    QCOMPARE(p.message(), QStringLiteral("The vehicle accepted the mission."));

    // The vehicle holds plan B: its waypoints in order, nothing of plan A.
    QList<mavlink_mission_item_int_t> waypoints;
    for (const mavlink_mission_item_int_t &item : items) {
        // A plane's approach is a NAV_WAYPOINT as well and must not be counted with the plan's
        // three; it is told apart by a param4 other than 0. Item 0 is left out by its sequence
        // number.
        if (item.command == MAV_CMD_NAV_WAYPOINT && item.seq > 0 && item.param4 == 0)
            waypoints.append(item);
    }
    QCOMPARE(waypoints.size(), planB.size());
    for (int i = 0; i < planB.size(); ++i)
        QVERIFY2(samePosition(waypoints.at(i), planB.at(i)),
                 qPrintable(QStringLiteral("waypoint %1 at %2, plan B's at %3").arg(i).arg(where(waypoints.at(i)), where(planB.at(i)))));
    if (type == QLatin1String("Plane")) {
        Tail tail;
        QVERIFY(tailOf(items, &tail));
        // The proposed touch-down lies 50 m from the last row of plan B, while the one of plan A
        // is about 1 km away, so 100 m separates the two clearly.
        QVERIFY(geo->calcDistanceBetweenTwoWaypoint(positionOf(tail.land), planB.last()) < 100);
    }
}

// Supplies main() with the Qt application object and event loop that the waits above need. The moc
// output is included below because the Q_OBJECT class is declared in this source and not in a
// header.
QTEST_MAIN(TestPlanViewLanding)
#include "tst_planviewlanding.moc"
