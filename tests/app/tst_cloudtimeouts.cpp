// Every cloud call of the pages against a cloud that accepts the request and then goes silent:
// before its answer, or half way through it. Each call is started as its page starts it, must end
// within its (shortened) time-out, the page's own failure text must say that the server did not
// answer, and nothing of the cut reply may be left on disk.

#include "app/camerapagerules.h"
#include "app/cloudpagerules.h"
#include "base/cloudrequest.h"
#include "camera/imageupload.h"
#include "cloud/dronedetailshelper.h"
#include "cloud/dronerequestsmodelhelper.h"
#include "cloud/restapihelper.h"
#include "cloud/serverconfiguration.h"
#include "cloud/talvoraaccounthandler.h"
#include "cloudfake.h"
#include "faketeamsenvironment.h"
#include "firmware/firmwareuploader.h"
#include "npnt/npntfilestore.h"
#include "sync/createprojectoncloudfromgcs.h"
#include "sync/offlineloghandler.h"
#include "sync/readteams.h"
#include "sync/synchdatahandler.h"
#include "testfiles.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QtTest>

#include <functional>

// Lets QTest::addColumn and QFETCH carry the mode as a table value. It stands outside the unnamed
// namespace and ahead of its first use in silentCloud_data, as the macro has to be at global
// scope.
Q_DECLARE_METATYPE(HttpReply::Mode)

namespace {

// Given to CloudRequest for both of its limits, and also the base of the two bounds in
// silentCloud: a call has to take at least 500 - 50 = 450 ms and its wait may last up to 500 +
// 4000 = 4500 ms.
const int kTimeoutMs = 500;
// Time-out, the answered steps before it and a loaded machine.
const int kWithinMs = kTimeoutMs + 4000;
// Names the blob store in initTestCase, the id in the sync replies and the first segment of the
// blob links. The table in silentCloud_data spells it out as "/c1/...", so both have to change
// together.
const QString kContainer = QStringLiteral("c1");
// Relative to the working directory, where the rows create and look for their files. It is part of
// the blob paths too, and the table repeats it literally.
const QString kPlan = QStringLiteral("VantrelWorkspace/Farm/North");

// The reply that goes silent: never answered, or cut off half way with the connection open.
HttpReply silent(HttpReply::Mode mode, int status = 200, const QByteArray &body = QByteArray(2000, ' '))
{
    // The status and body matter only for a stall; a held request gets neither. The default 200
    // keeps an error status from being the cause of the failure, and the 2000 blanks give the
    // reply a body that can be cut.
    return mode == HttpReply::Hold ? HttpReply::hold() : HttpReply::close(HttpReply::StallMidBody, status, body);
}

// Builds the link that a sync reply hands out for a file. For kPlan + "/Mission.json" on port 8080
// it ends in ":8080/c1/VantrelWorkspace/Farm/North/Mission.json". Container and path are filled in
// by one two-argument arg(), so a percent sign in the path is not taken for a place marker.
QString blobLink(quint16 port, const QString &path)
{
    return QStringLiteral("http://127.0.0.1:%1/%2/%3").arg(port).arg(kContainer, path);
}

} // namespace

// Runs one data-driven test over all the calls. The table gives a name, call() turns the name into
// a Call, and silentCloud() runs its four parts in a fixed order. The cloud, the helpers and the
// settings are shared by all rows, so init() and cleanup() have to bring them back to a known
// state between rows.
class TestCloudTimeouts : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void silentCloud_data();
    void silentCloud();

