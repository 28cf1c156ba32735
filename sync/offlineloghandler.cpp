#include "sync/offlineloghandler.h"

#include "base/cloudrequest.h"
#include "base/pathname.h"
#include "cloud/apiprocessor.h"
#include "cloud/serverconfiguration.h"
#include "npnt/npnt_data_helper.h"
#include "project/projectstructure.h"
#include "sync/livetracker.h"

#include <QDebug>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <algorithm>

namespace {
const QString kWorkspace = ProjectStructure::workspaceRoot();
const QString kOffline = QStringLiteral("offline_");

// The path below the workspace folder; empty for a path outside it. Folder names above the
// workspace (the working directory) say nothing about a log.
QString pathInWorkspace(const QString &path)
{
    if (!isStrictlyInsideFolder(path, kWorkspace))
        return QString();
    return QDir(QFileInfo(kWorkspace).canonicalFilePath()).relativeFilePath(QFileInfo(path).canonicalFilePath());
}

// A quoted form-data parameter: quotes and line breaks would end the header early.
QByteArray quotedParameter(const QString &value)
{
    QByteArray bytes = value.toUtf8();
    bytes.replace('"', "%22").replace('\r', "%0D").replace('\n', "%0A");
    return '"' + bytes + '"';
}

bool sameFile(const QString &a, const QString &b)
{
    return !a.isEmpty() && !b.isEmpty() && QFileInfo(a).absoluteFilePath() == QFileInfo(b).absoluteFilePath();
}
} // namespace

OfflineLogHandler *OfflineLogHandler::getInstance()
{
    static OfflineLogHandler *instance = new OfflineLogHandler();
    return instance;
}

OfflineLogHandler::OfflineLogHandler(QObject *parent) : QObject(parent)
{
    m_nextFileTimer.setSingleShot(true);
    m_nextFileTimer.setInterval(100);
    connect(&m_nextFileTimer, &QTimer::timeout, this, &OfflineLogHandler::sendNexLogTimeout);
}

QStringList OfflineLogHandler::scanWorkspace()
{
    QStringList found;
    QDirIterator it(kWorkspace + QLatin1Char('/'), {QStringLiteral("*.csv")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QString path = it.fileInfo().absoluteFilePath();
        if (pathInWorkspace(path).contains(kOffline, Qt::CaseInsensitive))
            found << path;
    }
    // The walk's own order depends on the file system; sorted, a run goes plan by plan.
    std::sort(found.begin(), found.end());
    return found;
}

int OfflineLogHandler::getOfflineFileCount()
{
    qDebug() << "in getAllOfflinecount...";
    const QStringList found = scanWorkspace();
    for (const QString &path : found)
        qDebug() << "File Added to list: " << path;
    qDebug() << "count" << found.size();
    if (m_running) {
        // The running upload walks its own list; a count asked for meanwhile must not change it.
        qDebug() << "OfflineLogHandler: upload in progress, its list is kept";
        return found.size();
    }
    m_fileList = found;
    if (!m_fileList.isEmpty())
        m_currentFile = m_fileList.first();
    return m_fileList.size();
}

void OfflineLogHandler::uploadOfflineLogFile(QString fileName)
{
    if (m_running) {
        qDebug() << "OfflineLogHandler: upload already in progress, request ignored";
        return;
    }
    const int count = getOfflineFileCount();
    qDebug() << "IN uopload " << count << " Filen Name" << fileName;
    if (count > 0) {
        m_running = true;
        m_lastRunProblem.clear();
        uploadFile(m_currentFile);
    }
}

void OfflineLogHandler::uploadSinlgeLogFile(QString fileName)
{
    if (m_running) {
        qDebug() << "OfflineLogHandler: upload in progress, single upload ignored";
        return;
    }
    // A file asked for on its own is a run of one file.
    const QString path = fileName.isEmpty() ? QString() : QFileInfo(fileName).absoluteFilePath();
    m_fileList = QStringList{path};
    m_currentFile = path;
    m_running = true;
    m_lastRunProblem.clear();
    uploadFile(path);
}

void OfflineLogHandler::uploadFile(QString fileName)
{
    for (;;) {
        qDebug() << "uploadSinlgeLogFile fileName  " << fileName;
        if (QFileInfo(fileName).isFile())
            break;
        if (!m_fileList.isEmpty())
            m_fileList.removeFirst();
        qDebug() << "Log file not extist : " << fileName;
        qDebug() << "m_fileList.count() " << m_fileList.size();
        if (m_fileList.isEmpty()) {
            endRun();
            return;
        }
        m_currentFile = m_fileList.first();
        fileName = m_currentFile;
    }
    // A file that cannot go is skipped; it keeps its name, and the files after it still go.
    if (!post(fileName))
        finishCurrent();
}

bool OfflineLogHandler::post(const QString &fileName)
{
    const QString relative = pathInWorkspace(fileName);
    if (relative.isEmpty()) {
        qDebug() << "OfflineLogHandler: not a file of the workspace, not sent:" << fileName;
        return false;
    }
    if (!relative.contains(kOffline)) {
        qDebug() << "OfflineLogHandler: not an offline log, not sent:" << fileName;
        return false;
    }
    const LiveTracker *tracker = LiveTracker::getInstance();
    if (tracker->isWritingLogs()
        && (sameFile(fileName, tracker->teleDataCsvPath()) || sameFile(fileName, tracker->flightDataCsvPath()))) {
        // Renamed now, the flight's next lines would start a second, headless file.
        qDebug() << "OfflineLogHandler: the running flight still writes this log, not sent:" << fileName;
        return false;
    }

    ServerConfiguration *config = ServerConfiguration::getInstance();
    const QString url = config->getAddOfflineLogsUrl();
    qDebug() << "Target upload offline log url:" << url;
    const QString baseName = relative.section(QLatin1Char('/'), -1);
    const QString projName = relative.section(QLatin1Char('/'), -4, -4);
    const QString planName = relative.section(QLatin1Char('/'), -3, -3);
    QString flightId = baseName.section(QLatin1Char('_'), -1);
    flightId.remove(QStringLiteral(".csv"));
    qDebug() << "projName=" << projName << " planName=" << planName << " flight_ID=" << flightId;
    // These become header values: a line break in one would forge further headers.
    if (!isSafePathName(projName) || !isSafePathName(planName) || !isSafePathName(baseName)) {
        qDebug() << "OfflineLogHandler: the log's project, plan or file name cannot be sent:" << fileName;
        return false;
    }

    auto *file = new QFile(fileName);
    if (!file->open(QIODevice::ReadOnly)) {
        qDebug() << "OfflineLogHandler: cannot read" << fileName << file->errorString();
        delete file;
        return false;
    }
    auto *form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    file->setParent(form);
    QHttpPart part;
    part.setRawHeader("Content-Disposition", "form-data; name=\"\"; filename=" + quotedParameter(baseName));
    part.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("text/csv"));
    part.setBodyDevice(file);
    form->append(part);

    const QString teamId = LiveTracker::teamId();
    QNetworkRequest request = config->cloudRequest(url, CloudRequest::Transfer);
    // The header is part of the upload's contract: without a team it goes empty, not missing
    // (a null value would drop it).
    request.setRawHeader("teamId", teamId.isEmpty() ? QByteArray("") : teamId.toUtf8());
    request.setRawHeader("flightId", flightId.toUtf8());
    request.setRawHeader("droneId", NPNT_Data_helper::getInstance()->getDroneIdProperty().toUtf8());
    request.setRawHeader("projectName", projName.toUtf8());
    request.setRawHeader("planName", planName.toUtf8());
    request.setRawHeader("morvaneId", LiveTracker::morvaneId().toUtf8());
    request.setHeader(QNetworkRequest::ContentTypeHeader,
                      QByteArray("multipart/form-data; boundary=") + form->boundary());

    QNetworkReply *reply = CloudRequest::manager()->post(request, form);
    form->setParent(reply);
    m_bodyFile = file;
    m_reply = reply;
    CloudRequest::deliver(reply, this, &OfflineLogHandler::handleFileUploadResponse);
    return true;
}

