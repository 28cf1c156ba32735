// Telemetry handlers fed through MySerialPort::readData with real frames: one conversion table per
// message (scalings, wraps, thresholds, MAVLink 1 and short payloads reading zeros), the markers,
// the gimbal orientation, the IMU feeds, the sender rule and the once-per-opening vibration write.

#include "app/settingshandler.h"
#include "camera/cameragimblecontroller.h"
#include "link/flightmodescontroller.h"
#include "link/mavlinkadapter.h"
#include "link/myserialport.h"
#include "link/uiupdater.h"
#include "setup/cameragimbalsettings.h"
#include "setup/compasscal.h"
#include "setup/rccalibrationcontroller.h"
#include "link/readdatabase.h"

#include "fakevehicle.h"
#include "mavframes.h"

#include <QSignalSpy>
#include <QtTest>
#include <cstddef>

#include <cmath>
#include <cstring>
#include <limits>

namespace {

// Wraps a record in a frame with the parts a row may vary. payloadLength cuts the payload to that
// many bytes, and its default of -1 asks for no cut. Cut positions follow the wire order, where
// MAVLink sorts the base fields by size, largest first, so they need not match the order in the
// message definition.
template <typename Record>
QByteArray frameOf(uint32_t msgid, const Record &record, int version = 2, int payloadLength = -1,
                   uint8_t sysid = 1)
{
    MavFrames::Options opt;
    opt.version = version;
    opt.payloadLength = payloadLength;
    opt.sysid = sysid;
    return MavFrames::frame(msgid, record, opt);
}

void feed(const QByteArray &bytes)
{
    MySerialPort::getInstance()->readData(bytes);
}

UIUpdater *ui()
{
    return UIUpdater::getInstance();
}

} // namespace

// There is no init() here, so the singletons keep their values from one row to the next. A field a
// row does not check may therefore still come from an earlier frame.
class TstTelemetry : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void sysStatus_data();
    void sysStatus();
    void gpsRawInt_data();
    void gpsRawInt();
    void attitude_data();
    void attitude();
    void globalPositionInt_data();
    void globalPositionInt();
    void vfrHud_data();
    void vfrHud();
    void batteryStatus_data();
    void batteryStatus();
    void vibrationValues_data();
    void vibrationValues();
    void homePosition_data();
    void homePosition();
    void rcChannels_data();
    void rcChannels();
    void rcChannelsFeedsEveryStoreBeforeTheSignal();
    void magCalProgress_data();
    void magCalProgress();
    void servoOutputRaw_data();
    void servoOutputRaw();
    void cameraFeedback_data();
    void cameraFeedback();
    void mountOrientation();
    void imuFeeds();
    void compassCalibrationListensOnlyWhileRunning();
    void otherSystemsReachNoHandler();
    void vibrationFailsafeOncePerOpening();

private:
    QByteArray vibrationFrame(float level) const;
};

void TstTelemetry::initTestCase()
{
    // QSignalSpy can record an argument only if its type is known to the meta-object system. The
    // IMU signals carry mavlink_message_t, so this must run before their spies are made.
    qRegisterMetaType<mavlink_message_t>("mavlink_message_t");
}

// ---------------------------------------------------------------- SYS_STATUS

void TstTelemetry::sysStatus_data()
{
    // One record is edited from row to row, so a row inherits what earlier rows set. frameOf()
    // serialises at once, so later edits do not reach frames already stored.
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<int>("load");
    QTest::addColumn<double>("voltage");
    QTest::addColumn<double>("remaining");

    mavlink_sys_status_t s{};
    s.load = 250;
    s.voltage_battery = 12600;
    s.battery_remaining = 80;
    // The voltage arrives in millivolts, 12600 / 1000 = 12.6, while load is kept as received.
    QTest::newRow("12.6 V, 80 %") << frameOf(MAVLINK_MSG_ID_SYS_STATUS, s) << 250 << 12.6 << 80.0;
    QTest::newRow("MAVLink 1") << frameOf(MAVLINK_MSG_ID_SYS_STATUS, s, 1) << 250 << 12.6 << 80.0;
    s.battery_remaining = -1;
    // The marker -1 is not treated apart: it comes out as 65535, which is -1 seen as an unsigned
    // 16-bit number.
    QTest::newRow("unknown remaining reads 65535") << frameOf(MAVLINK_MSG_ID_SYS_STATUS, s) << 250 << 12.6 << 65535.0;
    s.voltage_battery = 65535;
    s.battery_remaining = 100;
    // The marker for an unmeasured voltage is scaled like a reading, 65535 / 1000 = 65.535.
    QTest::newRow("unmeasured voltage 65.535") << frameOf(MAVLINK_MSG_ID_SYS_STATUS, s) << 250 << 65.535 << 100.0;
    s.voltage_battery = 11100;
    s.battery_remaining = 55;
    // Payload cut after voltage_battery (bytes 14..15): the remaining percentage reads 0.
    QTest::newRow("short payload") << frameOf(MAVLINK_MSG_ID_SYS_STATUS, s, 2, 16) << 250 << 11.1 << 0.0;
    // Twelve bytes hold only the three 32-bit sensor masks that come first, so load at bytes
    // 12..13 and everything behind it read 0.
    QTest::newRow("payload cut before load") << frameOf(MAVLINK_MSG_ID_SYS_STATUS, s, 2, 12) << 0 << 0.0 << 0.0;
}

void TstTelemetry::sysStatus()
{
    QFETCH(QByteArray, frame);
    QFETCH(int, load);
    QFETCH(double, voltage);
    QFETCH(double, remaining);
    QSignalSpy spy(MySerialPort::getInstance(), &MySerialPort::systemStatusSignal);
    feed(frame);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(ui()->getLoadValue(), load);
    // A tolerance is used because the voltage is the result of a scaling; load and remaining are
    // compared exactly.
    QVERIFY(std::fabs(ui()->getSystemBatteryVoltage() - voltage) < 1e-9);
    QCOMPARE(ui()->getSystemBatteryRemaining(), remaining);
}

// ---------------------------------------------------------------- GPS_RAW_INT

