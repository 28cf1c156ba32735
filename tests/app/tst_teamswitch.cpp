// The team switch as the team chooser runs it: its question names the local projects whose plans
// or flight logs the cloud does not have yet (judged by a real sync against the fake cloud), and
// the switch keeps the flight logs the cloud never received.

#include "app/cloudpagerules.h"
#include "app/localstrings.h"
#include "cloud/serverconfiguration.h"
#include "cloud/talvoraaccounthandler.h"
#include "cloudfake.h"
#include "faketeamsenvironment.h"
#include "sync/readteams.h"
#include "sync/synchdatahandler.h"
#include "sync/teammodehelper.h"
#include "testfiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QtTest>

Q_DECLARE_METATYPE(HttpReply)

namespace {

const QString kSync = QStringLiteral("/ostrelCloud/projectSync");
const QString kAck = QStringLiteral("/ostrelCloud/uploadAck");
const QString kDetails = QStringLiteral("/Talvora/VantrelEnterprise/getAllUserDetails");
// Every plan starts with these same bytes, so a plan counts as changed only when the test rewrites
// it.
const QByteArray kMission = R"({"fileType":"Plan","mission":{"items":[{"command":16}]}})";

// Paths are relative to the working directory, and the sync answer and the blob routes reuse the
// same strings, so a renamed file stays consistent on both sides.
const QString kPlan1 = QStringLiteral("VantrelWorkspace/Synced/Plan1/Mission.json");
const QString kPlan5 = QStringLiteral("VantrelWorkspace/Synced/Plan5/Mission.json");
// The offline_ prefix marks a log the cloud never received. Logs are counted by file: these two
// files of F1 make the "2 flight logs" of the expected texts, while teledata_F0 without the prefix
// is not counted.
const QString kOfflineTele = QStringLiteral("VantrelWorkspace/Synced/Plan5/Flight_Log/offline_teledata_F1.csv");
const QString kOfflineEvents = QStringLiteral("VantrelWorkspace/Synced/Plan5/Flight_Log/offline_flightdata_F1.csv");
const QString kSentTele = QStringLiteral("VantrelWorkspace/Synced/Plan5/Flight_Log/teledata_F0.csv");
const QString kPlan2 = QStringLiteral("VantrelWorkspace/Asked/Plan2/Mission.json");
const QString kPlan3 = QStringLiteral("VantrelWorkspace/Asked/Plan3/Mission.json");
const QString kPlan4 = QStringLiteral("VantrelWorkspace/New/Plan4/Mission.json");

// Lists every file below the workspace, hidden ones included, so leftovers of any kind show up in
// a comparison. Sorting is needed because QDirIterator promises no order. A missing folder gives
// an empty list.
QStringList workspaceFiles()
{
    QStringList out;
    QDirIterator it(QStringLiteral("VantrelWorkspace"), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        out << it.next();
    out.sort();
    return out;
}

} // namespace

class TestTeamSwitch : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void switchNamesAndKeepsUnsentWork_data();
    void switchNamesAndKeepsUnsentWork();

private:
    // Builds the address the faked sync answer gives for an upload. Its /c1/ part has to match the
    // container name, the PUT route and the request count in the test.
    QString link(const QString &path) const
    {
        return QStringLiteral("http://127.0.0.1:%1/c1/%2").arg(m_cloud.port()).arg(path);
    }

    CloudFake m_cloud;
    FakeTeamsEnvironment m_env;
};

void TestTeamSwitch::initTestCase()
{
    qRegisterMetaType<QNetworkReply *>();
    // Listening comes first because the port used below is known only once the server is bound. If
    // this fails, Qt Test skips the test rows.
    QVERIFY(m_cloud.listen());
    m_cloud.enableBlobStore(QStringLiteral("c1"));
    // The blob scheme is overridden because the fake cloud is addressed over plain http.
    CloudFake::pointStationAt(m_cloud.port(), 0, {{SynchDataHandler::blobSchemeKey, QStringLiteral("http://")}});
    ServerConfiguration::getInstance()->setLoginToken(QStringLiteral("TEAM-TOKEN"));
    // Has to be the same name as the blob store enabled above and the storage id in the sync
    // answer.
    ServerConfiguration::getInstance()->setContainer(QStringLiteral("c1"));
    TalvoraAccountHandler::getInstance()->setTalvoraLoginStatus(true);
    ReadTeams::getInstance()->setEnvironment(&m_env);
}

