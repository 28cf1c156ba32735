// Upload of the flight logs kept offline: the workspace scan, one multipart upload after another
// against the cloud fake, the rename of accepted logs and the logs that must stay as they are.

#include "cloud/serverconfiguration.h"
#include "cloud/talvoraaccounthandler.h"
#include "cloudfake.h"
#include "testfiles.h"
#include "messagecapture.h"
#include "mission/selectplanbackend.h"
#include "npnt/npnt_data_helper.h"
#include "sync/livetracker.h"
#include "sync/offlineloghandler.h"
#include "sync/readteams.h"
#include "sync/teammodehelper.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSettings>
#include <QSignalSpy>
#include <QScopeGuard>
#include <QtTest>

#include <unistd.h>

// Runs the offline log uploader against a local fake cloud and checks both what was sent and what
// is left on disk. Test logs are written below the workspace folder, a run is started, and the
// recorded requests, file names and contents are compared once the run has ended. The handler is
// one shared instance and the account, team and drone values are set once for all tests, so a test
// that changes them must put them back. Between tests, init empties the workspace and resets the
// fake.
Q_DECLARE_METATYPE(HttpReply)

namespace {
const QString kUpload = QStringLiteral("/Talvora/addOfflineLogs");
// Relative, so it resolves against the directory the test is started in. init deletes this folder
// with everything in it.
const QString kWs = QStringLiteral("VantrelWorkspace/");
const QString kId = QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e");

// The path is part of the text, so no two logs are alike and a file found under a new name can be
// traced to the log it came from.
QByteArray contentOf(const QString &path)
{
    return QByteArray("alt,bat\n1,2\nFlightId:,") + path.toUtf8() + '\n';
}

// A log at `path` (below the workspace) holding a text of its own.
bool makeLog(const QString &path)
{
    return writeFileMakingFolders(kWs + path, contentOf(path));
}

QByteArray read(const QString &path)
{
    return readFileBytes(kWs + path);
}

QString absolute(const QString &path)
{
    return QFileInfo(kWs + path).absoluteFilePath();
}

QStringList uploadedNames(const QList<HttpRequest> &requests)
{
    QStringList names;
    // A request without parts adds an empty name instead of being left out, so a stray request
    // makes the comparison of the whole list fail.
    for (const HttpRequest &r : requests)
        names << (r.parts.isEmpty() ? QString() : QString::fromUtf8(r.parts.first().fileName()));
    return names;
}
} // namespace

class TestOfflineLogHandler : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void scan_data();
    void scan();
    void emptyWorkspaceSendsNothing();
    void upload_data();
    void upload();
    void oneUploadAfterAnother();
    void renameKeepsTheLog_data();
    void renameKeepsTheLog();
    void notSent_data();
    void notSent();
    void runningFlightIsNotSent();
    void noTeamSendsAnEmptyTeamId();

private:
    void answer(const HttpReply &reply);
    void runToEnd();
    CloudFake m_cloud;
    // Fetched from getInstance and not owned here; the same handler serves all the tests.
    OfflineLogHandler *m_handler = nullptr;
};

void TestOfflineLogHandler::initTestCase()
{
    qRegisterMetaType<QNetworkReply *>();
    QVERIFY(m_cloud.listen());
    // These values come back as upload headers: the morvaneID setting as morvaneId, and further
    // down team "Gamma" as teamId 7, its id and not its name.
    CloudFake::pointStationAt(m_cloud.port(), 0,
                              {{QStringLiteral("morvaneID"), QStringLiteral("aaaaaaaa-bbbb-cccc-dddd-eeeeeeeeeeee")}});
    TeamModeHelper::getInstance()->addNewTeam("7", "Gamma", "false", "x.png");
    ReadTeams::getInstance()->setTeamName(QStringLiteral("Gamma"));
    NPNT_Data_helper::getInstance()->setDroneIdProperty(QStringLiteral("DRONE-9"));
    ServerConfiguration::getInstance()->setLoginToken(QStringLiteral("UPLOAD-TOKEN"));
    m_handler = OfflineLogHandler::getInstance();
}

