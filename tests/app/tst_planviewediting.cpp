// The plan view's editing of a hand-planned mission as the vehicle receives it: each row's own
// speed, gimbal angles, hover time and photo in the display units the station offers; the fence
// drawn around the mission, which goes up with it and refuses a plan that leaves it; the mission
// rows a plane's waypoint plan shows; clearing the vehicle's mission and fence.

#include "app/planviewpresenter.h"
#include "app/settingshandler.h"
#include "base/plantype.h"
#include "fakevehicle.h"
#include "link/mavlinkadapter.h"
#include "link/vehicletypemanager.h"
#include "planviewfixture.h"
#include "settingsunits.h"
#include "survey/surveypatterncontroller.h"

#include <QtTest>

#include <cmath>

namespace {

// Keeps upload order and gives back an empty list when nothing matches. Callers therefore compare
// size() before they call first(), which must not be used on an empty list.
QList<mavlink_mission_item_int_t> itemsOf(const QList<mavlink_mission_item_int_t> &items, int command)
{
    QList<mavlink_mission_item_int_t> found;
    for (const mavlink_mission_item_int_t &item : items) {
        if (item.command == command)
            found.append(item);
    }
    return found;
}

// The items that follow the NAV_WAYPOINT of row `row`, up to the next row (item 0 is the vehicle's
// home, item 1 the take-off).
QList<mavlink_mission_item_int_t> itemsAfterRow(const QList<mavlink_mission_item_int_t> &items, int row)
{
    // Counts the rows passed so far. The loop starts at 1 because item 0, the home, is a
    // NAV_WAYPOINT too and would be taken for row 0. While `seen` is -1 nothing matches a row of 0
    // or more, so the take-off is skipped. For row 1, collecting starts after the second waypoint
    // past home and ends at the third. For the last row it runs to the end of the list, so callers
    // filter the result by command with itemsOf.
    int seen = -1;
    QList<mavlink_mission_item_int_t> after;
    for (int i = 1; i < items.size(); ++i) {
        if (items.at(i).command == MAV_CMD_NAV_WAYPOINT) {
            ++seen;
            if (seen > row)
                break;
            continue;
        }
        if (seen == row)
            after.append(items.at(i));
    }
    return after;
}

// The tolerance is relative to `b` but never less than 1e-4, so an expected value near 0 does not
// demand an exact match. Against 36 the two may differ by 0.0036, against 10.000008 by about
// 0.001. That covers both the float in the message and the rounded conversion factor of the data
// row.
bool near(double a, double b)
{
    return std::fabs(a - b) <= 1e-4 * std::max(1.0, std::fabs(b));
}

} // namespace

class TestPlanViewEditing : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs initTestCase once, init before each test and again before each data row, and
    // cleanupTestCase last. A slot whose name ends in _data fills the table for the test of the
    // same name and is not run as a test.
    void initTestCase();
    void init();
    void rowValuesReachTheVehicle_data();
    void rowValuesReachTheVehicle();
    void rowValuesRefused_data();
    void rowValuesRefused();
    void fenceGoesUpWithTheMission();
    void planLeavingTheFenceIsRefused_data();
    void planLeavingTheFenceIsRefused();
    void fenceToolRefusals();
    void planeWaypointRadiusRow();
    void clearingTheVehicle_data();
    void clearingTheVehicle();
    void cleanupTestCase();

private:
    void useCopter();
    // Home and three waypoints north of it, about 50 m apart.
    void fourRows(PlanViewPresenter &p);
    // A fence of four corners around the four rows (`margin` degrees beyond them).
    void fenceAround(PlanViewPresenter &p, double margin);
    // Whether the vehicle got no mission count before the station's next heartbeat.
    bool noMissionCountSince(int from);

    // One fake vehicle serves the whole class, and its recorded frames are not cut back between
    // tests. A test that counts frames takes frameCount() before it acts and looks only from that
    // index on.
    FakeVehicle m_vehicle;
};

void TestPlanViewEditing::initTestCase()
{
    // The automatic replies are switched on before the link is opened, so whatever the station
    // asks while connecting can already be answered. openPlanLink returns an empty text on success
    // and the reason otherwise.
    m_vehicle.setParamAutoReply(true);
    m_vehicle.setCommandAutoReply(true);
    m_vehicle.setMissionAutoReply(true);
    const QString failure = openPlanLink(m_vehicle);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
}

