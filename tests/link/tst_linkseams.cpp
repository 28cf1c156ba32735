// The mission item builder against the test's fakes of what it reads from above the link: the plan
// inputs, the rows and the hooks it calls. The frames at the fake vehicle carry the fakes' values,
// and the rally count the station's own hook would send after the mission count never goes out.

#include "fakelinkservices.h"
#include "fakevehicle.h"
#include "linkfixture.h"

#include "base/plantype.h"
#include "link/mavlinkadapter.h"
#include "link/myserialport.h"
#include "link/vehicletypemanager.h"

#include <QSignalSpy>
#include <QtTest>

#include <cmath>

namespace {

using Frame = FakeVehicle::Frame;

WaypointData row(double lat, double lon, double altitudeMeters)
{
    WaypointData w;
    w.setPosition(lat, lon);
    w.setAltitudeMeters(altitudeMeters, Units::Meters);
    return w;
}

int32_t degE7(double degrees)
{
    return int32_t(std::trunc(degrees * 1e7));
}

} // namespace

class TestLinkSeams : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void builderReadsTheInstalledInputs_data();
    void builderReadsTheInstalledInputs();

private:
    FakeVehicle m_vehicle;
    FakeLinkPlanInputs m_inputs;
    FakeLinkPlanHooks m_hooks;
};

void TestLinkSeams::initTestCase()
{
    const QString failure = openTcpLink(MySerialPort::getInstance(), m_vehicle, 100);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    VehicleTypeManager::getInstance()->setVehicleType(QStringLiteral("ArduCopter V4.3.0"));
    VehicleTypeManager::getInstance()->setVehicleTypeFromMissionStat(QStringLiteral("QuadCopter"));
}

void TestLinkSeams::builderReadsTheInstalledInputs_data()
{
    QTest::addColumn<bool>("terrain");
    QTest::addColumn<double>("takeOffMeters");
    QTest::newRow("relative, own take-off") << false << 12.5;
    QTest::newRow("terrain, own take-off") << true << 7.0;
}

void TestLinkSeams::builderReadsTheInstalledInputs()
{
    QFETCH(bool, terrain);
    QFETCH(double, takeOffMeters);
    MissionPlanInputs in;
    in.planType = PlanType::Survey;
    in.planSpeedMps = 6;
    in.flightAltitudeMeters = 40;
    in.takeOffAltitudeMeters = takeOffMeters;
    in.terrainFollowing = terrain;
    in.roiAdded = true;
    in.roiLatitude = 12.25;
    in.roiLongitude = 77.5;
    in.cameraTriggerDistance = 1;
    in.surveyTriggerDistance = 18.75;
    m_inputs.inputs = in;
    m_hooks.missionCounts = 0;
    m_vehicle.clearFrames();

    MavlinkAdapter *adapter = MavlinkAdapter::getInstance();
    adapter->setInitialCommandCount();
    adapter->setMissionResumeStatus(false);
    QSignalSpy done(adapter, &MavlinkAdapter::missionUploadComplete);
    adapter->writeMissionCount({row(12.9716, 77.5946, 30), row(12.9726, 77.5956, 35)});
    QVERIFY(done.wait(10000));

    // Only the mission: the rally count follows through the installed hook, which is the fake.
    QCOMPARE(m_hooks.missionCounts, 1);
    QCOMPARE(m_vehicle.framesOf(MAVLINK_MSG_ID_MISSION_COUNT).size(), 1);

    const QList<mavlink_mission_item_int_t> items = m_vehicle.mission(0);
    // home, take-off, region of interest, first row, trigger distance, second row, trigger off, return
    QCOMPARE(items.size(), 8);
    const int frame = terrain ? MAV_FRAME_GLOBAL_TERRAIN_ALT : MAV_FRAME_GLOBAL_RELATIVE_ALT;
    QCOMPARE(int(items.at(1).command), int(MAV_CMD_NAV_TAKEOFF));
    QCOMPARE(int(items.at(1).frame), frame);
    QCOMPARE(items.at(1).z, float(takeOffMeters));
    QCOMPARE(int(items.at(2).command), int(MAV_CMD_DO_SET_ROI));
    QCOMPARE(items.at(2).x, degE7(12.25));
    QCOMPARE(items.at(2).y, degE7(77.5));
    QCOMPARE(int(items.at(3).command), int(MAV_CMD_NAV_WAYPOINT));
    QCOMPARE(int(items.at(3).frame), frame);
    QCOMPARE(items.at(3).z, 30.0f);
    QCOMPARE(int(items.at(4).command), int(MAV_CMD_DO_SET_CAM_TRIGG_DIST));
    QCOMPARE(items.at(4).param1, 18.75f);
    QCOMPARE(int(items.at(6).command), int(MAV_CMD_DO_SET_CAM_TRIGG_DIST));
    QCOMPARE(items.at(6).param1, 0.0f);
    QCOMPARE(int(items.at(7).command), int(MAV_CMD_NAV_RETURN_TO_LAUNCH));
}

QTEST_MAIN(TestLinkSeams)
#include "tst_linkseams.moc"
