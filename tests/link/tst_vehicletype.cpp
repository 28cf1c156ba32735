// Vehicle type: firmware kind from banners, type after the parameter download, take-off and land
// commands, waypoint radius conversion and the from-UI choice.

#include "app/settingshandler.h"
#include "link/vehicletypemanager.h"
#include "link/readdatabase.h"

#include <QGeoCoordinate>
#include <QSignalSpy>
#include <QtTest>

// A banner text only records the firmware kind; the call without arguments, made when the
// parameters are in, turns that kind and Q_ENABLE into a type and signals it. Each test has its
// own manager and so starts without a type, but the parameter database and the settings object are
// shared, so tests write the values they depend on.
class TstVehicleType : public QObject
{
    Q_OBJECT

private slots:
    void typeAfterDownload_data();
    void typeAfterDownload();
    void downloadWithoutBannerKeepsTypeAndStillSignals();
    void laterBannerOverrides();
    void commandsBeforeBannerAreZero();
    void waypointRadius_data();
    void waypointRadius();
    void typeFromUI_data();
    void typeFromUI();
    void landPointWithoutWaypoints();
};

// Q_ENABLE is cut to an integer and must then equal 1: 1.9 becomes 1 and gives QuadPlane, while 2
// gives Plane. It has no effect on a copter. The two commands follow the firmware kind, so Plane
// and QuadPlane share 84 and 85.
void TstVehicleType::typeAfterDownload_data()
{
    QTest::addColumn<QString>("banner");
    QTest::addColumn<float>("qEnable");
    QTest::addColumn<QString>("type");
    QTest::addColumn<int>("takeOff");
    QTest::addColumn<int>("land");
    QTest::newRow("plane with VTOL") << "ArduPlane V4.3.5 (abcdef)" << 1.0f << "QuadPlane" << 84 << 85;
    QTest::newRow("plane without VTOL") << "ArduPlane V4.3.5" << 0.0f << "Plane" << 84 << 85;
    QTest::newRow("Q_ENABLE 1.9 truncates to 1") << "ArduPlane V4.3.5" << 1.9f << "QuadPlane" << 84 << 85;
    QTest::newRow("Q_ENABLE 2") << "ArduPlane" << 2.0f << "Plane" << 84 << 85;
    QTest::newRow("copter") << "ArduCopter V4.4.0 (1234)" << 1.0f << "QuadCopter" << 22 << 21;
    // A text naming both counts as the plane firmware.
    QTest::newRow("both named") << "ArduCopter ArduPlane" << 0.0f << "Plane" << 84 << 85;
}

void TstVehicleType::typeAfterDownload()
{
    QFETCH(QString, banner);
    QFETCH(float, qEnable);
    QFETCH(QString, type);
    QFETCH(int, takeOff);
    QFETCH(int, land);
    ReadDatabase db;
    // Stored before the call without arguments, which is where the value decides between Plane and
    // QuadPlane.
    db.updateValueInDatabase("Q_ENABLE", qEnable);

    VehicleTypeManager manager;
    QSignalSpy changed(&manager, &VehicleTypeManager::vehicleTypeChanged);
    manager.setVehicleType(banner);
    // The banner alone neither signals nor sets a type, because Q_ENABLE may not have arrived yet.
    QCOMPARE(changed.count(), 0);
    QVERIFY(manager.getVehicleType().isEmpty());
    manager.setVehicleType();
    QCOMPARE(changed.count(), 1);
    QCOMPARE(manager.getVehicleType(), type);
    QCOMPARE(int(manager.vehicleTakeOffCommand()), takeOff);
    QCOMPARE(int(manager.vehicleLandCommand()), land);
}

void TstVehicleType::downloadWithoutBannerKeepsTypeAndStillSignals()
{
    VehicleTypeManager manager;
    // A type set from a plan, so that the checks below can tell "kept" from "never set".
    manager.setVehicleTypeFromMissionStat("Plane");
    QSignalSpy changed(&manager, &VehicleTypeManager::vehicleTypeChanged);
    manager.setVehicleType("Welcome to the autopilot"); // names neither firmware
    manager.setVehicleType("arducopter");                // case matters
    manager.setVehicleType();
    // Listeners are told that the download is over even when the type did not change.
    QCOMPARE(changed.count(), 1);
    QCOMPARE(manager.getVehicleType(), QString("Plane"));
    QVERIFY(manager.getFirmwareKind().isEmpty());
}

