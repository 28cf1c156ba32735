/*
 * Gives the installation a persistent id and reports it to the tracking service. Creating the
 * single instance loads the id from a JSON file, or makes a new one and saves it when the file is
 * absent or holds no usable id. callGCSTrackAPI then posts the id it is given together with the
 * locale's country, and a 200 answer causes the file to be written again.
 */
#include "cloud/checkforuuid.h"

#include "base/cloudrequest.h"
#include "base/savefile.h"
#include "cloud/apiprocessor.h"
#include "cloud/serverconfiguration.h"

#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>
#include <QUuid>

const QString CheckForUUID::fileName = QStringLiteral("UIDNo.json");

namespace {
// A UUID in the 36-character form this class writes.
bool isInstallationId(const QString &text)
{
    // 32 hex digits and 4 hyphens make 36. The length test is needed because QUuid also parses the
    // 38-character form with braces.
    return text.size() == 36 && !QUuid(text).isNull();
}
} // namespace

CheckForUUID::CheckForUUID(QObject *parent) : QObject(parent)
{
    checkUIDFile();
}

CheckForUUID *CheckForUUID::getInstance()
{
    // Never deleted, so the pointer stays valid until the process ends. The file has been checked
    // by the time the first caller gets it.
    static CheckForUUID *instance = new CheckForUUID();
    return instance;
}

QString CheckForUUID::generateUUID()
{
    // Changes the id in memory only; writeUIDFile() must follow for it to survive a restart.
    m_uid = QUuid::createUuid().toString(QUuid::WithoutBraces);
    return m_uid;
}

void CheckForUUID::checkUIDFile()
{
    QFile file(fileName);
    if (file.exists()) {
        if (file.open(QIODevice::ReadOnly | QIODevice::Text)) {
            const QByteArray content = file.readAll();
            file.close();
            m_uid = APIProcessor::jsonText(APIProcessor::replyObject(content).value(QStringLiteral("uid")));
        }
        // Tested even when the file could not be opened: an id already in memory is then kept,
        // while during construction m_uid is still empty and a new one is made.
        if (isInstallationId(m_uid))
            return;
        // An unreadable file or one without a usable id would leave the installation without an
        // id for good: a new one replaces it.
        qDebug() << "CheckForUUID:" << fileName << "holds no usable id, making a new one";
    }
    generateUUID();
    writeUIDFile();
}

bool CheckForUUID::writeUIDFile()
{
    if (m_uid.isEmpty())
        return false;
    QJsonObject object;
    object.insert(QStringLiteral("uid"), m_uid);
    object.insert(QStringLiteral("time"), QDateTime::currentDateTime().toString(QStringLiteral("yyyy.MM.dd hh:mm:ss")));
    QString error;
    if (!saveFileAtomically(fileName, QJsonDocument(object).toJson(QJsonDocument::Indented), &error)) {
        qDebug() << "CheckForUUID: cannot write" << fileName << error;
        return false;
    }
    return true;
}

void CheckForUUID::callGCSTrackAPI(QString uid)
{
    if (uid.isEmpty()) {
        qDebug() << "CheckForUUID: no installation id, no tracking request";
        return;
    }
    ServerConfiguration *config = ServerConfiguration::getInstance();
    const QString country = QLocale::countryToString(QLocale().country());
    QNetworkRequest request = config->cloudRequest(config->getGcsTrackUrl(uid, country));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    CloudRequest::deliver(CloudRequest::manager()->post(request, QByteArray()), this,
                          &CheckForUUID::handleGetGCSTrackResponse);
}

void CheckForUUID::handleGetGCSTrackResponse(QNetworkReply *reply)
{
    reply->readAll();
    const int status = APIProcessor::httpStatus(reply);
    // Saves m_uid, not the id passed to callGCSTrackAPI, and so renews the "time" entry.
    if (status == 200)
        writeUIDFile();
    else
        qDebug() << "CheckForUUID: tracking request answered" << status;
}