void TestOfflineLogHandler::init()
{
    // Runs before each test and each data row. A run still going from the row before would send
    // into the fresh routes and workspace, so this stops the test at once.
    QVERIFY(!m_handler->isRunning());
    m_cloud.clearRoutes();
    m_cloud.clearRequests();
    m_cloud.setHolding(false);
    // removeRecursively also succeeds when the folder does not exist, so the first test needs no
    // special case.
    QVERIFY(QDir(kWs).removeRecursively());
    QVERIFY(QDir().mkpath(kWs));
    answer(HttpReply::json(200, R"({"message":"ok"})"));
}

void TestOfflineLogHandler::answer(const HttpReply &reply)
{
    // Clearing first makes a second call replace the reply, which lets a test change the cloud's
    // answer between two runs.
    m_cloud.clearRoutes();
    m_cloud.route("POST", kUpload, reply);
}

void TestOfflineLogHandler::runToEnd()
{
    m_handler->uploadOfflineLogFile(QStringLiteral("sync page"));
    // The macro keeps the event loop turning, which the network replies need. On a timeout it
    // returns from this helper only, so the caller's next checks still run.
    QTRY_VERIFY_WITH_TIMEOUT(!m_handler->isRunning(), 10000);
}

void TestOfflineLogHandler::scan_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QStringList>("listed");

    // Three of the five are listed, at any depth below the workspace: teledata_b lacks the prefix
    // and the last file is not a .csv.
    QTest::newRow("nested plans") << QStringList{
        "P1/Plan1/Flight_Log/offline_teledata_a.csv", "P1/Plan1/Flight_Log/teledata_b.csv",
        "P1/Plan1/Sub/Deeper/Flight_Log/offline_flightdata_c.csv", "P2/Plan2/Flight_Log/offline_flightdata_d.csv",
        "P2/Plan2/Flight_Log/offline_teledata_d.txt"}
                                  << QStringList{"P1/Plan1/Flight_Log/offline_teledata_a.csv",
                                                 "P1/Plan1/Sub/Deeper/Flight_Log/offline_flightdata_c.csv",
                                                 "P2/Plan2/Flight_Log/offline_flightdata_d.csv"};
    QTest::newRow("any letter case") << QStringList{"P/Plan/Flight_Log/OFFLINE_teledata_e.csv",
                                                    "P/Plan/Flight_Log/Offline_flightdata_e.CSV"}
                                     << QStringList{"P/Plan/Flight_Log/OFFLINE_teledata_e.csv",
                                                    "P/Plan/Flight_Log/Offline_flightdata_e.CSV"};
    // The scan looks at the path and not just the file name: teledata_f is listed for its folder,
    // while teledata_g has the word nowhere.
    QTest::newRow("capitalised folder") << QStringList{"OFFLINE_Proj/Plan/Flight_Log/teledata_f.csv",
                                                       "Proj/Plan/Flight_Log/teledata_g.csv"}
                                        << QStringList{"OFFLINE_Proj/Plan/Flight_Log/teledata_f.csv"};
    QTest::newRow("registered logs only") << QStringList{"P/Plan/Flight_Log/teledata_h.csv",
                                                         "P/Plan/Flight_Log/flightdata_h.csv"}
                                          << QStringList{};
}

void TestOfflineLogHandler::scan()
{
    QFETCH(QStringList, files);
    QFETCH(QStringList, listed);
    for (const QString &f : files)
        QVERIFY(makeLog(f));
    // Logs outside the workspace are not the station's to send.
    QVERIFY(QDir().mkpath(QStringLiteral("offline_other")));
    // Folder and file name both carry the prefix, so its place beside the workspace is the one
    // thing that keeps this log off the list.
    QFile outside(QStringLiteral("offline_other/offline_teledata_z.csv"));
    QVERIFY(outside.open(QIODevice::WriteOnly));
    outside.close();

    QStringList expected;
    for (const QString &f : listed)
        expected << absolute(f);
    QCOMPARE(m_handler->getOfflineFileCount(), listed.size());
    QStringList got = m_handler->fileList();
    // Only the expected list is sorted here, so the handler's own list has to arrive in sorted
    // order.
    std::sort(expected.begin(), expected.end());
    QCOMPARE(got, expected);
    if (!expected.isEmpty())
        QCOMPARE(m_handler->currentFile(), got.first());
    // Scanning changes nothing on disk.
    for (const QString &f : files)
        QCOMPARE(read(f), contentOf(f));
}

