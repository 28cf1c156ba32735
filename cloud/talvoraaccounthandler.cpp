/*
 * Signs a user in to the cloud account, restores or drops that sign-in from a local record file,
 * reads the viewer minutes and uploads an HD video. A sign-in posts the credentials, trades the
 * returned code for a token and ends in handleAPIResponse, which writes the records, announces the
 * result through dataReady and passes the tokens to ServerConfiguration. The next start reads the
 * same records back through checkUserData and checkPreviousLogin. Sign-in, one-time-code and
 * customer replies share m_statusCode, so readReply has to run first in their handlers.
 * Viewer-minutes and upload replies keep their status apart from it.
 */
#include "cloud/talvoraaccounthandler.h"

#include "base/cloudrequest.h"
#include "base/logindatarecords.h"
#include "base/secretstore.h"
#include "cloud/apiprocessor.h"
#include "cloud/loginprocessor.h"
#include "cloud/serverconfiguration.h"
#include "project/projectstructure.h"
#include "cloud/accountservices.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QHttpMultiPart>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSettings>
#include <QUrl>

#include <limits>

// Replies and records carry tokens: no body, record text or token is logged here.

namespace {
// Kept in a function-local static, so the check can be installed before the handler exists. It
// stays empty until setEmailCheck is called, and checkPreviousLogin then refuses a stored email.
std::function<bool(const QString &)> &emailCheck()
{
    static std::function<bool(const QString &)> check;
    return check;
}

std::function<TalvoraAccountHandler::VideoUpload()> &videoUploadSource()
{
    static std::function<TalvoraAccountHandler::VideoUpload()> source;
    return source;
}

// QSettings can be neither copied nor moved, so this return and the callers' initialisation depend
// on the guaranteed elision of C++17. The application name is read at each call and selects the
// store, so it must be set before credentials are saved or loaded.
QSettings credentialSettings()
{
    return QSettings(QStringLiteral("zorv"), QCoreApplication::applicationName());
}
} // namespace

TalvoraAccountHandler *TalvoraAccountHandler::getInstance()
{
    static TalvoraAccountHandler *instance = new TalvoraAccountHandler();
    return instance;
}

// The stored records are loaded during construction. The accountDataChanged emitted there reaches
// nobody, because nothing can be connected yet; users of the instance have to read the state
// themselves once they hold it.
TalvoraAccountHandler::TalvoraAccountHandler(QObject *parent)
    : QObject(parent), m_serverConfig(ServerConfiguration::getInstance())
{
    checkUserData();
}

void TalvoraAccountHandler::setEmailCheck(const std::function<bool(const QString &)> &check)
{
    emailCheck() = check;
}

QString TalvoraAccountHandler::getPilotRequestsUrl() const
{
    return m_serverConfig->getPilotRequestsUrl();
}

QString TalvoraAccountHandler::getStartRequestUrl() const
{
    return m_serverConfig->getStartRequestUrl(QString());
}

QString TalvoraAccountHandler::getEndRequestUrl() const
{
    return m_serverConfig->getEndRequestUrl();
}

QString TalvoraAccountHandler::getDroneRegistrationUrl() const
{
    return m_serverConfig->getDroneRegistrationUrl();
}

// ---- Sign-in exchange ----

void TalvoraAccountHandler::getTalvoraUserLogin(QString userName, QString password)
{
    // Kept because the reply arrives later: on success handleGetUserResponse makes this typed name
    // the account's email, while the record file gets the name from the reply.
    m_typedUserName = userName;
    // Encoding the client name stops it from adding query parts: "a&b" is sent as "a%26b".
    // TolerantMode then leaves the existing escapes as they are.
    const QString url = m_serverConfig->getLoginUrl() + QStringLiteral("?clientName=")
                        + QString::fromLatin1(QUrl::toPercentEncoding(m_serverConfig->getClientName()))
                        + QStringLiteral("&responseType=code");
    QJsonObject body;
    body.insert(QStringLiteral("username"), userName);
    body.insert(QStringLiteral("password"), password);
    QNetworkRequest request = CloudRequest::request(
        QUrl(url, QUrl::TolerantMode), m_serverConfig->authorizationHeader(m_serverConfig->getLoginClientKey()));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    // One outcome per reply, however often the sign-in was started.
    disconnect(this, &TalvoraAccountHandler::dataReady, this, nullptr);
    // The disconnect above drops every connection from dataReady to this object, not just this
    // one, so any other slot of this object that listens to dataReady has to be connected again
    // after a sign-in starts. Connections to other objects stay.
    connect(this, &TalvoraAccountHandler::dataReady, this, &TalvoraAccountHandler::handleGetUserResponse);
    CloudRequest::deliver(CloudRequest::manager()->post(request, QJsonDocument(body).toJson(QJsonDocument::Indented)),
                          this, &TalvoraAccountHandler::handleAPIResponse);
}

