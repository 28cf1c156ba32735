/*
 * Brings the workspace folder and the cloud storage into line, one request at a time. A sync posts
 * the rebuilt local metadata, keeps the lists of the reply in memory, then works through uploads,
 * downloads and local deletions before it acknowledges the uploads. Reply handlers emit signals
 * that send the next transfer or lead back into the state machine, so control passes through
 * signals and m_state rather than through one long call. Between syncs the JSON metadata files
 * serve to mark deleted plans and to find plans with unsent changes. Server paths are mapped to
 * workspace files before anything is read, written or removed.
 */
#include "sync/synchdatahandler.h"

#include "base/cloudrequest.h"
#include "base/pathname.h"
#include "base/savefile.h"
#include "cloud/serverconfiguration.h"
#include "project/projectstructure.h"
#include "sync/readteams.h"
#include "sync/teammodehelper.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSettings>
#include <QStringList>
#include <QVariant>

namespace {
// This name and the ones below are relative, so the metadata files and the workspace are looked up
// in the current directory of the process.
const QString kLocalMetaData = QStringLiteral("localWorkspaceMetaData.json");
// Written from the projectSync reply; unsyncedPlans reads its "upSync" list after a sync that
// stopped half way.
const QString kServerMetaData = QStringLiteral("serverWorkspaceMetaData.json");
// Holds the uploads the last sync reported to the server; unsyncedPlans takes them off its pending
// list.
const QString kUploadAck = QStringLiteral("uploadAckFileList.json");
const QString kWorkspace = QStringLiteral("VantrelWorkspace");
// Appears only in the links makeCloudLink writes; transfers take their scheme from m_blobScheme.
const QString kBlobScheme = QStringLiteral("http://");

// Part number `index` of a path, counted without a leading "./": for
// "./VantrelWorkspace/P1/PlanA", 1 gives "P1" and 2 gives "PlanA". An index past the end gives an
// empty text, which callers have to check.
QString segment(QString path, int index)
{
    // Two characters go, on the assumption that a slash follows the dot.
    if (path.startsWith(QLatin1Char('.')))
        path.remove(0, 2);
    return path.split(QLatin1Char('/')).value(index);
}

// Has to stay in step with the first pattern of parseModified, which reads the same layout back.
QString modifiedText(const QFileInfo &info)
{
    return info.lastModified().toString(QStringLiteral("ddd, dd MMMM yyyy hh:mm:ss ")) + QStringLiteral("GMT");
}

// The station writes full month names; the short RFC form is read as well.
QDateTime parseModified(const QString &text)
{
    // The quoted GMT is matched as plain text and causes no time zone conversion.
    static const QStringList patterns = {QStringLiteral("ddd, dd MMMM yyyy hh:mm:ss' GMT'"),
                                         QStringLiteral("ddd, d MMM yyyy hh:mm:ss' GMT'")};
    for (const QString &pattern : patterns) {
        // Day and month names depend on the language, so each pattern is tried with the system's
        // names and then with the English ones of the C locale.
        for (const QLocale &locale : {QLocale::system(), QLocale::c()}) {
            const QDateTime time = locale.toDateTime(text, pattern);
            if (time.isValid())
                return time;
        }
    }
    // An invalid time tells writeDownloadedFile to leave the file times alone.
    return QDateTime();
}

// Only the JSON number 1 counts; a missing key, true or the text "1" leaves the entry undeleted.
bool markedDeleted(const QJsonObject &entry)
{
    const QJsonValue deleted = entry.value(QStringLiteral("deleted"));
    return deleted.isDouble() && deleted.toDouble() == 1.0;
}

// A path named by the server ("./" optional, "\" read as "/"), cleaned, when it names a file below
// the workspace folder; otherwise empty.
QString workspaceFilePath(QString path)
{
    // Backslashes are turned first, so that the checks below see every separator as "/".
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (path.isEmpty() || QDir::isAbsolutePath(path))
        return QString();
    // Cleaning resolves ".." before the first part is compared: "./VantrelWorkspace/A/../B/x.json"
    // becomes "VantrelWorkspace/B/x.json", while "VantrelWorkspace/../x" becomes "x" and is
    // refused for having one part.
    const QString clean = QDir::cleanPath(path);
    const QStringList parts = clean.split(QLatin1Char('/'));
    if (parts.size() < 2 || parts.first() != kWorkspace)
        return QString();
    // Each part has to pass by itself, folders as well as the file name.
    for (const QString &part : parts) {
        if (!isSafePathName(part))
            return QString();
    }
    return clean;
}

// The workspace file a blob address stands for: its path after the container segment.
QString workspaceFileOfUrl(const QUrl &url)
{
    // Splitting "/box/VantrelWorkspace/P1/a.json" gives an empty part, "box" and then the
    // workspace path. The first two are dropped below, so an address without a container or
    // without anything after it yields an empty text.
    QStringList parts = url.path(QUrl::FullyDecoded).split(QLatin1Char('/'));
    if (parts.size() < 3 || !parts.at(0).isEmpty() || parts.at(1).isEmpty())
        return QString();
    parts.erase(parts.begin(), parts.begin() + 2);
    return workspaceFilePath(parts.join(QLatin1Char('/')));
}

// Judges the place on disk, where workspaceFilePath judges only the text of the path; callers that
// write or remove files need both.
bool resolvesInsideWorkspace(const QString &path)
{
    return resolvesInsideFolder(path, kWorkspace);
}

// The address and the headers, never the query: it holds the storage token.
void logBlobRequest(const QNetworkRequest &request)
{
    qDebug() << "SynchDataHandler: request" << request.url().toString(QUrl::RemoveQuery);
    const QList<QByteArray> names = request.rawHeaderList();
    for (const QByteArray &name : names)
        qDebug().noquote() << QString::fromLatin1(name + " = " + request.rawHeader(name));
}

// The workspace files the sync carries, in the order of the walk: regular files, no links, and no
// offline flight logs (they go up by their own request, not with the workspace).
QStringList syncedWorkspaceFiles()
{
    QStringList files;
    // Hidden and system entries are included so that the list covers such files too. Without the
    // FollowSymlinks flag the walk does not descend into linked folders.
    QDirIterator it(kWorkspace, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info = it.fileInfo();
        // The link test is needed beside isFile(), which looks through a link at its target.
        if (info.isSymLink() || !info.isFile() || path.contains(QStringLiteral("/Flight_Log/offline_")))
            continue;
        files.append(path);
    }
    return files;
}

// Name of the dynamic property by which watchReply stamps a reply with the number of the sync that
// sent it.
const char *const kGenerationProperty = "syncGeneration";

// The projectSync reply as it is stored: every "st" (the storage SAS token) of "storage_details"
// left out, so the file holds no credential.
QJsonDocument withoutStorageTokens(const QJsonDocument &document)
{
    // Works on a copy; the caller's document keeps the tokens, which the transfers of the running
    // sync still need.
    QJsonObject root = document.object();
    const QJsonValue details = root.value(QStringLiteral("storage_details"));
    if (!details.isArray())
        return document;
    QJsonArray stored;
    for (const QJsonValue &value : details.toArray()) {
        // Entries that are no objects cannot hold an "st" key and are stored unchanged, so the
        // array keeps its length and order.
        if (!value.isObject()) {
            stored.append(value);
            continue;
        }
        QJsonObject entry = value.toObject();
        entry.remove(QStringLiteral("st"));
        stored.append(entry);
    }
    root.insert(QStringLiteral("storage_details"), stored);
    return QJsonDocument(root);
}
} // namespace

