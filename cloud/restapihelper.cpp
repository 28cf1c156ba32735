#include "cloud/restapihelper.h"

#include "base/logindatarecords.h"
#include "cloud/serverconfiguration.h"
#include "npnt/npnt_data_helper.h"
#include "npnt/npntfilestore.h"
#include "npnt/zorv_commander.h"

#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslSocket>
#include <QUrl>

namespace {
const QByteArray kJson = QByteArrayLiteral("application/json");
} // namespace

RestApiHelper *RestApiHelper::getInstance()
{
    static RestApiHelper *instance = new RestApiHelper();
    return instance;
}

RestApiHelper::RestApiHelper()
    : QThread(nullptr), m_serverConfig(ServerConfiguration::getInstance()),
      m_zorvCommander(ZORV_COMMANDER::getInstance()), m_npntDataHelper(NPNT_Data_helper::getInstance()),
      m_npntFileStore(NpntFileStore::getInstance())
{
    qDebug() << "SSL info" << (QSslSocket::supportsSsl() ? "true" : "false");
    qDebug() << QSslSocket::sslLibraryBuildVersionString() << QSslSocket::sslLibraryVersionString();
    connect(&libnpntHandler, &libNpntHandler::sendToMessageBox, this, &RestApiHelper::errorHandler);
    // The artefact pages hear the NPNT side's outcomes (refused artefacts, the vehicle's verdict,
    // a flight log that could not be stored or signed) through this one signal.
    connect(&libnpntHandler, &libNpntHandler::paUploadStatus, this, &RestApiHelper::paUploadStatus);
    connect(m_zorvCommander, &ZORV_COMMANDER::paUploadStatus, this, &RestApiHelper::paUploadStatus);
}

RestApiHelper::~RestApiHelper() = default;

// ---- Request recipe ----

QByteArray RestApiHelper::jsonBody(const QVariantMap &map)
{
    return QJsonDocument(QJsonObject::fromVariantMap(map)).toJson(QJsonDocument::Indented);
}

void RestApiHelper::logRequest(const QString &url, const QByteArray &authorization)
{
    // Header names only: the values carry the credential.
    qDebug() << "RestApiHelper: request" << url << "headers" << "Content-Type"
             << (authorization.isEmpty() ? "" : "Authorization");
}

// ---- Dispatch ----

void RestApiHelper::handleDataReady(QString apiString)
{
    qDebug() << "in data ready :" << apiString;
    if (apiString == QLatin1String("getUUIDProcessor")) {
        m_uuidText = m_getUUIDProcessor.getUuid();
        emit m_uuid_textChanged(m_uuidText);
    } else if (apiString == QLatin1String("getUserDataProcessor")) {
        m_userInfoDroneCount = QString::number(m_getUserDataProcessor.getOwnedDronesCount());
        emit getUserInfoDroneCountChanged(m_userInfoDroneCount);
    } else if (apiString == QLatin1String("getPublickKeySignedProcessor")) {
        // The NPNT processes take this reply.
    } else if (apiString == QLatin1String("checkOwnershipProcessor")) {
        if (m_checkOwnerShipProcessor.getOwnership() == 1) {
            m_checkOwnershipFlag = 1;
            m_vehicleNo = m_checkOwnerShipProcessor.getVehicleNumber();
            emit vehicleNoChanged(m_vehicleNo);
            emit droneOwnershpCheckStatus(1);
        } else {
            m_checkOwnershipFlag = 0;
            emit showDroneOwershipMessageBox();
            emit droneOwnershpCheckStatus(0);
        }
    } else if (apiString == QLatin1String("addCustomerProcessor")) {
        const QString message = m_addCustomerProcessor.getMessage();
        if (message == QLatin1String("OK"))
            m_addCustomerStatus = 1;
        else if (message == QLatin1String("There is another account in the system with this email address"))
            m_addCustomerStatus = 2;
        else if (message == QLatin1String("There is another account in the system with this phone number"))
            m_addCustomerStatus = 3;
        else
            m_addCustomerStatus = 0;
        emit accountReplyHandled(apiString);
    } else if (apiString == QLatin1String("forgotPasswordProcessor")) {
        const QString message = m_forgotPasswordProcessor.getMessage();
        qDebug() << "get for pass status :" << message;
        if (message == QLatin1String("Password reset link has been sent"))
            m_forgotPasswordStatus = 1;
        else if (message == QLatin1String("The given email address is not registered in the system"))
            m_forgotPasswordStatus = 2;
        else
            m_forgotPasswordStatus = 0;
        emit accountReplyHandled(apiString);
    } else if (apiString == QLatin1String("userProfileProcessor")) {
        setUserFirstName(m_userProfileProcessor.m_firstName);
        setUserLastName(m_userProfileProcessor.m_lastName);
        setUserEmailId(m_userProfileProcessor.m_emailId);
        setUserPhoneNo(m_userProfileProcessor.m_phoneNo);
        setUserOrgnization(m_userProfileProcessor.m_companyName);
    } else if (apiString == QLatin1String("generateTerrainProcessor")) {
        if (m_generateTerrainProcessor.isLinkReceived())
            downloadTerrainData(m_generateTerrainProcessor.getLink());
        else
            failTerrainRun(terrainFailureText(QStringLiteral("Terrain generation failed"),
                                              m_generateTerrainProcessor.getStatusCode()));
    }
}