void TstTelemetry::gpsRawInt_data()
{
    // Latitude and longitude are scaled by 1e-7 and the dilutions by 1/100. Altitude and velocity
    // are passed on in the units received.
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<double>("lat");
    QTest::addColumn<double>("lon");
    QTest::addColumn<double>("alt");
    QTest::addColumn<double>("hdop");
    QTest::addColumn<double>("vdop");
    QTest::addColumn<int>("vel");
    QTest::addColumn<int>("sats");
    QTest::addColumn<int>("fixType");

    mavlink_gps_raw_int_t g{};
    g.lat = 185204000;
    g.lon = 738567000;
    g.alt = 123456;
    g.eph = 121;
    g.epv = 200;
    g.vel = 345;
    g.satellites_visible = 14;
    g.fix_type = 3;
    // 185204000 becomes 18.5204 degrees and eph 121 becomes 1.21, while the altitude stays at
    // 123456 mm.
    QTest::newRow("fix") << frameOf(MAVLINK_MSG_ID_GPS_RAW_INT, g) << 18.5204 << 73.8567 << 123456.0
                         << 1.21 << 2.0 << 345 << 14 << 3;
    QTest::newRow("MAVLink 1 carries all used fields") << frameOf(MAVLINK_MSG_ID_GPS_RAW_INT, g, 1)
                         << 18.5204 << 73.8567 << 123456.0 << 1.21 << 2.0 << 345 << 14 << 3;
    g.fix_type = GPS_FIX_TYPE_RTK_FIXED;
    // The fix type is passed on as its number, so RTK fixed appears as 6 and is not folded into a
    // plain 3D fix.
    QTest::newRow("RTK fixed") << frameOf(MAVLINK_MSG_ID_GPS_RAW_INT, g)
                         << 18.5204 << 73.8567 << 123456.0 << 1.21 << 2.0 << 345 << 14 << 6;
    g.fix_type = GPS_FIX_TYPE_3D_FIX;
    // The marker for unknown dilution is divided like any other value, 65535 / 100 = 655.35. The
    // negative coordinates check that the sign survives the scaling.
    g.eph = 65535;
    g.epv = 65535;
    g.lat = -337000000;
    g.lon = -1512000000;
    QTest::newRow("unknown dilution, southern and western") << frameOf(MAVLINK_MSG_ID_GPS_RAW_INT, g)
                         << -33.7 << -151.2 << 123456.0 << 655.35 << 655.35 << 345 << 14 << 3;
    mavlink_gps_raw_int_t none{};
    none.fix_type = 0;
    none.satellites_visible = 3;
    // A message without a fix still updates the stored values: position 0,0 replaces the last one,
    // and the satellite count is taken.
    QTest::newRow("no fix, position 0,0") << frameOf(MAVLINK_MSG_ID_GPS_RAW_INT, none) << 0.0 << 0.0
                         << 0.0 << 0.0 << 0.0 << 0 << 3 << 0;
    // Fresh dilutions for the last row, which lie just before the cut and must arrive as 1.5 and
    // 2.5. The position is still the southern one set above.
    g.eph = 150;
    g.epv = 250;
    // Cut after epv (bytes 22..23): velocity, fix type and satellites read 0.
    QTest::newRow("short payload") << frameOf(MAVLINK_MSG_ID_GPS_RAW_INT, g, 2, 24) << -33.7 << -151.2
                         << 123456.0 << 1.5 << 2.5 << 0 << 0 << 0;
}

void TstTelemetry::gpsRawInt()
{
    QFETCH(QByteArray, frame);
    QFETCH(double, lat);
    QFETCH(double, lon);
    QFETCH(double, alt);
    QFETCH(double, hdop);
    QFETCH(double, vdop);
    QFETCH(int, vel);
    QFETCH(int, sats);
    QFETCH(int, fixType);
    QSignalSpy gps(MySerialPort::getInstance(), &MySerialPort::gpsSignal);
    QSignalSpy changed(ui(), &UIUpdater::gpsDataChanged);
    feed(frame);
    QCOMPARE(gps.count(), 1);
    // The whole set of values is stored under a single change signal, not one per field.
    QCOMPARE(changed.count(), 1);
    QVERIFY(std::fabs(ui()->getGPSLatitudeValue() - lat) < 1e-9);
    QVERIFY(std::fabs(ui()->getGPSLongitudeValue() - lon) < 1e-9);
    QCOMPARE(ui()->getGPSAltitudeValue(), alt);
    QVERIFY(std::fabs(ui()->getGPS_HDOPValue() - hdop) < 1e-9);
    QVERIFY(std::fabs(ui()->getGPS_VDOPValue() - vdop) < 1e-9);
    QCOMPARE(ui()->getGPSVelocityValue(), vel);
    QCOMPARE(ui()->getGPSSatelliteVisibleValue(), sats);
    QCOMPARE(ui()->getGPSFixType(), fixType);
}

// ---------------------------------------------------------------- ATTITUDE

void TstTelemetry::attitude_data()
{
    // Angles arrive in radians and are stored in degrees. Roll and pitch are brought into the
    // range around zero, and yaw becomes a whole heading from 0 up.
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<double>("rollDeg");
    QTest::addColumn<double>("pitchDeg");
    QTest::addColumn<double>("yawDeg");
    QTest::addColumn<float>("yawSpeed");

    mavlink_attitude_t a{};
    a.roll = 0.1f;
    a.pitch = -0.2f;
    a.yaw = -0.5f;
    a.yawspeed = 0.25f;
    // -0.5 rad is about -28.65 degrees; one turn added gives 331.35, and the fraction is dropped
    // to show 331.
    QTest::newRow("yaw -0.5 rad shows 331") << frameOf(MAVLINK_MSG_ID_ATTITUDE, a) << 5.72958 << -11.45916
                                            << 331.0 << 0.25f;
    a.roll = 7.0f;
    a.pitch = 3.2f;
    a.yaw = 6.5f;
    // Roll 7 rad is about 401.07 degrees, less one turn 41.07. Pitch 3.2 rad is about 183.35, past
    // the half turn, so it becomes -176.65. Yaw 6.5 rad is about 372.42, which gives 12.42 and is
    // stored as 12.
    QTest::newRow("wrapped by one turn") << frameOf(MAVLINK_MSG_ID_ATTITUDE, a) << 41.0704 << -176.6536
                                         << 12.0 << 0.25f;
    // Cut after pitch (bytes 8..11): yaw and the rates read 0.
    QTest::newRow("short payload") << frameOf(MAVLINK_MSG_ID_ATTITUDE, a, 2, 12) << 41.0704 << -176.6536
                                   << 0.0 << 0.0f;
}

