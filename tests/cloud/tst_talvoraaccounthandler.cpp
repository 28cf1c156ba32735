// The cloud account handler against the cloud fake: the sign-in exchange and its records, the
// restore of a stored sign-in, logout, and the remembered login-form values.

#include "app/loginvalidation.h"
#include "app/vantrellogin.h"
#include "base/logindatarecords.h"
#include "base/secretstore.h"
#include "cloudfake.h"
#include "messagecapture.h"
#include "cloud/serverconfiguration.h"
#include "cloud/talvoraaccounthandler.h"
#include "sync/readteams.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QSignalSpy>
#include <QtTest>

// Lets a QVariant carry the type, which addColumn and QFETCH in the sign-in test rely on. The
// macro has to stand at global scope, ahead of the first template use.
Q_DECLARE_METATYPE(HttpReply)

namespace {
// Given to the station in initTestCase and expected back in signIn, unchanged after "Bearer ", on
// the login request.
const QString kClientKey = QStringLiteral("9a8b7c6d-0000-4111-8222-333344445555");
// Expected on the token request as the Base64 of this whole text, colon included, after "Basic ".
const QString kServerCredential = QStringLiteral("station-client:5d0c9a7e-1b2f-4e8a-9c3d-7f6e5a4b3c2d");
// The three secrets and names differ from each other, so signIn can tell which setter received
// which field and can search the debug output for each one.
const QByteArray kTokenReply = R"({"username":"pilot@x.in","access_token":"ACCESS-T0KEN","expires":"3600",
                                   "sas_token":"SAS-T0KEN","container":"box-5"})";

// A missing file and an empty one both give an empty array. Tests that have to tell them apart ask
// QFile::exists instead.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Opening with WriteOnly truncates, so an earlier file is replaced. The file is closed when the
// function returns, so code that reads it next sees the full content.
bool writeFile(const QString &path, const QByteArray &data)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

// Gives the types in file order, duplicates included. A missing or unparsable file yields an empty
// list, because a null document has an empty array, so a comparison then fails plainly.
QStringList fileTypes()
{
    QStringList types;
    for (const QJsonValue &r : QJsonDocument::fromJson(readFile(LoginDataRecords::fileName)).array())
        types << LoginDataRecords::typeOf(r);
    return types;
}

// Builds the content of a records file: an array of {"LoginData":{"Type":...,"TextLog":...}}
// objects. Order and duplicates are kept, since the restore rows depend on both, as with two
// LoginToken records in one file.
QByteArray records(const QList<QPair<QString, QString>> &list)
{
    QJsonArray a;
    for (const auto &r : list)
        a.append(QJsonObject{{"LoginData", QJsonObject{{"Type", r.first}, {"TextLog", r.second}}}});
    return QJsonDocument(a).toJson();
}
} // namespace

// The handler, the configuration and the record list are singletons that live through the whole
// run, so one test's state would leak into the next without init(). The working directory is
// shared as well: the records file and the workspace are relative paths.
class TestTalvoraAccountHandler : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void signIn_data();
    void signIn();
    void refusedSignInKeepsRecordsForTheNextWrite();
    void repeatedSignInGivesOneOutcome();
    void restore_data();
    void restore();
    void logout_data();
    void logout();
    void offlineVideoRecordIsSingle();
    void rememberedCredentials();
    void requestUrls();
    void discardStoredSignInKeepsProjects();

private:
    CloudFake m_cloud;
    TalvoraAccountHandler *m_handler = nullptr;
};

void TestTalvoraAccountHandler::initTestCase()
{
    // Makes the pointer type known to the meta-object system, which signal spies and queued
    // connections need for arguments of that type.
    qRegisterMetaType<QNetworkReply *>();
    QVERIFY(m_cloud.listen());
    // Has to follow listen(), as the port is not known before the fake listens.
    CloudFake::pointStationAt(m_cloud.port(), 0,
                              {{QStringLiteral("loginClientKey"), kClientKey},
                               {QStringLiteral("serverCredentials"), kServerCredential}});
    // The handler takes its e-mail rule from outside. The "invalid e-mail" row of restore depends
    // on the rule set here.
    TalvoraAccountHandler::setEmailCheck([](const QString &m) { return LoginValidation::getInstance()->isValid(m); });
    m_handler = TalvoraAccountHandler::getInstance();
}

