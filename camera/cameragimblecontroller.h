#ifndef CAMERAGIMBLECONTROLLER_H
#define CAMERAGIMBLECONTROLLER_H

#include <QObject>

// Gimbal control. So far it takes the vehicle's gimbal orientation reports (MOUNT_ORIENTATION) and
// keeps the last roll, pitch and yaw that moved by more than half a degree.
class CameraGimbleController : public QObject
{
    Q_OBJECT
public:
    explicit CameraGimbleController(QObject *parent = nullptr);

    static CameraGimbleController *getInstance();

public slots:
    // msgPTr: address of a received mavlink_message_t; read during the call only.
    void _handleGimbalOrientation(void *msgPTr);

signals:
    void gimbalRollChanged();
    void gimbalPitchChanged();
    void gimbalYawChanged();
    void gimbalDataChanged();

private:
    float m_gimbalRoll = 0.0f;
    float m_gimbalPitch = 0.0f;
    float m_gimbalYaw = 0.0f;
    bool m_gimbalDataReceived = false;
};

#endif // CAMERAGIMBLECONTROLLER_H
