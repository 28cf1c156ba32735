// Telemetry handlers: system status, position, attitude, speed, battery, vibration, home, RC
// channels, IMU feeds, compass calibration progress, spraying and camera markers, gimbal orientation.
// The dispatch hands them messages from the supervised vehicle (system 1) only.

#include "link/linklogging.h"
#include "link/myserialport.h"
#include "mavlink_rx/rccalibrationfeed.h"
#include "mavlink_rx/vehiclereports.h"

#include "link/flightmodescontroller.h"
#include "link/mavlinkadapter.h"
#include "link/uiupdater.h"

#include <QDebug>
#include <QTimer>

namespace {
// A vibration level at or above this (m/s/s) switches the vehicle's vibration failsafe on.
constexpr float kVibrationFailsafeLevel = 60.0f;
// Servo 9 drives the sprayer: inside this band it is spraying.
constexpr uint16_t kSprayBandLow = 1101;
// Both ends belong to the band: 1101 and 1899 read as spraying, 1100 and 1900 do not.
constexpr uint16_t kSprayBandHigh = 1899;
} // namespace

void MySerialPort::handleSysStatus(const mavlink_message_t &message)
{
    // The raw message goes out before the decode, here and in the other handlers that emit first.
    // A directly connected slot therefore still finds the previous values in the decoded member
    // and has to read the message itself.
    emit systemStatusSignal(message);
    mavlink_msg_sys_status_decode(&message, &m_sysStatus);
    // battery_remaining is int8 with -1 for "unknown": widened to 16 bits it arrives as 65535.
    const auto remaining = static_cast<uint16_t>(static_cast<int16_t>(m_sysStatus.battery_remaining));
    // Millivolts become volts, 12600 giving 12.6. The sensor bit masks are cast to int, so a mask
    // with its top bit set shows up as a negative number although its bits are unchanged.
    m_uiUpdater->setSysStatusValues(m_sysStatus.load,
                                    static_cast<int>(m_sysStatus.onboard_control_sensors_present),
                                    static_cast<int>(m_sysStatus.onboard_control_sensors_enabled),
                                    static_cast<int>(m_sysStatus.onboard_control_sensors_health),
                                    m_sysStatus.voltage_battery * 0.001, remaining);
}

void MySerialPort::handleGpsRawInt(const mavlink_message_t &message)
{
    emit gpsSignal(message);
    mavlink_msg_gps_raw_int_decode(&message, &m_gpsRawInt);
    m_uiUpdater->setGPSFixType(m_gpsRawInt.fix_type);
    // Only latitude and longitude are scaled, 127500000 becoming 12.75 degrees. Altitude stays in
    // millimetres, speed in cm/s and the two dilution values as sent, so any conversion of those
    // is left to the receiver. Note the argument order: epv comes before eph.
    m_uiUpdater->setGPSRawValues(m_gpsRawInt.lat * 1e-7, m_gpsRawInt.lon * 1e-7,
                                 static_cast<double>(m_gpsRawInt.alt), m_gpsRawInt.vel,
                                 m_gpsRawInt.satellites_visible, m_gpsRawInt.epv,
                                 static_cast<double>(m_gpsRawInt.eph));
}

void MySerialPort::handleAttitude(const mavlink_message_t &message)
{
    emit attitudeSignal(message);
    mavlink_msg_attitude_decode(&message, &m_attitude);
    // Angles are handed over in radians and rates in rad/s, as MAVLink sends them.
    m_uiUpdater->setAttitudeValues(m_attitude.roll, m_attitude.pitch, m_attitude.yaw,
                                   m_attitude.rollspeed, m_attitude.pitchspeed, m_attitude.yawspeed);
}

void MySerialPort::handleLocalPositionNed(const mavlink_message_t &message)
{
    // Taken from the dispatch on purpose: the station shows no local position.
    Q_UNUSED(message)
}

void MySerialPort::handleGlobalPositionInt(const mavlink_message_t &message)
{
    emit globalPositioningSignal(message);
    mavlink_msg_global_position_int_decode(&message, &m_globalPositionInt);
    // Speeds stay in cm/s and the relative altitude in millimetres. Latitude and longitude are not
    // passed to the updater here; they travel in the emitted message and stay in
    // m_globalPositionInt.
    m_uiUpdater->setGlobalPositionValues(m_globalPositionInt.vx, m_globalPositionInt.vy,
                                         m_globalPositionInt.vz,
                                         static_cast<double>(m_globalPositionInt.relative_alt));
}

