// The waypoint list hands its mission to the vehicle link: which rows go, the trigger reset first,
// nothing for an empty plan, the progress fraction, and a download that refills the list.
#include "app/mainwindowglobalcontext.h"
#include "app/settingshandler.h"
#include "fakevehicle.h"
#include "link/mavlinkadapter.h"
#include "link/vehicletypemanager.h"
#include "linkfixture.h"
#include "mission/generatecircularmission.h"
#include "mission/mylistmodel.h"
#include "link/readdatabase.h"
#include "settingsunits.h"
#include "survey/surveypatterncreator.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QtTest>

#include <cstring>

namespace {

// Checks the message id before decoding, as the payload has the parameter layout only for that id.
// The comparison stops at 16 characters because a MAVLink param_id that fills its field has no
// terminating null.
bool isParamSet(const FakeVehicle::Frame &f, const char *name)
{
    if (f.msg.msgid != MAVLINK_MSG_ID_PARAM_SET)
        return false;
    const mavlink_param_set_t set = f.decode<mavlink_param_set_t>();
    return std::strncmp(set.param_id, name, 16) == 0;
}

// Builds a mission item as the vehicle would hold it. Positions are whole numbers of 1e-7 degree,
// so latitude 12.5 becomes 125000000, and even 180 degrees fits in 32 bits.
mavlink_mission_item_int_t vehicleItem(double lat, double lon, float z, uint16_t command = 16)
{
    mavlink_mission_item_int_t it;
    // Fields not set below go out as zero instead of stack leftovers.
    std::memset(&it, 0, sizeof it);
    it.command = command;
    it.x = int32_t(lat * 1e7);
    it.y = int32_t(lon * 1e7);
    it.z = z;
    it.frame = 3;
    it.autocontinue = 1;
    return it;
}

// Waits until the vehicle holds an uploaded mission, or the time is up.
bool waitForUpload(FakeVehicle &vehicle, int before)
{
    // The caller has to read the before count ahead of starting the upload, or a quick one would
    // already be included and the wait would run its full ten seconds. Processing events inside
    // the loop lets the link and the fake vehicle make progress.
    QElapsedTimer t;
    t.start();
    while (vehicle.missionUploadsCompleted() == before && t.elapsed() < 10000)
        FakeVehicle::processEventsFor(5);
    return vehicle.missionUploadsCompleted() > before;
}

// Positions of the vehicle's mission items that are waypoints, in order.
QList<QPair<int32_t, int32_t>> waypointPositions(const FakeVehicle &vehicle)
{
    QList<QPair<int32_t, int32_t>> positions;
    const QList<mavlink_mission_item_int_t> items = vehicle.mission();
    // Starts at 1, so item 0 is left out whatever its command is. The integers are returned
    // unscaled, which allows exact comparison.
    for (int i = 1; i < items.size(); ++i) {
        if (items.at(i).command == MAV_CMD_NAV_WAYPOINT)
            positions << qMakePair(items.at(i).x, items.at(i).y);
    }
    return positions;
}

} // namespace

// Runs the waypoint list against a fake vehicle over a TCP link that is opened once and shared by
// all tests. An upload starts from waypointUpload(), and the tests then look at the frames the
// vehicle recorded, whose positions show the sending order, and at the mission it ended up with.
// The download goes the other way, from items placed in the vehicle to rows in the shared list.
// Settings, lists and the link outlive a single test, so init() puts them back to a known state
// before each one.
class TestMissionHandOver : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void waypointPlanUploads();
    void circularPlanUploadsTheClosedRing();
    void emptyPlansSendNoMission_data();
    void emptyPlansSendNoMission();
    void uploadProgress();
    void downloadRefillsTheList();

private:
    MySerialPort *m_link = nullptr;
    FakeVehicle m_vehicle;
};

void TestMissionHandOver::initTestCase()
{
    m_link = MySerialPort::getInstance();
    m_vehicle.setParamAutoReply(false);
    m_vehicle.setCommandAutoReply(false);
    // An empty text means the link is open; otherwise it tells why opening failed and is shown as
    // the failure message.
    const QString failure = openTcpLink(m_link, m_vehicle, 100);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
}

