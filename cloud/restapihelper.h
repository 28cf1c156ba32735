#ifndef RESTAPIHELPER_H
#define RESTAPIHELPER_H

#include "base/cloudrequest.h"
#include "cloud/addcustomerprocessor.h"
#include "cloud/assignnewuuidprocessor.h"
#include "cloud/changepasswordprocessor.h"
#include "cloud/checkownershipprocessor.h"
#include "cloud/downloadterrainprocessor.h"
#include "cloud/forgotpasswordprocessor.h"
#include "cloud/generateterrainprocessor.h"
#include "cloud/getdronedataprocessor.h"
#include "cloud/getpublickkeysignedprocessor.h"
#include "cloud/getuserdataprocessor.h"
#include "cloud/getuuidprocessor.h"
#include "cloud/loginprocessor.h"
#include "cloud/userprofileprocessor.h"
#include "npnt/libnpnthandler.h"

#include <QByteArray>
#include <QDateTime>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QString>
#include <QStringList>
#include <QThread>
#include <QUrl>
#include <QVariantMap>

#include <functional>

class NPNT_Data_helper;
class NpntFileStore;
class QNetworkReply;
class ServerConfiguration;
class VehicleFileTransfer;
class ZORV_COMMANDER;

// The QML screens' way to the cloud: every request is built by one recipe, each kind of reply is
// read by its own processor member, and the processors' results are dispatched by name. The
// QThread base is never started; everything runs on the GUI thread.
class RestApiHelper : public QThread
{
    Q_OBJECT
    Q_PROPERTY(QString droneIdProperty READ getDroneIdProperty WRITE setDroneIdProperty NOTIFY droneIdPropertyChanged)
    Q_PROPERTY(QString npntNotificationProperty READ getNpntNotificationProperty WRITE setNpntNotificationProperty NOTIFY npntNotificationPropertyChanged)
    Q_PROPERTY(QString m_uuid_text READ getUuidText WRITE setUuidText NOTIFY m_uuid_textChanged)
    Q_PROPERTY(QString droneDataStatusCode READ getDroneDataStatusCode WRITE setDroneDataStatusCode NOTIFY droneDataStatusCodeChanged)
    Q_PROPERTY(QString droneDataDroneID READ getDroneDataDroneID WRITE setDroneDataDroneID NOTIFY droneDataDroneIDChanged)
    Q_PROPERTY(QString droneDataUserName READ getDroneDataUserName WRITE setDroneDataUserName NOTIFY droneDataUserNameChanged)
    Q_PROPERTY(QString droneDataUUID READ getDroneDataUUID WRITE setDroneDataUUID NOTIFY droneDataUUIDChanged)
    Q_PROPERTY(QString getUserInfoDroneCount READ getUserInfoDroneCount WRITE setUserInfoDroneCount NOTIFY getUserInfoDroneCountChanged)
    Q_PROPERTY(QString dronePublicKey READ getDronePublicKey WRITE setDronePublicKey NOTIFY dronePublicKeyChanged)
    Q_PROPERTY(QString receivedPGP READ getReceivedPGP WRITE setReceivedPGP NOTIFY receivedPGPChanged)
    Q_PROPERTY(QString vehicleNo READ getVehicleNo WRITE setVehicleNo NOTIFY vehicleNoChanged)
    Q_PROPERTY(QString userFirstName READ getUserFirstName WRITE setUserFirstName NOTIFY userFirstNameChanged)
    Q_PROPERTY(QString userLastName READ getUserLastName WRITE setUserLastName NOTIFY userLastNameChanged)
    Q_PROPERTY(QString userEmailId READ getUserEmailId WRITE setUserEmailId NOTIFY userEmailIdChanged)
    Q_PROPERTY(QString userPhoneNo READ getUserPhoneNo WRITE setUserPhoneNo NOTIFY userPhoneNoChanged)
    Q_PROPERTY(QString userOrgnization READ getUserOrgnization WRITE setUserOrgnization NOTIFY userCompanyNameChanged)

public:
    // Steps of the enrolment process; 2 is never entered.
    enum InitProcessState {
        E_GET_DRONE_ID = 0,
        E_IS_DRONEID_MAPPED = 1,
        E_GET_NEW_UUID = 3,
        E_ASSIGNE_NEW_UUID = 4,
        E_VERIFY_DRONE_DATA = 5,
        E_SEND_GET_PUB_KEY_REQUEST = 6,
        E_GET_PGP_CERT_USING_PUB_KEY = 7,
        E_SEND_PGP_CERT_TO_RPAS = 8,
        E_INIT_PROCESS_COMPLETED = 9
    };
    Q_ENUM(InitProcessState)
    // Steps of the registration check run when a vehicle connects.
    enum DroneRegistrationState {
        E_DRP_GET_DRONE_ID = 0,
        E_DRP_CHECK_OWNERSHIP = 1,
        E_DRP_DRONE_NOT_REGISTER = 2,
        E_DRP_IS_DRONE_HAVE_KEYS = 3,
        E_DRP_DRONE_DONT_HAVE_KEYS = 4,
        E_DRP_GET_PGP_CERT_USING_PUB_KEY = 5,
        E_DRP_STORE_PGP_CERT_IN_RPAS = 6,
        E_DRP_COMPLETED = 7
    };
    Q_ENUM(DroneRegistrationState)