private:
    // One call of a page: its routes (the last one it sends goes silent), how the page starts it,
    // the signal that ends the page's wait, the text the page then shows, and what must not be on
    // disk afterwards.
    struct Call
    {
        // Runs after the paths in `absent` were removed and before the clock starts, so it is also
        // the place to write the files that a call needs.
        std::function<void(HttpReply::Mode)> routes;
        // Left empty in a default Call, which is how silentCloud recognises a name that call()
        // does not know.
        std::function<void()> start;
        // Run only after the wait has ended, because it reads status codes and counters that the
        // helpers hold by then.
        std::function<QString()> text;
        // Files or whole folders. They are removed before the call, so a leftover of an earlier
        // row cannot fail this one, and looked for again after it.
        QStringList absent;
    };
    // Only builds the parts; no request is sent until silentCloud runs `start`.
    Call call(const QString &name);
    // The page's wait ends on `signal` of `sender`.
    template <typename Sender, typename Signal>
    void endsOn(Sender *sender, Signal signal)
    {
        // The connection is remembered so that cleanup() can cut it. The senders outlive the row,
        // and a signal arriving late would otherwise end the wait of a later row. The lambda takes
        // no arguments, so it fits signals of any signature.
        m_links << connect(sender, signal, this, [this] { m_ended = true; });
    }

    CloudFake m_cloud;
    // ReadTeams keeps a pointer to this object from initTestCase on, so it is a member and not a
    // local there.
    FakeTeamsEnvironment m_teams;
    // Set by the row's end signal and cleared in init(). The sync rows do not use it; they poll
    // the handler instead.
    bool m_ended = false;
    // Holds only the connections of the current row. Those made in initTestCase are left out on
    // purpose, since they have to last for the whole run.
    QList<QMetaObject::Connection> m_links;
    // The latest text of RestApiHelper::showErrorMessageBox, which the terrain and report rows
    // return as their page text.
    QString m_lastError;
    std::unique_ptr<FirmwareUploader> m_firmware;
    // The latest status word of the firmware uploader, whichever word it was.
    QString m_firmwareStatus;
};

// Sets up what all rows share. The cloud has to listen first, because its port goes into every
// address written below.
void TestCloudTimeouts::initTestCase()
{
    QVERIFY(m_cloud.listen());
    m_cloud.enableBlobStore(kContainer);
    const QString host = QStringLiteral("127.0.0.1");
    // Points the station's addresses at the fake cloud. The schemes are plain http because the
    // fake is addressed that way, and the firmware identifier has to match the end of the route in
    // the "maker firmware" row.
    CloudFake::pointStationAt(m_cloud.port(), 0,
                              {{QStringLiteral("devServerHost"), host},
                               {QStringLiteral("devServerPort"), m_cloud.port()},
                               {QStringLiteral("manufacturerScheme"), QStringLiteral("http://")},
                               {QStringLiteral("manufacturerHost"), host},
                               {QStringLiteral("manufacturerPort"), m_cloud.port()},
                               {QStringLiteral("firmwareIdentifier"), QStringLiteral("VT-0042")},
                               {SynchDataHandler::blobSchemeKey, QStringLiteral("http://")}});
    // This host is stored with its port in a single value, unlike the separate host and port keys
    // above. sync() writes it out at once, before a helper reads it.
    QSettings s(QStringLiteral("zorv"), QCoreApplication::applicationName());
    s.setValue(QStringLiteral("NPNT/server_host"), QStringLiteral("127.0.0.1:%1").arg(m_cloud.port()));
    s.sync();
    // Has to come before the first request. Both limits get the same value, so the bounds in
    // silentCloud hold whichever of them ends the call.
    CloudRequest::setTimeouts(kTimeoutMs, kTimeoutMs);
    ReadTeams::getInstance()->setEnvironment(&m_teams);
    // Connected before any row adds its own slot to the same signal. Qt calls slots in the order
    // of connection, so the text is stored by the time endsOn() sets m_ended and the row reads it.
    connect(RestApiHelper::getInstance(), &RestApiHelper::showErrorMessageBox, this,
            [this](const QString &text) { m_lastError = text; });
    m_firmware = std::make_unique<FirmwareUploader>();
    // The same order matters here: the word is stored before the slot of the "maker firmware" row
    // compares it and ends the wait.
    connect(m_firmware.get(), &FirmwareUploader::firmwareDownloadStatus, this,
            [this](const QString &word) { m_firmwareStatus = word; });
}

// Gives each row an empty route table and request log, so that requestsTo() in silentCloud counts
// only requests of this row, and no text or status from the row before.
void TestCloudTimeouts::init()
{
    m_cloud.clearRoutes();
    m_cloud.clearRequests();
    m_ended = false;
    m_lastError.clear();
    m_firmwareStatus.clear();
    // Token and login state are set for every row, so no row depends on what an earlier sign-in
    // attempt left behind.
    ServerConfiguration::getInstance()->setLoginToken(QStringLiteral("tok-T1"));
    TalvoraAccountHandler::getInstance()->setTalvoraLoginStatus(true);
    // mkpath also succeeds when the folders are already there, so this works for the first row and
    // for all later ones.
    QVERIFY(QDir().mkpath(kPlan + QStringLiteral("/Flight_Log")));
}

