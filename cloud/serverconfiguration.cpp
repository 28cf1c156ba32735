/*
 * Holds the cloud settings in one shared object and turns them into complete request URLs and
 * authorization values. The constructor reads the settings once; after that the setters change
 * memory only, and nothing here writes a value back. The API URL builders percent-encode their
 * arguments and pass a path to api(), which puts the current scheme, host and port in front, while
 * the web socket, streaming, firmware and terrain addresses are built apart from that host.
 * Members that have a setter here are read and written under m_mutex; the others keep their
 * constructor values and are mostly read without it.
 */
#include "cloud/serverconfiguration.h"

#include <QCoreApplication>
#include <QDebug>
#include <QMutexLocker>
#include <QSettings>
#include <QUrl>

// Built during static initialisation, so the first getInstance() call must not come from another
// unit's static initialiser, which could run before this string exists.
const QString ServerConfiguration::settingsGroup = QStringLiteral("ServerConfiguration");

namespace {
// The fallback stands in only for an absent key. A key that is present but empty gives an empty
// string, so an emptied scheme or host goes into the URLs as it is.
QString textSetting(const QSettings &s, const char *key, const QString &fallback)
{
    return s.value(QLatin1String(key), fallback).toString();
}

// Accepts 1 to 65535 and falls back on anything else: "8443" gives 8443, while "0", "70000" and
// "abc" are logged and give the fallback. The range is checked on the wider uint, because
// narrowing first would turn 70000 into 4464.
quint16 portSetting(const QSettings &s, const char *key, quint16 fallback)
{
    bool ok = false;
    const uint v = s.value(QLatin1String(key), fallback).toUInt(&ok);
    if (!ok || v == 0 || v > 65535) {
        qDebug() << "ServerConfiguration: ignoring invalid port setting" << key;
        return fallback;
    }
    return quint16(v);
}
} // namespace

// The first call creates the object and so reads the settings; the language makes that creation
// thread-safe. The object is not deleted here, so the pointer stays usable while other statics are
// torn down.
ServerConfiguration *ServerConfiguration::getInstance()
{
    static ServerConfiguration *instance = new ServerConfiguration();
    return instance;
}

