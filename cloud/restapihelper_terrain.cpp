// Terrain for the plan's area: the terrain service generates an archive for a circle, the station
// downloads it into "Terrain", unpacks it and puts every ".DAT" file into the vehicle's terrain
// folder over MAVLink FTP, one file after the other.

#include "cloud/restapihelper.h"

#include "base/boundedextract.h"
#include "base/pathname.h"
#include "cloud/serverconfiguration.h"
#include "cloud/vehiclefiletransfer.h"
#include "npnt/npntfilestore.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QNetworkReply>
#include <QSaveFile>
#include <QTimer>

namespace {
const QString kTerrainFolder = QStringLiteral("Terrain");
// A terrain tile file is a few MiB at the finest grid; the bounds stop an archive that would fill
// the disk.
constexpr ExtractBounds kTerrainArchiveBounds{128 * 1024 * 1024, 1024 * 1024 * 1024};
const QString kVehicleTerrainFolder = QStringLiteral("APM/TERRAIN");
// The FTP client runs one operation at a time; a busy client is asked again after this.
constexpr int kBusyRetryMs = 250;

// The archive's file name: the last piece of the link's path.
QString archiveNameOf(const QString &link)
{
    const QString path = QUrl(link, QUrl::TolerantMode).path();
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}
} // namespace

void RestApiHelper::setVehicleFileTransfer(VehicleFileTransfer *transfer)
{
    if (m_fileTransfer)
        disconnect(m_fileTransfer, nullptr, this, nullptr);
    m_fileTransfer = transfer;
}

void RestApiHelper::generateTerrainData(float lat, float lon, int radius)
{
    // A cancel pressed for an earlier run must not drop this one.
    m_downloadCancel = false;
    const QByteArray body = (QStringLiteral("lat=") + QString::number(lat, 'g', 6) + QStringLiteral("&long=")
                             + QString::number(lon, 'g', 6) + QStringLiteral("&radius=") + QString::number(radius))
                                .toUtf8();
    const QString url = m_serverConfig->getDevServerUrl();
    // The login token only travels encrypted, unless the installation allows the plain service.
    const bool encrypted = QUrl(url, QUrl::TolerantMode).scheme() == QLatin1String("https");
    const QByteArray authorization =
        encrypted || m_serverConfig->getDevServerTokenOverHttp() ? m_serverConfig->authorizationHeader() : QByteArray();
    logRequest(url, authorization);
    disconnect(&m_generateTerrainProcessor, &GenerateTerrainProcessor::dataReady, this, nullptr);
    connect(&m_generateTerrainProcessor, &GenerateTerrainProcessor::dataReady, this, &RestApiHelper::handleDataReady);
    send(Verb::Post, url, QByteArrayLiteral("application/x-www-form-urlencoded"), authorization, body,
         &m_generateTerrainProcessor, &GenerateTerrainProcessor::handleAPIResponse);
}

void RestApiHelper::downloadTerrainData(QString link)
{
    const QString service = m_serverConfig->getDevServerUrl();
    const QString url = QString(service).replace(QStringLiteral("/generate"), link);
    // The link comes from the server: it may only name a path on the terrain service itself.
    const QUrl serviceUrl(service, QUrl::TolerantMode);
    const QUrl target(url, QUrl::TolerantMode);
    if (!link.startsWith(QLatin1Char('/')) || target.host() != serviceUrl.host() || target.port() != serviceUrl.port()
        || target.scheme() != serviceUrl.scheme() || !target.userInfo().isEmpty()) {
        qDebug() << "RestApiHelper: terrain link refused";
        return;
    }
    m_downloadReply = send(Verb::Get, url, QByteArray(), QByteArray(), QByteArray(), this,
                           &RestApiHelper::downloadFinished, CloudRequest::Transfer);
    connect(m_downloadReply, &QNetworkReply::downloadProgress, this, &RestApiHelper::downloadProgressSlot);
    m_downloadProgress = 0;
    emit downloadStart();
    // What the vehicle holds already, for the page; it does not change what is uploaded.
    if (!m_fileTransfer)
        return;
    if (!m_fileTransfer->isIdle()) {
        qDebug() << "RestApiHelper: the vehicle's FTP client is busy, its terrain folder is not listed";
        return;
    }
    connect(m_fileTransfer, &VehicleFileTransfer::listCommandComplete, this, &RestApiHelper::terrainListingDone,
            Qt::UniqueConnection);
    connect(m_fileTransfer, &VehicleFileTransfer::commandError, this, &RestApiHelper::terrainListingFailed,
            Qt::UniqueConnection);
    m_fileTransfer->listDirectory(kVehicleTerrainFolder);
}

