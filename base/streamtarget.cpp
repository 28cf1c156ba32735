/*
 * Accepts a streaming address by its characters first, then its parsed scheme and host.
 */
#include "base/streamtarget.h"

#include <QUrl>

bool StreamTarget::isStreamingBaseUrl(const QString &url)
{
    for (const QChar c : url) {
        if (c.category() == QChar::Other_Control || c.isSpace())
            return false;
    }
    const QUrl parsed(url, QUrl::StrictMode);
    const QString scheme = parsed.scheme().toLower();
    return parsed.isValid() && (scheme == QLatin1String("rtmp") || scheme == QLatin1String("rtmps"))
        && !parsed.host().isEmpty();
}
