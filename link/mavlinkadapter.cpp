/*
 * Turns the station's requests into MAVLink messages: the methods fill a message struct, or have a
 * helper build it, and pass it to mavlinkSend on a record of one file-wide sequence table. Nothing
 * here waits for the vehicle's answer. A full parameter download loops back instead:
 * refreshParameters asks for the list and starts ParameterDownload, whose signals return here as
 * further requests or as a failure passed on to MySerialPort. The constructor also readies the
 * timers, clock and round-trip limits of mission transfers.
 */
#include "link/mavlinkadapter.h"

#include "link/mavlinksend.h"
#include "link/myserialport.h"
#include "mavlink.h"

#include <QByteArray>
#include <QDebug>
#include <cstring>

namespace {

// The adapter's own sequence table: its counters are independent of every other sender's. Record 0
// counts most messages; MISSION_ACK and the sprayer command count on record 1.
MavlinkSequenceTable s_adapterTable;

constexpr int kMissionAckRecord = 1;

// Carries just two command parameters; the rest is left to mavlinkCommandLong. The record picks
// the sequence counter, not the receiver.
void sendCommandLong(uint16_t command, float param1, float param2, uint8_t confirmation,
                     uint8_t componentId, int record)
{
    mavlinkSend(mavlink_msg_command_long_encode_status, s_adapterTable.channel(record), componentId,
                mavlinkCommandLong(command, {param1, param2}, confirmation));
}

} // namespace

// Gives class code outside this file the same counters. The table belongs to the file, not to an
// object, so a second adapter would continue the same sequence.
MavlinkSequenceTable &MavlinkAdapter::sequenceTable()
{
    return s_adapterTable;
}

MavlinkAdapter::MavlinkAdapter(QObject *parent) : QObject(parent)
{
    // One start gives at most one time-out, so a transfer that goes on waiting has to start its
    // timer again.
    m_uploadTimer.setSingleShot(true);
    m_downloadTimer.setSingleShot(true);
    // Time-outs of a few tens of milliseconds on a fast link: a coarse timer would stretch them.
    m_uploadTimer.setTimerType(Qt::PreciseTimer);
    m_downloadTimer.setTimerType(Qt::PreciseTimer);
    m_missionRoundTrip.setLimits(missionRoundTripLimits());
    // Started once here because the elapsed time of a QElapsedTimer means nothing before start().
    m_missionClock.start();
    connect(&m_uploadTimer, &QTimer::timeout, this, &MavlinkAdapter::uploadTimeout);
    connect(&m_downloadTimer, &QTimer::timeout, this, &MavlinkAdapter::downloadTimeout);
    // ParameterDownload sends nothing through the adapter directly. Its list signal goes to
    // requestParameterList, not refreshParameters, which would start the download over.
    connect(&m_paramDownload, &ParameterDownload::listRequested, this, &MavlinkAdapter::requestParameterList);
    connect(&m_paramDownload, &ParameterDownload::readRequested, this, &MavlinkAdapter::requestParameter);
    connect(&m_paramDownload, &ParameterDownload::failed, this, &MavlinkAdapter::parameterDownloadFailed);
}

// Created on the first call and not deleted here. As a QObject with timers it belongs to the
// thread of that first caller, whose event loop has to run for the time-outs to fire.
MavlinkAdapter *MavlinkAdapter::getInstance()
{
    static MavlinkAdapter *instance = new MavlinkAdapter();
    return instance;
}

void MavlinkAdapter::sendMavlinkMessage(QString paramName, float value, uint8_t paramType)
{
    mavlink_param_set_t set;
    // Zeroing first matters for the name: FENCE_TOTAL copies 11 bytes and the 5 left stay zero,
    // which ends the string.
    std::memset(&set, 0, sizeof(set));
    set.param_value = value;
    set.target_system = 0;
    set.target_component = 0;
    const QByteArray id = paramName.toUtf8();
    // A 16-byte name fills the field without a terminator; longer names are cut.
    std::memcpy(set.param_id, id.constData(), std::min<int>(id.size(), 16));
    set.param_type = paramType;
    mavlinkSend(mavlink_msg_param_set_encode_status, s_adapterTable.channel(0), kStationComponentId, set);
}

