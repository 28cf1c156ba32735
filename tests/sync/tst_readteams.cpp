// The user's teams from the cloud user details: the request, the automatic choice of a team, the
// look-ups by team and plan name, the selection by index and the workspace clean-up.

#include "base/logindatarecords.h"
#include "cloud/serverconfiguration.h"
#include "cloud/talvoraaccounthandler.h"
#include "cloudfake.h"
#include "faketeamsenvironment.h"
#include "sync/readteams.h"
#include "sync/teammode.h"
#include "sync/teammodehelper.h"
#include "sync/teamuserprofile.h"
#include "testfiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QSettings>
#include <QSignalSpy>
#include <QtTest>

// Runs the ReadTeams singleton against a local fake cloud and compares the name, index, manager
// flag, team list and signals it ends up with. A test usually queues one canned reply through
// exchange(), which sends the request and waits until the reply was handled, and then reads the
// results from ReadTeams and TeamModeHelper. Both are singletons whose state outlives a test, so
// init() gives each test a new sign-in, a default environment and a known selection. The helper
// functions below build the JSON bodies. The initial-setup flag decides whether a reply may pick a
// team: at 0 it may, at 1 the selection stands.
Q_DECLARE_METATYPE(HttpReply)

namespace {
const QString kPath = QStringLiteral("/Talvora/VantrelEnterprise/getAllUserDetails");
const QString kPending = QStringLiteral("pending");

// The ids are derived from the names, so plan("Plan 1", "P1", "VIEW") carries plan_id "Plan 1-id"
// and project_id "P1-id".
QJsonObject plan(const QString &name, const QString &project, const QString &access)
{
    return {{"plan_id", name + "-id"}, {"plan_name", name}, {"project_id", project + "-id"},
            {"project_name", project}, {"access", access}};
}

// The manager flag is a QJsonValue so that a test can send it either as the text "true" or as the
// JSON value true; the reader treats the two differently.
QJsonObject team(const QString &id, const QString &name, const QJsonValue &isManager,
                 const QJsonArray &plans = QJsonArray())
{
    return {{"team_id", id}, {"team_name", name}, {"isManager", isManager}, {"plans", plans}};
}

// The user id must differ from kPending, because exchange() recognises a handled reply by the id
// having changed.
QByteArray details(const QJsonArray &teams, const QString &userId = QStringLiteral("u-1"))
{
    return QJsonDocument(QJsonObject{{"profile", QJsonObject{{"user_id", userId}, {"user_name", "pilot"}}},
                                     {"teams", teams}})
        .toJson();
}

// A is never managed and stands at index 0; B stands at index 1 with the flag given here, so an
// automatic choice of B shows as index 1.
QByteArray teamsAB(const QJsonValue &managerOfB)
{
    return details({team("10", "A", "false", {plan("Plan 1", "P1", "VIEW")}), team("20", "B", managerOfB)});
}

// Gives the names in list order, so a comparison with it checks the order of the teams as well.
QStringList listedTeams()
{
    QStringList names;
    for (QObject *o : TeamModeHelper::getInstance()->getTeamDataList())
        names << static_cast<TeamMode *>(o)->getName();
    return names;
}
} // namespace

// Qt Test runs the private slots in the order declared, and init() before each of them and before
// each data row. A row therefore never sees the selection, requests or routes of the row before
// it.
class TestReadTeams : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void userDetails_data();
    void userDetails();
    void requestNotSent_data();
    void requestNotSent();
    void laterReplyKeepsSelection();
    void lookups_data();
    void lookups();
    void selectionByIndex();
    void teamListSignals();
    void deleteFiles();
    void signedInChoosesAfresh();
    void switchTeam();

private:
    // Signs in, as a fresh sign-in or as a session restored from the stored login.
    void signIn(bool restored);
    // Sends the user-details request and waits until its reply was handled.
    bool exchange(const HttpReply &reply);
    // A known selection and no teams: the name "before", index 9, not a manager.
    void resetSelection();

    CloudFake m_cloud;
    // ReadTeams is given the address of this member, so it has to stay the same object for the
    // whole run.
    FakeTeamsEnvironment m_env;
    ReadTeams *m_teams = nullptr;
};

