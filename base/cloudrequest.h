#ifndef CLOUDREQUEST_H
#define CLOUDREQUEST_H

#include <QByteArray>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>

class QNetworkAccessManager;

// The one way a cloud request leaves the station: through the calling thread's shared network
// manager, with its "Authorization" value, and with a time-out on every reply. A reply that runs
// out of time is aborted and reads as TimedOutStatus, which the pages answer with
// "The server did not answer." (timedOutText). Nothing waits for ever on a server that accepted a
// connection and went silent.
class CloudRequest
{
public:
    // An API call must be answered whole within its time-out; an upload or a download ends only
    // when nothing moved for its time-out, so a large file on a slow link still goes through.
    enum Kind { Api, Transfer };

    // The status of a reply that timed out: below every HTTP status and apart from 0, a reply that
    // carries none because no server was reached.
    static constexpr int TimedOutStatus = -1;
    static const QString timedOutText;

    static constexpr int defaultApiTimeoutMs = 30000;
    static constexpr int defaultTransferIdleMs = 30000;

    // The manager of the calling thread, made on first use: the GUI thread's lives with the
    // application, a worker thread's ends with the thread. Never delete it; release replies only.
    static QNetworkAccessManager *manager();

    // A request for `url`; `authorization` (scheme and credential) becomes the "Authorization"
    // header when it is not empty.
    static QNetworkRequest request(const QUrl &url, const QByteArray &authorization = QByteArray(),
                                   Kind kind = Api);
    static void setKind(QNetworkRequest &request, Kind kind);
    static Kind kindOf(const QNetworkRequest &request);

    // Whether the reply was ended by its time-out.
    static bool timedOut(const QNetworkReply *reply);
    // Whether a finished reply that ended without an error holds less than the length its headers declared
    // (the server broke the connection off mid-body).
    static bool cutShort(const QNetworkReply *reply);
    // The reply's HTTP status, 0 when it carries none or its body was broken off, TimedOutStatus
    // when it timed out.
    static int status(const QNetworkReply *reply);

    // Called on the GUI thread as each cloud request leaves (the shell probes the network then);
    // empty for none.
    static void setRequestObserver(std::function<void()> observer);

    // The time-outs in force (milliseconds). Tests shorten them; 0 or less restores the default.
    static int timeoutMs(Kind kind);
    static void setTimeouts(int apiMs, int transferIdleMs);

    // Calls (receiver->*slot)(reply) when the reply finishes and releases the reply afterwards.
    // For a receiver of another thread than the reply's, pass Qt::DirectConnection to run the slot
    // where the reply lives.
    template <typename Receiver, typename Slot>
    static QNetworkReply *deliver(QNetworkReply *reply, Receiver *receiver, Slot slot,
                                  Qt::ConnectionType type = Qt::AutoConnection)
    {
        QObject::connect(
            reply, &QNetworkReply::finished, receiver, [reply, receiver, slot] { (receiver->*slot)(reply); }, type);
        QObject::connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
        return reply;
    }
};

#endif // CLOUDREQUEST_H