ServerConfiguration::ServerConfiguration()
{
    // The application name selects the settings store, so it has to be set before the first
    // getInstance() call; a later change is not noticed.
    QSettings s(QStringLiteral("zorv"), QCoreApplication::applicationName());
    s.beginGroup(settingsGroup);

    m_scheme = textSetting(s, "scheme", QStringLiteral("https://"));
    m_apiHost = textSetting(s, "apiHost", QStringLiteral("api.talvora.example"));
    m_streamingBaseUrl = textSetting(s, "streamingScheme", QStringLiteral("rtmp://"))
                         + textSetting(s, "streamingHost", QStringLiteral("stream.talvora.example"))
                         + QStringLiteral("/LiveApp/");
    m_apiPort = portSetting(s, "apiPort", 443);
    // Joined once here, so setApiHost() does not move the web socket. The text ends in '?' because
    // getLiveTrackingSocketUrl() appends "topics=" directly to it.
    m_webSocketUrl = textSetting(s, "webSocketScheme", QStringLiteral("wss://"))
                     + textSetting(s, "messagingHost", QStringLiteral("messaging.talvora.example"))
                     + QLatin1Char(':') + QString::number(portSetting(s, "messagingPort", 7443))
                     + QStringLiteral("/?server=prod?type=sender?");
    // One member holds two kinds of value: the token itself under " Bearer ", or plain user:secret
    // text under " Basic ", which is Base64-encoded only when it is read.
    m_credential = textSetting(s, "credential", QStringLiteral("brisk:c7e2a04b-9f6d-4b18-a3e5-82d0f61c9b47"));
    m_clientName = textSetting(s, "clientName", QStringLiteral("IAMOstrel"));
    m_serverCredentials = textSetting(s, "serverCredentials", QStringLiteral("Kestrin:wv5q1837"));
    m_loginClientKey = textSetting(s, "loginClientKey", QStringLiteral("0c6d2b9a-84e1-4f37-a5d0-6b92e8c1f4a7"));
    m_passwordResetClientKey =
        textSetting(s, "passwordResetClientKey", QStringLiteral("4a0e7c15-d3b8-4962-8e1f-a5c3907b2d6e"));
    m_signUpClientKey = textSetting(s, "signUpClientKey", QStringLiteral("9f3c6e2a-1b7d-4085-b4e9-d20a5c8f7136"));
    // The surrounding spaces are part of the value: getAuthorizationValue() and setToken() compare
    // the whole text, and authorizationHeader() relies on the trailing space to separate type and
    // credential.
    m_authType = textSetting(s, "authType", QStringLiteral(" Bearer "));
    // An absent key gives 2, but a stored text that is not a number gives 0, since the result of
    // the conversion is not checked.
    m_serverType = s.value(QStringLiteral("serverType"), 2).toInt();
    // Must be assigned before m_manufacturerFirmwareUrl below, which copies it; a later change to
    // the base would not reach that URL.
    m_manufacturerServerBase = textSetting(s, "manufacturerScheme", QStringLiteral("http://"))
                               + textSetting(s, "manufacturerHost", QStringLiteral("firmware.talvora.example"))
                               + QLatin1Char(':') + QString::number(portSetting(s, "manufacturerPort", 5002));
    m_pilotFlightAllDataPath = QStringLiteral("/Talvora/Wingorder/pilot/flight/alldata");
    m_manufacturerFirmwareUrl = m_manufacturerServerBase
                                + QStringLiteral("/Talvora/NPNT/Manufacturer/firmwares/firmware/v2/");

    m_projectsPath = QStringLiteral("/Talvora/Pelmora/projects/");
    m_plansPath = QStringLiteral("/Talvora/Pelmora/plans/");
    m_imageCollectionsPath = QStringLiteral("/Talvora/Pelmora/imageCollections/");
    m_addImageCollectionPath = QStringLiteral("/Talvora/Pelmora/addImageCollection");
    m_imageUploadPath = QStringLiteral("/Talvora/Pelmora/image/upload/");
    m_gcsTrackPath = QStringLiteral("/Talvora/gcstrack/");
    m_allUserDetailsPath = QStringLiteral("/Talvora/VantrelEnterprise/getAllUserDetails");
    m_droneRegistrationPath = QStringLiteral("/Talvora/drone/registration");
    m_newUuidPath = QStringLiteral("/fmr/uuid");
    m_assignUuidPath = QStringLiteral("/fmr/drones");
    m_droneDataPath = QStringLiteral("/fmr/drones");
    m_dronesOwnedByPath = QStringLiteral("/fmr/drones/ownedBy");
    m_signPubKeyPath = QStringLiteral("/fmr/drones/signPubKey");
    m_loginPath = QStringLiteral("/login");
    m_sendOtpPath = QStringLiteral("/sendOTP");
    m_verifyOtpPath = QStringLiteral("/verifyOTP");
    m_checkOwnershipPath = QStringLiteral("/checkOwnership");
    m_tokenPath = QStringLiteral("/token");
    m_signupPath = QStringLiteral("/signup");
    m_uploadAckPath = QStringLiteral("/ostrelCloud/uploadAck");
    m_projectSyncPath = QStringLiteral("/ostrelCloud/projectSync");
    m_passwordResetPath = QStringLiteral("/requestPasswordResetLink");
    m_newTopicPath = QStringLiteral("/newTopic");
    m_topicsPath = QStringLiteral("/topics");
    m_mePath = QStringLiteral("/me");
    m_updatePasswordPath = QStringLiteral("/updatePassword");
    m_streamKeyPath = QStringLiteral("/getStreamKey");
    m_checkDroneRegistrationPath = QStringLiteral("/Talvora/CheckDroneRegistration");
    m_generatePath = QStringLiteral("/generate");
    // Stored without a leading slash, as are the editTeamPlan and createNewGCSSession paths. Their
    // getters add it, so adding one here as well would double it.
    m_createProjectPath = QStringLiteral("Talvora/Vantrel/createProject");
    m_editTeamPlanPath = QStringLiteral("Talvora/remoteMission/editTeamPlan");
    m_viewerMinutesPath = QStringLiteral("/Talvora/user/viewerMinutes");
    m_createNewGcsSessionPath = QStringLiteral("Talvora/Vantrel/createNewGCSSession");
    m_endStreamPath = QStringLiteral("/endStream");
    m_registrationPath = QStringLiteral("/Talvora/drone/registration");
    m_addOfflineLogsPath = QStringLiteral("/Talvora/addOfflineLogs");
    m_pilotRequestsPath = QStringLiteral("/Talvora/Wingorder/pilot/requests");
    // The start and end paths finish with a slash because the request id is appended directly to
    // them.
    m_startRequestPath = QStringLiteral("/Talvora/Wingorder/pilot/startRequest/");
    m_endRequestPath = QStringLiteral("/Talvora/Wingorder/pilot/endRequest/");

    m_devServerScheme = textSetting(s, "devServerScheme", QStringLiteral("http://"));
    m_devServerHost = textSetting(s, "devServerHost", QStringLiteral("terrain.talvora.example"));
    m_devServerPort = portSetting(s, "devServerPort", 4880);
    // While this is false, generateTerrainData() passes the authorization value only when the
    // terrain URL is https. With both defaults, http and false, it passes an empty one.
    m_devServerTokenOverHttp = s.value(QStringLiteral("devServerTokenOverHttp"), false).toBool();
    m_firmwareIdentifier = textSetting(s, "firmwareIdentifier", QString());
    s.endGroup();
}