void TestReadTeams::initTestCase()
{
    // Qt needs the pointer type registered at run time to carry it through a queued connection or
    // a signal spy.
    qRegisterMetaType<QNetworkReply *>();
    // The port is read only after listening has succeeded; a failure here makes Qt Test skip the
    // whole class.
    QVERIFY(m_cloud.listen());
    CloudFake::pointStationAt(m_cloud.port());
    TalvoraAccountHandler::setEmailCheck([](const QString &m) { return m.contains(QLatin1Char('@')); });
    m_teams = ReadTeams::getInstance();
    m_teams->setEnvironment(&m_env);
}

void TestReadTeams::init()
{
    m_cloud.clearRoutes();
    m_cloud.clearRequests();
    // Assigning a default object resets the settings and counters in place, so the pointer handed
    // over in initTestCase() stays valid.
    m_env = FakeTeamsEnvironment();
    signIn(false);
    resetSelection();
}

// Both kinds of sign-in start by removing the login file. A restored one then writes an email
// record and a token record, and this has to happen before the records in memory are cleared and
// checkPreviousLogin() looks for them. That call must return true just when the file was written.
void TestReadTeams::signIn(bool restored)
{
    TalvoraAccountHandler *handler = TalvoraAccountHandler::getInstance();
    QFile::remove(LoginDataRecords::fileName);
    if (restored) {
        QJsonArray records;
        for (const auto &r : {qMakePair(QStringLiteral("TalvoraEmail"), QStringLiteral("pilot@x.in")),
                              qMakePair(QStringLiteral("LoginToken"), QStringLiteral("STORED"))})
            records.append(QJsonObject{{"LoginData", QJsonObject{{"Type", r.first}, {"TextLog", r.second}}}});
        QVERIFY(writeFileBytes(LoginDataRecords::fileName, QJsonDocument(records).toJson()));
    }
    LoginDataRecords::getInstance()->clear();
    QCOMPARE(handler->checkPreviousLogin(), restored);
    handler->setTalvoraLoginStatus(true);
    // Set last, so it replaces the "STORED" token of a restored session and both kinds of sign-in
    // send the same Authorization header.
    ServerConfiguration::getInstance()->setLoginToken(QStringLiteral("TEAM-TOKEN"));
}

// The teams go first, so no listed team matches the name "before" when it is applied.
void TestReadTeams::resetSelection()
{
    TeamModeHelper::getInstance()->clearTeams();
    m_teams->setIsInitialSetup(0);
    m_teams->setTeamName(QStringLiteral("before"));
    m_teams->updateTeamName();
    // 9 lies outside every list used in these tests, the longest having eight teams, so an index
    // that was not touched cannot be mistaken for a real choice.
    m_teams->updateTeamIndex(9);
}

// Returns false if the request does not arrive or its reply is not handled in time. The user id is
// set to a marker and the refusal spy is attached before the call, so that neither outcome can be
// missed.
bool TestReadTeams::exchange(const HttpReply &reply)
{
    m_cloud.clearRoutes();
    m_cloud.route("GET", kPath, reply);
    TeamUserProfile::getInstance()->setUserId(kPending);
    QSignalSpy refused(m_teams, &ReadTeams::resResCode);
    // Requests pile up within a test, so the wait is for one more than now: in
    // laterReplyKeepsSelection() the first exchange waits for 1 and the second for 2.
    const int before = m_cloud.requestCount();
    m_teams->callApi();
    if (!m_cloud.waitForRequests(before + 1))
        return false;
    // Arrival at the cloud does not mean that the station has read the answer. An accepted reply
    // overwrites the marker id, while a refused one shows as resResCode; waiting for the id alone
    // would run into the timeout on refusals.
    return QTest::qWaitFor([&] { return TeamUserProfile::getInstance()->getUserId() != kPending || refused.count() > 0; });
}

