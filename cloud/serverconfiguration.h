#ifndef SERVERCONFIGURATION_H
#define SERVERCONFIGURATION_H

#include "base/cloudrequest.h"

#include <QByteArray>
#include <QMutex>
#include <QNetworkRequest>
#include <QString>

// Where the cloud services live and how requests to them are authorised. Hosts, ports, schemes
// and the built-in client values are per-user settings (organisation "zorv", group
// "ServerConfiguration") whose defaults are the installation's values; they are read once, when
// the instance is built. Values put into URLs are percent-encoded. Getters may be called from
// the image-upload thread, so every member read or changed at run time is guarded by a mutex.
class ServerConfiguration
{
public:
    static ServerConfiguration *getInstance();

    // Settings group and keys (for installations and tests).
    static const QString settingsGroup;

    // ---- Plain values ----
    QString getApiHost() const;
    void setApiHost(const QString &host);
    int getServerType() const;
    QString getWebSocketUrl() const;
    // The live-telemetry socket's address: the WebSocket prefix, the topic and the token, both
    // percent-encoded so that neither can add a parameter of its own.
    QString getLiveTrackingSocketUrl(const QString &topic, const QString &token) const;
    QString getStreamingBaseUrl() const;
    QString getClientName() const;
    QString getServerCredentials() const;
    // The cloud client identifier sent after the scheme text by the account logins (setting
    // "loginClientKey").
    QString getLoginClientKey() const;
    // Client keys of the password-reset and sign-up requests (settings "passwordResetClientKey",
    // "signUpClientKey").
    QString getPasswordResetClientKey() const;
    QString getSignUpClientKey() const;
    QString getAuthType() const;
    QString getAuthorizationValue() const;
    // The "Authorization" header value of the cloud requests: the scheme text and the value.
    QByteArray authorizationHeader() const;
    // The scheme text followed by another credential (a client key, the account's own token).
    QByteArray authorizationHeader(const QString &credential) const;
    // " Basic " and the Base64 of `credentials` (name, colon, secret), whatever the scheme.
    static QByteArray basicAuthorization(const QString &credentials);
    // A request of the one cloud request path for `url`, carrying authorizationHeader().
    QNetworkRequest cloudRequest(const QString &url, CloudRequest::Kind kind = CloudRequest::Api) const;
    QByteArray getBase64Credentials() const;
    void setToken(const QString &user, const QString &secret);
    QString getLoginToken() const;
    void setLoginToken(const QString &token);
    QString getSasToken() const;
    void setSasToken(const QString &sasToken);
    QString getContainer() const;
    void setContainer(const QString &container);
    void setPilotRequestsPath(const QString &path);
    void setStartRequestPath(const QString &path);
    void setEndRequestPath(const QString &path);
    void setPilotFlightAllDataPath(const QString &path);
    // The identifier that ends the manufacturer firmware URL (setting "firmwareIdentifier").
    QString getFirmwareIdentifier() const;
    void setFirmwareIdentifier(const QString &identifier);

