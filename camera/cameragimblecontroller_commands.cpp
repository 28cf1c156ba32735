// The gimbal and camera commands: mount control (the joystick's and the steps from the reported
// attitude) and the one-shot camera trigger.

#include "camera/cameragimblecontroller.h"

#include "link/mavlinksend.h"

#include <QDebug>
#include <cmath>

namespace {

// This family frames on its own record of channel 0 and as component 0, whatever channel the link uses.
MavlinkSequenceTable s_commandTable;

void sendCommand(const mavlink_command_long_t &command)
{
    mavlinkSend(mavlink_msg_command_long_encode_status, s_commandTable.channel(0), 0, command);
}

} // namespace

void CameraGimbleController::gimbalControlValue(double pitch, double yaw)
{
    if (!std::isfinite(pitch) || !std::isfinite(yaw) || pitch < -90.0 || pitch > 35.0 || yaw < -180.0
        || yaw > 180.0) {
        qDebug() << "CameraGimbleController: gimbal angles refused" << pitch << yaw;
        return;
    }
    const float pitchCenti = static_cast<float>(pitch * 100.0);
    const float yawCenti = static_cast<float>(yaw * 100.0);
    sendCommand(mavlinkCommandLong(MAV_CMD_DO_MOUNT_CONTROL,
                                   {pitchCenti, 0.0f, yawCenti, 0.0f, 0.0f, 0.0f,
                                    float(MAV_MOUNT_MODE_MAVLINK_TARGETING)}));
    qDebug() << "Gimbal Control";
}

void CameraGimbleController::sendCameraTriggNowMsg()
{
    sendCommand(mavlinkCommandLong(MAV_CMD_DO_DIGICAM_CONTROL, {0.0f, 0.0f, 0.0f, 0.0f, 1.0f}));
    qDebug() << "Camera capture";
}

void CameraGimbleController::gimbalPitchStep(int direction)
{
    if (!m_gimbalDataReceived)
        return;
    gimbalControlValue(double(m_gimbalPitch + float(direction)), double(m_gimbalYaw));
}

void CameraGimbleController::gimbalYawStep(int direction)
{
    if (!m_gimbalDataReceived)
        return;
    gimbalControlValue(double(m_gimbalPitch), double(m_gimbalYaw + float(direction)));
}

void CameraGimbleController::centerGimbal()
{
    if (!m_gimbalDataReceived)
        return;
    gimbalControlValue(0.0, 0.0);
}
