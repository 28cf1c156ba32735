// The vehicle's mission speed set on the plan view's waypoint panel, typed in every display unit
// the station offers, for every vehicle type: a copter gets WPNAV_SPEED in cm/s, a plane its
// waypoint radius only, and a vehicle flying its mission a change of speed in m/s at once.

#include "app/planviewpresenter.h"
#include "fakevehicle.h"
#include "link/readdatabase.h"
#include "link/uiupdater.h"
#include "link/vehicletypemanager.h"
#include "planviewfixture.h"
#include "settingsunits.h"

#include <QtTest>

#include <cmath>
#include <cstring>

namespace {

constexpr uint8_t kDisarmed = 81;
constexpr uint8_t kArmed = 209;
const double kTyped = 7.5;

struct VehicleCase
{
    const char *name;
    uint8_t mavType;
    bool copter;
};

const VehicleCase kVehicles[] = {
    {"copter", MAV_TYPE_QUADROTOR, true},
    {"plane", MAV_TYPE_FIXED_WING, false},
    {"quad-plane", MAV_TYPE_VTOL_TILTROTOR, false},
};

bool isParamSet(const FakeVehicle::Frame &f, const char *name)
{
    return f.msgid == MAVLINK_MSG_ID_PARAM_SET && std::strncmp(f.decode<mavlink_param_set_t>().param_id, name, 16) == 0;
}

bool isSpeedChange(const FakeVehicle::Frame &f)
{
    return f.msgid == MAVLINK_MSG_ID_COMMAND_LONG && f.decode<mavlink_command_long_t>().command == MAV_CMD_DO_CHANGE_SPEED;
}

} // namespace

class TestPlanViewMissionSpeed : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void speedReachesTheVehicle_data();
    void speedReachesTheVehicle();
    void refusedSpeeds_data();
    void refusedSpeeds();

private:
    bool vehicleIs(uint8_t mavType, uint8_t baseMode);
    FakeVehicle m_vehicle;
};

void TestPlanViewMissionSpeed::initTestCase()
{
    m_vehicle.setParameters({{QStringLiteral("WPNAV_SPEED"), 500, 9}, {QStringLiteral("WP_RADIUS"), 2, 9}});
    m_vehicle.setParamAutoReply(true);
    m_vehicle.setCommandAutoReply(true);
    const QString failure = openPlanLink(m_vehicle);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    QTRY_VERIFY_WITH_TIMEOUT(ReadDatabase::cachedValue(QStringLiteral("WPNAV_SPEED")).has_value(), 5000);
    // A waypoint radius chosen for the plan goes with every mission speed set.
    VehicleTypeManager::getInstance()->setWPRadiusParam(3);
}

void TestPlanViewMissionSpeed::cleanupTestCase()
{
    m_vehicle.stopHeartbeat();
    MySerialPort::getInstance()->closeSerialPort(0);
}

bool TestPlanViewMissionSpeed::vehicleIs(uint8_t mavType, uint8_t baseMode)
{
    FakeVehicle::Heartbeat hb = m_vehicle.heartbeat();
    hb.type = mavType;
    hb.baseMode = baseMode;
    m_vehicle.setHeartbeat(hb);
    m_vehicle.sendHeartbeat();
    return QTest::qWaitFor([&] {
        return UIUpdater::getInstance()->getTypeValue() == mavType && UIUpdater::getInstance()->getBaseModeValue() == baseMode
               && VehicleTypeManager::getInstance()->unknownTypeReason().isEmpty();
    }, 3000);
}

void TestPlanViewMissionSpeed::speedReachesTheVehicle_data()
{
    QTest::addColumn<QString>("speedUnit");
    QTest::addColumn<double>("toMps");
    QTest::addColumn<uint>("mavType");
    QTest::addColumn<bool>("copter");
    for (const DisplayUnitCase &u : kDisplayUnits) {
        if (QByteArray(u.distance) != "Meters")
            continue; // the distance unit plays no part in a speed
        for (const VehicleCase &v : kVehicles)
            QTest::addRow("%s %s", u.speed, v.name) << u.speed << u.toMps << uint(v.mavType) << v.copter;
    }
}