    static RestApiHelper *getInstance();
    ~RestApiHelper() override;

    // The vehicle's FTP client, which sits in the link layer above this folder; installed by the
    // start-up. Without one the terrain files are not uploaded.
    void setVehicleFileTransfer(VehicleFileTransfer *transfer);
    // The clock of the permission-artefact validity check (local time); tests replace it.
    void setClock(const std::function<QDateTime()> &clock);

    // Property accessors; every WRITE emits its notify signal, also for an unchanged value.
    QString getDroneIdProperty() const { return m_droneIdProperty; }
    void setDroneIdProperty(const QString &value);
    QString getNpntNotificationProperty() const { return m_npntNotificationProperty; }
    void setNpntNotificationProperty(const QString &value);
    QString getUuidText() const { return m_uuidText; }
    void setUuidText(const QString &value);
    QString getDroneDataStatusCode() const { return m_droneDataStatusCode; }
    void setDroneDataStatusCode(const QString &value);
    QString getDroneDataDroneID() const { return m_droneDataDroneID; }
    void setDroneDataDroneID(const QString &value);
    QString getDroneDataUserName() const { return m_droneDataUserName; }
    void setDroneDataUserName(const QString &value);
    QString getDroneDataUUID() const { return m_droneDataUUID; }
    void setDroneDataUUID(const QString &value);
    QString getUserInfoDroneCount() const { return m_userInfoDroneCount; }
    void setUserInfoDroneCount(const QString &value);
    QString getDronePublicKey() const { return m_dronePublicKey; }
    void setDronePublicKey(const QString &value);
    QString getReceivedPGP() const { return m_receivedPGP; }
    void setReceivedPGP(const QString &value);
    // "NA" while no vehicle number is stored.
    QString getVehicleNo() const;
    void setVehicleNo(const QString &value);
    QString getUserFirstName() const { return m_userFirstName; }
    void setUserFirstName(const QString &value);
    QString getUserLastName() const { return m_userLastName; }
    void setUserLastName(const QString &value);
    QString getUserEmailId() const { return m_userEmailId; }
    void setUserEmailId(const QString &value);
    QString getUserPhoneNo() const { return m_userPhoneNo; }
    void setUserPhoneNo(const QString &value);
    QString getUserOrgnization() const { return m_userOrgnization; }
    void setUserOrgnization(const QString &value);

    // What the request layer needs of the application shell, installed by the start-up: the NPNT
    // build flag (0 when none is installed) and the reload of the main window after a sign-in.
    static void setShellHooks(const std::function<int()> &npntFlag, const std::function<void(const QUrl &)> &loadQml);

    // Called by the NPNT vehicle exchange.
    void emitPaUploadStatus(QString text);
    void setLogFileDownloadProgress(int value);

    // The embedded artefact handler, the program's only one.
    libNpntHandler libnpntHandler;

    // The reply processors, one per kind of reply, built in this order.
    GetUUIDProcessor m_getUUIDProcessor;
    AssignNewUUIDProcessor m_assignNewUUIDProcessor;
    GetDroneDataProcessor m_getDroneDataProcessor;
    GetUserDataProcessor m_getUserDataProcessor;
    GetPublickKeySignedProcessor m_getPublickKeySignedProcessor;
    loginprocessor m_loginProcessor;
    CheckOwnerShipProcessor m_checkOwnerShipProcessor;
    addCustomerProcessor m_addCustomerProcessor;
    ForgotPasswordProcessor m_forgotPasswordProcessor;
    UserProfileProcessor m_userProfileProcessor;
    // No request of the station is answered by the change-password and download-terrain
    // processors; they are kept for the endpoints.
    ChangePasswordProcessor m_changePasswordProcessor;
    GenerateTerrainProcessor m_generateTerrainProcessor;
    DownloadTerrainProcessor m_downloadTerrainProcessor;

public slots:
    void handleDataReady(QString apiString);
    void checkDroneRegistrationStatus(QString droneId, QString droneName);
    void handleCheckDroneRegistrationStatusAPIResponse(QNetworkReply *reply);