// Settings key that readBlobScheme looks up within the server settings group.
const QString SynchDataHandler::blobSchemeKey = QStringLiteral("blobScheme");

// Host written into the links of the local metadata; for a transfer, the host comes from the link
// in the server's list.
const QString SynchDataHandler::blobEndpointHost = QStringLiteral("talvorastorage.blob.core.windows.net");

ServerApiProcessor::ServerApiProcessor(QObject *parent) : QObject(parent) {}

// Stores the status for later queries and announces the reply with an empty text, so the body's
// size is logged but its content is not passed on. A 302 ends here without the signal.
void ServerApiProcessor::handleAPIResponse(QNetworkReply *reply)
{
    m_status = httpStatus(reply);
    if (m_status == 302)
        return;
    qDebug() << "ServerApiProcessor: reply of" << reply->readAll().size() << "bytes";
    emit dataReady(QString());
}

SynchDataHandler::SynchDataHandler(QObject *parent) : QObject(parent) {}

// Created on first use and not destroyed here, so the object keeps its signals and sync state for
// the rest of the run.
SynchDataHandler *SynchDataHandler::getInstance()
{
    static SynchDataHandler *instance = new SynchDataHandler();
    return instance;
}

// Returns 5 when the file cannot be opened, otherwise 1. Text that is not JSON also gives 1, with
// a null document, so callers read it as one without entries.
int SynchDataHandler::readJsonFile(const QString &path, QJsonDocument &document)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return 5;
    const QByteArray bytes = file.readAll();
    // Anything from the first NUL byte on is cut off before parsing, since the parser would reject
    // the text as a whole.
    const int nul = bytes.indexOf('\0');
    document = QJsonDocument::fromJson(nul >= 0 ? bytes.left(nul) : bytes);
    return 1;
}

// Returns 1 when the file was written and 5 when not, the same codes as readJsonFile.
int SynchDataHandler::writeJsonFile(const QString &path, const QJsonDocument &document)
{
    QString error;
    if (!saveFileAtomically(path, document.toJson(QJsonDocument::Indented), &error)) {
        qDebug() << "SynchDataHandler: cannot write" << path << error;
        return 5;
    }
    return 1;
}

// Lower-case hex digest of the file content, fed to the hash from the open file rather than loaded
// as a whole. A null text means the file could not be opened or read.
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

// Also changes the caller's `path`, turning its backslashes into slashes; pass a copy when the
// original spelling is still needed.
QString SynchDataHandler::makeCloudLink(QString &path)
{
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return kBlobScheme + blobEndpointHost + QLatin1Char('/') + m_processor.serverConfig()->getContainer()
           + QLatin1Char('/') + path;
}

// `path` is relative and starts with the workspace folder. The entry stores it with "./" in front,
// which is why readers of the metadata drop two characters or count one more part. The checksum is
// calculated on each call, so the whole file is read.
QJsonObject SynchDataHandler::metadataEntry(const QString &path)
{
    // A copy, because makeCloudLink rewrites its argument.
    QString linkPath = path;
    QJsonObject entry;
    entry.insert(QStringLiteral("path"), QStringLiteral("./") + path);
    entry.insert(QStringLiteral("checksum"), fileChecksum(path, QCryptographicHash::Md5));
    entry.insert(QStringLiteral("modified"), modifiedText(QFileInfo(path)));
    entry.insert(QStringLiteral("deleted"), 0);
    entry.insert(QStringLiteral("cloud_link"), makeCloudLink(linkPath));
    return entry;
}