void MySerialPort::handleVfrHud(const mavlink_message_t &message)
{
    emit vfrSignal(message);
    mavlink_msg_vfr_hud_decode(&message, &m_vfrHud);
    // VFR_HUD already carries m/s, metres, percent and degrees, so nothing is scaled.
    m_uiUpdater->setVFRHUDValues(m_vfrHud.airspeed, m_vfrHud.groundspeed, m_vfrHud.alt,
                                 m_vfrHud.climb, m_vfrHud.throttle, m_vfrHud.heading);
}

void MySerialPort::handleBatteryStatus(const mavlink_message_t &message)
{
    emit batteryStatusSignal(message);
    // Apart from the voltage, the values are passed on in the units of the message: temperature in
    // hundredths of a degree, current in steps of 10 mA and the remaining time in seconds. The
    // remaining percentage goes without the 16-bit widening that handleSysStatus applies.
    mavlink_msg_battery_status_decode(&message, &m_batteryStatus);
    // The first cell entry stands for the whole battery.
    m_uiUpdater->setBatteryStatusValues(m_batteryStatus.temperature, m_batteryStatus.voltages[0] * 0.001,
                                        m_batteryStatus.current_battery,
                                        m_batteryStatus.battery_remaining,
                                        m_batteryStatus.time_remaining);
}

// Each message updates the display; the failsafe request comes after that and at most once per
// opening of the link. One axis at the level is enough: 60.0 triggers it, 59.9 does not.
void MySerialPort::handleVibration(const mavlink_message_t &message)
{
    mavlink_msg_vibration_decode(&message, &m_vibration);
    m_uiUpdater->setVibrationValues(m_vibration.vibration_x, m_vibration.vibration_y,
                                    m_vibration.vibration_z, static_cast<int>(m_vibration.clipping_0),
                                    static_cast<int>(m_vibration.clipping_1),
                                    static_cast<int>(m_vibration.clipping_2));
    // A NaN level compares false and counts as below the threshold.
    const bool over = m_vibration.vibration_x >= kVibrationFailsafeLevel
                      || m_vibration.vibration_y >= kVibrationFailsafeLevel
                      || m_vibration.vibration_z >= kVibrationFailsafeLevel;
    if (!over || m_vibeFailsafeSent)
        return;
    // Once per opening of the link: a vehicle streaming VIBRATION would otherwise get a PARAM_SET
    // several times a second for the whole flight. The next opening clears the flag.
    m_vibeFailsafeSent = true;
    // The connection is made where the flag gets set. The unique type matters because this line
    // runs again after every reset: without it each round would add one more connection to the
    // same slot.
    connect(this, &MySerialPort::serialPortConnected, this, &MySerialPort::resetVibrationFailsafe,
            Qt::UniqueConnection);
    // No answer is awaited here, so the flag stands for a request made, not for a parameter
    // confirmed by the vehicle.
    MavlinkAdapter::getInstance()->sendMavlinkMessage(QStringLiteral("FS_VIBE_ENABLE"), 1.0f, 0);
}

// Runs when the link opens again, so the next high vibration level sends the parameter once more.
void MySerialPort::resetVibrationFailsafe()
{
    m_vibeFailsafeSent = false;
}

void MySerialPort::handleHomePosition(const mavlink_message_t &message)
{
    mavlink_msg_home_position_decode(&message, &m_homePosition);
    // HOME_POSITION holds degrees times 1e7 and millimetres: 127500000 becomes 12.75 degrees and
    // an altitude of 915000 becomes 915 metres. The installed reports object gets the converted
    // values, the signal carries the raw message.
    const double latitude = m_homePosition.latitude / 10000000.0;
    const double longitude = m_homePosition.longitude / 10000000.0;
    const double altitude = m_homePosition.altitude / 1000.0;
    VehicleReports::current()->setHomePosition(latitude, longitude, altitude);
    emit homePositionRcv(message);
    qCDebug(lcReceive) << "Home Location From Device : lat:" << latitude << " lon:" << longitude
             << " alt:" << altitude;
}

