/*
 * Runs a reachability probe against a local HTTP server and checks the stored flag, the requests
 * that arrive and the time the probe takes. Tests write the probe address into the settings, and
 * the next probe reads it from there, so each one can aim the probe at its own server. The probing
 * object is a singleton that outlives each test, so the flag left by one test is still there in
 * the next. The test that creates it counts the probe made during creation and has to stay ahead
 * of the others.
 */
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSettings>
#include <QtTest>

#include "app/netconnectivity.h"
#include "localhttpserver.h"

class TestNetConnectivity : public QObject
{
    Q_OBJECT

private:
    static void setProbeUrl(const QUrl &url)
    {
        // The organisation and application name pick the settings store, and they must be the ones
        // the probe reads with, or it would go to another address.
        QSettings s(QStringLiteral("zorv"), QCoreApplication::applicationName());
        s.setValue(QStringLiteral("NetConnectivity/probeUrl"), url.toString());
        s.sync();
    }

private slots:
    void initTestCase()
    {
        // A QSettings built without arguments takes its organisation from here and so opens the
        // same store as setProbeUrl().
        QCoreApplication::setOrganizationName(QStringLiteral("zorv"));
    }

    // Must run first: it makes the singleton.
    void firstInstanceProbesAndIsPublishedBeforeProbing()
    {
        LocalHttpServer server;
        QVERIFY(server.listen());
        server.setResponse(200, "<html>hello</html>", "text/html");
        setProbeUrl(server.url());

        // The request can only reach the server while the first probe's nested loop runs.
        NetConnectivity *seenDuringProbe = nullptr;
        // If no request arrives, seenDuringProbe stays null and the comparison with net fails. A
        // pointer handed out only after the probe would fail it too.
        connect(&server, &LocalHttpServer::requestReceived, this,
                [&] { seenDuringProbe = NetConnectivity::getInstance(); });

        NetConnectivity *net = NetConnectivity::getInstance();
        QCOMPARE(server.requestCount(), 1);
        QCOMPARE(seenDuringProbe, net);
        QVERIFY(net->getNetworkAvailableFlag());
        QCOMPARE(NetConnectivity::getInstance(), net);
        QCOMPARE(server.requestCount(), 1);
        QCOMPARE(server.requests().first().method, QByteArray("GET"));
        QCOMPARE(server.requests().first().target, QByteArray("/"));
    }

    void answerWithBodyCountsWhateverItsStatus_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("reachable");
        // The body decides, not the status: 404 and 503 with text count as reachable, 200 with
        // nothing in it does not.
        QTest::newRow("200 page") << 200 << QByteArray("<html>ok</html>") << true;
        QTest::newRow("404 page") << 404 << QByteArray("<html>not found</html>") << true;
        QTest::newRow("503 captive page") << 503 << QByteArray("portal") << true;
        QTest::newRow("200 without body") << 200 << QByteArray() << false;
    }

    void answerWithBodyCountsWhateverItsStatus()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, reachable);
        LocalHttpServer server;
        QVERIFY(server.listen());
        server.setResponse(status, body, "text/html");
        setProbeUrl(server.url());

        NetConnectivity *net = NetConnectivity::getInstance();
        // Starting from the opposite value catches a probe that leaves the flag alone: in the 404
        // row it goes in false and must come out true.
        net->setNetworkAvailableFlag(!reachable);
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(net->checkConnectivity(), reachable);
        // A complete answer ends the wait; the time-out is only for silence.
        QVERIFY(clock.elapsed() < NetConnectivity::probeTimeoutMs);
        QCOMPARE(net->getNetworkAvailableFlag(), reachable);
        QCOMPARE(server.requestCount(), 1);
    }

    void closedPortIsUnreachable()
    {
        QUrl url(QStringLiteral("http://127.0.0.1/"));
        // With nothing listening there, the connection fails without an answer, unlike the silent
        // server below, which does receive the request.
        url.setPort(LocalHttpServer::closedPort());
        setProbeUrl(url);
        NetConnectivity *net = NetConnectivity::getInstance();
        net->setNetworkAvailableFlag(true);
        QVERIFY(!net->checkConnectivity());
        QVERIFY(!net->getNetworkAvailableFlag());
    }

    void silentServerTimesOutAfterThreeSeconds()
    {
        LocalHttpServer server;
        QVERIFY(server.listen());
        server.setSilent(true);
        setProbeUrl(server.url());
        NetConnectivity *net = NetConnectivity::getInstance();
        net->setNetworkAvailableFlag(true);

        QElapsedTimer clock;
        clock.start();
        QVERIFY(!net->checkConnectivity());
        const qint64 elapsed = clock.elapsed();
        QVERIFY(!net->getNetworkAvailableFlag());
        QCOMPARE(server.requestCount(), 1);
        // It must wait for the full time-out, and then give up rather than hang.
        QVERIFY2(elapsed >= NetConnectivity::probeTimeoutMs - 50, qPrintable(QString::number(elapsed)));
        QVERIFY2(elapsed < 15000, qPrintable(QString::number(elapsed)));
    }

    void readingTheFlagDoesNotProbe()
    {
        LocalHttpServer server;
        QVERIFY(server.listen());
        server.setResponse(200, "x");
        setProbeUrl(server.url());
        NetConnectivity *net = NetConnectivity::getInstance();
        net->setNetworkAvailableFlag(false);
        QVERIFY(!net->getNetworkAvailableFlag());
        // Barrier: a request of our own after the read; a probe started by the read would reach
        // the server before it.
        QNetworkAccessManager nam;
        // The reply is declared after its manager and so destroyed before it; the other way round,
        // the manager would delete the reply first and the pointer would delete it again.
        QScopedPointer<QNetworkReply> marker(nam.get(QNetworkRequest(server.url(QStringLiteral("/marker")))));
        QVERIFY(server.waitForRequests(1));
        QTRY_VERIFY(marker->isFinished());
        QCOMPARE(server.requestCount(), 1);
        QCOMPARE(server.requests().first().target, QByteArray("/marker"));
    }

    void defaultProbeIsPlainHttp()
    {
        QSettings s(QStringLiteral("zorv"), QCoreApplication::applicationName());
        // Earlier tests leave their server's address in the settings, and with it there the
        // default would not be used.
        s.remove(QStringLiteral("NetConnectivity/probeUrl"));
        s.sync();
        const QUrl url = NetConnectivity::probeUrl();
        QCOMPARE(url, QUrl(NetConnectivity::defaultProbeUrl()));
        QCOMPARE(url.scheme(), QStringLiteral("http"));
        QCOMPARE(url.path(), QStringLiteral("/"));
    }
};

QTEST_GUILESS_MAIN(TestNetConnectivity)
#include "tst_netconnectivity.moc"