// Second half of the exchange. The reply goes to handleAPIResponse again, this time expected to
// hold access_token. The percent rule gives "a+b" as "a%2Bb", while "a%2Bb" passes unchanged. This
// step authorises itself with the server credentials, not the login client key used by the first
// step.
void TalvoraAccountHandler::sendRedirectRequest(QString token)
{
    // '%' stays so an encoded code is not encoded twice; nothing in the code adds query parts.
    const QString url = m_serverConfig->getTokenUrl() + QStringLiteral("?code=")
                        + QString::fromLatin1(QUrl::toPercentEncoding(token, QByteArrayLiteral("%")));
    QNetworkRequest request = CloudRequest::request(
        QUrl(url, QUrl::TolerantMode), ServerConfiguration::basicAuthorization(m_serverConfig->getServerCredentials()));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    CloudRequest::deliver(CloudRequest::manager()->get(request), this, &TalvoraAccountHandler::handleAPIResponse);
}

// Reading drains the reply, so call this once per reply and use the returned text. The callers
// test m_statusCode before they return to the event loop, so another reply cannot change it in
// between.
QString TalvoraAccountHandler::readReply(QNetworkReply *reply)
{
    const QString body = QString::fromUtf8(reply->readAll());
    // A reply cut off mid-body counts as no answer.
    m_statusCode = APIProcessor::completedHttpStatus(reply);
    qDebug() << "TalvoraAccountHandler: status" << m_statusCode;
    return body;
}

// Also reached from the one-time-code and customer handlers. After a 302 their outcome is
// therefore announced by dataReady, through handleAPIResponse or the failure here, and not by
// otpVerifys or customerData. A failure here leaves the stored tokens and the record file as they
// were.
void TalvoraAccountHandler::followRedirect(const QString &body)
{
    QString code;
    if (!loginprocessor::redirectCode(body, &code)) {
        qDebug() << "TalvoraAccountHandler: redirect without a code";
        emit dataReady(QStringLiteral("failed"));
        return;
    }
    sendRedirectRequest(code);
}

// Runs twice in a normal sign-in: first for the reply with the code, given as a 302 body or as
// authCode, then for the reply with the token. The first pass returns before any member or file is
// changed.
void TalvoraAccountHandler::handleAPIResponse(QNetworkReply *reply)
{
    const QString body = readReply(reply);
    // A 302 with an empty body has no code to follow; it falls through, yields no access token and
    // is announced as "failed".
    if (m_statusCode == 302 && !body.isEmpty()) {
        followRedirect(body);
        return;
    }
    // An error status is never a sign-in, whatever its body holds.
    const bool answered = APIProcessor::isSuccessStatus(m_statusCode);
    const QJsonObject object = APIProcessor::replyObject(body.toUtf8());
    const QString authCode = APIProcessor::jsonText(object.value(QStringLiteral("authCode")));
    if (answered && !authCode.isEmpty()) {
        sendRedirectRequest(authCode);
        return;
    }
    // A refused reply's body gives nothing, as a reply without these keys would.
    const QJsonObject given = answered ? object : QJsonObject();
    // All five values are overwritten even when the reply is refused, so a failed sign-in leaves
    // no token from an earlier one in these members.
    m_replyUserName = APIProcessor::jsonText(given.value(QStringLiteral("username")));
    m_accessToken = APIProcessor::jsonText(given.value(QStringLiteral("access_token")));
    m_expires = APIProcessor::jsonText(given.value(QStringLiteral("expires")));
    m_sasToken = APIProcessor::jsonText(given.value(QStringLiteral("sas_token")));
    m_container = APIProcessor::jsonText(given.value(QStringLiteral("container")));
    // Done before the token is tested, so a refused sign-in also removes the file that a restart
    // would restore from.
    removeLoginDataFile();
    if (m_accessToken.isEmpty()) {
        emit dataReady(QStringLiteral("failed"));
        return;
    }
    // The email has to be recorded before the token: checkPreviousLogin walks the records in order
    // and hands the token over together with the email it has met so far.
    addVantrelLoginProcessLogs(QStringLiteral("TalvoraEmail"), m_replyUserName);
    addVantrelLoginProcessLogs(QStringLiteral("LoginToken"), m_accessToken);
    addVantrelLoginProcessLogs(QStringLiteral("TalvoraStatusOk"), QStringLiteral("Ok"));
    emit dataReady(QStringLiteral("success"));
    m_serverConfig->setToken(m_username, m_accessToken);
    m_serverConfig->setSasToken(m_sasToken);
    m_serverConfig->setContainer(m_container);
    // Every sign-in refreshes the live-viewing minutes.
    getViewingMinuts();
}