// Rebuilds the local metadata from the files on disk; of the old file only deletion marks survive.
// sendSyncRequest calls it before posting and finishSync after the transfers, so that the record
// also covers what was downloaded.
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
            if (!markedDeleted(entry))
                continue;
            // A file that exists again loses its deletion mark: the walk below lists it with
            // "deleted" 0, and carrying the old entry too would list the path twice.
            if (!QFileInfo::exists(entry.value(QStringLiteral("path")).toString().mid(2)))
                carried.append(entry);
        }
    }

    QJsonArray metadata;
    for (const QString &path : syncedWorkspaceFiles())
        metadata.append(metadataEntry(path));
    for (const QJsonValue &entry : carried)
        metadata.append(entry);

    // The team id is looked up at this moment, so the selected team has to be set before a sync
    // starts.
    const QString teamId = TeamModeHelper::getInstance()->getTeamIDByName(ReadTeams::getInstance()->getTeamName());
    QJsonObject root;
    root.insert(QStringLiteral("metadata"), metadata);
    root.insert(QStringLiteral("team_id"), teamId.isNull() ? QString(QLatin1String("")) : teamId);
    writeJsonFile(kLocalMetaData, QJsonDocument(root));
    return 1;
}

// Only marks entries in the local metadata; it neither removes files nor contacts the server. The
// files must be gone before updateMetaData runs next, since that keeps a mark only for a path that
// no longer exists. An empty planName marks the whole project.
void SynchDataHandler::deleteProjectAndPlanFormMetadata(QString projectName, QString planName)
{
    // Both arguments are paths: the project is the part after the workspace folder, the plan the
    // part after the project. For "./VantrelWorkspace/P1/PlanA" as planName the plan is "PlanA".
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
    // The raw bytes are kept beside the parsed text because keepDamagedFileAside is given the file
    // content as it was read, including anything after a NUL.
    const QByteArray bytes = file.readAll();
    file.close();
    const int nul = bytes.indexOf('\0');
    const QByteArray text = nul >= 0 ? bytes.left(nul) : bytes;
    const QJsonDocument parsed = QJsonDocument::fromJson(text);
    const QJsonValue stored = parsed.object().value(QStringLiteral("metadata"));
    QJsonObject root;
    QJsonArray metadata;
    // An object without "metadata" is accepted as an empty list; a "metadata" that is not an array
    // counts as damage, as does text that is no JSON object.
    if (!parsed.isObject() || !(stored.isArray() || stored.isUndefined())) {
        // The sync's record of uploaded files is not replaced by an empty one without a copy.
        QString error;
        if (!keepDamagedFileAside(kLocalMetaData, bytes, &error)) {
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
            // Stored paths start with "./", so the dot is part 0, the workspace part 1, the
            // project part 2 and the plan part 3. Whole parts are compared, so "P1" does not match
            // "P10".
            if (parts.value(2) == project && (wholeProject || parts.value(3) == plan)) {
                // QJsonArray hands out copies, so the changed entry has to be put back with
                // replace().
                entry.insert(QStringLiteral("deleted"), 1);
                metadata.replace(i, entry);
            }
        }
    }
    root.insert(QStringLiteral("metadata"), metadata);
    writeJsonFile(kLocalMetaData, QJsonDocument(root));
}

// Lists plans as "project/plan", each once and sorted without regard to case, when at least one of
// their files is new, changed or still waiting for its upload. It compares checksums with the
// local metadata and sends nothing. Deleted files do not make a plan appear, as only files on disk
// are walked.
QStringList SynchDataHandler::unsyncedPlans()
{
    auto entriesOf = [this](const QString &file, const QString &key) {
        QJsonDocument document;
        if (!QFile::exists(file) || readJsonFile(file, document) != 1)
            return QJsonArray();
        return document.object().value(key).toArray();
    };
    // Brings stored paths to the form syncedWorkspaceFiles returns, without "./", so they can
    // serve as keys for the lookup.
    auto pathOf = [](const QJsonObject &entry) {
        const QString path = APIProcessor::jsonText(entry.value(QStringLiteral("path")));
        return path.startsWith(QLatin1String("./")) ? path.mid(2) : path;
    };
    auto checksumOf = [](const QJsonObject &entry) { return APIProcessor::jsonText(entry.value(QStringLiteral("checksum"))); };

    const bool haveLocal = QFile::exists(kLocalMetaData);
    QHash<QString, QString> recorded;
    for (const QJsonValue &value : entriesOf(kLocalMetaData, QStringLiteral("metadata"))) {
        const QJsonObject entry = value.toObject();
        if (!markedDeleted(entry))
            recorded.insert(pathOf(entry), checksumOf(entry));
    }
    // Uploads the last sync was given and did not see acknowledged (a sync that stopped half way
    // had already rebuilt the local metadata at its start).
    QHash<QString, QString> pending;
    for (const QJsonValue &value : entriesOf(kServerMetaData, QStringLiteral("upSync")))
        pending.insert(pathOf(value.toObject()), checksumOf(value.toObject()));
    for (const QJsonValue &value : entriesOf(kUploadAck, QStringLiteral("uploaded"))) {
        const QJsonObject entry = value.toObject();
        // The checksum has to agree as well: an acknowledgement for other content of the same path
        // leaves the upload pending.
        if (pending.value(pathOf(entry)) == checksumOf(entry))
            pending.remove(pathOf(entry));
    }

    QStringList plans;
    for (const QString &path : syncedWorkspaceFiles()) {
        const QStringList parts = path.split(QLatin1Char('/'));
        // "VantrelWorkspace/P1/PlanA/a.json" has four parts, the least a file inside a plan can
        // have; "VantrelWorkspace/P1/a.json" has three.
        if (parts.size() < 4) // a project's own files belong to no plan
            continue;
        const QString plan = parts.at(1) + QLatin1Char('/') + parts.at(2);
        // One changed file is enough, so the remaining files of a listed plan are not hashed.
        if (plans.contains(plan))
            continue;
        const auto stored = recorded.constFind(path);
        // The order matters: the end test has to come before stored.value(), and the checksum,
        // which reads the whole file, is calculated only when the cheaper tests decide nothing.
        if (!haveLocal || stored == recorded.cend() || pending.contains(path)
            || stored.value() != fileChecksum(path, QCryptographicHash::Md5))
            plans.append(plan);
    }
    plans.sort(Qt::CaseInsensitive);
    return plans;
}

