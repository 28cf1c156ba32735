// The cloud fake run as a program with a scenario file, as the end-to-end runs use it.

#include "cloudfake.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <QWebSocket>

// Runs the cloud fake as a child process and checks it from outside, over HTTP and WebSocket
// connections. Each test starts its own QProcess, takes the first line of its output as a JSON
// object of base addresses, sends requests to those addresses and ends the process. The first test
// also writes the input files beforehand and reads the request log afterwards, so the two
// processes meet only through the working directory and the sockets.
class TestCloudFakeProgram : public QObject
{
    Q_OBJECT
private slots:
    void servesTheScenarioAndLogsRequests()
    {
        // The file names are relative: the child inherits this working directory, so both sides
        // open the same files.
        QFile zip(QStringLiteral("bundle.zip"));
        QVERIFY(zip.open(QIODevice::WriteOnly));
        zip.write(CloudFake::makeZip({{"permission_artifact_1.xml", "<UAPermission/>"}}));
        zip.close();
        QFile scenario(QStringLiteral("scenario.json"));
        QVERIFY(scenario.open(QIODevice::WriteOnly));
        // "/n" is listed twice, and the test below expects the entries to be used in order, first
        // 500 and then 200 with "ok". The "{id}" segment is matched by "T42".
        scenario.write(R"({"routes":[
            {"method":"POST","path":"/login","status":302,"body":"x?code=abc"},
            {"method":"GET","path":"/api/bundle/{id}","bodyFile":"bundle.zip"},
            {"method":"GET","path":"/n","status":500},{"method":"GET","path":"/n","status":200,"body":"ok"}],
            "blobContainer":"c1","blobs":{"W/P/a.txt":"blob"},"websocket":true})");
        // Closing flushes the buffered text, which has to be on disk before the program reads it.
        scenario.close();

        QProcess program;
        program.start(QStringLiteral(CLOUDFAKE_PROGRAM), {QStringLiteral("scenario.json"), QStringLiteral("--log"), QStringLiteral("log.jsonl")});
        QVERIFY(program.waitForStarted(5000));
        // The address line doubles as the sign that the program is ready. canReadLine() is true
        // only once the newline has arrived, so readLine() gets the whole object.
        QTRY_VERIFY_WITH_TIMEOUT(program.canReadLine(), 5000);
        const QJsonObject addresses = QJsonDocument::fromJson(program.readLine()).object();
        const QUrl http(addresses.value(QStringLiteral("http")).toString());
        QCOMPARE(http.host(), QStringLiteral("127.0.0.1"));
        QVERIFY(addresses.contains(QStringLiteral("ws")));

        QNetworkAccessManager nam;
        auto get = [&](const QString &path, int *status) {
            QUrl u = http;
            u.setPath(path);
            QScopedPointer<QNetworkReply> reply(nam.get(QNetworkRequest(u)));
            // The spy is connected before the event loop runs again, so the finished signal cannot
            // be missed. After a timeout the status attribute is absent and toInt() gives 0, which
            // fails the caller's comparison.
            QSignalSpy done(reply.data(), &QNetworkReply::finished);
            done.wait(5000);
            *status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            return reply->readAll();
        };
        int status = 0;
        QCOMPARE(get(QStringLiteral("/api/bundle/T42"), &status), CloudFake::makeZip({{"permission_artifact_1.xml", "<UAPermission/>"}}));
        QCOMPARE(status, 200);
        get(QStringLiteral("/n"), &status);
        QCOMPARE(status, 500);
        QCOMPARE(get(QStringLiteral("/n"), &status), QByteArray("ok"));
        QCOMPARE(status, 200);

        QWebSocket ws;
        QSignalSpy connected(&ws, &QWebSocket::connected);
        ws.open(QUrl(addresses.value(QStringLiteral("ws")).toString() + QStringLiteral("/live")));
        QVERIFY(connected.wait(5000));
        ws.sendTextMessage(QStringLiteral("{\"key\":\"AS_TELE_DATA\"}"));

        // A missing log gives an empty list, so the polling below simply goes on. trimmed()
        // removes the last newline, which would otherwise add an empty entry to the count.
        auto logLines = [] {
            QFile log(QStringLiteral("log.jsonl"));
            return log.open(QIODevice::ReadOnly) ? log.readAll().trimmed().split('\n') : QList<QByteArray>();
        };
        // Four lines are the bundle request, two requests for "/n" and one WebSocket message.
        // Another process writes them, so the count is polled.
        QTRY_COMPARE_WITH_TIMEOUT(logLines().size(), 4, 5000);
        const QList<QByteArray> lines = logLines();
        QCOMPARE(QJsonDocument::fromJson(lines.at(0)).object().value(QStringLiteral("target")).toString(), QStringLiteral("/api/bundle/T42"));
        QCOMPARE(QJsonDocument::fromJson(lines.at(3)).object().value(QStringLiteral("ws")).toString(), QStringLiteral("{\"key\":\"AS_TELE_DATA\"}"));
        program.kill();
        program.waitForFinished(3000);
    }

    // The scenario scripts/cloudfake serves: its sync reply links to the fake's own blob store
    // ("@BASE@"), and every link there answers with the team project's file.
    void demoScenarioSyncsFromItsOwnStore()
    {
        QProcess program;
        program.start(QStringLiteral(CLOUDFAKE_PROGRAM), {QStringLiteral(CLOUDFAKE_DEMO_SCENARIO)});
        QVERIFY(program.waitForStarted(5000));
        QTRY_VERIFY_WITH_TIMEOUT(program.canReadLine(), 5000);
        const QJsonObject addresses = QJsonDocument::fromJson(program.readLine()).object();
        const QUrl http(addresses.value(QStringLiteral("http")).toString());
        QVERIFY(addresses.contains(QStringLiteral("ws")));

        QNetworkAccessManager nam;
        // "POST" sends an empty JSON object; any other method name is sent as GET.
        auto fetch = [&](const QUrl &url, const QByteArray &method, int *status) {
            QNetworkRequest request(url);
            request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
            QScopedPointer<QNetworkReply> reply(method == "POST" ? nam.post(request, QByteArray("{}")) : nam.get(request));
            QSignalSpy done(reply.data(), &QNetworkReply::finished);
            done.wait(5000);
            *status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            return reply->readAll();
        };
        int status = 0;
        const QJsonObject sync =
            QJsonDocument::fromJson(fetch(http.resolved(QUrl(QStringLiteral("/ostrelCloud/projectSync"))), "POST", &status))
                .object();
        QCOMPARE(status, 200);
        const QJsonArray down = sync.value(QStringLiteral("downSync")).toArray();
        QCOMPARE(down.size(), 2);
        for (const QJsonValue &entry : down) {
            const QUrl link(entry.toObject().value(QStringLiteral("cloud_link")).toString());
            // An equal port shows that the link leads back to this very process.
            QCOMPARE(link.port(), http.port());
            QVERIFY2(link.path().startsWith(QStringLiteral("/teambox/VantrelWorkspace/RiverSurvey/Plan1/")), qPrintable(link.toString()));
            QVERIFY(!fetch(link, "GET", &status).isEmpty());
            QCOMPARE(status, 200);
        }
        const QJsonObject teams =
            QJsonDocument::fromJson(
                fetch(http.resolved(QUrl(QStringLiteral("/Talvora/VantrelEnterprise/getAllUserDetails"))), "GET", &status))
                .object();
        QCOMPARE(teams.value(QStringLiteral("teams")).toArray().size(), 2);
        program.kill();
        program.waitForFinished(3000);
    }
};

QTEST_GUILESS_MAIN(TestCloudFakeProgram)
#include "tst_cloudfakeprogram.moc"
