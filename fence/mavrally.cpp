/*
 * Sends the rally points to the vehicle as a MAVLink mission of the rally type. sendRallyCount is
 * the full upload: it announces the number of points and then calls sendRP, which sends one item
 * per row straight after it. clearRallyMission asks the vehicle to drop its rally list. The frames
 * pass through sendRally, which numbers them from this code's own sequence table but takes framing
 * and signing from the link.
 */
#include "fence/mavrally.h"

#include "base/clampedint.h"
#include "base/stationunits.h"
#include "base/units.h"
#include "fence/planmodels.h"
#include "fence/rallypointmodule.h"
#include "link/mavlinkadapter.h"
#include "link/mavlinksend.h"
#include "link/myserialport.h"

#include <QDebug>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

// The class's own sequence counters. Unlike most senders the rally frames follow the link's
// framing: MAVLink 1 while the vehicle speaks 1, and the link's signing when it has any.
MavlinkSequenceTable s_rallyTable;

mavlink_status_t *rallyRecord()
{
    MySerialPort *link = MySerialPort::getInstance();
    mavlink_status_t *status = s_rallyTable.linkChannel();
    const mavlink_status_t *linkStatus = MySerialPort::linkChannelStatus(link->getMavlinkChannel());
    // Only the MAVLink 1 output bit is replaced: it is cleared first, then set again if the link
    // has it. Without the clearing, a link that moved on to MAVLink 2 would leave the rally frames
    // at version 1.
    status->flags = (status->flags & ~MAVLINK_STATUS_FLAG_OUT_MAVLINK1)
                    | (linkStatus->flags & MAVLINK_STATUS_FLAG_OUT_MAVLINK1);
    // Both are pointers, so the rally frames share the link's signing state, including its running
    // timestamp, instead of working on a copy.
    status->signing = linkStatus->signing;
    status->signing_streams = linkStatus->signing_streams;
    return status;
}

template <typename Payload>
void sendRally(MavlinkEncodeFunction<Payload> encode, const Payload &payload)
{
    // The record is refreshed for each frame, so a change of the link's framing applies from the
    // next one.
    mavlinkSend(encode, rallyRecord(), MySerialPort::getInstance()->getComponentId(), payload);
}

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
    return degreesE7(degrees);
}

void MavRally::clearRallyMission()
{
    mavlink_mission_clear_all_t clear;
    std::memset(&clear, 0, sizeof(clear));
    clear.target_system = kVehicleSystemId;
    clear.target_component = kVehicleComponentId;
    // The zero left by memset would mean the main flight mission, and the vehicle would be asked
    // to clear its waypoints instead.
    clear.mission_type = MAV_MISSION_TYPE_RALLY;
    sendRally(mavlink_msg_mission_clear_all_encode_status, clear);
}

void MavRally::sendRP()
{
    RallyPointModule &rally = PlanModels::current()->rallyPoint();
    const QList<RallyPointData> rows = rally.getRallyPointListData();
    for (int i = 0; i < rows.size(); ++i) {
        const RallyPointData &row = rows.at(i);
        mavlink_mission_item_int_t item;
        std::memset(&item, 0, sizeof(item));
        item.target_system = kVehicleSystemId;
        item.target_component = 0;
        // Sequence numbers start at 0, so three rows go out as 0, 1 and 2.
        item.seq = static_cast<uint16_t>(i);
        // In this frame the altitude counts from home, not from sea level.
        item.frame = MAV_FRAME_GLOBAL_RELATIVE_ALT;
        item.command = kCmdNavRallyPoint;
        item.current = 1;
        item.autocontinue = 0;
        // The item takes whole numbers of 1e-7 degree: 47.5 becomes 475000000. Even 180 degrees,
        // 1800000000, fits in 32 signed bits.
        item.x = scaledDegrees(row.getLatitude().toDouble());
        item.y = scaledDegrees(row.getLongitude().toDouble());
        // Rally rows hold the altitude as entered; the vehicle takes metres.
        const int unit = StationUnits::current()->getDistanceUnit();
        item.z = static_cast<float>(Units::distanceToMeters(row.getAltitude().toDouble(), unit));
        item.mission_type = MAV_MISSION_TYPE_RALLY;
        sendRally(mavlink_msg_mission_item_int_encode_status, item);
    }
}

void MavRally::sendRallyCount()
{
    const int count = PlanModels::current()->rallyPoint().getRallyCount();
    qDebug() << "Called from sendRP list count=" << count;
    MavlinkAdapter::getInstance()->sendMavlinkMessage(QStringLiteral("RALLY_TOTAL"), float(count), 0);
    mavlink_mission_count_t missionCount;
    std::memset(&missionCount, 0, sizeof(missionCount));
    missionCount.count = static_cast<uint16_t>(count);
    missionCount.target_system = kVehicleSystemId;
    missionCount.target_component = 0;
    missionCount.mission_type = MAV_MISSION_TYPE_RALLY;
    // The count has to go first, because it opens the upload and tells the vehicle how many items
    // to expect. With no rally points the items that follow are simply none.
    sendRally(mavlink_msg_mission_count_encode_status, missionCount);
    sendRP();
}
