// Putting the current plan on the cloud: the project document built from the plan's files, the
// path it is posted to, the reply handling, and nothing sent while signed out.

#include "cloud/serverconfiguration.h"
#include "cloud/talvoraaccounthandler.h"
#include "cloudfake.h"
#include "mission/selectplanbackend.h"
#include "sync/createprojectoncloudfromgcs.h"
#include "sync/readteams.h"
#include "sync/teammodehelper.h"
#include "testfiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QSignalSpy>
#include <QtTest>

// Lets an HttpReply be stored in a QVariant, which targets_data() needs to use it as the type of a
// column.
Q_DECLARE_METATYPE(HttpReply)

namespace {
const QString kCreate = QStringLiteral("/Talvora/Vantrel/createProject");
const QString kEdit = QStringLiteral("/Talvora/remoteMission/editTeamPlan");
// The length is given explicitly: 8 bytes of PNG signature, 16 of text and 3 more make 27. The
// bytes outside ASCII show that the picture goes through base64 unchanged and is never treated as
// text.
const QByteArray kPng("\x89PNG\r\n\x1a\n-snapshot-bytes-\x01\x02\xff", 27);

// Text that is not a JSON object gives an empty object, so a typing mistake in a constant below
// would not stop the test by itself.
QJsonObject object(const char *json)
{
    return QJsonDocument::fromJson(json).object();
}

QByteArray bytes(const QJsonObject &o)
{
    return QJsonDocument(o).toJson();
}

const QJsonObject kGeneral = object(R"({"projectName":"Proj","projectVersion":2})");
const QJsonObject kConfig = object(R"({"planType":1,"vehicle":"copter"})");
const QJsonObject kMission =
    object(R"({"waypoints":[{"lat":12.5,"lon":77.5,"alt":30,"speed":5,"coordType":0},
                            {"lat":12.6,"lon":77.6,"alt":35,"speed":5,"coordType":0}],"unit":0})");
// The two fences use different coordinates, 12 here and 13 in the next one, so the result shows
// which of them was sent as "dgcafence".
const QJsonObject kGeofence = object(R"({"geofence":[{"lat":12.0,"lon":77.0,"alt":50},{"lat":12.1,"lon":77.1,"alt":50},
                                                     {"lat":12.2,"lon":77.0,"alt":50}]})");
const QJsonObject kDgca = object(R"({"geofence":[{"lat":13.0,"lon":78.0,"alt":120},{"lat":13.1,"lon":78.1,"alt":120},
                                                 {"lat":13.2,"lon":78.0,"alt":120}]})");
const QJsonObject kCorridor = object(R"({"corridorWidth":25,"points":[[12.5,77.5],[12.6,77.6]]})");
const QJsonObject kStatistics = object(R"({"missionStatistics":[{"missionType":0,"missionDefaultAltitude":30}]})");

// A plan folder under the project "Proj" of the workspace; `corridor` null leaves the file out.
QString makePlan(const QString &plan, const QByteArray &corridor, bool dgca, bool snapshot)
{
    // The old folder is removed first, since several rows reuse "Plan A" and a corridor, fence or
    // picture from the row before would otherwise still be there.
    const QString dir = QStringLiteral("VantrelWorkspace/Proj/") + plan;
    QDir(dir).removeRecursively();
    QDir().mkpath(dir + "/Assets");
    writeFileBytes("VantrelWorkspace/Proj/GeneralProjectSettings.json", bytes(kGeneral));
    writeFileBytes(dir + "/planConfiguration.json", bytes(kConfig));
    writeFileBytes(dir + "/Mission.json", bytes(kMission));
    writeFileBytes(dir + "/Geofence.json", bytes(kGeofence));
    writeFileBytes(dir + "/MissionStatistics.json", bytes(kStatistics));
    // isNull() and not isEmpty(): a null array means no file at all, while a row that passes "{}"
    // wants a file with an empty object in it.
    if (!corridor.isNull())
        writeFileBytes(dir + "/Corridor.json", corridor);
    if (dgca)
        writeFileBytes(dir + "/DGCAfence.json", bytes(kDgca));
    if (snapshot)
        writeFileBytes(dir + "/Assets/planMap.png", kPng);
    // The tests hand this whole folder path to setPlanName(), not just the plan's name, and the
    // upload finds the plan's files through it.
    return dir;
}
} // namespace

// The upload object, the account handler and the plan selection are single instances that keep
// their state between rows. init() therefore signs in again, sets the token and resets the project
// flag, and each test selects its plan before calling upload().
class TestCreateProjectOnCloud : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void projectDocument_data();
    void projectDocument();
    void targets_data();
    void targets();
    void signedOutSendsNothing();

