/*
 * Plays a scripted copter towards the station for tests, on top of one FakeVehicle that holds the
 * link, the heartbeat, the parameters and the received frames. The send methods take everyday
 * units, convert them to MAVLink's scaled fields and hand the record to that vehicle; sendRound
 * and sendTelemetryRound combine them into one consistent picture of a position. The query methods
 * go the other way and decode the frames the vehicle has kept from the station. A flight is built
 * as a list of maps by straightLeg and played back on a timer by replayFlight. The link is started
 * first, through listenTcp, startUdp or startDisarmedCopterOverUdp.
 */
#include "telemetryscript.h"

#include <QFile>
#include <QGeoCoordinate>
#include <QHostAddress>
#include <QUdpSocket>

#include <cmath>
#include <cstring>

namespace {

constexpr double kDegToRad = M_PI / 180.0;

// Clears the whole record, so that fields a send method does not set go out as 0 instead of stack
// garbage. Record has to be a plain C struct, as the MAVLink message types are.
template<typename Record>
Record zeroed()
{
    Record r;
    std::memset(&r, 0, sizeof r);
    return r;
}

// Degrees to MAVLink's integer of 1e-7 degree: 47.397 becomes 473970000. Rounding avoids losing a
// unit when the product falls just below a whole number; 180 degrees gives 1800000000, which still
// fits 32 bits.
int32_t toE7(double degrees)
{
    return int32_t(std::lround(degrees * 1e7));
}

} // namespace

TelemetryScript::TelemetryScript(QObject *parent)
    : QObject(parent)
{
}

// Binding to port 0 lets the system pick an unused port on the loopback address. The probe socket
// closes on return, which leaves the port for the station to bind. 0 means that no port could be
// had.
int TelemetryScript::freeUdpPort()
{
    QUdpSocket probe;
    if (!probe.bind(QHostAddress(QHostAddress::LocalHost), 0))
        return 0;
    return probe.localPort();
}

int TelemetryScript::listenTcp()
{
    return m_vehicle.listenTcp() ? m_vehicle.tcpPort() : 0;
}

bool TelemetryScript::startUdp(int stationPort)
{
    // Checked before the cast to 16 bits, where 65536 would wrap to 0 and 65537 to 1.
    if (stationPort <= 0 || stationPort > 65535)
        return false;
    return m_vehicle.startUdp(quint16(stationPort));
}

// Returns the port the station has to listen on, or 0 on failure. The heartbeat's content is set
// before its timer starts, so the first beat already carries the disarmed stabilize mode.
int TelemetryScript::startDisarmedCopterOverUdp()
{
    const int port = freeUdpPort();
    if (port == 0 || !startUdp(port))
        return 0;
    setHeartbeat(81, 0); // custom mode enabled, stabilize, manual input; copter mode 0 is stabilize
    startHeartbeat(250);
    announceCopter();
    return port;
}

void TelemetryScript::stop()
{
    m_vehicle.stopHeartbeat();
    m_vehicle.stop();
}

// Callable repeatedly: sendCopterIdentity calls it again after startDisarmedCopterOverUdp has.
// Each call passes just these three parameters to setParameters, so addParameters belongs after
// it.
void TelemetryScript::announceCopter()
{
    m_vehicle.setParameters({{QStringLiteral("SYSID_THISMAV"), 1.0f, 2}, {QStringLiteral("FLTMODE_CH"), 5.0f, 2},
                             {QStringLiteral("WPNAV_SPEED"), 500.0f, 9}});
    // One handler is enough; a second one would send the banner twice for each parameter request.
    if (m_copterHandler)
        return;
    // The banner has to arrive before the last parameter, which is when the station decides the type.
    m_copterHandler = m_vehicle.addHandler(MAVLINK_MSG_ID_PARAM_REQUEST_LIST, [this](const FakeVehicle::Frame &) {
        m_vehicle.sendStatusText(6, QStringLiteral("ArduCopter V4.5.1 (fly ui test)"));
        return false;
    });
}

