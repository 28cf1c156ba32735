// The sync's blob chains against the fake cloud's blob store: uploads, downloads and deletes one
// request at a time, entries that cannot be sent, hostile server paths and the https transport.

#include "cloud/serverconfiguration.h"
#include "cloudfake.h"
#include "testfiles.h"
#include "sync/synchdatahandler.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QScopeGuard>
#include <QSettings>
#include <QSignalSpy>
#include <QSslConfiguration>
#include <QtTest>

#include <memory>

namespace {
// Every test answers this address with its own reply through runSync() or a route of its own,
// because the reply body is the list of uploads, downloads and deletes that drives the sync.
const QString kSync = QStringLiteral("/ostrelCloud/projectSync");
const QString kAck = QStringLiteral("/ostrelCloud/uploadAck");
// A token as the storage hands them out, already encoded for a query.
const QString kSas = QStringLiteral("sv=2015-02-21&sr=c&sig=k%2Bq%3D");
// Built without a time zone, so it is local time. downloads() compares it directly with
// lastModified(), which is local as well.
const QDateTime kStamp(QDate(2026, 3, 4), QTime(5, 6, 7));
// The sync rewrites these in the working folder during a normal run, so filesOutsideWorkspace()
// leaves them out; otherwise its before and after snapshots would differ in every test.
const QStringList kMetaFiles = {"localWorkspaceMetaData.json", "serverWorkspaceMetaData.json",
                                "uploadAckFileList.json"};

// Takes the first argument of each recorded emission, in the order emitted. The spied signal must
// therefore carry at least one argument that converts to a string.
QStringList texts(const QSignalSpy &spy)
{
    QStringList out;
    for (const QList<QVariant> &args : spy)
        out << args.at(0).toString();
    return out;
}

// Keeps order and duplicates, so the size of the result counts how often such a text was shown and
// a repeated text makes a comparison fail.
QStringList startingWith(const QStringList &list, const QString &prefix)
{
    QStringList out;
    for (const QString &t : list) {
        if (t.startsWith(prefix))
            out << t;
    }
    return out;
}

// Builds the counter texts a chain is expected to show: counts("Uploading files.(", 2) gives
// "Uploading files.(1/2)" and "Uploading files.(2/2)". A total of 0 gives an empty list. The
// prefix must hold no place marker such as "%2", since the later arg() calls would fill it.
QStringList counts(const QString &prefix, int total)
{
    QStringList out;
    for (int i = 1; i <= total; ++i)
        out << QStringLiteral("%1%2/%3)").arg(prefix).arg(i).arg(total);
    return out;
}

// Lowercase hex, the form in which uploads() expects the checksum in the acknowledgement.
QString md5(const QByteArray &data)
{
    return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Md5).toHex());
}

// Every file of the test's folder outside the workspace (and outside the run's own HOME and the
// sync's metadata files), with its content.
QMap<QString, QByteArray> filesOutsideWorkspace()
{
    QMap<QString, QByteArray> out;
    // Hidden files are included, so a stray temporary file is noticed too. Linked folders are not
    // entered, because following links is not asked for; a file behind VantrelWorkspace/link is
    // thus seen only under its real path in Other.
    QDirIterator it(QStringLiteral("."), QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        // The iterator starts at ".", so each path begins with "./"; cutting two characters makes
        // it comparable with the plain names below.
        const QString path = it.next().mid(2);
        // The slash at the end of each folder name matters: without it VantrelWorkspaceX would be
        // skipped together with VantrelWorkspace, and damage done there would go unseen.
        if (path.startsWith("VantrelWorkspace/") || path.startsWith("home/") || path.startsWith("runtime/")
            || path.startsWith("certs/") || kMetaFiles.contains(path))
            continue;
        out.insert(path, readFileBytes(path));
    }
    return out;
}
} // namespace

// All tests share one fake server and the one handler instance, so state would leak from row to
// row without init(). A typical test fills the blob store and the workspace, puts spies on the
// handler, lets runSync() play one complete sync, and then compares the recorded requests, the
// store and the local files.
class TestBlobTransfers : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void uploads_data();
    void uploads();
    void downloads_data();
    void downloads();
    void deletes();
    void unsendableListEndsOnce_data();
    void unsendableListEndsOnce();
    void hostilePaths_data();
    void hostilePaths();
    void cancelDuringDownload();
    void lateReplyDoesNotDriveNextSync();
    void httpsByDefault_data();
    void httpsByDefault();

private:
    // Port 0 stands for the plain fake server; httpsByDefault() passes the port of its TLS store.
    // The path is filled in last and is not encoded, so percent signs, spaces and "#" reach the
    // sync just as written.
    QString link(const QString &path, quint16 port = 0) const
    {
        return QStringLiteral("http://127.0.0.1:%1/c1/%2").arg(port ? port : m_cloud.port()).arg(path);
    }
    // The storage details name container c1 with kSas, which is why the tests expect exactly that
    // text as the query of each blob request. An unused list is passed as {} and goes out as an
    // empty array.
    static QByteArray syncBody(const QJsonArray &up, const QJsonArray &down, const QJsonArray &del)
    {
        return QJsonDocument(QJsonObject{{"storage_details", QJsonArray{QJsonObject{{"id", "c1"}, {"st", kSas}}}},
                                         {"upSync", up},
                                         {"downSync", down},
                                         {"toDelete", del}})
            .toJson();
    }
    // Runs one sync whose projectSync reply is `body`; true when it ended reported finished.
    bool runSync(const QByteArray &body, QSignalSpy *progress = nullptr);
    QList<HttpRequest> blobRequests(const QByteArray &method = QByteArray()) const;
    // For each blob request as it arrives, how many texts starting with `prefix` had been shown:
    // 0, 1, 2... when each request waits for the reply of the one before.
    void recordArrivals(const QSignalSpy *progress, const QString &prefix);
    // Starts a sync that downloads `first` ("one") and `second` ("two"), holds the blob requests
    // from the moment the sync reply is in, and cancels the sync once the first one is held.
    void startTwoDownloadsThenCancel(const QString &first, const QString &second);

    CloudFake m_cloud;
    SynchDataHandler *m_handler = nullptr;
    // Filled by recordArrivals(), one number per blob request, and emptied by init() before each
    // row.
    QList<int> m_arrivals;
    // Kept so that init() can break the connection: its lambda reads a spy that lives on the stack
    // of the test that set it, and must not run once that test has returned.
    QMetaObject::Connection m_arrivalWatch;
    // Created by the first httpsByDefault() row and reused by the next, so both rows work with the
    // same test CA.
    TestCertificates m_certs;
};

