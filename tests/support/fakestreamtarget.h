#ifndef FAKESTREAMTARGET_H
#define FAKESTREAMTARGET_H

#include "base/streamtarget.h"

#include <QString>

// The camera's stream as the cloud classes see it: the last values handed to it and how many
// times each was set.
class FakeStreamTarget : public StreamTarget
{
public:
    void setStreamingBaseUrl(const QString &url) override { baseUrl = url; ++sets; }
    void setStreamKey(const QString &key) override { streamKey = key; ++sets; }
    void setFlightId(const QString &id) override { flightId = id; ++sets; }

    // Known earlier values, so a test sees whether a reply replaced them.
    void preset()
    {
        baseUrl = QStringLiteral("rtmp://earlier.example/app/");
        streamKey = QStringLiteral("earlier-key");
        flightId = QStringLiteral("earlier-flight");
        sets = 0;
    }

    QString baseUrl;
    QString streamKey;
    QString flightId;
    int sets = 0;
};

#endif // FAKESTREAMTARGET_H