// In the expected columns, "before" with index 9 means that the reply chose no team. The teams
// column tells whether the reply replaced the list, which held just "Old" beforehand.
void TestReadTeams::userDetails_data()
{
    QTest::addColumn<HttpReply>("reply");
    QTest::addColumn<bool>("restored");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("manager");
    QTest::addColumn<int>("syncs");
    QTest::addColumn<QStringList>("teams");
    QTest::addColumn<int>("refusals");

    const QStringList ab{"A", "B"};
    // A has "false" and is passed over; B has the text "true", so it is chosen at index 1 and one
    // sync follows.
    QTest::newRow("manager as text") << HttpReply::json(200, teamsAB("true")) << false << "" << "B" << 1 << true << 1
                                     << ab << 0;
    // Only the flag differs from the row above: a JSON true is not accepted as the text, so the
    // list is filled but nobody is chosen and no sync starts.
    QTest::newRow("manager as JSON true") << HttpReply::json(200, teamsAB(true)) << false << "" << "before" << 9
                                          << false << 0 << ab << 0;
    // Neither team is managed here, so B can only come from the stored name.
    QTest::newRow("stored default team") << HttpReply::json(200, teamsAB("false")) << true << "B" << "B" << 1 << false
                                         << 1 << ab << 0;
    // In a restored session the stored name is applied even though no team has it: the name
    // becomes Z, the index stays 9 and nothing is synced. B, though managed, is not taken instead.
    QTest::newRow("stored team not listed") << HttpReply::json(200, teamsAB("true")) << true << "Z" << "Z" << 9
                                            << false << 0 << ab << 0;
    // An accepted reply without teams still empties the list, so "Old" is gone.
    QTest::newRow("no teams") << HttpReply::json(200, details({})) << false << "" << "before" << 9 << false << 0
                              << QStringList() << 0;
    // A body that does not parse counts as an answer with no teams when the status is 200: the
    // list is emptied and no refusal is signalled.
    QTest::newRow("not JSON") << HttpReply::text(200, "<html>busy</html>") << false << "" << "before" << 9 << false
                              << 0 << QStringList() << 0;
    // The body is the one that selects B in the first row, but the status stops it from being
    // used: "Old" stays listed and one refusal is signalled.
    QTest::newRow("non-200") << HttpReply::json(500, teamsAB("true")) << false << "" << "before" << 9 << false << 0
                             << QStringList{"Old"} << 1;
    // Status 200 is not enough: a connection closed in the middle of the body is refused just like
    // an error status.
    QTest::newRow("cut short") << HttpReply::close(HttpReply::CloseMidBody, 200, teamsAB("true")) << false << ""
                               << "before" << 9 << false << 0 << QStringList{"Old"} << 1;
}

void TestReadTeams::userDetails()
{
    QFETCH(HttpReply, reply);
    QFETCH(bool, restored);
    QFETCH(QString, stored);
    QFETCH(QString, name);
    QFETCH(int, index);
    QFETCH(bool, manager);
    QFETCH(int, syncs);
    QFETCH(QStringList, teams);
    QFETCH(int, refusals);

    // init() has already made a fresh sign-in; this one replaces it with the kind the row asks for
    // and leaves the selection from resetSelection() alone.
    signIn(restored);
    m_env.storedTeam = stored;
    // A team from an earlier reply, to tell a list that was replaced from one that was left as it
    // was.
    TeamModeHelper::getInstance()->addNewTeam("0", "Old", "true", "x.png");
    QSignalSpy selected(m_teams, &ReadTeams::teamSelected);
    QSignalSpy sync(m_teams, &ReadTeams::syncProject);
    QSignalSpy refused(m_teams, &ReadTeams::resResCode);
    QVERIFY(exchange(reply));

    // value(0) yields a default request if none was recorded, so the comparisons below fail
    // instead of reading past the end.
    const HttpRequest request = m_cloud.requestsTo(kPath).value(0);
    QCOMPARE(request.method, QByteArray("GET"));
    QCOMPARE(request.header("Authorization").trimmed(), QByteArray("Bearer TEAM-TOKEN"));
    QCOMPARE(request.header("Content-Type"), QByteArray("application/json"));
    QCOMPARE(refused.count(), refusals);
    QCOMPARE(m_teams->getResponceCode(), reply.status);
    QCOMPARE(m_teams->getTeamName(), name);
    QCOMPARE(m_teams->getTeamIndex(), index);
    QCOMPARE(m_teams->getIsManagerFlag(), manager);
    QCOMPARE(sync.count(), syncs);
    QCOMPARE(listedTeams(), teams);
    if (refusals == 0)
        QCOMPARE(m_teams->get_TeamsList(), teams);
    if (restored) {
        // The stored name is applied for every team examined until one matches.
        QCOMPARE(m_env.storedNameReads, 2);
        // Both restored rows examine two teams: B matches at the second and Z at neither, which
        // gives two reads each. Further signals are allowed, so only a lower bound is checked.
        QVERIFY(selected.count() >= 2);
    } else {
        QCOMPARE(m_env.storedNameReads, 0);
        // After a fresh sign-in the signal comes once for a choice and not at all when the name is
        // still "before".
        QCOMPARE(selected.count(), name == QLatin1String("before") ? 0 : 1);
    }
    // The setup counts as done only once a listed team was matched. In the Z row the name changes,
    // but the index stays 9 and the flag stays 0.
    QCOMPARE(m_teams->getIsInitialSetup(), index == 1 ? 1 : 0);
}

