#include "cloud/serverconfiguration.h"
#include "cloudfake.h"
#include "messagecapture.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

// The configuration reads its settings once, so variants with other settings run in a child
// process of this executable with a private configuration folder.
static int childMain(int argc, char **argv);

namespace {
const QString kBase = QStringLiteral("http://127.0.0.1:18443");
} // namespace

class TestServerConfiguration : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void singleton();
    void urls_data();
    void urls();
    void argumentsArePercentEncoded_data();
    void argumentsArePercentEncoded();
    void pagingTailsIgnoreArguments();
    void otherServices();
    void defaultsOfClientValues();
    void bearerCredentialLifecycle();
    void stateValues();
    void pathSettersShowInNextUrl();
    void noSecretInDebugOutput();
    void authorizationSchemes_data();
    void authorizationSchemes();
    void invalidPortFallsBack();

private:
    QJsonObject runChild(const QMap<QString, QVariant> &settings);
};

void TestServerConfiguration::initTestCase()
{
    // Point the API at loopback before the instance is first built.
    CloudFake::pointStationAt(18443, 0,
                              {{QStringLiteral("messagingHost"), QStringLiteral("127.0.0.1")},
                               {QStringLiteral("devServerHost"), QStringLiteral("127.0.0.1")},
                               {QStringLiteral("manufacturerHost"), QStringLiteral("127.0.0.1")},
                               {QStringLiteral("streamingHost"), QStringLiteral("127.0.0.1")},
                               {QStringLiteral("firmwareIdentifier"), QStringLiteral("fw id/7")}});
}

void TestServerConfiguration::singleton()
{
    QCOMPARE(ServerConfiguration::getInstance(), ServerConfiguration::getInstance());
    QCOMPARE(ServerConfiguration::getInstance()->getApiHost(), QStringLiteral("127.0.0.1"));
}