void TestPlanViewEditing::init()
{
    // The units, the rally points and the vehicle type live in shared objects that outlast a
    // test's presenter. Without this reset the feet and km/h row, the rally point outside the
    // fence or the plane of planeWaypointRadiusRow would reach the tests that follow.
    useDisplayUnits(QStringLiteral("Meters"), QStringLiteral("Meters/Seconds"));
    resetPlanView();
    context()->m_rallyPoint.clearRallyPoint();
    useCopter();
}

void TestPlanViewEditing::cleanupTestCase()
{
    resetPlanView();
    MySerialPort::getInstance()->closeSerialPort(0);
}

// Type 0 is the copter and 1 the plane, as planeWaypointRadiusRow uses them. The type is set in
// VehicleTypeManager as well as in SettingsHandler, so both shared objects agree whatever the
// previous test left in them.
void TestPlanViewEditing::useCopter()
{
    VehicleTypeManager *vehicle = VehicleTypeManager::getInstance();
    vehicle->setVehicleType(QStringLiteral("ArduCopter V4.3.0"));
    vehicle->setVehicleTypeFromMissionStat(QStringLiteral("QuadCopter"));
    SettingsHandler::getInstance()->setVehicleTypeFromUI(0);
}

void TestPlanViewEditing::fourRows(PlanViewPresenter &p)
{
    p.setTool(PlanViewPresenter::WaypointTool);
    for (int i = 0; i < 4; ++i)
        QVERIFY2(p.mapClicked(kLat + i * 0.00045, kLon), qPrintable(p.message()));
}

void TestPlanViewEditing::fenceAround(PlanViewPresenter &p, double margin)
{
    p.setTool(PlanViewPresenter::FenceTool);
    // With a margin of 0.0003 the fence reaches from kLat - 0.0003 to kLat + 0.00165, and 0.0003
    // degrees to either side of kLon. The corners are clicked south-west, south-east, north-east,
    // north-west, so the first edge is the southern one with its middle at kLon;
    // fenceGoesUpWithTheMission counts on that. The Fence tool stays selected afterwards.
    const double south = kLat - margin, north = kLat + 3 * 0.00045 + margin;
    QVERIFY(p.mapClicked(south, kLon - margin));
    QVERIFY(p.mapClicked(south, kLon + margin));
    QVERIFY(p.mapClicked(north, kLon + margin));
    QVERIFY2(p.mapClicked(north, kLon - margin), qPrintable(p.message()));
}

bool TestPlanViewEditing::noMissionCountSince(int from)
{
    // The next heartbeat serves as a marker: frames are recorded in order of arrival, so a mission
    // count sent before it has a lower index. When no heartbeat comes within 5 s the answer is
    // false, so a silent link is not taken as proof that nothing was sent.
    const int marker = m_vehicle.waitForMessage(MAVLINK_MSG_ID_HEARTBEAT, 5000, m_vehicle.frameCount());
    if (marker < 0)
        return false;
    for (int i = from; i < marker; ++i) {
        if (m_vehicle.frame(i).msgid == MAVLINK_MSG_ID_MISSION_COUNT)
            return false;
    }
    return true;
}

void TestPlanViewEditing::rowValuesReachTheVehicle_data()
{
    QTest::addColumn<QString>("distance");
    QTest::addColumn<QString>("speed");
    QTest::addColumn<double>("toMps");
    QTest::newRow("metres, m/s") << "Meters" << "Meters/Seconds" << 1.0;
    // One km/h is 1/3.6 m/s, rounded here to 0.277778. The 36 typed in by the test must thus
    // arrive as 36 * 0.277778 = 10.000008 m/s, while in the first row it arrives as 36.
    QTest::newRow("feet, km/h") << "Feets" << "Kilometers/Hour" << 0.277778;
}

