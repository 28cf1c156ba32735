#include "camera/cameragimblecontroller.h"

#include "camera/cameralistsource.h"
#include "mavlink.h"

#include <QDebug>
#include <cmath>

CameraGimbleController::CameraGimbleController(QObject *parent) : QObject(parent) {}

CameraGimbleController *CameraGimbleController::getInstance()
{
    static CameraGimbleController *instance = new CameraGimbleController();
    return instance;
}

void CameraGimbleController::holdRcInputParameters(int tilt, int roll, int pan)
{
    m_axes[Tilt].rcInput = tilt;
    m_axes[Roll].rcInput = roll;
    m_axes[Pan].rcInput = pan;
}

void CameraGimbleController::_handleGimbalOrientation(void *msgPTr)
{
    if (!msgPTr) {
        qDebug() << "CameraGimbleController: no orientation message given";
        return;
    }
    const auto *message = static_cast<const mavlink_message_t *>(msgPTr);
    mavlink_mount_orientation_t orientation;
    mavlink_msg_mount_orientation_decode(message, &orientation);

    // Strictly more than half a degree; a NaN compares false and changes nothing.
    if (std::fabs(m_gimbalRoll - orientation.roll) > 0.5f) {
        m_gimbalRoll = orientation.roll;
        emit gimbalRollChanged();
    }
    if (std::fabs(m_gimbalPitch - orientation.pitch) > 0.5f) {
        m_gimbalPitch = orientation.pitch;
        emit gimbalPitchChanged();
    }
    if (std::fabs(m_gimbalYaw - orientation.yaw) > 0.5f) {
        m_gimbalYaw = orientation.yaw;
        emit gimbalYawChanged();
    }
    if (!m_gimbalDataReceived) {
        m_gimbalDataReceived = true;
        emit gimbalDataChanged();
    }
}

void CameraGimbleController::setCameraListSource(CameraListSource *source)
{
    m_cameraList = source;
}

void CameraGimbleController::setCameraId(QString m_camId, int m_currentIndex)
{
    m_cameraIndex = m_currentIndex;
    m_cameraId = m_camId;
    emit cameraSettingChange(m_cameraId);
    qDebug() << "CameraID Set " << m_cameraId;
}

QStringList CameraGimbleController::getAvailableCameraList()
{
    return (m_cameraList ? m_cameraList : CameraListSource::multimedia())->deviceNames();
}

QStringList CameraGimbleController::getAvailableCameraRes(int cameraIndex)
{
    CameraListSource *list = m_cameraList ? m_cameraList : CameraListSource::multimedia();
    const int count = list->deviceNames().size();
    if (count == 0)
        return {};
    const int position = cameraIndex <= 1 ? 0 : (cameraIndex >= count ? count - 1 : cameraIndex - 1);
    QStringList texts;
    const QList<QSize> resolutions = list->stillResolutions(position);
    for (const QSize &size : resolutions) {
        const QString text = QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
        qDebug() << text;
        texts.append(text);
    }
    return texts;
}