void TestServerConfiguration::urls_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("path");
    ServerConfiguration *c = ServerConfiguration::getInstance();
    QTest::newRow("login") << c->getLoginUrl() << "/login";
    QTest::newRow("signup") << c->getSignupUrl() << "/signup";
    QTest::newRow("token") << c->getTokenUrl() << "/token";
    QTest::newRow("sendOtp") << c->getSendOtpUrl() << "/sendOTP";
    QTest::newRow("verifyOtp") << c->getVerifyOtpUrl() << "/verifyOTP";
    QTest::newRow("passwordReset") << c->getPasswordResetUrl() << "/requestPasswordResetLink";
    QTest::newRow("me") << c->getMeUrl() << "/me";
    QTest::newRow("updatePassword") << c->getUpdatePasswordUrl() << "/updatePassword";
    QTest::newRow("droneRegistration") << c->getDroneRegistrationUrl() << "/Talvora/drone/registration";
    QTest::newRow("registration") << c->getRegistrationUrl() << "/Talvora/drone/registration";
    QTest::newRow("createProject") << c->getCreateProjectUrl() << "/Talvora/Vantrel/createProject";
    QTest::newRow("editTeamPlan") << c->getEditTeamPlanUrl() << "/Talvora/remoteMission/editTeamPlan";
    QTest::newRow("createNewGcsSession") << c->getCreateNewGcsSessionUrl() << "/Talvora/Vantrel/createNewGCSSession";
    QTest::newRow("gcsTrack") << c->getGcsTrackUrl("abc", "India") << "/Talvora/gcstrack/abc?country=India";
    QTest::newRow("pilotRequests") << c->getPilotRequestsUrl() << "/Talvora/Wingorder/pilot/requests";
    QTest::newRow("startRequest") << c->getStartRequestUrl("r1") << "/Talvora/Wingorder/pilot/startRequest/r1";
    QTest::newRow("endRequest") << c->getEndRequestUrl() << "/Talvora/Wingorder/pilot/endRequest/";
    QTest::newRow("endRequestArg") << c->getEndRequestUrlWithArg("r2") << "/Talvora/Wingorder/pilot/endRequest/r2";
    QTest::newRow("pilotFlightAllData") << c->getPilotFlightAllDataUrl() << "/Talvora/Wingorder/pilot/flight/alldata";
    QTest::newRow("addOfflineLogs") << c->getAddOfflineLogsUrl() << "/Talvora/addOfflineLogs";
    QTest::newRow("addOfflineLogsFixed") << c->getAddOfflineLogsFixedUrl() << "/Talvora/addOfflineLogs";
    QTest::newRow("viewerMinutes") << c->getViewerMinutesUrl() << "/Talvora/user/viewerMinutes";
    QTest::newRow("plans") << c->getPlansUrl("P1", "x") << "/Talvora/Pelmora/plans/P1/%20/0/100/undefined";
    QTest::newRow("addImageCollection") << c->getAddImageCollectionUrl() << "/Talvora/Pelmora/addImageCollection";
    QTest::newRow("imageCollections") << c->getImageCollectionsUrl("a", "b") << "/Talvora/Pelmora/imageCollections/a/b";
    QTest::newRow("imageUpload") << c->getImageUploadUrl("c9") << "/Talvora/Pelmora/image/upload/c9";
    QTest::newRow("newUuid") << c->getNewUuidUrl() << "/fmr/uuid";
    QTest::newRow("assignUuid") << c->getAssignUuidUrl() << "/fmr/drones";
    QTest::newRow("droneData") << c->getDroneDataUrl("D1") << "/fmr/drones/D1";
    QTest::newRow("dronesOwnedBy") << c->getDronesOwnedByUrl("u") << "/fmr/drones/ownedBy/u";
    QTest::newRow("signPubKey") << c->getSignPubKeyUrl("D1") << "/fmr/drones/signPubKey/D1";
    QTest::newRow("checkOwnership") << c->getCheckOwnershipUrl("D1") << "/checkOwnership/D1";
    QTest::newRow("uploadAck") << c->getUploadAckUrl() << "/ostrelCloud/uploadAck";
    QTest::newRow("projectSync") << c->getProjectSyncUrl() << "/ostrelCloud/projectSync";
    QTest::newRow("streamKey") << c->getStreamKeyUrl("n") << "/getStreamKey/n";
    QTest::newRow("endStream") << c->getEndStreamUrl("n") << "/endStream/n";
    QTest::newRow("checkDroneRegistration") << c->getCheckDroneRegistrationUrl("D1", "Hawk")
                                            << "/Talvora/CheckDroneRegistration/D1/Hawk";
    QTest::newRow("allUserDetails") << c->getAllUserDetailsUrl() << "/Talvora/VantrelEnterprise/getAllUserDetails";
    QTest::newRow("newTopic") << c->getNewTopicUrl("t") << "/newTopic/t";
    QTest::newRow("topics") << c->getTopicsUrl("t") << "/topics/t";
    QTest::newRow("requestFlightId") << c->getRequestFlightIdUrl("p", "q", "d", "7")
                                     << "/Talvora/Morvane/requestFlightID?projectName=p&planName=q&droneID=d&teamId=7";
    QTest::newRow("endFlight") << c->getEndFlightUrl("f", "7", "12.5", "3")
                               << "/Talvora/Morvane/endFlight?flightID=f&teamId=7&distance_covered=12.5&area_covered=3";
}

void TestServerConfiguration::urls()
{
    QFETCH(QString, url);
    QFETCH(QString, path);
    QCOMPARE(url, kBase + path);
    QVERIFY(QUrl(url, QUrl::StrictMode).isValid());
}

void TestServerConfiguration::argumentsArePercentEncoded_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("tail");
    ServerConfiguration *c = ServerConfiguration::getInstance();
    QTest::newRow("country with blank") << c->getGcsTrackUrl("abc", "New Zealand") << "/abc?country=New%20Zealand";
    QTest::newRow("query injection") << c->getRequestFlightIdUrl("a&teamId=1", "p", "d", "2")
                                     << "?projectName=a%26teamId%3D1&planName=p&droneID=d&teamId=2";
    QTest::newRow("path traversal") << c->getDroneDataUrl("../../admin") << "/fmr/drones/..%2F..%2Fadmin";
    QTest::newRow("project name") << c->getPlansUrl("My Farm/2", "") << "/plans/My%20Farm%2F2/%20/0/100/undefined";
    QTest::newRow("unicode user") << c->getDronesOwnedByUrl("zoë") << "/ownedBy/zo%C3%AB";
}

void TestServerConfiguration::argumentsArePercentEncoded()
{
    QFETCH(QString, url);
    QFETCH(QString, tail);
    QVERIFY2(url.endsWith(tail), qPrintable(url));
}

