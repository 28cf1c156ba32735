#include "app/dronerequestservices.h"

#include "base/streamtarget.h"
#include "camera/cameragimblecontroller.h"
#include "cloud/dronerequestsmodelhelper.h"
#include "link/myserialport.h"
#include "sync/livedronetracker.h"

namespace {

class CameraStreamTarget : public StreamTarget
{
public:
    void setStreamingBaseUrl(const QString &url) override { camera()->setDroneVideoStreamUri(url); }
    void setStreamKey(const QString &key) override { camera()->setDroneVideoStreamKey(key); }
    void setFlightId(const QString &flightId) override { camera()->setFlightId(flightId); }

private:
    static CameraGimbleController *camera() { return CameraGimbleController::getInstance(); }
};

} // namespace

void installDroneRequestServices()
{
    static CameraStreamTarget camera;
    DroneRequestsmodelHelper::getInstance()->setStreamTarget(&camera);
    LiveDroneTracker *tracker = LiveDroneTracker::getInstance();
    tracker->setStreamTarget(&camera);
    QObject::connect(MySerialPort::getInstance(), &MySerialPort::showMessageBoxSerialPortDisconnected, tracker,
                     &LiveDroneTracker::deleteTopicLocation, Qt::UniqueConnection);
}