// Forgets what was synced. Afterwards unsyncedPlans reports every plan that has files, and
// deletion marks the server has not yet received are lost.
void SynchDataHandler::clearMetaFiles()
{
    for (const QString &name : {kLocalMetaData, kServerMetaData, kUploadAck}) {
        if (QFile::exists(name) && !QFile::remove(name))
            qDebug() << "SynchDataHandler: cannot remove" << name;
    }
}

// For requests to the server's own interface, which take JSON; blob transfers are built by
// blobRequest instead.
QNetworkRequest SynchDataHandler::serverRequest(const QString &url) const
{
    QNetworkRequest request = m_processor.serverConfig()->cloudRequest(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    return request;
}

// Connects a reply to its handler and takes over its deletion, so handlers must not keep the
// pointer. `what` is stored as a bare pointer until the reply finishes and therefore has to be a
// string literal.
void SynchDataHandler::watchReply(QNetworkReply *reply, void (SynchDataHandler::*handler)(QNetworkReply *),
                                  const char *what)
{
    // Each reply goes to its own handler, and a late reply of a cancelled sync stops here, so it
    // is never taken for the answer of the request that followed it.
    reply->setProperty(kGenerationProperty, QVariant::fromValue(m_generation));
    connect(reply, &QNetworkReply::finished, this, [this, reply, handler, what] {
        reply->deleteLater();
        if (!isCurrentReply(reply)) {
            qDebug().noquote() << QStringLiteral("SynchDataHandler: %1 reply of an earlier sync ignored")
                                      .arg(QLatin1String(what));
            return;
        }
        // A server that went silent ends the sync: each further request would wait as long, and
        // nothing of a reply cut off by the time-out is written.
        if (CloudRequest::timedOut(reply)) {
            setResponseCode(CloudRequest::TimedOutStatus);
            failSync(QStringLiteral("%1 request not answered in time").arg(QLatin1String(what)));
            return;
        }
        (this->*handler)(reply);
    });
}

// A reply without the stamp counts as foreign, the same as one whose number differs from the
// current sync.
bool SynchDataHandler::isCurrentReply(QNetworkReply *reply) const
{
    const QVariant tag = reply->property(kGenerationProperty);
    return tag.isValid() && tag.value<quint64>() == m_generation;
}

void SynchDataHandler::readBlobScheme()
{
    QSettings s(QStringLiteral("zorv"), QCoreApplication::applicationName());
    s.beginGroup(ServerConfiguration::settingsGroup);
    QString scheme = s.value(blobSchemeKey, QStringLiteral("https://")).toString().trimmed().toLower();
    if (scheme.endsWith(QLatin1String("://")))
        scheme.chop(3);
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) {
        qDebug() << "SynchDataHandler: unknown blob scheme setting, https used:" << scheme;
        scheme = QStringLiteral("https");
    }
    m_blobScheme = scheme;
}

// Starts a sync and returns 1 in every case; a request that could not be sent is reported through
// failSync, not through the result.
int SynchDataHandler::synchStart()
{
    // Raised before anything is sent: from here on, replies of the previous sync no longer match
    // and are dropped.
    ++m_generation;
    readBlobScheme();
    m_inProgress = true;
    m_downloadReplies = m_uploadReplies = m_deleteReplies = 0;
    m_jobs.clear();
    m_jobIndex = 0;
    m_stepTotal = 0;
    // A sync that was still in a transfer step has left blobJobReplied connected; its signal would
    // otherwise advance the new job list twice.
    disconnect(this, &SynchDataHandler::fileUpload, this, nullptr);
    disconnect(this, &SynchDataHandler::fileDownload, this, nullptr);
    disconnect(this, &SynchDataHandler::fileDelete, this, nullptr);
    m_progress = 0.0f;
    m_uploadedList.clear();
    m_serverMetadata = QJsonDocument();
    // State 2 waits for the projectSync reply and has to be set before the request goes out, as
    // syncStateHandler chooses its step by it.
    m_state = 2;
    connect(this, &SynchDataHandler::receivedServerSyncReply, this, &SynchDataHandler::syncStateHandler,
            Qt::UniqueConnection);
    const int result = sendSyncRequest(kLocalMetaData);
    if (result != 1)
        failSync(QStringLiteral("request not sent, code %1").arg(result));
    return 1;
}

// Disconnects each signal that could move the state machine or the job chain on. Requests already
// sent are not aborted. The files and metadata handled so far stay as they are.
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

// Cancels before it sends the message, so a listener already finds the sync no longer in progress.
// syncCompleted is not emitted on this path.
void SynchDataHandler::failSync(const QString &why)
{
    qDebug() << "SynchDataHandler: sync failed:" << why;
    synchCancel();
    emit progressMessage(QStringLiteral("Sync failed."));
}

// Returns 1 once the request is sent, 3 for an empty path and 6 when the file cannot be opened.
// The outcome arrives later in handleSyncResponse.
int SynchDataHandler::sendSyncRequest(QString metadataFilePath)
{
    if (metadataFilePath.isEmpty())
        return 3;
    // Has to come before the read below, so the server compares its files with the present state
    // of the workspace.
    updateMetaData();
    QFile file(metadataFilePath);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return 6;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    file.close();
    QNetworkReply *reply = CloudRequest::manager()->post(
        serverRequest(m_processor.serverConfig()->getProjectSyncUrl()), document.toJson(QJsonDocument::Indented));
    watchReply(reply, &SynchDataHandler::handleSyncResponse, "projectSync");
    return 1;
}