    // Drone-registry requests; their replies go to the processors.
    void checkOwnerShip(QString droneId);
    void getNewUUID();
    void assignedUUID(QString r_droneID, QString userName, QString uuid);
    void getDroneData(QString r_droneID);
    void getUserData(QString userName);
    void getSignedCert(QString pubKey, QString r_droneID);

    // Terrain: generation, then the download of the generated archive.
    void generateTerrainData(float lat, float lon, int radius);
    void downloadTerrainData(QString link);
    void downloadProgressSlot(qlonglong recieved, qlonglong total);
    void downloadFinished(QNetworkReply *data);
    void uploadFiles();
    // Stops the terrain run under way: its download is aborted and dropped, its upload to the vehicle
    // ends at once (terrainRunCancelled); the next run goes through.
    Q_INVOKABLE void cancelTerrainRun();
    // The entry names of the vehicle's last folder listing; after a download started, that of its
    // terrain folder.
    Q_INVOKABLE QStringList getFilesList();

    // NPNT enrolment of the connected drone with the cloud registry, and the registration check
    // run when a vehicle connects. The slots are the two state machines; every awaited answer
    // (vehicle or cloud) is linked to them.
    void startInitProcess();
    void initProcessMainLoop(QString data = QString());
    void startCheckDroneRegistrartion();
    void droneRegistrartion(QString data = QString());
    void getKeyAndPGPCert();

    // Account flows: sign-in, customer login with OTP, sign-up, password reset, profile.
    void getNPNTUserLogin(QString userName, QString password);
    void getVanillaUserLogin(QString userName, QString password);
    void getCustomerLogin(QString userName, QString password);
    void verifyOTP(QString otp);
    void setSignUpData(QString firstName, QString lastName, QString emailId, QString password, QString userType,
                       QString companyName);
    void setForgotPasswordData(QString emailId);
    void getUserProfileData();
    void handleGetUserResponse(QString status);
    void handleCustomerResponse(QString status);
    void handleOtpResponse(QString status);
    void handleLoginResponse(QString status);

    // Records the session of the station's own sign-in (container, token, SAS token, in this
    // order) in the login-data records.
    void addTokenIntoLoginFile();

    void errorHandler(QString err);
    void addMessageBox(QString title, QString message, int type);
    void replyFinished(QNetworkReply *reply);
    void handleSSLErrors(QNetworkReply *reply);
    void timeOutHandler();

public:
    Q_INVOKABLE int getOtpStatusFlag() const { return m_otpStatusFlag; }
    Q_INVOKABLE int getCustomerStatusFlag() const { return m_customerStatusFlag; }
    Q_INVOKABLE int getAddCustomerStatus() const { return m_addCustomerStatus; }
    Q_INVOKABLE int getForgotPasswordStatusFlag() const { return m_forgotPasswordStatus; }
    // HTTP status of the last sign-up, password-reset and login reply (0: none came).
    Q_INVOKABLE int getAddCustomerHttpStatus() const { return m_addCustomerProcessor.getStatusCode(); }
    Q_INVOKABLE int getForgotPasswordHttpStatus() const { return m_forgotPasswordProcessor.getStatusCode(); }
    Q_INVOKABLE int getLoginHttpStatus() const { return m_loginProcessor.getStatusCode(); }
    Q_INVOKABLE int getCheckOwnershipFlag() const { return m_checkOwnershipFlag; }
    Q_INVOKABLE int getInitProcessState() const { return m_initProcessState; }
    Q_INVOKABLE int getDroneRegistrartion() const { return m_droneRegistrationState; }
    Q_INVOKABLE int getLogfiledownloadProgresss() const { return m_logFileDownloadProgress; }
    Q_INVOKABLE float getDownloadProgressVal() const { return m_downloadProgress; }
    Q_INVOKABLE void setDownloadCancel(bool cancel) { m_downloadCancel = cancel; }
    Q_INVOKABLE bool getDownloadCancel() const { return m_downloadCancel; }

