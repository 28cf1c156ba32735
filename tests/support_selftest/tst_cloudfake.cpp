// Checks the cloud fake against plain clients: raw sockets for the request parser, Qt's network
// access manager for replies and failures, QWebSocket for the WebSocket side, openssl-made CAs.

#include "cloudfake.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTest>
#include <QWebSocket>

namespace {

// Builds three parts: a plain field, a file part with the given bytes and an empty field. The CRLF
// ahead of each later delimiter belongs to the delimiter, so the file part's body is exactly
// `binary` and the last part has zero bytes. The file part's header has no space after
// `form-data;`, which lets a test see whether the header is kept as sent.
QByteArray multipartBody(const QByteArray &boundary, const QByteArray &binary)
{
    return "--" + boundary + "\r\n"
           "Content-Disposition: form-data; name=\"formEmail\"\r\n\r\n"
           "pilot@example.org\r\n"
           "--" + boundary + "\r\n"
           "Content-Disposition: form-data;name=\"s5\"; filename=\"NPNT/log.json\"\r\n"
           "Content-Type: application/json\r\n\r\n"
           + binary + "\r\n"
           "--" + boundary + "\r\n"
           "Content-Disposition: form-data; name=\"empty\"\r\n\r\n"
           "\r\n"
           "--" + boundary + "--\r\n";
}

// Bytes that look like delimiters without being one, line breaks and zero bytes.
QByteArray awkwardBinary()
{
    // The explicit length keeps the zero bytes, at which a plain C string would end. With the
    // boundary `bound`, `--boun` is one letter short of a delimiter, so a parser has to hold such
    // a run back until the next byte decides.
    QByteArray b("\x00\x01\r\n--boun\r\n-", 14);
    // 300 steps give 0 to 255 and then 0 to 43, so every byte value occurs at least once.
    for (int i = 0; i < 300; ++i)
        b.append(char(i & 0xff));
    // This near-delimiter is followed in the multipart body by the real one, so the parser must
    // drop the failed match and start a new one at the very next byte.
    b.append("\r\n--bou", 7);
    return b;
}

// Turns the event loop until the reply finishes or `ms` runs out, then returns the bytes that have
// arrived. A time-out is not reported, so a caller that cares checks isFinished() or the error. A
// reply that has already finished is not waited for, because it would not signal again.
QByteArray waitForReply(QNetworkReply *reply, int ms = 5000)
{
    QSignalSpy done(reply, &QNetworkReply::finished);
    if (!reply->isFinished())
        done.wait(ms);
    return reply->readAll();
}

} // namespace

// Each `_data` slot fills the table for the slot of the same name, which then runs once per row.
// The tests build their own fakes and clients, so no routes or recorded requests carry over from
// one to the next.
class TestCloudFake : public QObject
{
    Q_OBJECT

private slots:
    void parserTakesRequestsInAnySplit_data()
    {
        QTest::addColumn<QByteArray>("raw");
        QTest::addColumn<int>("split");
        QTest::addColumn<QStringList>("targets");
        QTest::addColumn<QList<QByteArray>>("bodies");

        // The target is compared as sent: `%20` must still be encoded when the parser hands it
        // out.
        const QByteArray get = "GET /Talvora/user/viewerMinutes?x=1%202 HTTP/1.1\r\nHost: a\r\n\r\n";
        const QByteArray post = "POST /login?clientName=c&responseType=code HTTP/1.1\r\nContent-Length: 11\r\n"
                                "Content-Type: application/json\r\n\r\n{\"a\":\"b c\"}";
        // The chunks of 5 and 6 bytes join to `hello world`. The extension after the first length
        // and the trailer line must not end up in the body, and the GET appended behind it in the
        // row shows that the parser found the true end.
        const QByteArray chunked = "PUT /blob HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n"
                                   "5;ext=1\r\nhello\r\n6\r\n world\r\n0\r\nX-Trailer: t\r\n\r\n";
        // 1 puts a feed boundary between every two bytes, 7 cuts at shifting places inside lines,
        // and 100000 is longer than any input here, so a single feed has to yield all the requests
        // of a row.
        for (int split : {1, 7, 100000}) {
            const QByteArray tag = "split " + QByteArray::number(split);
            QTest::newRow(tag + " get") << get << split << QStringList{"/Talvora/user/viewerMinutes?x=1%202"}
                                        << QList<QByteArray>{QByteArray()};
            QTest::newRow(tag + " keep-alive sequence")
                << (post + get + post) << split
                << QStringList{"/login?clientName=c&responseType=code", "/Talvora/user/viewerMinutes?x=1%202",
                               "/login?clientName=c&responseType=code"}
                << QList<QByteArray>{"{\"a\":\"b c\"}", QByteArray(), "{\"a\":\"b c\"}"};
            QTest::newRow(tag + " chunked") << (chunked + get) << split
                                            << QStringList{"/blob", "/Talvora/user/viewerMinutes?x=1%202"}
                                            << QList<QByteArray>{"hello world", QByteArray()};
        }
    }

