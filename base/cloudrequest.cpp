#include "base/cloudrequest.h"

#include <QCoreApplication>
#include <QDebug>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QThread>
#include <QThreadStorage>
#include <QTimer>

#include <atomic>

const QString CloudRequest::timedOutText = QStringLiteral("The server did not answer.");

namespace {

std::atomic<int> g_apiTimeoutMs{CloudRequest::defaultApiTimeoutMs};
std::atomic<int> g_transferIdleMs{CloudRequest::defaultTransferIdleMs};

const QNetworkRequest::Attribute kKindAttribute = QNetworkRequest::Attribute(QNetworkRequest::User + 89);
const char *const kTimedOutProperty = "cloudRequestTimedOut";
const char *const kReceivedProperty = "cloudRequestReceived";

// Qt's own transfer time-out ends a reply as "Operation canceled", the same as an abort the
// operator asked for; this one marks the reply first, so a page can say the server went silent.
void arm(QNetworkReply *reply, CloudRequest::Kind kind)
{
    auto *timer = new QTimer(reply);
    timer->setSingleShot(true);
    timer->setInterval(CloudRequest::timeoutMs(kind));
    QObject::connect(timer, &QTimer::timeout, reply, [reply, kind] {
        if (reply->isFinished())
            return;
        reply->setProperty(kTimedOutProperty, true);
        // The host only: paths and queries may carry keys.
        qDebug() << "CloudRequest: no answer from" << reply->url().host() << "within"
                 << CloudRequest::timeoutMs(kind) << "ms, request ended";
        reply->abort();
    });
    if (kind == CloudRequest::Transfer) {
        const auto restart = [timer] { timer->start(); };
        QObject::connect(reply, &QNetworkReply::uploadProgress, timer, restart);
        QObject::connect(reply, &QNetworkReply::downloadProgress, timer, restart);
    }
    QObject::connect(reply, &QNetworkReply::finished, timer, &QTimer::stop);
    // What arrived, so that a body the server broke off is told from a whole one: Qt may end such a
    // reply without an error when the answer said "Connection: close".
    reply->setProperty(kReceivedProperty, qint64(0));
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply,
                     [reply](qint64 received, qint64) { reply->setProperty(kReceivedProperty, received); });
    timer->start();
}

std::function<void()> &requestObserver()
{
    static std::function<void()> observer;
    return observer;
}

// The observer lives with the GUI thread's objects; a worker thread's request tells it there.
void tellObserver()
{
    const std::function<void()> observer = requestObserver();
    QCoreApplication *app = QCoreApplication::instance();
    if (!observer || !app)
        return;
    if (QThread::currentThread() == app->thread())
        observer();
    else
        QMetaObject::invokeMethod(app, observer, Qt::QueuedConnection);
}

class SharedManager : public QNetworkAccessManager
{
public:
    explicit SharedManager(QObject *parent = nullptr) : QNetworkAccessManager(parent)
    {
        setStrictTransportSecurityEnabled(true);
    }

protected:
    QNetworkReply *createRequest(Operation op, const QNetworkRequest &request, QIODevice *data) override
    {
        tellObserver();
        QNetworkReply *reply = QNetworkAccessManager::createRequest(op, request, data);
        arm(reply, CloudRequest::kindOf(request));
        return reply;
    }
};

QThreadStorage<SharedManager *> &workerManagers()
{
    static QThreadStorage<SharedManager *> storage;
    return storage;
}

} // namespace

QNetworkAccessManager *CloudRequest::manager()
{
    QCoreApplication *app = QCoreApplication::instance();
    if (app && QThread::currentThread() == app->thread()) {
        static QPointer<SharedManager> gui;
        if (!gui)
            gui = new SharedManager(app);
        return gui;
    }
    // Deleted by the storage when the thread ends, on that thread.
    QThreadStorage<SharedManager *> &storage = workerManagers();
    if (!storage.hasLocalData())
        storage.setLocalData(new SharedManager());
    return storage.localData();
}

QNetworkRequest CloudRequest::request(const QUrl &url, const QByteArray &authorization, Kind kind)
{
    QNetworkRequest request(url);
    if (!authorization.isEmpty())
        request.setRawHeader(QByteArrayLiteral("Authorization"), authorization);
    setKind(request, kind);
    return request;
}

void CloudRequest::setKind(QNetworkRequest &request, Kind kind)
{
    request.setAttribute(kKindAttribute, int(kind));
}

CloudRequest::Kind CloudRequest::kindOf(const QNetworkRequest &request)
{
    return request.attribute(kKindAttribute, int(Api)).toInt() == int(Transfer) ? Transfer : Api;
}

bool CloudRequest::timedOut(const QNetworkReply *reply)
{
    return reply && reply->property(kTimedOutProperty).toBool();
}

bool CloudRequest::cutShort(const QNetworkReply *reply)
{
    if (!reply || !reply->isFinished() || reply->error() != QNetworkReply::NoError
        || reply->operation() == QNetworkAccessManager::HeadOperation)
        return false;
    // Only an answer taken as success matters here; Qt reads no body of a redirect it hands back.
    const int http = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (http < 200 || http > 299)
        return false;
    // A compressed body is counted before it is inflated; its length says nothing here.
    if (reply->hasRawHeader(QByteArrayLiteral("Content-Encoding")))
        return false;
    bool known = false;
    const qint64 declared = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
    if (!known || declared <= 0)
        return false;
    // A reply made elsewhere than through the shared managers is not counted.
    const QVariant received = reply->property(kReceivedProperty);
    return received.isValid() && received.toLongLong() < declared;
}

int CloudRequest::status(const QNetworkReply *reply)
{
    if (!reply)
        return 0;
    if (timedOut(reply))
        return TimedOutStatus;
    // An answer the server broke off carries its status line, but it is no answer.
    if (cutShort(reply))
        return 0;
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    return status.isValid() ? status.toInt() : 0;
}

void CloudRequest::setRequestObserver(std::function<void()> observer)
{
    requestObserver() = std::move(observer);
}

int CloudRequest::timeoutMs(Kind kind)
{
    return kind == Transfer ? g_transferIdleMs.load() : g_apiTimeoutMs.load();
}

void CloudRequest::setTimeouts(int apiMs, int transferIdleMs)
{
    g_apiTimeoutMs = apiMs > 0 ? apiMs : defaultApiTimeoutMs;
    g_transferIdleMs = transferIdleMs > 0 ? transferIdleMs : defaultTransferIdleMs;
}
