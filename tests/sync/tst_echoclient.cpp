// The messaging socket over TLS against the cloud fake's wss:// server: a session with a server
// of the trusted authority, a server that does not verify, and what a failed send does after
// each kind of close.

#include "cloudfake.h"
#include "messagecapture.h"
#include "sync/echoclient.h"

#include <QSignalSpy>
#include <QtTest>

namespace {
const QString kTlsClosed = QStringLiteral("The TLS/SSL connection has been closed");
}

class TestEchoClient : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void wssSession();
    void serverThatDoesNotVerify();
    void failedSendAfterClose_data();
    void failedSendAfterClose();

private:
    QString urlOf(const CloudFakeWebSocket &server, const QString &query) const;
    TestCertificates m_certs;
    TestCertificates m_otherCerts;
    CloudFakeWebSocket m_ws;
    CloudFakeWebSocket m_untrusted;
    std::unique_ptr<TlsSessionDropper> m_dropper;
    EchoClient *m_client = nullptr;
};

void TestEchoClient::initTestCase()
{
    m_certs = TestCertificates::create(QStringLiteral("certs"));
    QVERIFY2(m_certs.isValid(), qPrintable(m_certs.error));
    m_otherCerts = TestCertificates::create(QStringLiteral("other-certs"));
    QVERIFY2(m_otherCerts.isValid(), qPrintable(m_otherCerts.error));
    // The client takes its trusted authorities when it is built.
    TestCertificates::trustOnly({m_certs.ca});
    m_client = EchoClient::getInstance();
    QVERIFY(m_ws.listenTls(m_certs));
    QVERIFY(m_untrusted.listenTls(m_otherCerts));
    m_dropper.reset(new TlsSessionDropper(m_certs));
    QVERIFY(m_dropper->listen());
}

void TestEchoClient::init()
{
    m_ws.clear();
    m_untrusted.clear();
}

void TestEchoClient::cleanup()
{
    m_client->close_socket();
    QTRY_COMPARE_WITH_TIMEOUT(m_client->state(), QAbstractSocket::UnconnectedState, 5000);
    QTRY_COMPARE_WITH_TIMEOUT(m_ws.clientCount(), 0, 5000);
    m_dropper->dropConnections();
}

QString TestEchoClient::urlOf(const CloudFakeWebSocket &server, const QString &query) const
{
    return server.url(QStringLiteral("/") + query).toString();
}

void TestEchoClient::wssSession()
{
    QSignalSpy connected(m_client, &EchoClient::socConnected);
    QSignalSpy closed(m_client, &EchoClient::closed);
    MessageCapture capture;
    const QString url = urlOf(m_ws, QStringLiteral("?server=prod?type=sender?topics=t-1?token=SECRET-TOKEN"));
    m_client->openWebSocket(url);
    QVERIFY(connected.wait(10000));
    QCOMPARE(connected.count(), 1);
    QCOMPARE(m_ws.handshakeUrls().size(), 1);
    QCOMPARE(m_ws.handshakeUrls().first().toString(QUrl::FullyEncoded).section(QLatin1Char('/'), 3),
             QStringLiteral("?server=prod?type=sender?topics=t-1?token=SECRET-TOKEN"));
    QCOMPARE(m_client->lastUrl(), url);

    m_client->sendDataOnSoc(QStringLiteral("{\"key\": \"AS_KEEP_ALIVE\"}"));
    m_client->sendDataOnSoc(QStringLiteral("second"));
    QVERIFY(m_ws.waitForMessages(2));
    QCOMPARE(m_ws.messages(), (QStringList{"{\"key\": \"AS_KEEP_ALIVE\"}", "second"}));

    m_client->close_socket();
    QVERIFY(closed.count() == 1 || closed.wait(5000));
    QCOMPARE(m_client->state(), QAbstractSocket::UnconnectedState);
    // The socket URL carries the token: it never reaches the log.
    for (const QString &line : capture.messages())
        QVERIFY2(!line.contains(QLatin1String("SECRET-TOKEN")), qPrintable(line));
}