// Encodes one path segment or query value, not a whole path, because '/' is escaped too: "a/b c"
// becomes "a%2Fb%20c". Text that is encoded already would be encoded twice, "%20" becoming
// "%2520". The result is pure ASCII, so the Latin-1 conversion loses nothing.
QString ServerConfiguration::enc(const QString &value)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

QString ServerConfiguration::apiBase() const
{
    return m_scheme + m_apiHost + QLatin1Char(':') + QString::number(m_apiPort);
}

// The member comes in by reference, so the copy is made here while the lock is held, and the
// caller gets a string of its own that a later setter cannot change. Passing a copy of the member
// would move the read outside the lock.
QString ServerConfiguration::locked(const QString &member) const
{
    QMutexLocker lock(&m_mutex);
    return member;
}

void ServerConfiguration::setLocked(QString &member, const QString &value)
{
    QMutexLocker lock(&m_mutex);
    member = value;
}

// Nothing is inserted between port and path, so the path must start with '/' and have its variable
// parts encoded. Host and path are joined under one lock, so a concurrent setApiHost() gives a URL
// with either the old or the new host.
QString ServerConfiguration::api(const QString &path) const
{
    QMutexLocker lock(&m_mutex);
    return apiBase() + path;
}

// ---- Plain values ----

QString ServerConfiguration::getApiHost() const
{
    return locked(m_apiHost);
}

// Applies to API URLs built from now on; strings already handed out keep the old host. Only the
// bare host belongs here, since the port is appended: "host:8080" would give "host:8080:443".
void ServerConfiguration::setApiHost(const QString &host)
{
    setLocked(m_apiHost, host);
}

// This getter and those down to getAuthType() read without the mutex because no method here writes
// their members after the constructor. Adding a setter for one of them means locking both sides.
int ServerConfiguration::getServerType() const
{
    return m_serverType;
}

QString ServerConfiguration::getWebSocketUrl() const
{
    return m_webSocketUrl;
}

// Topic and token are encoded one by one, so separators inside them cannot split the address:
// topic "a/b" and token "x+y" give "topics=a%2Fb?token=x%2By" after the fixed prefix.
QString ServerConfiguration::getLiveTrackingSocketUrl(const QString &topic, const QString &token) const
{
    return m_webSocketUrl + QStringLiteral("topics=") + enc(topic) + QStringLiteral("?token=") + enc(token);
}

QString ServerConfiguration::getStreamingBaseUrl() const
{
    return m_streamingBaseUrl;
}

QString ServerConfiguration::getClientName() const
{
    return m_clientName;
}

QString ServerConfiguration::getServerCredentials() const
{
    qDebug() << " serverCredentials ";
    return m_serverCredentials;
}

QString ServerConfiguration::getLoginClientKey() const
{
    return m_loginClientKey;
}

QString ServerConfiguration::getPasswordResetClientKey() const
{
    return m_passwordResetClientKey;
}