void TestBlobTransfers::initTestCase()
{
    // Makes the pointer type known to the meta-object system, so that signals carrying it can be
    // queued or recorded by a spy.
    qRegisterMetaType<QNetworkReply *>();
    // The port used by pointStationAt() and link() exists only once the server listens, so this
    // has to come first.
    QVERIFY(m_cloud.listen());
    m_cloud.enableBlobStore(QStringLiteral("c1"));
    CloudFake::pointStationAt(m_cloud.port());
    ServerConfiguration::getInstance()->setLoginToken(QStringLiteral("SYNC-TOKEN"));
    ServerConfiguration::getInstance()->setContainer(QStringLiteral("c1"));
    m_handler = SynchDataHandler::getInstance();
}

// Runs before every data row, not just once per test function. It resets the server's routes, log,
// store and holding state as well as the local folders, because a row that failed halfway may have
// left any of them changed.
void TestBlobTransfers::init()
{
    disconnect(m_arrivalWatch);
    m_arrivals.clear();
    m_cloud.setHolding(false);
    m_cloud.clearRoutes();
    m_cloud.clearRequests();
    m_cloud.clearBlobs();
    m_cloud.route("POST", kAck, HttpReply::json(200, "{}"));
    // Without this, metadata left by the previous row's workspace would still be there when the
    // next sync starts.
    m_handler->clearMetaFiles();
    // These are the folders in which hostilePaths() places its victims, plus the workspace.
    // removeRecursively() also succeeds on a folder that does not exist, and it removes a link
    // itself rather than what it points to.
    for (const QString &folder : QStringList{"VantrelWorkspace", "Other", "VantrelWorkspaceX", "abs"})
        QVERIFY(QDir(folder).removeRecursively());
    // The result is not checked, because the file is usually absent and remove() then returns
    // false.
    QFile::remove(QStringLiteral("victim.txt"));
    // A plan without a non-empty mission is pruned when the projects are reloaded at the end.
    QVERIFY(writeFileMakingFolders("VantrelWorkspace/P/Q/Mission.json", "{}"));
    // httpsByDefault() takes this key out, so it is written again before every row; the other
    // tests need the plain scheme to reach the fake server, which does not speak TLS.
    QSettings s(QStringLiteral("zorv"), QCoreApplication::applicationName());
    s.beginGroup(ServerConfiguration::settingsGroup);
    s.setValue(SynchDataHandler::blobSchemeKey, QStringLiteral("http://"));
    s.endGroup();
    s.sync();
}

// Replaces the projectSync route, so several syncs in one test can each get their own body. A
// progress spy passed in must be fresh for this one sync: "Sync finished." has to appear exactly
// once in it, and a spy that has seen two syncs would make the result false.
bool TestBlobTransfers::runSync(const QByteArray &body, QSignalSpy *progress)
{
    m_cloud.route("POST", kSync, HttpReply::json(200, body));
    // The spy is set up before the start. wait() returns true only for an emission after it is
    // called, so this relies on the completion arriving through the event loop and not inside
    // synchStart().
    QSignalSpy done(m_handler, &SynchDataHandler::syncCompleted);
    m_handler->synchStart();
    // The handler must already be idle when the signal has been seen; a sync that reports its end
    // but stays in progress counts as failed.
    const bool ended = done.wait(10000) && !m_handler->isSyncInProgress();
    return ended && (!progress || texts(*progress).count(QStringLiteral("Sync finished.")) == 1);
}

QList<HttpRequest> TestBlobTransfers::blobRequests(const QByteArray &method) const
{
    QList<HttpRequest> out;
    // The container prefix separates blob requests from the calls to projectSync and uploadAck. An
    // empty method takes every verb, which lets a test prove that nothing else was sent.
    for (const HttpRequest &r : m_cloud.requestsTo(QStringLiteral("/c1/"))) {
        if (method.isEmpty() || r.method == method)
            out << r;
    }
    return out;
}

void TestBlobTransfers::recordArrivals(const QSignalSpy *progress, const QString &prefix)
{
    // For three uploads sent one at a time the values are 0, 1, 2: no counter text exists when the
    // first PUT arrives, and one more has been added before each later one. Sending all three at
    // once would give 0, 0, 0. The caller's spy must exist before this call and stay alive as long
    // as requests can arrive.
    m_arrivalWatch = connect(&m_cloud, &CloudFake::requestReceived, this, [this, progress, prefix] {
        if (m_cloud.requests().last().path.startsWith("/c1/"))
            m_arrivals << startingWith(texts(*progress), prefix).size();
    });
}

