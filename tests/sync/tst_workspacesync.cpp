// The workspace sync against the fake cloud: the projectSync exchange, the storage credentials,
// the acknowledgement, the failures that end a sync and cancelling.

#include "cloud/restapihelper.h"
#include "cloud/serverconfiguration.h"
#include "cloudfake.h"
#include "messagecapture.h"
#include "sync/synchdatahandler.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QSignalSpy>
#include <QtTest>

// failureEndsSync_data puts HttpReply values in a data column, and QTest::addColumn accepts a type
// only when it is known to the meta-type system.
Q_DECLARE_METATYPE(HttpReply)

namespace {
const QString kSync = QStringLiteral("/ostrelCloud/projectSync");
const QString kAck = QStringLiteral("/ostrelCloud/uploadAck");
// The two storage entries carry different tokens, so a test can tell which one was kept. All three
// work lists are empty, so a sync answered with this has nothing to transfer or delete.
const QByteArray kEmptyLists = R"({"storage_details":[{"id":"c1","st":"sig=one"},{"id":"c2","st":"sig=two"}],
                                   "upSync":[],"downSync":[],"toDelete":[]})";
// These two texts come just before the final message, both after a full run and when the server's
// own message ends the sync.
const QStringList kClosing = {"Updating local metadata.", "Please wait while loading project."};

// Collects the first argument of each recorded emission, in order. The spied signal must have at
// least one argument, since at(0) asserts on an empty list.
QStringList texts(const QSignalSpy &spy)
{
    QStringList out;
    for (const QList<QVariant> &args : spy)
        out << args.at(0).toString();
    return out;
}

// A file that cannot be opened gives the same empty array as an empty file, so a caller that cares
// about the difference has to check existence itself.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
} // namespace

// Each test routes a reply for the sync request on the fake server, starts the shared handler and
// compares the progress texts, the recorded requests, the kept token and the files in the working
// directory. Server and handler live for the whole run, so init() puts both back to a known state
// before every test and data row. Paths are relative, so the tests write into the directory they
// are started from.
class TestWorkspaceSync : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void completes_data();
    void completes();
    void failureEndsSync_data();
    void failureEndsSync();
    void cancelDuringRequest();
    void storageTokenStaysOffDisk();

private:
    // Runs a sync that the fake answers with empty lists and waits for its end.
    bool markerSync();

    CloudFake m_cloud;
    // Borrowed from getInstance() and not deleted here.
    SynchDataHandler *m_handler = nullptr;
};

void TestWorkspaceSync::initTestCase()
{
    qRegisterMetaType<QNetworkReply *>();
    // Listening has to come first, because the port handed on in the next step belongs to the open
    // server.
    QVERIFY(m_cloud.listen());
    CloudFake::pointStationAt(m_cloud.port());
    ServerConfiguration::getInstance()->setLoginToken(QStringLiteral("SYNC-TOKEN"));
    m_handler = SynchDataHandler::getInstance();
}

// Qt Test runs this before every data row too, not just once per function. It adds no route for
// the sync request: each test supplies its own.
void TestWorkspaceSync::init()
{
    // A cancel test that stops at a failed check leaves holding switched on, which would stall the
    // replies of the tests after it.
    m_cloud.setHolding(false);
    m_cloud.clearRoutes();
    m_cloud.clearRequests();
    m_cloud.route("POST", kAck, HttpReply::json(200, "{}"));
    m_handler->clearMetaFiles();
    QDir("VantrelWorkspace").removeRecursively();
    QVERIFY(QDir().mkpath("VantrelWorkspace/P/Q"));
    // The only local file at the start of a test; completes() expects exactly this one path in the
    // metadata sent.
    QFile f("VantrelWorkspace/P/Q/Mission.json");
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("{\"waypoints\":[]}");
    f.close();
    // A known starting value: a test that still finds it afterwards has shown that the sync did
    // not replace the token.
    ServerConfiguration::getInstance()->setSasToken(QStringLiteral("sig=before"));
}

bool TestWorkspaceSync::markerSync()
{
    // Drops the caller's failing or special reply. The recorded requests are kept, so callers can
    // count over their own sync and this one together.
    m_cloud.clearRoutes();
    m_cloud.route("POST", kAck, HttpReply::json(200, "{}"));
    m_cloud.route("POST", kSync, HttpReply::json(200, kEmptyLists));
    // The wait succeeds only on a signal that arrives while it runs, so this relies on the sync
    // ending from the event loop and not inside synchStart().
    QSignalSpy done(m_handler, &SynchDataHandler::syncCompleted);
    m_handler->synchStart();
    return done.wait(5000) && !m_handler->isSyncInProgress();
}