void MySerialPort::handleRcChannels(const mavlink_message_t &message)
{
    mavlink_msg_rc_channels_decode(&message, &m_rcChannels);
    const mavlink_rc_channels_t &rc = m_rcChannels;
    // The message has one named field per channel; the array makes them indexable, with channel 1
    // at index 0. All 18 entries are filled whatever chancount says, so a reader that needs the
    // number of real channels has to take it from the count.
    const uint16_t channels[18] = {rc.chan1_raw,  rc.chan2_raw,  rc.chan3_raw,  rc.chan4_raw,
                                   rc.chan5_raw,  rc.chan6_raw,  rc.chan7_raw,  rc.chan8_raw,
                                   rc.chan9_raw,  rc.chan10_raw, rc.chan11_raw, rc.chan12_raw,
                                   rc.chan13_raw, rc.chan14_raw, rc.chan15_raw, rc.chan16_raw,
                                   rc.chan17_raw, rc.chan18_raw};

    // Scales 0 to 255 to a percentage and cuts the fraction: 127 gives 49.8 and is sent as 49, 255
    // gives 100.
    emit rssiStrength(static_cast<int>(rc.rssi / 255.0 * 100.0));

    // The store mirrors the values into the gimbal settings by the count of the previous message,
    // so the count is set only after the values.
    m_uiUpdater->setRCChannelPWMValues(channels);
    // The calibration feed is called twice per message, here with the new values stored but the
    // old count, and below once the new count is in place. Moving either call changes the state it
    // sees.
    RcCalibrationFeed::current()->rcChannelsReceived(channels);
    m_uiUpdater->setRCChannelCounts(rc.chancount);
    RcCalibrationFeed::current()->rcChannelsCounted(channels);
    // This setter, the three after it and the flight mode controller all receive the same first
    // eight channels. No choice of which channel is throttle, roll, pitch or yaw is made here.
    m_uiUpdater->setRCThrottlePWMValue(channels[0], channels[1], channels[2], channels[3],
                                       channels[4], channels[5], channels[6], channels[7]);
    m_uiUpdater->setRCRollPWMValue(channels[0], channels[1], channels[2], channels[3], channels[4],
                                   channels[5], channels[6], channels[7]);
    m_uiUpdater->setRCPitchPWMValue(channels[0], channels[1], channels[2], channels[3], channels[4],
                                    channels[5], channels[6], channels[7]);
    m_uiUpdater->setRCYawPWMValue(channels[0], channels[1], channels[2], channels[3], channels[4],
                                  channels[5], channels[6], channels[7]);
    FlightModesController::getInstance()->setRcChannelPWMValue(channels[0], channels[1], channels[2],
                                                               channels[3], channels[4], channels[5],
                                                               channels[6], channels[7]);
    // Sent last, so a directly connected slot finds both the values and the count of this message
    // in the store.
    emit rcPWMChannelSignal();
}

// The four IMU handlers forward the message undecoded and keep nothing, so each receiver decodes
// what it needs.
void MySerialPort::handleScaledImu(const mavlink_message_t &message)
{
    emit mavlinkScaledImu1(message);
    qCDebug(lcReceive) << "Scaled IMU Message";
}

void MySerialPort::handleRawImu(const mavlink_message_t &message)
{
    emit mavlinkRawImu(message);
}

void MySerialPort::handleScaledImu2(const mavlink_message_t &message)
{
    emit mavlinkScaledImu2(message);
}

void MySerialPort::handleScaledImu3(const mavlink_message_t &message)
{
    emit mavlinkScaledImu3(message);
}

void MySerialPort::handleMagCalProgress(const mavlink_message_t &message)
{
    // One member holds the latest report of whichever compass sent it. With several compasses
    // calibrating, reports overwrite each other here, and compass_id has to go along with the
    // values to tell them apart.
    mavlink_msg_mag_cal_progress_decode(&message, &m_magCalProgress);
    m_uiUpdater->setMagCalProgressValues(m_magCalProgress.compass_id, m_magCalProgress.cal_status,
                                         m_magCalProgress.completion_pct);
}

void MySerialPort::handleServoOutputRaw(const mavlink_message_t &message)
{
    mavlink_msg_servo_output_raw_decode(&message, &m_servoOutputRaw);
    // servo9_raw is an extension field: a MAVLink 1 frame leaves it 0, which reads as not spraying.
    const uint16_t pwm = m_servoOutputRaw.servo9_raw;
    // Sent for every message, not only on a change: 1 while spraying, 2 otherwise. A receiver that
    // wants just the transitions has to compare with the value before.
    emit addSprayingMarker(pwm >= kSprayBandLow && pwm <= kSprayBandHigh ? 1 : 2);
}

void MySerialPort::handleCameraFeedback(const mavlink_message_t &message)
{
    mavlink_msg_camera_feedback_decode(&message, &m_cameraFeedback);
    // The fields are integers in degrees times 1e7. They are turned into double before the
    // division, which keeps the fraction: 127500000 gives 12.75. Each feedback message emits one
    // marker.
    emit addCametaMarker(static_cast<double>(m_cameraFeedback.lat) / 10000000.0,
                         static_cast<double>(m_cameraFeedback.lng) / 10000000.0);
}

void MySerialPort::handleMountOrientation(const mavlink_message_t &message)
{
    // Passed through undecoded; unlike the other decoded reports, no member here keeps a copy.
    VehicleReports::current()->mountOrientation(message);
}