void TestBlobTransfers::uploads_data()
{
    // A QJsonValue and not an int, so that the rows can tell the number 1 from the boolean true.
    QTest::addColumn<QJsonValue>("deleted");  // of the middle entry
    QTest::addColumn<bool>("middleFile");     // whether the middle entry's file exists
    // A separate mark is needed for the usual link because the empty text is a case of its own,
    // the entry without a link.
    QTest::addColumn<QString>("middleLink");  // "-" for the usual link
    QTest::addColumn<int>("middleStatus");    // the store's answer to the middle PUT, 0 as usual
    QTest::addColumn<QStringList>("sent");
    QTest::addColumn<QStringList>("acked");

    const QString a = "VantrelWorkspace/P/Q/Mission.json";
    const QString b = "VantrelWorkspace/P/Q/b.txt";
    const QString c = "VantrelWorkspace/P/Q/Flight_Log/notes.txt";
    QTest::newRow("three files") << QJsonValue(0) << true << "-" << 0 << QStringList{a, b, c} << QStringList{a, b, c};
    // An entry that is skipped before sending does not count in the total either: with two of
    // three sent the texts run "(1/2)", "(2/2)", not up to 3.
    QTest::newRow("deleted one between") << QJsonValue(1) << true << "-" << 0 << QStringList{a, c} << QStringList{a, c};
    // Only the number 1 means deleted.
    QTest::newRow("deleted true") << QJsonValue(true) << true << "-" << 0 << QStringList{a, b, c} << QStringList{a, b, c};
    // The file is absent from the workspace though the server asks for it. The entry is dropped
    // without a request, and the third file is still sent.
    QTest::newRow("file missing") << QJsonValue(0) << false << "-" << 0 << QStringList{a, c} << QStringList{a, c};
    QTest::newRow("no link") << QJsonValue(0) << true << "" << 0 << QStringList{a, c} << QStringList{a, c};
    // The link here is only a relative path, with neither scheme nor host, so it is treated like a
    // missing link.
    QTest::newRow("link no address") << QJsonValue(0) << true << b << 0 << QStringList{a, c} << QStringList{a, c};
    // A refused upload is not acknowledged, and the chain goes on.
    QTest::newRow("store refuses") << QJsonValue(0) << true << "-" << 500 << QStringList{a, b, c} << QStringList{a, c};
    // A 302 means the file was not stored, so it stays out of the acknowledgement. The request
    // count in uploads() also shows that no extra request follows the redirect.
    QTest::newRow("store redirects") << QJsonValue(0) << true << "-" << 302 << QStringList{a, b, c} << QStringList{a, c};
}

void TestBlobTransfers::uploads()
{
    QFETCH(QJsonValue, deleted);
    QFETCH(bool, middleFile);
    QFETCH(QString, middleLink);
    QFETCH(int, middleStatus);
    QFETCH(QStringList, sent);
    QFETCH(QStringList, acked);

    const QStringList paths = {"VantrelWorkspace/P/Q/Mission.json", "VantrelWorkspace/P/Q/b.txt",
                               "VantrelWorkspace/P/Q/Flight_Log/notes.txt"};
    QJsonArray up;
    for (int i = 0; i < paths.size(); ++i) {
        const bool middle = i == 1;
        // Each file's content contains its own path, so a body sent to the wrong address shows up
        // when body and address are compared further down. init() has emptied the workspace, so
        // not writing the middle file is enough to make it missing.
        if (!middle || middleFile)
            QVERIFY(writeFileMakingFolders(paths.at(i), "content of " + paths.at(i).toUtf8()));
        // The server may give the path with or without the leading "./".
        up.append(QJsonObject{{"path", (i == 2 ? "./" : "") + paths.at(i)},
                              {"cloud_link", middle && middleLink != "-" ? middleLink : link(paths.at(i))},
                              {"deleted", middle ? deleted : QJsonValue(0)},
                              {"modified", ""},
                              {"checksum", ""}});
    }
    // This route takes the place of the blob store for that one address. The PUT is logged but its
    // body is not stored, so both the store and the acknowledgement must lack the file.
    if (middleStatus)
        m_cloud.route("PUT", "/c1/" + paths.at(1), HttpReply::text(middleStatus, "no"));

    QSignalSpy progress(m_handler, &SynchDataHandler::progressMessage);
    QSignalSpy chainDone(m_handler, &SynchDataHandler::allFileUploaComplete);
    // The progress value is read at the moment each counter text is shown, because afterwards only
    // the final value would be left. With two files sent it must be 1/2 and then 2/2.
    QList<float> fractions;
    connect(m_handler, &SynchDataHandler::progressMessage, this, [&](const QString &text) {
        if (text.startsWith("Uploading files.("))
            fractions << m_handler->updateProgressBarValue();
    });
    // The lambda above writes to a local list by reference. The guard disconnects it even when a
    // failing QCOMPARE leaves the function early, and it is declared after the list so that it
    // runs before the list is destroyed.
    auto unhook = qScopeGuard([this] { disconnect(m_handler, &SynchDataHandler::progressMessage, this, nullptr); });
    recordArrivals(&progress, "Uploading files.(");
    QVERIFY(runSync(syncBody(up, {}, {}), &progress));
    QCOMPARE(chainDone.count(), 1);
    // The chain reports "success" also in the rows where the store refused the middle file; a
    // refusal shows only in the acknowledgement.
    QCOMPARE(chainDone.at(0).at(0).toString(), QStringLiteral("success"));
    QList<float> expectedFractions;
    for (int i = 1; i <= sent.size(); ++i)
        expectedFractions << float(i) / float(sent.size());
    QCOMPARE(fractions, expectedFractions);

    // One PUT after the other, in list order, each with the blob headers and the token.
    const QList<HttpRequest> puts = blobRequests("PUT");
    // Counts blob requests of every method, so together with the loop over the PUTs it rules out
    // any other verb.
    QCOMPARE(blobRequests().size(), sent.size());
    QStringList order;
    for (const HttpRequest &r : puts) {
        // Cuts off the four characters "/c1/", which leaves the path below the container, the form
        // used in the rows.
        order << r.decodedPath().mid(4);
        QCOMPARE(QString::fromUtf8(r.query), kSas);
        QCOMPARE(r.header("x-ms-version"), QByteArray("2015-02-21"));
        QCOMPARE(r.header("x-ms-date"), QDate::currentDate().toString("yyyy-MM-dd").toLatin1());
        QCOMPARE(r.header("x-ms-blob-type"), QByteArray("BlockBlob"));
        QCOMPARE(r.header("x-ms-meta-m1"), QByteArray("v1"));
        QCOMPARE(r.header("x-ms-meta-m2"), QByteArray("v2"));
        QCOMPARE(r.header("Content-Type"), QByteArray("text/plain"));
        // The login token belongs to the station's own server; the blob store is addressed with
        // the query token alone.
        QVERIFY(r.header("Authorization").isEmpty());
        QCOMPARE(r.body, "content of " + r.decodedPath().mid(4).toUtf8());
    }
    QCOMPARE(order, sent);
    // The first part of 0, 1, 2 that matches the number sent: with two files it is 0, 1.
    QCOMPARE(m_arrivals, QList<int>({0, 1, 2}).mid(0, sent.size()));
    QCOMPARE(startingWith(texts(progress), "Uploading files.("), counts("Uploading files.(", sent.size()));

    // The store holds what was accepted, with the metadata the station sent.
    const QMap<QString, CloudFake::Blob> blobs = m_cloud.blobs();
    // The store's map returns its keys sorted, while the rows list them in sending order, so the
    // expected list is sorted before comparing.
    QStringList stored = acked;
    stored.sort();
    QCOMPARE(QStringList(blobs.keys()), stored);
    for (const QString &path : acked) {
        QVERIFY2(blobs.contains(path), qPrintable(path));
        QCOMPARE(blobs.value(path).data, "content of " + path.toUtf8());
        QCOMPARE(blobs.value(path).meta.value("x-ms-meta-m1"), QByteArray("v1"));
        QCOMPARE(blobs.value(path).meta.value("x-ms-meta-m2"), QByteArray("v2"));
        QCOMPARE(blobs.value(path).blobType, QByteArray("BlockBlob"));
    }

    // The acknowledgement names exactly the stored files, with their digests.
    const QList<HttpRequest> acks = m_cloud.requestsTo(kAck);
    QCOMPARE(acks.size(), 1);
    const QJsonArray uploaded = QJsonDocument::fromJson(acks.at(0).body).object().value("uploaded").toArray();
    QStringList ackedPaths;
    for (const QJsonValue &v : uploaded) {
        const QJsonObject e = v.toObject();
        ackedPaths << e.value("path").toString();
        // Acknowledged paths carry a leading "./" whichever form the server used. It is cut off
        // here to get back the path from which the file's content was made.
        QCOMPARE(e.value("checksum").toString(), md5("content of " + e.value("path").toString().mid(2).toUtf8()));
        QCOMPARE(e.value("deleted"), QJsonValue(0));
        QCOMPARE(e.value("cloud_link").toString(),
                 "http://" + SynchDataHandler::blobEndpointHost + "/c1/" + e.value("path").toString().mid(2));
    }
    QStringList expectedAcks;
    for (const QString &p : acked)
        expectedAcks << "./" + p;
    QCOMPARE(ackedPaths, expectedAcks);
}