private:
    // Uploads the current plan and returns the document the cloud received.
    QJsonObject upload();

    CloudFake m_cloud;
    CreateProjectOnCloudFromGCS *m_upload = nullptr;
};

void TestCreateProjectOnCloud::initTestCase()
{
    qRegisterMetaType<QNetworkReply *>();
    QVERIFY(m_cloud.listen());
    CloudFake::pointStationAt(m_cloud.port());
    m_upload = CreateProjectOnCloudFromGCS::getInstance();
    // Beta Two is listed before Beta: the selected Beta is sent by its own id.
    TeamModeHelper::getInstance()->addNewTeam("7", "Beta Two", "false", "x.png");
    // The selected team has id 3. A lookup that accepts a team whose name merely begins with
    // "Beta" would stop at the first entry and send 7.
    TeamModeHelper::getInstance()->addNewTeam("3", "Beta", "false", "x.png");
    ReadTeams::getInstance()->setTeamName(QStringLiteral("Beta"));
}

void TestCreateProjectOnCloud::init()
{
    m_cloud.clearRoutes();
    m_cloud.clearRequests();
    m_cloud.route("POST", kCreate, HttpReply::json(201, R"({"message":"created"})"));
    m_cloud.route("POST", kEdit, HttpReply::json(200, R"({"message":"updated"})"));
    TalvoraAccountHandler::getInstance()->setTalvoraLoginStatus(true);
    ServerConfiguration::getInstance()->setLoginToken(QStringLiteral("UPLOAD-TOKEN"));
    // 0 makes the upload go to the create address, as the rows of targets_data() show; those rows
    // also leave other values behind.
    SelectPlanBackend::getInstance()->setnewProjectFlag(0);
}

QJsonObject TestCreateProjectOnCloud::upload()
{
    // The number of requests so far is the index of the next one, so this also works for a second
    // upload within one test: after one request, the new one is at index 1.
    const int before = m_cloud.requestCount();
    // The argument names a file that does not exist, and the expected document is still complete,
    // so its content comes from the selected plan.
    m_upload->readCreatedProjectData(QStringLiteral("ignored/path.json"));
    // When no request arrives in time an empty object is returned, which makes the checks of the
    // callers fail without reading past the end of the list.
    if (!m_cloud.waitForRequests(before + 1))
        return QJsonObject();
    return QJsonDocument::fromJson(m_cloud.requests().at(before).body).object();
}

void TestCreateProjectOnCloud::projectDocument_data()
{
    QTest::addColumn<QByteArray>("corridor");
    QTest::addColumn<bool>("dgca");
    QTest::addColumn<bool>("snapshot");
    QTest::addColumn<bool>("afterCorridorPlan");

    QTest::newRow("everything") << bytes(kCorridor) << true << true << false;
    QTest::newRow("no corridor file") << QByteArray() << true << true << false;
    // The file exists but holds nothing, and the document must then lack the "corridor" key just
    // as it does without the file. The array in the next row is treated alike.
    QTest::newRow("empty corridor") << QByteArray("{}") << true << true << false;
    QTest::newRow("corridor not an object") << QByteArray("[1,2]") << true << true << false;
    QTest::newRow("no DGCA fence") << bytes(kCorridor) << false << true << false;
    QTest::newRow("no snapshot") << QByteArray() << true << false << false;
    // Uploads a plan with a corridor first and then one without, to show that the upload object
    // keeps nothing from the earlier plan.
    QTest::newRow("after a plan with a corridor") << QByteArray() << false << false << true;
}

void TestCreateProjectOnCloud::projectDocument()
{
    QFETCH(QByteArray, corridor);
    QFETCH(bool, dgca);
    QFETCH(bool, snapshot);
    QFETCH(bool, afterCorridorPlan);

    if (afterCorridorPlan) {
        SelectPlanBackend::getInstance()->setPlanName(makePlan("Plan C", bytes(kCorridor), true, true));
        QVERIFY(upload().contains("corridor"));
    }
    SelectPlanBackend::getInstance()->setPlanName(makePlan("Plan A", corridor, dgca, snapshot));
    const QJsonObject sent = upload();

    // Two parts have a substitute when their file is missing: the ordinary geofence is sent again
    // as "dgcafence", and the image entry stays in place with an empty "imagebase64".
    QJsonObject expected{
        {"generalProjectSettings", kGeneral},
        {"planConfiguration", kConfig},
        {"mission", kMission},
        {"geofence", kGeofence},
        {"dgcafence", dgca ? kDgca : kGeofence},
        {"missionStatistics", kStatistics},
        {"team_id", "3"},
        {"image", QJsonObject{{"imagedata", QJsonObject{{"filename", "map.png"},
                                                        {"imagebase64", snapshot ? QString::fromLatin1(kPng.toBase64())
                                                                                 : QString()}}}}}};
    // A null array, "{}" and "[1,2]" all parse to an empty object here, so a single condition
    // covers the three rows in which the key must be left out.
    const QJsonObject corridorObject = QJsonDocument::fromJson(corridor).object();
    if (!corridorObject.isEmpty())
        expected.insert("corridor", corridorObject);
    QCOMPARE(sent, expected);
    // The body is the indented form of the document.
    QCOMPARE(m_cloud.requests().last().body, QJsonDocument(expected).toJson(QJsonDocument::Indented));
}