void TestPlanViewMissionSpeed::speedReachesTheVehicle()
{
    QFETCH(QString, speedUnit);
    QFETCH(double, toMps);
    QFETCH(uint, mavType);
    QFETCH(bool, copter);
    useDisplayUnits(QStringLiteral("Meters"), speedUnit);
    QVERIFY(vehicleIs(uint8_t(mavType), kDisarmed));
    PlanViewPresenter p;
    QCOMPARE(p.speedUnit(), SettingsHandler::getInstance()->getUnitSpeed());
    const double mps = kTyped * toMps;

    // On the ground: the vehicle's own mission speed (a copter's), no change of the flight.
    int from = m_vehicle.frameCount();
    QVERIFY2(p.setMissionSpeed(QString::number(kTyped)), qPrintable(p.message()));
    const int radius = m_vehicle.waitForFrame([](const FakeVehicle::Frame &f) { return isParamSet(f, "WP_RADIUS"); },
                                              3000, from);
    QVERIFY(radius >= 0); // the last frame of a mission speed set
    int speedParam = -1;
    for (int i = from; i <= radius; ++i) {
        QVERIFY2(!isSpeedChange(m_vehicle.frame(i)), "a speed change on the ground");
        if (isParamSet(m_vehicle.frame(i), "WPNAV_SPEED"))
            speedParam = i;
    }
    QCOMPARE(speedParam >= 0, copter);
    if (copter) {
        const float cms = m_vehicle.frame(speedParam).decode<mavlink_param_set_t>().param_value;
        QVERIFY2(std::fabs(cms - mps * 100) < 0.01, qPrintable(QString::number(cms)));
        // The row shows it back in the display unit once the vehicle echoed it.
        QTRY_VERIFY(!p.vehicleMissionSpeed().isEmpty());
        QVERIFY2(std::fabs(p.vehicleMissionSpeed().toDouble() - kTyped) < 0.051,
                 qPrintable(p.vehicleMissionSpeed()));
    } else {
        QVERIFY(p.vehicleMissionSpeed().isEmpty());
    }

    // Flying its mission: the flight changes speed now, in m/s.
    QVERIFY(vehicleIs(uint8_t(mavType), kArmed));
    from = m_vehicle.frameCount();
    QVERIFY2(p.setMissionSpeed(QString::number(kTyped)), qPrintable(p.message()));
    const int change = m_vehicle.waitForFrame(&isSpeedChange, 3000, from);
    QVERIFY(change >= 0);
    const mavlink_command_long_t command = m_vehicle.frame(change).decode<mavlink_command_long_t>();
    QVERIFY2(std::fabs(command.param2 - mps) < 1e-4, qPrintable(QString::number(command.param2)));
    QCOMPARE(command.param1, 1.0f);
    QVERIFY(vehicleIs(uint8_t(mavType), kDisarmed));
}

void TestPlanViewMissionSpeed::refusedSpeeds_data()
{
    QTest::addColumn<QString>("typed");
    QTest::newRow("zero") << "0";
    QTest::newRow("negative") << "-3";
    QTest::newRow("text") << "fast";
    QTest::newRow("infinite") << "inf";
    QTest::newRow("not a number") << "nan";
}

void TestPlanViewMissionSpeed::refusedSpeeds()
{
    QFETCH(QString, typed);
    useDisplayUnits(QStringLiteral("Meters"), QStringLiteral("Meters/Seconds"));
    QVERIFY(vehicleIs(MAV_TYPE_QUADROTOR, kArmed));
    PlanViewPresenter p;
    const int from = m_vehicle.frameCount();
    QVERIFY(!p.setMissionSpeed(typed));
    QCOMPARE(p.message(), QStringLiteral("The mission speed must be a number above 0."));
    // Barrier: a speed accepted after the refusal is the first thing the vehicle hears of it.
    QVERIFY(p.setMissionSpeed(QStringLiteral("4")));
    const int first = m_vehicle.waitForFrame(
        [](const FakeVehicle::Frame &f) { return isParamSet(f, "WPNAV_SPEED") || isSpeedChange(f); }, 3000, from);
    QVERIFY(first >= 0);
    QCOMPARE(m_vehicle.frame(first).decode<mavlink_param_set_t>().param_value, 400.0f);
    QVERIFY(vehicleIs(MAV_TYPE_QUADROTOR, kDisarmed));
}

QTEST_GUILESS_MAIN(TestPlanViewMissionSpeed)
#include "tst_planviewmissionspeed.moc"