void TestBlobTransfers::downloads_data()
{
    QTest::addColumn<QString>("modified");
    QTest::addColumn<bool>("timeSet");

    // Two digits for the day and the long month name. The next row writes the same moment with a
    // single digit and the short name, "4 Mar", and both must end up as the same file time.
    QTest::newRow("station's own form") << kStamp.toString("ddd, dd MMMM yyyy hh:mm:ss ") + "GMT" << true;
    QTest::newRow("short month form") << QLocale::c().toString(kStamp, "ddd, d MMM yyyy hh:mm:ss 'GMT'") << true;
    // A time that cannot be read must not cost the file: the content is still saved and the file
    // keeps the time at which it was written.
    QTest::newRow("unreadable time") << "yesterday" << false;
}

void TestBlobTransfers::downloads()
{
    QFETCH(QString, modified);
    QFETCH(bool, timeSet);

    // The name holds spaces and a "#", which a URL parser would normally take as the start of the
    // fragment. The request must still carry the whole path, and the two missing folders must be
    // created before the file is written.
    const QString fresh = "VantrelWorkspace/New Project/Plan #1/Mission.json"; // folders made on the way
    const QString gone = "VantrelWorkspace/P/Q/gone.json";                     // not in the store: 404
    const QString existing = "VantrelWorkspace/P/Q/Mission.json";              // replaced
    const QString broken = "VantrelWorkspace/P/Q/Keep.json";                   // transfer broken off
    m_cloud.putBlob(fresh, "fresh from the team");
    m_cloud.putBlob(existing, "the team's version");
    // The status is 200 but the connection closes before the body is complete. The status alone
    // must therefore not decide: the partial bytes may not replace the local file, which is why
    // "kept" is checked at the end.
    m_cloud.route("GET", "/c1/" + broken, HttpReply::close(HttpReply::CloseMidBody, 200, QByteArray(400, 'z')));
    QVERIFY(writeFileMakingFolders(existing, "local version"));
    QVERIFY(writeFileMakingFolders(broken, "kept"));

    auto entry = [&](const QString &path, const QJsonValue &deleted = 0) {
        return QJsonObject{{"path", "./" + path}, {"cloud_link", link(path)}, {"deleted", deleted},
                           {"modified", modified}, {"checksum", ""}};
    };
    QJsonObject noLink = entry("VantrelWorkspace/P/nolink.json");
    noLink.insert("cloud_link", "");
    // Six entries, of which four lead to a request. The deleted one and the one without a link lie
    // in the middle, so the chain has to step over two neighbours in a row.
    const QJsonArray down = {entry(fresh), entry(gone), entry("VantrelWorkspace/P/deleted.json", 1), noLink,
                             entry(existing), entry(broken)};

    QSignalSpy progress(m_handler, &SynchDataHandler::progressMessage);
    QSignalSpy chainDone(m_handler, &SynchDataHandler::allFileDownloadComplete);
    recordArrivals(&progress, "Downloading files.(");
    QVERIFY(runSync(syncBody({}, down, {}), &progress));
    QCOMPARE(chainDone.count(), 1);

    QStringList order;
    for (const HttpRequest &r : blobRequests()) {
        QCOMPARE(r.method, QByteArray("GET"));
        order << r.decodedPath().mid(4);
        QCOMPARE(QString::fromUtf8(r.query), kSas);
        QCOMPARE(r.header("Accept"), QByteArray("*/*"));
        QCOMPARE(r.header("Content-Type"), QByteArray("text/plain"));
        // Unlike uploads and deletes, a download is sent without the x-ms headers.
        QVERIFY(r.header("x-ms-version").isEmpty());
    }
    QCOMPARE(order, QStringList({fresh, gone, existing, broken}));
    QCOMPARE(m_arrivals, QList<int>({0, 1, 2, 3}));
    // The failed downloads count as well: the 404 and the broken transfer each move the counter
    // on, so the texts reach "(4/4)".
    QCOMPARE(startingWith(texts(progress), "Downloading files.("), counts("Downloading files.(", 4));

    QCOMPARE(readFileBytes(fresh), QByteArray("fresh from the team"));
    QCOMPARE(readFileBytes(existing), QByteArray("the team's version"));
    QVERIFY(!QFileInfo::exists(gone));
    QCOMPARE(readFileBytes(broken), QByteArray("kept"));
    QVERIFY(!QFileInfo::exists("VantrelWorkspace/P/deleted.json"));
    // Only the two files that were really written are checked. With a readable time they must
    // match to the second; otherwise the file time has to lie within ten minutes of now, which
    // leaves room for a slow machine.
    for (const QString &path : {fresh, existing}) {
        const QDateTime written = QFileInfo(path).lastModified();
        if (timeSet)
            QCOMPARE(written, kStamp);
        else
            QVERIFY2(qAbs(written.secsTo(QDateTime::currentDateTime())) < 600, qPrintable(written.toString()));
    }
    // The downloaded files are in the metadata rebuilt at the end of the sync.
    const QByteArray meta = readFileBytes("localWorkspaceMetaData.json");
    // Shows that the rebuild at the end of the sync runs after the downloads: a file that did not
    // exist before the sync is already listed.
    QVERIFY(meta.contains(("./" + fresh).toUtf8()));
}