// Merges into the current list: a known name has its entry replaced in place, a new one is
// appended.
void TelemetryScript::addParameters(const QVariantMap &values)
{
    QList<FakeVehicle::Param> params = m_vehicle.parameters();
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        // The index is looked up in the vehicle's list but used on the copy. That holds because
        // replacing and appending never move earlier entries, and the map's unique keys keep a new
        // name from being appended twice.
        const int at = m_vehicle.paramIndex(it.key());
        const FakeVehicle::Param param{it.key(), it.value().toFloat(), 9};
        if (at >= 0)
            params[at] = param;
        else
            params.append(param);
    }
    m_vehicle.setParameters(params);
}

// An unknown name gives NaN, which compares unequal to everything, itself included, so test for it
// with qIsNaN.
double TelemetryScript::parameterValue(const QString &name) const
{
    const int at = m_vehicle.paramIndex(name);
    return at >= 0 ? double(m_vehicle.parameters().at(at).value) : qQNaN();
}

// Sends the banner and the parameters unasked, for a station that is already connected. The banner
// goes first for the reason given in announceCopter.
void TelemetryScript::sendCopterIdentity()
{
    announceCopter();
    m_vehicle.sendStatusText(6, QStringLiteral("ArduCopter V4.5.1 (fly ui test)"));
    m_vehicle.streamParameters();
}

void TelemetryScript::setHeartbeat(int baseMode, int customMode)
{
    // Starts from the current heartbeat, so a type chosen with setVehicleKind survives a mode
    // change.
    FakeVehicle::Heartbeat hb = m_vehicle.heartbeat();
    hb.baseMode = uint8_t(baseMode);
    hb.customMode = uint32_t(customMode);
    // The state follows the armed bit, 128, so the two cannot contradict each other: base mode 81
    // gives standby, 209 (81 + 128) gives active.
    hb.systemStatus = (baseMode & MAV_MODE_FLAG_SAFETY_ARMED) ? MAV_STATE_ACTIVE : MAV_STATE_STANDBY;
    m_vehicle.setHeartbeat(hb);
}

void TelemetryScript::setVehicleKind(int mavType)
{
    FakeVehicle::Heartbeat hb = m_vehicle.heartbeat();
    hb.type = uint8_t(mavType);
    m_vehicle.setHeartbeat(hb);
}

void TelemetryScript::sendMagCalProgress(int compassId, int percent)
{
    auto progress = zeroed<mavlink_mag_cal_progress_t>();
    progress.compass_id = uint8_t(compassId);
    progress.cal_status = 2; // MAG_CAL_RUNNING_STEP_ONE
    progress.completion_pct = uint8_t(percent);
    m_vehicle.send(MAVLINK_MSG_ID_MAG_CAL_PROGRESS, progress);
}

void TelemetryScript::sendSysStatus(double voltage, int remainingPercent)
{
    auto st = zeroed<mavlink_sys_status_t>();
    // Millivolts: 12.6 V is sent as 12600. The 16-bit field ends at 65.535 V.
    st.voltage_battery = uint16_t(std::lround(voltage * 1000.0));
    // -1 is MAVLink's mark for a current that is not measured; 0 would claim that nothing is
    // drawn.
    st.current_battery = -1;
    st.battery_remaining = int8_t(remainingPercent);
    st.load = 250;
    m_vehicle.send(MAVLINK_MSG_ID_SYS_STATUS, st);
}

void TelemetryScript::sendBatteryStatus(double voltage, int remainingPercent)
{
    auto bs = zeroed<mavlink_battery_status_t>();
    // UINT16_MAX marks a cell as absent. The whole voltage then goes into the first cell, so a
    // receiver that adds up the valid cells gets exactly `voltage`.
    for (int i = 0; i < MAVLINK_MSG_BATTERY_STATUS_FIELD_VOLTAGES_LEN; ++i)
        bs.voltages[i] = UINT16_MAX;
    bs.voltages[0] = uint16_t(std::lround(voltage * 1000.0));
    bs.battery_remaining = int8_t(remainingPercent);
    bs.current_battery = -1;
    // INT16_MAX means that the temperature is unknown; the 0 left by zeroed would read as a real 0
    // degrees.
    bs.temperature = INT16_MAX;
    m_vehicle.send(MAVLINK_MSG_ID_BATTERY_STATUS, bs);
}