void TestWorkspaceSync::completes_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QString>("sasToken");
    QTest::addColumn<int>("acks");

    // A full run reports these four texts, the two closing ones and a last one, seven in all. A
    // server message skips the middle three, which leaves four.
    const QStringList run = {"Updating local metadata.", "Started upsync process.", "Started sync delete process.",
                             "Started upload ack process."};
    // The last storage element's token is the one kept.
    QTest::newRow("empty lists") << 200 << kEmptyLists << (run + kClosing + QStringList{"Sync finished."})
                                 << "sig=two" << 1;
    // An empty message does not stop the run, and a 203 has its credentials read just as a 200
    // does.
    QTest::newRow("empty message") << 203 << QByteArray(R"({"message":"","storage_details":[{"id":"c","st":"sig=m"}]})")
                                   << (run + kClosing + QStringList{"Sync finished."}) << "sig=m" << 1;
    // A 201 is stored but not read for a message or credentials.
    QTest::newRow("201") << 201 << QByteArray(R"({"message":"ignored","storage_details":[{"id":"c","st":"sig=x"}]})")
                         << (run + kClosing + QStringList{"Sync finished."}) << "sig=before" << 1;
    QTest::newRow("server message") << 200 << QByteArray(R"({"message":"Team storage is full"})")
                                    << (QStringList{"Updating local metadata."} + kClosing
                                        + QStringList{"Team storage is full"})
                                    << "sig=before" << 0;
}

void TestWorkspaceSync::completes()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QStringList, messages);
    QFETCH(QString, sasToken);
    QFETCH(int, acks);

    m_cloud.route("POST", kSync, HttpReply::json(status, body));
    QSignalSpy progress(m_handler, &SynchDataHandler::progressMessage);
    QSignalSpy done(m_handler, &SynchDataHandler::syncCompleted);
    QCOMPARE(m_handler->synchStart(), 1);
    QVERIFY(m_handler->isSyncInProgress());
    QVERIFY(done.wait(5000));

    QCOMPARE(texts(progress), messages);
    QVERIFY(!m_handler->isSyncInProgress());
    QCOMPARE(m_handler->updateProgressBarValue(), 1.0f);
    QCOMPARE(m_handler->getResponseCode(), status);
    QCOMPARE(ServerConfiguration::getInstance()->getSasToken(), sasToken);
    // The stored reply is the server's, without any storage token (the lists stay in memory for
    // the steps; the token goes to the configuration only).
    const QByteArray stored = readAll("serverWorkspaceMetaData.json");
    // The expected file is the reply minus the tokens: {"id":"c1","st":"sig=one"} becomes
    // {"id":"c1"}. Comparing parsed objects makes key order and spacing irrelevant.
    QJsonObject expected = QJsonDocument::fromJson(body).object();
    // The server message row has no such key; inserting an empty array for it would make the
    // comparison fail.
    if (expected.contains(QStringLiteral("storage_details"))) {
        QJsonArray details;
        for (const QJsonValue &v : expected.value(QStringLiteral("storage_details")).toArray()) {
            // toObject() gives a copy, so the edited entries are gathered in a new array that then
            // replaces the old one.
            QJsonObject entry = v.toObject();
            entry.remove(QStringLiteral("st"));
            details.append(entry);
        }
        expected.insert(QStringLiteral("storage_details"), details);
    }
    QCOMPARE(QJsonDocument::fromJson(stored).object(), expected);
    // Searching the raw bytes also finds a token stored under some other key.
    QVERIFY(!stored.contains("sig="));

    const QList<HttpRequest> syncs = m_cloud.requestsTo(kSync);
    QCOMPARE(syncs.size(), 1);
    QCOMPARE(syncs.at(0).header("Authorization").trimmed(), QByteArray("Bearer SYNC-TOKEN"));
    QCOMPARE(syncs.at(0).header("Content-Type"), QByteArray("application/json"));
    const QJsonArray sent = QJsonDocument::fromJson(syncs.at(0).body).object().value("metadata").toArray();
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent.at(0).toObject().value("path").toString(), QStringLiteral("./VantrelWorkspace/P/Q/Mission.json"));

    // The acknowledgement is the last exchange and already answered when the sync ends.
    const QList<HttpRequest> ackRequests = m_cloud.requestsTo(kAck);
    QCOMPARE(ackRequests.size(), acks);
    // With no acknowledgement expected the list is empty and at(0) must not be reached.
    if (acks) {
        QCOMPARE(QJsonDocument::fromJson(ackRequests.at(0).body).object(), QJsonObject({{"uploaded", QJsonArray()}}));
        QCOMPARE(QJsonDocument::fromJson(readAll("uploadAckFileList.json")).object(),
                 QJsonObject({{"uploaded", QJsonArray()}}));
    }
}