void TestCloudTimeouts::cleanup()
{
    // The row's slots go first. Dropping the connections below makes open requests fail, and the
    // signals that follow should not reach this row's lambdas.
    for (const auto &link : qAsConst(m_links))
        disconnect(link);
    m_links.clear();
    // Held requests of the row go, so the next row has the connections to itself.
    m_cloud.dropConnections();
    // Replies are destroyed through the event loop, so this keeps polling until the manager has
    // none left. Without the wait, a reply of this row could still finish during the next one and
    // change the state init() has just reset.
    QTRY_COMPARE(CloudRequest::manager()->findChildren<QNetworkReply *>().size(), 0);
}

// Maps a row name to the parts of its call. The lambdas run after this method has returned, so
// they capture pointers and strings by value, and results that one lambda writes and another reads
// live in a shared_ptr.
TestCloudTimeouts::Call TestCloudTimeouts::call(const QString &name)
{
    CloudPageRules *rules = CloudPageRules::getInstance();
    CameraPageRules *camera = CameraPageRules::getInstance();
    RestApiHelper *rest = RestApiHelper::getInstance();
    const quint16 port = m_cloud.port();

    // Matches "sign-in" and "sign-in, token exchange". "account sign-in" does not start with the
    // word and has its own branch below.
    if (name.startsWith(QLatin1String("sign-in"))) {
        // The sign-in page: the login, or (after a redirect) the token exchange goes silent.
        const bool exchange = name.endsWith(QLatin1String("token exchange"));
        // Written by the slot made in `start` and read by `text`, so both hold the same int.
        auto status = std::make_shared<int>(0);
        return {[this, exchange](HttpReply::Mode mode) {
                    if (!exchange) {
                        m_cloud.route("POST", QStringLiteral("/login"), silent(mode, 200));
                        return;
                    }
                    // The login is answered in full with a redirect that carries the code C1, so
                    // the flow moves on to /token, and only that request goes silent.
                    m_cloud.route("POST", QStringLiteral("/login"),
                                  HttpReply::text(302, "Found. Redirecting to https://app.example/cb?code=C1&state=s"));
                    m_cloud.route("GET", QStringLiteral("/token"), silent(mode, 200));
                },
                [this, rest, status] {
                    // endsOn() would drop the signal's arguments, and the message needs the code.
                    // It is stored before m_ended is set, so the text never sees the initial 0 in
                    // its place.
                    m_links << connect(rest, &RestApiHelper::loginsStatusUpdate, this, [this, status](bool, int code) {
                        *status = code;
                        m_ended = true;
                    });
                    rest->getVanillaUserLogin(QStringLiteral("pilot@example.com"), QStringLiteral("pw"));
                },
                [rules, status] { return rules->signInFailureMessage(*status); },
                {QStringLiteral("VantrelLoginData.json")}};
    }
    if (name == QLatin1String("sign-up")) {
        return {[this](HttpReply::Mode mode) { m_cloud.route("POST", QStringLiteral("/signup"), silent(mode)); },
                [this, rest] {
                    // Connected before the request is started, so that even a signal sent from
                    // within the start call would be noticed. The other branches keep this order
                    // as well.
                    endsOn(rest, &RestApiHelper::accountReplyHandled);
                    rest->setSignUpData(QStringLiteral("Ana"), QStringLiteral("Ruiz"), QStringLiteral("ana@example.com"),
                                        QStringLiteral("pw"), QStringLiteral("Individual"), QString());
                },
                [rules, rest] { return rules->signUpMessage(rest->getAddCustomerStatus(), rest->getAddCustomerHttpStatus()); },
                {}};
    }
    if (name == QLatin1String("password reset")) {
        return {[this](HttpReply::Mode mode) {
                    m_cloud.route("POST", QStringLiteral("/requestPasswordResetLink"), silent(mode));
                },
                [this, rest] {
                    // The same signal ends sign-up and password reset, but each row reads its own
                    // status getters afterwards.
                    endsOn(rest, &RestApiHelper::accountReplyHandled);
                    rest->setForgotPasswordData(QStringLiteral("ana@example.com"));
                },
                [rules, rest] {
                    // Flag and HTTP status are read when the text is asked for, not when the
                    // lambda is made; at that point the request has not even been sent.
                    return rules->forgotPasswordMessage(rest->getForgotPasswordStatusFlag(), rest->getForgotPasswordHttpStatus());
                },
                {}};
    }
    if (name == QLatin1String("account sign-in")) {
        TalvoraAccountHandler *account = TalvoraAccountHandler::getInstance();
        return {[this](HttpReply::Mode mode) { m_cloud.route("POST", QStringLiteral("/login"), silent(mode)); },
                [this, account] {
                    // The route is the same /login as in the sign-in rows, but the call goes
                    // through TalvoraAccountHandler, which ends the page's wait with this signal.
                    endsOn(account, &TalvoraAccountHandler::showIncorrectLoginMessageBox);
                    account->getTalvoraUserLogin(QStringLiteral("pilot@example.com"), QStringLiteral("pw"));
                },
                [rules, account] { return rules->accountSignInFailureMessage(account->getStatusCode()); },
                {QStringLiteral("VantrelLoginData.json")}};
    }
    if (name == QLatin1String("teams")) {
        ReadTeams *teams = ReadTeams::getInstance();
        return {[this](HttpReply::Mode mode) {
                    m_cloud.route("GET", QStringLiteral("/Talvora/VantrelEnterprise/getAllUserDetails"), silent(mode));
                },
                [this, teams] {
                    // The status code is read back from ReadTeams after this signal, so its
                    // arguments are not needed.
                    endsOn(teams, &ReadTeams::resResCode);
                    teams->callApi();
                },
                [rules, teams] { return rules->teamsFailureMessage(teams->getResponceCode()); },
                {}};
    }
    SynchDataHandler *sync = SynchDataHandler::getInstance();
    // Shared by the three sync rows. It connects nothing, because silentCloud waits for
    // isSyncInProgress() to turn false for names that begin with "sync".
    const auto syncStart = [sync] { sync->synchStart(); };
    // Reads the response code when called, after the sync has ended, so one lambda serves all
    // three rows.
    const auto syncText = [rules, sync] { return rules->syncOutcomeMessage(false, false, sync->getResponseCode()); };
    const QJsonObject storage{{"id", kContainer}, {"st", "sv=2015-02-21&sig=s1"}};
    if (name == QLatin1String("sync")) {
        // The first request of a sync is the silent one here, so neither of the two list files may
        // appear.
        return {[this](HttpReply::Mode mode) { m_cloud.route("POST", QStringLiteral("/ostrelCloud/projectSync"), silent(mode)); },
                syncStart, syncText,
                {QStringLiteral("serverWorkspaceMetaData.json"), QStringLiteral("uploadAckFileList.json")}};
    }
    if (name == QLatin1String("sync, blob download")) {
        const QString file = kPlan + QStringLiteral("/Mission.json");
        // A complete projectSync answer with a single entry to download and nothing to upload or
        // delete. The sync therefore goes on to exactly one blob request, the one that is silent.
        const QJsonObject reply{{"storage_details", QJsonArray{storage}},
                                {"upSync", QJsonArray()},
                                {"downSync", QJsonArray{QJsonObject{{"cloud_link", blobLink(port, file)},
                                                                    {"modified", "Sun, 20 December 2026 09:30:00 GMT"},
                                                                    {"deleted", 0}}}},
                                {"toDelete", QJsonArray()}};
        return {[this, reply, file](HttpReply::Mode mode) {
                    m_cloud.route("POST", QStringLiteral("/ostrelCloud/projectSync"),
                                  HttpReply::json(200, QJsonDocument(reply).toJson()));
                    // Adds up to "/c1/VantrelWorkspace/Farm/North/Mission.json", the path in the
                    // table. In the stall case some of the 4000 bytes may have arrived, and they
                    // must not end up as Mission.json, which is why that file is in `absent`.
                    m_cloud.route("GET", QLatin1Char('/') + kContainer + QLatin1Char('/') + file,
                                  silent(mode, 200, QByteArray(4000, 'm')));
                },
                syncStart, syncText, {file, QStringLiteral("uploadAckFileList.json")}};
    }
    if (name == QLatin1String("sync, blob upload")) {
        const QString file = kPlan + QStringLiteral("/Geofence.json");
        // The mirror image of the download reply: one entry in upSync and the other lists empty.
        // The local path begins with "./" while the link is built from the bare path.
        const QJsonObject reply{{"storage_details", QJsonArray{storage}},
                                {"upSync", QJsonArray{QJsonObject{{"path", QStringLiteral("./") + file},
                                                                  {"cloud_link", blobLink(port, file)},
                                                                  {"deleted", 0}}}},
                                {"downSync", QJsonArray()},
                                {"toDelete", QJsonArray()}};
        return {[this, reply, file](HttpReply::Mode mode) {
                    // The sync needs a local file to send. It is written here, once the old files
                    // have been removed and before the call starts.
                    QVERIFY(writeFileMakingFolders(file, "{}"));
                    m_cloud.route("POST", QStringLiteral("/ostrelCloud/projectSync"),
                                  HttpReply::json(200, QJsonDocument(reply).toJson()));
                    // Only the PUT goes silent. As the upload was never confirmed, no
                    // uploadAckFileList.json may be written.
                    m_cloud.route("PUT", QLatin1Char('/') + kContainer + QLatin1Char('/') + file, silent(mode, 201));
                },
                syncStart, syncText, {QStringLiteral("uploadAckFileList.json")}};
    }
    if (name == QLatin1String("plan upload")) {
        CreateProjectOnCloudFromGCS *upload = CreateProjectOnCloudFromGCS::getInstance();
        // The wildcard takes every POST, so the upload meets silence whatever path it adds.
        return {[this](HttpReply::Mode mode) { m_cloud.route("POST", QStringLiteral("/*"), silent(mode)); },
                [this, upload] {
                    endsOn(upload, &CreateProjectOnCloudFromGCS::resCodeRecd);
                    upload->getCreatedProjectData(QJsonObject{{"team_id", ""}});
                },
                [rules, upload] { return rules->planUploadFailureMessage(upload->getResponceCode()); },
                {}};
    }
    if (name == QLatin1String("offline logs")) {
        OfflineLogHandler *logs = OfflineLogHandler::getInstance();
        // The prefix "offline_" marks a log still to be sent. The row checks both names: this one
        // must still exist, and "teledata_u1.csv" must not. If this file is gone, `text` returns a
        // sentence without the time-out wording, so the text check fails and shows why.
        const QString offline = kPlan + QStringLiteral("/Flight_Log/offline_teledata_u1.csv");
        return {[this, offline](HttpReply::Mode mode) {
                    // A header and one data line, written anew for each row so that there is a log
                    // to send.
                    QVERIFY(writeFileMakingFolders(offline, "alt,bat\n1,2\n"));
                    m_cloud.route("POST", QStringLiteral("/Talvora/addOfflineLogs"), silent(mode));
                },
                [this, logs] {
                    endsOn(logs, &OfflineLogHandler::runFinished);
                    logs->uploadOfflineLogFile(QString());
                },
                [logs, offline] {
                    // The log keeps its offline name for the next run.
                    return QFileInfo::exists(offline) ? logs->lastRunProblem() : QStringLiteral("offline log renamed");
                },
                {kPlan + QStringLiteral("/Flight_Log/teledata_u1.csv")}};
    }
    if (name == QLatin1String("drone registration")) {
        DroneDetailsHelper *drones = DroneDetailsHelper::getInstance();
        return {[this](HttpReply::Mode mode) { m_cloud.route("POST", QStringLiteral("/Talvora/drone/registration"), silent(mode)); },
                [this, drones] {
                    // The message is built from two getters after this signal; droneDetails.zorv
                    // must not exist, since the registration was never confirmed.
                    endsOn(drones, &DroneDetailsHelper::resReceived);
                    drones->callDroneRegAPI(QStringLiteral("VT-9"), QStringLiteral("Kite"));
                },
                [rules, drones] { return rules->droneRegistrationMessage(drones->getRespoceCode(), drones->getResCodeString()); },
                {QStringLiteral("droneDetails.zorv")}};
    }
    if (name == QLatin1String("drone requests")) {
        DroneRequestsmodelHelper *requests = DroneRequestsmodelHelper::getInstance();
        // Keeps the text of the signal for the message, which combines it with the status of the
        // last reply.
        auto outcome = std::make_shared<QString>();
        return {[this](HttpReply::Mode mode) { m_cloud.route("GET", QStringLiteral("/Talvora/Wingorder/pilot/requests"), silent(mode)); },
                [this, requests, outcome] {
                    m_links << connect(requests, &DroneRequestsmodelHelper::droneRequestsStatus, this,
                                       [this, outcome](const QString &text) {
                                           *outcome = text;
                                           m_ended = true;
                                       });
                    requests->getRequestList();
                },
                [rules, requests, outcome] {
                    return rules->droneRequestMessage(*outcome, 0, requests->getLastReplyStatus());
                },
                {}};
    }
    ImageUpload *images = ImageUpload::getInstance();
    const QString folder = QDir::current().absoluteFilePath(QStringLiteral("images"));
    // Shared by "image set" and "image upload"; the routes alone decide which of the two requests
    // goes silent.
    const auto imagesStart = [this, images, folder] {
        QVERIFY(writeFileMakingFolders(folder + QStringLiteral("/a.jpg"), QByteArray(3000, 'j')));
        // Either signal ends the wait: the first if creating the collection fails, the second once
        // the image run is over. With both connected, one start lambda fits both rows.
        endsOn(images, &ImageUpload::collectionFailed);
        endsOn(images, &ImageUpload::uploadFinished);
        QCOMPARE(images->startUpload(QStringLiteral("Farm"), QStringLiteral("North"), QStringLiteral("Set"), folder),
                 QString());
    };
    if (name == QLatin1String("image set")) {
        return {[this](HttpReply::Mode mode) {
                    m_cloud.route("POST", QStringLiteral("/Talvora/Pelmora/addImageCollection"), silent(mode));
                },
                imagesStart, [images] { return images->getCollectionError(); }, {}};
    }
    if (name == QLatin1String("image upload")) {
        return {[this](HttpReply::Mode mode) {
                    // Creating the collection succeeds with the id "col-1", which then forms the
                    // end of the upload path on the next route.
                    m_cloud.route("POST", QStringLiteral("/Talvora/Pelmora/addImageCollection"),
                                  HttpReply::json(200, R"({"collection":{"id":"col-1"}})"));
                    m_cloud.route("POST", QStringLiteral("/Talvora/Pelmora/image/upload/col-1"), silent(mode));
                },
                imagesStart,
                [camera, images] {
                    // The images that timed out are counted apart from the failed ones, and the
                    // summary needs that count to say that the server did not answer.
                    return camera->imageUploadSummary(images->getTotalImages(), images->failedCount(),
                                                      images->timedOutCount(), images->wasCancelled());
                },
                {}};
    }
    if (name == QLatin1String("HD video")) {
        TalvoraAccountHandler *account = TalvoraAccountHandler::getInstance();
        return {[this](HttpReply::Mode mode) {
                    // The upload reads a real file, so 50000 bytes are written before the source
                    // below names it.
                    QVERIFY(writeFileMakingFolders(QStringLiteral("video.mp4"), QByteArray(50000, 'v')));
                    // Replaces the place the handler takes its video from. The setter is static,
                    // and the source stays set after the row.
                    TalvoraAccountHandler::setVideoUploadSource([] {
                        return TalvoraAccountHandler::VideoUpload{QStringLiteral("video.mp4"), QStringLiteral("F1"),
                                                                  QStringLiteral("K1")};
                    });
                    m_cloud.route("POST", QStringLiteral("/Talvora/Streams/uploadVideo/*"), silent(mode));
                },
                [this, account] {
                    endsOn(account, &TalvoraAccountHandler::fileUpload);
                    account->uploadHDVideo();
                },
                [camera, account] { return camera->videoUploadMessage(account->getLastUploadStatus()); },
                {}};
    }
    // Here the whole "Terrain" folder must be missing afterwards, as nothing was generated. An
    // earlier run may have left it behind, so silentCloud has to be able to remove folders as well
    // as files.
    if (name == QLatin1String("terrain generation")) {
        return {[this](HttpReply::Mode mode) { m_cloud.route("POST", QStringLiteral("/generate"), silent(mode)); },
                [this, rest] {
                    endsOn(rest, &RestApiHelper::showErrorMessageBox);
                    rest->generateTerrainData(28.6f, 77.2f, 2);
                },
                [this] { return m_lastError; },
                {QStringLiteral("Terrain")}};
    }
    if (name == QLatin1String("terrain download")) {
        return {[this](HttpReply::Mode mode) {
                    // The answer to /generate is the path of the archive as plain text, and the
                    // download then asks for that path.
                    m_cloud.route("POST", QStringLiteral("/generate"), HttpReply::text(200, "/terrain/T1.zip"));
                    m_cloud.route("GET", QStringLiteral("/terrain/T1.zip"), silent(mode, 200, QByteArray(6000, 'z')));
                },
                [this, rest] {
                    // m_lastError already holds the text when this slot runs, thanks to the
                    // connection made in initTestCase.
                    endsOn(rest, &RestApiHelper::showErrorMessageBox);
                    rest->generateTerrainData(28.6f, 77.2f, 2);
                },
                [this] { return m_lastError; },
                {QStringLiteral("Terrain/T1.zip"), QStringLiteral("Terrain/T1")}};
    }
    if (name == QLatin1String("maker firmware")) {
        // The firmware link points back at the fake cloud, so the second request of the download
        // lands there too.
        const QString file = QStringLiteral("http://127.0.0.1:%1/f/arducopter.apj").arg(port);
        const QByteArray info =
            QJsonDocument(QJsonObject{{"activeFirmware", QJsonObject{{"url", file}, {"build", "Copter-4.5.7"}}},
                                      {"firmwares", QJsonArray()}})
                .toJson();
        return {[this, info](HttpReply::Mode mode) {
                    // Ends in the firmware identifier stored by initTestCase; changing one without
                    // the other leaves the first request without a route.
                    m_cloud.route("GET", QStringLiteral("/Talvora/NPNT/Manufacturer/firmwares/firmware/v2/VT-0042"),
                                  HttpReply::json(200, info));
                    m_cloud.route("GET", QStringLiteral("/f/arducopter.apj"), silent(mode, 200, QByteArray(8000, 'f')));
                },
                [this] {
                    // The signal reports progress by words, and only this one means that the
                    // download has failed. Other words are kept in m_firmwareStatus but do not end
                    // the wait.
                    m_links << connect(m_firmware.get(), &FirmwareUploader::firmwareDownloadStatus, this,
                                       [this](const QString &word) {
                                           if (word == QLatin1String("FirmwareFileNotFound"))
                                               m_ended = true;
                                       });
                    m_firmware->downloadLatestFirmwareInfo(QStringLiteral("CubeOrange"));
                },
                // The upgrade dialog tells the download failed; the log line says why.
                [this] {
                    return m_firmwareStatus == QLatin1String("FirmwareFileNotFound") ? CloudRequest::timedOutText
                                                                                    : m_firmwareStatus;
                },
                {FirmwareUploader::downloadedFirmwareName}};
    }
    if (name == QLatin1String("artefact report")) {
        return {[this](HttpReply::Mode mode) { m_cloud.route("GET", QStringLiteral("/api/report/T1"), silent(mode)); },
                [this, rest] {
                    // Folder and test id are set before the request because they decide the path
                    // asked for, "/api/report/T1", and the place of the file, "NPNT/T1.pdf" below
                    // the plan.
                    NpntFileStore::getInstance()->setNpntFolder(kPlan);
                    rest->libnpntHandler.testId = QStringLiteral("T1");
                    endsOn(rest, &RestApiHelper::showErrorMessageBox);
                    rest->downloadReportPDF();
                },
                [this] { return m_lastError; },
                {kPlan + QStringLiteral("/NPNT/T1.pdf")}};
    }
    // An unknown name gives a Call without functions, which silentCloud reports by name.
    return {};
}