void TestMissionHandOver::init()
{
    useDisplayUnits(QStringLiteral("Meters"), QStringLiteral("Meters/Seconds"));
    // Lets frames still under way from the previous test arrive first, so that clearFrames() drops
    // them too. In the opposite order they could turn up among the next test's frames.
    FakeVehicle::processEventsFor(20);
    m_vehicle.clearFrames();
    m_vehicle.setMissionAutoReply(true);
    SettingsHandler *s = SettingsHandler::getInstance();
    s->setMissionPlanType(0);
    s->setFlightAltitude(30);
    s->setFlightSpeed(5);
    VehicleTypeManager::getInstance()->setVehicleType(QStringLiteral("ArduCopter V4.3.0"));
    VehicleTypeManager::getInstance()->setVehicleTypeFromMissionStat(QStringLiteral("QuadCopter"));
    // The survey points live in a singleton. Emptying them here is what leaves the survey row of
    // emptyPlansSendNoMission without generated points.
    SurveyPatternCreator::getInstance()->setSurveyWaypointList({});
    PlanLists::shared().listModel.clearDataMarkers();
}

void TestMissionHandOver::cleanupTestCase()
{
    m_link->closeSerialPort(0);
}

void TestMissionHandOver::waypointPlanUploads()
{
    MyListModel model;
    model.addAsset(QGeoCoordinate(12.9716, 77.5946), "30", "5", "", "", "", "", "", "", "");
    model.addAsset(QGeoCoordinate(12.9726, 77.5956), "35", "5", "", "", "", "", "", "", "");
    model.addAsset(QGeoCoordinate(12.9736, 77.5966), "40", "5", "", "", "", "", "", "", "");
    ReadDatabase store;
    // A non-zero start value, so that the 0 read back later must come from the reset and not from
    // an untouched entry.
    store.updateValueInDatabase(QStringLiteral("CAM_TRIGG_DIST"), 25);
    QSignalSpy uploading(&model, &MyListModel::waypointUploadSignal);
    const int before = m_vehicle.missionUploadsCompleted();
    QCOMPARE(model.waypointUpload(), 1);
    QCOMPARE(uploading.count(), 1);
    QVERIFY(waitForUpload(m_vehicle, before));

    // The trigger distance is reset before the mission is announced, on the vehicle and locally.
    const int reset = m_vehicle.waitForFrame([](const FakeVehicle::Frame &f) { return isParamSet(f, "CAM_TRIGG_DIST"); });
    const int count = m_vehicle.waitForMessage(MAVLINK_MSG_ID_MISSION_COUNT);
    // Both values are positions in the recorded frames, so a larger one arrived later. A missing
    // frame gives a negative position and fails the check as well.
    QVERIFY(reset >= 0 && count > reset);
    QCOMPARE(m_vehicle.frame(reset).decode<mavlink_param_set_t>().param_value, 0.0f);
    QCOMPARE(store.readFromDatabaseSt(QStringLiteral("CAM_TRIGG_DIST")).paramValue, 0.0f);

    // Degrees times 1e7: 12.9716 becomes 129716000. Only waypoint commands are compared, so other
    // item kinds in the upload do not matter here.
    const QList<QPair<int32_t, int32_t>> expected{{129716000, 775946000}, {129726000, 775956000}, {129736000, 775966000}};
    QCOMPARE(waypointPositions(m_vehicle), expected);
}

void TestMissionHandOver::circularPlanUploadsTheClosedRing()
{
    SettingsHandler::getInstance()->setMissionPlanType(6);
    GenerateCircularMission *circle = GenerateCircularMission::getInstance();
    circle->setCenterCoordOfCircle(QGeoCoordinate(12.97, 77.59));
    circle->generateCircularPlan(true, 0, 5);
    // The circle generator fills the shared list, so the upload has to start from that list and
    // not from a local model.
    MyListModel &list = PlanLists::shared().listModel;
    QCOMPARE(list.rowCount(), 10);
    const int before = m_vehicle.missionUploadsCompleted();
    QCOMPARE(list.waypointUpload(), 1);
    QVERIFY(waitForUpload(m_vehicle, before));
    const QList<QPair<int32_t, int32_t>> positions = waypointPositions(m_vehicle);
    // The list holds 10 rows but 11 waypoints go out, the last one repeating the first to close
    // the ring.
    QCOMPARE(positions.size(), 11);
    QCOMPARE(positions.last(), positions.first());
    // init() does not reset the path controller, which belongs to the shared context, so the test
    // clears it itself.
    MainWindowGlobalContext::getInstance()->m_pathController.clearGeoPath();
}

