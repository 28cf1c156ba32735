// Serves a scenario on 127.0.0.1 until killed. Prints one JSON line with its addresses, then logs
// every request as one JSON line to the --log file.
//
// Scenario: {"routes":[{"method":"GET","path":"/x/{id}","status":200,"headers":{"A":"b"},
//            "body":"text","bodyFile":"f.zip",
//            "mode":"answer|hold|closeAfterHeaders|closeMidBody|stallMidBody",
//            "chunked":false}], "blobContainer":"c", "blobs":{"path/in/container":"content"},
//            "websocket":true}
// Routes of one method and path are answered in order, the last one repeating. "@BASE@" in a body or
// a blob stands for the fake's own address ("http://127.0.0.1:<port>"), so a reply can link to
// the fake's blob store.

#include "cloudfake.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>

// Ends with 2 for wrong arguments or a file that cannot be used, and with 1 when a port cannot be
// opened. Routes and blobs are set up before the event loop starts, so no request is handled
// against half a scenario.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        QTextStream(stderr) << "usage: cloudfake <scenario.json> [--log <file>]\n";
        return 2;
    }
    QFile scenarioFile(args.at(1));
    if (!scenarioFile.open(QIODevice::ReadOnly)) {
        QTextStream(stderr) << "cloudfake: cannot read " << args.at(1) << "\n";
        return 2;
    }
    QJsonParseError err;
    // Valid JSON that is not an object passes the check below and counts as an empty scenario,
    // without routes or blobs.
    const QJsonObject scenario = QJsonDocument::fromJson(scenarioFile.readAll(), &err).object();
    if (err.error != QJsonParseError::NoError) {
        QTextStream(stderr) << "cloudfake: " << err.errorString() << "\n";
        return 2;
    }
    // A relative bodyFile is looked up beside the scenario file, whatever the working directory
    // is.
    const QString baseDir = QFileInfo(scenarioFile).absolutePath();

    CloudFake fake;
    if (!fake.listen()) {
        QTextStream(stderr) << "cloudfake: cannot listen\n";
        return 1;
    }
    // Needs the port, so it comes after listen(). The final slash is cut so that "@BASE@/x"
    // becomes an address with one slash and not two.
    QByteArray base = fake.url(QStringLiteral("")).toString().toUtf8();
    if (base.endsWith('/'))
        base.chop(1);
    // Registered in file order, which decides the order of answers for routes that share method
    // and path.
    for (const QJsonValue &v : scenario.value(QStringLiteral("routes")).toArray()) {
        const QJsonObject r = v.toObject();
        HttpReply reply;
        reply.status = r.value(QStringLiteral("status")).toInt(200);
        reply.body = r.value(QStringLiteral("body")).toString().toUtf8();
        // If both are given, the file's content replaces "body".
        const QString bodyFile = r.value(QStringLiteral("bodyFile")).toString();
        if (!bodyFile.isEmpty()) {
            QFile f(QFileInfo(bodyFile).isAbsolute() ? bodyFile : baseDir + QLatin1Char('/') + bodyFile);
            if (!f.open(QIODevice::ReadOnly)) {
                QTextStream(stderr) << "cloudfake: cannot read " << f.fileName() << "\n";
                return 2;
            }
            reply.body = f.readAll();
        }
        // Done after the file is read, so the marker is replaced in file content as well.
        reply.body.replace("@BASE@", base);
        const QJsonObject headers = r.value(QStringLiteral("headers")).toObject();
        for (auto it = headers.begin(); it != headers.end(); ++it)
            reply.headers.append(qMakePair(it.key().toUtf8(), it.value().toString().toUtf8()));
        // A missing or unknown mode falls through the chain and leaves the reply's default.
        const QString mode = r.value(QStringLiteral("mode")).toString();
        if (mode == QLatin1String("hold"))
            reply.mode = HttpReply::Hold;
        else if (mode == QLatin1String("closeAfterHeaders"))
            reply.mode = HttpReply::CloseAfterHeaders;
        else if (mode == QLatin1String("closeMidBody"))
            reply.mode = HttpReply::CloseMidBody;
        else if (mode == QLatin1String("stallMidBody"))
            reply.mode = HttpReply::StallMidBody;
        reply.chunked = r.value(QStringLiteral("chunked")).toBool();
        fake.route(r.value(QStringLiteral("method")).toString(QStringLiteral("GET")).toUtf8(),
                   r.value(QStringLiteral("path")).toString(), reply);
    }
    const QString container = scenario.value(QStringLiteral("blobContainer")).toString();
    // Without a container name, "blobs" is ignored.
    if (!container.isEmpty()) {
        fake.enableBlobStore(container);
        const QJsonObject blobs = scenario.value(QStringLiteral("blobs")).toObject();
        for (auto it = blobs.begin(); it != blobs.end(); ++it)
            fake.putBlob(it.key(), it.value().toString().toUtf8().replace("@BASE@", base));
    }
    // Created in any case because the log handler below connects to it, but it listens only if the
    // scenario asks for it.
    CloudFakeWebSocket ws;
    QJsonObject addresses;
    addresses.insert(QStringLiteral("http"), fake.url(QStringLiteral("")).toString());
    if (scenario.value(QStringLiteral("websocket")).toBool()) {
        if (!ws.listen()) {
            QTextStream(stderr) << "cloudfake: cannot listen for WebSocket\n";
            return 1;
        }
        addresses.insert(QStringLiteral("ws"), ws.url(QString()).toString());
    }

    QFile log;
    const int logAt = args.indexOf(QStringLiteral("--log"));
    // A final --log without a file name is ignored. The file is opened for appending, so the lines
    // of earlier runs stay; without a log it remains closed and both handlers return at once.
    if (logAt > 0 && logAt + 1 < args.size()) {
        log.setFileName(args.at(logAt + 1));
        if (!log.open(QIODevice::WriteOnly | QIODevice::Append)) {
            QTextStream(stderr) << "cloudfake: cannot write " << log.fileName() << "\n";
            return 2;
        }
    }
    QObject::connect(&fake, &CloudFake::requestReceived, &fake, [&] {
        if (!log.isOpen())
            return;
        // The signal is used without arguments here; the request is taken from the end of the
        // recorded list.
        const HttpRequest r = fake.requests().last();
        QJsonObject line;
        line.insert(QStringLiteral("method"), QString::fromUtf8(r.method));
        line.insert(QStringLiteral("target"), QString::fromUtf8(r.target));
        // JSON numbers are doubles, exact for sizes up to 2^53.
        line.insert(QStringLiteral("bodySize"), double(r.bodySize));
        log.write(QJsonDocument(line).toJson(QJsonDocument::Compact) + '\n');
        // Flushed after each line, so another process can read it at once and nothing is lost when
        // the fake is killed.
        log.flush();
    });
    QObject::connect(&ws, &CloudFakeWebSocket::messageReceived, &ws, [&](const QString &text) {
        if (!log.isOpen())
            return;
        QJsonObject line;
        line.insert(QStringLiteral("ws"), text);
        log.write(QJsonDocument(line).toJson(QJsonDocument::Compact) + '\n');
        log.flush();
    });

    // Printed last and flushed: whoever waits for this line finds the ports already open, and a
    // piped output would otherwise hold it back in the buffer.
    QTextStream(stdout) << QJsonDocument(addresses).toJson(QJsonDocument::Compact) << "\n" << Qt::flush;
    return app.exec();
}
