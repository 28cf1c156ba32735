// The one cloud request path: every reply ends within its time-out against a server that accepts
// and goes silent (before its answer or half way through it), a transfer that keeps moving is not
// cut however long it takes, an abort of the caller's own is no time-out, and each thread has one
// manager that ends with it.

#include "base/cloudrequest.h"
#include "cloudfake.h"

#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <QtTest>

// Runs CloudRequest against two local servers: a CloudFake that can hold or stall its answers, and
// a server that sends its body byte by byte. Both time-outs are shortened before the first case
// and put back to their defaults after the last. The cases start a request on the thread's
// manager, wait for its end, then read timedOut() and status(). Those that use the fake share one
// instance, so its routes and reply mode carry over from case to case.
Q_DECLARE_METATYPE(CloudRequest::Kind)
Q_DECLARE_METATYPE(HttpReply::Mode)

namespace {

// Both time-outs are tied to the trickle case: its 100 ms between bytes must stay below kIdleMs,
// and its whole body of about 1.5 s must take longer than kApiMs.
const int kApiMs = 400;
const int kIdleMs = 400;

// Answers one request with a body of `length` bytes, one byte every `stepMs`.
class TrickleServer : public QObject
{
public:
    TrickleServer(int length, int stepMs) : m_length(length)
    {
        // No port is given, so the system picks a free one; url() reads it back and is therefore
        // right only once this call has succeeded.
        m_server.listen(QHostAddress::LocalHost);
        m_timer.setInterval(stepMs);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            m_socket = m_server.nextPendingConnection();
            connect(m_socket, &QTcpSocket::readyRead, this, [this] {
                m_socket->readAll();
                // One request can arrive in several pieces, each with its own readyRead. The
                // running timer shows that the answer has begun, so the header is not written a
                // second time into the body.
                if (m_timer.isActive())
                    return;
                // The full length is announced at once, so the client knows the body is complete
                // at the last byte although the connection stays open.
                m_socket->write("HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(m_length) + "\r\n\r\n");
                m_timer.start();
            });
        });
        connect(&m_timer, &QTimer::timeout, this, [this] {
            // With a length of 15 the first 15 ticks each send a byte and the 16th stops the
            // timer. The QPointer is null if the socket has been deleted in the meantime.
            if (!m_socket || m_sent >= m_length) {
                m_timer.stop();
                return;
            }
            m_socket->write("x");
            ++m_sent;
        });
    }
    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/slow").arg(m_server.serverPort())); }

private:
    QTcpServer m_server;
    // The socket belongs to m_server, which made it; this is only a guarded reference.
    QPointer<QTcpSocket> m_socket;
    QTimer m_timer;
    int m_length;
    int m_sent = 0;
};

} // namespace

class TestCloudRequest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void silentServerEndsTheRequest_data();
    void silentServerEndsTheRequest();
    void movingTransferIsNotCut_data();
    void movingTransferIsNotCut();
    void callersAbortIsNoTimeOut();
    void oneManagerPerThread();

private:
    CloudFake m_cloud;
};

// Must run before any request is made, since the cases below measure against the short values.
void TestCloudRequest::initTestCase()
{
    QVERIFY(m_cloud.listen());
    CloudRequest::setTimeouts(kApiMs, kIdleMs);
}

void TestCloudRequest::cleanupTestCase()
{
    // Zero means the default again, which the two comparisons confirm for each kind.
    CloudRequest::setTimeouts(0, 0);
    QCOMPARE(CloudRequest::timeoutMs(CloudRequest::Api), CloudRequest::defaultApiTimeoutMs);
    QCOMPARE(CloudRequest::timeoutMs(CloudRequest::Transfer), CloudRequest::defaultTransferIdleMs);
}

// Pairs both silent modes with an API call, a download and an upload, so each way of sending meets
// a server that never answers and one that stops in the middle.
void TestCloudRequest::silentServerEndsTheRequest_data()
{
    QTest::addColumn<HttpReply::Mode>("mode");
    QTest::addColumn<CloudRequest::Kind>("kind");
    QTest::addColumn<bool>("upload");
    QTest::newRow("API call, no answer") << HttpReply::Hold << CloudRequest::Api << false;
    QTest::newRow("API call, stalls mid-body") << HttpReply::StallMidBody << CloudRequest::Api << false;
    QTest::newRow("download, no answer") << HttpReply::Hold << CloudRequest::Transfer << false;
    QTest::newRow("download, stalls mid-body") << HttpReply::StallMidBody << CloudRequest::Transfer << false;
    QTest::newRow("upload, no answer") << HttpReply::Hold << CloudRequest::Transfer << true;
    QTest::newRow("upload, stalls mid-body") << HttpReply::StallMidBody << CloudRequest::Transfer << true;
}