// ---- Registration status ----

void RestApiHelper::checkDroneRegistrationStatus(QString droneId, QString droneName)
{
    send(Verb::Get, m_serverConfig->getCheckDroneRegistrationUrl(droneId, droneName), kJson,
         m_serverConfig->authorizationHeader(), QByteArray(), this,
         &RestApiHelper::handleCheckDroneRegistrationStatusAPIResponse);
}

void RestApiHelper::handleCheckDroneRegistrationStatusAPIResponse(QNetworkReply *reply)
{
    const QByteArray body = reply->readAll();
    const int status = APIProcessor::httpStatus(reply);
    const QString message = APIProcessor::jsonText(APIProcessor::replyObject(body).value(QStringLiteral("message")));
    qDebug() << "RestApiHelper: registration status" << status << message;
    emit droneRegistrationStatus(message);
}

// ---- Drone-registry requests ----

void RestApiHelper::checkOwnerShip(QString droneId)
{
    disconnect(&m_checkOwnerShipProcessor, &CheckOwnerShipProcessor::dataReady, this, nullptr);
    connect(&m_checkOwnerShipProcessor, &CheckOwnerShipProcessor::dataReady, this, &RestApiHelper::handleDataReady);
    sendOwnershipRequest(droneId);
}

void RestApiHelper::sendOwnershipRequest(const QString &droneId)
{
    const QString url = m_serverConfig->getCheckOwnershipUrl(droneId);
    const QByteArray authorization = m_serverConfig->authorizationHeader();
    logRequest(url, authorization);
    send(Verb::Get, url, kJson, authorization, QByteArray(), &m_checkOwnerShipProcessor,
         &CheckOwnerShipProcessor::handleAPIResponse);
}

void RestApiHelper::getNewUUID()
{
    connect(&m_getUUIDProcessor, &GetUUIDProcessor::dataReady, this, &RestApiHelper::handleDataReady,
            Qt::UniqueConnection);
    send(Verb::Get, m_serverConfig->getNewUuidUrl(), kJson, m_serverConfig->authorizationHeader(), QByteArray(),
         &m_getUUIDProcessor, &GetUUIDProcessor::handleAPIResponse);
}

void RestApiHelper::assignedUUID(QString r_droneID, QString userName, QString uuid)
{
    const QVariantMap body{{QStringLiteral("droneID"), r_droneID},
                           {QStringLiteral("username"), userName},
                           {QStringLiteral("uuid"), uuid}};
    send(Verb::Put, m_serverConfig->getAssignUuidUrl(), kJson, m_serverConfig->authorizationHeader(), jsonBody(body),
         &m_assignNewUUIDProcessor, &AssignNewUUIDProcessor::handleAPIResponse);
}

void RestApiHelper::getDroneData(QString r_droneID)
{
    send(Verb::Get, m_serverConfig->getDroneDataUrl(r_droneID), kJson, m_serverConfig->authorizationHeader(),
         QByteArray(), &m_getDroneDataProcessor, &GetDroneDataProcessor::handleAPIResponse);
}

void RestApiHelper::getUserData(QString userName)
{
    disconnect(&m_getUserDataProcessor, &GetUserDataProcessor::dataReady, this, nullptr);
    connect(&m_getUserDataProcessor, &GetUserDataProcessor::dataReady, this, &RestApiHelper::handleDataReady);
    send(Verb::Get, m_serverConfig->getDronesOwnedByUrl(userName), kJson, m_serverConfig->authorizationHeader(),
         QByteArray(), &m_getUserDataProcessor, &GetUserDataProcessor::handleAPIResponse);
}

void RestApiHelper::getSignedCert(QString pubKey, QString r_droneID)
{
    connect(&m_getPublickKeySignedProcessor, &GetPublickKeySignedProcessor::dataReady, this,
            &RestApiHelper::handleDataReady, Qt::UniqueConnection);
    send(Verb::Post, m_serverConfig->getSignPubKeyUrl(r_droneID), kJson, m_serverConfig->authorizationHeader(),
         jsonBody({{QStringLiteral("publicKey"), pubKey}}), &m_getPublickKeySignedProcessor,
         &GetPublickKeySignedProcessor::handleAPIResponse);
}

// ---- Properties ----

void RestApiHelper::setDroneIdProperty(const QString &value)
{
    m_droneIdProperty = value;
    emit droneIdPropertyChanged(value);
}

void RestApiHelper::setNpntNotificationProperty(const QString &value)
{
    m_npntNotificationProperty = value;
    emit npntNotificationPropertyChanged(value);
}