void TstTelemetry::attitude()
{
    QFETCH(QByteArray, frame);
    QFETCH(double, rollDeg);
    QFETCH(double, pitchDeg);
    QFETCH(double, yawDeg);
    QFETCH(float, yawSpeed);
    QSignalSpy spy(MySerialPort::getInstance(), &MySerialPort::attitudeSignal);
    feed(frame);
    QCOMPARE(spy.count(), 1);
    // Roll and pitch start as floats in radians and the table holds rounded degrees, hence the
    // tolerance. The value is printed on failure, as QVERIFY2 alone would not show it.
    QVERIFY2(std::fabs(ui()->getRollAngleValue() - rollDeg) < 1e-3, qPrintable(QString::number(ui()->getRollAngleValue())));
    QVERIFY2(std::fabs(ui()->getPitchAngleValue() - pitchDeg) < 1e-3, qPrintable(QString::number(ui()->getPitchAngleValue())));
    // The yaw can be compared exactly because it is a whole number by now.
    QCOMPARE(ui()->getYawAngleValue(), yawDeg);
    QCOMPARE(ui()->getYawSpeedValue(), yawSpeed);
}

// ---------------------------------------------------------------- GLOBAL_POSITION_INT

void TstTelemetry::globalPositionInt_data()
{
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<int>("vx");
    QTest::addColumn<int>("vy");
    QTest::addColumn<int>("vz");
    QTest::addColumn<double>("relAlt");

    mavlink_global_position_int_t p{};
    p.lat = 185000000; // not used: the position comes from GPS_RAW_INT
    p.vx = -150;
    p.vy = 20;
    p.vz = -5;
    p.relative_alt = 12345;
    // Nothing is converted here: speeds stay in cm/s and the relative altitude in mm.
    QTest::newRow("speeds in cm/s, altitude in mm") << frameOf(MAVLINK_MSG_ID_GLOBAL_POSITION_INT, p)
                                                    << -150 << 20 << -5 << 12345.0;
    p.vx = 32767;
    p.vy = -32768;
    p.relative_alt = -2000;
    // Both ends of the signed 16-bit range must come through without a change of sign, and an
    // altitude below home stays negative.
    QTest::newRow("extremes and below home") << frameOf(MAVLINK_MSG_ID_GLOBAL_POSITION_INT, p, 1)
                                              << 32767 << -32768 << -5 << -2000.0;
    // Cut after vx (bytes 20..21).
    QTest::newRow("short payload") << frameOf(MAVLINK_MSG_ID_GLOBAL_POSITION_INT, p, 2, 22) << 32767 << 0
                                   << 0 << -2000.0;
}

void TstTelemetry::globalPositionInt()
{
    QFETCH(QByteArray, frame);
    QFETCH(int, vx);
    QFETCH(int, vy);
    QFETCH(int, vz);
    QFETCH(double, relAlt);
    // Plants a position that the frame does not carry; the first row's latitude of 18.5 would
    // replace the 1.0 if this message touched it.
    ui()->setGPSRawValues(1.0, 2.0, 0, 0, 0, 0, 0);
    QSignalSpy spy(MySerialPort::getInstance(), &MySerialPort::globalPositioningSignal);
    feed(frame);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(ui()->getXSpeedValue(), vx);
    QCOMPARE(ui()->getYSpeedValue(), vy);
    QCOMPARE(ui()->getZSpeedValue(), vz);
    QCOMPARE(ui()->getRelativeAltitudeValue(), relAlt);
    QCOMPARE(ui()->getGPSLatitudeValue(), 1.0);
}

// ---------------------------------------------------------------- VFR_HUD

void TstTelemetry::vfrHud_data()
{
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<float>("airspeed");
    QTest::addColumn<float>("groundspeed");
    QTest::addColumn<float>("alt");
    QTest::addColumn<float>("climb");
    QTest::addColumn<int>("throttle");
    QTest::addColumn<int>("heading");

    mavlink_vfr_hud_t v{};
    v.airspeed = 14.5f;
    v.groundspeed = 12.25f;
    v.alt = 101.5f;
    v.climb = -1.5f;
    v.heading = 275;
    v.throttle = 63;
    // The values pass through unscaled and keep their types, so the floats can be compared
    // directly.
    QTest::newRow("as received") << frameOf(MAVLINK_MSG_ID_VFR_HUD, v) << 14.5f << 12.25f << 101.5f
                                 << -1.5f << 63 << 275;
    v.heading = -1;
    v.throttle = 65535;
    // A heading of -1 and a throttle of 65535 lie outside any sensible range and are still stored
    // as they are. Consumers of these values have to expect that.
    QTest::newRow("no range checks") << frameOf(MAVLINK_MSG_ID_VFR_HUD, v, 1) << 14.5f << 12.25f << 101.5f
                                     << -1.5f << 65535 << -1;
    // Cut after heading (bytes 16..17): throttle reads 0.
    QTest::newRow("short payload") << frameOf(MAVLINK_MSG_ID_VFR_HUD, v, 2, 18) << 14.5f << 12.25f << 101.5f
                                   << -1.5f << 0 << -1;
}

void TstTelemetry::vfrHud()
{
    QFETCH(QByteArray, frame);
    QFETCH(float, airspeed);
    QFETCH(float, groundspeed);
    QFETCH(float, alt);
    QFETCH(float, climb);
    QFETCH(int, throttle);
    QFETCH(int, heading);
    QSignalSpy spy(MySerialPort::getInstance(), &MySerialPort::vfrSignal);
    feed(frame);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(ui()->getVFRAirSpeedValue(), airspeed);
    QCOMPARE(ui()->getVFRGroundSpeedValue(), groundspeed);
    QCOMPARE(ui()->getVFRAltitudeValue(), alt);
    QCOMPARE(ui()->getVFRClimbValue(), climb);
    QCOMPARE(ui()->getVFRThrottleValue(), throttle);
    QCOMPARE(ui()->getVFRHeadingValue(), heading);
}

// ---------------------------------------------------------------- BATTERY_STATUS