void OfflineLogHandler::handleFileUploadResponse(QNetworkReply *reply)
{
    if (!reply || reply != m_reply) {
        qDebug() << "OfflineLogHandler: not the running upload's reply";
        return;
    }
    m_reply = nullptr;
    const QByteArray body = reply->readAll();
    const int status = APIProcessor::completedHttpStatus(reply);
    qDebug() << "handleFileUploadResponse" << body.size() << "bytes";
    qDebug() << "Status code handleFileUploadResponse: " << status;
    // The reply (and the form and file with it) is released once this has run.
    if (m_bodyFile)
        m_bodyFile->close();
    m_bodyFile = nullptr;

    if (status == 200 || status == 409)
        renameAccepted(m_currentFile);
    else if (status == 500)
        qDebug() << "Internal Server Error...";
    if (status == CloudRequest::TimedOutStatus) {
        // A server that stopped answering would take the time-out once more for every file left;
        // they keep their names for the next run.
        m_lastRunProblem = CloudRequest::timedOutText;
        m_fileList.clear();
    }
    finishCurrent();
}

void OfflineLogHandler::sendNexLogTimeout()
{
    qDebug() << "sendNexLogTimeout" << m_fileList;
    if (m_reply)
        return;
    if (m_fileList.isEmpty()) {
        endRun();
        return;
    }
    m_running = true;
    m_currentFile = m_fileList.first();
    uploadFile(m_currentFile);
}

void OfflineLogHandler::finishCurrent()
{
    if (!m_fileList.isEmpty())
        m_fileList.removeFirst();
    qDebug() << "m_fileList.count() " << m_fileList.size();
    // One scan per finished file, so the page need not poll the workspace.
    emit offlineCountChanged(int(scanWorkspace().size()));
    if (m_fileList.isEmpty())
        endRun();
    else
        m_nextFileTimer.start();
}

void OfflineLogHandler::endRun()
{
    m_nextFileTimer.stop();
    m_running = false;
    qDebug() << "OfflineLogHandler: run finished";
    emit runFinished();
}

bool OfflineLogHandler::renameAccepted(const QString &path)
{
    const QFileInfo info(path);
    if (!info.absoluteDir().exists()) {
        qDebug() << "OfflineLogHandler: the log's folder is gone, name kept:" << path;
        return false;
    }
    QString newName = info.fileName();
    newName.remove(kOffline);
    if (newName == info.fileName() || !isSafePathName(newName)) {
        // "offline_" only in a folder name: the new name would be the file itself.
        qDebug() << "OfflineLogHandler: nothing to rename:" << path;
        return false;
    }
    const QString newPath = info.absolutePath() + QLatin1Char('/') + newName;
    qDebug() << "Rename : " << path << " newName:" << newPath;
    const QFileInfo target(newPath);
    if ((target.exists() || target.isSymLink()) && !QFile::remove(newPath)) {
        qDebug() << "OfflineLogHandler: cannot replace" << newPath << ", name kept";
        return false;
    }
    if (QFile::rename(path, newPath))
        return true;
    // The offline file goes only once its copy is complete.
    if (!QFile::copy(path, newPath)) {
        qDebug() << "OfflineLogHandler: cannot rename or copy" << path << ", name kept";
        return false;
    }
    if (!QFile::remove(path))
        qDebug() << "OfflineLogHandler: copied but cannot remove" << path;
    return true;
}