void RestApiHelper::setUuidText(const QString &value)
{
    m_uuidText = value;
    emit m_uuid_textChanged(value);
}

void RestApiHelper::setDroneDataStatusCode(const QString &value)
{
    m_droneDataStatusCode = value;
    emit droneDataStatusCodeChanged(value);
}

void RestApiHelper::setDroneDataDroneID(const QString &value)
{
    m_droneDataDroneID = value;
    emit droneDataDroneIDChanged(value);
}

void RestApiHelper::setDroneDataUserName(const QString &value)
{
    m_droneDataUserName = value;
    emit droneDataUserNameChanged(value);
}

void RestApiHelper::setDroneDataUUID(const QString &value)
{
    m_droneDataUUID = value;
    emit droneDataUUIDChanged(value);
}

void RestApiHelper::setUserInfoDroneCount(const QString &value)
{
    m_userInfoDroneCount = value;
    emit getUserInfoDroneCountChanged(value);
}

void RestApiHelper::setDronePublicKey(const QString &value)
{
    m_dronePublicKey = value;
    emit dronePublicKeyChanged(value);
}

void RestApiHelper::setReceivedPGP(const QString &value)
{
    m_receivedPGP = value;
    emit receivedPGPChanged(value);
}

QString RestApiHelper::getVehicleNo() const
{
    return m_vehicleNo.isEmpty() ? QStringLiteral("NA") : m_vehicleNo;
}

void RestApiHelper::setVehicleNo(const QString &value)
{
    m_vehicleNo = value;
    emit vehicleNoChanged(value);
}

void RestApiHelper::setUserFirstName(const QString &value)
{
    m_userFirstName = value;
    emit userFirstNameChanged(value);
}

void RestApiHelper::setUserLastName(const QString &value)
{
    m_userLastName = value;
    emit userLastNameChanged(value);
}

void RestApiHelper::setUserEmailId(const QString &value)
{
    m_userEmailId = value;
    emit userEmailIdChanged(value);
}

void RestApiHelper::setUserPhoneNo(const QString &value)
{
    m_userPhoneNo = value;
    emit userPhoneNoChanged(value);
}

void RestApiHelper::setUserOrgnization(const QString &value)
{
    m_userOrgnization = value;
    emit userCompanyNameChanged(value);
}

// ---- Calls from the NPNT side ----

void RestApiHelper::emitPaUploadStatus(QString text)
{
    emit paUploadStatus(text);
}

void RestApiHelper::setLogFileDownloadProgress(int value)
{
    m_logFileDownloadProgress = qBound(0, value, 100);
}

int RestApiHelper::sendValidatedPAToRPAS()
{
    const int result = libnpntHandler.loadPAToRPAS();
    qDebug() << "libnpntHandler.loadPAToRPAS()" << result;
    return result;
}

void RestApiHelper::verifyPA()
{
    libnpntHandler.requestPermissionArtifact();
}

void RestApiHelper::sendDroneLogs()
{
    libnpntHandler.requestDroneLogFile(QString());
}

void RestApiHelper::downloadReportPDF()
{
    libnpntHandler.downloadReportPDF(QString());
}

void RestApiHelper::readPermissionArtifactsFromXmlFile(QString xmlFilePath)
{
    libnpntHandler.readPermissionArtifactsFromXmlFile(xmlFilePath);
}

int RestApiHelper::getPAParseStatus()
{
    return libnpntHandler.pa_parse_status;
}

void RestApiHelper::addTokenIntoLoginFile()
{
    LoginDataRecords *records = LoginDataRecords::getInstance();
    const QList<QPair<QString, QString>> session{{QStringLiteral("Container"), m_serverConfig->getContainer()},
                                                 {QStringLiteral("LoginToken"), m_serverConfig->getLoginToken()},
                                                 {QStringLiteral("SasToken"), m_serverConfig->getSasToken()}};
    for (const auto &record : session) {
        if (records->append(record.first, record.second) != LoginDataRecords::Recorded)
            qDebug() << "RestApiHelper: the" << record.first << "record was not stored";
    }
}

// ---- Messages and unconnected slots ----

void RestApiHelper::errorHandler(QString err)
{
    emit showErrorMessageBox(err);
}

void RestApiHelper::addMessageBox(QString title, QString message, int type)
{
    Q_UNUSED(title)
    Q_UNUSED(type)
    emit showErrorMessageBox(message);
}

void RestApiHelper::replyFinished(QNetworkReply *reply)
{
    // Only the size: a body may carry a credential.
    qDebug() << "RestApiHelper::replyFinished" << APIProcessor::httpStatus(reply) << reply->readAll().size() << "bytes";
}

void RestApiHelper::handleSSLErrors(QNetworkReply *)
{
    qDebug() << "RestApiHelper::handleSSLErrors(QNetworkReply *reply)->SSL error";
}

void RestApiHelper::timeOutHandler() {}