void TstTelemetry::batteryStatus_data()
{
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<int>("temperature");
    QTest::addColumn<double>("voltage");
    QTest::addColumn<int>("current");
    QTest::addColumn<int>("remaining");
    QTest::addColumn<int>("timeRemaining");

    mavlink_battery_status_t b{};
    b.temperature = 2850;
    b.voltages[0] = 16800;
    // A second entry is set to show that it is ignored: adding it would give 21.0 V instead of
    // 16.8.
    b.voltages[1] = 4200;
    b.current_battery = 1530;
    b.battery_remaining = 76;
    b.time_remaining = 1200;
    QTest::newRow("first cell entry stands for the pack") << frameOf(MAVLINK_MSG_ID_BATTERY_STATUS, b)
                                                          << 2850 << 16.8 << 1530 << 76 << 1200;
    // time_remaining is an extension: a MAVLink 1 frame does not carry it.
    QTest::newRow("MAVLink 1") << frameOf(MAVLINK_MSG_ID_BATTERY_STATUS, b, 1) << 2850 << 16.8 << 1530
                               << 76 << 0;
    b.temperature = -500;
    b.voltages[0] = 65535;
    b.current_battery = -1;
    b.battery_remaining = -1;
    b.time_remaining = -1;
    // The markers for unknown values are not translated. -1 stays -1, and the voltage marker is
    // scaled to 65.535.
    QTest::newRow("unknown markers kept") << frameOf(MAVLINK_MSG_ID_BATTERY_STATUS, b) << -500 << 65.535
                                          << -1 << -1 << -1;
    // Cut after the voltages (bytes 10..29): current and remaining read 0.
    QTest::newRow("short payload") << frameOf(MAVLINK_MSG_ID_BATTERY_STATUS, b, 2, 30) << -500 << 65.535
                                   << 0 << 0 << 0;
}

void TstTelemetry::batteryStatus()
{
    QFETCH(QByteArray, frame);
    QFETCH(int, temperature);
    QFETCH(double, voltage);
    QFETCH(int, current);
    QFETCH(int, remaining);
    QFETCH(int, timeRemaining);
    QSignalSpy spy(MySerialPort::getInstance(), &MySerialPort::batteryStatusSignal);
    feed(frame);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(ui()->getBatteryTemperatureValue(), temperature);
    // Only the voltage is scaled and needs a tolerance; the other values are integers kept as
    // received.
    QVERIFY(std::fabs(ui()->getBatteryVoltageValue() - voltage) < 1e-9);
    QCOMPARE(ui()->getBatteryCurrentValue(), current);
    QCOMPARE(ui()->getBatteryPercentageValue(), remaining);
    QCOMPARE(ui()->getTimeRemainingValue(), timeRemaining);
}

// ---------------------------------------------------------------- VIBRATION

void TstTelemetry::vibrationValues_data()
{
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<float>("x");
    QTest::addColumn<float>("z");
    QTest::addColumn<int>("clip0");
    QTest::addColumn<int>("clip2");

    mavlink_vibration_t v{};
    // The three levels and three counters differ, so a mix-up of axes would show. The y level and
    // the middle counter are the same in all rows and are checked as constants below.
    v.vibration_x = 12.5f;
    v.vibration_y = 8.0f;
    v.vibration_z = 30.25f;
    v.clipping_0 = 3;
    v.clipping_1 = 0;
    v.clipping_2 = 17;
    QTest::newRow("levels and counters") << frameOf(MAVLINK_MSG_ID_VIBRATION, v) << 12.5f << 30.25f << 3 << 17;
    QTest::newRow("MAVLink 1") << frameOf(MAVLINK_MSG_ID_VIBRATION, v, 1) << 12.5f << 30.25f << 3 << 17;
    // Cut after clipping_0 (bytes 20..23).
    QTest::newRow("short payload") << frameOf(MAVLINK_MSG_ID_VIBRATION, v, 2, 24) << 12.5f << 30.25f << 3 << 0;
}

void TstTelemetry::vibrationValues()
{
    QFETCH(QByteArray, frame);
    QFETCH(float, x);
    QFETCH(float, z);
    QFETCH(int, clip0);
    QFETCH(int, clip2);
    feed(frame);
    QCOMPARE(ui()->getVibrationX(), x);
    QCOMPARE(ui()->getVibrationY(), 8.0f);
    QCOMPARE(ui()->getVibrationZ(), z);
    QCOMPARE(ui()->getClipping0(), clip0);
    QCOMPARE(ui()->getClipping1(), 0);
    QCOMPARE(ui()->getClipping2(), clip2);
}

// ---------------------------------------------------------------- HOME_POSITION

void TstTelemetry::homePosition_data()
{
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<double>("lat");
    QTest::addColumn<double>("lon");
    QTest::addColumn<double>("alt");

    mavlink_home_position_t h{};
    h.latitude = 123456789;
    h.longitude = -987654321;
    h.altitude = -5000;
    // Degrees come from a factor of 1e-7 and metres from millimetres, so -5000 becomes -5.0.
    QTest::newRow("degrees and metres") << frameOf(MAVLINK_MSG_ID_HOME_POSITION, h) << 12.3456789
                                        << -98.7654321 << -5.0;
    QTest::newRow("MAVLink 1") << frameOf(MAVLINK_MSG_ID_HOME_POSITION, h, 1) << 12.3456789 << -98.7654321
                               << -5.0;
    // A new altitude for the cut row: had the lost field been read after all, 584.25 would appear
    // instead of 0.
    h.altitude = 584250;
    // Cut after longitude (bytes 4..7): altitude reads 0.
    QTest::newRow("short payload") << frameOf(MAVLINK_MSG_ID_HOME_POSITION, h, 2, 8) << 12.3456789
                                   << -98.7654321 << 0.0;
}

void TstTelemetry::homePosition()
{
    QFETCH(QByteArray, frame);
    QFETCH(double, lat);
    QFETCH(double, lon);
    QFETCH(double, alt);
    SettingsHandler *settings = SettingsHandler::getInstance();
    // Puts a known home in place first. The settings are shared, so without this a row could pass
    // on the home left by the row before.
    settings->setHomeLatLongAlt(1.0, 1.0, 1.0);
    QSignalSpy spy(MySerialPort::getInstance(), &MySerialPort::homePositionRcv);
    // The home is stored before the signal goes out.
    double latAtSignal = 0;
    // Reads the settings at the moment of the signal, which shows what a listener would find
    // there. If the signal went out before the store, this would capture the planted 1.0.
    auto conn = connect(MySerialPort::getInstance(), &MySerialPort::homePositionRcv, this,
                        [&] { latAtSignal = settings->getHomeLatitude(); });
    feed(frame);
    // The lambda refers to locals of this function while the link lives on, so the connection has
    // to end here.
    disconnect(conn);
    QCOMPARE(spy.count(), 1);
    QVERIFY(std::fabs(settings->getHomeLatitude() - lat) < 1e-12);
    QVERIFY(std::fabs(settings->getHomeLongitude() - lon) < 1e-12);
    QCOMPARE(settings->getHomeAltitude(), alt);
    QCOMPARE(latAtSignal, settings->getHomeLatitude());
}

// ---------------------------------------------------------------- RC_CHANNELS