QString ServerConfiguration::getSignUpClientKey() const
{
    return m_signUpClientKey;
}

QString ServerConfiguration::getAuthType() const
{
    return m_authType;
}

// Gives the credential in the form its type needs: the raw token for " Bearer ", the Base64 text
// for " Basic ". For a type that matches neither it is empty, and the header then carries the type
// text alone.
QString ServerConfiguration::getAuthorizationValue() const
{
    if (m_authType == QLatin1String(" Bearer "))
        return getLoginToken();
    if (m_authType == QLatin1String(" Basic "))
        return QString::fromLatin1(getBase64Credentials());
    return QString();
}

QByteArray ServerConfiguration::authorizationHeader() const
{
    return authorizationHeader(getAuthorizationValue());
}

// Puts the configured type before the given credential without converting it, so under " Basic "
// the caller must pass text that is Base64 already.
QByteArray ServerConfiguration::authorizationHeader(const QString &credential) const
{
    return (getAuthType() + credential).toLocal8Bit();
}

// Always uses the Basic type, whatever type is configured, and does the encoding itself: "a:b"
// gives " Basic YTpi". Passing encoded text would encode it twice.
QByteArray ServerConfiguration::basicAuthorization(const QString &credentials)
{
    return QByteArrayLiteral(" Basic ") + credentials.toLocal8Bit().toBase64();
}

// The header is computed at the time of the call, so a request made before setToken() or
// setLoginToken() keeps the earlier credential. It is added whatever host the URL names.
QNetworkRequest ServerConfiguration::cloudRequest(const QString &url, CloudRequest::Kind kind) const
{
    return CloudRequest::request(QUrl(url, QUrl::TolerantMode), authorizationHeader(), kind);
}

// Takes the mutex itself and reads m_credential directly instead of through locked(), which would
// lock a second time.
QByteArray ServerConfiguration::getBase64Credentials() const
{
    QMutexLocker lock(&m_mutex);
    return m_credential.toLocal8Bit().toBase64();
}

// Stores the secret in the shape the configured type reads back: alone for " Bearer ", where the
// user is ignored, or as user:secret for " Basic ". With another type the stored credential stays
// unchanged. The log line carries a label only, not the values.
void ServerConfiguration::setToken(const QString &user, const QString &secret)
{
    qDebug() << "setToken :";
    QMutexLocker lock(&m_mutex);
    if (m_authType == QLatin1String(" Bearer "))
        m_credential = secret;
    else if (m_authType == QLatin1String(" Basic "))
        m_credential = user + QLatin1Char(':') + secret;
}

QString ServerConfiguration::getLoginToken() const
{
    return locked(m_credential);
}

// Replaces the same member as setToken() but does not look at the type. Under " Basic " the text
// must therefore be the whole user:secret pair, because getBase64Credentials() encodes it as it
// stands.
void ServerConfiguration::setLoginToken(const QString &token)
{
    setLocked(m_credential, token);
}

QString ServerConfiguration::getSasToken() const
{
    return locked(m_sasToken);
}

void ServerConfiguration::setSasToken(const QString &sasToken)
{
    setLocked(m_sasToken, sasToken);
}

QString ServerConfiguration::getContainer() const
{
    return locked(m_container);
}

void ServerConfiguration::setContainer(const QString &container)
{
    setLocked(m_container, container);
}

// The path is used as given, so it needs its leading slash; the next getPilotRequestsUrl() call
// picks it up.
void ServerConfiguration::setPilotRequestsPath(const QString &path)
{
    setLocked(m_pilotRequestsPath, path);
}

// Needs a slash at both ends, because the id is joined directly: "/start/" with id 7 gives
// "/start/7", while "/start" would give "/start7".
void ServerConfiguration::setStartRequestPath(const QString &path)
{
    setLocked(m_startRequestPath, path);
}

void ServerConfiguration::setEndRequestPath(const QString &path)
{
    setLocked(m_endRequestPath, path);
}

void ServerConfiguration::setPilotFlightAllDataPath(const QString &path)
{
    setLocked(m_pilotFlightAllDataPath, path);
}

QString ServerConfiguration::getFirmwareIdentifier() const
{
    return locked(m_firmwareIdentifier);
}

