#ifndef CAMERAGIMBLECONTROLLER_H
#define CAMERAGIMBLECONTROLLER_H

#include <QObject>

// Gimbal control. So far it takes the vehicle's gimbal orientation reports (MOUNT_ORIENTATION) and
// keeps the last roll, pitch and yaw that moved by more than half a degree, and holds the RC input
// channel of each gimbal axis (MNT_RC_IN_TILT, MNT_RC_IN_ROLL, MNT_RC_IN_PAN).
class CameraGimbleController : public QObject
{
    Q_OBJECT
public:
    explicit CameraGimbleController(QObject *parent = nullptr);

    static CameraGimbleController *getInstance();

public slots:
    // RC input channel of an axis as the page lists it: the held parameter minus 4 (RC 5 to 12
    // read as 1 to 8; -4 while no channel is held).
    int getTiltRcChannel() const { return m_tiltRcIn - 4; }
    int getRollRcChannel() const { return m_rollRcIn - 4; }
    int getPanRcChannel() const { return m_panRcIn - 4; }
    // Holds the vehicle's MNT_RC_IN_TILT, MNT_RC_IN_ROLL and MNT_RC_IN_PAN (0: no RC input).
    void holdRcInputParameters(int tilt, int roll, int pan);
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
    int m_tiltRcIn = 0;
    int m_rollRcIn = 0;
    int m_panRcIn = 0;
};

#endif // CAMERAGIMBLECONTROLLER_H