// Runs before each test function and again before each data row, so rows do not build on one
// another.
void TestTalvoraAccountHandler::init()
{
    m_cloud.clearRoutes();
    m_cloud.clearRequests();
    // The records exist twice, in the file and in the list in memory. Removing just the file would
    // let the next append write the old records back, as the refused sign-in test shows.
    QFile::remove(LoginDataRecords::fileName);
    LoginDataRecords::getInstance()->clear();
    m_handler->setTalvoraLoginStatus(false);
    // A marker value: afterwards a test can tell a credential left alone ("earlier-token") from
    // one that was replaced or cleared (empty).
    ServerConfiguration::getInstance()->setLoginToken(QStringLiteral("earlier-token"));
}

void TestTalvoraAccountHandler::signIn_data()
{
    QTest::addColumn<HttpReply>("loginReply");
    QTest::addColumn<QString>("code");
    QTest::newRow("302") << HttpReply::text(302, "Found. Redirecting to /cb?code=RED-1") << "RED-1";
    // The code ends at the ampersand: "code=RED-1&state=xyz" has to give RED-1, with the state
    // dropped.
    QTest::newRow("302 with a state after the code")
        << HttpReply::text(302, "Found. Redirecting to /cb?code=RED-1&state=xyz") << "RED-1";
    // On a 200 the code comes from the JSON body instead of the redirect text.
    QTest::newRow("authCode") << HttpReply::json(200, R"({"authCode":"AUTH-2"})") << "AUTH-2";
}

// Follows one sign-in through both requests: /login yields a code, /token trades it for the
// tokens, then the outcome is announced and the records are written. Each row differs just in how
// the code is delivered.
void TestTalvoraAccountHandler::signIn()
{
    QFETCH(HttpReply, loginReply);
    QFETCH(QString, code);
    // Another writer's record stays ahead of the sign-in's three.
    VantrelLogin::getInstance()->addVantrelLoginProcessLogs(QStringLiteral("Login Status"), QStringLiteral("Vanilla"));
    m_cloud.route("POST", QStringLiteral("/login"), loginReply);
    m_cloud.route("GET", QStringLiteral("/token"), HttpReply::json(200, kTokenReply));
    QSignalSpy done(m_handler, &TalvoraAccountHandler::dataReady);
    QString tokenWhenAnnounced;
    // Reads the configuration at the moment of the signal, which a look after the wait could not
    // show.
    auto link = connect(m_handler, &TalvoraAccountHandler::dataReady, this,
                        [&] { tokenWhenAnnounced = ServerConfiguration::getInstance()->getLoginToken(); });
    // Starts ahead of the sign-in so that the output of the whole exchange is searched at the end.
    MessageCapture capture;
    m_handler->getTalvoraUserLogin(QStringLiteral("pilot@x.in"), QStringLiteral("pa55-WORD"));
    QVERIFY(done.wait(5000));
    // The lambda writes to a local variable while its sender and context object outlive this
    // function. A later dataReady would write to a dead variable if the link stayed.
    disconnect(link);
    QCOMPARE(done.count(), 1);
    QCOMPARE(done.at(0).at(0).toString(), QStringLiteral("success"));
    QVERIFY(m_handler->getTalvoraLoginStatus());
    QCOMPARE(m_handler->getTalvoraEmail(), QStringLiteral("pilot@x.in"));
    QCOMPARE(m_handler->getAccessToken(), QStringLiteral("ACCESS-T0KEN"));
    // Announced before the configuration takes the token.
    QCOMPARE(tokenWhenAnnounced, QStringLiteral("earlier-token"));
    QCOMPARE(ServerConfiguration::getInstance()->getLoginToken(), QStringLiteral("ACCESS-T0KEN"));
    QCOMPARE(ServerConfiguration::getInstance()->getSasToken(), QStringLiteral("SAS-T0KEN"));
    QCOMPARE(ServerConfiguration::getInstance()->getContainer(), QStringLiteral("box-5"));

    // value(0) gives a default request if none arrived, so a missing login shows up as a failed
    // comparison and not as an index out of range.
    const HttpRequest login = m_cloud.requestsTo(QStringLiteral("/login")).value(0);
    QCOMPARE(login.method, QByteArray("POST"));
    QCOMPARE(login.query, QByteArray("clientName=IAMOstrel&responseType=code"));
    QCOMPARE(login.header("Authorization"), ("Bearer " + kClientKey).toLatin1());
    // Compared byte for byte: key order, the four-space indent and the final newline count, so the
    // same JSON in compact form would fail.
    QCOMPARE(login.body, QByteArray("{\n    \"password\": \"pa55-WORD\",\n    \"username\": \"pilot@x.in\"\n}\n"));
    const QList<HttpRequest> tokens = m_cloud.requestsTo(QStringLiteral("/token"));
    QCOMPARE(tokens.size(), 1);
    QCOMPARE(tokens.at(0).queryValue(QStringLiteral("code")), code);
    // The raw query shows that the code is the sole parameter. For the row with a state,
    // "code=RED-1" is expected and nothing after it.
    QCOMPARE(tokens.at(0).query, "code=" + code.toUtf8());
    QCOMPARE(tokens.at(0).header("Authorization"), "Basic " + kServerCredential.toLatin1().toBase64());

    QCOMPARE(fileTypes(), (QStringList{"Login Status", "TalvoraEmail", "LoginToken", "TalvoraStatusOk"}));
    const QByteArray file = readFile(LoginDataRecords::fileName);
    // The LoginToken record was just found in the file, so this proves that its text is not the
    // token in clear.
    QVERIFY(!file.contains("ACCESS-T0KEN"));
    for (const QString &secret : {QStringLiteral("ACCESS-T0KEN"), QStringLiteral("SAS-T0KEN"), code, QStringLiteral("pa55-WORD")})
        QVERIFY2(capture.firstContaining(secret).isNull(), qPrintable(secret));
}