void TstTelemetry::rcChannels_data()
{
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<int>("rssiPercent");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("chan18");

    mavlink_rc_channels_t rc{};
    // chan1_raw ... chan18_raw follow one another in the packed record: no pointers to its members.
    for (int i = 0; i < 18; ++i) {
        // Each channel gets its own value, 1000 for channel 1, 1070 for channel 8 and 1170 for
        // channel 18, so a shifted index shows up in the checks.
        const uint16_t value = uint16_t(1000 + 10 * i);
        // Each channel takes two bytes, so channel i + 1 lies 2 * i bytes behind chan1_raw.
        // Copying bytes avoids a misaligned uint16_t access.
        std::memcpy(reinterpret_cast<char *>(&rc) + offsetof(mavlink_rc_channels_t, chan1_raw) + 2 * i, &value, 2);
    }
    rc.chancount = 16;
    // The strength is a share of 255 with the fraction dropped: 254 * 100 / 255 is 99.6 and gives
    // 99, and 2 gives 0.78 and so 0.
    const struct { const char *name; uint8_t rssi; int percent; } rssiRows[] = {
        {"rssi 255 is 100", 255, 100}, {"rssi 254 is 99", 254, 99}, {"rssi 128 is 50", 128, 50},
        {"rssi 2 is 0", 2, 0},         {"rssi 0 is 0", 0, 0}};
    for (const auto &row : rssiRows) {
        rc.rssi = row.rssi;
        QTest::newRow(row.name) << frameOf(MAVLINK_MSG_ID_RC_CHANNELS, rc) << row.percent << 16 << 1170;
    }
    rc.rssi = 200;
    rc.chancount = 0;
    // An rssi of 200 is 78.4 percent, stored as 78. The channel count is not used to limit the
    // channels: with count 0, channel 18 still arrives.
    QTest::newRow("count 0 passed unchanged") << frameOf(MAVLINK_MSG_ID_RC_CHANNELS, rc) << 78 << 0 << 1170;
    rc.chancount = 40;
    // The count is not clamped to the 18 channels the message holds, so code that loops up to it
    // needs its own limit.
    QTest::newRow("count above 18 passed unchanged") << frameOf(MAVLINK_MSG_ID_RC_CHANNELS, rc) << 78 << 40
                                                     << 1170;
    rc.chan18_raw = 65535;
    // 65535 is passed on like a pulse width, so a reader of the channel data has to deal with it.
    QTest::newRow("undelivered channel forwarded") << frameOf(MAVLINK_MSG_ID_RC_CHANNELS, rc, 1) << 78 << 40
                                                   << 65535;
    // Cut after chan16 (bytes 4..35): chan17, chan18, chancount and rssi read 0.
    QTest::newRow("short payload") << frameOf(MAVLINK_MSG_ID_RC_CHANNELS, rc, 2, 36) << 0 << 0 << 0;
}

void TstTelemetry::rcChannels()
{
    QFETCH(QByteArray, frame);
    QFETCH(int, rssiPercent);
    QFETCH(int, count);
    QFETCH(int, chan18);
    QSignalSpy rssi(MySerialPort::getInstance(), &MySerialPort::rssiStrength);
    QSignalSpy done(MySerialPort::getInstance(), &MySerialPort::rcPWMChannelSignal);
    feed(frame);
    QCOMPARE(rssi.count(), 1);
    QCOMPARE(rssi.at(0).at(0).toInt(), rssiPercent);
    QCOMPARE(done.count(), 1);
    QCOMPARE(ui()->getRCChannelCounts(), count);
    // Arrays are indexed from 0, so channel 1 is entry 0 and channel 18 is entry 17.
    QCOMPARE(int(ui()->getRCPWMChanDataToUpdater()[0]), 1000);
    QCOMPARE(int(ui()->getRCPWMChanDataToUpdater()[17]), chan18);
    // The calibration controller keeps its own copy of the channels, and one frame must fill both
    // stores.
    RCCalibrationController *rc = RCCalibrationController::getInstance();
    QCOMPARE(rc->getRCChannelValueAtIndex(17), chan18);
    QCOMPARE(int(rc->getRCPWMChanDataToUpdater()[17]), chan18);
    // Channel 8 has its own getter; 1000 + 10 * 7 = 1070 in every row, as the cuts lie behind it.
    QCOMPARE(rc->getChannel8PwmValue(), 1070);
}

void TstTelemetry::rcChannelsFeedsEveryStoreBeforeTheSignal()
{
    ReadDatabase db;
    // The stick values are picked by these parameters, so the test sets the map itself rather than
    // rely on what the table holds.
    db.updateValueInDatabase("RCMAP_ROLL", 1);
    db.updateValueInDatabase("RCMAP_PITCH", 2);
    db.updateValueInDatabase("RCMAP_THROTTLE", 3);
    db.updateValueInDatabase("RCMAP_YAW", 4);
    db.updateValueInDatabase("FLTMODE_CH", 5);

    mavlink_rc_channels_t rc{};
    // The last digit of each pulse width names its channel, which makes a wrong mapping easy to
    // spot in a failure.
    rc.chan1_raw = 1501;
    rc.chan2_raw = 1502;
    rc.chan3_raw = 1103;
    rc.chan4_raw = 1504;
    rc.chan5_raw = 1805;
    rc.chan9_raw = 1909;
    rc.chancount = 12;
    rc.rssi = 255;

    struct Seen { int throttle, roll, pitch, yaw, mode, count, gimbal9; } seen{};
    // Collects the values inside the signal handler, because the point is that all stores are up
    // to date before a listener runs. Reading them after feed() would not show the order.
    auto conn = connect(MySerialPort::getInstance(), &MySerialPort::rcPWMChannelSignal, this, [&] {
        seen = {ui()->getRCThrottlePWMValue(), ui()->getRCRollPWMValue(), ui()->getRCPitchPWMValue(),
                ui()->getRCYawPWMValue(), FlightModesController::getInstance()->getRcChannelPwmValue(),
                ui()->getRCChannelCounts(), CameraGimbalSettings::getInstance()->getRcChannelValue(8)};
    });
    feed(frameOf(MAVLINK_MSG_ID_RC_CHANNELS, rc));
    feed(frameOf(MAVLINK_MSG_ID_RC_CHANNELS, rc));
    // The lambda writes to a local, so it must be gone before the function returns.
    disconnect(conn);
    QCOMPARE(seen.throttle, 1103);
    QCOMPARE(seen.roll, 1501);
    QCOMPARE(seen.pitch, 1502);
    QCOMPARE(seen.yaw, 1504);
    // The flight-mode page reads the switch slot of the kept channel-5 pulse width.
    QCOMPARE(seen.mode, FlightModesController::slotForPwm(1805));
    QCOMPARE(seen.count, 12);
    // Entry 8 is channel 9.
    QCOMPARE(seen.gimbal9, 1909);

    // A new channel map in the parameter table is used by the very next message.
    db.updateValueInDatabase("RCMAP_THROTTLE", 9); // beyond the eight passed: value stays
    // Roll now comes from channel 5, so its value must change from 1501 to 1805.
    db.updateValueInDatabase("RCMAP_ROLL", 5);
    // Changes the old throttle channel as well. If the old map were still in use the throttle
    // would read 1333; it must stay at 1103 because channel 9 cannot supply it.
    rc.chan3_raw = 1333;
    feed(frameOf(MAVLINK_MSG_ID_RC_CHANNELS, rc));
    QCOMPARE(ui()->getRCThrottlePWMValue(), 1103);
    QCOMPARE(ui()->getRCRollPWMValue(), 1805);
}

