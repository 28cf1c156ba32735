#include "sync/synchdatahandler.h"

#include "base/savefile.h"
#include "cloud/serverconfiguration.h"
#include "project/projectstructure.h"
#include "sync/readteams.h"
#include "sync/teammodehelper.h"

#include <QDateTime>
#include <QDebug>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStringList>

namespace {
const QString kLocalMetaData = QStringLiteral("localWorkspaceMetaData.json");
const QString kServerMetaData = QStringLiteral("serverWorkspaceMetaData.json");
const QString kUploadAck = QStringLiteral("uploadAckFileList.json");
const QString kWorkspace = QStringLiteral("VantrelWorkspace");
const QString kBlobScheme = QStringLiteral("http://");

QString segment(QString path, int index)
{
    if (path.startsWith(QLatin1Char('.')))
        path.remove(0, 2);
    return path.split(QLatin1Char('/')).value(index);
}

QString modifiedText(const QFileInfo &info)
{
    return info.lastModified().toString(QStringLiteral("ddd, dd MMMM yyyy hh:mm:ss ")) + QStringLiteral("GMT");
}
} // namespace

const QString SynchDataHandler::blobEndpointHost = QStringLiteral("talvorastorage.blob.core.windows.net");

ServerApiProcessor::ServerApiProcessor(QObject *parent) : QObject(parent) {}

void ServerApiProcessor::handleAPIResponse(QNetworkReply *reply)
{
    m_status = httpStatus(reply);
    if (m_status == 302)
        return;
    qDebug() << "ServerApiProcessor: reply of" << reply->readAll().size() << "bytes";
    emit dataReady(QString());
}

SynchDataHandler::SynchDataHandler(QObject *parent)
    : QObject(parent), m_manager(new QNetworkAccessManager(this))
{
}

SynchDataHandler *SynchDataHandler::getInstance()
{
    static SynchDataHandler *instance = new SynchDataHandler();
    return instance;
}

int SynchDataHandler::readJsonFile(const QString &path, QJsonDocument &document)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return 5;
    const QByteArray bytes = file.readAll();
    const int nul = bytes.indexOf('\0');
    document = QJsonDocument::fromJson(nul >= 0 ? bytes.left(nul) : bytes);
    return 1;
}

int SynchDataHandler::writeJsonFile(const QString &path, const QJsonDocument &document)
{
    QString error;
    if (!saveFileAtomically(path, document.toJson(QJsonDocument::Indented), &error)) {
        qDebug() << "SynchDataHandler: cannot write" << path << error;
        return 5;
    }
    return 1;
}

QString SynchDataHandler::fileChecksum(const QString &path, QCryptographicHash::Algorithm algorithm)
{
    QFile file(path);
    QCryptographicHash hash(algorithm);
    if (!file.open(QIODevice::ReadOnly) || !hash.addData(&file)) {
        qDebug() << "----------Checksum calculation failed------------- : " << path;
        return QString();
    }
    return QString::fromLatin1(hash.result().toHex());
}

QString SynchDataHandler::makeCloudLink(QString &path)
{
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return kBlobScheme + blobEndpointHost + QLatin1Char('/') + m_processor.serverConfig()->getContainer()
           + QLatin1Char('/') + path;
}

QJsonObject SynchDataHandler::metadataEntry(const QString &path)
{
    QString linkPath = path;
    QJsonObject entry;
    entry.insert(QStringLiteral("path"), QStringLiteral("./") + path);
    entry.insert(QStringLiteral("checksum"), fileChecksum(path, QCryptographicHash::Md5));
    entry.insert(QStringLiteral("modified"), modifiedText(QFileInfo(path)));
    entry.insert(QStringLiteral("deleted"), 0);
    entry.insert(QStringLiteral("cloud_link"), makeCloudLink(linkPath));
    return entry;
}