// Being signed out is decided before being offline: with both true, no noInternet signal is sent.
void TestReadTeams::requestNotSent_data()
{
    QTest::addColumn<bool>("signedIn");
    QTest::addColumn<bool>("online");
    QTest::addColumn<int>("noInternet");
    QTest::newRow("signed out") << false << true << 0;
    QTest::newRow("signed out and offline") << false << false << 0;
    QTest::newRow("offline") << true << false << 1;
}

void TestReadTeams::requestNotSent()
{
    QFETCH(bool, signedIn);
    QFETCH(bool, online);
    QFETCH(int, noInternet);
    TalvoraAccountHandler::getInstance()->setTalvoraLoginStatus(signedIn);
    m_env.online = online;
    QSignalSpy offline(m_teams, &ReadTeams::noInternet);
    QSignalSpy sync(m_teams, &ReadTeams::syncProject);
    m_teams->callApi();
    m_teams->callSync();
    // Two calls were made above, yet the offline row expects a single signal from the pair.
    QCOMPARE(offline.count(), noInternet);
    QCOMPARE(sync.count(), 0);

    // Barrier: the first request the cloud sees is the one sent once signed in and online.
    TalvoraAccountHandler::getInstance()->setTalvoraLoginStatus(true);
    m_env.online = true;
    QVERIFY(exchange(HttpReply::json(200, details({}, "u-marker"))));
    // Requests arrive asynchronously, so a count taken right after the calls would be 0 even if
    // one had been sent. By now an earlier request would have raised this to 2.
    QCOMPARE(m_cloud.requestCount(), 1);
}

void TestReadTeams::laterReplyKeepsSelection()
{
    QVERIFY(exchange(HttpReply::json(200, teamsAB("true"))));
    QCOMPARE(m_teams->getTeamName(), QStringLiteral("B"));
    QSignalSpy selected(m_teams, &ReadTeams::teamSelected);
    // Another order, and B no longer managed: the choice made stands.
    QVERIFY(exchange(HttpReply::json(
        200, details({team("20", "B", "false"), team("10", "A", "true"), team("30", "C", "true")}, "u-2"))));
    QCOMPARE(listedTeams(), QStringList({"B", "A", "C"}));
    QCOMPARE(m_teams->getTeamName(), QStringLiteral("B"));
    // B now stands first in the list, but the index keeps the value 1 from the first choice: once
    // the setup is done, a reply refreshes the list and leaves name, index and manager flag alone.
    QCOMPARE(m_teams->getTeamIndex(), 1);
    QVERIFY(m_teams->getIsManagerFlag());
    QCOMPARE(selected.count(), 0);
}