void TestServerConfiguration::pagingTailsIgnoreArguments()
{
    ServerConfiguration *c = ServerConfiguration::getInstance();
    MessageCapture capture;
    const QString a = c->getProjectsUrl(QString(), 0, 150);
    const QString b = c->getProjectsUrl(QStringLiteral("x"), 7, 9);
    QCOMPARE(a, b);
    QCOMPARE(a, kBase + QStringLiteral("/Talvora/Pelmora/projects/%20/0/1000/undefined"));
    QCOMPARE(capture.messages().size(), 2);
    QVERIFY(capture.messages().at(0).startsWith(QLatin1String("startindex=")));
    QVERIFY(capture.messages().at(0).contains(QLatin1String("150")));
}

void TestServerConfiguration::otherServices()
{
    ServerConfiguration *c = ServerConfiguration::getInstance();
    QCOMPARE(c->getDevServerUrl(), QStringLiteral("http://127.0.0.1:4880/generate"));
    QCOMPARE(c->getWebSocketUrl(), QStringLiteral("wss://127.0.0.1:7443/?server=prod?type=sender?"));
    QCOMPARE(c->getStreamingBaseUrl(), QStringLiteral("rtmp://127.0.0.1/LiveApp/"));
    QCOMPARE(c->getManufacturerFirmwareUrl(QStringLiteral("ignored")),
             QStringLiteral("http://127.0.0.1:5002/Talvora/NPNT/Manufacturer/firmwares/firmware/v2/fw%20id%2F7"));
}

void TestServerConfiguration::defaultsOfClientValues()
{
    ServerConfiguration *c = ServerConfiguration::getInstance();
    QCOMPARE(c->getServerType(), 2);
    QCOMPARE(c->getAuthType(), QStringLiteral(" Bearer "));
    QCOMPARE(c->getClientName(), QStringLiteral("IAMOstrel"));
    QCOMPARE(c->getServerCredentials(), QStringLiteral("Kestrin:wv5q1837"));
}

void TestServerConfiguration::bearerCredentialLifecycle()
{
    ServerConfiguration *c = ServerConfiguration::getInstance();
    // Before any sign-in the built-in client credential is sent as it is.
    const QString builtIn = c->getAuthorizationValue();
    QCOMPARE(builtIn.size(), 42);
    QCOMPARE(builtIn.indexOf(QLatin1Char(':')), 5);
    QCOMPARE(c->getBase64Credentials(), builtIn.toLocal8Bit().toBase64());

    c->setToken(QStringLiteral("pilot"), QStringLiteral("access-1"));
    QCOMPARE(c->getAuthorizationValue(), QStringLiteral("access-1"));
    QCOMPARE(c->getLoginToken(), QStringLiteral("access-1"));
    c->setLoginToken(QStringLiteral("restored"));
    QCOMPARE(c->getAuthorizationValue(), QStringLiteral("restored"));
    c->setToken(QStringLiteral("pilot"), QString());
    QVERIFY(c->getAuthorizationValue().isEmpty());
    QCOMPARE(c->getAuthType() + c->getAuthorizationValue(), QStringLiteral(" Bearer "));
}

void TestServerConfiguration::stateValues()
{
    ServerConfiguration *c = ServerConfiguration::getInstance();
    QVERIFY(c->getSasToken().isEmpty());
    QVERIFY(c->getContainer().isEmpty());
    c->setSasToken(QStringLiteral("sv=1&sig=a"));
    c->setContainer(QStringLiteral("box"));
    c->setSasToken(QStringLiteral("sv=2&sig=b"));
    QCOMPARE(c->getSasToken(), QStringLiteral("sv=2&sig=b"));
    QCOMPARE(c->getContainer(), QStringLiteral("box"));
}

void TestServerConfiguration::pathSettersShowInNextUrl()
{
    ServerConfiguration *c = ServerConfiguration::getInstance();
    c->setPilotRequestsPath(QStringLiteral("/x/requests"));
    c->setStartRequestPath(QStringLiteral("/x/start/"));
    c->setEndRequestPath(QStringLiteral("/x/end/"));
    c->setPilotFlightAllDataPath(QStringLiteral("/x/all"));
    QCOMPARE(c->getPilotRequestsUrl(), kBase + QStringLiteral("/x/requests"));
    QCOMPARE(c->getStartRequestUrl(QStringLiteral("9")), kBase + QStringLiteral("/x/start/9"));
    QCOMPARE(c->getEndRequestUrlWithArg(QStringLiteral("9")), kBase + QStringLiteral("/x/end/9"));
    QCOMPARE(c->getPilotFlightAllDataUrl(), kBase + QStringLiteral("/x/all"));
    c->setApiHost(QStringLiteral("localhost"));
    QCOMPARE(c->getLoginUrl(), QStringLiteral("http://localhost:18443/login"));
    c->setApiHost(QStringLiteral("127.0.0.1"));
}

