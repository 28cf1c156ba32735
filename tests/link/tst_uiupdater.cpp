// Telemetry store: armed text, attitude normalisation, flight-mode names, RC channel mapping,
// gimbal mirror and heading to home.

#include "link/uiupdater.h"
#include "link/vehicletypemanager.h"
#include "setup/cameragimbalsettings.h"
#include "setup/rccalibrationcontroller.h"
#include "link/readdatabase.h"

#include <QSignalSpy>
#include <QtMath>
#include <QtTest>

#include <cmath>

// Feeds the store with values the way telemetry reports deliver them and reads the results through
// its getters. Nearly every test makes its own UIUpdater, but the vehicle type, RC calibration and
// gimbal objects are singletons that keep their state from one test to the next, so the order of
// the slots matters.
class TstUIUpdater : public QObject
{
    Q_OBJECT

private slots:
    // Runs first: the vehicle type singleton has not been told anything yet.
    void modeNamesWithoutVehicleType();
    void armedText_data();
    void armedText();
    void attitudeAngles_data();
    void attitudeAngles();
    void attitudeNotANumberKeepsRunning();
    void modeNames_data();
    void modeNames();
    void unknownModeKeepsLastName();
    void gpsHdopAndVdop();
    void hdopPropertyWriteNotifiesOnChangeOnly();
    void rcAxisFollowsChannelMap_data();
    void rcAxisFollowsChannelMap();
    void gimbalMirrorUsesPreviousCount();
    void headingToHome_data();
    void headingToHome();
};

void TstUIUpdater::modeNamesWithoutVehicleType()
{
    UIUpdater ui;
    // The third argument is the base mode and the fourth the custom mode. Mode 5 has a name for
    // both copters and planes, so an empty name here comes from the missing type and not from the
    // number.
    ui.setHeartbeatValues(2, 3, 0x51, 5, 4, 3);
    // Guards the precondition: later tests set a type on this singleton and never clear it, so
    // moving this test down would make it fail here.
    QVERIFY(VehicleTypeManager::getInstance()->getVehicleType().isEmpty());
    QVERIFY(ui.getCustomeModeList().isEmpty());
    QCOMPARE(ui.getCustomeMode(), QString());
}

// The rows show that bit 0x80 alone decides. 0xD1 & 0x80 is 0x80, armed; 0x59 & 0x80 is 0,
// disarmed. 0x80 by itself and 0x7F, its complement, are the two extremes.
void TstUIUpdater::armedText_data()
{
    QTest::addColumn<int>("baseMode");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("armed");
    QTest::newRow("armed 0xD1") << 0xD1 << "ARMED" << true;
    QTest::newRow("armed with bit 0x08 set") << 0xD9 << "ARMED" << true;
    QTest::newRow("disarmed 0x51") << 0x51 << "DISARMED" << false;
    QTest::newRow("disarmed with bit 0x08 set") << 0x59 << "DISARMED" << false;
    QTest::newRow("zero: preflight, disarmed") << 0x00 << "DISARMED" << false;
    QTest::newRow("armed without custom mode bit") << 0xC0 << "ARMED" << true;
    QTest::newRow("armed, other bits") << 0xD3 << "ARMED" << true;
    QTest::newRow("armed without manual input") << 0x91 << "ARMED" << true;
    QTest::newRow("armed guided without manual input") << 0x99 << "ARMED" << true;
    QTest::newRow("armed auto") << 0xD5 << "ARMED" << true;
    QTest::newRow("only the armed bit") << 0x80 << "ARMED" << true;
    QTest::newRow("everything but the armed bit") << 0x7F << "DISARMED" << false;
}

void TstUIUpdater::armedText()
{
    QFETCH(int, baseMode);
    QFETCH(QString, text);
    QFETCH(bool, armed);
    UIUpdater ui;
    // Before any heartbeat nothing is known.
    QCOMPARE(ui.getFlightArmedDisArmedStatus(), QString());
    QVERIFY(!ui.getArmedStatus());
    // The column is an int, while the store takes one unsigned byte. 0xD1 must come back from
    // getBaseModeValue() as 209; read as a signed byte it would be -47.
    ui.setHeartbeatValues(2, 3, static_cast<uint8_t>(baseMode), 0, 4, 3);
    QCOMPARE(ui.getFlightArmedDisArmedStatus(), text);
    QCOMPARE(ui.getArmedStatus(), armed);
    QCOMPARE(ui.getBaseModeValue(), baseMode);
}