// The rows rely on the order of the teams in lookups(), where longer names come before the shorter
// ones they contain. Taking the first partial match would therefore give the wrong answer for
// "Survey", "Beta" and "Team".
void TestReadTeams::lookups_data()
{
    QTest::addColumn<QString>("lookup");
    QTest::addColumn<QString>("team");
    QTest::addColumn<QString>("planName");
    QTest::addColumn<QString>("expected");

    // "Survey East" with id 1 is listed earlier and contains the name, but the exact match with id
    // 2 wins.
    QTest::newRow("id: exact after a longer name") << "id" << "Survey" << "" << "2";
    QTest::newRow("id: exact Beta") << "id" << "Beta" << "" << "3";
    // No team is called "Beta T", so the look-up falls back to a name containing it, "Beta Two"
    // with id 7.
    QTest::newRow("id: substring") << "id" << "Beta T" << "" << "7";
    QTest::newRow("id: nothing selected") << "id" << "" << "" << "1";
    QTest::newRow("id: no team") << "id" << "Gamma" << "" << QString();
    // Rights belong to the team of exactly that name: a longer name is another team.
    QTest::newRow("manager: exact unmanaged") << "manager" << "Ops" << "" << "0";
    QTest::newRow("manager: exact managed") << "manager" << "Ops North" << "" << "1";
    QTest::newRow("manager: part of a managed name") << "manager" << "Ops N" << "" << "0";
    QTest::newRow("manager: part of two names") << "manager" << "Surv" << "" << "0";
    QTest::newRow("access: exact after overlapping") << "access" << "Team" << "Plan 1" << "CREATE,EDIT";
    QTest::newRow("access: part of the team name") << "access" << "Tea" << "Plan 1" << QString();
    // "Plan 12" exists, but under "Team 2"; the answer is a null string and not the rights found
    // there.
    QTest::newRow("access: another team's plan") << "access" << "Team" << "Plan 12" << QString();
    QTest::newRow("access: part of the plan name") << "access" << "Team 2" << "Plan 1" << QString();
    QTest::newRow("access: none") << "access" << "Team" << "Plan 9" << QString();
    // Plan 1 and Plan 3 both belong to P1, which is listed once; P3 follows from Plan 4.
    QTest::newRow("projects: exact team") << "projects" << "Team" << "" << "P1,P3";
    // With no team named "Tea", each team containing it contributes in list order: P2 from "Team
    // 2", then P1 and P3 from "Team".
    QTest::newRow("projects: substring") << "projects" << "Tea" << "" << "P2,P1,P3";
    QTest::newRow("projects: none") << "projects" << "Gamma" << "" << "";
}

void TestReadTeams::lookups()
{
    QFETCH(QString, lookup);
    QFETCH(QString, team);
    QFETCH(QString, planName);
    QFETCH(QString, expected);
    // Marks the choice as made, since the reply lists managed teams and would otherwise select
    // one.
    m_teams->setIsInitialSetup(1);
    // The local variable team hides the helper function of the same name, hence the :: in front of
    // each call.
    QVERIFY(exchange(HttpReply::json(
        200, details({::team("1", "Survey East", "true"), ::team("2", "Survey", "false"),
                      ::team("7", "Beta Two", "false"), ::team("3", "Beta", "false"), ::team("5", "Ops", "false"),
                      ::team("6", "Ops North", "true"), ::team("12", "Team 2", "false", {plan("Plan 12", "P2", "VIEW")}),
                      ::team("11", "Team", "false",
                             {plan("Plan 1", "P1", "CREATE,EDIT"), plan("Plan 3", "P1", "EDIT"),
                              plan("Plan 4", "P3", "DELETE")})}))));
    QString result;
    if (lookup == QLatin1String("id"))
        result = TeamModeHelper::getInstance()->getTeamIDByName(team);
    else if (lookup == QLatin1String("manager"))
        result = QString::number(TeamModeHelper::getInstance()->getIsManagerByName(team));
    else if (lookup == QLatin1String("access"))
        result = m_teams->getAccessByTeamAndPlan(team, planName);
    else
        result = m_teams->getProjectNameList(team).join(QLatin1Char(','));
    QCOMPARE(result, expected);
    // QString treats null and empty as equal in a comparison, so the null that means "not found"
    // is checked separately. Project names are left out because the string comes from joining a
    // list.
    if (lookup != QLatin1String("projects"))
        QCOMPARE(result.isNull(), expected.isNull());
}