void MavlinkAdapter::refreshParameters()
{
    qDebug() << "Refresh parameter send";
    requestParameterList();
    m_paramDownloadFlag = true;
    m_paramDownload.start();
}

void MavlinkAdapter::requestParameterList()
{
    mavlink_param_request_list_t req;
    std::memset(&req, 0, sizeof(req));
    req.target_system = kVehicleSystemId;
    req.target_component = 0;
    mavlinkSend(mavlink_msg_param_request_list_encode_status, s_adapterTable.channel(0), kStationComponentId,
                req);
}

void MavlinkAdapter::requestParameter(int index)
{
    // The field is a signed 16-bit number, so 32767 is the highest index that fits; 32768 would
    // turn negative. A negative index must not go out either, as MAVLink takes -1 to mean lookup
    // by name, and the name is empty here.
    if (index < 0 || index > 0x7FFF) {
        qDebug() << "MavlinkAdapter: parameter index" << index << "out of range";
        return;
    }
    mavlink_param_request_read_t req;
    std::memset(&req, 0, sizeof(req));
    req.target_system = kVehicleSystemId;
    req.target_component = 1;
    req.param_index = int16_t(index); // by index: the name stays empty
    mavlinkSend(mavlink_msg_param_request_read_encode_status, s_adapterTable.channel(0), kStationComponentId,
                req);
}

void MavlinkAdapter::setParamDownloadFlag(bool flag)
{
    m_paramDownloadFlag = flag;
    // Setting the flag to true does not start a download; only refreshParameters does that.
    if (!flag)
        m_paramDownload.stop();
}

void MavlinkAdapter::parameterDownloadFailed(const QString &message)
{
    // Cleared before the signal, so a directly connected slot already sees the download as over.
    m_paramDownloadFlag = false;
    emit MySerialPort::getInstance()->paramDownloadFailed(message);
}

void MavlinkAdapter::restoreParameters()
{
    // Storage action 2 asks the vehicle to reset its parameters to their defaults; no values kept
    // by the station are written back.
    sendCommandLong(MAV_CMD_PREFLIGHT_STORAGE, 2.0f, -1.0f, 1, kStationComponentId, 0);
    qDebug() << "RestoreParameters";
}

void MavlinkAdapter::requestHomePosition()
{
    sendCommandLong(MAV_CMD_GET_HOME_POSITION, 0.0f, 0.0f, 1, kStationComponentId, 0);
}

void MavlinkAdapter::setHomePosition(float lat, float lng, float altitude, int setCurrentLoc)
{
    // Kept for the QML pages that call it; setting home from the station is not offered.
    Q_UNUSED(lat)
    Q_UNUSED(lng)
    Q_UNUSED(altitude)
    Q_UNUSED(setCurrentLoc)
}

void MavlinkAdapter::sendDoSprayerCommand(int sprayTrigg)
{
    sendCommandLong(MAV_CMD_DO_SPRAYER, static_cast<float>(sprayTrigg), 0.0f, 0, 0, kMissionAckRecord);
    qDebug() << "Sending MAV_CMD_DO_SPRAYER Commmand To vehicle : " << sprayTrigg;
}

void MavlinkAdapter::sendJoystickDataThreadSafe(float roll, float pitch, float yaw, float thrust,
                                                ushort buttons)
{
    MySerialPort *link = MySerialPort::getInstance();
    // With the link closed the stick sample is dropped, not kept for later.
    if (!link->isLinkOpen())
        return;
    const qint64 ret = mavlinkSend(mavlink_msg_manual_control_encode_status, s_adapterTable.channel(0), 1,
                                   mavlinkManualControl(roll, pitch, yaw, thrust, buttons));
    qDebug() << "RC manual ret : " << ret;
}

void MavlinkAdapter::setRCPWMChannelValueFromSlider(uint16_t *channels)
{
    if (!channels)
        return;
    const mavlink_rc_channels_override_t rc = mavlinkRcOverride(channels, 1, 0);
    mavlinkSend(mavlink_msg_rc_channels_override_encode_status, s_adapterTable.channel(0), 0, rc);
    qDebug() << "Publish RC data ---- ";
}

void MavlinkAdapter::setLatestCommandCount(QString commandString)
{
    if (!commandString.contains(QLatin1Char('#')))
        return;
    const QStringList parts = commandString.split(QLatin1Char('#'));
    // Only the count is kept: the text itself is never read again, so nothing grows per message.
    m_latestCommandCount = parts.last().toInt();
}