// Tries four refusals in a row: an error status, a redirect without a code, and two error statuses
// whose bodies would do for a sign-in. The status has to decide before the body does.
void TestTalvoraAccountHandler::refusedSignInKeepsRecordsForTheNextWrite()
{
    LoginDataRecords::getInstance()->append(QStringLiteral("Login Status"), QStringLiteral("Vanilla"));
    QVERIFY(QFile::exists(LoginDataRecords::fileName));
    // The first refusal has to switch this off itself. The later rounds start with the flag
    // already off.
    m_handler->setTalvoraLoginStatus(true);
    // A token body on an error status is refused like the others.
    for (const HttpReply &reply : {HttpReply::json(401, R"({"message":"bad"})"), HttpReply::text(302, "no code here"),
                                   HttpReply::json(500, kTokenReply), HttpReply::json(403, R"({"authCode":"AUTH-9"})")}) {
        // Leaves this round's reply as the sole answer for /login. The recorded requests are kept
        // on purpose, see the /token count after the loop.
        m_cloud.clearRoutes();
        m_cloud.route("POST", QStringLiteral("/login"), reply);
        QSignalSpy done(m_handler, &TalvoraAccountHandler::dataReady);
        QSignalSpy refused(m_handler, &TalvoraAccountHandler::showIncorrectLoginMessageBox);
        m_handler->getTalvoraUserLogin(QStringLiteral("pilot@x.in"), QStringLiteral("wrong"));
        QVERIFY(done.wait(5000));
        QCOMPARE(done.at(0).at(0).toString(), QStringLiteral("failed"));
        QCOMPARE(refused.count(), 1);
        QVERIFY(!m_handler->getTalvoraLoginStatus());
        // A refusal leaves the configuration's credential as it was and does not clear it.
        QCOMPARE(ServerConfiguration::getInstance()->getLoginToken(), QStringLiteral("earlier-token"));
    }
    // Requests are not cleared between rounds, so the zero covers all four refusals: none of them
    // got as far as the token exchange.
    QCOMPARE(m_cloud.requestsTo(QStringLiteral("/token")).size(), 0);
    // The 401 removed the file; the next record brings every record of the list back.
    QVERIFY(!QFile::exists(LoginDataRecords::fileName));
    m_handler->setIsSaveOfflineVideo(false);
    QCOMPARE(fileTypes(), (QStringList{"Login Status", "SaveOfflineVideo"}));
}