void TestWorkspaceSync::failureEndsSync_data()
{
    QTest::addColumn<HttpReply>("reply");
    QTest::addColumn<QString>("blockedFile"); // made a folder so it cannot be written or read
    QTest::addColumn<int>("syncRequests");

    // The body is a valid one, so the status alone has to end the sync. The 302 row works the same
    // way.
    QTest::newRow("500") << HttpReply::json(500, kEmptyLists) << "" << 1;
    QTest::newRow("401") << HttpReply::json(401, R"({"message":"expired"})") << "" << 1;
    QTest::newRow("302") << HttpReply::json(302, kEmptyLists) << "" << 1;
    QTest::newRow("body not json") << HttpReply::text(200, "<html>gateway</html>") << "" << 1;
    QTest::newRow("connection closed") << HttpReply::close(HttpReply::CloseAfterHeaders) << "" << 1;
    QTest::newRow("server metadata unwritable") << HttpReply::json(200, kEmptyLists)
                                                << "serverWorkspaceMetaData.json" << 1;
    // The local metadata cannot be opened to send: no request at all.
    QTest::newRow("local metadata unreadable") << HttpReply::json(200, kEmptyLists)
                                               << "localWorkspaceMetaData.json" << 0;
}

void TestWorkspaceSync::failureEndsSync()
{
    QFETCH(HttpReply, reply);
    QFETCH(QString, blockedFile);
    QFETCH(int, syncRequests);

    // mkdir() returns false when the name already exists, so no file of that name may be left at
    // this point.
    if (!blockedFile.isEmpty())
        QVERIFY(QDir().mkdir(blockedFile));
    m_cloud.route("POST", kSync, reply);
    QSignalSpy progress(m_handler, &SynchDataHandler::progressMessage);
    QSignalSpy done(m_handler, &SynchDataHandler::syncCompleted);
    m_handler->synchStart();
    // A failed sync does not emit syncCompleted, so the end is found by polling the state.
    QTRY_VERIFY_WITH_TIMEOUT(!m_handler->isSyncInProgress(), 5000);
    QCOMPARE(texts(progress), QStringList({"Updating local metadata.", "Sync failed."}));
    QCOMPARE(done.count(), 0);
    QCOMPARE(ServerConfiguration::getInstance()->getSasToken(), QStringLiteral("sig=before"));
    QCOMPARE(m_cloud.requestsTo(kSync).size(), syncRequests);

    // A good sync after it is the barrier: the failed one sent no acknowledgement of its own.
    if (!blockedFile.isEmpty())
        QVERIFY(QDir(blockedFile).removeRecursively());
    // The blocking folder has to be gone by now, or this sync would meet the same obstacle.
    QVERIFY(markerSync());
    // Requests are counted since init(), so one acknowledgement in total is the good sync's own.
    QCOMPARE(m_cloud.requestsTo(kAck).size(), 1);
    QCOMPARE(m_cloud.requestsTo(kSync).size(), syncRequests + 1);
}

void TestWorkspaceSync::cancelDuringRequest()
{
    m_cloud.route("POST", kSync, HttpReply::json(200, kEmptyLists));
    // Holding the reply back makes sure the cancel falls between the request's arrival and its
    // answer.
    m_cloud.setHolding(true);
    QSignalSpy progress(m_handler, &SynchDataHandler::progressMessage);
    QSignalSpy reply(m_handler, &SynchDataHandler::receivedServerSyncReply);
    m_handler->synchStart();
    QVERIFY(m_cloud.waitForRequests(1));
    m_handler->synchCancel();
    QVERIFY(!m_handler->isSyncInProgress());

    // The reply is still handled, but nothing moves on from it.
    m_cloud.setHolding(false);
    // Holding is already off here, so the later marker sync is answered at once.
    m_cloud.releaseHeld();
    QVERIFY(reply.wait(5000));
    QCOMPARE(reply.at(0).at(0).toString(), QStringLiteral("success"));
    QVERIFY(!m_handler->isSyncInProgress());
    // Only the text sent before the cancel is there: neither a further step nor a failure was
    // reported.
    QCOMPARE(texts(progress), QStringList({"Updating local metadata."}));

    QVERIFY(markerSync());
    QCOMPARE(m_cloud.requestsTo(kAck).size(), 1);
}