void TalvoraAccountHandler::handleAPIResponse1(QNetworkReply *reply)
{
    const QString body = readReply(reply);
    if (m_statusCode == 302) {
        followRedirect(body);
        return;
    }
    const int verification = APIProcessor::jsonInt(APIProcessor::replyObject(body.toUtf8()).value(QStringLiteral("verification")));
    // Both conditions are needed: a success status whose verification is 0 is still "failed", and
    // so is an error status with a non-zero one.
    emit otpVerifys(APIProcessor::isSuccessStatus(m_statusCode) && verification != 0 ? QStringLiteral("success")
                                                                                     : QStringLiteral("failed"));
}

void TalvoraAccountHandler::handleAPIResponse2(QNetworkReply *reply)
{
    const QString body = readReply(reply);
    if (m_statusCode == 302) {
        followRedirect(body);
        return;
    }
    const QString message = APIProcessor::jsonText(APIProcessor::replyObject(body.toUtf8()).value(QStringLiteral("messsage")));
    // The signal carries just the verdict; the reply's text is tested for emptiness and goes no
    // further.
    emit customerData(!APIProcessor::isSuccessStatus(m_statusCode) || message.isEmpty() ? QStringLiteral("failed")
                                                                                         : QStringLiteral("success"));
}

// Any status other than the two words is ignored and leaves the sign-in state unchanged.
void TalvoraAccountHandler::handleGetUserResponse(QString status)
{
    if (status == QLatin1String("success")) {
        m_loggedIn = true;
        m_email = m_typedUserName;
    } else if (status == QLatin1String("failed")) {
        m_loggedIn = false;
        emit showIncorrectLoginMessageBox();
    }
}

void TalvoraAccountHandler::handleLoginResponse(QString status)
{
    qDebug() << "TalvoraAccountHandler::handleLoginResponse" << status;
}

// ---- Records and preferences ----

void TalvoraAccountHandler::addVantrelLoginProcessLogs(const QString &type, const QString &value)
{
    // An empty value writes no record, so a reply without a user name leaves the file without a
    // new TalvoraEmail entry instead of one with empty text.
    if (type.isEmpty() || value.isEmpty())
        return;
    if (LoginDataRecords::getInstance()->append(type, value) != LoginDataRecords::Recorded)
        qDebug() << "TalvoraAccountHandler: the" << type << "record did not reach the file";
}

// A failed removal is logged and the callers carry on, so code that runs afterwards cannot assume
// that the file is gone.
void TalvoraAccountHandler::removeLoginDataFile()
{
    if (QFile::exists(LoginDataRecords::fileName) && !QFile::remove(LoginDataRecords::fileName))
        qDebug() << "TalvoraAccountHandler: cannot remove" << LoginDataRecords::fileName;
}

void TalvoraAccountHandler::setIsSaveOfflineVideo(bool val)
{
    m_saveOfflineVideo = val;
    removeLoginDataFile();
    // The old entry is dropped before the new one is appended, so changing the preference
    // repeatedly does not pile up entries of this type.
    LoginDataRecords::getInstance()->removeType(QStringLiteral("SaveOfflineVideo"));
    addVantrelLoginProcessLogs(QStringLiteral("SaveOfflineVideo"), val ? QStringLiteral("true") : QStringLiteral("false"));
}