void TestBlobTransfers::deletes()
{
    const QString stored = "VantrelWorkspace/P/Q/old.json";    // in the store: 202
    const QString missing = "VantrelWorkspace/P/Q/stale.json"; // not in the store: 404
    const QString other = "VantrelWorkspace/P/Q/Mission.json"; // not listed: stays
    m_cloud.putBlob(stored, "old");
    m_cloud.putBlob(other, "other");
    for (const QString &p : {stored, missing, other})
        QVERIFY(writeFileMakingFolders(p, "local"));
    // Delete entries carry the full blob address in "path" and have no "cloud_link". The empty one
    // in the middle is stepped over, so the total is 2.
    const QJsonArray del = {QJsonObject{{"path", link(stored)}}, QJsonObject{{"path", ""}},
                            QJsonObject{{"path", link(missing)}}};

    QSignalSpy progress(m_handler, &SynchDataHandler::progressMessage);
    QSignalSpy chainDone(m_handler, &SynchDataHandler::allFileDeleteComplete);
    recordArrivals(&progress, "Deleteing files from Server.(");
    QVERIFY(runSync(syncBody({}, {}, del), &progress));
    QCOMPARE(chainDone.count(), 1);

    QStringList order;
    for (const HttpRequest &r : blobRequests()) {
        QCOMPARE(r.method, QByteArray("DELETE"));
        order << r.decodedPath().mid(4);
        QCOMPARE(QString::fromUtf8(r.query), kSas);
        QCOMPARE(r.header("x-ms-version"), QByteArray("2015-02-21"));
        QCOMPARE(r.header("x-ms-date"), QDate::currentDate().toString("yyyy-MM-dd").toLatin1());
        QCOMPARE(r.header("x-ms-blob-type"), QByteArray("BlockBlob"));
        QCOMPARE(r.header("x-ms-meta-m1"), QByteArray("v1"));
        QCOMPARE(r.header("x-ms-meta-m2"), QByteArray("v2"));
        QCOMPARE(r.header("Content-Type"), QByteArray("text/plain"));
    }
    QCOMPARE(order, QStringList({stored, missing}));
    QCOMPARE(m_arrivals, QList<int>({0, 1}));
    const QStringList shown = texts(progress);
    QCOMPARE(startingWith(shown, "Deleteing files from Server.("), counts("Deleteing files from Server.(", 2));
    QVERIFY(shown.indexOf("Started sync delete process.") < shown.indexOf("Deleteing files from Server.(1/2)"));

    // Both listed files go locally, the 404 included; the store keeps only the unlisted blob.
    QVERIFY(!QFileInfo::exists(stored));
    // A 404 means the blob is gone already, so the wanted state is reached and the local copy goes
    // too; keeping it would leave a stale file in the workspace.
    QVERIFY(!QFileInfo::exists(missing));
    QCOMPARE(readFileBytes(other), QByteArray("local"));
    QCOMPARE(QStringList(m_cloud.blobs().keys()), QStringList({other}));
}