    // Forwarders to the artefact handler.
    Q_INVOKABLE int sendValidatedPAToRPAS();
    Q_INVOKABLE void verifyPA();
    Q_INVOKABLE void sendDroneLogs();
    Q_INVOKABLE void downloadReportPDF();
    Q_INVOKABLE void readPermissionArtifactsFromXmlFile(QString xmlFilePath);
    Q_INVOKABLE int getPAParseStatus();
    Q_INVOKABLE float getPAUploadProgress();

    // Fields of the verified permission artefact; empty texts while none is verified.
    Q_INVOKABLE QString getArtifactIdFromPA() const;
    Q_INVOKABLE QString getUINNumberFromPA() const;
    Q_INVOKABLE QString getADCNumberFromPA() const;
    Q_INVOKABLE QString getFICNumberFromPA() const;
    Q_INVOKABLE QString getFlightStartTime() const;
    Q_INVOKABLE QString getFlightStopTime() const;

    // The plan's latest permission artefact, from its "PermissionArtifactList.json".
    Q_INVOKABLE void readPermissionArtifactsFromJsonFile(QString folder);
    Q_INVOKABLE QString getPermissionArtifactsId() const { return m_latestPAId; }
    Q_INVOKABLE QString getPermissionArtifactsTime() const { return m_latestPATime; }
    Q_INVOKABLE int getPermissionArtifactsDate() const;
    // Usable while the clock is before the artefact's start less fifteen minutes.
    Q_INVOKABLE bool checkPermissionArtifactsIsValid();
    Q_INVOKABLE void setRequestedDateAndTimeForPA(QString date, QString starttime, QString endTime);
    Q_INVOKABLE QString getRequestedDateForPA() const { return m_requestedDate; }
    Q_INVOKABLE QString getRequestedStartTimeForPA() const { return m_requestedStartTime; }
    Q_INVOKABLE QString getRequestedEndTimeForPA() const { return m_requestedEndTime; }

signals:
    void userFirstNameChanged(QString value);
    void userLastNameChanged(QString value);
    void userEmailIdChanged(QString value);
    void userPhoneNoChanged(QString value);
    void userCompanyNameChanged(QString value);
    void messageChanged(QString value);
    void droneIdPropertyChanged(QString value);
    void npntNotificationPropertyChanged(QString value);
    void m_uuid_textChanged(QString value);
    void droneDataStatusCodeChanged(QString value);
    void droneDataDroneIDChanged(QString value);
    void droneDataUserNameChanged(QString value);
    void droneDataUUIDChanged(QString value);
    void getUserInfoDroneCountChanged(QString value);
    void dronePublicKeyChanged(QString value);
    void receivedPGPChanged(QString value);
    void showIncorrectOTPMessageBox();
    void showIncorrectLoginMessageBox();
    void showDroneOwershipMessageBox();
    void showNPNTInitProcessStartMessageBox();
    void vehicleNoChanged(QString val);
    void droneOwnershipCheckFailed();
    void droneNeedToRegister();
    void droneAlreadyRegister();
    // The registration check stopped at a registry reply it cannot go on with; `reason` says why.
    void droneRegistrationCheckFailed(QString reason);
    void showErrorMessageBox(QString err);
    void libNPNTStatusChanged(int msg);
    void droneRegistrationStatus(QString statusMsg);
    void droneOwnershpCheckStatus(int statusVal);
    void paUploadStatus(QString statusMsg);
    void downloadProgress(qlonglong received, qlonglong total);
    void downloadStart();
    void downloadDone();
    void allFilesUploaded();
    // A terrain file goes to the vehicle: the fileNumber-th (from 1) of fileCount, `fraction` of it
    // acknowledged. An upload that fails ends the run with showErrorMessageBox.
    void terrainUploadProgress(int fileNumber, int fileCount, QString fileName, double fraction);
    void terrainRunCancelled();
    // The vehicle's terrain folder as it was listed when the download started.
    void terrainFilesListed(QStringList files);
    void loginsStatusUpdate(bool m_status, int m_statusCode);
    // The sign-up ("addCustomerProcessor"), password-reset ("forgotPasswordProcessor") or OTP
    // ("otp") status flag was set from a reply; the page reads the flag then.
    void accountReplyHandled(QString apiString);

private:
    RestApiHelper();

    enum class Verb { Get, Post, Put };
    // The request recipe: URL in tolerant mode, optional content type and Authorization, sent on
    // the cloud request path; the finished reply goes to `slot` of `receiver`.
    template <typename Receiver, typename Slot>
    QNetworkReply *send(Verb verb, const QString &url, const QByteArray &contentType, const QByteArray &authorization,
                        const QByteArray &body, Receiver *receiver, Slot slot,
                        CloudRequest::Kind kind = CloudRequest::Api);
    void sendLogin(const QString &userName, const QString &password, const QByteArray &authorization);
    static QByteArray jsonBody(const QVariantMap &map);
    static void logRequest(const QString &url, const QByteArray &authorization);