void TestPlanViewEditing::rowValuesReachTheVehicle()
{
    QFETCH(QString, distance);
    QFETCH(QString, speed);
    QFETCH(double, toMps);
    useDisplayUnits(distance, speed);
    PlanViewPresenter p;
    fourRows(p);
    QVERIFY(p.rowValuesEditable());
    // As the row editor hands them over: texts in the display unit, degrees, seconds.
    QVERIFY2(p.setWaypointValue(1, PlanViewPresenter::SpeedField, QStringLiteral(" 36 ")), qPrintable(p.message()));
    // The blanks typed around the number are gone from the answer, and the unit is the one
    // currently displayed. The number in the text is the row index itself, because home takes
    // index 0.
    QCOMPARE(p.message(), QStringLiteral("Speed of waypoint 1 set to 36 %1.").arg(p.speedUnit()));
    QVERIFY(p.setWaypointValue(2, PlanViewPresenter::GimbalPitchField, QStringLiteral("-45")));
    QVERIFY(p.setWaypointValue(2, PlanViewPresenter::GimbalYawField, QStringLiteral("90")));
    QVERIFY(p.setWaypointValue(2, PlanViewPresenter::HoverTimeField, QStringLiteral("5")));
    QVERIFY(p.setWaypointPhoto(3, true));
    // The page shows what it will fly.
    const QVariantMap row2 = p.waypoints().at(2).toMap();
    QCOMPARE(row2.value(QStringLiteral("gimbalPitch")).toString(), QStringLiteral("-45"));
    QCOMPARE(row2.value(QStringLiteral("hoverTime")).toString(), QStringLiteral("5"));
    QVERIFY(p.waypoints().at(3).toMap().value(QStringLiteral("photo")).toBool());
    QVERIFY(!p.waypoints().at(1).toMap().value(QStringLiteral("photo")).toBool());

    const QList<mavlink_mission_item_int_t> items = uploadPlan(p, m_vehicle);
    QVERIFY2(!items.isEmpty(), qPrintable(p.message()));
    // Row 1 flies its own speed, in m/s; the others the plan's.
    const QList<mavlink_mission_item_int_t> speeds = itemsOf(items, MAV_CMD_DO_CHANGE_SPEED);
    QCOMPARE(speeds.size(), 1);
    QVERIFY2(near(speeds.first().param2, 36 * toMps), qPrintable(QString::number(speeds.first().param2)));
    // One speed change in the whole mission, and one found between the waypoints of rows 1 and 2,
    // together fix its place. Either check alone would accept a command attached to the wrong row
    // or a second one elsewhere.
    QCOMPARE(itemsOf(itemsAfterRow(items, 1), MAV_CMD_DO_CHANGE_SPEED).size(), 1);
    // With an angle on a row every row points the gimbal at its own angles (pitch, roll, yaw).
    const QList<mavlink_mission_item_int_t> mounts = itemsOf(items, MAV_CMD_DO_MOUNT_CONTROL);
    QCOMPARE(mounts.size(), 4);
    const QList<mavlink_mission_item_int_t> atTwo = itemsOf(itemsAfterRow(items, 2), MAV_CMD_DO_MOUNT_CONTROL);
    QCOMPARE(atTwo.size(), 1);
    // The message fields are floats, and QCOMPARE needs both sides to be of one type, hence the
    // casts. Exact comparison works because -45, 0, 90 and 5 have exact float values; the
    // converted speed has not and goes through near().
    QCOMPARE(double(atTwo.first().param1), -45.0);
    QCOMPARE(double(atTwo.first().param2), 0.0);
    QCOMPARE(double(atTwo.first().param3), 90.0);
    // Row 1 has no angle of its own and still sends a pitch of 0. All four rows carry a mount
    // command as soon as one has an angle, so the -45 degrees of row 2 stay with row 2.
    QCOMPARE(double(itemsOf(itemsAfterRow(items, 1), MAV_CMD_DO_MOUNT_CONTROL).first().param1), 0.0);
    // Row 2 hovers 5 s; only row 3 takes a photo.
    const QList<mavlink_mission_item_int_t> delays = itemsOf(items, MAV_CMD_NAV_DELAY);
    QCOMPARE(delays.size(), 1);
    QCOMPARE(double(delays.first().param1), 5.0);
    QCOMPARE(itemsOf(itemsAfterRow(items, 2), MAV_CMD_NAV_DELAY).size(), 1);
    const QList<mavlink_mission_item_int_t> photos = itemsOf(items, MAV_CMD_DO_DIGICAM_CONTROL);
    QCOMPARE(photos.size(), 1);
    QCOMPARE(itemsOf(itemsAfterRow(items, 3), MAV_CMD_DO_DIGICAM_CONTROL).size(), 1);

    // Cleared again, the row flies the plan's speed and nothing of the rest goes up.
    QVERIFY(p.setWaypointValue(1, PlanViewPresenter::SpeedField, QString()));
    // An empty text and a plain 0 both leave the row without an angle of its own: after the pitch
    // is emptied and the yaw set to 0, the mount commands drop from four to none.
    QVERIFY(p.setWaypointValue(2, PlanViewPresenter::GimbalPitchField, QString()));
    QVERIFY(p.setWaypointValue(2, PlanViewPresenter::GimbalYawField, QStringLiteral("0")));
    QVERIFY(p.setWaypointValue(2, PlanViewPresenter::HoverTimeField, QString()));
    QCOMPARE(p.message(), QStringLiteral("Waypoint 2 does not hover."));
    QVERIFY(p.setWaypointPhoto(3, false));
    const QList<mavlink_mission_item_int_t> plain = uploadPlan(p, m_vehicle);
    // This check has to come before the loop, because an empty item list from a failed upload
    // would satisfy each isEmpty() test below.
    QVERIFY2(!plain.isEmpty(), qPrintable(p.message()));
    for (int command : {MAV_CMD_DO_CHANGE_SPEED, MAV_CMD_DO_MOUNT_CONTROL, MAV_CMD_NAV_DELAY, MAV_CMD_DO_DIGICAM_CONTROL})
        QVERIFY2(itemsOf(plain, command).isEmpty(), qPrintable(QString::number(command)));
}