// The request is timed from just before it is sent until finished(). It must end by itself, not
// too early, and be marked as timed out rather than as merely cancelled.
void TestCloudRequest::silentServerEndsTheRequest()
{
    QFETCH(HttpReply::Mode, mode);
    QFETCH(CloudRequest::Kind, kind);
    QFETCH(bool, upload);
    // The same route serves the GET and the POST rows; the 4000 bytes give the stalling mode a
    // body to stop in.
    m_cloud.route("*", QStringLiteral("/silent"), HttpReply::json(200, QByteArray(4000, ' ')));
    m_cloud.setReplyMode(mode);
    const QNetworkRequest request = CloudRequest::request(m_cloud.url(QStringLiteral("/silent")), " Bearer T", kind);
    QElapsedTimer clock;
    clock.start();
    QNetworkReply *reply = upload ? CloudRequest::manager()->post(request, QByteArray(200000, 'u'))
                                  : CloudRequest::manager()->get(request);
    QSignalSpy finished(reply, &QNetworkReply::finished);
    // Waits at most 4 s, ten times the time-out, so a request that never ends fails the case
    // instead of hanging the run.
    QVERIFY(finished.wait(kApiMs * 10));
    const qint64 took = clock.elapsed();
    // Put back before the checks, because a failed check leaves the function at once and the fake
    // would stay silent for later cases.
    m_cloud.setReplyMode(HttpReply::Answer);

    // The lower limit of 350 ms leaves room for a timer that fires a little early, yet still
    // catches a request that failed at once for another reason.
    QVERIFY2(took >= kApiMs - 50, qPrintable(QString::number(took)));
    QVERIFY(CloudRequest::timedOut(reply));
    QCOMPARE(CloudRequest::status(reply), CloudRequest::TimedOutStatus);
    // An abort by the caller gives this same error, so the error code alone does not show a
    // time-out; timedOut() and status() do.
    QCOMPARE(reply->error(), QNetworkReply::OperationCanceledError);
    // The request did reach the server, with its header.
    QCOMPARE(m_cloud.requestsTo(QStringLiteral("/silent")).last().header("Authorization"), QByteArray("Bearer T"));
    reply->deleteLater();
}

void TestCloudRequest::movingTransferIsNotCut_data()
{
    QTest::addColumn<CloudRequest::Kind>("kind");
    QTest::addColumn<bool>("completes");
    // About 1.5 s for the body, each byte well inside the idle time-out.
    QTest::newRow("download keeps moving") << CloudRequest::Transfer << true;
    // An API answer must come whole within its time-out, trickle or not.
    QTest::newRow("API call past its time-out") << CloudRequest::Api << false;
}

// Sends the same slow answer to both kinds. Only the rule differs: a transfer is limited by the
// silence between bytes, an API call by its total time.
void TestCloudRequest::movingTransferIsNotCut()
{
    QFETCH(CloudRequest::Kind, kind);
    QFETCH(bool, completes);
    // 15 bytes at 100 ms each take about 1500 ms, well over the 400 ms for an API call, while each
    // gap is a quarter of the idle time-out.
    TrickleServer server(15, 100);
    QNetworkReply *reply = CloudRequest::manager()->get(CloudRequest::request(server.url(), QByteArray(), kind));
    QSignalSpy finished(reply, &QNetworkReply::finished);
    QVERIFY(finished.wait(5000));
    QCOMPARE(CloudRequest::timedOut(reply), !completes);
    if (completes) {
        QCOMPARE(reply->error(), QNetworkReply::NoError);
        QCOMPARE(CloudRequest::status(reply), 200);
        QCOMPARE(reply->readAll(), QByteArray(15, 'x'));
    } else {
        QCOMPARE(CloudRequest::status(reply), CloudRequest::TimedOutStatus);
    }
    reply->deleteLater();
}

// Aborts a request the server is holding, then waits past the API time-out to see that the reply
// is not marked afterwards.
void TestCloudRequest::callersAbortIsNoTimeOut()
{
    m_cloud.route("GET", QStringLiteral("/held"), HttpReply::hold());
    QNetworkReply *reply = CloudRequest::manager()->get(CloudRequest::request(m_cloud.url(QStringLiteral("/held"))));
    QVERIFY(m_cloud.waitForRequests(1));
    QSignalSpy finished(reply, &QNetworkReply::finished);
    reply->abort();
    // abort() emits finished() before it returns, so the spy has counted it without the event loop
    // running.
    QCOMPARE(finished.count(), 1);
    QVERIFY(!CloudRequest::timedOut(reply));
    // No HTTP answer came and no time-out struck, so the status is 0 and not TimedOutStatus.
    QCOMPARE(CloudRequest::status(reply), 0);
    // Its time-out is over with it: nothing marks it later.
    QTest::qWait(kApiMs + 200);
    QVERIFY(!CloudRequest::timedOut(reply));
    reply->deleteLater();
}

// Asks for the manager twice on the main thread and twice on a worker, then checks which of them
// outlives the worker.
void TestCloudRequest::oneManagerPerThread()
{
    QNetworkAccessManager *gui = CloudRequest::manager();
    QCOMPARE(CloudRequest::manager(), gui);
    QVERIFY(gui->isStrictTransportSecurityEnabled());
    QCOMPARE(gui->thread(), QThread::currentThread());

    // A QPointer turns null when its object is destroyed, which is how the end of the worker's
    // manager can be seen from here.
    QPointer<QNetworkAccessManager> worker;
    bool same = false;
    QThread *thread = QThread::create([&] {
        worker = CloudRequest::manager();
        same = CloudRequest::manager() == worker.data() && worker->thread() == QThread::currentThread();
    });
    thread->start();
    // The lambda writes to locals by reference. Waiting for the thread keeps them alive while it
    // runs and makes them readable here without a lock.
    QVERIFY(thread->wait(5000));
    QVERIFY(same);
    // The worker's manager went with its thread; the GUI thread's stays.
    QVERIFY(worker.isNull());
    QCOMPARE(CloudRequest::manager(), gui);
    // A QThread must not be destroyed while it runs; the successful wait above makes this
    // possible.
    delete thread;
}

// Network replies and timers need an event loop, so a core application is created, without a GUI.
QTEST_GUILESS_MAIN(TestCloudRequest)
#include "tst_cloudrequest.moc"