void TestOfflineLogHandler::emptyWorkspaceSendsNothing()
{
    QVERIFY(makeLog("P/Plan/Flight_Log/teledata_a.csv"));
    m_handler->uploadOfflineLogFile(QString());
    // Checked straight after the call without turning the event loop: with nothing to send, the
    // handler must not be left in the running state.
    QVERIFY(!m_handler->isRunning());
    // Barrier: the next run's one upload is the first request the cloud sees.
    QVERIFY(makeLog("P/Plan/Flight_Log/offline_teledata_b.csv"));
    runToEnd();
    QCOMPARE(uploadedNames(m_cloud.requests()), QStringList{"offline_teledata_b.csv"});
}

void TestOfflineLogHandler::upload_data()
{
    QTest::addColumn<HttpReply>("reply");
    QTest::addColumn<bool>("renamed");
    QTest::addColumn<bool>("targetExists");

    QTest::newRow("200") << HttpReply::json(200, "{}") << true << false;
    QTest::newRow("200 replaces an existing log") << HttpReply::json(200, "{}") << true << true;
    QTest::newRow("409 already there") << HttpReply::json(409, R"({"message":"exists"})") << true << false;
    // Success is narrower than the 2xx range: 200 and 409 lead to a rename, while 201 leaves the
    // log offline.
    QTest::newRow("201") << HttpReply::json(201, "{}") << false << false;
    QTest::newRow("404") << HttpReply::json(404, "{}") << false << false;
    QTest::newRow("500") << HttpReply::json(500, R"({"message":"down"})") << false << true;
    // The status line says 200 but the connection closes within the body, so the status alone must
    // not count as acceptance.
    QTest::newRow("200 cut short") << HttpReply::close(HttpReply::CloseMidBody, 200, R"({"message":"ok"})")
                                   << false << false;
}

void TestOfflineLogHandler::upload()
{
    QFETCH(HttpReply, reply);
    QFETCH(bool, renamed);
    QFETCH(bool, targetExists);
    // The headers checked below are read out of this path: "Proj One" is the project, "Plan1" the
    // plan, and the id between "offline_teledata_" and ".csv" the flight id.
    const QString offline = QStringLiteral("Proj One/Plan1/Flight_Log/offline_teledata_") + kId + ".csv";
    const QString plain = QStringLiteral("Proj One/Plan1/Flight_Log/teledata_") + kId + ".csv";
    QVERIFY(makeLog(offline));
    if (targetExists) {
        QFile old(kWs + plain);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("an earlier copy\n");
    }
    // Taken before the run, so a refused upload can be shown to leave the target alone whether or
    // not an earlier copy was there.
    const QByteArray before = read(plain);
    answer(reply);
    // The spies must exist before the run starts, or signals sent during it would be missed.
    QSignalSpy counts(m_handler, &OfflineLogHandler::offlineCountChanged);
    QSignalSpy finished(m_handler, &OfflineLogHandler::runFinished);
    runToEnd();
    // What the sync page shows: a refused log is still to send, and the run has ended either way.
    QCOMPARE(finished.count(), 1);
    QCOMPARE(counts.count(), 1);
    QCOMPARE(counts.first().at(0).toInt(), renamed ? 0 : 1);

    const QList<HttpRequest> sent = m_cloud.requestsTo(kUpload);
    QCOMPARE(sent.size(), 1);
    const HttpRequest &r = sent.first();
    QCOMPARE(r.method, QByteArray("POST"));
    QCOMPARE(r.header("Authorization").trimmed(), QByteArray("Bearer UPLOAD-TOKEN"));
    QCOMPARE(r.header("teamId"), QByteArray("7"));
    QCOMPARE(r.header("flightId"), kId.toUtf8());
    QCOMPARE(r.header("droneId"), QByteArray("DRONE-9"));
    QCOMPARE(r.header("projectName"), QByteArray("Proj One"));
    QCOMPARE(r.header("planName"), QByteArray("Plan1"));
    QCOMPARE(r.header("morvaneId"), QByteArray("aaaaaaaa-bbbb-cccc-dddd-eeeeeeeeeeee"));
    const QByteArray type = r.header("Content-Type");
    QVERIFY2(type.startsWith("multipart/form-data; boundary="), type.constData());
    QVERIFY(!type.contains('"'));
    QCOMPARE(r.parts.size(), 1);
    const MultipartPart &part = r.parts.first();
    // The cloud is given the name with the "offline_" prefix, as the rename on disk follows the
    // reply. The form field's name is empty.
    QCOMPARE(part.header("Content-Disposition"),
             QByteArray("form-data; name=\"\"; filename=\"offline_teledata_") + kId.toUtf8() + ".csv\"");
    QCOMPARE(part.header("Content-Type"), QByteArray("text/csv"));
    QCOMPARE(part.body, contentOf(offline));

    if (renamed) {
        QVERIFY(!QFile::exists(kWs + offline));
        // The content tells the uploaded log from the earlier copy, so this also proves the
        // replacement in the row where the target existed.
        QCOMPARE(read(plain), contentOf(offline));
    } else {
        QCOMPARE(read(offline), contentOf(offline));
        QCOMPARE(read(plain), before);
    }
    // A log kept offline goes again with the next run; an accepted one does not.
    answer(HttpReply::json(200, "{}"));
    runToEnd();
    // The requests were not cleared, so the count covers both runs: 1 + 0 for an accepted log, 1 +
    // 1 for a refused one.
    QCOMPARE(m_cloud.requestsTo(kUpload).size(), renamed ? 1 : 2);
}

