/*
 * Passes the stream's address, key and flight id straight on to the shared camera controller; the
 * class itself keeps no copy of them.
 */
#include "app/dronerequestservices.h"

#include "camera/cameragimblecontroller.h"

void CameraStreamTarget::setStreamingBaseUrl(const QString &url)
{
    CameraGimbleController::getInstance()->setDroneVideoStreamUri(url);
}

void CameraStreamTarget::setStreamKey(const QString &key)
{
    CameraGimbleController::getInstance()->setDroneVideoStreamKey(key);
}

void CameraStreamTarget::setFlightId(const QString &flightId)
{
    CameraGimbleController::getInstance()->setFlightId(flightId);
}