void MavlinkAdapter::sendMissionAck()
{
    mavlink_mission_ack_t ack;
    std::memset(&ack, 0, sizeof(ack));
    ack.target_system = kVehicleSystemId;
    ack.target_component = 1;
    ack.type = MAV_MISSION_ACCEPTED;
    ack.mission_type = 0;
    mavlinkSend(mavlink_msg_mission_ack_encode_status, s_adapterTable.channel(kMissionAckRecord), 0, ack);
}

void MavlinkAdapter::clearAll(uint8_t missionType)
{
    mavlink_mission_clear_all_t clear;
    std::memset(&clear, 0, sizeof(clear));
    clear.target_system = kVehicleSystemId;
    clear.target_component = 1;
    // Only this field tells a fence from a mission. Left at zero it would mean the mission, so a
    // fence request would drop the flight plan.
    clear.mission_type = missionType;
    mavlinkSend(mavlink_msg_mission_clear_all_encode_status, s_adapterTable.channel(0), kStationComponentId, clear);
}

void MavlinkAdapter::clearGeoFenceAll()
{
    clearAll(MAV_MISSION_TYPE_FENCE);
}

void MavlinkAdapter::clearMissionAll()
{
    clearAll(MAV_MISSION_TYPE_MISSION);
}

bool MavlinkAdapter::writeGeoFence(QList<QGeoCoordinate> points, double rtlLat, double rtlLong)
{
    for (const QGeoCoordinate &c : points)
        qDebug() << "ListWriteTodevice : " << c;
    // 254 points plus the return point make 255 and pass; 255 points make 256 and are refused. The
    // check comes before the member is assigned, so a refusal leaves the previous fence list in
    // place.
    if (points.size() + 1 > kMaxFencePoints) {
        qDebug() << "MavlinkAdapter: fence of" << points.size() << "points refused, at most"
                 << kMaxFencePoints - 1 << "fit with the return point";
        return false;
    }
    m_fenceCordList = points;
    qDebug() << "sending geofence to ardupilot " << points.size();
    qDebug() << "GEofence RTL coord Lat " << rtlLat << ", Long" << rtlLong;
    QGeoCoordinate returnPoint;
    returnPoint.setLatitude(rtlLat);
    returnPoint.setLongitude(rtlLong);
    // The return point must take index 0, so the fence's own points move up by one: four points
    // give n = 5 and indexes 0 to 4, the last four being the fence.
    m_fenceCordList.prepend(returnPoint);
    const int n = m_fenceCordList.size();
    sendMavlinkMessage(QStringLiteral("FENCE_TOTAL"), float(n), 2);

    for (int i = 0; i < n; ++i) {
        const QGeoCoordinate &c = m_fenceCordList.at(i);
        mavlink_fence_point_t point;
        std::memset(&point, 0, sizeof(point));
        point.target_system = kVehicleSystemId;
        point.target_component = 0;
        point.idx = static_cast<uint8_t>(i);
        point.count = static_cast<uint8_t>(n);
        // The message holds degrees as floats. Between 64 and 128 degrees their step is about
        // 0.0000076, roughly 0.85 m on the equator, so the fence is no finer than that.
        point.lat = static_cast<float>(c.latitude());
        point.lng = static_cast<float>(c.longitude());
        mavlinkSend(mavlink_msg_fence_point_encode_status, s_adapterTable.channel(0), kStationComponentId, point);
        qDebug() << "Send geofene [" << i << "]Lat:" << c.latitude() << " Long:" << c.longitude();
    }
    // Asks for the points back only after all have been written, so no request goes out ahead of
    // its point.
    for (int i = 0; i < n; ++i) {
        mavlink_fence_fetch_point_t fetch;
        std::memset(&fetch, 0, sizeof(fetch));
        fetch.target_system = kVehicleSystemId;
        fetch.target_component = 0;
        fetch.idx = static_cast<uint8_t>(i);
        mavlinkSend(mavlink_msg_fence_fetch_point_encode_status, s_adapterTable.channel(0), kStationComponentId,
                    fetch);
    }
    // True means the size was accepted and the messages were passed to mavlinkSend. Its results
    // are not looked at, so this does not show that the vehicle took the fence.
    return true;
}