void TestCloudTimeouts::silentCloud_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<HttpReply::Mode>("mode");
    // The request that goes unanswered, reached after the ones the call has answered.
    QTest::addColumn<QString>("silentPath");
    // The first string has to be one that call() compares with, the second the path of the request
    // that goes silent. A new call needs an entry here and a branch there.
    const QList<QPair<QString, QString>> calls{
        {"sign-in", "/login"},
        {"sign-in, token exchange", "/token"},
        {"sign-up", "/signup"},
        {"password reset", "/requestPasswordResetLink"},
        {"account sign-in", "/login"},
        {"teams", "/Talvora/VantrelEnterprise/getAllUserDetails"},
        {"sync", "/ostrelCloud/projectSync"},
        {"sync, blob download", "/c1/VantrelWorkspace/Farm/North/Mission.json"},
        {"sync, blob upload", "/c1/VantrelWorkspace/Farm/North/Geofence.json"},
        {"plan upload", "/Talvora/"},
        {"offline logs", "/Talvora/addOfflineLogs"},
        {"drone registration", "/Talvora/drone/registration"},
        {"drone requests", "/Talvora/Wingorder/pilot/requests"},
        {"image set", "/Talvora/Pelmora/addImageCollection"},
        {"image upload", "/Talvora/Pelmora/image/upload/col-1"},
        {"HD video", "/Talvora/Streams/uploadVideo/"},
        {"terrain generation", "/generate"},
        {"terrain download", "/terrain/T1.zip"},
        {"maker firmware", "/f/arducopter.apj"},
        {"artefact report", "/api/report/T1"},
    };
    for (const auto &c : calls) {
        // Two rows for each entry, for example "teams, no answer" and "teams, stalls mid-body".
        // The 20 entries make 40 rows.
        QTest::newRow(qPrintable(c.first + QStringLiteral(", no answer"))) << c.first << HttpReply::Hold << c.second;
        QTest::newRow(qPrintable(c.first + QStringLiteral(", stalls mid-body")))
            << c.first << HttpReply::StallMidBody << c.second;
    }
}