void TestOfflineLogHandler::oneUploadAfterAnother()
{
    const QString tele = QStringLiteral("P/Plan/Flight_Log/offline_teledata_") + kId + ".csv";
    const QString events = QStringLiteral("P/Plan/Flight_Log/offline_flightdata_") + kId + ".csv";
    const QString vanishing = QStringLiteral("Q/Plan/Flight_Log/offline_teledata_x.csv");
    const QString last = QStringLiteral("R/Plan/Flight_Log/offline_teledata_y.csv");
    for (const QString &f : {tele, events, vanishing, last})
        QVERIFY(makeLog(f));
    // The fake records requests but keeps its replies back, which freezes the run at its first
    // upload.
    m_cloud.setHolding(true);
    MessageCapture capture;
    m_handler->uploadOfflineLogFile(QString());
    QVERIFY(m_cloud.waitForRequests(1));
    QVERIFY(m_handler->isRunning());

    // A second start while the first runs is ignored, and nothing follows before the reply:
    // a marker request sent after the window is the next request the cloud records.
    m_handler->uploadOfflineLogFile(QString());
    QVERIFY(!capture.firstContaining(QStringLiteral("OfflineLogHandler: upload already in progress")).isNull());
    QTest::qWait(400);
    QNetworkAccessManager marker;
    // Declared after its manager, so the reply is destroyed first.
    QScopedPointer<QNetworkReply> probe(marker.get(QNetworkRequest(m_cloud.url(QStringLiteral("/marker")))));
    QVERIFY(m_cloud.waitForRequests(2));
    QCOMPARE(m_cloud.requests().at(1).decodedPath(), QStringLiteral("/marker"));
    // The held requests are the first upload and the marker, so no second upload started alongside
    // the first.
    QCOMPARE(m_cloud.heldCount(), 2);

    // A log that vanished before its turn is skipped.
    QVERIFY(QFile::remove(kWs + vanishing));
    // Holding has to end before the release; otherwise the next upload would be held in turn and
    // the run would time out.
    m_cloud.setHolding(false);
    m_cloud.releaseHeld();
    QTRY_VERIFY_WITH_TIMEOUT(!m_handler->isRunning(), 10000);

    const QList<HttpRequest> sent = m_cloud.requestsTo(kUpload);
    // The order is that of the sorted paths: in folder P, "offline_flightdata_" comes before
    // "offline_teledata_", and R follows last.
    QCOMPARE(uploadedNames(sent), (QStringList{QFileInfo(events).fileName(), QFileInfo(tele).fileName(),
                                               QFileInfo(last).fileName()}));
    // Both logs of one flight carry its id.
    QCOMPARE(sent.at(0).header("flightId"), kId.toUtf8());
    QCOMPARE(sent.at(1).header("flightId"), kId.toUtf8());
    // The id is whatever stands between prefix and extension, so "y" passes although it is not a
    // UUID.
    QCOMPARE(sent.at(2).header("flightId"), QByteArray("y"));
    QCOMPARE(sent.at(2).header("projectName"), QByteArray("R"));
    QVERIFY(QFile::exists(kWs + "P/Plan/Flight_Log/teledata_" + kId + ".csv"));
    QVERIFY(QFile::exists(kWs + "P/Plan/Flight_Log/flightdata_" + kId + ".csv"));
    QVERIFY(QFile::exists(kWs + "R/Plan/Flight_Log/teledata_y.csv"));
    QCOMPARE(m_handler->getOfflineFileCount(), 0);
}

