/*
 * Checks that the shared settings object returns what was stored in it, converts the flight speed
 * to metres per second for the chosen unit, and maps numbers to flags and vehicle names. The tests
 * work on one instance and Qt Test runs the slots in declaration order, so the start values have
 * to be checked before a setter changes them. The speed tests go through the settings file: they
 * write a unit to disk, let the handler read it, and then compare the converted speed.
 */
#include "app/settingshandler.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

namespace {

// toObject() returns copies, so the changed values go back into their element and the element back
// into the array; without both steps the file would keep the default unit. The other settings keep
// their defaults. The file is closed when the function returns, so the text is on disk before a
// caller reads it.
void storeSpeedUnit(const QString &speed)
{
    QJsonArray array = SettingsHandler::defaultGeneralSettingsDocument();
    QJsonObject element = array.at(0).toObject();
    QJsonObject values = element.value("generalSettings").toObject();
    values.insert("Speed", speed);
    element.insert("generalSettings", values);
    array.replace(0, element);
    QFile file(SettingsHandler::generalSettingsFileName());
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(QJsonDocument(array).toJson());
}

} // namespace

class TestSettingsValues : public QObject
{
    Q_OBJECT

private slots:
    void startValues();
    void flightSpeedInMetresPerSecond_data();
    void flightSpeedInMetresPerSecond();
    void speedInMPSIsCurrentAfterEverySetter();
    void actionFlags_data();
    void actionFlags();
    void vehicleType();
    void homeAndCoordinates();
    void plainValues();
};

// Has to stay the first slot: later tests change the same instance. plainValues(), for example,
// leaves the zoom level at 12 and the plan type at 5, where 17 and 0 are expected here. An unset
// coordinate shows as an invalid QGeoCoordinate.
void TestSettingsValues::startValues()
{
    SettingsHandler *settings = SettingsHandler::getInstance();
    QCOMPARE(settings->getMapZoomLevel(), 17);
    QVERIFY(!settings->getTakeOffCoord().isValid());
    QVERIFY(!settings->getLandCoord().isValid());
    QVERIFY(!settings->getLandAltCoord().isValid());
    QCOMPARE(settings->getMissionPlanType(), 0);
    QCOMPARE(settings->getFlightSpeed(), 0.0);
    QCOMPARE(settings->getSpeedInMPS(), 0.0);
    QVERIFY(settings->getVehicleTypeSetFromUI().isEmpty());
    QVERIFY(!settings->getCameraAction());
    QVERIFY(!settings->isAndroid());
    QCOMPARE(settings->getAltitudeInMeters(), 0.0);
    QCOMPARE(settings->getAltitudeInFeets(), 0.0);
}

void TestSettingsValues::flightSpeedInMetresPerSecond_data()
{
    QTest::addColumn<QString>("unit");
    QTest::addColumn<double>("entered");
    QTest::addColumn<double>("metresPerSecond");
    QTest::addColumn<QByteArray>("unitGetter");
    QTest::addColumn<double>("inUnit");

    // The empty getter name tells the test to skip the call by name, so inUnit is not used in this
    // row.
    QTest::newRow("m/s") << "Meters/Seconds" << 12.0 << 12.0 << QByteArray() << 0.0;
    // metresPerSecond is the entered number times the unit's factor, 10 * 0.3048 = 3.048. inUnit
    // is the entered number times the factor from m/s to the unit, 10 * 3.28084 = 32.8084.
    QTest::newRow("ft/s") << "Feet/Seconds" << 10.0 << 3.048 << QByteArray("getSpeedInFPS") << 32.8084;
    QTest::newRow("mph") << "Miles/Hour" << 10.0 << 4.4704 << QByteArray("getSpeedInMPH") << 22.3694;
    // The factor 0.277778 is rounded, so 36 km/h gives 10.000008 and not 10; inUnit is 36 * 3.6 =
    // 129.6.
    QTest::newRow("km/h") << "Kilometers/Hour" << 36.0 << 10.000008 << QByteArray("getSpeedInKMPH") << 129.6;
    QTest::newRow("knots") << "Knots" << 10.0 << 5.14444 << QByteArray("getSpeedInKnots") << 19.4384;
}