// ---------------------------------------------------------------- MAG_CAL_PROGRESS

void TstTelemetry::magCalProgress_data()
{
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<int>("id");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("percent");

    mavlink_mag_cal_progress_t m{};
    m.compass_id = 1;
    m.cal_status = 2; // running step one
    m.completion_pct = 42;
    QTest::newRow("progress") << frameOf(MAVLINK_MSG_ID_MAG_CAL_PROGRESS, m) << 1 << 2 << 42;
    m.completion_pct = 150;
    // The percentage is not limited to 100, so a display has to handle larger values itself.
    QTest::newRow("above 100 stored as received") << frameOf(MAVLINK_MSG_ID_MAG_CAL_PROGRESS, m, 1) << 1
                                                  << 2 << 150;
    // Cut after cal_status (byte 14): the percentage reads 0.
    QTest::newRow("short payload") << frameOf(MAVLINK_MSG_ID_MAG_CAL_PROGRESS, m, 2, 15) << 1 << 2 << 0;
}

void TstTelemetry::magCalProgress()
{
    QFETCH(QByteArray, frame);
    QFETCH(int, id);
    QFETCH(int, status);
    QFETCH(int, percent);
    // No signal is checked for this message; the values are read straight from the updater.
    feed(frame);
    QCOMPARE(ui()->getMagId(), id);
    QCOMPARE(ui()->getMagStatus(), status);
    QCOMPARE(ui()->getMagCalPercentage(), percent);
}

// ---------------------------------------------------------------- SERVO_OUTPUT_RAW

void TstTelemetry::servoOutputRaw_data()
{
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<int>("state");

    mavlink_servo_output_raw_t s{};
    // Spraying is state 1 and holds strictly between 1100 and 1900; both limits and everything
    // outside give state 2. The rows sit on each limit and one step inside it.
    const struct { const char *name; uint16_t pwm; int state; } rows[] = {
        {"1100 is off", 1100, 2}, {"1101 is spraying", 1101, 1}, {"1500 is spraying", 1500, 1},
        {"1899 is spraying", 1899, 1}, {"1900 is off", 1900, 2}, {"0 is off", 0, 2},
        {"65535 is off", 65535, 2}};
    for (const auto &row : rows) {
        s.servo9_raw = row.pwm;
        QTest::newRow(row.name) << frameOf(MAVLINK_MSG_ID_SERVO_OUTPUT_RAW, s) << row.state;
    }
    s.servo9_raw = 1500;
    // Servos 1 and 10 get a value that would mean off, so state 1 can only come from servo 9.
    s.servo10_raw = 1000;
    s.servo1_raw = 1000;
    QTest::newRow("only servo 9 counts") << frameOf(MAVLINK_MSG_ID_SERVO_OUTPUT_RAW, s) << 1;
    // servo9_raw is an extension (bytes 21..22): absent from MAVLink 1 and from a 21-byte payload.
    QTest::newRow("MAVLink 1 has no servo 9") << frameOf(MAVLINK_MSG_ID_SERVO_OUTPUT_RAW, s, 1) << 2;
    QTest::newRow("21-byte payload") << frameOf(MAVLINK_MSG_ID_SERVO_OUTPUT_RAW, s, 2, 21) << 2;
}

void TstTelemetry::servoOutputRaw()
{
    QFETCH(QByteArray, frame);
    QFETCH(int, state);
    QSignalSpy spy(MySerialPort::getInstance(), &MySerialPort::addSprayingMarker);
    feed(frame + frame); // no comparison with the previous message: one emission each
    QCOMPARE(spy.count(), 2);
    QCOMPARE(spy.at(0).at(0).toInt(), state);
    QCOMPARE(spy.at(1).at(0).toInt(), state);
}

// ---------------------------------------------------------------- CAMERA_FEEDBACK

void TstTelemetry::cameraFeedback_data()
{
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<double>("lat");
    QTest::addColumn<double>("lng");

    mavlink_camera_feedback_t c{};
    c.lat = 123456789;
    c.lng = -987654321;
    c.img_idx = 7;
    // Coordinates are scaled by 1e-7 as for the home position: 123456789 becomes 12.3456789.
    QTest::newRow("degrees") << frameOf(MAVLINK_MSG_ID_CAMERA_FEEDBACK, c) << 12.3456789 << -98.7654321;
    QTest::newRow("MAVLink 1") << frameOf(MAVLINK_MSG_ID_CAMERA_FEEDBACK, c, 1) << 12.3456789 << -98.7654321;
    mavlink_camera_feedback_t zero{};
    // Position 0,0 is not taken as missing, so a camera without a fix still places a marker there.
    QTest::newRow("0,0 marker still emitted") << frameOf(MAVLINK_MSG_ID_CAMERA_FEEDBACK, zero) << 0.0 << 0.0;
    // Cut after lat (bytes 8..11): the longitude reads 0.
    QTest::newRow("short payload") << frameOf(MAVLINK_MSG_ID_CAMERA_FEEDBACK, c, 2, 12) << 12.3456789 << 0.0;
}

void TstTelemetry::cameraFeedback()
{
    QFETCH(QByteArray, frame);
    QFETCH(double, lat);
    QFETCH(double, lng);
    QSignalSpy spy(MySerialPort::getInstance(), &MySerialPort::addCametaMarker);
    feed(frame);
    // Exactly one marker per frame, with latitude first and longitude second in the signal.
    QCOMPARE(spy.count(), 1);
    QVERIFY(std::fabs(spy.at(0).at(0).toDouble() - lat) < 1e-12);
    QVERIFY(std::fabs(spy.at(0).at(1).toDouble() - lng) < 1e-12);
}