void TestOfflineLogHandler::renameKeepsTheLog_data()
{
    QTest::addColumn<QString>("log");
    QTest::addColumn<QString>("blocker");

    QTest::newRow("a folder holds the new name") << "P/Plan/Flight_Log/offline_teledata_a.csv" << "folder";
    QTest::newRow("read-only log folder") << "P/Plan/Flight_Log/offline_teledata_b.csv" << "read-only";
    // The new name would be the log itself: replacing it first would delete it.
    QTest::newRow("offline only in the folder name") << "offline_proj/Plan/Flight_Log/teledata_c.csv" << "";
}

void TestOfflineLogHandler::renameKeepsTheLog()
{
    QFETCH(QString, log);
    QFETCH(QString, blocker);
    QVERIFY(makeLog(log));
    const QString folder = kWs + QFileInfo(log).path();
    QString newName = QFileInfo(log).fileName();
    // Only the file name loses the prefix. For offline_proj/Plan/Flight_Log/teledata_c.csv nothing
    // is removed, so target is the log's own path.
    newName.remove(QStringLiteral("offline_"));
    const QString target = folder + QLatin1Char('/') + newName;
    if (blocker == QLatin1String("folder")) {
        // A folder with a file in it cannot be replaced by a rename, and keep.txt shows whether
        // its content was touched.
        QVERIFY(QDir().mkpath(target));
        QFile inside(target + QStringLiteral("/keep.txt"));
        QVERIFY(inside.open(QIODevice::WriteOnly));
        inside.write("kept");
    } else if (blocker == QLatin1String("read-only")) {
        if (geteuid() == 0)
            QSKIP("file permissions do not bind the super-user");
        // Without write permission the folder's entries cannot be renamed, while the log itself
        // can still be read and uploaded.
        QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
    }
    runToEnd();
    // Write permission returns before the checks, as a failed check leaves the function and the
    // next init could not empty the workspace.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    // The upload itself went through in each row; what fails or is skipped is the rename
    // afterwards.
    QCOMPARE(m_cloud.requestsTo(kUpload).size(), 1);
    QCOMPARE(read(log), contentOf(log));
    if (blocker == QLatin1String("folder")) {
        QVERIFY(QFileInfo(target).isDir());
        // With an empty blocker the target is the log itself and must exist, so that row is left
        // out.
        QVERIFY(QFile::exists(target + QStringLiteral("/keep.txt")));
    } else if (!blocker.isEmpty()) {
        QVERIFY(!QFile::exists(target));
    }
}

void TestOfflineLogHandler::notSent_data()
{
    QTest::addColumn<QString>("log");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("listed");

    // Listed for the capitals in its folder, but its own name says it is registered.
    QTest::newRow("capitals only") << "A_OFFLINE_X/Plan/Flight_Log/teledata_a.csv" << "" << true;
    // The project name is sent as a header value, and an HTTP header cannot carry a line break.
    QTest::newRow("line break in the project") << "A\nB/Plan/Flight_Log/offline_teledata_b.csv" << "" << true;
    QTest::newRow("link to a file outside") << "A/Plan/Flight_Log/offline_teledata_c.csv" << "link" << false;
}