int SynchDataHandler::updateMetaData()
{
    emit progressMessage(QStringLiteral("Updating local metadata."));

    // Entries of deleted files are carried until the server has seen them; anything else is rebuilt.
    QJsonArray carried;
    QJsonDocument old;
    if (QFile::exists(kLocalMetaData) && readJsonFile(kLocalMetaData, old) == 1) {
        const QJsonArray entries = old.object().value(QStringLiteral("metadata")).toArray();
        for (const QJsonValue &value : entries) {
            const QJsonObject entry = value.toObject();
            const QJsonValue deleted = entry.value(QStringLiteral("deleted"));
            if (!deleted.isDouble() || deleted.toDouble() != 1.0)
                continue;
            if (!QFileInfo::exists(entry.value(QStringLiteral("path")).toString().mid(2)))
                carried.append(entry);
        }
    }

    QJsonArray metadata;
    QDirIterator it(kWorkspace, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info = it.fileInfo();
        if (info.isSymLink() || !info.isFile())
            continue;
        // Offline flight logs go up by their own request, not with the workspace.
        if (path.contains(QStringLiteral("/Flight_Log/offline_")))
            continue;
        metadata.append(metadataEntry(path));
    }
    for (const QJsonValue &entry : carried)
        metadata.append(entry);

    const QString teamId = TeamModeHelper::getInstance()->getTeamIDByName(ReadTeams::getInstance()->getTeamName());
    QJsonObject root;
    root.insert(QStringLiteral("metadata"), metadata);
    root.insert(QStringLiteral("team_id"), teamId.isNull() ? QString(QLatin1String("")) : teamId);
    writeJsonFile(kLocalMetaData, QJsonDocument(root));
    return 1;
}

void SynchDataHandler::deleteProjectAndPlanFormMetadata(QString projectName, QString planName)
{
    const QString project = segment(projectName, 1);
    const bool wholeProject = planName.isEmpty();
    const QString plan = wholeProject ? QString() : segment(planName, 2);
    // Without the project (or plan) segment every entry would match the empty name.
    if (project.isEmpty() || (!wholeProject && plan.isEmpty())) {
        qDebug() << "SynchDataHandler: no project or plan in" << projectName << planName;
        return;
    }

    // Nothing to mark without the file, and writing an empty one would report nothing anyway.
    QFile file(kLocalMetaData);
    if (!file.exists())
        return;
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    const QByteArray bytes = file.readAll();
    file.close();
    const int nul = bytes.indexOf('\0');
    const QByteArray text = nul >= 0 ? bytes.left(nul) : bytes;
    const QJsonDocument parsed = QJsonDocument::fromJson(text);
    const QJsonValue stored = parsed.object().value(QStringLiteral("metadata"));
    QJsonObject root;
    QJsonArray metadata;
    if (!parsed.isObject() || !(stored.isArray() || stored.isUndefined())) {
        // The sync's record of uploaded files is not replaced by an empty one without a copy.
        QString error;
        if (!saveFileAtomically(kLocalMetaData + QStringLiteral(".bad"), bytes, &error)) {
            qDebug() << "SynchDataHandler: unreadable metadata not kept aside, left as it is:" << error;
            return;
        }
        qDebug() << "SynchDataHandler: unreadable metadata kept as" << kLocalMetaData + QStringLiteral(".bad");
    } else {
        root = parsed.object();
        metadata = stored.toArray();
        for (int i = 0; i < metadata.size(); ++i) {
            QJsonObject entry = metadata.at(i).toObject();
            const QStringList parts = entry.value(QStringLiteral("path")).toString().split(QLatin1Char('/'));
            if (parts.value(2) == project && (wholeProject || parts.value(3) == plan)) {
                entry.insert(QStringLiteral("deleted"), 1);
                metadata.replace(i, entry);
            }
        }
    }
    root.insert(QStringLiteral("metadata"), metadata);
    writeJsonFile(kLocalMetaData, QJsonDocument(root));
}

void SynchDataHandler::clearMetaFiles()
{
    for (const QString &name : {kLocalMetaData, kServerMetaData, kUploadAck}) {
        if (QFile::exists(name) && !QFile::remove(name))
            qDebug() << "SynchDataHandler: cannot remove" << name;
    }
}

void SynchDataHandler::disconnectManager()
{
    disconnect(m_manager, &QNetworkAccessManager::finished, this, nullptr);
}

QNetworkRequest SynchDataHandler::serverRequest(const QString &url) const
{
    ServerConfiguration *config = m_processor.serverConfig();
    QNetworkRequest request{QUrl(url)};
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    request.setRawHeader("Authorization", (config->getAuthType() + config->getAuthorizationValue()).toLocal8Bit());
    return request;
}

int SynchDataHandler::synchStart()
{
    m_inProgress = true;
    m_downloadReplies = m_uploadReplies = m_deleteReplies = 0;
    m_upIndex = m_downIndex = m_deleteIndex = 0;
    m_stepTotal = 0;
    disconnectManager();
    m_progress = 0.0f;
    m_uploadedList.clear();
    m_state = 2;
    connect(this, &SynchDataHandler::receivedServerSyncReply, this, &SynchDataHandler::syncStateHandler,
            Qt::UniqueConnection);
    const int result = sendSyncRequest(kLocalMetaData);
    if (result != 1)
        failSync(QStringLiteral("request not sent, code %1").arg(result));
    return 1;
}