void TestServerConfiguration::noSecretInDebugOutput()
{
    ServerConfiguration *c = ServerConfiguration::getInstance();
    MessageCapture capture;
    c->setToken(QStringLiteral("pilot"), QStringLiteral("SECRET-TOKEN-77"));
    const QString creds = c->getServerCredentials();
    QCOMPARE(capture.messages().size(), 2);
    for (const QString &m : capture.messages()) {
        QVERIFY(!m.contains(QLatin1String("SECRET-TOKEN-77")));
        QVERIFY(!m.contains(creds));
    }
}

void TestServerConfiguration::authorizationSchemes_data()
{
    QTest::addColumn<QString>("authType");
    QTest::addColumn<QString>("afterSetToken");
    QTest::newRow("basic") << " Basic " << QString::fromLatin1(QByteArray("pilot:s3cret").toBase64());
    QTest::newRow("bare word") << "Bearer" << QString();
    QTest::newRow("lower case") << " bearer " << QString();
}

void TestServerConfiguration::authorizationSchemes()
{
    QFETCH(QString, authType);
    QFETCH(QString, afterSetToken);
    QMap<QString, QVariant> settings;
    settings.insert(QStringLiteral("authType"), authType);
    settings.insert(QStringLiteral("credential"), QStringLiteral("user:pw"));
    const QJsonObject r = runChild(settings);
    QCOMPARE(r.value("authType").toString(), authType);
    if (authType == QLatin1String(" Basic ")) {
        QCOMPARE(r.value("before").toString(), QString::fromLatin1(QByteArray("user:pw").toBase64()));
        QCOMPARE(r.value("credential").toString(), QStringLiteral("pilot:s3cret"));
    } else {
        QCOMPARE(r.value("before").toString(), QString());
        QCOMPARE(r.value("credential").toString(), QStringLiteral("user:pw")); // unchanged
    }
    QCOMPARE(r.value("after").toString(), afterSetToken);
}

void TestServerConfiguration::invalidPortFallsBack()
{
    QMap<QString, QVariant> settings;
    settings.insert(QStringLiteral("apiPort"), 70000);
    settings.insert(QStringLiteral("devServerPort"), QStringLiteral("abc"));
    const QJsonObject r = runChild(settings);
    QCOMPARE(r.value("login").toString(), QStringLiteral("https://api.talvora.example:443/login"));
    QCOMPARE(r.value("dev").toString(), QStringLiteral("http://terrain.talvora.example:4880/generate"));
}

QJsonObject TestServerConfiguration::runChild(const QMap<QString, QVariant> &settings)
{
    QTemporaryDir home;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path() + QStringLiteral("/config"));
    QProcess p;
    p.setProcessEnvironment(env);
    const QJsonObject wanted = QJsonObject::fromVariantMap(settings);
    p.start(QCoreApplication::applicationFilePath(),
            {QStringLiteral("--child"), QString::fromUtf8(QJsonDocument(wanted).toJson(QJsonDocument::Compact))});
    if (!p.waitForFinished(20000))
        return {};
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

static int childMain(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc > 2) {
        // Settings for this run, stored before the configuration is first built.
        const QVariantMap wanted = QJsonDocument::fromJson(argv[2]).object().toVariantMap();
        QSettings s(QStringLiteral("zorv"), QCoreApplication::applicationName());
        s.beginGroup(ServerConfiguration::settingsGroup);
        for (auto it = wanted.cbegin(); it != wanted.cend(); ++it)
            s.setValue(it.key(), it.value());
        s.endGroup();
        s.sync();
    }
    ServerConfiguration *c = ServerConfiguration::getInstance();
    QJsonObject r;
    r.insert("authType", c->getAuthType());
    r.insert("before", c->getAuthorizationValue());
    c->setToken(QStringLiteral("pilot"), QStringLiteral("s3cret"));
    r.insert("credential", c->getLoginToken());
    r.insert("after", c->getAuthorizationValue());
    r.insert("login", c->getLoginUrl());
    r.insert("dev", c->getDevServerUrl());
    QTextStream(stdout) << QJsonDocument(r).toJson(QJsonDocument::Compact);
    return 0;
}

int main(int argc, char **argv)
{
    if (argc > 1 && qstrcmp(argv[1], "--child") == 0)
        return childMain(argc, argv);
    QCoreApplication app(argc, argv);
    TestServerConfiguration t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_serverconfiguration.moc"