void TestMissionHandOver::emptyPlansSendNoMission_data()
{
    QTest::addColumn<int>("planType");
    QTest::addColumn<bool>("rows");
    QTest::addColumn<int>("messages");
    // Without rows the upload returns 0 and shows no message. The other two plans do have a row in
    // the list but nothing generated from it, and they show one message.
    QTest::newRow("empty waypoint list") << 0 << false << 0;
    QTest::newRow("survey without generated points") << 1 << true << 1;
    QTest::newRow("corridor without lanes") << 5 << true << 1;
}

void TestMissionHandOver::emptyPlansSendNoMission()
{
    QFETCH(int, planType);
    QFETCH(bool, rows);
    QFETCH(int, messages);
    SettingsHandler::getInstance()->setMissionPlanType(planType);
    MyListModel model;
    if (rows)
        model.addAsset(QGeoCoordinate(12.97, 77.59), "30", "5", "", "", "", "", "", "", "");
    QSignalSpy message(&model, &MyListModel::showWaypointMessageBox);
    QSignalSpy uploading(&model, &MyListModel::waypointUploadSignal);
    QCOMPARE(model.waypointUpload(), 0);
    QCOMPARE(message.count(), messages);
    QCOMPARE(uploading.count(), 0);
    // Barrier: a fence clear sent afterwards; no mission count may come before it.
    MavlinkAdapter::getInstance()->clearGeoFenceAll();
    const int barrier = m_vehicle.waitForMessage(MAVLINK_MSG_ID_MISSION_CLEAR_ALL);
    QVERIFY(barrier >= 0);
    // Meaningful only once the barrier has arrived: frames come in the order sent, so an earlier
    // mission count would be recorded by now. Without the wait, zero could just mean that it was
    // still on its way.
    QCOMPARE(m_vehicle.count(MAVLINK_MSG_ID_MISSION_COUNT), 0);
    // The trigger reset still went first.
    const int reset = m_vehicle.waitForFrame([](const FakeVehicle::Frame &f) { return isParamSet(f, "CAM_TRIGG_DIST"); }, 100);
    QVERIFY(reset >= 0 && reset < barrier);
}

void TestMissionHandOver::uploadProgress()
{
    MyListModel model;
    for (int i = 0; i < 4; ++i)
        model.addAsset(QGeoCoordinate(12.97 + 0.001 * i, 77.59), "30", "5", "", "", "", "", "", "", "");
    const int before = m_vehicle.missionUploadsCompleted();
    QCOMPARE(model.waypointUpload(), 1);
    QVERIFY(waitForUpload(m_vehicle, before));
    // The total is taken from the adapter and not from the four rows, because the mission sent may
    // hold further items. With 5 items, items / 2 is 2 and the expected fraction is 0.4.
    const int items = MavlinkAdapter::getInstance()->missionList().size();
    QVERIFY(items >= 4);
    QCOMPARE(model.updatePlanUplaodProgressvalue(items / 2), double(items / 2) / items);
    QCOMPARE(model.updatePlanUplaodProgressvalue(items), 1.0);
    QCOMPARE(model.updatePlanUplaodProgressvalue(0), 0.0);
}

void TestMissionHandOver::downloadRefillsTheList()
{
    // Item 0 does not become a row: three items give two, so row 0 holds latitude 12.5 and row 1
    // longitude 77.5.
    m_vehicle.setMission({vehicleItem(0, 0, 0), vehicleItem(12.5, 77.25, 15.5), vehicleItem(12.75, 77.5, 20)});
    MyListModel &list = PlanLists::shared().listModel;
    // This row must vanish in the download; if it were kept, the count below would be 3.
    list.addAsset(QGeoCoordinate(1, 1), "1", "1", "", "", "", "", "", "", "");
    QSignalSpy finished(m_link, &MySerialPort::handleWaypointDownloadFinish);
    list.waypointDownload();
    // The download runs through the event loop, which this macro keeps going while it polls for up
    // to ten seconds.
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 10000);
    QCOMPARE(list.getListCount(), 2);
    QCOMPARE(list.getLatitudeFromList(0), 12.5);
    QCOMPARE(list.getLongitudeFromList(1), 77.5);
    QCOMPARE(list.rows().at(0).getIndex(), QStringLiteral("1"));
    // Calling this after the download has finished must not add the items a second time.
    list.addDownloadedAssets();
    QCOMPARE(list.getListCount(), 2);
    QCOMPARE(list.getCountOfWaypoints(), QStringLiteral("Waypoints 0 Stops"));
    MainWindowGlobalContext::getInstance()->m_pathController.clearGeoPath();
}

QTEST_GUILESS_MAIN(TestMissionHandOver)
#include "tst_missionhandover.moc"