void TestPlanViewEditing::rowValuesRefused_data()
{
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    const QString speed = QStringLiteral("The speed must be a number above 0 and at most 100 m/s.");
    QTest::newRow("speed not a number") << int(PlanViewPresenter::SpeedField) << "fast" << speed;
    QTest::newRow("speed 0") << int(PlanViewPresenter::SpeedField) << "0" << speed;
    QTest::newRow("speed below 0") << int(PlanViewPresenter::SpeedField) << "-3" << speed;
    QTest::newRow("speed beyond any vehicle") << int(PlanViewPresenter::SpeedField) << "1e9" << speed;
    QTest::newRow("speed infinite") << int(PlanViewPresenter::SpeedField) << "inf" << speed;
    QTest::newRow("pitch past straight down") << int(PlanViewPresenter::GimbalPitchField) << "-91"
                                              << "The gimbal pitch must be a number from -90 to 90 °.";
    QTest::newRow("yaw past a turn") << int(PlanViewPresenter::GimbalYawField) << "361"
                                     << "The gimbal yaw must be a number from -360 to 360 °.";
    QTest::newRow("roll not a number") << int(PlanViewPresenter::GimbalRollField) << "nan"
                                       << "The gimbal roll must be a number from -90 to 90 °.";
    QTest::newRow("hover below 0") << int(PlanViewPresenter::HoverTimeField) << "-1"
                                   << "The hover time must be a number from 0 to 3600 s.";
    QTest::newRow("hover over an hour") << int(PlanViewPresenter::HoverTimeField) << "3601"
                                        << "The hover time must be a number from 0 to 3600 s.";
    QTest::newRow("no such field") << 99 << "1" << "There is no such value of a waypoint.";
}

