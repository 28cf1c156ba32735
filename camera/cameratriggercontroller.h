#ifndef CAMERATRIGGERCONTROLLER_H
#define CAMERATRIGGERCONTROLLER_H

#include "link/readdatabase.h"

#include <QObject>

// Fixed camera commands and camera parameter writes to the vehicle, each a one-shot send with
// constant values. Not a singleton: the waypoint list holds one, the resume logic makes one for a
// single call, pages create their own. All instances share one sequence table of their own.
class CameraTriggerController : public QObject
{
    Q_OBJECT
public:
    explicit CameraTriggerController(QObject *parent = nullptr);

    Q_INVOKABLE void sendCameraStartImageCap();
    Q_INVOKABLE void sendCameraStopImageCap();
    Q_INVOKABLE void sendCameraTrigger();
    Q_INVOKABLE void sendCameraCaptureStatusRequest();
    Q_INVOKABLE void sendCameraStartVideoCap();
    Q_INVOKABLE void sendCameraStopVideoCap();
    Q_INVOKABLE void sendCameraResetSettings();
    Q_INVOKABLE void sendCameraSetMode();
    // Trigger distance 0: stops distance triggering on the vehicle.
    Q_INVOKABLE void sendCameraTriggDist();
    // While the link is open: CAM_TRIGG_DIST = 0 on the vehicle and in the station's parameter
    // store, so a mission upload never starts with distance triggering left on. Closed: nothing.
    Q_INVOKABLE void resetCameraTriggDist();
    Q_INVOKABLE void sendCameraTriggNowMsg();
    Q_INVOKABLE void sendCameraPointCamHere();
    Q_INVOKABLE void sendCameraPointCamCoordi();
    Q_INVOKABLE void setCamRelayOn();
    Q_INVOKABLE void setCamRelayPin();
    Q_INVOKABLE void setCamRelayDefault();
    Q_INVOKABLE void setCamType();
    Q_INVOKABLE void setCamTriggOn();
    // Zoom is not driven from here; any direction is accepted and nothing is sent.
    Q_INVOKABLE void stepZoom(int direction);

private:
    ReadDatabase m_parameters;
};

#endif // CAMERATRIGGERCONTROLLER_H