    void parserTakesRequestsInAnySplit()
    {
        QFETCH(QByteArray, raw);
        QFETCH(int, split);
        QFETCH(QStringList, targets);
        QFETCH(QList<QByteArray>, bodies);
        HttpRequestParser parser;
        QList<HttpRequest> got;
        // One feed may complete no request or several, so the results are gathered over the whole
        // input. mid() returns a shorter last piece when the length is no multiple of `split`.
        for (int at = 0; at < raw.size(); at += split)
            got += parser.feed(raw.mid(at, split));
        QVERIFY(!parser.failed());
        // Checked before the loop, which uses positions in `got` to index the two expected lists.
        QCOMPARE(got.size(), targets.size());
        for (int i = 0; i < got.size(); ++i) {
            QCOMPARE(QString::fromUtf8(got.at(i).target), targets.at(i));
            QCOMPARE(got.at(i).body, bodies.at(i));
        }
    }

    void multipartKeepsRawHeadersAndBinaryBodies_data()
    {
        QTest::addColumn<int>("split");
        QTest::newRow("whole") << 1000000;
        QTest::newRow("bytewise") << 1;
        QTest::newRow("odd pieces") << 13;
    }

    void multipartKeepsRawHeadersAndBinaryBodies()
    {
        QFETCH(int, split);
        const QByteArray boundary = "bound";
        const QByteArray body = multipartBody(boundary, awkwardBinary());
        // The header quotes the boundary while the body uses it bare, so the quotes must not
        // become part of the delimiter. Content-Length is taken from the finished body, so it
        // stays right when the test bytes change.
        const QByteArray raw = "POST /api/verify HTTP/1.1\r\nContent-Type: multipart/form-data; boundary=\"bound\"\r\n"
                               "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
        HttpRequestParser parser;
        QList<HttpRequest> got;
        for (int at = 0; at < raw.size(); at += split)
            got += parser.feed(raw.mid(at, split));
        QCOMPARE(got.size(), 1);
        const QList<MultipartPart> parts = got.first().parts;
        QCOMPARE(parts.size(), 3);
        QCOMPARE(parts.at(0).name(), QByteArray("formEmail"));
        QCOMPARE(parts.at(0).body, QByteArray("pilot@example.org"));
        QCOMPARE(parts.at(1).header("Content-Disposition"),
                 QByteArray("form-data;name=\"s5\"; filename=\"NPNT/log.json\""));
        QCOMPARE(parts.at(1).fileName(), QByteArray("NPNT/log.json"));
        // Asked for in lower case although it was sent as `Content-Type`: header lookup ignores
        // case.
        QCOMPARE(parts.at(1).header("content-type"), QByteArray("application/json"));
        QCOMPARE(parts.at(1).body, awkwardBinary());
        QCOMPARE(parts.at(2).body, QByteArray());
        QCOMPARE(parts.at(2).size, qint64(0));
    }