// Each row fills one or more lists with entries that are all dropped before sending: marked
// deleted, without a file, without a link, or outside the workspace. The last row makes the sync
// pass through three such chains one after the other.
void TestBlobTransfers::unsendableListEndsOnce_data()
{
    QTest::addColumn<QByteArray>("body");
    const QString file = "VantrelWorkspace/P/Q/Mission.json";
    const QJsonObject deleted{{"path", file}, {"cloud_link", link(file)}, {"deleted", 1}};
    const QJsonObject missing{{"path", "VantrelWorkspace/P/none.json"}, {"cloud_link", link("VantrelWorkspace/P/none.json")}};
    const QJsonObject noLink{{"path", file}, {"cloud_link", ""}};
    const QJsonObject outside{{"path", link("Other/victim.txt")}};
    QTest::newRow("upload") << syncBody({deleted, missing, noLink}, {}, {});
    QTest::newRow("download") << syncBody({}, {deleted, noLink}, {});
    QTest::newRow("delete") << syncBody({}, {}, {QJsonObject{{"path", ""}}, outside});
    QTest::newRow("all three") << syncBody({missing}, {noLink}, {outside});
}

// A chain with entries but nothing to send moves the sync on once, as an empty list does.
void TestBlobTransfers::unsendableListEndsOnce()
{
    QFETCH(QByteArray, body);
    QVERIFY(writeFileMakingFolders("VantrelWorkspace/P/Q/Mission.json", "m"));
    QSignalSpy progress(m_handler, &SynchDataHandler::progressMessage);
    QSignalSpy done(m_handler, &SynchDataHandler::syncCompleted);
    // These three are watched because a chain that sent something ends with its own signal, while
    // one that sent nothing must pass control on without it.
    QSignalSpy upDone(m_handler, &SynchDataHandler::allFileUploaComplete);
    QSignalSpy downDone(m_handler, &SynchDataHandler::allFileDownloadComplete);
    QSignalSpy deleteDone(m_handler, &SynchDataHandler::allFileDeleteComplete);
    QVERIFY(runSync(body));

    // Barrier: a second sync with empty lists; a doubled ending of the first would show by then.
    QVERIFY(runSync(syncBody({}, {}, {})));
    // Two syncs, two endings. If an unsendable list moved the sync on once for each dropped entry,
    // the first sync would already have ended or acknowledged more than once.
    QCOMPARE(done.count(), 2);
    QCOMPARE(m_cloud.requestsTo(kAck).size(), 2);
    QCOMPARE(texts(progress).count("Sync finished."), 2);
    QCOMPARE(texts(progress).count("Started upload ack process."), 2);
    QCOMPARE(blobRequests().size(), 0);
    // Ended like an empty list: without a completion signal of its own.
    QCOMPARE(upDone.count() + downDone.count() + deleteDone.count(), 0);
    // With nothing to send there is no quotient of done and total to show, and the bar stands at
    // full.
    QCOMPARE(m_handler->updateProgressBarValue(), 1.0f);
}

void TestBlobTransfers::hostilePaths_data()
{
    QTest::addColumn<QString>("path");  // as the server names it, below the container
    QTest::addColumn<QString>("setup"); // "dirlink": VantrelWorkspace/link -> Other; "filelink": P/ln.txt -> victim.txt
    QTest::addColumn<int>("requests");  // blob requests sent for it (download and delete)

    QTest::newRow("dot dot") << "VantrelWorkspace/../victim.txt" << "" << 0;
    QTest::newRow("dot dot deep") << "VantrelWorkspace/P/../../Other/victim.txt" << "" << 0;
    // The check has to look at the decoded path: before decoding, this one contains no ".." at
    // all. The next row hides the slashes in the same way.
    QTest::newRow("encoded dot dot") << "VantrelWorkspace/%2E%2E/victim.txt" << "" << 0;
    QTest::newRow("encoded slash") << "VantrelWorkspace%2F..%2Fvictim.txt" << "" << 0;
    QTest::newRow("absolute") << QDir::currentPath() + "/abs/victim.txt" << "" << 0;
    QTest::newRow("another top folder") << "Other/victim.txt" << "" << 0;
    // Begins with the workspace's name but is a different folder, so comparing the text without a
    // following slash would let it through.
    QTest::newRow("name sharing the prefix") << "VantrelWorkspaceX/victim.txt" << "" << 0;
    QTest::newRow("backslashes") << "VantrelWorkspace\\..\\victim.txt" << "" << 0;
    QTest::newRow("backslash absolute") << "\\abs\\victim.txt" << "" << 0;
    QTest::newRow("workspace itself") << "VantrelWorkspace" << "" << 0;
    // The text of the path lies inside the workspace and only the link leads out to Other. It is
    // refused because of where it really ends up.
    QTest::newRow("linked folder") << "VantrelWorkspace/link/victim.txt" << "dirlink" << 0;
    // The link lies inside: it is replaced and removed, never written through.
    QTest::newRow("linked file") << "VantrelWorkspace/P/ln.txt" << "filelink" << 2;
}

