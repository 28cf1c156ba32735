#include "fence/mavrally.h"

#include "app/mainwindowglobalcontext.h"
#include "link/mavlinkadapter.h"
#include "link/myserialport.h"
#include "mavlink.h"

#include <QDebug>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

// The class's own sequence counters; framing (MAVLink 1 or 2) and signing follow the link's channel.
mavlink_status_t s_rallyStatus[MAVLINK_COMM_NUM_BUFFERS];

template <typename Payload>
void sendFrame(uint32_t msgid, const Payload &payload, uint8_t minLen, uint8_t len, uint8_t crcExtra)
{
    // The link sets the station's system id (255) when it is created: obtain it first.
    MySerialPort *link = MySerialPort::getInstance();
    const uint8_t chan = link->getMavlinkChannel() % MAVLINK_COMM_NUM_BUFFERS;
    mavlink_status_t *status = &s_rallyStatus[chan];
    const mavlink_status_t *linkStatus = MySerialPort::linkChannelStatus(chan);
    status->flags = (status->flags & ~MAVLINK_STATUS_FLAG_OUT_MAVLINK1)
                    | (linkStatus->flags & MAVLINK_STATUS_FLAG_OUT_MAVLINK1);
    status->signing = linkStatus->signing;
    status->signing_streams = linkStatus->signing_streams;

    mavlink_message_t msg;
    std::memset(&msg, 0, sizeof(msg));
    std::memcpy(_MAV_PAYLOAD_NON_CONST(&msg), &payload, len);
    msg.msgid = msgid;
    mavlink_finalize_message_buffer(&msg, MySerialPort::mavlinkSystemId(), link->getComponentId(), status, minLen,
                                    len, crcExtra);
    uint8_t buffer[MAVLINK_MAX_PACKET_LEN];
    const uint16_t n = mavlink_msg_to_send_buffer(buffer, &msg);
    link->writeBytes(reinterpret_cast<const char *>(buffer), n);
}

#define RALLY_SEND(NAME, payload)                                                                  \
    sendFrame(MAVLINK_MSG_ID_##NAME, payload, MAVLINK_MSG_ID_##NAME##_MIN_LEN,                     \
              MAVLINK_MSG_ID_##NAME##_LEN, MAVLINK_MSG_ID_##NAME##_CRC)

constexpr uint16_t kCmdNavRallyPoint = 5100;

} // namespace

MavRally::MavRally(QObject *parent) : QObject(parent) {}

MavRally *MavRally::getInstance()
{
    static MavRally *instance = new MavRally();
    return instance;
}

int32_t MavRally::scaledDegrees(double degrees)
{
    const double scaled = std::trunc(degrees * 10000000.0);
    if (std::isnan(scaled))
        return 0;
    if (scaled <= double(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    if (scaled >= double(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(scaled);
}

void MavRally::clearRallyMission()
{
    mavlink_mission_clear_all_t clear;
    std::memset(&clear, 0, sizeof(clear));
    clear.target_system = 1;
    clear.target_component = 1;
    clear.mission_type = MAV_MISSION_TYPE_RALLY;
    RALLY_SEND(MISSION_CLEAR_ALL, clear);
}

void MavRally::sendRP()
{
    RallyPointModule &rally = MainWindowGlobalContext::getInstance()->m_rallyPoint;
    const QList<RallyPointData> rows = rally.getRallyPointListData();
    for (int i = 0; i < rows.size(); ++i) {
        const RallyPointData &row = rows.at(i);
        mavlink_mission_item_int_t item;
        std::memset(&item, 0, sizeof(item));
        item.target_system = 1;
        item.target_component = 0;
        item.seq = static_cast<uint16_t>(i);
        item.frame = MAV_FRAME_GLOBAL_RELATIVE_ALT;
        item.command = kCmdNavRallyPoint;
        item.current = 1;
        item.autocontinue = 0;
        item.x = scaledDegrees(row.getLatitude().toDouble());
        item.y = scaledDegrees(row.getLongitude().toDouble());
        item.z = static_cast<float>(row.getAltitude().toDouble());
        item.mission_type = MAV_MISSION_TYPE_RALLY;
        RALLY_SEND(MISSION_ITEM_INT, item);
    }
}

void MavRally::sendRallyCount()
{
    const int count = MainWindowGlobalContext::getInstance()->m_rallyPoint.getRallyCount();
    qDebug() << "Called from sendRP list count=" << count;
    MavlinkAdapter::getInstance()->sendMavlinkMessage(QStringLiteral("RALLY_TOTAL"), float(count), 0);
    mavlink_mission_count_t missionCount;
    std::memset(&missionCount, 0, sizeof(missionCount));
    missionCount.count = static_cast<uint16_t>(count);
    missionCount.target_system = 1;
    missionCount.target_component = 0;
    missionCount.mission_type = MAV_MISSION_TYPE_RALLY;
    RALLY_SEND(MISSION_COUNT, missionCount);
    sendRP();
}
