// Frame intake: the byte loop over the MAVLink parser, the one-way switch of the link's own
// framing to MAVLink 2, and the dispatch to one handler per message id.

#include "link/myserialport.h"
#include "link/linklogging.h"

#include <QDebug>
#include <QTimer>

namespace {

// Receive buffer of the link's channel 0; it lives for the whole process so that a frame split over
// several chunks is completed by a later call.
mavlink_message_t &linkReceiveBuffer()
{
    static mavlink_message_t buffer{};
    return buffer;
}

} // namespace

void MySerialPort::readData(QByteArray mdata)
{
    mavlink_message_t message;
    // The library's parser on the link's own channel status (shared with its senders) rather than the
    // per-file table mavlink_parse_char would pick; its restart after a bad frame is the library's too.
    mavlink_status_t *status = linkChannelStatus(MAVLINK_COMM_0);
    mavlink_message_t *rxBuffer = &linkReceiveBuffer();
    const uint8_t *bytes = reinterpret_cast<const uint8_t *>(mdata.constData());
    const int size = mdata.size();
    for (int i = 0; i < size; ++i) {
        if (mavlink_parse_char_buffer(rxBuffer, status, bytes[i], &message, nullptr) != MAVLINK_FRAMING_OK)
            continue;
        checkProtocolVersion();
        dispatchMessage(message);
    }
}

void MySerialPort::checkProtocolVersion()
{
    if (m_versionChecked)
        return;
    // Set before the test: one check per opening, whatever its outcome.
    m_versionChecked = true;
    mavlink_status_t *status = linkChannelStatus(m_mavlinkChannel);
    const bool inMavlink1 = status->flags & MAVLINK_STATUS_FLAG_IN_MAVLINK1;
    const bool outMavlink1 = status->flags & MAVLINK_STATUS_FLAG_OUT_MAVLINK1;
    if (inMavlink1 || !outMavlink1)
        return;
    qCDebug(lcReceive) << "Switching outbound to mavlink 2.0 due to incoming mavlink 2.0 packet:"
             << static_cast<void *>(status) << int(m_mavlinkChannel) << int(status->flags);
    status->flags &= ~MAVLINK_STATUS_FLAG_OUT_MAVLINK1;
    m_mavlinkProtocolVersion = 200;
    if (serialPortIsOpenFlag)
        sendHeartbeat();
}

void MySerialPort::dispatchMessage(const mavlink_message_t &message)
{
    // Any good frame of the vehicle shows the link carries data, whatever its message: on a lossy
    // radio a parameter or mission transfer can go seconds without a heartbeat getting through.
    if (message.sysid == kVehicleSystemId && m_disconnectTimer)
        m_disconnectTimer->start();

    // HEARTBEAT applies its own system 1 / component 1 filter.
    if (message.msgid == MAVLINK_MSG_ID_HEARTBEAT) {
        handleHeartbeat(message);
        return;
    }
    // Only the supervised vehicle drives the station's state.
    if (message.sysid != kVehicleSystemId)
        return;

    switch (message.msgid) {
    case MAVLINK_MSG_ID_SYS_STATUS:
        handleSysStatus(message);
        break;
    case MAVLINK_MSG_ID_SET_MODE:
        handleSetMode(message);
        break;
    case MAVLINK_MSG_ID_PARAM_VALUE:
        handleParamValue(message);
        break;
    case MAVLINK_MSG_ID_PARAM_SET:
        handleParamSet(message);
        break;
    case MAVLINK_MSG_ID_GPS_RAW_INT:
        handleGpsRawInt(message);
        break;
    case MAVLINK_MSG_ID_SCALED_IMU:
        handleScaledImu(message);
        break;
    case MAVLINK_MSG_ID_RAW_IMU:
        handleRawImu(message);
        break;
    case MAVLINK_MSG_ID_ATTITUDE:
        handleAttitude(message);
        break;
    case MAVLINK_MSG_ID_LOCAL_POSITION_NED:
        handleLocalPositionNed(message);
        break;
    case MAVLINK_MSG_ID_GLOBAL_POSITION_INT:
        handleGlobalPositionInt(message);
        break;
    case MAVLINK_MSG_ID_SERVO_OUTPUT_RAW:
        handleServoOutputRaw(message);
        break;
    case MAVLINK_MSG_ID_MISSION_REQUEST:
    case MAVLINK_MSG_ID_MISSION_REQUEST_INT:
        handleMissionRequest(message);
        break;
    case MAVLINK_MSG_ID_MISSION_COUNT:
        handleMissionCount(message);
        break;
    case MAVLINK_MSG_ID_MISSION_ACK:
        handleMissionAck(message);
        break;
    case MAVLINK_MSG_ID_RC_CHANNELS:
        handleRcChannels(message);
        break;
    case MAVLINK_MSG_ID_MISSION_ITEM_INT:
        handleMissionItemInt(message);
        break;
    case MAVLINK_MSG_ID_VFR_HUD:
        handleVfrHud(message);
        break;
    case MAVLINK_MSG_ID_COMMAND_ACK:
        handleCommandAck(message);
        break;
    case MAVLINK_MSG_ID_FILE_TRANSFER_PROTOCOL:
        handleFileTransferProtocol(message);
        break;
    case MAVLINK_MSG_ID_SCALED_IMU2:
        handleScaledImu2(message);
        break;
    case MAVLINK_MSG_ID_LOG_ENTRY:
        handleLogEntry(message);
        break;
    case MAVLINK_MSG_ID_LOG_DATA:
        handleLogData(message);
        break;
    case MAVLINK_MSG_ID_SCALED_IMU3:
        handleScaledImu3(message);
        break;
    case MAVLINK_MSG_ID_BATTERY_STATUS:
        handleBatteryStatus(message);
        break;
    case MAVLINK_MSG_ID_AUTOPILOT_VERSION:
        handleAutopilotVersion(message);
        break;
    case MAVLINK_MSG_ID_FENCE_FETCH_POINT:
        handleFenceFetchPoint(message);
        break;
    case MAVLINK_MSG_ID_CAMERA_FEEDBACK:
        handleCameraFeedback(message);
        break;
    case MAVLINK_MSG_ID_MAG_CAL_PROGRESS:
        handleMagCalProgress(message);
        break;
    case MAVLINK_MSG_ID_NPNT_KEY_TRANSFER:
        handleNpntKey(message);
        break;
    case MAVLINK_MSG_ID_NPNT_COMMAND_TRANSFER:
        handleNpntCommand(message);
        break;
    case MAVLINK_MSG_ID_NPNT_COMMAND_ACK_TRANSFER:
        handleNpntCommandAck(message);
        break;
    case MAVLINK_MSG_ID_VIBRATION:
        handleVibration(message);
        break;
    case MAVLINK_MSG_ID_HOME_POSITION:
        handleHomePosition(message);
        break;
    case MAVLINK_MSG_ID_STATUSTEXT:
        handleStatusText(message);
        break;
    case MAVLINK_MSG_ID_MOUNT_ORIENTATION:
        handleMountOrientation(message);
        break;
    default:
        // Parsed and dropped.
        break;
    }
}