// Sends the same hostile path through all three chains of one sync, each time next to a harmless
// entry where the chain has something to receive or remove. The harmless ones show that a refusal
// skips one entry and does not stop the chain.
void TestBlobTransfers::hostilePaths()
{
    QFETCH(QString, path);
    QFETCH(QString, setup);
    QFETCH(int, requests);

    // One victim at every place the rows can resolve to, so that an overwrite or removal shows up
    // as a change in the snapshot.
    for (const QString &victim : QStringList{"victim.txt", "Other/victim.txt", "VantrelWorkspaceX/victim.txt", "abs/victim.txt"})
        QVERIFY(writeFileMakingFolders(victim, "precious"));
    // A link's relative target counts from the folder that holds the link: "../Other" seen from
    // VantrelWorkspace is the Other folder beside it. The file link below needs two steps up
    // because it lies one level deeper.
    if (setup == "dirlink")
        QVERIFY(QFile::link("../Other", "VantrelWorkspace/link"));
    if (setup == "filelink") {
        QVERIFY(QDir().mkpath("VantrelWorkspace/P"));
        QVERIFY(QFile::link("../../victim.txt", "VantrelWorkspace/P/ln.txt"));
    }
    const QString good = "VantrelWorkspace/P/Q/good.json";
    const QString doomed = "VantrelWorkspace/P/Q/doomed.json";
    QVERIFY(writeFileMakingFolders(doomed, "local"));
    m_cloud.putBlob(good, "good");
    // Stored under the decoded name, where a request for this path would look. If a download were
    // let through it would succeed and write "EVIL", so an untouched victim is not just the result
    // of a 404.
    m_cloud.putBlob(QUrl::fromPercentEncoding(path.toUtf8()), "EVIL");
    const QMap<QString, QByteArray> before = filesOutsideWorkspace();

    const QString hostileLink = "http://127.0.0.1:" + QString::number(m_cloud.port()) + "/c1/" + path;
    // The address is harmless and only the local path is hostile, so a file read from outside
    // would appear in the store as stolen.json. The path is tried with and without "./", as both
    // forms are accepted from the server.
    const QJsonArray up = {QJsonObject{{"path", path}, {"cloud_link", link("VantrelWorkspace/P/stolen.json")}},
                           QJsonObject{{"path", "./" + path}, {"cloud_link", link("VantrelWorkspace/P/stolen2.json")}}};
    // These entries have no "path", so the place to write to is derived from the address alone.
    const QJsonArray down = {QJsonObject{{"cloud_link", hostileLink}, {"modified", ""}},
                             QJsonObject{{"cloud_link", link(good)}, {"modified", ""}}};
    const QJsonArray del = {QJsonObject{{"path", hostileLink}}, QJsonObject{{"path", link(doomed)}}};
    QSignalSpy progress(m_handler, &SynchDataHandler::progressMessage);
    QVERIFY(runSync(syncBody(up, down, del), &progress));

    // Nothing outside the workspace was read out, written, created or removed.
    QCOMPARE(filesOutsideWorkspace(), before);
    // Holds for the linked file too: uploading it would send out the content of victim.txt,
    // although the link itself lies in the workspace.
    QVERIFY(blobRequests("PUT").isEmpty());
    QVERIFY(!m_cloud.blobs().contains("VantrelWorkspace/P/stolen.json"));
    QVERIFY(!m_cloud.blobs().contains("VantrelWorkspace/P/stolen2.json"));
    // The chains went on past the refused entry.
    QCOMPARE(readFileBytes(good), QByteArray("good"));
    QVERIFY(!QFileInfo::exists(doomed));
    // Two requests belong to the harmless entries, the GET of good.json and the DELETE of
    // doomed.json. The linked file adds its own GET and DELETE, which makes 4.
    QCOMPARE(blobRequests().size(), 2 + requests);
    // Both questions are needed: exists() follows a link and is false for a dangling one, while
    // isSymLink() looks at the link itself.
    if (setup == "filelink")
        QVERIFY(!QFileInfo::exists("VantrelWorkspace/P/ln.txt") && !QFileInfo("VantrelWorkspace/P/ln.txt").isSymLink());
}

void TestBlobTransfers::startTwoDownloadsThenCancel(const QString &first, const QString &second)
{
    m_cloud.putBlob(first, "one");
    m_cloud.putBlob(second, "two");
    const QJsonArray down = {QJsonObject{{"cloud_link", link(first)}, {"modified", ""}},
                             QJsonObject{{"cloud_link", link(second)}, {"modified", ""}}};
    m_cloud.route("POST", kSync, HttpReply::json(200, syncBody({}, down, {})));
    // Holding starts only when the projectSync reply has come in. If it were on from the start,
    // that request would be held as well and no download would begin.
    connect(m_handler, &SynchDataHandler::receivedServerSyncReply, this, [this] { m_cloud.setHolding(true); });
    m_handler->synchStart();
    // One held request is all there will be, because the second download waits for the reply to
    // the first. The macro returns from this helper alone when it times out, so callers have to
    // ask currentTestFailed() before going on.
    QTRY_COMPARE_WITH_TIMEOUT(m_cloud.heldCount(), 1, 5000);
    // Otherwise the reply of the next sync would switch holding on again and that sync would hang.
    disconnect(m_handler, &SynchDataHandler::receivedServerSyncReply, this, nullptr);
    m_handler->synchCancel();
}

void TestBlobTransfers::cancelDuringDownload()
{
    const QString first = "VantrelWorkspace/P/Q/first.json";
    const QString second = "VantrelWorkspace/P/Q/second.json";
    QSignalSpy progress(m_handler, &SynchDataHandler::progressMessage);
    startTwoDownloadsThenCancel(first, second);
    if (QTest::currentTestFailed())
        return;
    // Cancelling takes effect at once, even though a request is still waiting for its reply.
    QVERIFY(!m_handler->isSyncInProgress());

    // The reply in flight still writes its file; no further download starts.
    m_cloud.setHolding(false);
    m_cloud.releaseHeld();
    // Waiting for the file content proves that the old reply has been handled before the next sync
    // starts; the following checks depend on that order.
    QTRY_COMPARE_WITH_TIMEOUT(readFileBytes(first), QByteArray("one"), 5000);
    m_cloud.clearRoutes();
    m_cloud.route("POST", kAck, HttpReply::json(200, "{}"));
    QVERIFY(runSync(syncBody({}, {}, {}))); // barrier
    // Just the first GET. The barrier sync has empty lists and adds no blob request, so a second
    // one could only come from the cancelled chain.
    QCOMPARE(blobRequests().size(), 1);
    QVERIFY(!QFileInfo::exists(second));
    // The first file is still counted after the cancel, but "(2/2)" never follows.
    QCOMPARE(startingWith(texts(progress), "Downloading files.("), QStringList({"Downloading files.(1/2)"}));
}