void TestOfflineLogHandler::notSent()
{
    QFETCH(QString, log);
    QFETCH(QString, kind);
    QFETCH(bool, listed);
    if (kind == QLatin1String("link")) {
        QFile secret(QStringLiteral("secret.csv"));
        QVERIFY(secret.open(QIODevice::WriteOnly));
        secret.write("not for the cloud");
        secret.close();
        QVERIFY(QDir().mkpath(QFileInfo(kWs + log).path()));
        // The link needs an absolute target, as a relative one would be resolved from the log
        // folder.
        QVERIFY(QFile::link(QFileInfo(secret).absoluteFilePath(), kWs + log));
    } else {
        QVERIFY(makeLog(log));
    }
    // Sorted after the refused one: the run goes on past it.
    const QString next = QStringLiteral("Z/Plan/Flight_Log/offline_teledata_z.csv");
    QVERIFY(makeLog(next));
    // The log named Z is counted in each row; the other one adds to the count only where the scan
    // lists it.
    QCOMPARE(m_handler->getOfflineFileCount(), listed ? 2 : 1);
    runToEnd();
    QCOMPARE(uploadedNames(m_cloud.requestsTo(kUpload)), QStringList{"offline_teledata_z.csv"});
    // exists follows a link to its target, so isSymLink is asked as well to find the link itself.
    QVERIFY(QFileInfo::exists(kWs + log) || QFileInfo(kWs + log).isSymLink());
    QVERIFY(QFile::exists(kWs + "Z/Plan/Flight_Log/teledata_z.csv"));

    // Asked for on its own, it is refused the same way.
    m_cloud.clearRequests();
    m_handler->uploadSinlgeLogFile(kWs + log);
    QTRY_VERIFY_WITH_TIMEOUT(!m_handler->isRunning(), 10000);
    // A plain file outside the workspace, named directly without any link.
    m_handler->uploadSinlgeLogFile(QStringLiteral("secret.csv"));
    QTRY_VERIFY_WITH_TIMEOUT(!m_handler->isRunning(), 10000);
    // The first run renamed this log, so it is made again as a barrier: any request from the
    // single uploads would stand before it in the full list.
    QVERIFY(makeLog(next));
    runToEnd();
    QCOMPARE(uploadedNames(m_cloud.requests()), QStringList{"offline_teledata_z.csv"});
}

void TestOfflineLogHandler::runningFlightIsNotSent()
{
    // A flight flown signed out writes "offline_" logs into its plan while it runs.
    const QString plan = kWs + QStringLiteral("Flown/Plan");
    QVERIFY(QDir().mkpath(plan));
    SelectPlanBackend::getInstance()->setPlanName(plan);
    TalvoraAccountHandler::getInstance()->setTalvoraLoginStatus(false);
    LiveTracker *tracker = LiveTracker::getInstance();
    // Signed out, the flight writes its logs under the "offline_" prefix, which the check on the
    // file name confirms before the rest relies on it.
    tracker->setOfflineLogFlag(0);
    tracker->flight_start();
    const QString tele = tracker->teleDataCsvPath();
    QVERIFY2(QFileInfo(tele).fileName().startsWith(QStringLiteral("offline_teledata_")), qPrintable(tele));
    QVERIFY(makeLog("Other/Plan/Flight_Log/offline_teledata_o.csv"));

    runToEnd();
    // The running flight's logs match the scan by name, so the handler has to leave them out for
    // another reason, and the finished log still goes.
    QCOMPARE(uploadedNames(m_cloud.requestsTo(kUpload)), QStringList{"offline_teledata_o.csv"});
    QVERIFY(QFile::exists(tele));

    tracker->flight_end();
    runToEnd();
    // One upload from the first run plus the two logs of the flight, which may go once it has
    // ended: 1 + 2 = 3.
    QCOMPARE(m_cloud.requestsTo(kUpload).size(), 3);
    QVERIFY(!QFile::exists(tele));
    QVERIFY(!QFile::exists(tracker->flightDataCsvPath()));
}

// The upload's header list has the team: without a team id (no team listed for the account) it
// goes empty, not missing.
void TestOfflineLogHandler::noTeamSendsAnEmptyTeamId()
{
    TeamModeHelper::getInstance()->clearTeams();
    // The guard runs on every way out, including a failed check, so later tests find team 7 again.
    const auto restore = qScopeGuard([] { TeamModeHelper::getInstance()->addNewTeam("7", "Gamma", "false", "x.png"); });
    QVERIFY(makeLog(QStringLiteral("Proj One/Plan1/Flight_Log/offline_teledata_") + kId + ".csv"));
    answer(HttpReply::json(200, "{}"));
    runToEnd();
    const QList<HttpRequest> sent = m_cloud.requestsTo(kUpload);
    QCOMPARE(sent.size(), 1);
    // All values are gathered by hand so that a missing header, which gives an empty list, differs
    // from one sent empty, which gives a list of one empty value. A header sent twice would fail
    // too.
    QList<QByteArray> teamValues;
    for (const auto &header : sent.first().headers) {
        if (header.first.compare("teamId", Qt::CaseInsensitive) == 0)
            teamValues << header.second;
    }
    QCOMPARE(teamValues, QList<QByteArray>{QByteArray()});
}

QTEST_MAIN(TestOfflineLogHandler)
#include "tst_offlineloghandler.moc"