    // The store limits cap what is kept, not what is counted. Of the 5242883 image bytes the part
    // keeps 1024 and of the whole body 4096 are kept, while `size` and `bodySize` still report the
    // full lengths.
    void largePartIsCountedNotStored()
    {
        CloudFake fake;
        fake.setPartStoreLimit(1024);
        fake.setBodyStoreLimit(4096);
        QVERIFY(fake.listen());
        fake.route("POST", QStringLiteral("/Talvora/Pelmora/image/upload/{id}"), HttpReply::json(200, "{}"));
        const QByteArray image(5 * 1024 * 1024 + 3, 'x');
        const QByteArray body = multipartBody("b0undary", image);
        QNetworkAccessManager nam;
        // `c%2017` is a `c`, an encoded space and `17`; the `{id}` capture comes back decoded as
        // `c 17`.
        QNetworkRequest req(fake.url(QStringLiteral("/Talvora/Pelmora/image/upload/c%2017")));
        req.setHeader(QNetworkRequest::ContentTypeHeader, "multipart/form-data; boundary=b0undary");
        QScopedPointer<QNetworkReply> reply(nam.post(req, body));
        waitForReply(reply.data(), 20000);
        QCOMPARE(reply->error(), QNetworkReply::NoError);
        const HttpRequest got = fake.requests().last();
        QCOMPARE(got.captures, QStringList{QStringLiteral("c 17")});
        QCOMPARE(got.bodySize, qint64(body.size()));
        QCOMPARE(got.body.size(), 4096);
        QCOMPARE(got.parts.size(), 3);
        QCOMPARE(got.parts.at(1).size, qint64(image.size()));
        QCOMPARE(got.parts.at(1).body.size(), 1024);
    }