void TestCreateProjectOnCloud::targets_data()
{
    QTest::addColumn<int>("flag");
    QTest::addColumn<HttpReply>("reply");
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("failures");

    QTest::newRow("new project, 201") << 0 << HttpReply::json(201, "{}") << kCreate << 0;
    // Flags 1 and 2 both go to the edit address, and only 0 goes to the create address. Each
    // failing row expects exactly one resCodeRecd signal.
    QTest::newRow("team plan, 500") << 1 << HttpReply::json(500, "{}") << kEdit << 1;
    QTest::newRow("team plan, 200") << 2 << HttpReply::json(200, "{}") << kEdit << 0;
    QTest::newRow("new project, 400") << 0 << HttpReply::json(400, "{}") << kCreate << 1;
    // The status line says 200 but the body breaks off, so the reply counts as a failure although
    // the recorded code is still 200.
    QTest::newRow("new project, cut short") << 0 << HttpReply::close(HttpReply::CloseMidBody, 200, "{\"message\":\"x\"}")
                                            << kCreate << 1;
}

void TestCreateProjectOnCloud::targets()
{
    QFETCH(int, flag);
    QFETCH(HttpReply, reply);
    QFETCH(QString, path);
    QFETCH(int, failures);
    m_cloud.clearRoutes();
    // Only the expected address gets the row's reply. A post to the other one would be answered
    // with 404 and could not pass for it.
    m_cloud.setDefaultReply(HttpReply::json(404, "{}"));
    m_cloud.route("POST", path, reply);
    SelectPlanBackend::getInstance()->setnewProjectFlag(flag);
    SelectPlanBackend::getInstance()->setPlanName(makePlan("Plan T", QByteArray(), false, false));
    QSignalSpy failed(m_upload, &CreateProjectOnCloudFromGCS::resCodeRecd);

    QVERIFY(!upload().isEmpty());
    const HttpRequest request = m_cloud.requests().value(0);
    QCOMPARE(request.method, QByteArray("POST"));
    QCOMPARE(request.decodedPath(), path);
    QCOMPARE(request.header("Authorization").trimmed(), QByteArray("Bearer UPLOAD-TOKEN"));
    QCOMPARE(request.header("Content-Type"), QByteArray("application/json"));
    // A failure is waited for through its signal. A success emits none, so there the stored
    // response code is the only thing that can be waited for.
    if (failures)
        QTRY_COMPARE(failed.count(), failures);
    else
        QTRY_COMPARE(m_upload->getResponceCode(), reply.status);
    // Both values are checked again for every row, because the wait above looked at only one of
    // them.
    QCOMPARE(m_upload->getResponceCode(), reply.status);
    QCOMPARE(failed.count(), failures);
}

void TestCreateProjectOnCloud::signedOutSendsNothing()
{
    SelectPlanBackend::getInstance()->setPlanName(makePlan("Plan S", bytes(kCorridor), true, true));
    TalvoraAccountHandler::getInstance()->setTalvoraLoginStatus(false);
    QSignalSpy failed(m_upload, &CreateProjectOnCloudFromGCS::resCodeRecd);
    // Both ways into the upload are tried, the one that reads the plan's files and the one that is
    // handed a finished document; each has to stop by itself while signed out.
    m_upload->readCreatedProjectData(QString());
    m_upload->getCreatedProjectData(QJsonObject{{"team_id", "3"}});
    QCOMPARE(failed.count(), 0);

    // Barrier: once signed in, the upload is the first request the cloud sees.
    TalvoraAccountHandler::getInstance()->setTalvoraLoginStatus(true);
    m_cloud.clearRoutes();
    // A refusal is chosen on purpose: it makes the upload end with a resCodeRecd signal, which
    // gives the test something definite to wait for.
    m_cloud.route("POST", kCreate, HttpReply::json(500, "{}"));
    QVERIFY(upload().contains("corridor"));
    QTRY_COMPARE(failed.count(), 1);
    // Exactly one request in total, so neither of the two signed-out calls was sent late or kept
    // back until the sign-in.
    QCOMPARE(m_cloud.requestCount(), 1);
}

QTEST_MAIN(TestCreateProjectOnCloud)
#include "tst_createprojectoncloudfromgcs.moc"