void TestTalvoraAccountHandler::repeatedSignInGivesOneOutcome()
{
    // A 200 without an authCode is a refusal too.
    m_cloud.route("POST", QStringLiteral("/login"), HttpReply::json(200, R"({"message":"nope"})"));
    QSignalSpy refused(m_handler, &TalvoraAccountHandler::showIncorrectLoginMessageBox);
    m_handler->getTalvoraUserLogin(QStringLiteral("a@x.in"), QStringLiteral("p"));
    // Sent without waiting for the first reply. Both calls have to be answered, hence the count of
    // 2 below.
    m_handler->getTalvoraUserLogin(QStringLiteral("a@x.in"), QStringLiteral("p"));
    QTRY_COMPARE_WITH_TIMEOUT(refused.count(), 2, 5000);
    // Created once both earlier refusals are in, so that the wait below is for the third sign-in.
    QSignalSpy done(m_handler, &TalvoraAccountHandler::dataReady);
    m_handler->getTalvoraUserLogin(QStringLiteral("a@x.in"), QStringLiteral("p"));
    QVERIFY(done.wait(5000));
    // One reply, one refusal: the handler's outcome slot is linked once.
    QCOMPARE(refused.count(), 3);
}

// Each row is a records file plus what two readers make of it. checkUserData sets the flag from
// the status records, while checkPreviousLogin judges e-mail and token and may take over the
// credential, so the two can disagree.
void TestTalvoraAccountHandler::restore_data()
{
    QTest::addColumn<QByteArray>("file");       // null: no file
    QTest::addColumn<bool>("statusAfterData");  // logged-in flag after checkUserData
    QTest::addColumn<bool>("previous");         // checkPreviousLogin's result
    QTest::addColumn<bool>("statusAfterCheck"); // logged-in flag after checkPreviousLogin
    QTest::addColumn<QString>("credential");    // the configuration's credential afterwards

    // The stored form of the token. The row that uses it expects the text from before the
    // protection, "STORED-TOKEN", as the credential.
    const QString token = SecretStore::protect(QStringLiteral("STORED-TOKEN"));
    QTest::newRow("e-mail and token")
        << records({{"TalvoraEmail", "pilot@x.in"}, {"LoginToken", token}, {"TalvoraStatusOk", "Ok"}}) << true << true
        << true << "STORED-TOKEN";
    QTest::newRow("clear token of an earlier installation")
        << records({{"TalvoraEmail", "pilot@x.in"}, {"LoginToken", "CLEAR-TOKEN"}}) << false << true << true
        << "CLEAR-TOKEN";
    // An empty token makes the result false, yet the flag stays on and the earlier credential is
    // not overwritten with an empty one.
    QTest::newRow("empty token after e-mail")
        << records({{"TalvoraEmail", "pilot@x.in"}, {"TalvoraStatusOk", "Ok"}, {"LoginToken", ""}}) << true << false
        << true << "earlier-token";
    // Tokens are taken in file order: T-ONE first, then T-TWO replaces it.
    QTest::newRow("two tokens, the second wins")
        << records({{"TalvoraEmail", "pilot@x.in"}, {"LoginToken", "T-ONE"}, {"LoginToken", "T-TWO"}}) << false << true
        << true << "T-TWO";
    // No token record at all differs from an empty one: the e-mail alone gives a true result, and
    // the credential stays.
    QTest::newRow("e-mail, no token") << records({{"TalvoraEmail", "pilot@x.in"}}) << false << true << true
                                      << "earlier-token";
    // Without a valid e-mail the token "T" is not taken. The flag is on already after
    // checkUserData, through the "Ok" record, and checkPreviousLogin leaves it so.
    QTest::newRow("invalid e-mail") << records({{"TalvoraEmail", "not an address"}, {"LoginToken", "T"}, {"UserQuota", "Ok"}})
                                    << true << false << true << "earlier-token";
    // Unlike the clear token above, this value is not taken over as it stands. The result is false
    // although the e-mail is valid.
    QTest::newRow("tampered token")
        << records({{"TalvoraEmail", "pilot@x.in"}, {"LoginToken", QStringLiteral("enc1:AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA")}})
        << false << false << false << "earlier-token";
    QTest::newRow("not JSON") << QByteArray("{oops") << false << false << false << "earlier-token";
    // A default QByteArray is null, which restore() takes as "write nothing". QByteArray("") is
    // empty but not null and would create an empty file.
    QTest::newRow("no file") << QByteArray() << false << false << false << "earlier-token";
}