    // ---- URL builders ----
    QString getDroneRegistrationUrl() const;
    QString getRegistrationUrl() const;
    QString getCreateProjectUrl() const;
    QString getEditTeamPlanUrl() const;
    QString getGcsTrackUrl(const QString &installationId, const QString &country) const;
    QString getPilotRequestsUrl() const;
    QString getStartRequestUrl(const QString &requestId) const;
    QString getEndRequestUrl() const;
    QString getEndRequestUrlWithArg(const QString &requestId) const;
    QString getPilotFlightAllDataUrl() const;
    QString getAddOfflineLogsUrl() const;
    QString getAddOfflineLogsFixedUrl() const;
    QString getViewerMinutesUrl() const;
    // Both values percent-encoded.
    QString getUploadVideoUrl(const QString &flightId, const QString &streamKey) const;
    QString getProjectsUrl(const QString &text, int startIndex, int count) const;
    QString getPlansUrl(const QString &projectName, const QString &text) const;
    QString getAddImageCollectionUrl() const;
    QString getImageCollectionsUrl(const QString &first, const QString &second) const;
    QString getImageUploadUrl(const QString &collectionId) const;
    QString getNewUuidUrl() const;
    QString getAssignUuidUrl() const;
    QString getDroneDataUrl(const QString &droneId) const;
    QString getDronesOwnedByUrl(const QString &userName) const;
    QString getSignPubKeyUrl(const QString &droneId) const;
    QString getLoginUrl() const;
    QString getSignupUrl() const;
    QString getPasswordResetUrl() const;
    QString getMeUrl() const;
    QString getUpdatePasswordUrl() const;
    QString getSendOtpUrl() const;
    QString getVerifyOtpUrl() const;
    QString getCheckOwnershipUrl(const QString &droneId) const;
    QString getTokenUrl() const;
    QString getUploadAckUrl() const;
    QString getProjectSyncUrl() const;
    QString getStreamKeyUrl(const QString &name) const;
    QString getEndStreamUrl(const QString &name) const;
    QString getCheckDroneRegistrationUrl(const QString &droneId, const QString &droneName) const;
    QString getAllUserDetailsUrl() const;
    QString getCreateNewGcsSessionUrl() const;
    QString getNewTopicUrl(const QString &name) const;
    QString getTopicsUrl(const QString &name) const;
    QString getRequestFlightIdUrl(const QString &projectName, const QString &planName,
                                  const QString &droneID, const QString &teamId) const;
    QString getEndFlightUrl(const QString &flightID, const QString &teamId,
                            const QString &distanceCovered, const QString &areaCovered) const;
    QString getDevServerUrl() const;
    // Whether the login token may go to the terrain service over plain http (setting
    // "devServerTokenOverHttp", off by default); over https it always goes.
    bool getDevServerTokenOverHttp() const { return m_devServerTokenOverHttp; }
    // The argument is not part of the URL; the installation's firmware identifier ends it.
    QString getManufacturerFirmwareUrl(const QString &unused = QString()) const;

private:
    ServerConfiguration();
    ServerConfiguration(const ServerConfiguration &) = delete;
    ServerConfiguration &operator=(const ServerConfiguration &) = delete;

    QString apiBase() const; // caller holds m_mutex
    QString api(const QString &path) const;
    QString locked(const QString &member) const;
    void setLocked(QString &member, const QString &value);
    static QString enc(const QString &value);

    mutable QMutex m_mutex;

    QString m_scheme;
    QString m_apiHost;
    QString m_streamingBaseUrl;
    quint16 m_apiPort = 443;
    QString m_webSocketUrl;
    QString m_credential;
    QString m_clientName;
    QString m_serverCredentials;
    QString m_loginClientKey;
    QString m_passwordResetClientKey;
    QString m_signUpClientKey;
    QString m_authType;
    int m_serverType = 2;
    QString m_manufacturerServerBase;
    QString m_pilotFlightAllDataPath;
    QString m_manufacturerFirmwareUrl;
    QString m_sasToken;
    QString m_container;

    QString m_projectsPath;
    QString m_plansPath;
    QString m_imageCollectionsPath;
    QString m_addImageCollectionPath;
    QString m_imageUploadPath;
    QString m_gcsTrackPath;
    QString m_allUserDetailsPath;
    QString m_droneRegistrationPath;
    QString m_newUuidPath;
    QString m_assignUuidPath;
    QString m_droneDataPath;
    QString m_dronesOwnedByPath;
    QString m_signPubKeyPath;
    QString m_loginPath;
    QString m_sendOtpPath;
    QString m_verifyOtpPath;
    QString m_checkOwnershipPath;
    QString m_tokenPath;
    QString m_signupPath;
    QString m_uploadAckPath;
    QString m_projectSyncPath;
    QString m_passwordResetPath;
    QString m_newTopicPath;
    QString m_topicsPath;
    QString m_mePath;
    QString m_updatePasswordPath;
    QString m_streamKeyPath;
    QString m_checkDroneRegistrationPath;
    QString m_generatePath;
    QString m_createProjectPath;
    QString m_editTeamPlanPath;
    QString m_viewerMinutesPath;
    QString m_createNewGcsSessionPath;
    QString m_endStreamPath;
    QString m_registrationPath;
    QString m_addOfflineLogsPath;
    QString m_pilotRequestsPath;
    QString m_startRequestPath;
    QString m_endRequestPath;

    QString m_devServerScheme;
    QString m_devServerHost;
    quint16 m_devServerPort = 4880;
    bool m_devServerTokenOverHttp = false;
    QString m_firmwareIdentifier;
};

#endif // SERVERCONFIGURATION_H