void TestPlanViewEditing::rowValuesRefused()
{
    QFETCH(int, field);
    QFETCH(QString, text);
    QFETCH(QString, message);
    PlanViewPresenter p;
    fourRows(p);
    // The whole row is kept, not just the edited field, so a refused value that changes a
    // neighbouring field is noticed too.
    const QVariantMap before = p.waypoints().at(2).toMap();
    QVERIFY(!p.setWaypointValue(2, field, text));
    QCOMPARE(p.message(), message);
    QCOMPARE(p.waypoints().at(2).toMap(), before);
    // Four rows have the indexes 0 to 3, so 4 is the first one past the end.
    QVERIFY(!p.setWaypointValue(4, PlanViewPresenter::SpeedField, QStringLiteral("5")));
    QCOMPARE(p.message(), QStringLiteral("There is no such waypoint."));
    // The points of a generated pattern fly the pattern's values.
    p.clearPlan();
    // The plan is cleared first because a survey is refused while waypoints are on the map, as
    // fenceToolRefusals shows.
    QVERIFY(drawField(p));
    QVERIFY(p.generateSurvey(p.defaultSurveyParameters()));
    QVERIFY(!p.rowValuesEditable());
    QVERIFY(!p.setWaypointPhoto(0, true));
    QCOMPARE(p.message(), QStringLiteral("The points of a generated pattern fly the pattern's values; set them in its panel."));
}

void TestPlanViewEditing::fenceGoesUpWithTheMission()
{
    PlanViewPresenter p;
    fourRows(p);
    fenceAround(p, 0.0003);
    QVERIFY(p.areaIsFence());
    QCOMPARE(p.surveyVertexCount(), 4);
    QCOMPARE(p.fenceRefusal(), QString());
    // A corner inserted with the handle on the first edge; the waypoints stay as they are.
    QCOMPARE(p.surveyHandles().size(), 4);
    QVERIFY(p.insertSurveyVertex(0));
    QCOMPARE(p.message(), QStringLiteral("Corner 2 of the fence inserted."));
    QCOMPARE(p.surveyVertexCount(), 5);
    QCOMPARE(p.waypointCount(), 4);
    // Edge 0 joins corners 0 and 1, so the new corner takes index 1 and the text calls it corner
    // 2. That edge runs from kLon - 0.0003 to kLon + 0.0003, which puts its middle at kLon.
    QVERIFY(qAbs(context()->m_geoFencePolygon.getFenceLongitudeFromList(1) - kLon) < 1e-7);

    const int from = m_vehicle.frameCount();
    const QList<mavlink_mission_item_int_t> items = uploadPlan(p, m_vehicle);
    QVERIFY2(!items.isEmpty(), qPrintable(p.message()));
    // The vehicle's home item and the four rows.
    QCOMPARE(itemsOf(items, MAV_CMD_NAV_WAYPOINT).size(), 5);
    QCOMPARE(p.message(), QStringLiteral("The vehicle accepted the mission; the fence of 5 corners was sent."));
    // The return point (home), the five corners and the first again, after the mission.
    const auto fencePoint = [](const FakeVehicle::Frame &f) { return f.msgid == MAVLINK_MSG_ID_FENCE_POINT; };
    // The fence goes out after the mission, so its frames may still be on their way when
    // uploadPlan returns. Seven are awaited: 1 return point + 5 corners + 1 closing corner.
    QVERIFY(m_vehicle.waitForFrames(fencePoint, 7, 5000, from));
    QList<mavlink_fence_point_t> points;
    int firstFence = -1, lastItem = -1;
    for (int i = from; i < m_vehicle.frameCount(); ++i) {
        const FakeVehicle::Frame &f = m_vehicle.frame(i);
        if (f.msgid == MAVLINK_MSG_ID_FENCE_POINT) {
            points.append(f.decode<mavlink_fence_point_t>());
            if (firstFence < 0)
                firstFence = i;
        } else if (f.msgid == MAVLINK_MSG_ID_MISSION_ITEM_INT) {
            lastItem = i;
        }
    }
    QCOMPARE(points.size(), 7);
    // The last mission item must come before the first fence point. Testing lastItem for 0 or more
    // keeps a run without any mission item from passing with its initial -1.
    QVERIFY(lastItem >= 0 && firstFence > lastItem);
    QCOMPARE(int(points.first().count), 7);
    // A fence point carries its position as floats, which between 32 and 64 degrees step by about
    // 0.000004, hence the wider tolerance. Points 1 and 6 are the same corner converted twice and
    // can be compared exactly.
    QVERIFY(qAbs(points.at(0).lat - kLat) < 1e-5 && qAbs(points.at(0).lng - kLon) < 1e-5);
    QCOMPARE(points.at(1).lat, points.at(6).lat);
    QCOMPARE(points.at(1).lng, points.at(6).lng);
}