    // Progress of the NPNT processes: the property, and a flight notification when `note` is set.
    void npntProgress(const QString &text, const QString &note, const QString &droneName);
    // A registry reply the process can go on with: a 2xx status and the value the step needs. A
    // failure keeps the step and is shown in the progress text.
    bool registryReplyUsable(int status, bool complete, const char *step);
    // Removes the links an earlier run of a process left to its slot.
    void unlinkInitProcess();
    void unlinkDroneRegistration();
    // The ownership request; its reply goes to the processor, whose links the caller makes.
    void sendOwnershipRequest(const QString &droneId);
    const NpntHandle *verifiedArtefact() const;
    void failTerrainRun(const QString &text);
    void terrainListingDone();
    void terrainListingFailed(const QString &reason);
    void unlinkTerrainListing();
    // "<what> (status N)", or "<what>: The server did not answer." for a request that timed out.
    static QString terrainFailureText(const QString &what, int status);

    ServerConfiguration *m_serverConfig;
    ZORV_COMMANDER *m_zorvCommander;
    NPNT_Data_helper *m_npntDataHelper;
    NpntFileStore *m_npntFileStore;

    QString m_droneIdProperty;
    QString m_npntNotificationProperty;
    QString m_uuidText;
    QString m_droneDataStatusCode;
    QString m_droneDataDroneID;
    QString m_droneDataUserName;
    QString m_droneDataUUID;
    QString m_userInfoDroneCount;
    QString m_dronePublicKey;
    QString m_receivedPGP;
    QString m_vehicleNo;
    QString m_userFirstName;
    QString m_userLastName;
    QString m_userEmailId;
    QString m_userPhoneNo;
    QString m_userOrgnization;

    QString m_customerUserName;
    int m_otpStatusFlag = 0;
    int m_customerStatusFlag = 0;
    int m_checkOwnershipFlag = 0;
    int m_addCustomerStatus = 0;
    int m_forgotPasswordStatus = 0;
    int m_logFileDownloadProgress = 0;

    // NPNT processes.
    QString m_droneId;
    QString m_npntUserEmail;
    int m_initProcessState = E_GET_DRONE_ID;
    int m_droneRegistrationState = E_DRP_GET_DRONE_ID;
    // Status of the drone record fetched at E_DRP_CHECK_OWNERSHIP (non-zero: enrolled).
    int m_registryDroneStatus = 0;

    // Permission artefacts.
    QString m_latestPAId;
    QString m_latestPATime;
    QString m_latestPADate;
    QString m_requestedDate;
    QString m_requestedStartTime;
    QString m_requestedEndTime;
    std::function<QDateTime()> m_clock;

    // Terrain.
    QNetworkReply *m_downloadReply = nullptr;
    float m_downloadProgress = 0.0001f;
    bool m_downloadCancel = false;
    QString m_terrainFolder;
    QStringList m_terrainFiles;
    int m_uploadIndex = 0;
    QString m_currentUploadFile;
    bool m_uploadRetryPending = false;
    // The run's files are going to the vehicle.
    bool m_terrainUploading = false;
    void terrainUploadFailed(const QString &reason);
    void terrainFileProgress(double fraction);
    void endTerrainUpload();
    VehicleFileTransfer *m_fileTransfer = nullptr;
};

template <typename Receiver, typename Slot>
QNetworkReply *RestApiHelper::send(Verb verb, const QString &url, const QByteArray &contentType,
                                   const QByteArray &authorization, const QByteArray &body, Receiver *receiver,
                                   Slot slot, CloudRequest::Kind kind)
{
    QNetworkRequest request = CloudRequest::request(QUrl(url, QUrl::TolerantMode), authorization, kind);
    if (!contentType.isEmpty())
        request.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
    QNetworkAccessManager *manager = CloudRequest::manager();
    QNetworkReply *reply = nullptr;
    switch (verb) {
    case Verb::Get:
        reply = manager->get(request);
        break;
    case Verb::Post:
        reply = manager->post(request, body);
        break;
    case Verb::Put:
        reply = manager->put(request, body);
        break;
    }
    return CloudRequest::deliver(reply, receiver, slot);
}

#endif // RESTAPIHELPER_H