void TstUIUpdater::attitudeAngles_data()
{
    QTest::addColumn<float>("roll");
    QTest::addColumn<float>("pitch");
    QTest::addColumn<float>("yaw");
    QTest::addColumn<double>("rollDeg");
    QTest::addColumn<double>("pitchDeg");
    QTest::addColumn<double>("yawDeg");
    QTest::newRow("level, north") << 0.0f << 0.0f << 0.0f << 0.0 << 0.0 << 0.0;
    QTest::newRow("yaw -0.5 rad is 331") << 0.0f << 0.0f << -0.5f << 0.0 << 0.0 << 331.0;
    QTest::newRow("one radian") << 1.0f << -1.0f << 1.0f << 57.29578 << -57.29578 << 57.0;
    // 7 rad is above pi: one turn off gives 0.7168 rad.
    QTest::newRow("beyond one turn") << 7.0f << -4.0f << 7.0f << 41.0704 << 130.8169 << 41.0;
    QTest::newRow("yaw three pi folds to 180") << 0.0f << 0.0f << float(3 * M_PI) << 0.0 << 0.0 << 180.0;
    // -0.001 rad is -0.057 degrees, or 359.94 after adding a turn. It is cut to 359 and not
    // rounded up to 360.
    QTest::newRow("yaw just below zero") << 0.0f << 0.0f << -0.001f << 0.0 << 0.0 << 359.0;
    // Outside +-20 pi the remainder after division by pi is taken instead of turning.
    QTest::newRow("far outside") << float(21 * M_PI + 0.5) << 0.0f << float(21 * M_PI + 0.5)
                                 << 28.6479 << 0.0 << 28.0;
}

// The raw getters must return the radians exactly as given; only the angle getters show the
// normalised degrees.
void TstUIUpdater::attitudeAngles()
{
    QFETCH(float, roll);
    QFETCH(float, pitch);
    QFETCH(float, yaw);
    QFETCH(double, rollDeg);
    QFETCH(double, pitchDeg);
    QFETCH(double, yawDeg);
    UIUpdater ui;
    ui.setAttitudeValues(roll, pitch, yaw, 0.1f, 0.2f, 0.3f);
    QCOMPARE(ui.getRollValue(), roll);
    QCOMPARE(ui.getPitchValue(), pitch);
    QCOMPARE(ui.getYawValue(), yaw);
    QCOMPARE(ui.getRollSpeedValue(), 0.1f);
    QCOMPARE(ui.getPitchSpeedValue(), 0.2f);
    QCOMPARE(ui.getYawSpeedValue(), 0.3f);
    // The tolerance covers the float input. Near 66 rad neighbouring floats lie about 8e-6 rad
    // apart, which can shift the result by some 2e-4 degrees. Yaw needs no such margin, since its
    // fraction is cut off.
    QVERIFY2(std::fabs(ui.getRollAngleValue() - rollDeg) < 1e-3, qPrintable(QString::number(ui.getRollAngleValue())));
    QVERIFY2(std::fabs(ui.getPitchAngleValue() - pitchDeg) < 1e-3, qPrintable(QString::number(ui.getPitchAngleValue())));
    QCOMPARE(ui.getYawAngleValue(), yawDeg);
    QVERIFY(ui.getYawAngleValue() >= 0.0 && ui.getYawAngleValue() <= 360.0);
}