void TestEchoClient::serverThatDoesNotVerify()
{
    QSignalSpy connected(m_client, &EchoClient::socConnected);
    MessageCapture capture;
    m_client->openWebSocket(urlOf(m_untrusted, QStringLiteral("?topics=x?token=t")));
    QTRY_VERIFY_WITH_TIMEOUT(!capture.firstContaining(QStringLiteral("EchoClient TLS errors:")).isNull(), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(m_client->state(), QAbstractSocket::UnconnectedState, 5000);

    // Barrier: the trusted server connects next, and by then the other has seen no session.
    m_client->openWebSocket(urlOf(m_ws, QStringLiteral("?topics=y?token=t")));
    QVERIFY(connected.wait(10000));
    QCOMPARE(connected.count(), 1);
    QCOMPARE(m_untrusted.handshakeUrls().size(), 0);
    QCOMPARE(m_untrusted.messages().size(), 0);
    QCOMPARE(m_ws.handshakeUrls().size(), 1);
}

void TestEchoClient::failedSendAfterClose_data()
{
    QTest::addColumn<QString>("close");
    QTest::addColumn<bool>("reopens");

    QTest::newRow("server's closing handshake") << "server" << true;
    QTest::newRow("station's close") << "station" << true;
    // The TLS session ended under the socket: the client leaves it alone.
    QTest::newRow("TLS session ended") << "tls" << false;
}

void TestEchoClient::failedSendAfterClose()
{
    QFETCH(QString, close);
    QFETCH(bool, reopens);
    QSignalSpy connected(m_client, &EchoClient::socConnected);
    QSignalSpy closed(m_client, &EchoClient::closed);
    const bool dropper = close == QLatin1String("tls");
    const QString url = dropper ? m_dropper->url(QStringLiteral("/?topics=first?token=t")).toString()
                                : urlOf(m_ws, QStringLiteral("?topics=first?token=t"));
    const int sessionsBefore = dropper ? m_dropper->handshakeTargets().size() : 0;
    m_client->openWebSocket(url);
    QVERIFY(connected.wait(10000));
    if (close == QLatin1String("server")) {
        m_ws.closeAll();
    } else if (close == QLatin1String("station")) {
        m_client->close_socket();
    } else {
        // The alert ends the TLS layer under a connection that stays open; the station then
        // closes its side, and the alert's text stays the socket's last error.
        m_dropper->endTlsSessions();
        QTRY_COMPARE_WITH_TIMEOUT(m_client->errorString(), kTlsClosed, 5000);
        m_client->close_socket();
        QVERIFY(closed.count() == 1 || closed.wait(5000));
        QCOMPARE(m_client->errorString(), kTlsClosed);
    }
    if (reopens) {
        QVERIFY(closed.count() == 1 || closed.wait(5000));
        QTRY_COMPARE_WITH_TIMEOUT(m_client->state(), QAbstractSocket::UnconnectedState, 5000);
        QVERIFY(m_client->errorString() != kTlsClosed);
    }

    MessageCapture capture;
    m_client->sendDataOnSoc(QStringLiteral("lost"));
    QVERIFY(!capture.firstContaining(QStringLiteral("error sending message m_webSocket : ")).isNull());
    if (reopens) {
        QVERIFY(connected.wait(10000));
        QCOMPARE(m_ws.handshakeUrls().size(), 2);
        QCOMPARE(m_ws.handshakeUrls().at(1), m_ws.handshakeUrls().at(0));
        m_client->sendDataOnSoc(QStringLiteral("after"));
        QVERIFY(m_ws.waitForMessages(1));
        QCOMPARE(m_ws.messages(), QStringList{"after"});
        return;
    }
    // Barrier: after the window, an open on another URL is the next session the endpoint sees.
    QTest::qWait(500);
    QCOMPARE(m_client->state(), QAbstractSocket::UnconnectedState);
    m_client->openWebSocket(m_dropper->url(QStringLiteral("/?topics=marker?token=t")).toString());
    QVERIFY(connected.wait(10000));
    const QList<QByteArray> targets = m_dropper->handshakeTargets().mid(sessionsBefore);
    QCOMPARE(targets, (QList<QByteArray>{"/?topics=first?token=t", "/?topics=marker?token=t"}));
}

QTEST_MAIN(TestEchoClient)
#include "tst_echoclient.moc"