// Writes the settings only; m_username and m_password keep their values until loadLoginCredentials
// reads them back.
void TalvoraAccountHandler::setLoginCredentials(QString username, QString password)
{
    const QString protectedPassword = SecretStore::protect(password);
    QSettings s = credentialSettings();
    s.beginGroup(QStringLiteral("TalvoraCredentials"));
    s.setValue(QStringLiteral("username"), username);
    // Without a protected form nothing is remembered rather than the clear password.
    if (protectedPassword.isEmpty()) {
        qDebug() << "TalvoraAccountHandler: the password cannot be protected and is not remembered";
        // Removing the key matters because the user name above has already been replaced: a
        // password left from before would be paired with the wrong name.
        s.remove(QStringLiteral("password"));
    } else {
        s.setValue(QStringLiteral("password"), protectedPassword);
    }
    s.endGroup();
}

// The m_username read here is also the user name that sign-in and sign-out pass to
// ServerConfiguration::setToken.
void TalvoraAccountHandler::loadLoginCredentials()
{
    QSettings s = credentialSettings();
    s.beginGroup(QStringLiteral("TalvoraCredentials"));
    m_username = s.value(QStringLiteral("username")).toString();
    const QString stored = s.value(QStringLiteral("password")).toString();
    m_password = SecretStore::unprotect(stored);
    // A password an earlier installation kept in the clear is protected now.
    if (!stored.isEmpty() && !SecretStore::looksProtected(stored)) {
        // If protection fails, the stored value is left as it is and the conversion is tried again
        // at the next load.
        const QString protectedPassword = SecretStore::protect(stored);
        if (!protectedPassword.isEmpty())
            s.setValue(QStringLiteral("password"), protectedPassword);
    }
    s.endGroup();
}

// ---- Restore and logout ----

void TalvoraAccountHandler::checkUserData()
{
    // Only the sign-in flag is reset. Email, tokens, minutes and the video preference keep their
    // current values when the file is absent or has no record of that type.
    m_loggedIn = false;
    LoginDataRecords *records = LoginDataRecords::getInstance();
    if (QFile::exists(LoginDataRecords::fileName)) {
        QJsonParseError error;
        if (!records->reload(&error))
            qWarning() << "Error loading JSON:" << error.errorString() << "@" << error.offset;
        // A parse error is only logged, and the loop runs over whatever records() then holds. When
        // a type occurs twice, the later record wins.
        for (const QJsonValue &record : records->records()) {
            const QString type = LoginDataRecords::typeOf(record);
            const QString text = LoginDataRecords::textOf(record);
            if (type == QLatin1String("TalvoraEmail"))
                m_email = text;
            else if (type == QLatin1String("UserQuota"))
                m_viewerMinutes = text;
            else if (type == QLatin1String("LoginToken"))
                m_accessToken = text;
            else if (type == QLatin1String("SasToken"))
                m_sasToken = text;
            else if (type == QLatin1String("Container"))
                m_container = text;
            else if (type == QLatin1String("SaveOfflineVideo"))
                m_saveOfflineVideo = text == QLatin1String("true");
            // handleAPIResponse records this text only after it has received an access token;
            // records without it leave the user signed out here.
            if (text == QLatin1String("Ok"))
                m_loggedIn = true;
        }
    }
    // Emitted with or without a file, so listeners also learn that the user is signed out.
    emit accountDataChanged();
}

// Stricter about the email than checkUserData, and independent of the "Ok" record: it needs an
// email that passes the installed check or a non-empty token, and it hands the token to
// ServerConfiguration. A rejected record returns at once and leaves m_loggedIn as it was.
bool TalvoraAccountHandler::checkPreviousLogin()
{
    m_previousLogin = false;
    if (QFile::exists(LoginDataRecords::fileName)) {
        LoginDataRecords *records = LoginDataRecords::getInstance();
        QJsonParseError error;
        if (!records->reload(&error))
            qWarning() << "Error loading JSON:" << error.errorString() << "@" << error.offset;
        QString storedEmail;
        for (const QJsonValue &record : records->records()) {
            const QString type = LoginDataRecords::typeOf(record);
            if (type == QLatin1String("TalvoraEmail")) {
                const QString text = LoginDataRecords::textOf(record);
                // With no check installed the answer is a refusal, so setEmailCheck has to be
                // called before this method for a stored email to be accepted.
                if (!emailCheck() || !emailCheck()(text)) {
                    m_previousLogin = false;
                    return false;
                }
                m_previousLogin = true;
                storedEmail = text;
            } else if (type == QLatin1String("LoginToken")) {
                const QString token = LoginDataRecords::textOf(record);
                if (token.isEmpty()) {
                    m_previousLogin = false;
                    return false;
                }
                // storedEmail is filled only if the email record came earlier in the list;
                // otherwise the token is handed over with an empty user name.
                m_serverConfig->setToken(storedEmail, token);
                m_previousLogin = true;
            }
        }
    }
    m_loggedIn = m_previousLogin;
    return m_previousLogin;
}