void TstVehicleType::laterBannerOverrides()
{
    VehicleTypeManager manager;
    manager.setVehicleType("ArduCopter V4");
    manager.setVehicleType();
    QCOMPARE(manager.getVehicleType(), QString("QuadCopter"));
    ReadDatabase db;
    // The database outlives the single test, so the value is written here and not assumed.
    db.updateValueInDatabase("Q_ENABLE", 0.0f);
    manager.setVehicleType("ArduPlane V4");
    manager.setVehicleType();
    QCOMPARE(manager.getVehicleType(), QString("Plane"));
    // 84 and not the copter's 22: the commands have moved to the newer firmware together with the
    // type.
    QCOMPARE(int(manager.vehicleTakeOffCommand()), 84);
}

void TstVehicleType::commandsBeforeBannerAreZero()
{
    VehicleTypeManager manager;
    QCOMPARE(int(manager.vehicleTakeOffCommand()), 0);
    QCOMPARE(int(manager.vehicleLandCommand()), 0);
    // A type from a plan does not name a firmware.
    manager.setVehicleTypeFromMissionStat("QuadCopter");
    // With the type alone the command stays 0, although a copter banner would give 22.
    QCOMPARE(int(manager.vehicleTakeOffCommand()), 0);
}

// Feet are multiplied by 0.3048 and cut: 10 ft is 3.048 m, sent as 3, and 3 ft is 0.9144 m, sent
// as 0. Metres skip both steps, so 2.5 keeps its fraction.
void TstVehicleType::waypointRadius_data()
{
    QTest::addColumn<QString>("distanceUnit");
    QTest::addColumn<double>("radius");
    QTest::addColumn<float>("sent");
    QTest::newRow("feet truncated to whole metres") << "Feets" << 10.0 << 3.0f;
    QTest::newRow("feet below one metre") << "Feets" << 3.0 << 0.0f;
    QTest::newRow("metres unchanged") << "Meters" << 2.5 << 2.5f;
}

void TstVehicleType::waypointRadius()
{
    QFETCH(QString, distanceUnit);
    QFETCH(double, radius);
    QFETCH(float, sent);
    // The distance unit comes from the general settings file of the test's working directory.
    SettingsHandler *settings = SettingsHandler::getInstance();
    settings->createDefaultGeneralSettingsData();
    settings->saveGeneralSettingsData(distanceUnit, "Square Meters", "Meters/Seconds", "Celsius", "",
                                      "pilot", "pilot-id", "pilot@example.org");
    // Saving goes to the file; reading it back makes the singleton use the unit of this row. The
    // next check makes sure of that before the radius depends on it.
    settings->readGeneralSettingsData();
    QCOMPARE(settings->getUnitDistance() == "fts", distanceUnit == "Feets");

    VehicleTypeManager manager;
    manager.setWPRadiusParam(radius);
    // The manager keeps the radius in the user's unit, 10.0 in the first row. It is converted only
    // on sending, so the stored parameter is 3.
    QCOMPARE(manager.getWPRadius(), radius);
    manager.sendWPRadius();
    ReadDatabase db;
    QCOMPARE(db.readFromDatabaseSt("WP_RADIUS").paramValue, sent);
}

void TstVehicleType::typeFromUI_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("type");
    QTest::newRow("copter") << 0 << "QuadCopter";
    QTest::newRow("plane") << 1 << "Plane";
    QTest::newRow("quadplane") << 2 << "QuadPlane";
    QTest::newRow("3 changes nothing") << 3 << "Plane";
    QTest::newRow("-1 changes nothing") << -1 << "Plane";
}

void TstVehicleType::typeFromUI()
{
    QFETCH(int, index);
    QFETCH(QString, type);
    VehicleTypeManager manager;
    manager.setVehicleTypeFromMissionStat("Plane");
    QSignalSpy changed(&manager, &VehicleTypeManager::vehicleTypeChanged);
    manager.setVehicleTypeFromUI(index);
    QCOMPARE(manager.getVehicleType(), type);
    // A choice made in the UI sets the type silently, unlike the end of a download.
    QCOMPARE(changed.count(), 0);
}

void TstVehicleType::landPointWithoutWaypoints()
{
    VehicleTypeManager manager;
    manager.setInitialIndex(7);
    // With no waypoints there is no land point, and the answer is an invalid coordinate. Asking
    // for it leaves the initial index at 7.
    QVERIFY(!manager.calcLandAltCoord().isValid());
    QCOMPARE(manager.getInitialIndex(), 7);
}

QTEST_GUILESS_MAIN(TstVehicleType)
#include "tst_vehicletype.moc"