void ServerConfiguration::setFirmwareIdentifier(const QString &identifier)
{
    setLocked(m_firmwareIdentifier, identifier);
}

// ---- URL builders ----

QString ServerConfiguration::getDroneRegistrationUrl() const { return api(m_droneRegistrationPath); }
QString ServerConfiguration::getRegistrationUrl() const { return api(m_registrationPath); }
QString ServerConfiguration::getCreateProjectUrl() const { return api(QLatin1Char('/') + m_createProjectPath); }
QString ServerConfiguration::getEditTeamPlanUrl() const { return api(QLatin1Char('/') + m_editTeamPlanPath); }

QString ServerConfiguration::getGcsTrackUrl(const QString &installationId, const QString &country) const
{
    return api(m_gcsTrackPath + enc(installationId) + QStringLiteral("?country=") + enc(country));
}

QString ServerConfiguration::getPilotRequestsUrl() const
{
    return api(locked(m_pilotRequestsPath));
}

QString ServerConfiguration::getStartRequestUrl(const QString &requestId) const
{
    // The path can be replaced at run time, so it is copied under the lock before the id is
    // joined. locked() has released the mutex by the time api() takes it.
    return api(locked(m_startRequestPath) + enc(requestId));
}

QString ServerConfiguration::getEndRequestUrl() const
{
    return api(locked(m_endRequestPath));
}

QString ServerConfiguration::getEndRequestUrlWithArg(const QString &requestId) const
{
    return api(locked(m_endRequestPath) + enc(requestId));
}

QString ServerConfiguration::getPilotFlightAllDataUrl() const
{
    return api(locked(m_pilotFlightAllDataPath));
}

QString ServerConfiguration::getAddOfflineLogsUrl() const { return api(m_addOfflineLogsPath); }
// Equal to getAddOfflineLogsUrl() while m_addOfflineLogsPath keeps its constructor value, but it
// would not follow a change of that member.
QString ServerConfiguration::getAddOfflineLogsFixedUrl() const { return api(QStringLiteral("/Talvora/addOfflineLogs")); }
QString ServerConfiguration::getViewerMinutesUrl() const { return api(m_viewerMinutesPath); }

QString ServerConfiguration::getProjectsUrl(const QString &text, int startIndex, int count) const
{
    Q_UNUSED(text)
    qDebug() << "startindex=" << startIndex << count;
    // The "%20" is a path segment encoded by hand and must not go through enc(), which would turn
    // it into "%2520".
    return api(m_projectsPath + QStringLiteral("%20/0/1000/undefined"));
}

QString ServerConfiguration::getPlansUrl(const QString &projectName, const QString &text) const
{
    Q_UNUSED(text)
    return api(m_plansPath + enc(projectName) + QStringLiteral("/%20/0/100/undefined"));
}

QString ServerConfiguration::getAddImageCollectionUrl() const { return api(m_addImageCollectionPath); }

QString ServerConfiguration::getImageCollectionsUrl(const QString &first, const QString &second) const
{
    return api(m_imageCollectionsPath + enc(first) + QLatin1Char('/') + enc(second));
}

QString ServerConfiguration::getUploadVideoUrl(const QString &flightId, const QString &streamKey) const
{
    return api(QStringLiteral("/Talvora/Streams/uploadVideo/") + enc(flightId) + QLatin1Char('/') + enc(streamKey));
}

QString ServerConfiguration::getImageUploadUrl(const QString &collectionId) const
{
    return api(m_imageUploadPath + enc(collectionId));
}

QString ServerConfiguration::getNewUuidUrl() const { return api(m_newUuidPath); }
QString ServerConfiguration::getAssignUuidUrl() const { return api(m_assignUuidPath); }

QString ServerConfiguration::getDroneDataUrl(const QString &droneId) const
{
    // The slash is added here because m_droneDataPath ends without one, unlike the image upload
    // path, which brings its own.
    return api(m_droneDataPath + QLatin1Char('/') + enc(droneId));
}

QString ServerConfiguration::getDronesOwnedByUrl(const QString &userName) const
{
    return api(m_dronesOwnedByPath + QLatin1Char('/') + enc(userName));
}