void TestSettingsValues::flightSpeedInMetresPerSecond()
{
    QFETCH(QString, unit);
    QFETCH(double, entered);
    QFETCH(double, metresPerSecond);
    QFETCH(QByteArray, unitGetter);
    QFETCH(double, inUnit);
    SettingsHandler *settings = SettingsHandler::getInstance();
    storeSpeedUnit(unit);
    // Puts this row's unit in force, replacing the one left in the shared instance by the row
    // before.
    settings->readGeneralSettingsData();
    settings->setFlightSpeed(entered);
    QCOMPARE(settings->getFlightSpeed(), entered);
    QCOMPARE(settings->getSpeedInMPS(), metresPerSecond);
    if (!unitGetter.isEmpty()) {
        // No row expects -1, so a result that was never written cannot pass. The getter is found
        // by its name at run time: after a rename the code still compiles, but invokeMethod()
        // returns false here.
        double value = -1;
        QVERIFY(QMetaObject::invokeMethod(settings, unitGetter.constData(), Q_RETURN_ARG(double, value)));
        QCOMPARE(value, inUnit);
    }
}

void TestSettingsValues::speedInMPSIsCurrentAfterEverySetter()
{
    SettingsHandler *settings = SettingsHandler::getInstance();
    storeSpeedUnit("Kilometers/Hour");
    settings->readGeneralSettingsData();
    settings->setFlightSpeed(18);
    QCOMPARE(settings->getSpeedInMPS(), 18 * 0.277778);
    // The second speed shows that the converted copy follows each call and is not kept from the
    // first: 18 km/h gives 5.000004, 36 km/h gives 10.000008.
    settings->setFlightSpeed(36);
    QCOMPARE(settings->getSpeedInMPS(), 36 * 0.277778);
    // A change of the unit alone recomputes the copy too; reading the speed changes nothing.
    storeSpeedUnit("Knots");
    // The entered 36 stays as it is and is now taken as knots: 36 * 0.514444 = 18.519984.
    settings->readGeneralSettingsData();
    QCOMPARE(settings->getSpeedInMPS(), 36 * 0.514444);
    QCOMPARE(settings->getFlightSpeed(), 36.0);
    QCOMPARE(settings->getSpeedInMPS(), 36 * 0.514444);
}

// Only the value 1 switches a flag on; 2 and -1 are there to show that a non-zero number is not
// enough.
void TestSettingsValues::actionFlags_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<bool>("flag");
    QTest::newRow("1") << 1 << true;
    QTest::newRow("0") << 0 << false;
    QTest::newRow("2") << 2 << false;
    QTest::newRow("-1") << -1 << false;
}

void TestSettingsValues::actionFlags()
{
    QFETCH(int, value);
    QFETCH(bool, flag);
    SettingsHandler *settings = SettingsHandler::getInstance();
    // For 1 and 0 this first sets the opposite state, so the later call has to change the flag to
    // pass. Without it, a setter that does nothing could pass on a value left by an earlier row.
    settings->setCameraAction(1 - value);
    settings->setGimbalAction(1 - value);
    settings->setDoDelayAction(1 - value);
    settings->setCameraAction(value);
    settings->setGimbalAction(value);
    settings->setDoDelayAction(value);
    QCOMPARE(settings->getCameraAction(), flag);
    QCOMPARE(settings->getGimbalAction(), flag);
    QCOMPARE(settings->getDoDelayAction(), flag);
}

void TestSettingsValues::vehicleType()
{
    SettingsHandler *settings = SettingsHandler::getInstance();
    settings->setVehicleTypeFromUI(0);
    QCOMPARE(settings->getVehicleTypeSetFromUI(), QStringLiteral("QuadCopter"));
    settings->setVehicleTypeFromUI(2);
    QCOMPARE(settings->getVehicleTypeSetFromUI(), QStringLiteral("QuadPlane"));
    // 3 and -1 name no type and leave the stored name alone, so "Plane" from index 1 must still be
    // there afterwards.
    settings->setVehicleTypeFromUI(1);
    settings->setVehicleTypeFromUI(3);
    settings->setVehicleTypeFromUI(-1);
    QCOMPARE(settings->getVehicleTypeSetFromUI(), QStringLiteral("Plane"));
    // This setter takes the text as it is, with no check against the three known names.
    settings->setVehicleTypeFromMissionStat(QStringLiteral("anything"));
    QCOMPARE(settings->getVehicleTypeSetFromUI(), QStringLiteral("anything"));
}