void RestApiHelper::unlinkTerrainListing()
{
    // One listing per download: later listings (the link's, the log pages') are not the terrain folder.
    disconnect(m_fileTransfer, &VehicleFileTransfer::listCommandComplete, this, &RestApiHelper::terrainListingDone);
    disconnect(m_fileTransfer, &VehicleFileTransfer::commandError, this, &RestApiHelper::terrainListingFailed);
}

void RestApiHelper::terrainListingDone()
{
    unlinkTerrainListing();
    emit terrainFilesListed(getFilesList());
}

void RestApiHelper::terrainListingFailed(const QString &reason)
{
    unlinkTerrainListing();
    qDebug() << "RestApiHelper: the vehicle's terrain folder was not listed:" << reason;
}

QStringList RestApiHelper::getFilesList()
{
    return m_fileTransfer ? m_fileTransfer->listEntries() : QStringList();
}

void RestApiHelper::downloadProgressSlot(qlonglong recieved, qlonglong total)
{
    if (total > 0)
        m_downloadProgress = float(double(recieved) / double(total) * 100.0);
}

QString RestApiHelper::terrainFailureText(const QString &what, int status)
{
    if (status == CloudRequest::TimedOutStatus)
        return what + QStringLiteral(": ") + CloudRequest::timedOutText;
    return what + QStringLiteral(" (status %1)").arg(status);
}

void RestApiHelper::failTerrainRun(const QString &text)
{
    qDebug() << "RestApiHelper:" << text;
    emit showErrorMessageBox(text);
}

void RestApiHelper::downloadFinished(QNetworkReply *data)
{
    if (data == m_downloadReply)
        m_downloadReply = nullptr;
    if (m_downloadCancel) {
        qDebug() << "Download cancel";
        m_downloadCancel = false;
        return;
    }
    const int status = APIProcessor::httpStatus(data);
    if (data->error() != QNetworkReply::NoError || status != 200) {
        failTerrainRun(terrainFailureText(QStringLiteral("Terrain download failed"), status));
        return;
    }
    QDir dir;
    if (!dir.exists(kTerrainFolder) && !dir.mkdir(kTerrainFolder))
        return;
    // Both names come from the server: each must stay one plain name inside "Terrain".
    const QString name = archiveNameOf(m_generateTerrainProcessor.getLink());
    const QString folderName = QString(name).remove(QStringLiteral(".zip"));
    if (!isSafePathName(name) || !isSafePathName(folderName) || folderName == name) {
        failTerrainRun(QStringLiteral("Terrain archive name refused"));
        return;
    }
    const QDir terrain(kTerrainFolder);
    const QString path = terrain.absoluteFilePath(name);
    // A region generated before under the same name keeps its archive; its files still go to the
    // vehicle on the link, which need not be the one that got them then.
    if (QFileInfo::exists(path)) {
        qDebug() << "RestApiHelper: terrain archive" << name << "present already";
    } else {
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(data->readAll()) < 0 || !file.commit()) {
            failTerrainRun(QStringLiteral("Terrain archive not written: ") + file.errorString());
            return;
        }
    }
    emit downloadDone();

    if (!terrain.exists(folderName) && !terrain.mkdir(folderName)) {
        failTerrainRun(QStringLiteral("file not extracted"));
        return;
    }
    m_terrainFolder = QFileInfo(terrain.filePath(folderName)).absoluteFilePath();
    QString error;
    if (!NpntFileStore::extractZipWithQuaZipFile(m_terrainFolder + QLatin1Char('/'), path, kTerrainArchiveBounds, &error)) {
        qDebug() << "RestApiHelper: terrain archive:" << error;
        failTerrainRun(QStringLiteral("file not extracted: ") + error);
        return;
    }
    m_terrainFiles = QDir(m_terrainFolder).entryList({QStringLiteral("*.DAT")}, QDir::Files, QDir::Name);
    m_uploadIndex = 0;
    if (m_fileTransfer) {
        // A refusal or silence of the vehicle ends the run with its reason instead of stalling it.
        connect(m_fileTransfer, &VehicleFileTransfer::commandError, this, &RestApiHelper::terrainUploadFailed,
                Qt::UniqueConnection);
        connect(m_fileTransfer, &VehicleFileTransfer::uploadProgress, this, &RestApiHelper::terrainFileProgress,
                Qt::UniqueConnection);
    }
    uploadFiles();
    if (m_fileTransfer && m_uploadIndex >= 0) {
        disconnect(m_fileTransfer, &VehicleFileTransfer::fileUploadingDone, this, &RestApiHelper::uploadFiles);
        connect(m_fileTransfer, &VehicleFileTransfer::fileUploadingDone, this, &RestApiHelper::uploadFiles);
    }
}

