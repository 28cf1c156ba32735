#ifndef CAMERATRIGGERCONTROLLER_H
#define CAMERATRIGGERCONTROLLER_H

#include "setup/readdatabase.h"

#include <QObject>

// Camera parameter writes to the vehicle. Not a singleton: the waypoint list holds one, pages
// create their own.
class CameraTriggerController : public QObject
{
    Q_OBJECT
public:
    explicit CameraTriggerController(QObject *parent = nullptr);

    // While the link is open: CAM_TRIGG_DIST = 0 on the vehicle and in the station's parameter
    // store, so a mission upload never starts with distance triggering left on. Closed: nothing.
    Q_INVOKABLE void resetCameraTriggDist();

private:
    ReadDatabase m_parameters;
};

#endif // CAMERATRIGGERCONTROLLER_H