// Each row gives a sync outcome and the project lines the question must then show, in alphabetical
// order with "plan" or "plans" by count. After a good sync Plan2 is stored and Plan5 needs no
// upload, so both drop out; Plan3 stays because its upload is refused, and Plan1 because it is
// edited later.
void TestTeamSwitch::switchNamesAndKeepsUnsentWork_data()
{
    QTest::addColumn<int>("syncStatus"); // the projectSync answer; 0: no sync ever ran
    QTest::addColumn<QStringList>("notUploaded");

    // Synced/Plan1 and Synced/Plan5 the server has, Asked/Plan2 and Asked/Plan3 it asks for (the
    // storage refuses Plan3); after the sync Plan1 is changed and New/Plan4 is made.
    QTest::newRow("after a sync") << 200
                                  << QStringList{"• Asked: plan Plan3", "• New: plan Plan4",
                                                 "• Synced: plan Plan1; 2 flight logs"};
    QTest::newRow("never synced") << 0
                                  << QStringList{"• Asked: plans Plan2, Plan3", "• New: plan Plan4",
                                                 "• Synced: plans Plan1, Plan5; 2 flight logs"};
    // A failed sync uploaded nothing, whatever the station's records say.
    QTest::newRow("sync refused by the server") << 500
                                                << QStringList{"• Asked: plans Plan2, Plan3", "• New: plan Plan4",
                                                               "• Synced: plans Plan1, Plan5; 2 flight logs"};
}