// ---------------------------------------------------------------- MOUNT_ORIENTATION

void TstTelemetry::mountOrientation()
{
    CameraGimbleController *gimbal = CameraGimbleController::getInstance();
    QSignalSpy roll(gimbal, &CameraGimbleController::gimbalRollChanged);
    QSignalSpy pitch(gimbal, &CameraGimbleController::gimbalPitchChanged);
    QSignalSpy yaw(gimbal, &CameraGimbleController::gimbalYawChanged);
    QSignalSpy data(gimbal, &CameraGimbleController::gimbalDataChanged);
    // The spies count each signal but cannot tell the order between different signals, so the
    // names are also collected in one list.
    QStringList order;
    for (auto sig : {&CameraGimbleController::gimbalRollChanged, &CameraGimbleController::gimbalPitchChanged,
                     &CameraGimbleController::gimbalYawChanged, &CameraGimbleController::gimbalDataChanged}) {
        connect(gimbal, sig, this, [&order, sig] {
            order << (sig == &CameraGimbleController::gimbalRollChanged    ? "roll"
                      : sig == &CameraGimbleController::gimbalPitchChanged ? "pitch"
                      : sig == &CameraGimbleController::gimbalYawChanged   ? "yaw"
                                                                          : "data");
        });
    }

    mavlink_mount_orientation_t m{};
    m.roll = 0.3f; // within 0.5 of the start value: stays 0
    m.pitch = -45.0f;
    m.yaw = 10.0f;
    feed(frameOf(MAVLINK_MSG_ID_MOUNT_ORIENTATION, m));
    // Each angle is compared with its kept value and must differ by more than 0.5. Pitch and yaw
    // do, and a single data signal follows both; roll at 0.3 does not.
    QCOMPARE(order, (QStringList{"pitch", "yaw", "data"}));

    feed(frameOf(MAVLINK_MSG_ID_MOUNT_ORIENTATION, m)); // identical: nothing
    m.roll = 0.5f;                                      // exactly 0.5 from the kept 0: nothing
    m.pitch = -44.5f;                                   // exactly 0.5: nothing
    m.yaw = std::numeric_limits<float>::quiet_NaN();    // NaN: nothing
    feed(frameOf(MAVLINK_MSG_ID_MOUNT_ORIENTATION, m));
    // Still the three entries from the first frame: neither the exact 0.5 steps nor the NaN passed
    // the comparison.
    QCOMPARE(order.size(), 3);

    // The step is measured from the kept 0, not from the 0.5 received last, or a change of 0.01
    // would not count. Small movements therefore add up until they pass the limit.
    m.roll = 0.51f;
    m.pitch = -44.5f;
    m.yaw = 10.0f;
    feed(frameOf(MAVLINK_MSG_ID_MOUNT_ORIENTATION, m));
    QCOMPARE(order, (QStringList{"pitch", "yaw", "data", "roll"}));
    // Roll changing on its own brought no second data signal.
    QCOMPARE(data.count(), 1);
    QCOMPARE(roll.count(), 1);
    QCOMPARE(pitch.count(), 1);
    QCOMPARE(yaw.count(), 1);
    // Needed before order goes out of scope, as the controller outlives this function and the
    // lambdas would write to a dead list.
    disconnect(gimbal, nullptr, this, nullptr);
}

// ---------------------------------------------------------------- IMU feeds

void TstTelemetry::imuFeeds()
{
    MySerialPort *link = MySerialPort::getInstance();
    QSignalSpy scaled1(link, &MySerialPort::mavlinkScaledImu1);
    QSignalSpy raw(link, &MySerialPort::mavlinkRawImu);
    QSignalSpy scaled2(link, &MySerialPort::mavlinkScaledImu2);
    QSignalSpy scaled3(link, &MySerialPort::mavlinkScaledImu3);

    mavlink_scaled_imu_t s1{};
    // A different value per message, so a signal that carried the wrong message would be noticed.
    s1.xmag = 111;
    mavlink_raw_imu_t r{};
    r.xmag = 222;
    mavlink_scaled_imu2_t s2{};
    s2.xmag = 333;
    mavlink_scaled_imu3_t s3{};
    s3.xmag = 444;
    // Has to stand before the frames are fed. Qt Test also reports a failure if the announced
    // message never appears.
    QTest::ignoreMessage(QtDebugMsg, "Scaled IMU Message");
    // All four frames arrive in one chunk, so the parser must go on after each of them and send
    // each to its own signal.
    feed(frameOf(MAVLINK_MSG_ID_SCALED_IMU, s1) + frameOf(MAVLINK_MSG_ID_RAW_IMU, r)
         + frameOf(MAVLINK_MSG_ID_SCALED_IMU2, s2) + frameOf(MAVLINK_MSG_ID_SCALED_IMU3, s3));
    QCOMPARE(scaled1.count(), 1);
    QCOMPARE(raw.count(), 1);
    QCOMPARE(scaled2.count(), 1);
    QCOMPARE(scaled3.count(), 1);
    // The whole message travels: the receiver decodes it itself.
    const auto rawMsg = raw.at(0).at(0).value<mavlink_message_t>();
    QCOMPARE(rawMsg.msgid, uint32_t(MAVLINK_MSG_ID_RAW_IMU));
    // Decoding the recorded argument shows that the payload is intact, not only the message id.
    QCOMPARE(int(MavFrames::decode<mavlink_raw_imu_t>(rawMsg).xmag), 222);
    QCOMPARE(int(MavFrames::decode<mavlink_scaled_imu3_t>(scaled3.at(0).at(0).value<mavlink_message_t>()).xmag), 444);
}

void TstTelemetry::compassCalibrationListensOnlyWhileRunning()
{
    CompassCal cal;
    mavlink_raw_imu_t r{};
    r.xacc = 900;
    r.xmag = -120;
    mavlink_scaled_imu2_t s2{};
    s2.ymag = 77;
    feed(frameOf(MAVLINK_MSG_ID_RAW_IMU, r));
    // The frame arrived before the start, so the record is still at its zero default.
    QCOMPARE(int(cal.lastRawImu().xmag), 0);

    cal.startCalibration();
    cal.startCalibration(); // a second start must not double the feed
    // The values from both messages must reach the object, each in its own record.
    feed(frameOf(MAVLINK_MSG_ID_RAW_IMU, r) + frameOf(MAVLINK_MSG_ID_SCALED_IMU2, s2));
    QCOMPARE(int(cal.lastRawImu().xmag), -120);
    QCOMPARE(int(cal.lastRawImu().xacc), 900);
    QCOMPARE(int(cal.lastScaledImu2().ymag), 77);

    cal.stopCalibration();
    // A new value after the stop: if the object were still connected, -120 would change to 5.
    r.xmag = 5;
    feed(frameOf(MAVLINK_MSG_ID_RAW_IMU, r));
    QCOMPARE(int(cal.lastRawImu().xmag), -120);
}