void TestSettingsValues::homeAndCoordinates()
{
    SettingsHandler *settings = SettingsHandler::getInstance();
    settings->setHomeLatLongAlt(12.97, 77.59, 920.0);
    QCOMPARE(settings->vehicleLatLong(), QGeoCoordinate(12.97, 77.59, 920.0));
    // The three single setters replace the parts of the position set above, and vehicleLatLong()
    // has to be built from the new parts.
    settings->setHomeLatitude(13.0);
    settings->setHomeLongitude(78.0);
    settings->setHomeAltitude(5.0);
    QCOMPARE(settings->getHomeLatitude(), 13.0);
    QCOMPARE(settings->getHomeLongitude(), 78.0);
    QCOMPARE(settings->getHomeAltitude(), 5.0);
    QCOMPARE(settings->vehicleLatLong(), QGeoCoordinate(13.0, 78.0, 5.0));

    // The numbers all differ, so a mix-up of two coordinates or of two parts shows. land has no
    // altitude; two coordinates without one still compare equal.
    const QGeoCoordinate takeOff(1.0, 2.0, 3.0), land(4.0, 5.0), landAlt(6.0, 7.0, 8.0);
    settings->setTakeOffCoord(takeOff);
    settings->setLandCoord(land);
    settings->setLandAltCoord(landAlt);
    QCOMPARE(settings->getTakeOffCoord(), takeOff);
    QCOMPARE(settings->getLandCoord(), land);
    QCOMPARE(settings->getLandAltCoord(), landAlt);
}

// All setters run before the first getter, so a setter that overwrites another property's value is
// noticed wherever the two numbers differ.
void TestSettingsValues::plainValues()
{
    SettingsHandler *settings = SettingsHandler::getInstance();
    settings->setFlightAltitude(120.5);
    settings->setDGCAPilotEmialId(QStringLiteral("p@example.org"));
    settings->setCameraTriggAtDistance(35);
    settings->setMissionPlanType(5);
    settings->setMapZoomLevel(12);
    settings->setLoadKML(1);
    settings->setLoadKMLFence(2);
    settings->setSurveyCameraType(3);
    settings->setManualRebootFlag(1);
    settings->setROILatitude(10.5);
    settings->setROILongitude(20.5);
    settings->setCoveredDistance(1234.5);
    settings->setPlaneFlightMinSpeed(14.0);
    settings->setPlaneFlightMaxSpeed(25.0);
    settings->setTakeOffAltitude(40.0);
    settings->setLandAltitude(15.0);

    QCOMPARE(settings->getFlightAltitude(), 120.5);
    QCOMPARE(settings->getDGCAPilotEmialId(), QStringLiteral("p@example.org"));
    QCOMPARE(settings->getCameraTriggAtDistance(), 35);
    QCOMPARE(settings->getMissionPlanType(), 5);
    QCOMPARE(settings->getMapZoomLevel(), 12);
    QCOMPARE(settings->getLoadKML(), 1);
    QCOMPARE(settings->getLoadKMLFence(), 2);
    QCOMPARE(settings->getSurveyCameraType(), 3);
    QCOMPARE(settings->getManualRebootFlag(), 1);
    QCOMPARE(settings->getROILatitude(), 10.5);
    QCOMPARE(settings->getROILongitude(), 20.5);
    QCOMPARE(settings->getCoveredDistance(), 1234.5);
    QCOMPARE(settings->getPlaneFlightMinSpeed(), 14.0);
    QCOMPARE(settings->getPlaneFlightMaxSpeed(), 25.0);
    QCOMPARE(settings->getTakeOffAltitude(), 40.0);
    QCOMPARE(settings->getLandAltitude(), 15.0);
}

QTEST_GUILESS_MAIN(TestSettingsValues)
#include "tst_settingsvalues.moc"
