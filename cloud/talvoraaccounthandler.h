#ifndef TALVORAACCOUNTHANDLER_H
#define TALVORAACCOUNTHANDLER_H

#include <QObject>
#include <QString>

#include <functional>

class QFile;

class QNetworkReply;
class ServerConfiguration;

// The station's sign-in to the cloud account: the code and token exchange, the session it hands
// to the server configuration, its login-data records (so it survives a restart), the remembered
// login-form values, restore and logout.
class TalvoraAccountHandler : public QObject
{
    Q_OBJECT
public:
    static TalvoraAccountHandler *getInstance();

    // The station's e-mail rule, given by the application; without one no stored e-mail is
    // accepted, so no stored sign-in is restored.
    static void setEmailCheck(const std::function<bool(const QString &)> &check);

    // What the HD-video upload sends: the recorded file, the flight id and the stream key, which
    // the camera controller holds; given by the application.
    struct VideoUpload {
        QString filePath;
        QString flightId;
        QString streamKey;
    };
    static void setVideoUploadSource(const std::function<VideoUpload()> &source);
    QString getUploadVideoUrl(const QString &flightId, const QString &streamKey) const;

    // For other subsystems.
    QString getAccessToken() const { return m_accessToken; }
    QString getPilotRequestsUrl() const;
    QString getStartRequestUrl() const;
    QString getEndRequestUrl() const;
    QString getDroneRegistrationUrl() const;
    Q_INVOKABLE int getStatusCode() const { return m_statusCode; }

    Q_INVOKABLE bool getTalvoraLoginStatus() const { return m_loggedIn; }
    Q_INVOKABLE void setTalvoraLoginStatus(bool customerLoginFlag) { m_loggedIn = customerLoginFlag; }
    Q_INVOKABLE bool getTalvoraPreviousLoginStatus() const { return m_previousLogin; }
    Q_INVOKABLE QString getTalvoraEmail() const { return m_email; }
    Q_INVOKABLE bool getIsSaveOfflineVideo() const { return m_saveOfflineVideo; }
    Q_INVOKABLE void setIsSaveOfflineVideo(bool val);
    Q_INVOKABLE void setLoginCredentials(QString username, QString password);
    Q_INVOKABLE void loadLoginCredentials();
    Q_INVOKABLE QString getUserName() const { return m_username; }
    Q_INVOKABLE QString getPassword() const { return m_password; }
    Q_INVOKABLE QString getAvailableViewingMinu() const { return m_viewerMinutes; }
    Q_INVOKABLE int getFileUploadProgress() const { return m_uploadPercent; }
    // HTTP status of the last finished upload; 0 when none was sent or no reply came.
    Q_INVOKABLE int getLastUploadStatus() const { return m_lastUploadStatus; }

public slots:
    void getTalvoraUserLogin(QString userName, QString password);
    void sendRedirectRequest(QString token);
    void handleAPIResponse(QNetworkReply *reply);
    void handleAPIResponse1(QNetworkReply *reply);
    void handleAPIResponse2(QNetworkReply *reply);
    void handleGetUserResponse(QString status);
    void handleLoginResponse(QString status);

    void checkUserData();
    bool checkPreviousLogin();
    void logoutAccount();
    void removeTalvoraLoginFile();
    // The operator goes on without a cloud sign-in: the stored one is discarded, signed out
    // first so that the workspace's projects stay.
    Q_INVOKABLE void discardStoredSignIn();

    void getViewingMinuts();
    void handleViewerAPIResponse(QNetworkReply *reply);
    void uploadHDVideo();
    void fileUploadProgress(qlonglong sent, qlonglong total);
    void canceluploadHDVideo();
    void handleVideoUploadResponse(QNetworkReply *reply);

signals:
    void dataReady(QString status);
    void otpVerifys(QString status);
    void customerData(QString status);
    void showIncorrectLoginMessageBox();
    void accountDataChanged();
    void fileUpload(QString msg);

private:
    explicit TalvoraAccountHandler(QObject *parent = nullptr);
    Q_DISABLE_COPY(TalvoraAccountHandler)

    QString readReply(QNetworkReply *reply);
    // A 302: the token request for its code, or "failed" when it carries none.
    void followRedirect(const QString &body);
    // Nothing is recorded without a type or a value.
    void addVantrelLoginProcessLogs(const QString &type, const QString &value);
    static void removeLoginDataFile();

    ServerConfiguration *m_serverConfig;
    bool m_loggedIn = false;
    bool m_previousLogin = false;
    QString m_typedUserName;
    QString m_email;
    QString m_replyUserName;
    QString m_accessToken;
    QString m_expires;
    QString m_sasToken;
    QString m_container;
    QString m_viewerMinutes;
    bool m_saveOfflineVideo = true;
    QString m_username;
    QString m_password;
    int m_statusCode = 0;
    QNetworkReply *m_uploadReply = nullptr;
    int m_uploadPercent = 0;
    int m_lastUploadStatus = 0;
};

#endif // TALVORAACCOUNTHANDLER_H