void TestReadTeams::selectionByIndex()
{
    m_teams->setIsInitialSetup(1);
    QVERIFY(exchange(HttpReply::json(200, teamsAB("false"))));
    QSignalSpy selected(m_teams, &ReadTeams::teamSelected);
    QSignalSpy listChanged(TeamModeHelper::getInstance(), &TeamModeHelper::teamDataListPropertyChanged);
    m_teams->setTeamName(1);
    QCOMPARE(m_teams->getTeamName(), QStringLiteral("B"));
    QCOMPARE(m_teams->getTeamIndex(), 1);
    QCOMPARE(listChanged.count(), 1);
    // 2 equals the number of teams and is the first index past the end; like -1 and 100 it must
    // leave the name and index alone and send no list signal.
    for (int outside : {2, -1, 100}) {
        m_teams->setTeamName(outside);
        QCOMPARE(m_teams->getTeamName(), QStringLiteral("B"));
        QCOMPARE(m_teams->getTeamIndex(), 1);
    }
    QCOMPARE(listChanged.count(), 1);
    // Choosing by index does not send teamSelected, unlike the automatic choice.
    QCOMPARE(selected.count(), 0);
    QCOMPARE(m_teams->getSelectedTeamIndex(m_teams->get_TeamsList(), "B"), 1);
    // A name that is not listed gives 0, which is also the index of the first team.
    QCOMPARE(m_teams->getSelectedTeamIndex(m_teams->get_TeamsList(), "Z"), 0);
}

void TestReadTeams::teamListSignals()
{
    TeamModeHelper *helper = TeamModeHelper::getInstance();
    QSignalSpy changed(helper, &TeamModeHelper::teamDataListPropertyChanged);
    helper->addNewTeam("1", "One", "true", "a.png");
    helper->addNewTeam("2", "Two", "false", "b.png");
    QCOMPARE(changed.count(), 2);
    auto *first = static_cast<TeamMode *>(helper->getTeamDataList().value(0));
    QCOMPARE(first->property("name").toString(), QStringLiteral("One"));
    QCOMPARE(first->property("icon").toString(), QStringLiteral("a.png"));
    // A QPointer turns null when its object is destroyed, so the delayed release can be observed
    // without touching the object itself.
    QPointer<QObject> watched(first);
    helper->clearTeams();
    // Still 2: clearing the list sends no change signal, only adding a team does.
    QCOMPARE(changed.count(), 2);
    QVERIFY(helper->getTeamDataList().isEmpty());
    // Released once the event loop runs again.
    QTRY_VERIFY(watched.isNull());
}

// Folders directly in the workspace are removed with their content, while a loose file there and a
// link to a folder both stay.
void TestReadTeams::deleteFiles()
{
    QDir().mkpath("VantrelWorkspace/Project A/Plan 1");
    QVERIFY(writeFileBytes("VantrelWorkspace/Project A/Plan 1/Mission.json", "{}"));
    QVERIFY(writeFileBytes("VantrelWorkspace/notes.txt", "keep"));
    QDir().mkpath("outside/kept");
    QVERIFY(writeFileBytes("outside/kept/data.json", "{}"));
    // The target is absolute because a relative one would be resolved from the folder holding the
    // link. Following the link while deleting would remove data.json outside the workspace.
    QVERIFY(QFile::link(QDir::current().absoluteFilePath("outside"), "VantrelWorkspace/Linked"));

    m_teams->deleteFiles();
    QVERIFY(!QFileInfo::exists("VantrelWorkspace/Project A"));
    QVERIFY(QFileInfo::exists("VantrelWorkspace/notes.txt"));
    // isSymLink() looks at the link itself, whereas exists() would follow it to the target.
    QVERIFY(QFileInfo(QStringLiteral("VantrelWorkspace/Linked")).isSymLink());
    QVERIFY(QFileInfo::exists("outside/kept/data.json"));
}