// Derives the fix from the satellite count: 6 or more give a 3D fix, 5 or fewer none. Use
// sendGpsWithFix for other combinations.
void TelemetryScript::sendGps(double latitude, double longitude, double altitudeM, int satellites, double hdop)
{
    sendGpsWithFix(latitude, longitude, altitudeM, satellites, hdop,
                   satellites >= 6 ? GPS_FIX_TYPE_3D_FIX : GPS_FIX_TYPE_NO_FIX);
}

void TelemetryScript::sendGpsWithFix(double latitude, double longitude, double altitudeM, int satellites,
                                     double hdop, int fixType)
{
    auto gps = zeroed<mavlink_gps_raw_int_t>();
    gps.lat = toE7(latitude);
    gps.lon = toE7(longitude);
    // Altitude goes out in millimetres and hdop in hundredths, so 480.5 m becomes 480500 and an
    // hdop of 0.7 becomes 70.
    gps.alt = int32_t(std::lround(altitudeM * 1000.0));
    gps.eph = uint16_t(std::lround(hdop * 100.0));
    gps.epv = 120;
    gps.vel = 0;
    gps.satellites_visible = uint8_t(satellites);
    gps.fix_type = uint8_t(fixType);
    m_vehicle.send(MAVLINK_MSG_ID_GPS_RAW_INT, gps);
}

void TelemetryScript::sendAttitude(double rollDeg, double pitchDeg, double yawDeg)
{
    auto att = zeroed<mavlink_attitude_t>();
    att.roll = float(rollDeg * kDegToRad);
    att.pitch = float(pitchDeg * kDegToRad);
    att.yaw = float(yawDeg * kDegToRad);
    m_vehicle.send(MAVLINK_MSG_ID_ATTITUDE, att);
}

void TelemetryScript::sendVfrHud(double airSpeed, double groundSpeed, double altitudeM, double climb, int headingDeg)
{
    auto hud = zeroed<mavlink_vfr_hud_t>();
    hud.airspeed = float(airSpeed);
    hud.groundspeed = float(groundSpeed);
    hud.alt = float(altitudeM);
    hud.climb = float(climb);
    hud.heading = int16_t(headingDeg);
    hud.throttle = 40;
    m_vehicle.send(MAVLINK_MSG_ID_VFR_HUD, hud);
}

void TelemetryScript::sendGlobalPosition(double latitude, double longitude, double relativeAltitudeM, int headingDeg)
{
    auto pos = zeroed<mavlink_global_position_int_t>();
    pos.lat = toE7(latitude);
    pos.lon = toE7(longitude);
    pos.relative_alt = int32_t(std::lround(relativeAltitudeM * 1000.0));
    // Puts the ground at 480 m, in millimetres here. sendRound and sendTelemetryRound add the same
    // 480 to their GPS and HUD altitudes; change all of them together.
    pos.alt = pos.relative_alt + 480000;
    // Brings any heading into 0..359 before scaling to hundredths of a degree: -90 becomes 270 and
    // is sent as 27000, 360 becomes 0. Adding 360 is needed because % keeps the sign of a negative
    // number.
    pos.hdg = uint16_t(((headingDeg % 360) + 360) % 360 * 100);
    m_vehicle.send(MAVLINK_MSG_ID_GLOBAL_POSITION_INT, pos);
}

void TelemetryScript::sendRcChannels(int rssiPercent)
{
    auto rc = zeroed<mavlink_rc_channels_t>();
    rc.chancount = 8;
    rc.chan1_raw = rc.chan2_raw = rc.chan3_raw = rc.chan4_raw = 1500;
    rc.chan5_raw = rc.chan6_raw = rc.chan7_raw = rc.chan8_raw = 1500;
    // Clamps to 0..100 and scales to 0..255, so 50 percent is 127.5 and goes out as 128.
    rc.rssi = uint8_t(std::lround(qBound(0, rssiPercent, 100) * 255.0 / 100.0));
    m_vehicle.send(MAVLINK_MSG_ID_RC_CHANNELS, rc);
}