void TalvoraAccountHandler::logoutAccount()
{
    // Cleared first, because removeTalvoraLoginFile deletes the project directory itself while
    // this flag is set; here the deletion is made once, by the direct call below.
    m_loggedIn = false;
    m_saveOfflineVideo = true;
    LoginDataRecords::getInstance()->clear();
    m_replyUserName.clear();
    m_accessToken.clear();
    ProjectStructure::getInstance()->deleteProjectDirectory();
    removeTalvoraLoginFile();
    m_previousLogin = false;
    emit accountDataChanged();
}

void TalvoraAccountHandler::removeTalvoraLoginFile()
{
    if (QFile::exists(LoginDataRecords::fileName)) {
        if (m_loggedIn)
            ProjectStructure::getInstance()->deleteProjectDirectory();
        removeLoginDataFile();
        // Reloads the state after the removal. With the file gone this just resets the sign-in
        // flag and tells the listeners.
        checkUserData();
    }
    // These follow checkUserData on purpose: had the file survived, that call would have read the
    // tokens from it back into the members. ServerConfiguration holds its own values, so it is
    // emptied separately.
    m_accessToken.clear();
    m_sasToken.clear();
    m_container.clear();
    m_serverConfig->setToken(m_username, QString());
    m_serverConfig->setSasToken(QString());
    m_serverConfig->setContainer(QString());
    AccountServices::current()->signedOut();
}

// ---- Viewer minutes and HD video ----

void TalvoraAccountHandler::setVideoUploadSource(const std::function<VideoUpload()> &source)
{
    videoUploadSource() = source;
}

QString TalvoraAccountHandler::getUploadVideoUrl(const QString &flightId, const QString &streamKey) const
{
    return m_serverConfig->getUploadVideoUrl(flightId, streamKey);
}

void TalvoraAccountHandler::discardStoredSignIn()
{
    // The status is set before the removal because removeTalvoraLoginFile consults m_loggedIn to
    // decide whether the project directory is deleted too.
    setTalvoraLoginStatus(false);
    removeTalvoraLoginFile();
}

void TalvoraAccountHandler::getViewingMinuts()
{
    // The account's own token, which the sign-in has just stored.
    QNetworkRequest request = CloudRequest::request(QUrl(m_serverConfig->getViewerMinutesUrl(), QUrl::TolerantMode),
                                                    m_serverConfig->authorizationHeader(m_accessToken));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    CloudRequest::deliver(CloudRequest::manager()->get(request), this, &TalvoraAccountHandler::handleViewerAPIResponse);
}

void TalvoraAccountHandler::handleViewerAPIResponse(QNetworkReply *reply)
{
    // Read directly instead of through readReply, so this background request does not overwrite
    // the m_statusCode of a sign-in in progress.
    const QByteArray body = reply->readAll();
    const int status = APIProcessor::httpStatus(reply);
    // A redirect, a failed request or a refusal is no count of minutes: the last one stays.
    if (status < 200 || status > 299 || reply->error() != QNetworkReply::NoError) {
        qDebug() << "TalvoraAccountHandler: viewer minutes not read, status" << status;
        return;
    }
    const QJsonObject object = APIProcessor::replyObject(body);
    // Both are widened before subtracting. A quota of 60 with 75 used gives "-15", so overuse
    // shows as a negative number; 2147483647 minus -1 would be 2147483648 and is held at
    // 2147483647.
    const qint64 quota = APIProcessor::jsonInt(object.value(QStringLiteral("quota")));
    const qint64 used = APIProcessor::jsonInt(object.value(QStringLiteral("used")));
    // Both are 32-bit counts: their difference needs 64 bits, and what is shown stays a 32-bit count.
    m_viewerMinutes = QString::number(qBound<qint64>(std::numeric_limits<qint32>::min(), quota - used,
                                                     std::numeric_limits<qint32>::max()));
    // Recorded so that checkUserData can show the last known minutes after a restart, before a new
    // reply arrives.
    addVantrelLoginProcessLogs(QStringLiteral("UserQuota"), m_viewerMinutes);
    emit accountDataChanged();
}