// Turns the projectSync reply into one text for syncStateHandler: "failed", "success" or the
// server's own message. The lists and the storage token have to be in place before the signal,
// since the upload step starts inside the emit.
void SynchDataHandler::handleSyncResponse(QNetworkReply *reply)
{
    QString result = QStringLiteral("failed");
    const int status = APIProcessor::httpStatus(reply);
    // Set before the checks, so that getResponseCode also tells the status of a refused sync.
    setResponseCode(status);
    const QByteArray body = reply->readAll();
    const QJsonDocument document = QJsonDocument::fromJson(body);
    // An error reply or a body that is no document is not the server's lists.
    if (reply->error() != QNetworkReply::NoError || status < 200 || status > 299 || !document.isObject()) {
        emit receivedServerSyncReply(result);
        return;
    }
    // The steps that follow work from these lists in memory; the file keeps them for the next
    // start, without the storage token.
    if (writeJsonFile(kServerMetaData, withoutStorageTokens(document)) != 1) {
        emit receivedServerSyncReply(result);
        return;
    }
    m_serverMetadata = document;
    result = QStringLiteral("success");
    if (status == 200 || status == 202 || status == 203 || status == 204) {
        const QJsonObject root = document.object();
        const QString message = APIProcessor::jsonText(root.value(QStringLiteral("message")));
        if (!message.isEmpty()) {
            // State 7 ends the sync with the message and no transfers. A cancelled sync has put
            // the state to 6, and a reply that comes in afterwards leaves it there.
            if (m_inProgress)
                m_state = 7;
            result = message;
        } else {
            const QJsonArray storage = root.value(QStringLiteral("storage_details")).toArray();
            // With several storage entries the last one wins, as each overwrites the container
            // name and token of the one before.
            for (const QJsonValue &value : storage) {
                const QJsonObject details = value.toObject();
                qDebug() << "setContainerName : " << m_containerName;
                m_containerName = APIProcessor::jsonText(details.value(QStringLiteral("id")));
                m_sasToken = APIProcessor::jsonText(details.value(QStringLiteral("st")));
                // makeSignedBlobUrl reads the token back from the server configuration, so this
                // has to happen before the first job is built.
                m_processor.serverConfig()->setSasToken(m_sasToken);
            }
        }
    }
    emit receivedServerSyncReply(result);
}

// Enters state `next` and runs its step. True means the step had nothing to send and the caller
// goes straight on; false means that transfers are under way or the sync has failed, and the
// caller has to return.
bool SynchDataHandler::runSyncStep(int next, StepSignal done, int (SynchDataHandler::*process)())
{
    // Every step works from the lists of this sync's projectSync reply; nothing changes them
    // between the steps.
    m_progress = 0.0f;
    if (!m_serverMetadata.isObject()) {
        failSync(QStringLiteral("server metadata unreadable"));
        return false;
    }
    m_state = next;
    // These connections outlast a finished sync, so without UniqueConnection the next sync would
    // run the handler twice for one signal.
    connect(this, done, this, &SynchDataHandler::syncStateHandler, Qt::UniqueConnection);
    // Non-zero: the step waits for its transfers, whose end signal comes back here.
    return (this->*process)() == 0;
}

// m_state names the step that has just ended, and each case starts the following one: 3 uploads, 4
// downloads, 5 deletions, 6 acknowledgement, 7 a message from the server. With an empty upload
// list, runSyncStep returns true in case 2 and control falls into case 3, which starts the
// downloads without waiting for a signal.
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
        if (!runSyncStep(3, &SynchDataHandler::allFileUploaComplete, &SynchDataHandler::upsyncProcess))
            return;
        Q_FALLTHROUGH();
    case 3:
        if (!runSyncStep(4, &SynchDataHandler::allFileDownloadComplete, &SynchDataHandler::downsyncProcess))
            return;
        Q_FALLTHROUGH();
    case 4:
        if (!runSyncStep(5, &SynchDataHandler::allFileDeleteComplete, &SynchDataHandler::deletesyncProcess))
            return;
        Q_FALLTHROUGH();
    case 5:
        m_progress = 0.0f;
        // Set before the acknowledgement is sent, so its reply lands in case 6. Cancelling also
        // uses 6, but has disconnected the signals that lead here.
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

// Common end for a full sync and for one the server answered with a message. The metadata is
// rebuilt first, so the record on disk matches the transferred files before listeners and the
// project loading run.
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

// Turns a link from the server's lists into the address to request, with the storage token as its
// query. An empty URL means the link cannot be used: it has another scheme than http or https, no
// host, no path, or user information before the host.
QUrl SynchDataHandler::makeSignedBlobUrl(const QString &address) const
{
    const int schemeEnd = address.indexOf(QLatin1String("://"));
    if (schemeEnd <= 0)
        return QUrl();
    const QString scheme = address.left(schemeEnd).toLower();
    const int pathStart = address.indexOf(QLatin1Char('/'), schemeEnd + 3);
    if ((scheme != QLatin1String("http") && scheme != QLatin1String("https")) || pathStart < 0)
        return QUrl();
    const QString authority = address.mid(schemeEnd + 3, pathStart - schemeEnd - 3);
    if (authority.isEmpty() || authority.contains(QLatin1Char('@')))
        return QUrl();
    QUrl url;
    // The link names the place; how it is reached is the station's setting.
    url.setScheme(m_blobScheme);
    url.setAuthority(authority, QUrl::StrictMode);
    // Links are written unencoded; an encoded one reads the same once decoded.
    url.setPath(QUrl::fromPercentEncoding(address.mid(pathStart).toUtf8()), QUrl::DecodedMode);
    url.setQuery(m_processor.serverConfig()->getSasToken(), QUrl::TolerantMode);
    if (!url.isValid() || url.host().isEmpty())
        return QUrl();
    return url;
}