// Channels without a value are sent as 0 and values past the 18th are ignored. `count` is reported
// as given, independent of the list's length, so a test can announce fewer channels than it fills.
void TelemetryScript::sendRcChannelValues(const QVariantList &values, int count)
{
    auto rc = zeroed<mavlink_rc_channels_t>();
    uint16_t c[18] = {};
    for (int i = 0; i < 18 && i < values.size(); ++i)
        c[i] = uint16_t(values.at(i).toInt());
    rc.chan1_raw = c[0];
    rc.chan2_raw = c[1];
    rc.chan3_raw = c[2];
    rc.chan4_raw = c[3];
    rc.chan5_raw = c[4];
    rc.chan6_raw = c[5];
    rc.chan7_raw = c[6];
    rc.chan8_raw = c[7];
    rc.chan9_raw = c[8];
    rc.chan10_raw = c[9];
    rc.chan11_raw = c[10];
    rc.chan12_raw = c[11];
    rc.chan13_raw = c[12];
    rc.chan14_raw = c[13];
    rc.chan15_raw = c[14];
    rc.chan16_raw = c[15];
    rc.chan17_raw = c[16];
    rc.chan18_raw = c[17];
    rc.chancount = uint8_t(count);
    m_vehicle.send(MAVLINK_MSG_ID_RC_CHANNELS, rc);
}

void TelemetryScript::sendServoOutput(int servo9Pwm)
{
    auto servo = zeroed<mavlink_servo_output_raw_t>();
    servo.servo1_raw = 1500;
    servo.servo9_raw = uint16_t(servo9Pwm);
    m_vehicle.send(MAVLINK_MSG_ID_SERVO_OUTPUT_RAW, servo);
}

void TelemetryScript::sendCameraFeedback(double latitude, double longitude)
{
    auto cam = zeroed<mavlink_camera_feedback_t>();
    cam.lat = toE7(latitude);
    cam.lng = toE7(longitude);
    // 255 is the station's own system id, as in isStationFrame.
    cam.target_system = 255;
    m_vehicle.send(MAVLINK_MSG_ID_CAMERA_FEEDBACK, cam);
}

// Plays one round per interval and emits replayFinished after the last. A replay still running is
// dropped without that signal; an empty list emits it at once, before this method returns.
void TelemetryScript::replayFlight(const QVariantList &rounds, int intervalMs)
{
    if (m_replayTimer != 0)
        m_vehicle.stopPeriodic(m_replayTimer);
    m_replayTimer = 0;
    m_replay = rounds;
    m_replayNext = 0;
    if (rounds.isEmpty()) {
        emit replayFinished();
        return;
    }
    m_replayTimer = m_vehicle.startPeriodic(qMax(1, intervalMs), [this] {
        sendRound(m_replay.at(m_replayNext++).toMap());
        if (m_replayNext < m_replay.size())
            return;
        m_vehicle.stopPeriodic(m_replayTimer);
        // Cleared before the signal, so a slot that starts the next replay from it finds no timer
        // to stop and its new one is not overwritten.
        m_replayTimer = 0;
        emit replayFinished();
    });
}

// A key that is absent reads as 0 or false, which is why straightLeg sets "shot" only on rounds
// with a picture.
void TelemetryScript::sendRound(const QVariantMap &round)
{
    const double latitude = round.value(QStringLiteral("latitude")).toDouble();
    const double longitude = round.value(QStringLiteral("longitude")).toDouble();
    const double altitude = round.value(QStringLiteral("altitude")).toDouble();
    const int heading = round.value(QStringLiteral("heading")).toInt();
    sendAttitude(0, 0, heading);
    sendGps(latitude, longitude, altitude + 480.0, 14, 0.7);
    sendGlobalPosition(latitude, longitude, altitude, heading);
    sendVfrHud(5, 5, altitude + 480.0, 0, heading);
    sendServoOutput(round.value(QStringLiteral("spraying")).toBool() ? 1500 : 1000);
    if (round.value(QStringLiteral("shot")).toBool())
        sendCameraFeedback(latitude, longitude);
}

