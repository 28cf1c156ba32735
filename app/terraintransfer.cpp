/*
 * Drives one terrain run as a state machine fed by the signals of the shared RestApiHelper.
 * generate() checks the input and enters Generating, the helper's signals move the run on to
 * Downloading and Uploading, and end() closes it as OnVehicle, Failed or Cancelled. The handlers
 * of those signals check the stage first, so a signal that arrives late, for instance after a
 * cancel, cannot revive a finished run.
 */
#include "app/terraintransfer.h"

#include "app/camerapagerules.h"
#include "app/localstrings.h"
#include "cloud/restapihelper.h"
#include "link/myserialport.h"

#include <QDebug>
#include <cmath>

namespace {
// The download reports its bytes without a signal of its own: read at the page's pace.
constexpr int kDownloadPollMs = 250;
} // namespace

TerrainTransfer::TerrainTransfer(QObject *parent) : QObject(parent)
{
    RestApiHelper *cloud = RestApiHelper::getInstance();
    m_downloadPoll.setInterval(kDownloadPollMs);
    // The helper's value is a percentage: 45 becomes 0.45, and values outside 0 to 100 are
    // clamped.
    connect(&m_downloadPoll, &QTimer::timeout, this,
            [this] { setProgress(qBound(0.0, double(RestApiHelper::getInstance()->getDownloadProgressVal()) / 100.0, 1.0)); });
    connect(cloud, &RestApiHelper::downloadStart, this, [this] {
        if (m_stage != Generating)
            return;
        setProgress(0);
        m_downloadPoll.start();
        setStage(Downloading, LocalStrings::getInstance()->getLocalTextValue(QStringLiteral("terrainDataDownload"))
                                  + QStringLiteral("..."));
    });
    connect(cloud, &RestApiHelper::downloadDone, this, [this] {
        if (m_stage != Downloading)
            return;
        // The poll must stop here, as a later tick would overwrite the upload's progress with the
        // download's.
        m_downloadPoll.stop();
        setProgress(0);
        setStage(Uploading, CameraPageRules::getInstance()->terrainDoneMessage(false));
    });
    connect(cloud, &RestApiHelper::terrainUploadProgress, this,
            [this](int fileNumber, int fileCount, const QString &fileName, double fraction) {
                if (m_stage != Uploading)
                    return;
                setProgress(uploadShare(fileNumber, fileCount, fraction));
                setStage(Uploading, uploadText(fileName, fileNumber, fileCount, fraction));
            });
    connect(cloud, &RestApiHelper::allFilesUploaded, this, [this] {
        if (m_stage == Uploading)
            end(true, OnVehicle, QStringLiteral("The terrain data is on the vehicle."));
    });
    connect(cloud, &RestApiHelper::terrainFilesListed, this, [this](const QStringList &files) {
        if (!busy())
            return;
        m_vehicleFolder = CameraPageRules::getInstance()->terrainFolderText(files);
        emit changed();
    });
    connect(cloud, &RestApiHelper::showErrorMessageBox, this, [this](const QString &error) {
        if (busy())
            end(false, Failed, error);
    });
}

bool TerrainTransfer::generate(double latitude, double longitude, const QString &radiusKm)
{
    if (busy())
        return false;
    const QString problem = CameraPageRules::getInstance()->terrainProblem(radiusKm, latitude, longitude,
                                                                           MySerialPort::getInstance()->isSerialPortOpen());
    if (!problem.isEmpty()) {
        setStage(Idle, problem);
        return false;
    }
    // This needs no signal of its own: the stage was not a busy one, so setStage() below is sure
    // to emit changed().
    m_vehicleFolder.clear();
    setProgress(0);
    // The stage is set before the request because the downloadStart handler ignores its signal
    // unless it finds Generating.
    setStage(Generating, QStringLiteral("Asking the terrain service for the data..."));
    RestApiHelper::getInstance()->generateTerrainData(float(latitude), float(longitude), radiusKm.trimmed().toInt());
    return true;
}

void TerrainTransfer::cancel()
{
    if (!busy())
        return;
    // Noted before end() replaces the stage; only a run that was uploading can have left files on
    // the vehicle.
    const bool onVehicle = m_stage == Uploading;
    RestApiHelper::getInstance()->cancelTerrainRun();
    end(false, Cancelled,
        onVehicle ? QStringLiteral("The transfer to the vehicle was cancelled; the vehicle keeps the files it got.")
                  : CameraPageRules::getInstance()->terrainDoneMessage(true));
}

// The percentage is rounded down, so 0.999 shows as 99 and 100 appears only for a complete file.
QString TerrainTransfer::uploadText(const QString &fileName, int fileNumber, int fileCount, double fraction)
{
    return QStringLiteral("Putting the terrain data on the vehicle: %1 (%2 of %3): %4 %")
        .arg(fileName)
        .arg(fileNumber)
        .arg(fileCount)
        .arg(int(std::floor(qBound(0.0, fraction, 1.0) * 100.0)));
}

// File 2 of 3 at 0.5 gives (2 - 1 + 0.5) / 3 = 0.5. A count or number below 1 gives 0, which also
// avoids a division by zero.
double TerrainTransfer::uploadShare(int fileNumber, int fileCount, double fraction)
{
    if (fileCount <= 0 || fileNumber < 1)
        return 0.0;
    return qBound(0.0, (fileNumber - 1 + qBound(0.0, fraction, 1.0)) / fileCount, 1.0);
}

void TerrainTransfer::setStage(Stage stage, const QString &message)
{
    if (m_stage == stage && m_message == message)
        return;
    if (m_message != message)
        qDebug().noquote() << "TerrainTransfer:" << message;
    m_stage = stage;
    m_message = message;
    emit changed();
}

void TerrainTransfer::setProgress(double progress)
{
    if (m_progress == progress)
        return;
    m_progress = progress;
    emit progressChanged();
}

// Progress jumps to 1 only on success; otherwise it keeps its last value. The signal comes last,
// so its receivers already find the final stage and message.
void TerrainTransfer::end(bool onVehicle, Stage stage, const QString &message)
{
    m_downloadPoll.stop();
    if (onVehicle)
        setProgress(1);
    setStage(stage, message);
    emit transferEnded(onVehicle, onVehicle ? QString() : message);
}