void TestPlanViewEditing::planLeavingTheFenceIsRefused_data()
{
    QTest::addColumn<int>("moved");     // the row moved out of the fence, -1 for none
    QTest::addColumn<bool>("rally");    // a rally point outside the fence
    QTest::addColumn<int>("corners");   // corners of the fence drawn
    QTest::addColumn<QString>("message");
    QTest::newRow("waypoint outside") << 2 << false << 4 << "Waypoint 2 lies outside the fence; move it or the fence.";
    QTest::newRow("home outside") << 0 << false << 4 << "Home lies outside the fence; move it or the fence.";
    QTest::newRow("rally point outside") << -1 << true << 4 << "Rally point 1 lies outside the fence; move it or the fence.";
    QTest::newRow("fence of two corners") << -1 << false << 2
                                          << "The fence needs at least 3 corners: add corners with the Fence tool or remove them.";
}

void TestPlanViewEditing::planLeavingTheFenceIsRefused()
{
    QFETCH(int, moved);
    QFETCH(bool, rally);
    QFETCH(int, corners);
    QFETCH(QString, message);
    PlanViewPresenter p;
    fourRows(p);
    if (corners == 4) {
        fenceAround(p, 0.0003);
    } else {
        p.setTool(PlanViewPresenter::FenceTool);
        QVERIFY(p.mapClicked(kLat - 0.0003, kLon - 0.0003));
        QVERIFY(p.mapClicked(kLat - 0.0003, kLon + 0.0003));
    }
    // The row keeps its latitude and goes 0.001 degrees east, past the fence edge at 0.0003. The
    // rally point below goes as far to the west. In both cases the fence itself stays valid, so
    // only the position can cause the refusal.
    if (moved >= 0)
        QVERIFY(p.moveWaypoint(moved, kLat + moved * 0.00045, kLon + 0.001));
    if (rally) {
        p.setTool(PlanViewPresenter::RallyTool);
        QVERIFY(p.mapClicked(kLat, kLon - 0.001));
    }
    QCOMPARE(p.fenceRefusal(), message);
    QCOMPARE(p.uploadRefusal(), message);
    const int from = m_vehicle.frameCount();
    QVERIFY(!p.uploadMission());
    QCOMPARE(p.message(), message);
    QVERIFY(!p.uploadFence());
    // This wait has to come before the loop below: once the marker heartbeat is in, a fence point
    // sent by either refused call would be among the recorded frames as well.
    QVERIFY(noMissionCountSince(from));
    for (int i = from; i < m_vehicle.frameCount(); ++i)
        QVERIFY(m_vehicle.frame(i).msgid != MAVLINK_MSG_ID_FENCE_POINT);
}

void TestPlanViewEditing::fenceToolRefusals()
{
    PlanViewPresenter p;
    QVERIFY(drawField(p));
    QVERIFY(p.generateSurvey(p.defaultSurveyParameters()));
    p.setTool(PlanViewPresenter::FenceTool);
    QVERIFY(!p.mapClicked(kLat - 0.001, kLon));
    QCOMPARE(p.message(), QStringLiteral("The fence of a survey or spraying plan is its area grown by 20 m: shape the "
                                         "area with the Survey tool."));
    QVERIFY(!p.areaIsFence());
    // A hand-planned mission's polygon is its fence, not a survey area.
    p.clearPlan();
    fourRows(p);
    fenceAround(p, 0.0003);
    p.setTool(PlanViewPresenter::SurveyTool);
    // Fence and survey area share one polygon, which is why surveyVertexCount counts fence corners
    // too. A survey laid now would take the fence as its field, and a click with the Survey tool
    // would add a corner to it, so both are refused while waypoints exist.
    QVERIFY(!p.generateSurvey(p.defaultSurveyParameters()));
    QCOMPARE(p.message(), QStringLiteral("The plan holds waypoints; the area is their fence. Clear them before laying a survey."));
    QVERIFY(!p.mapClicked(kLat, kLon + 0.001));
    QCOMPARE(p.waypointCount(), 4);
}

