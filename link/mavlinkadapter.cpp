#include "link/mavlinkadapter.h"

#include "link/myserialport.h"
#include "mavlink.h"

#include <QByteArray>
#include <QDebug>
#include <cmath>
#include <cstring>

namespace {

// The adapter's own channel-status table: its sequence counters are independent of every other
// sender's, and no record ever carries the MAVLink 1 flag, so every frame is MAVLink 2.
mavlink_status_t s_adapterStatus[MAVLINK_COMM_NUM_BUFFERS];

constexpr uint8_t kStationComponentId = 190;
constexpr int kMissionAckRecord = 1; // MISSION_ACK and the sprayer command count their own sequence

template <typename Payload>
qint64 sendFrame(uint32_t msgid, const Payload &payload, uint8_t minLen, uint8_t len, uint8_t crcExtra,
               uint8_t componentId, int record)
{
    // The link sets the station's system id (255) when it is created: obtain it first.
    MySerialPort *link = MySerialPort::getInstance();
    mavlink_message_t msg;
    std::memset(&msg, 0, sizeof(msg));
    std::memcpy(_MAV_PAYLOAD_NON_CONST(&msg), &payload, len);
    msg.msgid = msgid;
    mavlink_finalize_message_buffer(&msg, MySerialPort::mavlinkSystemId(), componentId,
                                    &s_adapterStatus[record], minLen, len, crcExtra);
    uint8_t buffer[MAVLINK_MAX_PACKET_LEN];
    const uint16_t n = mavlink_msg_to_send_buffer(buffer, &msg);
    return link->writeBytes(reinterpret_cast<const char *>(buffer), n);
}

#define VANTREL_SEND(NAME, payload, comp, record)                                           \
    sendFrame(MAVLINK_MSG_ID_##NAME, payload, MAVLINK_MSG_ID_##NAME##_MIN_LEN,                    \
              MAVLINK_MSG_ID_##NAME##_LEN, MAVLINK_MSG_ID_##NAME##_CRC, comp, record)

void sendCommandLong(uint16_t command, float param1, float param2, uint8_t confirmation,
                     uint8_t componentId, int record)
{
    mavlink_command_long_t cmd;
    std::memset(&cmd, 0, sizeof(cmd));
    cmd.command = command;
    cmd.param1 = param1;
    cmd.param2 = param2;
    cmd.target_system = 1;
    cmd.target_component = 1;
    cmd.confirmation = confirmation;
    VANTREL_SEND(COMMAND_LONG, cmd, componentId, record);
}

// Axis value x 1000, truncated toward zero; out-of-range inputs saturate instead of overflowing.
int16_t axisValue(float value)
{
    const float scaled = std::trunc(value * 1000.0f);
    if (std::isnan(scaled))
        return 0;
    if (scaled < -32768.0f)
        return -32768;
    return scaled > 32767.0f ? int16_t(32767) : static_cast<int16_t>(scaled);
}

} // namespace

MavlinkAdapter::MavlinkAdapter(QObject *parent) : QObject(parent) {}

MavlinkAdapter *MavlinkAdapter::getInstance()
{
    static MavlinkAdapter *instance = new MavlinkAdapter();
    return instance;
}

void MavlinkAdapter::sendMavlinkMessage(QString paramName, float value, uint8_t paramType)
{
    mavlink_param_set_t set;
    std::memset(&set, 0, sizeof(set));
    set.param_value = value;
    set.target_system = 0;
    set.target_component = 0;
    const QByteArray id = paramName.toUtf8();
    // A 16-byte name fills the field without a terminator; longer names are cut.
    std::memcpy(set.param_id, id.constData(), std::min<int>(id.size(), 16));
    set.param_type = paramType;
    VANTREL_SEND(PARAM_SET, set, kStationComponentId, 0);
}

void MavlinkAdapter::refreshParameters()
{
    qDebug() << "Refresh parameter send";
    mavlink_param_request_list_t req;
    std::memset(&req, 0, sizeof(req));
    req.target_system = 1;
    req.target_component = 0;
    VANTREL_SEND(PARAM_REQUEST_LIST, req, kStationComponentId, 0);
    m_paramDownloadFlag = true;
}

void MavlinkAdapter::restoreParameters()
{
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
    if (!link->isLinkOpen())
        return;
    mavlink_manual_control_t mc;
    std::memset(&mc, 0, sizeof(mc));
    mc.x = axisValue(pitch);
    mc.y = axisValue(roll);
    mc.z = axisValue(thrust);
    mc.r = axisValue(yaw);
    mc.buttons = buttons;
    mc.target = 1;

    const qint64 ret = VANTREL_SEND(MANUAL_CONTROL, mc, 1, 0);
    qDebug() << "RC manual ret : " << ret;
}

void MavlinkAdapter::setRCPWMChannelValueFromSlider(uint16_t *channels)
{
    if (!channels)
        return;
    mavlink_rc_channels_override_t rc;
    std::memset(&rc, 0, sizeof(rc));
    rc.chan1_raw = channels[0];
    rc.chan2_raw = channels[1];
    rc.chan3_raw = channels[2];
    rc.chan4_raw = channels[3];
    rc.chan5_raw = channels[4];
    rc.chan6_raw = channels[5];
    rc.chan7_raw = channels[6];
    rc.chan8_raw = channels[7];
    rc.chan9_raw = channels[8];
    rc.chan10_raw = channels[9];
    rc.chan11_raw = channels[10];
    rc.chan12_raw = channels[11];
    rc.chan13_raw = channels[12];
    rc.chan14_raw = channels[13];
    rc.chan15_raw = channels[14];
    rc.chan16_raw = channels[15];
    rc.chan17_raw = channels[16];
    rc.chan18_raw = channels[17];
    rc.target_system = 1;
    rc.target_component = 0;
    VANTREL_SEND(RC_CHANNELS_OVERRIDE, rc, 0, 0);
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
    ack.target_system = 1;
    ack.target_component = 1;
    ack.type = MAV_MISSION_ACCEPTED;
    ack.mission_type = 0;
    VANTREL_SEND(MISSION_ACK, ack, 0, kMissionAckRecord);
}

void MavlinkAdapter::clearGeoFenceAll()
{
    mavlink_mission_clear_all_t clear;
    std::memset(&clear, 0, sizeof(clear));
    clear.target_system = 1;
    clear.target_component = 1;
    clear.mission_type = MAV_MISSION_TYPE_FENCE;
    VANTREL_SEND(MISSION_CLEAR_ALL, clear, kStationComponentId, 0);
}