QVariantList TelemetryScript::straightLeg(double fromLatitude, double fromLongitude, double toLatitude,
                                          double toLongitude, double altitudeM, double stepMetres, bool spraying,
                                          double shotSpacingMetres)
{
    const QGeoCoordinate from(fromLatitude, fromLongitude);
    const QGeoCoordinate to(toLatitude, toLongitude);
    const double length = from.distanceTo(to);
    const double bearing = from.azimuthTo(to);
    // Rounds up, so the real step never exceeds stepMetres: 10 m in steps of 4 m gives 3 steps of
    // 3.33 m and 4 rounds, both ends included. A step of 0 or less gives just the two ends.
    const int steps = stepMetres > 0 ? qMax(1, int(std::ceil(length / stepMetres))) : 1;
    QVariantList rounds;
    double nextShot = 0;
    for (int i = 0; i <= steps; ++i) {
        const double along = length * i / steps;
        const QGeoCoordinate at = from.atDistanceAndAzimuth(along, bearing);
        QVariantMap round{{QStringLiteral("latitude"), at.latitude()},
                          {QStringLiteral("longitude"), at.longitude()},
                          {QStringLiteral("altitude"), altitudeM},
                          {QStringLiteral("heading"), int(std::lround(bearing))},
                          {QStringLiteral("spraying"), spraying}};
        // The first round always has a shot when the spacing is positive. With rounds at 0, 3.33,
        // 6.67 and 10 m and a spacing of 5 m, shots fall at 0, 6.67 and 10. The small tolerance
        // keeps rounding errors from pushing a due shot to the next round. A round carries at most
        // one shot, so keep the step no longer than the spacing.
        if (shotSpacingMetres > 0 && along + 1e-6 >= nextShot) {
            round.insert(QStringLiteral("shot"), true);
            nextShot += shotSpacingMetres;
        }
        rounds.append(round);
    }
    return rounds;
}

void TelemetryScript::sendHomePosition(double latitude, double longitude, double altitudeM)
{
    auto home = zeroed<mavlink_home_position_t>();
    home.latitude = toE7(latitude);
    home.longitude = toE7(longitude);
    home.altitude = int32_t(std::lround(altitudeM * 1000.0));
    // 1, 0, 0, 0 is the quaternion for no rotation; all zeros would be no valid orientation.
    home.q[0] = 1.0f;
    m_vehicle.send(MAVLINK_MSG_ID_HOME_POSITION, home);
}

void TelemetryScript::sendTelemetryRound(double latitude, double longitude, double relativeAltitudeM, double voltage,
                                         int remainingPercent, double yawDeg)
{
    sendAttitude(2.0, -1.5, yawDeg);
    sendGps(latitude, longitude, relativeAltitudeM + 480.0, 12, 0.8);
    // The cast cuts the fraction off, so a yaw of 90.7 is a heading of 90 here while the attitude
    // keeps 90.7.
    sendGlobalPosition(latitude, longitude, relativeAltitudeM, int(yawDeg));
    sendVfrHud(5.2, 4.8, relativeAltitudeM + 480.0, 0.4, int(yawDeg));
    sendSysStatus(voltage, remainingPercent);
}

// Searches from the newest frame back. An invalid QVariant means the station never set this
// parameter. The value is a float widened to double, so 0.1 does not compare equal to the double
// 0.1.
QVariant TelemetryScript::lastParamSet(const QString &name) const
{
    const QList<FakeVehicle::Frame> frames = m_vehicle.framesOf(MAVLINK_MSG_ID_PARAM_SET);
    for (int i = frames.size() - 1; i >= 0; --i) {
        const auto set = frames.at(i).decode<mavlink_param_set_t>();
        // A 16-character name fills param_id without a terminating zero, so the field's length is
        // passed along.
        if (MavFrames::fixedText(set.param_id, int(sizeof set.param_id)) == name)
            return double(set.param_value);
    }
    return QVariant();
}

// Counts COMMAND_LONG frames only, and repeats of the same command count again.
int TelemetryScript::commandCount(int command) const
{
    int n = 0;
    for (const FakeVehicle::Frame &f : m_vehicle.framesOf(MAVLINK_MSG_ID_COMMAND_LONG)) {
        if (f.decode<mavlink_command_long_t>().command == command)
            ++n;
    }
    return n;
}

