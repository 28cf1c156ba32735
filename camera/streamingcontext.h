#ifndef STREAMINGCONTEXT_H
#define STREAMINGCONTEXT_H

#include <QByteArray>
#include <QString>

// What the stream-key request needs from the cloud configuration, which camera/ cannot include;
// installed by the composition root when the application object is made. Without one the request
// is not sent.
class StreamingContext
{
public:
    virtual ~StreamingContext() = default;
    virtual QString streamKeyUrl(const QString &name) = 0;
    // The "Authorization" header value.
    virtual QByteArray authorization() = 0;

    static StreamingContext *current();
    // Returns the one it replaces. The caller keeps ownership.
    static StreamingContext *setCurrent(StreamingContext *context);
};

#endif // STREAMINGCONTEXT_H