QString ServerConfiguration::getSignPubKeyUrl(const QString &droneId) const
{
    return api(m_signPubKeyPath + QLatin1Char('/') + enc(droneId));
}

QString ServerConfiguration::getLoginUrl() const { return api(m_loginPath); }
QString ServerConfiguration::getSignupUrl() const { return api(m_signupPath); }
QString ServerConfiguration::getPasswordResetUrl() const { return api(m_passwordResetPath); }
QString ServerConfiguration::getMeUrl() const { return api(m_mePath); }
QString ServerConfiguration::getUpdatePasswordUrl() const { return api(m_updatePasswordPath); }
QString ServerConfiguration::getSendOtpUrl() const { return api(m_sendOtpPath); }
QString ServerConfiguration::getVerifyOtpUrl() const { return api(m_verifyOtpPath); }

QString ServerConfiguration::getCheckOwnershipUrl(const QString &droneId) const
{
    return api(m_checkOwnershipPath + QLatin1Char('/') + enc(droneId));
}

QString ServerConfiguration::getTokenUrl() const { return api(m_tokenPath); }
QString ServerConfiguration::getUploadAckUrl() const { return api(m_uploadAckPath); }
QString ServerConfiguration::getProjectSyncUrl() const { return api(m_projectSyncPath); }

QString ServerConfiguration::getStreamKeyUrl(const QString &name) const
{
    return api(m_streamKeyPath + QLatin1Char('/') + enc(name));
}

QString ServerConfiguration::getEndStreamUrl(const QString &name) const
{
    return api(m_endStreamPath + QLatin1Char('/') + enc(name));
}

QString ServerConfiguration::getCheckDroneRegistrationUrl(const QString &droneId, const QString &droneName) const
{
    return api(m_checkDroneRegistrationPath + QLatin1Char('/') + enc(droneId) + QLatin1Char('/') + enc(droneName));
}

QString ServerConfiguration::getAllUserDetailsUrl() const { return api(m_allUserDetailsPath); }
QString ServerConfiguration::getCreateNewGcsSessionUrl() const { return api(QLatin1Char('/') + m_createNewGcsSessionPath); }

QString ServerConfiguration::getNewTopicUrl(const QString &name) const
{
    return api(m_newTopicPath + QLatin1Char('/') + enc(name));
}

QString ServerConfiguration::getTopicsUrl(const QString &name) const
{
    return api(m_topicsPath + QLatin1Char('/') + enc(name));
}

// Encoding each value keeps the parameters apart: a project named "A&B" is sent as "A%26B" and
// does not start a new parameter. An empty argument still leaves its name in the query.
QString ServerConfiguration::getRequestFlightIdUrl(const QString &projectName, const QString &planName,
                                                   const QString &droneID, const QString &teamId) const
{
    return api(QStringLiteral("/Talvora/Morvane/requestFlightID") + QStringLiteral("?projectName=") + enc(projectName)
               + QStringLiteral("&planName=") + enc(planName) + QStringLiteral("&droneID=") + enc(droneID)
               + QStringLiteral("&teamId=") + enc(teamId));
}

// Distance and area are passed on as the caller's text, with no conversion or number check, so
// format and unit are settled before the call.
QString ServerConfiguration::getEndFlightUrl(const QString &flightID, const QString &teamId,
                                             const QString &distanceCovered, const QString &areaCovered) const
{
    return api(QStringLiteral("/Talvora/Morvane/endFlight?flightID=") + enc(flightID) + QStringLiteral("&teamId=")
               + enc(teamId) + QStringLiteral("&distance_covered=") + enc(distanceCovered)
               + QStringLiteral("&area_covered=") + enc(areaCovered));
}

QString ServerConfiguration::getDevServerUrl() const
{
    return m_devServerScheme + m_devServerHost + QLatin1Char(':') + QString::number(m_devServerPort) + m_generatePath;
}

// The base already ends in a slash, so the encoded identifier follows directly: "v 1" gives
// ".../firmware/v2/v%201". The identifier is read at each call, so setFirmwareIdentifier() takes
// effect on the next one.
QString ServerConfiguration::getManufacturerFirmwareUrl(const QString &unused) const
{
    Q_UNUSED(unused)
    return m_manufacturerFirmwareUrl + enc(getFirmwareIdentifier());
}