// A sync whose reply hands out the storage token uses it for its transfers, and no file of the
// run (its HOME included) nor the debug output holds it in clear; the sign-in's records keep it
// protected in a file of the user's own.
void TestWorkspaceSync::storageTokenStaysOffDisk()
{
    const QString secret = QStringLiteral("Zq7s70reK3y");
    // The secret is the value of the sig parameter, which is how the download request is checked
    // for it below.
    const QString sas = QStringLiteral("sv=2015-02-21&sr=c&sig=") + secret;
    {
        // The fake store speaks plain HTTP, so the scheme for blob transfers is set before the
        // sync starts.
        QSettings s(QStringLiteral("zorv"), QCoreApplication::applicationName());
        s.setValue(ServerConfiguration::settingsGroup + QLatin1Char('/') + SynchDataHandler::blobSchemeKey,
                   QStringLiteral("http://"));
        s.sync();
    }
    // The container name has to match both the storage id and the first path segment of the
    // download link.
    m_cloud.enableBlobStore(QStringLiteral("box"));
    m_cloud.putBlob(QStringLiteral("VantrelWorkspace/P/Q/Fence.json"), "{\"fence\":[]}");
    const QJsonObject reply{
        {"storage_details", QJsonArray{QJsonObject{{"id", "box"}, {"st", sas}}}},
        {"upSync", QJsonArray()},
        {"downSync", QJsonArray{QJsonObject{
                         {"cloud_link", QStringLiteral("http://127.0.0.1:%1/box/VantrelWorkspace/P/Q/Fence.json")
                                            .arg(m_cloud.port())},
                         {"modified", "Sun, 20 December 2026 09:30:00 GMT"},
                         {"deleted", 0}}}},
        {"toDelete", QJsonArray()}};
    m_cloud.route("POST", kSync, HttpReply::json(200, QJsonDocument(reply).toJson()));
    // Created before the sync starts so that its debug output is captured from the beginning.
    MessageCapture log;
    QSignalSpy done(m_handler, &SynchDataHandler::syncCompleted);
    m_handler->synchStart();
    QVERIFY(done.wait(5000));

    // The token did its work: the download went with it and the file came down.
    const QList<HttpRequest> gets = m_cloud.requestsTo(QStringLiteral("/box/"));
    QCOMPARE(gets.size(), 1);
    QCOMPARE(gets.at(0).queryValue(QStringLiteral("sig")), secret);
    QCOMPARE(readAll("VantrelWorkspace/P/Q/Fence.json"), QByteArray("{\"fence\":[]}"));
    QCOMPARE(ServerConfiguration::getInstance()->getSasToken(), sas);
    // The sign-in keeps its session in its records.
    RestApiHelper::getInstance()->addTokenIntoLoginFile();
    QVERIFY(QFile::exists(QStringLiteral("VantrelLoginData.json")));
    // Masks out all but the group and other bits; an empty result means only the owner can read or
    // write the file.
    QCOMPARE(QFile::permissions(QStringLiteral("VantrelLoginData.json"))
                 & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup | QFileDevice::WriteOther),
             QFileDevice::Permissions());

    // Collecting paths rather than a flag lets a failed comparison name the file.
    QStringList holding;
    // Hidden entries are included because settings are often kept in dot folders.
    QDirIterator it(QStringLiteral("."), QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    int files = 0;
    while (it.hasNext()) {
        const QString path = it.next();
        ++files;
        // Looks for the bare secret, not the whole token: it is all letters and digits, so
        // percent-encoding would leave it unchanged.
        if (readAll(path).contains(secret.toUtf8()))
            holding << path;
    }
    // Without a minimum count, a walk that found no files would pass the next check.
    QVERIFY(files > 3); // the metadata, the records, the settings and the download were looked at
    QCOMPARE(holding, QStringList());
    QCOMPARE(log.firstContaining(secret), QString());
}

// Creates a QCoreApplication without a GUI, which supplies the event loop for the network traffic
// and the application name used for the settings.
QTEST_GUILESS_MAIN(TestWorkspaceSync)
#include "tst_workspacesync.moc"