// Runs one row from a fresh workspace: write the files, sync if the row asks for it, change things
// afterwards, read the question, then switch teams and look at what is left on disk. The order
// matters, since edits made before the sync would not count as later changes.
void TestTeamSwitch::switchNamesAndKeepsUnsentWork()
{
    QFETCH(int, syncStatus);
    QFETCH(QStringList, notUploaded);
    SynchDataHandler *sync = SynchDataHandler::getInstance();
    // The handler is a singleton, so sync records of the previous row would otherwise decide what
    // this row counts as uploaded.
    sync->clearMetaFiles();
    // Also succeeds when the folder does not exist yet, as removeRecursively() returns true for a
    // missing directory.
    QVERIFY(QDir(QStringLiteral("VantrelWorkspace")).removeRecursively());
    for (const QString &path : {kPlan1, kPlan5, kPlan2, kPlan3})
        QVERIFY(writeFileMakingFolders(path, kMission));
    QVERIFY(writeFileMakingFolders(kOfflineTele, "alt,bat\n1,2\n"));
    QVERIFY(writeFileMakingFolders(kOfflineEvents, "timestamp,type,message,\n"));
    QVERIFY(writeFileMakingFolders(kSentTele, "alt,bat\n3,4\n"));

    m_cloud.clearRoutes();
    m_cloud.clearRequests();
    m_cloud.clearBlobs();
    if (syncStatus != 0) {
        // Only Plan2 and Plan3 are requested. Plan1 and Plan5 are absent from all the lists in the
        // answer, which is how the server says it already has them.
        QJsonArray up;
        for (const QString &path : {kPlan2, kPlan3})
            up.append(QJsonObject{{"path", "./" + path}, {"cloud_link", link(path)}, {"deleted", 0},
                                  {"modified", ""}, {"checksum", ""}});
        const QByteArray body = syncStatus == 200
            ? QJsonDocument(QJsonObject{{"storage_details", QJsonArray{QJsonObject{{"id", "c1"}, {"st", "sig=t"}}}},
                                        {"upSync", up}, {"downSync", QJsonArray()}, {"toDelete", QJsonArray()}})
                  .toJson()
            : QByteArray(R"({"error":"storage unavailable"})");
        m_cloud.route("POST", kSync, HttpReply::json(syncStatus, body));
        m_cloud.route("POST", kAck, HttpReply::json(200, "{}"));
        // Refuses this one upload, so the sync answer itself succeeds while Plan3 never reaches
        // the storage.
        m_cloud.route("PUT", "/c1/" + kPlan3, HttpReply::text(500, "no"));
        sync->synchStart();
        // The sync runs through the event loop, so the test keeps processing events until the
        // handler reports it is done, for at most ten seconds.
        QVERIFY(QTest::qWaitFor([&] { return !sync->isSyncInProgress(); }, 10000));
        // One request for each plan asked for, the refused Plan3 included. It also shows that
        // Plan1 and Plan5 were not sent.
        if (syncStatus == 200)
            QCOMPARE(m_cloud.requestsTo("/c1/").size(), 2);
    }
    // A single added newline changes the content, so a Plan1 that the sync had settled has to be
    // named again.
    QVERIFY(writeFileBytes(kPlan1, kMission + "\n"));
    QVERIFY(writeFileMakingFolders(kPlan4, kMission));

    // The question the team chooser asks.
    const QString question = CloudPageRules::getInstance()->teamSwitchQuestion();
    const QString warning = LocalStrings::getInstance()->getLocalTextValue(QStringLiteral("teamSwitchWarning"));
    // Without this check a missing text could match an equally empty first paragraph of the
    // question.
    QVERIFY(!warning.isEmpty());
    QCOMPARE(question.section(QStringLiteral("\n\n"), 0, 0), warning);
    // Keeps just the project lines, so the comparison covers their order and number and leaves the
    // surrounding sentences to the checks below.
    QStringList lines = question.split(QLatin1Char('\n')).filter(QRegularExpression(QStringLiteral("^• ")));
    QCOMPARE(lines, notUploaded);
    QVERIFY2(question.contains(QStringLiteral("These plans are removed with the switch; sync first to keep them.")),
             qPrintable(question));
    QVERIFY(question.contains(QStringLiteral("The flight logs stay in the workspace and can still be uploaded.")));

    // Confirmed: the projects go, the flights the cloud never received stay for the offline upload.
    TeamModeHelper::getInstance()->clearTeams();
    ReadTeams *teams = ReadTeams::getInstance();
    // The environment has to be online before callApi(), or the team list would not be requested.
    m_env.online = true;
    m_cloud.route("GET", kDetails,
                  HttpReply::json(200, R"({"profile":{"user_id":"u","user_name":"p"},"teams":[
                      {"team_id":"t1","team_name":"Field","isManager":"false","plans":[]},
                      {"team_id":"t2","team_name":"Survey","isManager":"false","plans":[]}]})"));
    teams->setIsInitialSetup(1);
    teams->callApi();
    // The reply arrives asynchronously, and switchTeam() below picks a team by its position in
    // this list: index 1 is Survey.
    QTRY_COMPARE(teams->get_TeamsList(), QStringList({"Field", "Survey"}));
    // Offline from here: the switch's own list request is not sent.
    m_env.online = false;
    QVERIFY(teams->switchTeam(1));
    // All five plans and the already sent teledata_F0 are gone. The expected order follows the
    // sorting in workspaceFiles(): offline_flightdata comes before offline_teledata.
    QCOMPARE(workspaceFiles(), QStringList({kOfflineEvents, kOfflineTele}));
    // Comparing the bytes shows that the log was kept intact and not merely left as a file of the
    // same name.
    QCOMPARE(readFileBytes(kOfflineTele), QByteArray("alt,bat\n1,2\n"));
    // Nothing is left to say but the logs.
    QVERIFY(CloudPageRules::getInstance()->teamSwitchQuestion().endsWith(
        QStringLiteral("• Synced: 2 flight logs\nThe flight logs stay in the workspace and can still be uploaded.")));
}

QTEST_MAIN(TestTeamSwitch)
#include "tst_teamswitch.moc"