// Uploads and deletions ask for the blob headers, downloads do without. ManualRedirectPolicy also
// means that the reply's URL stays the requested one, from which the handlers derive the local
// file.
QNetworkRequest SynchDataHandler::blobRequest(const QUrl &url, bool withBlobHeaders) const
{
    QNetworkRequest request = CloudRequest::request(url, QByteArray(), CloudRequest::Transfer);
    // The token travels in the address: a redirect would carry it elsewhere.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("text/plain"));
    if (withBlobHeaders) {
        request.setRawHeader("x-ms-version", "2015-02-21");
        request.setRawHeader("x-ms-date", QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")).toLatin1());
        request.setRawHeader("x-ms-blob-type", "BlockBlob");
        request.setRawHeader("x-ms-meta-m1", "v1");
        request.setRawHeader("x-ms-meta-m2", "v2");
    } else {
        request.setRawHeader("Accept", "*/*");
    }
    return request;
}

// Fills `job` and returns true when the entry can be uploaded. `why` is set only for refusals
// worth logging and must come in empty; deleted, incomplete, vanished or unreadable entries are
// passed over silently.
bool SynchDataHandler::uploadJob(const QJsonObject &entry, BlobJob *job, QString *why) const
{
    const QString path = APIProcessor::jsonText(entry.value(QStringLiteral("path")));
    job->address = APIProcessor::jsonText(entry.value(QStringLiteral("cloud_link")));
    if (markedDeleted(entry) || path.isEmpty() || job->address.isEmpty())
        return false;
    // Only workspace files go up: a listed path must not send any other file of this machine.
    job->local = workspaceFilePath(path);
    if (job->local.isEmpty()) {
        *why = QStringLiteral("outside the workspace");
        return false;
    }
    const QFileInfo info(job->local);
    // The file may have been removed since the metadata was posted, which is no error here.
    if (!info.exists())
        return false;
    if (!isStrictlyInsideFolder(job->local, kWorkspace)) {
        *why = QStringLiteral("leads outside the workspace");
        return false;
    }
    if (!info.isFile() || !info.isReadable())
        return false;
    job->url = makeSignedBlobUrl(job->address);
    if (job->url.isEmpty()) {
        *why = QStringLiteral("no blob address");
        return false;
    }
    return true;
}

// Builds a job for entries that are placed by their blob address, with `key` naming the field that
// holds it. Downloads pass over deleted entries; the deletion list must not, since there the mark
// is to be expected.
bool SynchDataHandler::blobAddressJob(const QJsonObject &entry, const QString &key, bool skipDeleted, BlobJob *job,
                                      QString *why) const
{
    job->address = APIProcessor::jsonText(entry.value(key));
    if ((skipDeleted && markedDeleted(entry)) || job->address.isEmpty())
        return false;
    job->url = makeSignedBlobUrl(job->address);
    if (job->url.isEmpty()) {
        *why = QStringLiteral("no blob address");
        return false;
    }
    // Taken from the address by the same function the reply handlers use, so the file checked here
    // is the one they later write or remove.
    job->local = workspaceFileOfUrl(job->url);
    if (job->local.isEmpty() || !resolvesInsideWorkspace(job->local)) {
        *why = QStringLiteral("outside the workspace");
        return false;
    }
    return true;
}

// Like the other two steps, returns 0 when nothing was sent and 1 when a transfer is under way;
// runSyncStep depends on this.
int SynchDataHandler::upsyncProcess()
{
    emit progressMessage(QStringLiteral("Started upsync process."));
    QVector<BlobJob> jobs;
    const QJsonArray list = m_serverMetadata.object().value(QStringLiteral("upSync")).toArray();
    for (const QJsonValue &value : list) {
        const QJsonObject entry = value.toObject();
        BlobJob job;
        QString why;
        if (uploadJob(entry, &job, &why))
            jobs.append(job);
        else if (!why.isEmpty())
            qDebug() << "SynchDataHandler: upload entry skipped," << why << ":" << entry.value(QStringLiteral("path"));
    }
    return startBlobJobs(jobs, &SynchDataHandler::fileUpload, &SynchDataHandler::allFileUploaComplete,
                         &SynchDataHandler::uploadFile);
}

int SynchDataHandler::downsyncProcess()
{
    const QJsonArray list = m_serverMetadata.object().value(QStringLiteral("downSync")).toArray();
    // The workspace must exist for the entries' places to be checked against it.
    if (!list.isEmpty() && !QDir().mkpath(kWorkspace))
        qDebug() << "SynchDataHandler: cannot make" << kWorkspace;
    QVector<BlobJob> jobs;
    for (const QJsonValue &value : list) {
        const QJsonObject entry = value.toObject();
        BlobJob job;
        QString why;
        if (blobAddressJob(entry, QStringLiteral("cloud_link"), true, &job, &why)) {
            // The time comes from the list and travels with the job, because the download handler
            // sets it on the written file.
            job.modified = APIProcessor::jsonText(entry.value(QStringLiteral("modified")));
            jobs.append(job);
        } else if (!why.isEmpty()) {
            qDebug() << "SynchDataHandler: download entry skipped," << why << ":" << entry.value(QStringLiteral("cloud_link"));
        }
    }
    return startBlobJobs(jobs, &SynchDataHandler::fileDownload, &SynchDataHandler::allFileDownloadComplete,
                         &SynchDataHandler::downloadFile);
}

int SynchDataHandler::deletesyncProcess()
{
    emit progressMessage(QStringLiteral("Started sync delete process."));
    QVector<BlobJob> jobs;
    const QJsonArray list = m_serverMetadata.object().value(QStringLiteral("toDelete")).toArray();
    for (const QJsonValue &value : list) {
        const QJsonObject entry = value.toObject();
        BlobJob job;
        QString why;
        // In "toDelete" the blob address stands under "path", not under "cloud_link".
        if (blobAddressJob(entry, QStringLiteral("path"), false, &job, &why))
            jobs.append(job);
        else if (!why.isEmpty())
            qDebug() << "SynchDataHandler: delete entry skipped," << why << ":" << entry.value(QStringLiteral("path"));
    }
    return startBlobJobs(jobs, &SynchDataHandler::fileDelete, &SynchDataHandler::allFileDeleteComplete,
                         &SynchDataHandler::deleteFile);
}

// Shared start of the three transfer steps. `replied` is the signal a reply handler emits after
// each transfer, `done` the one that reports the step as finished, and `send` the function that
// sends one job.
int SynchDataHandler::startBlobJobs(const QVector<BlobJob> &jobs, void (SynchDataHandler::*replied)(),
                                    StepSignal done, BlobSender send)
{
    m_jobs = jobs;
    m_jobIndex = 0;
    m_stepTotal = jobs.size();
    m_jobReplied = replied;
    m_jobsDone = done;
    m_jobSend = send;
    connect(this, replied, this, &SynchDataHandler::blobJobReplied, Qt::UniqueConnection);
    return sendNextBlobJob();
}

// Sends the next job that can be sent and returns 1, or returns 0 when the list is used up. With
// three jobs of which the second is refused, the first reply makes the loop skip to the third at
// once.
int SynchDataHandler::sendNextBlobJob()
{
    while (m_jobIndex < m_jobs.size()) {
        // The index moves on before the result is known, so a refused job is not tried again.
        if ((this->*m_jobSend)(m_jobs.at(m_jobIndex++)) == 1)
            return 1;
    }
    m_progress = 1.0f;
    // Taken off at the end of the step; the next step connects its own signal to the same slot.
    disconnect(this, m_jobReplied, this, &SynchDataHandler::blobJobReplied);
    return 0;
}

// The emit runs syncStateHandler directly, which may already replace the job list and the stored
// signals with those of the next step, so nothing that uses them may follow it.
void SynchDataHandler::blobJobReplied()
{
    // Nothing was sent when the first call ends the chain: the state machine goes on by itself.
    if (sendNextBlobJob() == 0)
        emit (this->*m_jobsDone)(QStringLiteral("success"));
}

// Returns 1 once the request is sent; 4 (no file inside the workspace) and 6 (not readable) make
// sendNextBlobJob go on to the next job.
int SynchDataHandler::uploadFile(const BlobJob &job)
{
    // Checked again as it is read: the file may have been replaced since the list was made.
    if (!QFileInfo(job.local).isFile() || !isStrictlyInsideFolder(job.local, kWorkspace))
        return 4;
    qDebug() << "server file path to upload :" << job.address;
    qDebug() << "path : " << job.address;
    QFile file(job.local);
    if (!file.open(QIODevice::ReadOnly))
        return 6;
    const QByteArray data = file.readAll();
    // readAll() returns what it got before an error, so without this test a shortened file could
    // be uploaded as complete.
    if (file.error() != QFileDevice::NoError)
        return 6;
    QNetworkReply *reply = CloudRequest::manager()->put(blobRequest(job.url, true), data);
    watchReply(reply, &SynchDataHandler::handleUploadFileAPIResponse, "upload");
    return 1;
}

int SynchDataHandler::downloadFile(const BlobJob &job)
{
    qDebug() << "path : " << job.address;
    qDebug() << "SynchDataHandler: download of" << job.local;
    // One field is enough, as the next download is sent only after the reply to this one has been
    // handled.
    m_currentDownloadTime = job.modified;
    const QNetworkRequest request = blobRequest(job.url, false);
    QNetworkReply *reply = CloudRequest::manager()->get(request);
    watchReply(reply, &SynchDataHandler::handleDownloadFileAPIResponse, "download");
    logBlobRequest(request);
    return 1;
}

int SynchDataHandler::deleteFile(const BlobJob &job)
{
    qDebug() << "path : " << job.address;
    const QNetworkRequest request = blobRequest(job.url, true);
    QNetworkReply *reply = CloudRequest::manager()->deleteResource(request);
    watchReply(reply, &SynchDataHandler::handleDeleteFileAPIResponse, "delete");
    logBlobRequest(request);
    return 1;
}

// `text` ends with an open bracket that is closed here: 3 replies of 4 give "Uploading
// files.(3/4)" and a progress of 0.75. The test for a total above 0 prevents a division by zero.
void SynchDataHandler::reportProgress(const char *text, int replies)
{
    m_progress = replies > 0 && m_stepTotal > 0 ? qMin(1.0f, float(replies) / float(m_stepTotal)) : 0.0f;
    emit progressMessage(QLatin1String(text) + QString::number(replies) + QLatin1Char('/')
                         + QString::number(m_stepTotal) + QLatin1Char(')'));
}

// Only a stored file enters m_uploadedList and thus the acknowledgement; any other stays pending
// for unsyncedPlans.
void SynchDataHandler::handleUploadFileAPIResponse(QNetworkReply *reply)
{
    const int status = APIProcessor::httpStatus(reply);
    ++m_uploadReplies;
    const QString path = workspaceFileOfUrl(reply->url());
    if (APIProcessor::isGoodReply(reply)) {
        if (!path.isEmpty() && !m_uploadedList.contains(path))
            m_uploadedList.append(path);
    } else {
        qDebug() << "SynchDataHandler: upload not stored, status" << status << path;
    }
    reportProgress("Uploading files.(", m_uploadReplies);
    // Emitted after a failed upload too, or the chain would stop. It comes last in the transfer
    // handlers because it may start the next step, which resets the progress and total.
    emit fileUpload();
}

// Replaces one workspace file by the downloaded content and gives it the time from the server's
// list. A failure is only logged, and the sync goes on with the next file.
void SynchDataHandler::writeDownloadedFile(const QString &path, const QByteArray &body, const QString &modified)
{
    const QString folder = QFileInfo(path).path();
    // Checked before mkpath so that no folder is made outside the workspace, and once more with
    // the folders in place, before the file is written.
    if (!resolvesInsideWorkspace(path) || !QDir().mkpath(folder) || !resolvesInsideWorkspace(path)) {
        qDebug() << "SynchDataHandler: no folder inside the workspace for" << path << ", nothing written";
        return;
    }
    // A link in the file's place would have the content written where it points.
    if (QFileInfo(path).isSymLink() && !QFile::remove(path)) {
        qDebug() << "SynchDataHandler: link in the place of" << path << "not removed, nothing written";
        return;
    }
    QString error;
    if (!saveFileAtomically(path, body, &error)) {
        qDebug() << "SynchDataHandler: download not written:" << path << error;
        return;
    }
    // The time can be set only after saving, since writing the content gives the file a new one.
    const QDateTime time = parseModified(modified);
    // QFile::setFileTime needs an open file; read access is asked for because the content is not
    // touched again.
    QFile file(path);
    if (!time.isValid() || !file.open(QIODevice::ReadOnly)) {
        qDebug() << "SynchDataHandler: file times of" << path << "left as written, modified" << modified;
        return;
    }
    file.setFileTime(time, QFileDevice::FileModificationTime);
    file.setFileTime(time, QFileDevice::FileAccessTime);
#ifdef Q_OS_WIN
    file.setFileTime(time, QFileDevice::FileBirthTime);
#endif
}

void SynchDataHandler::handleDownloadFileAPIResponse(QNetworkReply *reply)
{
    // An error reply also has a body, so the bytes are not written before isGoodReply has been
    // asked.
    const QByteArray body = reply->readAll();
    const int status = APIProcessor::httpStatus(reply);
    ++m_downloadReplies;
    const QString path = workspaceFileOfUrl(reply->url());
    // A transfer broken off keeps its 200: only a complete reply replaces the local file.
    if (APIProcessor::isGoodReply(reply) && !path.isEmpty())
        writeDownloadedFile(path, body, m_currentDownloadTime);
    else
        qDebug() << "SynchDataHandler: download not written, status" << status << path;
    reportProgress("Downloading files.(", m_downloadReplies);
    emit fileDownload();
}

void SynchDataHandler::handleDeleteFileAPIResponse(QNetworkReply *reply)
{
    const int status = APIProcessor::httpStatus(reply);
    ++m_deleteReplies;
    // The server has the file as deleted: it goes here whatever the storage answered.
    const QString path = workspaceFileOfUrl(reply->url());
    qDebug() << "delete remotepath :" << path << "status" << status;
    const QFileInfo info(path);
    // A folder is never removed. The extra link test catches links whose target is gone, for which
    // isFile() is false; QFile::remove takes away the link and not its target.
    if (!path.isEmpty() && resolvesInsideWorkspace(path) && (info.isFile() || info.isSymLink())
        && !QFile::remove(path))
        qDebug() << "SynchDataHandler: cannot remove" << path;
    reportProgress("Deleteing files from Server.(", m_deleteReplies);
    emit fileDelete();
}

// Reports the stored uploads to the server, with an empty list when there were none, so that a
// sync always gets the reply that ends it. The argument is not used.
int SynchDataHandler::sendUploadAckProcess(QJsonDocument *metaObjectJsonArray)
{
    Q_UNUSED(metaObjectJsonArray)
    m_stepTotal = 0;
    emit progressMessage(QStringLiteral("Started upload ack process."));
    QJsonArray uploaded;
    for (const QString &path : qAsConst(m_uploadedList)) {
        // Files that have disappeared since their upload are left out, as no checksum could be
        // calculated for them.
        if (QFileInfo(path).isFile())
            uploaded.append(metadataEntry(path));
    }
    QJsonObject root;
    root.insert(QStringLiteral("uploaded"), uploaded);
    const QJsonDocument document(root);
    // Written before the request, so unsyncedPlans can tell finished uploads from pending ones in
    // a later run as well.
    writeJsonFile(kUploadAck, document);
    QNetworkReply *reply = CloudRequest::manager()->post(
        serverRequest(m_processor.serverConfig()->getUploadAckUrl()), document.toJson(QJsonDocument::Indented));
    watchReply(reply, &SynchDataHandler::handleAckUploadResponse, "upload ack");
    return 1;
}

// Passes the body on whatever the status was; the signal leads to case 6 of syncStateHandler,
// which finishes the sync without reading the text.
void SynchDataHandler::handleAckUploadResponse(QNetworkReply *reply)
{
    const QByteArray body = reply->readAll();
    qDebug() << "Received Data : " << body.size() << "bytes";
    qDebug() << "SynchDataHandler: upload ack status" << APIProcessor::httpStatus(reply);
    emit receiveAckUploadReply(QString::fromUtf8(body));
}

// The status of the last projectSync reply, or TimedOutStatus when any request of a sync ran into
// its time limit. Upload, download and deletion statuses are only logged.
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