void TestTalvoraAccountHandler::restore()
{
    QFETCH(QByteArray, file);
    QFETCH(bool, statusAfterData);
    QFETCH(bool, previous);
    QFETCH(bool, statusAfterCheck);
    QFETCH(QString, credential);
    if (!file.isNull())
        QVERIFY(writeFile(LoginDataRecords::fileName, file));
    QSignalSpy changed(m_handler, &TalvoraAccountHandler::accountDataChanged);
    // Starts from the opposite of the expected value, so checkUserData has to set the flag itself.
    // For "no file" the flag goes in as true and has to come out false.
    m_handler->setTalvoraLoginStatus(!statusAfterData);
    MessageCapture capture;
    m_handler->checkUserData();
    QCOMPARE(changed.count(), 1);
    QCOMPARE(m_handler->getTalvoraLoginStatus(), statusAfterData);
    // Reading the user data leaves the credential alone; taking it over is left to
    // checkPreviousLogin.
    QCOMPARE(ServerConfiguration::getInstance()->getLoginToken(), QStringLiteral("earlier-token"));
    QCOMPARE(m_handler->checkPreviousLogin(), previous);
    QCOMPARE(m_handler->getTalvoraPreviousLoginStatus(), previous);
    QCOMPARE(m_handler->getTalvoraLoginStatus(), statusAfterCheck);
    QCOMPARE(ServerConfiguration::getInstance()->getLoginToken(), credential);
    // Nothing of the records reaches the debug output; the standard reader logs types only.
    VantrelLogin::getInstance()->readVantrelLoginProcessLogs();
    VantrelLogin::getInstance()->checkPreviousLoginCredentials(QStringLiteral("pilot@x.in"));
    for (const QString &content : {QStringLiteral("pilot@x.in"), QStringLiteral("STORED-TOKEN"), QStringLiteral("CLEAR-TOKEN"),
                                   QStringLiteral("T-TWO"), QStringLiteral("not an address")})
        QVERIFY2(capture.firstContaining(content).isNull(), qPrintable(capture.firstContaining(content)));
}

// The second column is the number of accountDataChanged signals that logoutAccount has to send: 2
// when there is a records file to remove, 1 when there is none.
void TestTalvoraAccountHandler::logout_data()
{
    QTest::addColumn<bool>("withFile");
    QTest::addColumn<int>("changes");
    QTest::newRow("with a file") << true << 2;
    QTest::newRow("without a file") << false << 1;
}