void TstUIUpdater::attitudeNotANumberKeepsRunning()
{
    UIUpdater ui;
    const float nan = std::nanf("");
    // Infinity less one turn is still infinity, so a loop that takes off turns until the angle is
    // in range would never end. Reaching the checks below shows that the call returns.
    ui.setAttitudeValues(nan, std::numeric_limits<float>::infinity(), nan, 0, 0, 0);
    QVERIFY(std::isnan(ui.getRollValue()));
    QVERIFY(std::isnan(ui.getYawAngleValue()));
    // A good report after the bad one is shown normally.
    ui.setAttitudeValues(0.5f, 0.0f, 0.5f, 0, 0, 0);
    // 0.5 rad is 28.65 degrees, cut to 28: nothing of the NaN is carried into the next report.
    QCOMPARE(ui.getYawAngleValue(), 28.0);
}

// The same number means different modes for different types: 5 is LOITER on a copter but FBW A on
// a plane, and 21 is SMART_RTL or QRTL. Rows 0 and 24 are the two ends of the table.
void TstUIUpdater::modeNames_data()
{
    QTest::addColumn<QString>("vehicleType");
    QTest::addColumn<int>("customMode");
    QTest::addColumn<QString>("name");
    QTest::newRow("copter loiter") << "QuadCopter" << 5 << "LOITER";
    QTest::newRow("copter first") << "QuadCopter" << 0 << "STABILIZE";
    QTest::newRow("copter last") << "QuadCopter" << 24 << "ZIGZAG";
    QTest::newRow("copter smart rtl") << "QuadCopter" << 21 << "SMART_RTL";
    QTest::newRow("plane fbw a") << "Plane" << 5 << "FBW A";
    QTest::newRow("plane reserved typo kept") << "Plane" << 9 << "RESEVED";
    QTest::newRow("quadplane fbw a") << "QuadPlane" << 5 << "FBW A";
    QTest::newRow("quadplane qrtl") << "QuadPlane" << 21 << "QRTL";
    QTest::newRow("plane last") << "Plane" << 24 << "THERMAL";
}

void TstUIUpdater::modeNames()
{
    QFETCH(QString, vehicleType);
    QFETCH(int, customMode);
    QFETCH(QString, name);
    // The type goes in before the heartbeat, because a heartbeat without a type gives no name. It
    // stays set in the singleton after the test.
    VehicleTypeManager::getInstance()->setVehicleTypeFromMissionStat(vehicleType);
    UIUpdater ui;
    ui.setHeartbeatValues(2, 3, 0x51, customMode, 4, 3);
    QCOMPARE(ui.getCustomeMode(), name);
    QCOMPARE(ui.getCustomeModeList().size(), 25);
    // The list is indexed by the custom mode number itself, so an entry added or removed in the
    // middle would shift the names of all later modes.
    QCOMPARE(ui.getModeList().at(customMode), name);
}

void TstUIUpdater::unknownModeKeepsLastName()
{
    VehicleTypeManager::getInstance()->setVehicleTypeFromMissionStat("QuadCopter");
    UIUpdater ui;
    ui.setHeartbeatValues(2, 3, 0x51, 6, 4, 3);
    QCOMPARE(ui.getCustomeMode(), QString("RTL"));
    // Valid modes run from 0 to 24. 30 and -1 lie beyond either end, and both must leave the last
    // name in place instead of indexing the table.
    ui.setHeartbeatValues(2, 3, 0x51, 30, 4, 3);
    QCOMPARE(ui.getCustomeMode(), QString("RTL"));
    ui.setHeartbeatValues(2, 3, 0x51, -1, 4, 3);
    QCOMPARE(ui.getCustomeMode(), QString("RTL"));
    // A type with no table has no mode names: the previous vehicle's would be wrong.
    VehicleTypeManager::getInstance()->setVehicleTypeFromMissionStat("Rover");
    // Mode 9 is inside the range of the known tables, so the name is emptied because of the type
    // and not because of the number.
    ui.setHeartbeatValues(2, 3, 0x51, 9, 4, 3);
    QVERIFY(ui.getCustomeModeList().isEmpty());
    QCOMPARE(ui.getCustomeMode(), QString());
}

