#ifndef STREAMTARGET_H
#define STREAMTARGET_H

#include <QString>

// Where the cloud's live-video values go: the camera's streaming (base URL followed directly by
// the key) and the flight id its HD-video upload sends. Given by the application; the cloud
// classes cannot include the camera.
class StreamTarget
{
public:
    virtual ~StreamTarget() = default;
    virtual void setStreamingBaseUrl(const QString &url) = 0;
    virtual void setStreamKey(const QString &key) = 0;
    virtual void setFlightId(const QString &flightId) = 0;

    // A base URL the streaming tool may be pointed at: rtmp or rtmps with a host. Anything else
    // from a server (a file path, another protocol) would make the tool write somewhere else.
    static bool isStreamingBaseUrl(const QString &url);
};

#endif // STREAMTARGET_H