void TalvoraAccountHandler::uploadHDVideo()
{
    // Without an installed source the default upload has an empty path and takes the same exit as
    // an unreadable file.
    const VideoUpload upload = videoUploadSource() ? videoUploadSource()() : VideoUpload();
    m_uploadPercent = 0;
    m_lastUploadStatus = 0;
    auto *file = new QFile(upload.filePath);
    // The file has no parent yet, so this exit must delete it by hand. The isFile test rejects
    // directories, and open comes last so that it is tried only on a regular file.
    if (upload.filePath.isEmpty() || !QFileInfo(upload.filePath).isFile() || !file->open(QIODevice::ReadOnly)) {
        delete file;
        qDebug() << "TalvoraAccountHandler: no readable video file to upload";
        // The signal's argument is empty at the end of a sent upload too; here m_lastUploadStatus
        // stays 0.
        emit fileUpload(QString());
        return;
    }
    auto *multipart = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    QHttpPart part;
    part.setRawHeader(QByteArrayLiteral("Content-Disposition"),
                      QByteArrayLiteral("form-data;name=\"avatar\"; filename=\"video.mp4\""));
    part.setRawHeader(QByteArrayLiteral("Content-Type"), QByteArrayLiteral("multipart/form-data"));
    // The part does not take ownership of the device and reads it while sending, so the file must
    // stay open and alive until the reply is done. Making it a child of the multipart, and that a
    // child of the reply below, ties all three lifetimes together.
    part.setBodyDevice(file);
    file->setParent(multipart);
    multipart->append(part);

    // The URL carries the stream key: it is not logged.
    const QNetworkRequest request =
        CloudRequest::request(QUrl(getUploadVideoUrl(upload.flightId, upload.streamKey), QUrl::StrictMode),
                              m_serverConfig->authorizationHeader(m_accessToken), CloudRequest::Transfer);
    QNetworkReply *reply = CloudRequest::manager()->post(request, multipart);
    multipart->setParent(reply);
    CloudRequest::deliver(reply, this, &TalvoraAccountHandler::handleVideoUploadResponse);
    // Only the newest upload is remembered: if a second starts while the first is running,
    // cancelling reaches the second.
    m_uploadReply = reply;
    connect(reply, &QNetworkReply::uploadProgress, this, &TalvoraAccountHandler::fileUploadProgress);
    qDebug() << "TalvoraAccountHandler: HD video upload started," << file->size() << "bytes";
}

void TalvoraAccountHandler::fileUploadProgress(qlonglong sent, qlonglong total)
{
    // Qt reports a total of -1 when the size is unknown, and a total of 0 would divide by zero; in
    // both cases the last percentage stays.
    if (total <= 0 || sent < 0)
        return;
    // The fraction is cut off, not rounded: 999 of 1000 bytes gives 99. The smaller of the two
    // counts is used so that the result cannot pass 100.
    m_uploadPercent = static_cast<int>(static_cast<double>(qMin(sent, total)) * 100.0 / static_cast<double>(total));
}

void TalvoraAccountHandler::canceluploadHDVideo()
{
    // Aborting makes the reply finish, and handleVideoUploadResponse may clear m_uploadReply
    // during the call, so nothing may use the pointer after it.
    if (m_uploadReply && m_uploadReply->isRunning())
        m_uploadReply->abort();
}

void TalvoraAccountHandler::handleVideoUploadResponse(QNetworkReply *reply)
{
    reply->readAll();
    const int status = APIProcessor::httpStatus(reply);
    // An abort the operator asked for has no status; one the time-out made keeps its own.
    m_lastUploadStatus =
        reply->error() == QNetworkReply::OperationCanceledError && !CloudRequest::timedOut(reply) ? 0 : status;
    qDebug() << "TalvoraAccountHandler: HD video upload ended, status" << status;
    // An older upload that ends late must not clear the pointer to a newer one, or the newer could
    // no longer be cancelled.
    if (m_uploadReply == reply)
        m_uploadReply = nullptr;
    emit fileUpload(QString());
}