// ---------------------------------------------------------------- sender rule

void TstTelemetry::otherSystemsReachNoHandler()
{
    mavlink_sys_status_t s{};
    s.voltage_battery = 12000;
    // A frame from system 1 first, so there is a known voltage that a foreign frame could
    // overwrite.
    feed(frameOf(MAVLINK_MSG_ID_SYS_STATUS, s));
    QCOMPARE(ui()->getSystemBatteryVoltage(), 12.0);

    MySerialPort *link = MySerialPort::getInstance();
    QSignalSpy status(link, &MySerialPort::systemStatusSignal);
    QSignalSpy marker(link, &MySerialPort::addCametaMarker);
    QSignalSpy spraying(link, &MySerialPort::addSprayingMarker);
    s.voltage_battery = 9000;
    mavlink_camera_feedback_t c{};
    c.lat = 10;
    mavlink_servo_output_raw_t servo{};
    // The -1 is written out only to reach the sysid parameter behind it. Systems 2 and 42 and both
    // protocol versions are covered, so the sender rule does not depend on the frame format.
    feed(frameOf(MAVLINK_MSG_ID_SYS_STATUS, s, 2, -1, 2) + frameOf(MAVLINK_MSG_ID_CAMERA_FEEDBACK, c, 2, -1, 2)
         + frameOf(MAVLINK_MSG_ID_SERVO_OUTPUT_RAW, servo, 1, -1, 42));
    QCOMPARE(status.count(), 0);
    QCOMPARE(marker.count(), 0);
    QCOMPARE(spraying.count(), 0);
    // The foreign frame carried 9.0 V; the stored 12.0 shows that it was dropped before the value
    // was written, not only before the signal.
    QCOMPARE(ui()->getSystemBatteryVoltage(), 12.0);
}

// ---------------------------------------------------------------- vibration failsafe

QByteArray TstTelemetry::vibrationFrame(float level) const
{
    // Only the y axis varies while x and z stay at 10, so a single axis over the limit has to be
    // enough.
    mavlink_vibration_t v{};
    v.vibration_x = 10.0f;
    v.vibration_y = level;
    v.vibration_z = 10.0f;
    return frameOf(MAVLINK_MSG_ID_VIBRATION, v);
}

void TstTelemetry::vibrationFailsafeOncePerOpening()
{
    FakeVehicle vehicle;
    vehicle.setParamAutoReply(false);
    QVERIFY(vehicle.listenTcp());
    MySerialPort *link = MySerialPort::getInstance();
    link->setInterFace(INTERFACE_TCP);
    link->setHostAddr("127.0.0.1");
    // The port is asked for only after listenTcp(), once the listener is up.
    link->setHostPort(vehicle.tcpPort());

    // PARAM_SET names the vehicle received up to a marker written through the same link after the
    // frames under test, so a write they caused would stand before it.
    auto namesUpTo = [&](const QString &marker) -> QStringList {
        MavlinkAdapter::getInstance()->sendMavlinkMessage(marker, 0.0f, 0);
        const int at = vehicle.waitForFrame([&](const FakeVehicle::Frame &f) {
            return f.msgid == MAVLINK_MSG_ID_PARAM_SET
                   && MavFrames::fixedText(f.decode<mavlink_param_set_t>().param_id, 16) == marker;
        });
        // A negative index means the marker never came. Returning a readable text makes the
        // comparison fail with a clear message instead of reading frame -1.
        if (at < 0)
            return {"no marker"};
        QStringList names;
        // Starts from the first frame kept, not from the previous marker, so earlier names appear
        // again until clearFrames() is called.
        for (int i = 0; i <= at; ++i) {
            const FakeVehicle::Frame &f = vehicle.frame(i);
            if (f.msgid == MAVLINK_MSG_ID_PARAM_SET)
                names << MavFrames::fixedText(f.decode<mavlink_param_set_t>().param_id, 16);
        }
        return names;
    };

    link->openSerialPort();
    // The link must be connected before frames are fed, or the write under test would have no
    // vehicle to reach.
    QVERIFY(vehicle.waitForTcpClient());
    feed(vibrationFrame(59.99f) + vibrationFrame(59.99f));
    // A NaN level counts as below the threshold.
    feed(vibrationFrame(std::numeric_limits<float>::quiet_NaN()));
    // Only the marker itself arrived: 59.99 lies below the limit of 60, so nothing was written
    // before it.
    QCOMPARE(namesUpTo("MARK1"), (QStringList{"MARK1"}));

    feed(vibrationFrame(60.0f));                         // threshold reached: one write
    feed(vibrationFrame(75.0f) + vibrationFrame(60.0f)); // still over: no more on this opening
    QCOMPARE(namesUpTo("MARK2"), (QStringList{"MARK1", "FS_VIBE_ENABLE", "MARK2"}));
    // Entry 0 is MARK1 and entry 1 the failsafe write, as the list just checked shows.
    const auto set = vehicle.framesOf(MAVLINK_MSG_ID_PARAM_SET).at(1).decode<mavlink_param_set_t>();
    QCOMPARE(set.param_value, 1.0f);
    QCOMPARE(int(set.param_type), 0);

    // The next opening allows one write again.
    link->closeSerialPort(0);
    // Cleared between closing and opening, so the names collected next belong to the second
    // opening alone.
    vehicle.clearFrames();
    link->openSerialPort();
    // Accepts any frame as a sign that the new connection carries data; the count below then
    // confirms that it is a second connection and not the first one still in use.
    QVERIFY(vehicle.waitForFrame([](const FakeVehicle::Frame &) { return true; }) >= 0);
    QCOMPARE(vehicle.tcpConnectionCount(), 2);
    // Two frames over the limit and one write expected, so the limit of one per opening holds the
    // second time too.
    feed(vibrationFrame(61.0f) + vibrationFrame(61.0f));
    QCOMPARE(namesUpTo("MARK3"), (QStringList{"FS_VIBE_ENABLE", "MARK3"}));
    // Closes the link while the vehicle object still exists, since the link is a singleton and
    // outlives it.
    link->closeSerialPort(0);
}

QTEST_GUILESS_MAIN(TstTelemetry)
#include "tst_telemetry.moc"