    // Replies registered for the same method and path form a queue, and the last one is repeated
    // once the queue has run down. Three requests on one connection therefore get 200, 409 and
    // 409.
    void keepAliveConnectionServesQueuedReplies()
    {
        CloudFake fake;
        QVERIFY(fake.listen());
        fake.route("GET", QStringLiteral("/q"), HttpReply::json(200, "first"));
        fake.route("GET", QStringLiteral("/q"), HttpReply::json(409, "second"));
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, fake.port());
        QVERIFY(socket.waitForConnected(3000));
        // Two requests, the second split across writes with a pause between.
        socket.write("GET /q HTTP/1.1\r\nHost: x\r\n\r\nGET /q HTT");
        socket.flush();
        // Lets the half request line `GET /q HTT` arrive on its own, so the parser has to keep it
        // until the second write brings the rest.
        QTest::qWait(50);
        socket.write("P/1.1\r\nHost: x\r\n\r\nGET /q HTTP/1.1\r\nHost: x\r\n\r\n");
        QVERIFY(fake.waitForRequests(3));
        QByteArray answers;
        // The answers may come in several reads. The condition is evaluated again and again, so
        // each evaluation adds what is new to `answers` instead of replacing it.
        QTRY_VERIFY_WITH_TIMEOUT((answers += socket.readAll()).count("HTTP/1.1 ") == 3, 3000);
        QCOMPARE(fake.connectionCount(), 1);
        QVERIFY(answers.startsWith("HTTP/1.1 200 OK"));
        QCOMPARE(answers.count("HTTP/1.1 409"), 2); // the last queued reply stays
        QVERIFY(answers.contains("Connection: keep-alive"));
    }

    void holdAndCloseAreTheClientsErrors_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("chunked");
        QTest::addColumn<int>("expected");
        // This row is the counterpart to the failures: the same 5000 bytes, sent chunked, must
        // arrive whole and without an error.
        QTest::newRow("answer chunked") << int(HttpReply::Answer) << true << int(QNetworkReply::NoError);
        QTest::newRow("hold") << int(HttpReply::Hold) << false << int(QNetworkReply::OperationCanceledError);
        QTest::newRow("close after headers") << int(HttpReply::CloseAfterHeaders) << false
                                             << int(QNetworkReply::RemoteHostClosedError);
        QTest::newRow("close mid-body") << int(HttpReply::CloseMidBody) << false
                                        << int(QNetworkReply::RemoteHostClosedError);
    }

    void holdAndCloseAreTheClientsErrors()
    {
        QFETCH(int, mode);
        QFETCH(bool, chunked);
        QFETCH(int, expected);
        CloudFake fake;
        QVERIFY(fake.listen());
        HttpReply r = HttpReply::json(200, QByteArray(5000, 'z'));
        // The enum travels through the data table as an int, since a column's type has to be known
        // to Qt's metatype system.
        r.mode = HttpReply::Mode(mode);
        r.chunked = chunked;
        fake.route("GET", QStringLiteral("/x"), r);
        QNetworkAccessManager nam;
        QNetworkRequest req(fake.url(QStringLiteral("/x")));
        // A held request gets no answer, so this limit ends it with OperationCanceledError. It has
        // to stay well below the 5000 ms of waitForReply(), or the reply would not be finished
        // when it is checked.
        req.setTransferTimeout(700);
        QScopedPointer<QNetworkReply> reply(nam.get(req));
        const QByteArray body = waitForReply(reply.data());
        QVERIFY(reply->isFinished());
        QCOMPARE(int(reply->error()), expected);
        if (expected == QNetworkReply::NoError)
            QCOMPARE(body, QByteArray(5000, 'z'));
        // Still one request after a failure: the client must not have sent it again.
        QCOMPARE(fake.requestCount(), 1);
    }

    void blobStoreCodes()
    {
        CloudFake fake;
        QVERIFY(fake.listen());
        fake.enableBlobStore(QStringLiteral("container1"));
        QNetworkAccessManager nam;
        // Sends one request, waits for it and returns the HTTP status, or 0 if none came. The blob
        // type header is optional so that its absence can be tested; the metadata header goes with
        // each request.
        auto send = [&](const QByteArray &verb, const QString &path, const QByteArray &body, bool blobType) {
            QNetworkRequest req(fake.url(path));
            if (blobType)
                req.setRawHeader("x-ms-blob-type", "BlockBlob");
            req.setRawHeader("x-ms-meta-m1", "v1");
            QScopedPointer<QNetworkReply> reply(nam.sendCustomRequest(req, verb, body));
            waitForReply(reply.data());
            return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        };
        const QString blob = QStringLiteral("/container1/VantrelWorkspace/P%201/plan/Mission.json");
        QCOMPARE(send("PUT", blob, "{}", true), 403);                       // no SAS
        QCOMPARE(send("PUT", blob + "?sv=1&sig=abc", "{}", false), 400);    // no blob type
        QCOMPARE(send("PUT", blob + "?sv=1&sig=abc", "{\"a\":1}", true), 201);
        // Blobs are stored under the path without the container and percent-decoded, so `P%201` in
        // the URL is `P 1` in the key.
        QCOMPARE(fake.blobs().value(QStringLiteral("VantrelWorkspace/P 1/plan/Mission.json")).meta.value("x-ms-meta-m1"),
                 QByteArray("v1"));
        QNetworkRequest get(fake.url(blob + "?sig=abc"));
        QScopedPointer<QNetworkReply> got(nam.get(get));
        QCOMPARE(waitForReply(got.data()), QByteArray("{\"a\":1}"));
        QCOMPARE(got->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
        QCOMPARE(send("GET", QStringLiteral("/container1/none?sig=a"), QByteArray(), false), 404);
        QCOMPARE(send("DELETE", blob + "?sig=abc", QByteArray(), true), 202);
        // The same delete a second time finds nothing: first 202, then 404.
        QCOMPARE(send("DELETE", blob + "?sig=abc", QByteArray(), true), 404);
        QVERIFY(fake.blobs().isEmpty());
    }

    void zipArchivesAreReadable()
    {
        // The archive is the fake's own writing; check it with the system's unzip when present.
        const QByteArray zip = CloudFake::makeZip({{"a.DAT", QByteArray("\x00\x01\x02", 3)}, {"../evil.DAT", "x"}});
        // The local header signature 0x04034b50 written low byte first reads `PK`, 3, 4.
        QVERIFY(zip.startsWith("PK\x03\x04"));
        // The name that climbs out of the directory must be stored as given, because extraction
        // code is what has to deal with it.
        QVERIFY(zip.contains("../evil.DAT"));
        // The two checks above run on any machine; only what follows needs the tool.
        if (QStandardPaths::findExecutable(QStringLiteral("unzip")).isEmpty())
            QSKIP("unzip is not installed");
        QFile f(QStringLiteral("t.zip"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(zip);
        f.close();
        QProcess p;
        // `-t` tests the entries without extracting them, so `../evil.DAT` writes nothing to the
        // parent directory.
        p.start(QStringLiteral("unzip"), {QStringLiteral("-t"), QStringLiteral("t.zip")});
        QVERIFY(p.waitForFinished(10000));
        QCOMPARE(p.exitCode(), 0);
    }

    void tlsWithTheTestCaOnly()
    {
        // Both servers use the certificates of the first CA. The second CA signed neither of them
        // and serves as the wrong one to trust; each has its own directory so that their files
        // stay apart.
        const TestCertificates certs = TestCertificates::create(QDir::currentPath() + QStringLiteral("/ca1"));
        QVERIFY2(certs.isValid(), qPrintable(certs.error));
        const TestCertificates other = TestCertificates::create(QDir::currentPath() + QStringLiteral("/ca2"));
        QVERIFY2(other.isValid(), qPrintable(other.error));

        CloudFakeWebSocket ws;
        QVERIFY(ws.listenTls(certs));
        CloudFake https;
        QVERIFY(https.listenTls(certs));
        https.route("GET", QStringLiteral("/getStreamKey/{id}"), HttpReply::json(201, "{\"stream_key\":\"k\"}"));

        // The trusted set is changed by a static call and not on a client. Each inner scope
        // destroys its clients before the set changes again.
        TestCertificates::trustOnly({certs.ca});
        {
            QWebSocket client;
            QSignalSpy connected(&client, &QWebSocket::connected);
            client.open(ws.url(QStringLiteral("/ws?token=t%201&id=9")));
            QVERIFY(connected.wait(5000));
            client.sendTextMessage(QStringLiteral("{\"key\":\"AS_KEEP_ALIVE\"}"));
            QVERIFY(ws.waitForMessages(1));
            QCOMPARE(ws.messages().first(), QStringLiteral("{\"key\":\"AS_KEEP_ALIVE\"}"));
            // Compared fully encoded, so that `%20` in the token is seen to survive the handshake.
            QCOMPARE(ws.handshakeUrls().first().query(QUrl::FullyEncoded), QStringLiteral("token=t%201&id=9"));
            // Created before closeAll(), so that the disconnect cannot be missed.
            QSignalSpy closed(&client, &QWebSocket::disconnected);
            ws.closeAll();
            QVERIFY(closed.wait(5000));

            QNetworkAccessManager nam;
            QScopedPointer<QNetworkReply> reply(nam.get(QNetworkRequest(https.url(QStringLiteral("/getStreamKey/7")))));
            QCOMPARE(waitForReply(reply.data()), QByteArray("{\"stream_key\":\"k\"}"));
            QCOMPARE(reply->error(), QNetworkReply::NoError);
            QVERIFY(https.requests().last().tls);
        }

        TestCertificates::trustOnly({other.ca});
        {
            QWebSocket client;
            QSignalSpy failed(&client, QOverload<QAbstractSocket::SocketError>::of(&QWebSocket::error));
            QSignalSpy connected(&client, &QWebSocket::connected);
            client.open(ws.url(QStringLiteral("/ws")));
            QVERIFY(failed.wait(5000));
            QCOMPARE(connected.count(), 0);
            QCOMPARE(ws.handshakeUrls().size(), 1); // only the trusted client's

            // A fresh manager, because one that had already connected could reuse its open
            // connection and skip the handshake this test is about.
            QNetworkAccessManager nam;
            QScopedPointer<QNetworkReply> reply(nam.get(QNetworkRequest(https.url(QStringLiteral("/getStreamKey/7")))));
            waitForReply(reply.data());
            QCOMPARE(reply->error(), QNetworkReply::SslHandshakeFailedError);
        }
        TestCertificates::trustOnly({});
    }

    void requestsToOtherHostsAreStoppedAndRecorded()
    {
        CloudFake fake; // installs the tripwire
        // The hits are kept statically, so entries left by earlier tests are dropped first.
        NetworkTripwire::clearHits();
        QNetworkAccessManager nam;
        // TEST-NET-1: reserved for documentation, never routed.
        QScopedPointer<QNetworkReply> reply(nam.get(QNetworkRequest(QUrl(QStringLiteral("http://192.0.2.7:8080/x?token=secret")))));
        waitForReply(reply.data());
        QVERIFY(reply->error() != QNetworkReply::NoError);
        // A hit holds scheme, host, port and path but no query, so the token does not show up in
        // it.
        QCOMPARE(NetworkTripwire::hits(), QStringList{QStringLiteral("http://192.0.2.7:8080/x")});
        QVERIFY(fake.listen());
        QScopedPointer<QNetworkReply> local(nam.get(QNetworkRequest(fake.url(QStringLiteral("/y")))));
        waitForReply(local.data());
        // 404 is the fake's own answer to a path without a route. It proves that the loopback
        // request got through, and the hit count stays at 1.
        QCOMPARE(local->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 404);
        QCOMPARE(NetworkTripwire::hits().size(), 1);
    }
};

// Starts a QCoreApplication only: the sockets get their event loop and no display is needed.
QTEST_GUILESS_MAIN(TestCloudFake)
#include "tst_cloudfake.moc"
