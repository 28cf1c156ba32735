/*
 * Turns each call into one message to the vehicle and returns without waiting for a reply.
 * Commands go through sendCommand, which frames them for the link in use; most parameter writes go
 * through sendCameraSetting, and the trigger distance reset goes through the parameter store
 * instead. No camera state is kept, so the methods depend on no order of calls. Only the distance
 * reset first asks whether the serial port is open.
 */
#include "camera/cameratriggercontroller.h"

#include "link/mavlinkadapter.h"
#include "link/mavlinksend.h"
#include "link/myserialport.h"

#include <QDebug>

namespace {

// Shared by every instance, so consecutive commands from any of them carry consecutive sequences.
MavlinkSequenceTable s_commandTable;

// The fixed location both point-camera commands carry.
constexpr float kPointLatitude = 20.0f;
constexpr float kPointLongitude = 73.0f;
constexpr float kPointAltitude = 3.0f;

// The channel and the component id are read from the link on each call, so a change there takes
// effect with the next command. The sequence comes from the table's entry for that channel.
void sendCommand(uint16_t command, std::initializer_list<float> params, uint8_t confirmation)
{
    MySerialPort *link = MySerialPort::getInstance();
    const mavlink_command_long_t record = mavlinkCommandLong(command, params, confirmation);
    mavlinkSend(mavlink_msg_command_long_encode_status, s_commandTable.channel(link->getMavlinkChannel()),
                link->getComponentId(), record);
}

// Sends to the vehicle only and leaves m_parameters alone. The 2 is the INT8 type code, while the
// value itself is passed as a float.
void sendCameraSetting(const char *name, float value)
{
    qDebug() << "sending camera settings to ardupilot";
    MavlinkAdapter::getInstance()->sendMavlinkMessage(QString::fromLatin1(name), value, 2);
}

} // namespace

CameraTriggerController::CameraTriggerController(QObject *parent)
    : QObject(parent)
{
}

void CameraTriggerController::sendCameraStartImageCap()
{
    // The third parameter, 0, sets no limit on the number of images, so capture goes on until
    // sendCameraStopImageCap. The fourth is the sequence number of the capture.
    sendCommand(MAV_CMD_IMAGE_START_CAPTURE, {0.0f, 0.0f, 0.0f, 1.0f}, 1);
    qDebug() << "Camera started capturing image";
}

void CameraTriggerController::sendCameraStopImageCap()
{
    sendCommand(MAV_CMD_IMAGE_STOP_CAPTURE, {}, 1);
    qDebug() << "stopped capturing the image";
}

void CameraTriggerController::sendCameraTrigger()
{
    // The 1 enables triggering; it is not a request for a single picture, which is what
    // sendCameraTriggNowMsg sends.
    sendCommand(MAV_CMD_DO_TRIGGER_CONTROL, {1.0f}, 1);
    qDebug() << "Camera is triggered";
}

void CameraTriggerController::sendCameraCaptureStatusRequest()
{
    sendCommand(MAV_CMD_REQUEST_CAMERA_CAPTURE_STATUS, {1.0f}, 1);
    qDebug() << "camera capture status message request sent ";
}

void CameraTriggerController::sendCameraStartVideoCap()
{
    sendCommand(MAV_CMD_VIDEO_START_CAPTURE, {}, 1);
    qDebug() << "started capturing the video";
}

void CameraTriggerController::sendCameraStopVideoCap()
{
    sendCommand(MAV_CMD_VIDEO_STOP_CAPTURE, {}, 1);
    qDebug() << "stopped capturing the video";
}

void CameraTriggerController::sendCameraResetSettings()
{
    sendCommand(MAV_CMD_RESET_CAMERA_SETTINGS, {}, 1);
    qDebug() << "Camera reset settings";
}

void CameraTriggerController::sendCameraSetMode()
{
    sendCommand(MAV_CMD_SET_CAMERA_MODE, {}, 1);
    qDebug() << "Camera mode set";
}

void CameraTriggerController::sendCameraTriggDist()
{
    // param2 -1: leave the shutter time as it is.
    sendCommand(MAV_CMD_DO_SET_CAM_TRIGG_DIST, {0.0f, -1.0f, 0.0f}, 1);
}

void CameraTriggerController::resetCameraTriggDist()
{
    // Tested before the write, because writeParameter would otherwise change the station's value
    // while the vehicle kept its own.
    if (!MySerialPort::getInstance()->isSerialPortOpen())
        return;
    m_parameters.writeParameter(QStringLiteral("CAM_TRIGG_DIST"), 0.0f);
}

void CameraTriggerController::sendCameraTriggNowMsg()
{
    // The fifth parameter is the shoot command, and 1 takes one picture.
    sendCommand(MAV_CMD_DO_DIGICAM_CONTROL, {0.0f, 0.0f, 0.0f, 0.0f, 1.0f}, 0);
    qDebug() << "Camera capture";
}

void CameraTriggerController::sendCameraPointCamHere()
{
    // The location goes in parameters 5 to 7, where this command expects latitude, longitude and
    // altitude, so the four zeros before it must stay.
    sendCommand(MAV_CMD_DO_SET_ROI, {0.0f, 0.0f, 0.0f, 0.0f, kPointLatitude, kPointLongitude, kPointAltitude}, 0);
}

void CameraTriggerController::sendCameraPointCamCoordi()
{
    sendCommand(MAV_CMD_DO_SET_CAM_TRIGG_DIST,
                {0.0f, 0.0f, 0.0f, 0.0f, kPointLatitude, kPointLongitude, kPointAltitude}, 0);
}

void CameraTriggerController::setCamRelayOn() { sendCameraSetting("CAM_RELAY_ON", 0.0f); }

void CameraTriggerController::setCamRelayPin() { sendCameraSetting("RELAY_PIN", 54.0f); }

void CameraTriggerController::setCamRelayDefault() { sendCameraSetting("RELAY_DEFAULT", 0.0f); }

void CameraTriggerController::setCamType() { sendCameraSetting("CAM_TYPE", 0.0f); }

void CameraTriggerController::setCamTriggOn() { sendCameraSetting("CAM_TRIGG_TYPE", 1.0f); }

void CameraTriggerController::stepZoom(int direction)
{
    Q_UNUSED(direction)
}
