// The vehicle's side of the mission protocol: item requests of an upload, the count and the items
// of a download, and the acknowledgement that ends an upload. Only the autopilot (1/1) is heard,
// and only while a transfer runs.

#include "base/planrows.h"
#include "base/stationunits.h"
#include "base/units.h"
#include "link/flightflyplanning.h"
#include "link/mavlinkadapter.h"
#include "link/myserialport.h"
#include "link/uiupdater.h"
#include "mavlink_rx/vehiclereports.h"

#include <QDebug>
#include <QGeoCoordinate>

namespace {

bool fromAutopilot(const mavlink_message_t &message)
{
    return message.sysid == kVehicleSystemId && message.compid == kVehicleComponentId;
}

} // namespace

void MySerialPort::handleMissionRequest(const mavlink_message_t &message)
{
    mavlink_msg_mission_request_int_decode(&message, &m_missionRequest);
    if (!fromAutopilot(message))
        return;
    // Fence and rally lists have senders of their own; a mission item is no answer to them.
    if (m_missionRequest.mission_type != MAV_MISSION_TYPE_MISSION) {
        qDebug() << "MySerialPort: item request for mission type" << m_missionRequest.mission_type << "ignored";
        return;
    }
    const int seq = int(m_missionRequest.seq);
    UIUpdater::getInstance()->setSequenceNumberOfMissionWaypoint(seq);
    emit handleMissionUploadItems(seq);
}

void MySerialPort::handleMissionCount(const mavlink_message_t &message)
{
    mavlink_msg_mission_count_decode(&message, &m_missionCount);
    if (!fromAutopilot(message) || m_missionCount.mission_type != MAV_MISSION_TYPE_MISSION)
        return;
    // An upload whose acceptance was lost reads the vehicle's count back.
    if (!m_missionDownloadRequested && MavlinkAdapter::getInstance()->uploadCheckAwaitsCount()) {
        MavlinkAdapter::getInstance()->uploadCountRead(int(m_missionCount.count));
        return;
    }
    if (!m_missionDownloadRequested)
        return;
    m_missionDownloadRequested = false;
    m_missionDownloadProgress = 0;
    m_downloadItemCount = int(m_missionCount.count);
    MavlinkAdapter *adapter = MavlinkAdapter::getInstance();
    adapter->setMissionCount(m_downloadItemCount);
    if (m_downloadItemCount > 0) {
        m_missionDownloadProgress = 1.0f;
        emit handleRequestNextWaypoint(0);
        return;
    }
    // An empty mission is a finished download.
    adapter->stopRequestMission();
    m_missionDownloadProgress = 1.0f;
    emit handleWaypointDownloadFinish();
}

void MySerialPort::handleMissionAck(const mavlink_message_t &message)
{
    mavlink_mission_ack_t ack;
    mavlink_msg_mission_ack_decode(&message, &ack);
    if (!fromAutopilot(message))
        return;
    MavlinkAdapter::getInstance()->missionAckReceived(ack.type, ack.mission_type);
}

void MySerialPort::handleMissionItemInt(const mavlink_message_t &message)
{
    mavlink_msg_mission_item_int_decode(&message, &m_missionItemInt);
    MavlinkAdapter *adapter = MavlinkAdapter::getInstance();
    const int seq = int(m_missionItemInt.seq);
    if (fromAutopilot(message) && m_missionItemInt.mission_type == MAV_MISSION_TYPE_MISSION
        && adapter->uploadCheckAwaitsItem(seq)) {
        adapter->uploadItemRead(m_missionItemInt);
        return;
    }
    // Only the item the download waits for: a repeated or stray item would add a wrong row.
    if (!fromAutopilot(message) || m_missionItemInt.mission_type != MAV_MISSION_TYPE_MISSION
        || adapter->awaitedMissionItem() != seq) {
        qDebug() << "MySerialPort: mission item" << seq << "ignored, awaited" << adapter->awaitedMissionItem();
        return;
    }

    if (seq != 0 && m_missionItemInt.command == MAV_CMD_NAV_WAYPOINT && m_missionItemInt.x != 0
        && m_missionItemInt.y != 0) {
        const QGeoCoordinate coord(double(m_missionItemInt.x) / 1e7, double(m_missionItemInt.y) / 1e7);
        const double altitudeMeters = double(m_missionItemInt.z);
        // The vehicle's altitude is metres whatever the display unit; the rows fly at the
        // vehicle's default speed, which the link reads in the display unit.
        const Units::Speed speedUnit = Units::speedUnitOf(StationUnits::current()->getSpeedUnit());
        WaypointData row;
        row.setPosition(coord);
        row.setSpeedMps(Units::speedToMetersPerSecond(Flightflyplanning::getInstance()->getDefaultSpeedToMission(),
                                                      speedUnit),
                        speedUnit);
        PlanRows *rows = PlanRows::current();
        if (row.setAltitudeMeters(altitudeMeters, Units::Meters) && rows->append(row))
            VehicleReports::current()->downloadedWaypointShown(coord, altitudeMeters, rows->count() == 1);
        else
            qDebug() << "MySerialPort: downloaded item" << seq << "outside the world left out";
    }
    m_missionDownloadProgress = float(seq) / float(m_downloadItemCount);
    if (seq == m_downloadItemCount - 1) {
        adapter->missionDownloadEnded();
        m_missionDownloadProgress = 1.0f;
        emit handleWaypointDownloadFinish();
        return;
    }
    emit handleRequestNextWaypoint(seq + 1);
}