void TstUIUpdater::gpsHdopAndVdop()
{
    UIUpdater ui;
    QSignalSpy spy(&ui, &UIUpdater::gpsDataChanged);
    // The last two arguments are hundredths: 65535 / 100 is 655.35. The fraction shows that the
    // integer one is not divided as an integer. Altitude, velocity and satellite count are stored
    // without scaling, and the whole report gives one signal.
    ui.setGPSRawValues(18.5, 73.8, 123456.0, 250, 11, 65535, 65535.0);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(ui.getGPS_HDOPValue(), 655.35);
    QCOMPARE(ui.property("gpsHDOP").toDouble(), 655.35);
    QCOMPARE(ui.getGPS_VDOPValue(), 655.35);
    QCOMPARE(ui.getGPSAltitudeValue(), 123456.0);
    QCOMPARE(ui.getGPSVelocityValue(), 250);
    QCOMPARE(ui.getGPSSatelliteVisibleValue(), 11);
}

void TstUIUpdater::hdopPropertyWriteNotifiesOnChangeOnly()
{
    UIUpdater ui;
    QSignalSpy spy(&ui, &UIUpdater::gpsDataChanged);
    // setProperty() returns true only for a declared, writable property, so this also checks the
    // declaration. A value written this way is not divided by 100: 1.5 stays 1.5.
    QVERIFY(ui.setProperty("gpsHDOP", 1.5));
    QCOMPARE(spy.count(), 1);
    QVERIFY(ui.setProperty("gpsHDOP", 1.5));
    QCOMPARE(spy.count(), 1);
    QCOMPARE(ui.getGPS_HDOPValue(), 1.5);
}

// Channel n carries 1000 + 100 * n in this test, so the value read back tells which channel was
// taken: 1300 means channel 3. The row for channel 8 must stay directly before the two rows that
// expect its 1800 to remain.
void TstUIUpdater::rcAxisFollowsChannelMap_data()
{
    QTest::addColumn<int>("throttleChannel");
    QTest::addColumn<int>("expectedThrottle");
    QTest::newRow("channel 3") << 3 << 1300;
    QTest::newRow("channel 1") << 1 << 1100;
    QTest::newRow("channel 8") << 8 << 1800;
    // Channels beyond 8 are not passed: the stored value stays (from the row before, channel 8).
    QTest::newRow("channel 9 keeps value") << 9 << 1800;
    QTest::newRow("channel 0 keeps value") << 0 << 1800;
}

void TstUIUpdater::rcAxisFollowsChannelMap()
{
    QFETCH(int, throttleChannel);
    QFETCH(int, expectedThrottle);
    static UIUpdater ui; // shared across rows: the "keeps value" rows rely on the row before
    ReadDatabase db;
    db.updateValueInDatabase("RCMAP_THROTTLE", float(throttleChannel));
    db.updateValueInDatabase("RCMAP_ROLL", 1.0f);
    db.updateValueInDatabase("RCMAP_PITCH", 2.0f);
    db.updateValueInDatabase("RCMAP_YAW", 4.0f);
    // Loads the channel numbers just written to the database into the controller. It has to come
    // after the four writes and before the PWM values, which are picked by these numbers.
    RCCalibrationController::getInstance()->getRCRollPitchYawUpdatedChannels();
    QCOMPARE(RCCalibrationController::getInstance()->getRCThrottleChannels(), throttleChannel);

    // Each setter receives the same eight channels and keeps the one mapped to its own axis.
    ui.setRCThrottlePWMValue(1100, 1200, 1300, 1400, 1500, 1600, 1700, 1800);
    ui.setRCRollPWMValue(1100, 1200, 1300, 1400, 1500, 1600, 1700, 1800);
    ui.setRCPitchPWMValue(1100, 1200, 1300, 1400, 1500, 1600, 1700, 1800);
    ui.setRCYawPWMValue(1100, 1200, 1300, 1400, 1500, 1600, 1700, 1800);
    QCOMPARE(ui.getRCThrottlePWMValue(), expectedThrottle);
    QCOMPARE(ui.getRCRollPWMValue(), 1100);
    QCOMPARE(ui.getRCPitchPWMValue(), 1200);
    QCOMPARE(ui.getRCYawPWMValue(), 1400);
    // The argument is not consulted: the throttle channel's PWM comes back for any channel number.
    QCOMPARE(ui.getRCPWMChannelValue(throttleChannel), expectedThrottle);
    // 17 is not among the eight channels passed in, yet the stored throttle value is returned.
    QCOMPARE(ui.getRCPWMChannelValue(17), expectedThrottle);
}