void TestTalvoraAccountHandler::logout()
{
    QFETCH(bool, withFile);
    QFETCH(int, changes);
    if (withFile)
        QVERIFY(writeFile(LoginDataRecords::fileName,
                          records({{"TalvoraEmail", "pilot@x.in"}, {"LoginToken", "T"}, {"TalvoraStatusOk", "Ok"}})));
    m_handler->checkUserData();
    // Brings the handler to the signed-in state. Only the row with a file has an e-mail to find,
    // so the result equals withFile.
    QVERIFY(m_handler->checkPreviousLogin() == withFile);
    QVERIFY(QDir().mkpath(QStringLiteral("VantrelWorkspace/Project A/Plan 1")));
    for (const char *name : {"localWorkspaceMetaData.json", "serverWorkspaceMetaData.json", "uploadAckFileList.json"})
        QVERIFY(writeFile(QString::fromLatin1(name), "{}"));
    ServerConfiguration::getInstance()->setSasToken(QStringLiteral("sas"));
    ServerConfiguration::getInstance()->setContainer(QStringLiteral("box"));
    // This and the team index get values other than 0, so the zeros checked after the logout prove
    // a reset.
    ReadTeams::getInstance()->setIsInitialSetup(3);
    ReadTeams::getInstance()->updateTeamIndex(4);
    // Writes a record and so creates the file even in the row without one, which is why that row
    // removes it again just below. The record itself stays in the list in memory.
    m_handler->setIsSaveOfflineVideo(false);
    if (!withFile)
        QVERIFY(QFile::remove(LoginDataRecords::fileName));

    // Created after the preparation, so that just the signals of the logout are counted.
    QSignalSpy changed(m_handler, &TalvoraAccountHandler::accountDataChanged);
    m_handler->logoutAccount();
    QCOMPARE(changed.count(), changes);
    QVERIFY(!m_handler->getTalvoraLoginStatus());
    QVERIFY(!m_handler->getTalvoraPreviousLoginStatus());
    QVERIFY(m_handler->getIsSaveOfflineVideo());
    QCOMPARE(m_handler->getAccessToken(), QString());
    QVERIFY(!QFile::exists(LoginDataRecords::fileName));
    QCOMPARE(LoginDataRecords::getInstance()->records().size(), 0);
    // The folder itself has to survive; its content goes, nested folders included.
    QVERIFY(QDir(QStringLiteral("VantrelWorkspace")).exists());
    QVERIFY(QDir(QStringLiteral("VantrelWorkspace")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
    for (const char *name : {"localWorkspaceMetaData.json", "serverWorkspaceMetaData.json", "uploadAckFileList.json"})
        QVERIFY2(!QFile::exists(QString::fromLatin1(name)), name);
    ServerConfiguration *config = ServerConfiguration::getInstance();
    QCOMPARE(config->getLoginToken(), QString());
    QCOMPARE(config->getSasToken(), QString());
    QCOMPARE(config->getContainer(), QString());
    QCOMPARE(ReadTeams::getInstance()->getIsInitialSetup(), 0);
    QCOMPARE(ReadTeams::getInstance()->getTeamIndex(), 0);
    // Nothing of the old sign-in comes back with the next record.
    m_handler->setIsSaveOfflineVideo(true);
    QCOMPARE(fileTypes(), QStringList{"SaveOfflineVideo"});
}

// Setting the same choice twice has to replace its record and not add a second one, while the
// e-mail record keeps its place ahead of it.
void TestTalvoraAccountHandler::offlineVideoRecordIsSingle()
{
    LoginDataRecords::getInstance()->append(QStringLiteral("TalvoraEmail"), QStringLiteral("pilot@x.in"));
    m_handler->setIsSaveOfflineVideo(false);
    m_handler->setIsSaveOfflineVideo(false);
    QCOMPARE(fileTypes(), (QStringList{"TalvoraEmail", "SaveOfflineVideo"}));
    const QJsonArray a = QJsonDocument::fromJson(readFile(LoginDataRecords::fileName)).array();
    QCOMPARE(LoginDataRecords::textOf(a.at(1)), QStringLiteral("false"));
    QVERIFY(!m_handler->getIsSaveOfflineVideo());
    // Reading the records again must not fall back to the value that logout restores, which is
    // true.
    m_handler->checkUserData();
    QVERIFY(!m_handler->getIsSaveOfflineVideo());
    // The mask leaves just the two read bits, and both have to be off: the file holds sign-in
    // data, so neither group nor others may read it.
    QCOMPARE(QFile(LoginDataRecords::fileName).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup),
             QFileDevice::Permissions());
}

void TestTalvoraAccountHandler::rememberedCredentials()
{
    // A second view of the settings that the handler uses, so the test can see the stored form and
    // plant values of its own.
    QSettings s(QStringLiteral("zorv"), QCoreApplication::applicationName());
    // Removing the group name removes the keys below it too, among them what an earlier run left
    // behind.
    s.remove(QStringLiteral("TalvoraCredentials"));
    s.sync();
    // With nothing stored, loading gives empty strings.
    m_handler->loadLoginCredentials();
    QCOMPARE(m_handler->getUserName(), QString());
    QCOMPARE(m_handler->getPassword(), QString());

    m_handler->setLoginCredentials(QStringLiteral("pilot@x.in"), QStringLiteral("Secret-Pw-1"));
    // Stored, not yet loaded.
    QCOMPARE(m_handler->getUserName(), QString());
    // Takes in what was stored through other QSettings objects before the value is read.
    s.sync();
    const QString stored = s.value(QStringLiteral("TalvoraCredentials/password")).toString();
    QVERIFY(SecretStore::isProtected(stored));
    QVERIFY(!stored.contains(QStringLiteral("Secret-Pw-1")));
    m_handler->loadLoginCredentials();
    QCOMPARE(m_handler->getUserName(), QStringLiteral("pilot@x.in"));
    QCOMPARE(m_handler->getPassword(), QStringLiteral("Secret-Pw-1"));

    // A clear password of an earlier installation is read, then kept protected.
    s.setValue(QStringLiteral("TalvoraCredentials/password"), QStringLiteral("old-clear-pw"));
    s.sync();
    m_handler->loadLoginCredentials();
    QCOMPARE(m_handler->getPassword(), QStringLiteral("old-clear-pw"));
    // Nothing but loadLoginCredentials ran since the clear value was planted, so the load itself
    // has to have rewritten it.
    s.sync();
    QVERIFY(SecretStore::isProtected(s.value(QStringLiteral("TalvoraCredentials/password")).toString()));
}

// The addresses have to follow the configured host and port. The start and end addresses finish
// with a slash, the other two do not.
void TestTalvoraAccountHandler::requestUrls()
{
    const QString base = QStringLiteral("http://127.0.0.1:") + QString::number(m_cloud.port());
    QCOMPARE(m_handler->getPilotRequestsUrl(), base + QStringLiteral("/Talvora/Wingorder/pilot/requests"));
    QCOMPARE(m_handler->getStartRequestUrl(), base + QStringLiteral("/Talvora/Wingorder/pilot/startRequest/"));
    QCOMPARE(m_handler->getEndRequestUrl(), base + QStringLiteral("/Talvora/Wingorder/pilot/endRequest/"));
    QCOMPARE(m_handler->getDroneRegistrationUrl(), base + QStringLiteral("/Talvora/drone/registration"));
}

// The counterpart of logout: the sign-in, its file and its tokens go in the same way, but the
// workspace content has to stay.
void TestTalvoraAccountHandler::discardStoredSignInKeepsProjects()
{
    QVERIFY(writeFile(LoginDataRecords::fileName,
                      records({{"TalvoraEmail", "pilot@x.in"}, {"LoginToken", "T"}, {"TalvoraStatusOk", "Ok"}})));
    // Works without a checkUserData before it: init() switched the flag off, and this call alone
    // turns it on.
    QVERIFY(m_handler->checkPreviousLogin());
    QVERIFY(m_handler->getTalvoraLoginStatus());
    QVERIFY(QDir().mkpath(QStringLiteral("VantrelWorkspace/Kept/Plan 1")));
    ServerConfiguration::getInstance()->setSasToken(QStringLiteral("sas"));

    m_handler->discardStoredSignIn();
    QVERIFY(!m_handler->getTalvoraLoginStatus());
    QVERIFY(!QFile::exists(LoginDataRecords::fileName));
    QVERIFY2(QDir(QStringLiteral("VantrelWorkspace/Kept/Plan 1")).exists(), "going on without a sign-in loses no project");
    QCOMPARE(ServerConfiguration::getInstance()->getLoginToken(), QString());
    QCOMPARE(ServerConfiguration::getInstance()->getSasToken(), QString());
    // With file and records gone, the next check finds nothing to restore.
    QVERIFY(!m_handler->checkPreviousLogin());
}

// Supplies the application object whose event loop the network replies and signal waits need. The
// moc file is included below because the Q_OBJECT class is defined in this source file and not in
// a header.
QTEST_MAIN(TestTalvoraAccountHandler)
#include "tst_talvoraaccounthandler.moc"