// A reply of a cancelled sync that arrives during the next one is not taken as that sync's answer
// and starts nothing of its own.
void TestBlobTransfers::lateReplyDoesNotDriveNextSync()
{
    const QString first = "VantrelWorkspace/P/Q/first.json";
    const QString second = "VantrelWorkspace/P/Q/second.json";
    startTwoDownloadsThenCancel(first, second);
    if (QTest::currentTestFailed())
        return;

    // The next sync's request is held as well; the old GET reply is released first.
    m_cloud.clearRoutes();
    m_cloud.route("POST", kAck, HttpReply::json(200, "{}"));
    m_cloud.route("POST", kSync, HttpReply::json(200, syncBody({}, {}, {})));
    // Created after the cancel, so it sees only texts shown from then on; any download counter in
    // it would come from the late reply.
    QSignalSpy progress(m_handler, &SynchDataHandler::progressMessage);
    QSignalSpy done(m_handler, &SynchDataHandler::syncCompleted);
    m_handler->synchStart();
    // Two requests are held now: the GET of the cancelled sync and the projectSync request of the
    // new one.
    QTRY_COMPARE_WITH_TIMEOUT(m_cloud.heldCount(), 2, 5000);
    m_cloud.setHolding(false);
    m_cloud.releaseHeld();
    QVERIFY(done.wait(10000));
    // The new sync has to reach its own ending with its own reply, and the late one may not add a
    // text after that.
    QCOMPARE(texts(progress).last(), QStringLiteral("Sync finished."));
    QVERIFY(startingWith(texts(progress), "Downloading files.(").isEmpty());

    QVERIFY(runSync(syncBody({}, {}, {}))); // barrier
    // One ending for each of the two syncs started here. A third would mean that the late reply
    // had finished a sync as well.
    QCOMPARE(done.count(), 2);
    QCOMPARE(blobRequests().size(), 1);
    QVERIFY(!QFileInfo::exists(second));
}

void TestBlobTransfers::httpsByDefault_data()
{
    QTest::addColumn<bool>("trusted");
    QTest::newRow("test CA trusted") << true;
    QTest::newRow("unknown CA") << false;
}

// Without the setting the blob requests go over https, whatever the link's "http://" says.
void TestBlobTransfers::httpsByDefault()
{
    QFETCH(bool, trusted);
    // The certificates are made once and kept for the second row. Their folder lies in the working
    // directory and is one of those filesOutsideWorkspace() skips.
    if (!m_certs.isValid())
        m_certs = TestCertificates::create(QDir::currentPath() + "/certs");
    QVERIFY2(m_certs.isValid(), qPrintable(m_certs.error));
    // The default configuration applies to the whole process, so the guard below puts it back even
    // when a check fails; otherwise later tests would inherit the reduced list of CAs.
    const QSslConfiguration previous = QSslConfiguration::defaultConfiguration();
    // An empty list trusts nobody, so in the second row the same server certificate cannot be
    // verified and the handshake fails.
    TestCertificates::trustOnly(trusted ? QList<QSslCertificate>{m_certs.ca} : QList<QSslCertificate>{});
    auto restore = qScopeGuard([&] { QSslConfiguration::setDefaultConfiguration(previous); });

    QSettings s(QStringLiteral("zorv"), QCoreApplication::applicationName());
    // init() has just written this key; removing it leaves the handler with its default scheme.
    s.remove(ServerConfiguration::settingsGroup + "/" + SynchDataHandler::blobSchemeKey);
    s.sync();

    // A store of its own per row, so no connection of another row is reused.
    auto tls = std::make_unique<CloudFake>();
    QVERIFY(tls->listenTls(m_certs));
    tls->enableBlobStore("c1");
    const QString up = "VantrelWorkspace/P/Q/Mission.json";
    const QString down = "VantrelWorkspace/P/Q/fetched.json";
    QVERIFY(writeFileMakingFolders(up, "mission"));
    tls->putBlob(down, "fetched");

    const QByteArray body = syncBody({QJsonObject{{"path", up}, {"cloud_link", link(up, tls->port())}}},
                                     {QJsonObject{{"cloud_link", link(down, tls->port())}, {"modified", ""}}}, {});
    QSignalSpy progress(m_handler, &SynchDataHandler::progressMessage);
    QVERIFY(runSync(body, &progress));

    QVERIFY(blobRequests().isEmpty()); // nothing went to the plain server
    // value(0) gives an empty request when there was no acknowledgement, which parses to an empty
    // array instead of reading past the end of the list.
    const QJsonArray acked =
        QJsonDocument::fromJson(m_cloud.requestsTo(kAck).value(0).body).object().value("uploaded").toArray();
    if (trusted) {
        // One PUT and one GET, nothing repeated.
        QCOMPARE(tls->requests().size(), 2);
        for (const HttpRequest &r : tls->requests()) {
            QVERIFY(r.tls);
            QCOMPARE(QString::fromUtf8(r.query), kSas);
        }
        QCOMPARE(tls->blobs().value(up).data, QByteArray("mission"));
        QCOMPARE(readFileBytes(down), QByteArray("fetched"));
        // The acknowledged address keeps the link's own form.
        QCOMPARE(acked.size(), 1);
        QCOMPARE(acked.at(0).toObject().value("cloud_link").toString(),
                 "http://" + SynchDataHandler::blobEndpointHost + "/c1/" + up);
    } else {
        // An unverified peer gets no file and is never acknowledged.
        QVERIFY(!tls->blobs().contains(up));
        QVERIFY(!QFileInfo::exists(down));
        QVERIFY(acked.isEmpty());
        // A failed connection still counts as a handled file: the counter reaches "(1/1)" and the
        // sync goes on to its normal end.
        QCOMPARE(startingWith(texts(progress), "Uploading files.("), QStringList({"Uploading files.(1/1)"}));
    }
}

QTEST_GUILESS_MAIN(TestBlobTransfers)
#include "tst_blobtransfers.moc"