void SynchDataHandler::synchCancel()
{
    qDebug() << "Sync cancel";
    m_state = 6;
    disconnect(this, &SynchDataHandler::receivedServerSyncReply, this, nullptr);
    disconnect(this, &SynchDataHandler::allFileUploaComplete, this, nullptr);
    disconnect(this, &SynchDataHandler::allFileDownloadComplete, this, nullptr);
    disconnect(this, &SynchDataHandler::allFileDeleteComplete, this, nullptr);
    disconnect(this, &SynchDataHandler::receiveAckUploadReply, this, nullptr);
    disconnect(this, &SynchDataHandler::fileUpload, this, nullptr);
    disconnect(this, &SynchDataHandler::fileDownload, this, nullptr);
    disconnect(this, &SynchDataHandler::fileDelete, this, nullptr);
    m_inProgress = false;
}

void SynchDataHandler::failSync(const QString &why)
{
    qDebug() << "SynchDataHandler: sync failed:" << why;
    synchCancel();
    emit progressMessage(QStringLiteral("Sync failed."));
}

int SynchDataHandler::sendSyncRequest(QString metadataFilePath)
{
    if (metadataFilePath.isEmpty())
        return 3;
    updateMetaData();
    QFile file(metadataFilePath);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return 6;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    file.close();
    disconnectManager();
    connect(m_manager, &QNetworkAccessManager::finished, this, &SynchDataHandler::handleSyncResponse);
    m_manager->post(serverRequest(m_processor.serverConfig()->getProjectSyncUrl()),
                    document.toJson(QJsonDocument::Indented));
    return 1;
}

void SynchDataHandler::handleSyncResponse(QNetworkReply *reply)
{
    reply->deleteLater();
    QString result = QStringLiteral("failed");
    const int status = APIProcessor::httpStatus(reply);
    setResponseCode(status);
    const QByteArray body = reply->readAll();
    const QJsonDocument document = QJsonDocument::fromJson(body);
    // An error reply or a body that is no document is not the server's lists.
    if (reply->error() != QNetworkReply::NoError || status < 200 || status > 299 || !document.isObject()) {
        emit receivedServerSyncReply(result);
        return;
    }
    if (writeJsonFile(kServerMetaData, document) == 1)
        result = QStringLiteral("success");
    if (result == QLatin1String("success") && (status == 200 || status == 202 || status == 203 || status == 204)) {
        const QJsonObject root = document.object();
        const QString message = APIProcessor::jsonText(root.value(QStringLiteral("message")));
        if (!message.isEmpty()) {
            if (m_inProgress)
                m_state = 7;
            result = message;
        } else {
            const QJsonArray storage = root.value(QStringLiteral("storage_details")).toArray();
            for (const QJsonValue &value : storage) {
                const QJsonObject details = value.toObject();
                qDebug() << "setContainerName : " << m_containerName;
                m_containerName = APIProcessor::jsonText(details.value(QStringLiteral("id")));
                m_sasToken = APIProcessor::jsonText(details.value(QStringLiteral("st")));
                m_processor.serverConfig()->setSasToken(m_sasToken);
            }
            result = writeJsonFile(kServerMetaData, document) == 1 ? QStringLiteral("success")
                                                                    : QStringLiteral("failed");
        }
    }
    emit receivedServerSyncReply(result);
}

void SynchDataHandler::syncStateHandler(QString m_data)
{
    qDebug() << "syncCurrentState : " << m_state << m_data;
    switch (m_state) {
    case 2:
        m_progress = 0.0f;
        if (m_data != QLatin1String("success")) {
            failSync(QStringLiteral("no usable projectSync reply"));
            return;
        }
        if (readJsonFile(kServerMetaData, m_serverMetadata) != 1) {
            failSync(QStringLiteral("server metadata unreadable"));
            return;
        }
        m_state = 3;
        connect(this, &SynchDataHandler::allFileUploaComplete, this, &SynchDataHandler::syncStateHandler,
                Qt::UniqueConnection);
        if (upsyncProcess() != 0)
            return;
        Q_FALLTHROUGH();
    case 3:
        m_progress = 0.0f;
        if (readJsonFile(kServerMetaData, m_serverMetadata) != 1) {
            failSync(QStringLiteral("server metadata unreadable"));
            return;
        }
        m_state = 4;
        connect(this, &SynchDataHandler::allFileDownloadComplete, this, &SynchDataHandler::syncStateHandler,
                Qt::UniqueConnection);
        if (downsyncProcess() != 0)
            return;
        Q_FALLTHROUGH();
    case 4:
        m_progress = 0.0f;
        if (readJsonFile(kServerMetaData, m_serverMetadata) != 1) {
            failSync(QStringLiteral("server metadata unreadable"));
            return;
        }
        m_state = 5;
        connect(this, &SynchDataHandler::allFileDeleteComplete, this, &SynchDataHandler::syncStateHandler,
                Qt::UniqueConnection);
        if (deletesyncProcess() != 0)
            return;
        Q_FALLTHROUGH();
    case 5:
        m_progress = 0.0f;
        m_state = 6;
        connect(this, &SynchDataHandler::receiveAckUploadReply, this, &SynchDataHandler::syncStateHandler,
                Qt::UniqueConnection);
        sendUploadAckProcess(nullptr);
        return;
    case 6:
        finishSync(QStringLiteral("Sync finished."));
        return;
    case 7:
        finishSync(m_data);
        return;
    default:
        return;
    }
}