// Builds the call, removes old files, sets the routes, starts the call and waits. It then checks
// time, request, text and disk, in that order, so an early end is reported as such and not as a
// wrong text.
void TestCloudTimeouts::silentCloud()
{
    QFETCH(QString, name);
    QFETCH(HttpReply::Mode, mode);
    QFETCH(QString, silentPath);
    const Call c = call(name);
    // Fails on a table name without a branch in call(), instead of calling an empty function.
    QVERIFY2(c.start, qPrintable(name));
    // A path that does not exist passes at once. Otherwise QFile::remove deals with a file, and
    // when that fails, as it does for a folder such as "Terrain", removeRecursively is tried.
    for (const QString &path : c.absent)
        QVERIFY2(!QFileInfo::exists(path) || QFile::remove(path) || QDir(path).removeRecursively(), qPrintable(path));
    // After the removal, because some routes write the files their call is going to send.
    c.routes(mode);

    QElapsedTimer clock;
    // Started before the call, so that work done inside `start` counts as well.
    clock.start();
    c.start();
    // Covers the three sync names. If a sync did not start at all, this wait would be over at
    // once, and the minimum time below would fail the row.
    if (name.startsWith(QLatin1String("sync")))
        QTRY_VERIFY_WITH_TIMEOUT(!SynchDataHandler::getInstance()->isSyncInProgress(), kWithinMs);
    else
        QTRY_VERIFY_WITH_TIMEOUT(m_ended, kWithinMs);
    const qint64 took = clock.elapsed();
    // An end before 450 ms means that something other than the silence stopped the call. The 50 ms
    // allow for timers that fire a little early.
    QVERIFY2(took >= kTimeoutMs - 50, qPrintable(QString::number(took)));

    // Proves that the steps before were answered and the intended request was really sent; a
    // failure in an earlier step would otherwise look like the one wanted.
    QVERIFY2(!m_cloud.requestsTo(silentPath).isEmpty(), qPrintable(silentPath + QStringLiteral(" not reached")));
    const QString text = c.text();
    // The pages word their messages differently, so only the shared time-out wording is looked for
    // within the text.
    QVERIFY2(text.contains(CloudRequest::timedOutText), qPrintable(text));
    for (const QString &path : c.absent)
        QVERIFY2(!QFileInfo::exists(path), qPrintable(path + QStringLiteral(" is on disk")));
}

// A core application is enough, as no window is opened. It provides the event loop for the
// requests and the application name used for the settings.
QTEST_GUILESS_MAIN(TestCloudTimeouts)
#include "tst_cloudtimeouts.moc"