void TestReadTeams::signedInChoosesAfresh()
{
    TalvoraAccountHandler *handler = TalvoraAccountHandler::getInstance();
    handler->setTalvoraLoginStatus(false);
    handler->setLoginCredentials(QStringLiteral("old@x.in"), QStringLiteral("old"));
    // A choice already made must not survive the new sign-in.
    m_teams->setIsInitialSetup(1);
    m_cloud.route("GET", kPath, HttpReply::json(200, teamsAB("true")));
    // signedIn() sends the request on its own, so the marker is set by hand here instead of
    // through exchange().
    TeamUserProfile::getInstance()->setUserId(kPending);
    QSignalSpy selected(m_teams, &ReadTeams::teamSelected);

    m_teams->signedIn(QStringLiteral("pilot@x.in"), QStringLiteral("s3cret"));
    QVERIFY(handler->getTalvoraLoginStatus());
    // Read back from the stored values, so they were remembered and not only held.
    QCOMPARE(handler->getUserName(), QStringLiteral("pilot@x.in"));
    QCOMPARE(handler->getPassword(), QStringLiteral("s3cret"));
    // Read before waiting for the reply: the sign-in itself moves the index from 9 to 0, and the
    // reply then selects B.
    QCOMPARE(m_teams->getTeamIndex(), 0);
    QVERIFY(m_cloud.waitForRequests(1));
    QCOMPARE(m_cloud.requestsTo(kPath).value(0).header("Authorization").trimmed(), QByteArray("Bearer TEAM-TOKEN"));
    QVERIFY(QTest::qWaitFor([] { return TeamUserProfile::getInstance()->getUserId() != kPending; }));
    QCOMPARE(m_teams->getTeamName(), QStringLiteral("B"));
    QCOMPARE(selected.count(), 1);
}

void TestReadTeams::switchTeam()
{
    m_teams->setIsInitialSetup(1);
    QVERIFY(exchange(HttpReply::json(200, teamsAB("true"))));
    QDir().mkpath("VantrelWorkspace/Old Project/Plan 1");
    // Forgets the request of the exchange above, so that the count at the end covers the switches
    // alone.
    m_cloud.clearRequests();
    QSignalSpy sync(m_teams, &ReadTeams::syncProject);

    // With two teams, 2 is one past the end. The index has to be checked before the workspace is
    // emptied, or a refused switch would lose the local projects.
    for (int outside : {2, -1}) {
        QVERIFY(!m_teams->switchTeam(outside));
        QVERIFY2(QFileInfo::exists("VantrelWorkspace/Old Project"), "a refused switch empties nothing");
    }
    QCOMPARE(sync.count(), 0);

    // With the flag at 0 the coming reply would choose the managed team B, unless the switch marks
    // the choice as made, which the last check confirms.
    m_teams->setIsInitialSetup(0);
    m_cloud.route("GET", kPath, HttpReply::json(200, teamsAB("true")));
    TeamUserProfile::getInstance()->setUserId(kPending);
    QVERIFY(m_teams->switchTeam(0));
    QVERIFY(!QFileInfo::exists("VantrelWorkspace/Old Project"));
    QCOMPARE(m_teams->getTeamName(), QStringLiteral("A"));
    QCOMPARE(m_teams->getTeamIndex(), 0);
    QVERIFY(!m_teams->getIsManagerFlag());
    QCOMPARE(sync.count(), 1);
    // Barrier: the only request since the refused switches is the list read by this one.
    QVERIFY(m_cloud.waitForRequests(1));
    QVERIFY(QTest::qWaitFor([] { return TeamUserProfile::getInstance()->getUserId() != kPending; }));
    QCOMPARE(m_cloud.requestCount(), 1);
    // The refreshed list does not override the operator's choice with the automatic one (B).
    QCOMPARE(m_teams->getTeamName(), QStringLiteral("A"));
    QCOMPARE(m_teams->getIsInitialSetup(), 1);
}

// Supplies the application object whose event loop the network replies and the waits need. The moc
// file is included after it because the Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(TestReadTeams)
#include "tst_readteams.moc"