void SynchDataHandler::finishSync(const QString &lastMessage)
{
    updateMetaData();
    disconnect(this, &SynchDataHandler::receiveAckUploadReply, this, nullptr);
    emit syncCompleted(QString(QLatin1String("")));
    emit progressMessage(QStringLiteral("Please wait while loading project."));
    ProjectStructure::getInstance()->loadProjects();
    emit progressMessage(lastMessage);
    m_progress = 1.0f;
    m_inProgress = false;
}

int SynchDataHandler::upsyncProcess()
{
    emit progressMessage(QStringLiteral("Started upsync process."));
    m_upList = m_serverMetadata.object().value(QStringLiteral("upSync")).toArray();
    m_upIndex = 0;
    m_upSize = m_upList.size();
    // No blob transport is attached to this handler yet: a list with entries cannot be carried
    // out, and the sync says so instead of reporting a transfer that never happened.
    if (m_upSize > 0) {
        failSync(QStringLiteral("upload list not carried out: no blob transport"));
        return 1;
    }
    return 0;
}

int SynchDataHandler::downsyncProcess()
{
    m_downList = m_serverMetadata.object().value(QStringLiteral("downSync")).toArray();
    m_downIndex = 0;
    m_downSize = m_downList.size();
    // No blob transport is attached to this handler yet: a list with entries cannot be carried
    // out, and the sync says so instead of reporting a transfer that never happened.
    if (m_downSize > 0) {
        failSync(QStringLiteral("download list not carried out: no blob transport"));
        return 1;
    }
    return 0;
}

int SynchDataHandler::deletesyncProcess()
{
    emit progressMessage(QStringLiteral("Started sync delete process."));
    m_deleteIndex = 0;
    m_deleteSize = m_serverMetadata.object().value(QStringLiteral("toDelete")).toArray().size();
    // No blob transport is attached to this handler yet: a list with entries cannot be carried
    // out, and the sync says so instead of reporting a transfer that never happened.
    if (m_deleteSize > 0) {
        failSync(QStringLiteral("delete list not carried out: no blob transport"));
        return 1;
    }
    return 0;
}

int SynchDataHandler::sendUploadAckProcess(QJsonDocument *metaObjectJsonArray)
{
    Q_UNUSED(metaObjectJsonArray)
    m_stepTotal = 0;
    disconnectManager();
    emit progressMessage(QStringLiteral("Started upload ack process."));
    QJsonArray uploaded;
    for (const QString &path : qAsConst(m_uploadedList)) {
        if (QFileInfo(path).isFile())
            uploaded.append(metadataEntry(path));
    }
    QJsonObject root;
    root.insert(QStringLiteral("uploaded"), uploaded);
    const QJsonDocument document(root);
    writeJsonFile(kUploadAck, document);
    disconnectManager();
    connect(m_manager, &QNetworkAccessManager::finished, this, &SynchDataHandler::handleAckUploadResponse);
    m_manager->post(serverRequest(m_processor.serverConfig()->getUploadAckUrl()),
                    document.toJson(QJsonDocument::Indented));
    return 1;
}

void SynchDataHandler::handleAckUploadResponse(QNetworkReply *reply)
{
    reply->deleteLater();
    const QByteArray body = reply->readAll();
    qDebug() << "Received Data : " << body;
    qDebug() << "SynchDataHandler: upload ack status" << APIProcessor::httpStatus(reply);
    emit receiveAckUploadReply(QString::fromUtf8(body));
}

int SynchDataHandler::getResponseCode() const
{
    qDebug() << "getresCode:" << m_syncResponseCode;
    return m_syncResponseCode;
}

void SynchDataHandler::setResponseCode(int code)
{
    qDebug() << "resCode:" << code;
    m_syncResponseCode = code;
}
