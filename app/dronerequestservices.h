#ifndef DRONEREQUESTSERVICES_H
#define DRONEREQUESTSERVICES_H

#include "base/streamtarget.h"

// The camera's live-video stream as the drone requests and the topic tracker see it;
// app/compositionroot.cpp hands it to both when the station starts.
class CameraStreamTarget : public StreamTarget
{
public:
    void setStreamingBaseUrl(const QString &url) override;
    void setStreamKey(const QString &key) override;
    void setFlightId(const QString &flightId) override;
};

#endif // DRONEREQUESTSERVICES_H