void RestApiHelper::terrainFileProgress(double fraction)
{
    if (m_terrainUploading)
        emit terrainUploadProgress(m_uploadIndex, m_terrainFiles.size(), m_currentUploadFile, fraction);
}

void RestApiHelper::terrainUploadFailed(const QString &reason)
{
    if (!m_terrainUploading)
        return;
    const QString file = m_currentUploadFile;
    endTerrainUpload();
    // A refused create leaves the client waiting for a cancel; it is idle again for the next run.
    m_fileTransfer->cancel();
    failTerrainRun(QStringLiteral("Terrain upload to the vehicle failed at %1: %2").arg(file, reason));
}

void RestApiHelper::endTerrainUpload()
{
    m_terrainUploading = false;
    m_uploadIndex = -1;
    m_uploadRetryPending = false;
    if (!m_fileTransfer)
        return;
    disconnect(m_fileTransfer, &VehicleFileTransfer::fileUploadingDone, this, &RestApiHelper::uploadFiles);
    disconnect(m_fileTransfer, &VehicleFileTransfer::commandError, this, &RestApiHelper::terrainUploadFailed);
    disconnect(m_fileTransfer, &VehicleFileTransfer::uploadProgress, this, &RestApiHelper::terrainFileProgress);
}

void RestApiHelper::cancelTerrainRun()
{
    qDebug() << "RestApiHelper: terrain run cancelled";
    m_downloadCancel = true;
    if (m_downloadReply)
        m_downloadReply->abort();
    const bool uploading = m_terrainUploading;
    endTerrainUpload();
    if (uploading)
        m_fileTransfer->cancel();
    emit terrainRunCancelled();
}

void RestApiHelper::uploadFiles()
{
    if (m_uploadIndex < 0 || m_uploadIndex > m_terrainFiles.size())
        return;
    if (m_uploadIndex == m_terrainFiles.size()) {
        endTerrainUpload();
        emit allFilesUploaded();
        return;
    }
    if (!m_fileTransfer) {
        qDebug() << "RestApiHelper: no vehicle file transfer, terrain files not uploaded";
        return;
    }
    if (!m_fileTransfer->isIdle()) {
        // Another FTP operation (the terrain listing, a log download) is still running. One retry
        // at a time, dropped once an upload of this run has started by other means.
        if (!m_uploadRetryPending) {
            m_uploadRetryPending = true;
            QTimer::singleShot(kBusyRetryMs, this, [this] {
                if (!m_uploadRetryPending)
                    return;
                m_uploadRetryPending = false;
                uploadFiles();
            });
        }
        return;
    }
    m_uploadRetryPending = false;
    m_currentUploadFile = m_terrainFiles.at(m_uploadIndex);
    ++m_uploadIndex;
    emit terrainUploadProgress(m_uploadIndex, m_terrainFiles.size(), m_currentUploadFile, 0.0);
    // From here the client's errors are this upload's (before, a listing's of its own).
    m_terrainUploading = true;
    m_fileTransfer->uploadFile(m_terrainFolder + QLatin1Char('/') + m_currentUploadFile);
}