void TestPlanViewEditing::planeWaypointRadiusRow()
{
    SettingsHandler::getInstance()->setVehicleTypeFromUI(1);
    PlanViewPresenter p;
    p.setVehicleType(1);
    // A plane's waypoint plan shows its radius; altitude, speed and the landing rows are shown apart.
    QVariantList rows = p.planMissionRows();
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.first().toMap().value(QStringLiteral("title")).toString(), QStringLiteral("WP Radius"));
    QVERIFY(!p.setPlanMissionRow(QStringLiteral("WP Radius"), QStringLiteral("40000")));
    QCOMPARE(p.message(), QStringLiteral("WP Radius must be from 0 to 32767 m."));
    // Only titles listed by planMissionRows can be set here. The speed is not among them for this
    // plan, so it is refused although 9 would be a plausible number.
    QVERIFY(!p.setPlanMissionRow(QStringLiteral("Speed"), QStringLiteral("9")));
    QVERIFY2(p.setPlanMissionRow(QStringLiteral("WP Radius"), QStringLiteral("12")), qPrintable(p.message()));
    QCOMPARE(p.planMissionRows().first().toMap().value(QStringLiteral("value")).toString(), QStringLiteral("12"));
    QCOMPARE(VehicleTypeManager::getInstance()->getWPRadius(), 12.0);
    // A copter's waypoint plan has none besides its defaults.
    p.setVehicleType(0);
    QVERIFY(p.planMissionRows().isEmpty());
}

void TestPlanViewEditing::clearingTheVehicle_data()
{
    QTest::addColumn<bool>("fence");
    QTest::newRow("mission") << false;
    QTest::newRow("fence") << true;
}

void TestPlanViewEditing::clearingTheVehicle()
{
    QFETCH(bool, fence);
    PlanViewPresenter p;
    fourRows(p);
    fenceAround(p, 0.0003);
    const QList<mavlink_mission_item_int_t> items = uploadPlan(p, m_vehicle);
    QVERIFY2(!items.isEmpty(), qPrintable(p.message()));
    // Taken after the upload, so the count at the end covers only what the clearing itself sends.
    const int from = m_vehicle.frameCount();
    QVERIFY2(fence ? p.clearVehicleFence() : p.clearVehicleMission(), qPrintable(p.message()));
    const int clear = m_vehicle.waitForFrame(
        [](const FakeVehicle::Frame &f) { return f.msgid == MAVLINK_MSG_ID_MISSION_CLEAR_ALL; }, 5000, from);
    QVERIFY(clear >= 0);
    const mavlink_mission_clear_all_t sent = m_vehicle.frame(clear).decode<mavlink_mission_clear_all_t>();
    QCOMPARE(int(sent.mission_type), fence ? int(MAV_MISSION_TYPE_FENCE) : int(MAV_MISSION_TYPE_MISSION));
    QCOMPARE(int(sent.target_system), 1);
    if (fence) {
        QCOMPARE(p.message(), QStringLiteral("The vehicle's fence was cleared, and the fence on the map with it."));
        QCOMPARE(p.surveyVertexCount(), 0);
        QCOMPARE(p.waypointCount(), 4);
    } else {
        // Mission type 0 is MAV_MISSION_TYPE_MISSION. Each kind of clearing takes only its own
        // part off the map: the rows go and the four corners stay here, while clearing the fence
        // does the reverse.
        QVERIFY(m_vehicle.mission(0).isEmpty());
        QCOMPARE(p.waypointCount(), 0);
        QCOMPARE(p.surveyVertexCount(), 4);
    }
    // One clear of the one kind, and nothing else that empties the vehicle.
    QVERIFY(m_vehicle.waitForMessage(MAVLINK_MSG_ID_HEARTBEAT, 5000, m_vehicle.frameCount()) >= 0);
    int clears = 0;
    for (int i = from; i < m_vehicle.frameCount(); ++i)
        clears += m_vehicle.frame(i).msgid == MAVLINK_MSG_ID_MISSION_CLEAR_ALL ? 1 : 0;
    QCOMPARE(clears, 1);
}

// Expands to a main() with a QCoreApplication, so no display is needed. The moc file has to be
// included below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestPlanViewEditing)

#include "tst_planviewediting.moc"