// Each message is given as values first and count second, so the values are judged by the count
// that came with the message before. The two series differ by 1000, which shows both the entry and
// the message a value came from.
void TstUIUpdater::gimbalMirrorUsesPreviousCount()
{
    UIUpdater ui;
    CameraGimbalSettings *gimbal = CameraGimbalSettings::getInstance();
    uint16_t first[18];
    uint16_t second[18];
    for (int i = 0; i < 18; ++i) {
        first[i] = uint16_t(1000 + i);
        second[i] = uint16_t(2000 + i);
        // The gimbal object is a singleton, so it is cleared to make an untouched entry
        // recognisable as 0.
        gimbal->setRcChannelValue(i, 0);
    }
    // First message: no count stored yet, so the gimbal buffer is not touched.
    ui.setRCChannelPWMValues(first);
    // Only whether the count is positive matters. With 16 stored here, entries 16 and 17 are still
    // copied by the next message, as 2016 and 2017.
    ui.setRCChannelCounts(16);
    QCOMPARE(int(gimbal->getRcChannelValue(0)), 0);
    // The updater's own buffer takes the values even when the gimbal gets none: 1000 + 17.
    QCOMPARE(int(ui.getRCPWMChanDataToUpdater()[17]), 1017);
    // Second message: the count of the first one is positive, all eighteen are mirrored.
    ui.setRCChannelPWMValues(second);
    ui.setRCChannelCounts(0);
    for (int i = 0; i < 18; ++i)
        QCOMPARE(int(gimbal->getRcChannelValue(i)), 2000 + i);
    // Third message: the count dropped to 0 with the second one, nothing is mirrored.
    ui.setRCChannelPWMValues(first);
    // The gimbal still holds 2005 from the second message, while the updater already has 1005 from
    // the third.
    QCOMPARE(int(gimbal->getRcChannelValue(5)), 2005);
    QCOMPARE(int(ui.getRCPWMChanDataToUpdater()[5]), 1005);
    QCOMPARE(ui.getRCChannelCounts(), 0);
}

// Bearings run clockwise from north, so west is 270 and not -90. A thousandth of a degree is
// roughly 105 to 111 m here, far outside the dead band. In the last row 0.0000047 degrees of
// longitude is 0.0000047 * 111 km * cos(18.5), about 0.5 m; its true bearing would be 90, so the
// expected 0 can only come from the dead band.
void TstUIUpdater::headingToHome_data()
{
    QTest::addColumn<double>("homeLat");
    QTest::addColumn<double>("homeLon");
    QTest::addColumn<double>("expected");
    // Vehicle at 18.5, 73.8.
    QTest::newRow("home due north") << 18.501 << 73.8 << 0.0;
    QTest::newRow("home due east") << 18.5 << 73.801 << 90.0;
    QTest::newRow("home due south") << 18.499 << 73.8 << 180.0;
    QTest::newRow("home due west") << 18.5 << 73.799 << 270.0;
    // About half a metre east: inside the 1 m dead band.
    QTest::newRow("half a metre away") << 18.5 << 73.8000047 << 0.0;
}

void TstUIUpdater::headingToHome()
{
    QFETCH(double, homeLat);
    QFETCH(double, homeLon);
    QFETCH(double, expected);
    UIUpdater ui;
    // The home position is supplied through a function, set before the position report so that
    // home is known when the vehicle's position arrives. The lambda holds its own copies of the
    // row's two numbers.
    ui.setPlanHomeSource([=] { return QGeoCoordinate(homeLat, homeLon); });
    ui.setGPSRawValues(18.5, 73.8, 0, 0, 10, 100, 100);
    QVERIFY2(std::fabs(ui.getHeadingToHome() - expected) < 0.01, qPrintable(QString::number(ui.getHeadingToHome())));
}

QTEST_GUILESS_MAIN(TstUIUpdater)
#include "tst_uiupdater.moc"