QVariantMap TelemetryScript::lastCommand(int command) const
{
    const QList<FakeVehicle::Frame> frames = m_vehicle.framesOf(MAVLINK_MSG_ID_COMMAND_LONG);
    for (auto it = frames.crbegin(); it != frames.crend(); ++it) {
        const auto cmd = it->decode<mavlink_command_long_t>();
        if (cmd.command != command)
            continue;
        return {{QStringLiteral("param1"), cmd.param1}, {QStringLiteral("param2"), cmd.param2},
                {QStringLiteral("param3"), cmd.param3}, {QStringLiteral("param4"), cmd.param4},
                {QStringLiteral("param5"), cmd.param5}, {QStringLiteral("param6"), cmd.param6},
                {QStringLiteral("param7"), cmd.param7}, {QStringLiteral("confirmation"), cmd.confirmation},
                {QStringLiteral("targetSystem"), cmd.target_system}};
    }
    // An empty map tells that the command never came, unlike one whose parameters are all 0.
    return {};
}

int TelemetryScript::setModeCount() const
{
    return m_vehicle.count(MAVLINK_MSG_ID_SET_MODE);
}

QVariantMap TelemetryScript::lastSetMode() const
{
    const QList<FakeVehicle::Frame> frames = m_vehicle.framesOf(MAVLINK_MSG_ID_SET_MODE);
    if (frames.isEmpty())
        return {};
    const auto mode = frames.last().decode<mavlink_set_mode_t>();
    return {{QStringLiteral("customMode"), uint(mode.custom_mode)}, {QStringLiteral("baseMode"), mode.base_mode},
            {QStringLiteral("targetSystem"), mode.target_system}};
}

// All 18 channels in order, or an empty list when no override has arrived.
QVariantList TelemetryScript::lastRcOverride() const
{
    const QList<FakeVehicle::Frame> frames = m_vehicle.framesOf(MAVLINK_MSG_ID_RC_CHANNELS_OVERRIDE);
    if (frames.isEmpty())
        return {};
    const auto rc = frames.last().decode<mavlink_rc_channels_override_t>();
    const uint16_t chans[18] = {rc.chan1_raw,  rc.chan2_raw,  rc.chan3_raw,  rc.chan4_raw,  rc.chan5_raw,
                                rc.chan6_raw,  rc.chan7_raw,  rc.chan8_raw,  rc.chan9_raw,  rc.chan10_raw,
                                rc.chan11_raw, rc.chan12_raw, rc.chan13_raw, rc.chan14_raw, rc.chan15_raw,
                                rc.chan16_raw, rc.chan17_raw, rc.chan18_raw};
    QVariantList out;
    for (uint16_t c : chans)
        out.append(int(c));
    return out;
}

// Repeatable noise: the same index and size always give the same bytes, and a different index
// starts from a different seed.
QByteArray TelemetryScript::onboardLogBytes(int index, int size)
{
    QByteArray bytes(qMax(0, size), Qt::Uninitialized);
    quint32 x = 2166136261u ^ quint32(index + 1);
    for (char &c : bytes) {
        x = x * 1664525u + 1013904223u;
        // Takes the top byte, since the low bits of such a generator repeat quickly; the lowest
        // one merely alternates.
        c = char(x >> 24);
    }
    return bytes;
}

void TelemetryScript::setOnboardLogSizes(const QVariantList &sizes)
{
    QList<FakeVehicle::OnboardLog> logs;
    // Start times lie 3600 apart, so each log has its own: index 2 gets 1700007200.
    for (int i = 0; i < sizes.size(); ++i)
        logs.append({uint32_t(1700000000 + 3600 * i), onboardLogBytes(i, sizes.at(i).toInt())});
    m_vehicle.setOnboardLogs(logs);
}

bool TelemetryScript::fileMatchesOnboardLog(const QString &path, int index) const
{
    const QList<FakeVehicle::OnboardLog> logs = m_vehicle.onboardLogs();
    if (index < 0 || index >= logs.size())
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // Compares whole contents, so a file that is cut short or has extra bytes at the end does not
    // match.
    return file.readAll() == logs.at(index).data;
}
