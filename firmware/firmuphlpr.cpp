/*
 * Finds a flight board, works out which firmware fits it, fetches the file and hands the decoded
 * image to a worker that writes it. Worker signals drive the flow: a board is found, its
 * bootloader reports version, id and flash size, and then either a queued flash runs or the list
 * of offered builds is made. PX4 builds come from URL tables keyed by board id, ArduPilot builds
 * from a JSON manifest. Downloads share one finish handler, which sorts replies by a property.
 * _bootloaderFound, _firmwareFilePath and _manifestEntries carry state between the steps, so board
 * details must arrive before an image is flashed.
 */
#include "firmware/firmuphlpr.h"

#include "base/boundedextract.h"
#include "base/cloudrequest.h"
#include "base/pathname.h"
#include "firmware/firmfiledecoder.h"
#include "firmware/firmwareservers.h"
#include "firmware/firmwareuploader.h"
#include "firmware/threaderfirup.h"

#include <QDebug>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaEnum>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QUrl>

namespace {

// Name of the dynamic property that tags a network reply with one of the two kinds below.
// handleFirmwareDownloadFile reads it back to pick the next step, so a request sent without it is
// saved to disk but starts nothing further.
const char kDownloadKind[] = "vantrelDownloadKind";
const char kFirmwareDownload[] = "firmware";
const char kManifestDownload[] = "manifest";
// Both manifest names are relative, so the files land in the working directory of the process.
// localFirmwareName turns the manifest URL into this same name, which is why a finished download
// is what createSuportedeFirmwareList later finds here.
const QString kManifestGz = QStringLiteral("manifest.json.gz");
const QString kManifestJson = QStringLiteral("thumpingData.json");
// The published manifest unpacks to a few tens of MiB; more than this is not a manifest.
constexpr qint64 kManifestMaxBytes = 256 * 1024 * 1024;
const QString kRule = QStringLiteral("------------------------------------------");

// Works for enums registered with Qt's meta-object system. For a value without a key, valueToKey
// returns null and the result is an empty string.
template <typename E>
QString enumName(E value)
{
    return QString::fromLatin1(QMetaEnum::fromType<E>().valueToKey(int(value)));
}

} // namespace

// Static, so it is shared by all instances. startBoardSearch sets it, and cancel and
// _cancelWithError clear it; while it is set, a further startBoardSearch does not reach the
// worker.
bool FirmUpHlpr::_boardSearchRunning = false;

// The object is built on the first call and belongs to the thread that makes that call, as do its
// timer and child objects. The static is a plain pointer, so program exit does not run the
// destructor.
FirmUpHlpr *FirmUpHlpr::getInstance()
{
    static FirmUpHlpr *instance = new FirmUpHlpr();
    return instance;
}

FirmUpHlpr::FirmUpHlpr(QObject *parent)
    : QObject(parent)
{
    // Queued signals copy their arguments by registered type, so this has to be done before the
    // worker emits a signal that carries a GCSerialPortInfo across threads.
    qRegisterMetaType<GCSerialPortInfo>("GCSerialPortInfo");
    // Created without a parent; the destructor deletes it.
    _worker = new ThreaderFirUp();

    connect(_worker, &ThreaderFirUp::sigFoundBoard, this, &FirmUpHlpr::setBoardFound);
    connect(_worker, &ThreaderFirUp::sigBoardNotFound, this, &FirmUpHlpr::boardNotFound);
    connect(_worker, &ThreaderFirUp::sigBoardNotAvailable, this, &FirmUpHlpr::boardNotAvailableNow);
    connect(_worker, &ThreaderFirUp::sigBoardInfoFound, this, &FirmUpHlpr::setFoundBoardInfo);
    connect(_worker, &ThreaderFirUp::sigErrorInFrmUpThr, this, &FirmUpHlpr::firmwareUpError);
    connect(_worker, &ThreaderFirUp::sigFrmUpStatus, this, &FirmUpHlpr::firmwareUpStatus);
    connect(_worker, &ThreaderFirUp::sigUpdateProgress, this, &FirmUpHlpr::updateProgressFrmUp);
    connect(_worker, &ThreaderFirUp::sigBoardEraseStarted, this, &FirmUpHlpr::firmwareEraseStarted);
    connect(_worker, &ThreaderFirUp::sigBoardEraseFinished, this, &FirmUpHlpr::firmwareEraseFinished);
    connect(_worker, &ThreaderFirUp::signBoardFlashFinished, this, &FirmUpHlpr::fimwareFlashingCompleted);
    connect(&_eraseTimer, &QTimer::timeout, this, &FirmUpHlpr::increaseEraseCount);

    // The keys of both maps are the exact, case-sensitive texts of the manifest. A text that is
    // not listed gets CustomFirmware or DefaultVehicleFirmware from the lookup, and
    // _parseManifestEntries drops such entries. A new build or vehicle type therefore needs a row
    // here before it can be offered.
    _buildTypeMap = {{QStringLiteral("OFFICIAL"), StableFirmware},
                     {QStringLiteral("BETA"), BetaFirmware},
                     {QStringLiteral("DEV"), DeveloperFirmware}};
    _vehicleTypeMap = {{QStringLiteral("Copter"), CopterFirmware},
                       {QStringLiteral("HELICOPTER"), HeliFirmware},
                       {QStringLiteral("FIXED_WING"), PlaneFirmware},
                       {QStringLiteral("GROUND_ROVER"), RoverFirmware},
                       {QStringLiteral("SUBMARINE"), SubFirmware}};
    _buildPx4UrlTables();
    _startManifestDownload();
}

FirmUpHlpr::~FirmUpHlpr()
{
    // Stops the worker thread (after any step it is running) and closes the board's port.
    delete _worker;
}

void FirmUpHlpr::setDownloadingFirmwareList(bool downloading)
{
    if (_downloadingFirmwareList == downloading)
        return;
    _downloadingFirmwareList = downloading;
    emit downloadingFirmwareListChanged(downloading);
}

// A new name is announced through boardFound, the same signal that setBoardFound emits after a
// real detection, so listeners can't tell the two apart.
void FirmUpHlpr::setBoardType(const QString &name)
{
    if (_boardName == name)
        return;
    _boardName = name;
    emit boardFound();
}

void FirmUpHlpr::setApmFirmwareNames(const QStringList &names)
{
    if (_apmFirmwareNames == names)
        return;
    _apmFirmwareNames = names;
    emit apmFirmwareNamesChanged();
}

void FirmUpHlpr::setApmFirmwareNamesBestIndex(int index)
{
    if (_apmFirmwareNamesBestIndex == index)
        return;
    _apmFirmwareNamesBestIndex = index;
    emit apmFirmwareNamesChanged();
}

// Names, URLs and best index are parallel data with one shared change signal. A URL belongs to the
// name at the same position, so replacing one list without the other breaks the pairing that
// firmwareToFlash relies on.
void FirmUpHlpr::setApmFirmwareUrls(const QStringList &urls)
{
    if (_apmFirmwareUrls == urls)
        return;
    _apmFirmwareUrls = urls;
    emit apmFirmwareNamesChanged();
}

void FirmUpHlpr::setStatusLog(QQuickItem *item)
{
    _statusLog = item;
    emit notifyStatusLog(item);
}

void FirmUpHlpr::setProgressBar(QQuickItem *item)
{
    _progressBar = item;
}

void FirmUpHlpr::_logStatus(const QString &text)
{
    if (!_statusLog)
        return;
    // The item's append function is called by name. A function declared in QML takes its arguments
    // as QVariant, hence the wrapping.
    QMetaObject::invokeMethod(_statusLog.data(), "append", Q_ARG(QVariant, QVariant(text)));
}

void FirmUpHlpr::_setProgress(float value)
{
    if (_progressBar)
        _progressBar->setProperty("value", value);
}

// Common exit for failures. It logs, emits error, stops the erase timer and cancels the worker,
// but it can't end the caller's method, so a caller with more steps has to return by itself.
void FirmUpHlpr::_cancelWithError(const QString &text)
{
    _logStatus(text);
    _logStatus(tr("<br>• Upgrade cancelled"));
    _logStatus(kRule);
    emit error();
    _boardSearchRunning = false;
    _eraseTimer.stop();
    _worker->cancel();
}

// The offered lists are emptied even when a search is already running. Otherwise the bootloader
// state and a queued flash of the last board are reset before the worker starts, so that neither
// carries over to the next board.
void FirmUpHlpr::startBoardSearch()
{
    _apmFirmwareNames.clear();
    _apmFirmwareUrls.clear();
    if (_boardSearchRunning)
        return;
    _boardSearchRunning = true;
    _bootloaderFound = false;
    _flashPending = false;
    _worker->startFindBoard();
}

void FirmUpHlpr::cancel()
{
    _boardSearchRunning = false;
    _eraseTimer.stop();
    _worker->cancel();
}

// The port information is kept because createSuportedeFirmwareList later reads its description. A
// flash queued before this point is dropped; one queued between here and setFoundBoardInfo is run
// there.
void FirmUpHlpr::setBoardFound(bool firstAttempt, GCSerialPortInfo portInfo, int boardType, QString boardName)
{
    Q_UNUSED(firstAttempt)
    Q_UNUSED(boardType)
    _portInfo = portInfo;
    _boardName = boardName;
    _flashPending = false;
    emit boardFound();
}

void FirmUpHlpr::boardNotFound()
{
    emit noBoardFound();
}

void FirmUpHlpr::boardNotAvailableNow()
{
    emit boardGone();
}

void FirmUpHlpr::setFoundBoardInfo(int bootloaderVersion, int boardID, int flashSize)
{
    _bootloaderVersion = bootloaderVersion;
    _bootloaderBoardId = boardID;
    _boardFlashSize = flashSize;
    // Must be set before the flash call below, since flash queues the request again while no
    // bootloader is known. The board id must be stored by then too, because flash picks its URL
    // table by it.
    _bootloaderFound = true;
    _logStatus(tr("<br>• Connected to bootloader:<br>     Board version: %1<br>     Board ID: %2<br>     Board "
                  "Flash size(KB): %3")
                   .arg(bootloaderVersion)
                   .arg(boardID)
                   .arg(flashSize));
    // A queued request goes straight to flashing with the stored key. Without one, the builds that
    // fit this board are listed for the user to choose from.
    if (_flashPending)
        flash(_pendingFirmwareKey.stackType, _pendingFirmwareKey.buildType, _pendingFirmwareKey.vehicleType);
    else
        createSuportedeFirmwareList();
    emit bootloaderFound();
}

// Receives errors from the worker and from the image decoder, so both end in the same cancel path.
void FirmUpHlpr::firmwareUpError(QString errorString)
{
    _cancelWithError(tr("Error: %1").arg(errorString));
}

void FirmUpHlpr::firmwareUpStatus(QString statusString)
{
    _logStatus(QStringLiteral("<br>• ") + statusString + QStringLiteral("."));
    emit status(statusString);
}

void FirmUpHlpr::updateProgressFrmUp(int curr, int total)
{
    if (total > 0 && _progressBar)
        _setProgress(float(curr) / float(total));
}

void FirmUpHlpr::firmwareDownloadProgress(qlonglong curr, qlonglong total)
{
    // QNetworkReply reports a total of -1 when the server gives no length, and the bar then stays
    // where it is. With a known size, 50 of 200 bytes sets it to 0.25.
    if (total > 0 && _progressBar)
        _setProgress(float(curr) / float(total));
}

// The erase sends no progress of its own here, so a timer moves the bar by elapsed time, one tick
// per 500 ms. The count restarts at zero so that a second erase begins with an empty bar.
void FirmUpHlpr::firmwareEraseStarted()
{
    _eraseTicks = 0;
    _eraseTimer.start(500);
}

void FirmUpHlpr::firmwareEraseFinished()
{
    _eraseTimer.stop();
}

void FirmUpHlpr::increaseEraseCount()
{
    // Three ticks are 1.5 s and give 3 * 500 / 15000 = 0.1; tick 30 gives 1.0.
    ++_eraseTicks;
    // A 15 s erase fills the bar; a longer one runs past 1.0.
    if (_progressBar)
        _setProgress(float(_eraseTicks) * 500.0f / 15000.0f);
}

void FirmUpHlpr::fimwareFlashingCompleted()
{
    _logStatus(tr("<br>• Upgrade complete"));
    _logStatus(kRule);
    emit flashComplete();
}

void FirmUpHlpr::_bootloaderSyncFailed()
{
    _cancelWithError(tr("Unable to sync with bootloader."));
}

// Looks up a build by stack, build type and vehicle type in the URL table of the connected board
// and starts the fetch. Without a bootloader the request is only stored, and setFoundBoardInfo
// calls this again with the same key once the board has answered.
void FirmUpHlpr::flash(AutoPilotStackType_t stackType, FirmwareBuildType_t firmwareType,
                       FirmwareVehicleType_t vehicleType)
{
    qDebug() << "_flash stackType:firmwareType:vehicleType" << enumName(stackType) << enumName(firmwareType)
             << enumName(vehicleType);
    if (!_bootloaderFound) {
        _flashPending = true;
        _pendingFirmwareKey = FirmwareKey{stackType, firmwareType, vehicleType};
        // Clears a path left by an earlier choice, so that the later run takes its file from the
        // lookup.
        _firmwareFilePath.clear();
        return;
    }
    const UrlTable table = _px4UrlTableForBoard(_bootloaderBoardId);
    if (firmwareType == CustomFirmware) {
        _firmwareFilePath.clear();
        _cancelWithError(tr("Custom firmware selected but no filename given."));
    } else {
        const FirmwareKey key{stackType, firmwareType, vehicleType};
        // Tested apart from the value because a key may be present with an empty URL, as for board
        // 64 in SingleFirmwareMode. A missing key means the build does not exist for this board;
        // an empty URL is reported further down as no file selected.
        if (!table.contains(key)) {
            _cancelWithError(tr("Unable to find specified firmware for board type"));
            return;
        }
        _firmwareFilePath = table.value(key);
    }
    if (_firmwareFilePath.isEmpty())
        _cancelWithError(tr("No firmware file selected"));
    else
        _fetchFirmwareFile();
}

QString FirmUpHlpr::_normalisedPath(const QString &text)
{
    // A file URL from a file dialog names a local file; anything else is kept as given.
    if (text.startsWith(QLatin1String("file:"), Qt::CaseInsensitive))
        return QUrl(text).toLocalFile();
    return text;
}

// Stores the choice without starting anything and drops a queued flash, so the bootloader's
// arrival won't flash by an old key.
void FirmUpHlpr::setFirmwareFilePath(QString firmwareFlashUrl)
{
    _firmwareFilePath = _normalisedPath(firmwareFlashUrl);
    _flashPending = false;
}

void FirmUpHlpr::flashFirmwareUrl(QString firmwareUrl)
{
    _firmwareFilePath = _normalisedPath(firmwareUrl);
    flashFirmwareUrl();
}

// The maker's file wins over a manual choice, and that wins over the list. A board index outside
// the list gives an empty string, as does the "Choose board type" row, whose URL is empty.
QString FirmUpHlpr::firmwareToFlash(bool maker, bool manual, int boardIndex) const
{
    if (maker)
        return FirmwareUploader::getInstance()->getFirmwareFilePath();
    if (manual)
        return _firmwareFilePath;
    return _apmFirmwareUrls.value(boardIndex);
}

void FirmUpHlpr::flashFirmwareUrl()
{
    if (_bootloaderFound)
        _fetchFirmwareFile();
    else
        _flashPending = true;
}

void FirmUpHlpr::flashSingleFirmwareMode(FirmwareBuildType_t firmwareType)
{
    flash(SingleFirmwareMode, firmwareType, DefaultVehicleFirmware);
}

void FirmUpHlpr::setSelectedFirmwareBuildType(FirmwareBuildType_t firmwareType)
{
    _selectedFirmwareBuildType = firmwareType;
    emit selectedFirmwareBuildTypeChanged(firmwareType);
    createSuportedeFirmwareList();
}

void FirmUpHlpr::setSelectedFirmwareBuildType(int firmwareType, int vehicletype, int osTypechibinut)
{
    // Clamps an out-of-range number to the nearest end before the cast. This relies on the enum
    // order, with StableFirmware lowest and CustomFirmware highest.
    const int type = qBound(int(StableFirmware), firmwareType, int(CustomFirmware));
    setSelectedFirmwareBuildType(FirmwareBuildType_t(type));
    _selectedVehicleType = qBound(int(CopterFirmware), vehicletype, int(DefaultVehicleFirmware));
    _selectedOsType = osTypechibinut;
}

FirmUpHlpr::FirmwareVehicleType_t FirmUpHlpr::vehicleTypeFromFirmwareSelectionIndex(int index)
{
    // No list of per-entry vehicle types is kept, so every index is out of range.
    qWarning() << "Invalid index, index:count" << index << 0;
    return CopterFirmware;
}

// Adds one name per flashable port, so two boards of the same kind give two equal names. The
// result of lookupBoard is not tested, which keeps one entry for each flashable port.
QStringList FirmUpHlpr::availableBoardsName()
{
    QStringList names;
    const QList<GCSerialPortInfo> ports = GCSerialPortInfo::availablePorts();
    for (const GCSerialPortInfo &port : ports) {
        if (!port.isFlashable())
            continue;
        GCSerialPortInfo::BoardType type = GCSerialPortInfo::BoardTypeUnknown;
        QString name;
        port.lookupBoard(type, name);
        names.append(name);
    }
    return names;
}

void FirmUpHlpr::_fetchFirmwareFile()
{
    if (_firmwareFilePath.isEmpty()) {
        _logStatus(tr("<br>• Failed to download firmware."));
        return;
    }
    // A path without a web prefix is taken as a local file and goes directly to the step that
    // follows a download, with no error text. That step then runs before this method returns,
    // whereas a download finishes later from the event loop.
    if (!_firmwareFilePath.startsWith(QLatin1String("http://"))
        && !_firmwareFilePath.startsWith(QLatin1String("https://"))) {
        firmwareFileDownloadFinished(QString(), _firmwareFilePath, QString());
        return;
    }
    _logStatus(tr("<br>• Downloading firmware.<br>     Firmware URL: %1").arg(_firmwareFilePath));
    qDebug() << "FirmUpHlpr: downloading" << _firmwareFilePath;
    const QNetworkRequest request =
        CloudRequest::request(QUrl(_firmwareFilePath), QByteArray(), CloudRequest::Transfer);
    QNetworkReply *reply = CloudRequest::manager()->get(request);
    reply->setProperty(kDownloadKind, QByteArray(kFirmwareDownload));
    // With this object as the context, the connection ends when the object is destroyed, so the
    // lambda can't run on a dead pointer.
    connect(reply, &QNetworkReply::finished, this, [this, reply] { handleFirmwareDownloadFile(reply); });
    // Connected for firmware and not for the manifest, so that the manifest download in the
    // background doesn't move the bar.
    connect(reply, &QNetworkReply::downloadProgress, this, &FirmUpHlpr::firmwareDownloadProgress);
}

// Returns the bare name under which a download may be saved, or an empty string to refuse it. For
// example, ".../Firmware/stable/px4fmu-v2_default.px4" gives "px4fmu-v2_default.px4".
QString FirmUpHlpr::localFirmwareName(const QUrl &url)
{
    // Decoded before the split, so an escaped slash counts as a separator: "a%2Fb.px4" gives
    // "b.px4". Splitting first would leave the slash inside the name.
    const QString path = url.path(QUrl::FullyDecoded);
    const QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    if (name.isEmpty() || name.startsWith(QLatin1Char('.')) || !isSafePathName(name))
        return QString();
    for (const QChar c : name) {
        if (c.category() == QChar::Other_Control)
            return QString();
    }
    // The comparison is case-sensitive, so "x.PX4" is refused. ".gz" has to stay in the list
    // because the manifest download passes through here as well.
    static const char *const suffixes[] = {".apj", ".px4", ".ihx", ".bin", ".gz", ".zip"};
    for (const char *suffix : suffixes) {
        if (name.endsWith(QLatin1String(suffix)))
            return name;
    }
    return QString();
}

void FirmUpHlpr::handleFirmwareDownloadFile(QNetworkReply *reply)
{
    // Deletion waits for the event loop because this runs inside the reply's own finished signal,
    // and the reply is still read below.
    reply->deleteLater();
    const QUrl url = reply->url();
    qDebug() << "FirmUpHlpr: download finished" << url.toDisplayString();
    const int statusCode = CloudRequest::status(reply);
    qDebug() << "Libnpnt request status code " << statusCode;
    const QString path = url.path(QUrl::FullyDecoded);
    const QString fileName = localFirmwareName(url);
    qDebug() << "Firmware file name : " << fileName;

    QString errorMsg;
    // Tested before the general error so that a timeout is reported with its own text.
    if (CloudRequest::timedOut(reply)) {
        errorMsg = tr("Download of %1 failed: %2").arg(url.toDisplayString(), CloudRequest::timedOutText);
    } else if (reply->error() != QNetworkReply::NoError) {
        errorMsg = tr("Download of %1 failed: %2").arg(url.toDisplayString(), reply->errorString());
    } else if (statusCode < 200 || statusCode > 299) {
        // Qt does not report a redirect that was not followed as an error, so the status is
        // checked too; otherwise the body of a 3xx answer would be saved as firmware.
        errorMsg = tr("Download of %1 failed: HTTP status %2").arg(url.toDisplayString()).arg(statusCode);
    } else if (fileName.isEmpty()) {
        errorMsg = tr("Download of %1 refused: not a firmware file name").arg(url.toDisplayString());
    } else {
        // Written beside and renamed over, so a failed write leaves no half file under the name.
        QSaveFile file(fileName);
        const QByteArray body = reply->readAll();
        if (!file.open(QIODevice::WriteOnly) || file.write(body) != body.size() || !file.commit())
            errorMsg = tr("Unable to write downloaded file %1: %2").arg(fileName, file.errorString());
    }
    // From here on exactly one of localFile and errorMsg is filled, and the steps below use
    // errorMsg to tell success from failure.
    const QString localFile = errorMsg.isEmpty() ? fileName : QString();
    emit fileDownloaded(path, localFile, errorMsg);
    // Each reply goes to the step of its own request only.
    const QByteArray kind = reply->property(kDownloadKind).toByteArray();
    if (kind == kFirmwareDownload)
        firmwareFileDownloadFinished(path, localFile, errorMsg);
    else if (kind == kManifestDownload)
        handleFirmwareInfoFileDownload(path, localFile, errorMsg);
}

// Raises the downloading flag first. It is lowered by _finishManifest, or by
// _fallBackToResourceManifest when the fallback can't be parsed either, so both outcomes have to
// end in one of these.
void FirmUpHlpr::_startManifestDownload()
{
    setDownloadingFirmwareList(true);
    const QUrl url(FirmwareServers::ardupilotBase() + QStringLiteral("/manifest.json.gz"));
    qDebug() << "FirmUpHlpr: manifest download" << url.toDisplayString();
    const QNetworkRequest request = CloudRequest::request(url, QByteArray(), CloudRequest::Transfer);
    QNetworkReply *reply = CloudRequest::manager()->get(request);
    reply->setProperty(kDownloadKind, QByteArray(kManifestDownload));
    connect(reply, &QNetworkReply::finished, this, [this, reply] { handleFirmwareDownloadFile(reply); });
}

// Unpacks, parses and takes over the manifest, each step running only if the one before it
// succeeded. A failure at any of them falls through to the removal and the built-in manifest
// below.
void FirmUpHlpr::handleFirmwareInfoFileDownload(QString remoteFile, QString localFile, QString errorMsg)
{
    if (!errorMsg.isEmpty()) {
        qDebug() << "ArduPilot Manifest download failed" << errorMsg;
        _fallBackToResourceManifest();
        return;
    }
    qDebug() << "_ardupilotManifestDownloadFinished" << remoteFile << localFile;
    QJsonDocument doc;
    QString error;
    if (!_extractGzipFile(localFile, kManifestJson)) {
        qDebug() << "Inflate of compressed manifest failed" << localFile;
    } else if (!isValidJsonFile(kManifestJson, doc, error)) {
        qDebug() << "Json file read failed" << error;
    } else if (_parseManifestEntries(doc)) {
        _finishManifest();
        return;
    }
    // A damaged download is not kept: the next offered list would parse it again.
    QFile::remove(localFile);
    _fallBackToResourceManifest();
}

void FirmUpHlpr::_fallBackToResourceManifest()
{
    // On success _parseManifestFile has already called _finishManifest, which lowers the flag, so
    // only failure is handled here.
    if (!_parseManifestFile(kManifestJson, QString::fromLatin1(kManifestResource)))
        setDownloadingFirmwareList(false);
}

void FirmUpHlpr::_finishManifest()
{
    // A board that connected before the manifest arrived gets its list now. While _rebuildingList
    // is set, the caller is createSuportedeFirmwareList itself and goes on to build the list;
    // calling it again would recurse.
    if (_bootloaderFound && !_rebuildingList)
        createSuportedeFirmwareList();
    setDownloadingFirmwareList(false);
}

bool FirmUpHlpr::_extractGzipFile(const QString &inputPath, const QString &outputPath)
{
    QString detail;
    // No default case, so a compiler can warn when GunzipFailure gains a value. The return after
    // the switch covers a value outside the enum.
    switch (gunzipBounded(inputPath, outputPath, kManifestMaxBytes, &detail)) {
    case GunzipFailure::None:
        return true;
    case GunzipFailure::OpenInput:
    case GunzipFailure::OpenOutput:
        qDebug() << "Firmware Extract : open input file failed" << detail;
        return false;
    case GunzipFailure::Init:
        qDebug() << "Firmware Extract : extract Init failed:" << detail;
        return false;
    case GunzipFailure::Write:
        qDebug() << "Firmware Extract : Out file write failed:" << detail;
        return false;
    case GunzipFailure::Inflate:
    case GunzipFailure::TooLarge:
    case GunzipFailure::CutShort:
        qDebug() << "Firmware Extract : extract failed:" << detail;
        return false;
    }
    return false;
}

bool FirmUpHlpr::isValidJsonFile(const QByteArray &bytes, QJsonDocument &jsonDoc, QString &errorString)
{
    QJsonParseError parseError;
    // Overwrites the caller's document even on failure, when it becomes a null document.
    jsonDoc = QJsonDocument::fromJson(bytes, &parseError);
    if (parseError.error == QJsonParseError::NoError)
        return true;
    // Logs up to 200 bytes around the error. An offset of 350 shows bytes 250 to 449; an offset of
    // 40 is held at 0 and shows bytes 0 to 199.
    const int start = qMax(0, parseError.offset - 100);
    qDebug() << QStringLiteral("Json read error '%1'").arg(QString::fromUtf8(bytes.mid(start, 200)));
    errorString = parseError.errorString();
    return false;
}

bool FirmUpHlpr::isValidJsonFile(const QString &fileName, QJsonDocument &jsonDoc, QString &errorString)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        errorString = tr("File open failed: file:error %1 %2").arg(fileName, file.errorString());
        return false;
    }
    const QByteArray bytes = file.readAll();
    file.close();
    return isValidJsonFile(bytes, jsonDoc, errorString);
}

bool FirmUpHlpr::_parseManifestFile(QString jsonPath, const QString &gzPath)
{
    if (jsonPath.isEmpty())
        jsonPath = kManifestJson;
    // A failed unpack is logged but doesn't end the attempt: JSON already present at jsonPath is
    // still tried, and the checks below decide whether it can be used. An empty gzPath skips
    // unpacking.
    if (!gzPath.isEmpty() && !_extractGzipFile(gzPath, jsonPath))
        qDebug() << "Inflate of compressed manifest failed" << gzPath;
    if (!QFile::exists(jsonPath))
        return false;
    QJsonDocument doc;
    QString error;
    if (!isValidJsonFile(jsonPath, doc, error)) {
        qDebug() << "Json file read failed" << error;
        return false;
    }
    if (!_parseManifestEntries(doc))
        return false;
    _finishManifest();
    return true;
}

FirmUpHlpr::FirmwareBuildType_t FirmUpHlpr::_buildTypeFromManifest(const QString &text) const
{
    return _buildTypeMap.value(text, CustomFirmware);
}

FirmUpHlpr::FirmwareVehicleType_t FirmUpHlpr::_vehicleTypeFromManifest(const QString &text) const
{
    return _vehicleTypeMap.value(text, DefaultVehicleFirmware);
}

bool FirmUpHlpr::_parseManifestEntries(const QJsonDocument &doc)
{
    const QJsonValue firmware = doc.object().value(QStringLiteral("firmware"));
    // Returns before _manifestEntries is touched, so an earlier list survives a document of the
    // wrong shape. An empty array, by contrast, counts as success and empties the list.
    if (!firmware.isArray()) {
        qDebug() << "FirmUpHlpr: the manifest has no firmware list";
        return false;
    }
    const QJsonArray elements = firmware.toArray();
    QList<FirmwareManifestEntry> entries;
    for (const QJsonValue &value : elements) {
        const QJsonObject o = value.toObject();
        const FirmwareVehicleType_t vehicleType = _vehicleTypeFromManifest(o.value(QLatin1String("mav-type")).toString());
        const FirmwareBuildType_t buildType =
            _buildTypeFromManifest(o.value(QLatin1String("mav-firmware-version-type")).toString());
        // The two fallback values of the lookups mark a vehicle or build type that is not
        // supported here, so the entry is skipped.
        if (vehicleType == DefaultVehicleFirmware || buildType == CustomFirmware)
            continue;
        const QString format = o.value(QLatin1String("format")).toString();
        if (format != QLatin1String("apj") && format != QLatin1String("px4"))
            continue;
        const QString platform = o.value(QLatin1String("platform")).toString();
        // Drops helicopter builds filed under another vehicle type: a platform ending in "-heli"
        // with mav-type "Copter" would otherwise be offered for multicopters.
        if (platform.contains(QLatin1String("-heli")) && vehicleType != HeliFirmware)
            continue;

        FirmwareManifestEntry entry;
        entry.boardId = o.value(QLatin1String("board_id")).toInt();
        entry.firmwareBuildType = buildType;
        entry.firmwareVehicleType = vehicleType;
        entry.url = o.value(QLatin1String("url")).toString();
        entry.version = o.value(QLatin1String("mav-firmware-version")).toString();
        const QJsonArray bootloaders = o.value(QLatin1String("bootloader_str")).toArray();
        for (const QJsonValue &bl : bootloaders)
            entry.bootloaderStrings.append(bl.toString());
        const QJsonArray usbIds = o.value(QLatin1String("USBID")).toArray();
        for (const QJsonValue &id : usbIds) {
            // An id has the form "0x1209/0x5741". mid(2) cuts off the "0x" and base 16 gives
            // vendor 4617 and product 22337. Text that doesn't parse is stored as 0 instead of
            // being left out, which keeps the vendor and product lists the same length.
            const QStringList parts = id.toString().split(QLatin1Char('/'));
            bool ok = false;
            const int vendor = parts.value(0).mid(2).toInt(&ok, 16);
            entry.usbVendorIds.append(ok ? vendor : 0);
            // An id without its product half reads as product 0.
            const int product = parts.value(1).mid(2).toInt(&ok, 16);
            entry.usbProductIds.append(ok ? product : 0);
        }
        entry.displayName = QStringLiteral("%1 - %2").arg(platform, entry.version);
        // The file format decides the operating system: "apj" entries count as ChibiOS and the
        // remaining "px4" ones do not. createSuportedeFirmwareList filters on this flag.
        entry.isChibiOs = format == QLatin1String("apj");
        entry.isFmuv2 = platform.contains(QLatin1String("fmuv2"));
        entry.firmwareSignature = o.value(QLatin1String("firmware_signature")).toString();
        entries.append(entry);
    }
    // A parse replaces the list, so that no build is offered twice.
    _manifestEntries = entries;
    return true;
}

// Makes sure a parsed manifest is at hand, then fills the parallel name and URL lists with the
// entries that match the board and the selected build type, vehicle type and operating system. It
// can be called again after a selection changes; the lists are rebuilt from scratch.
void FirmUpHlpr::createSuportedeFirmwareList()
{
    // The earlier value is put back at the end, so a call made inside another one leaves the outer
    // call's mark in place.
    const bool nested = _rebuildingList;
    _rebuildingList = true;
    {
        QFile gz(kManifestGz);
        // An empty archive would pass the existence test below and block the built-in copy, so it
        // is removed first.
        if (gz.open(QIODevice::ReadOnly) && gz.size() <= 0) {
            gz.close();
            QFile::remove(kManifestGz);
        }
    }
    // Parsing is skipped when the archive exists and entries are loaded, so changing a selection
    // only filters again.
    if (!QFile::exists(kManifestGz) || _manifestEntries.isEmpty()) {
        // QFile::copy carries over the permissions of its source, and files in Qt resources are
        // read-only. Owner write access lets a later download replace the copy.
        if (!QFile::exists(kManifestGz) && QFile::copy(QString::fromLatin1(kManifestResource), kManifestGz))
            QFile::setPermissions(kManifestGz, QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                   | QFileDevice::ReadGroup | QFileDevice::ReadOther);
        // The second test catches a manifest that parses but has no usable entries; the built-in
        // one is then tried in its place.
        if (!_parseManifestFile(kManifestJson, kManifestGz) || _manifestEntries.isEmpty())
            _parseManifestFile(kManifestJson, QString::fromLatin1(kManifestResource));
    }

    const bool wantChibiOs = _selectedOsType == 0;
    // Boards reporting 255 are the fmuv3 revision of board 9.
    const int wantedBoardId = _bootloaderBoardId == 255 ? 9 : _bootloaderBoardId;
    const QString description = _portInfo.description();
    qDebug() << QStringLiteral("createSuportedeFirmwareList description(%1) vid(%2/0x%3) pid(%4/0x%5)")
                    .arg(description)
                    .arg(_portInfo.vendorIdentifier())
                    .arg(_portInfo.vendorIdentifier(), 1, 16)
                    .arg(_portInfo.productIdentifier())
                    .arg(_portInfo.productIdentifier(), 1, 16);

    _apmFirmwareNames.clear();
    _apmFirmwareUrls.clear();
    _apmFirmwareNamesBestIndex = -1;
    const bool bootloaderPort = description.endsWith(QLatin1String("-BL"));
    int taken = 0;
    for (const FirmwareManifestEntry &entry : qAsConst(_manifestEntries)) {
        if (entry.firmwareBuildType != _selectedFirmwareBuildType || entry.isChibiOs != wantChibiOs
            || entry.firmwareVehicleType != _selectedVehicleType || entry.boardId != wantedBoardId)
            continue;
        // Board 255 was mapped to 9 above, so fmuv2 entries match its id too. They are left out
        // here because they are meant for the older revision.
        if (entry.isFmuv2 && _bootloaderBoardId == 255) {
            qDebug() << "Skipping fmuv2 manifest entry for fmuv3 board:" << entry.displayName;
            continue;
        }
        qDebug() << "Board id match:" << entry.displayName << description << entry.bootloaderStrings << entry.url
                 << entry.firmwareVehicleType;
        // The first entry that names this exact bootloader description becomes the best match.
        // taken counts accepted entries, so it equals the position at which this one is appended
        // just below.
        if (bootloaderPort && _apmFirmwareNamesBestIndex == -1 && entry.bootloaderStrings.contains(description)) {
            _apmFirmwareNamesBestIndex = taken;
            qDebug() << "Bootloader best match:" << entry.displayName;
        }
        _apmFirmwareNames.append(entry.displayName);
        _apmFirmwareUrls.append(entry.url);
        ++taken;
    }
    // Without a match, a list of two or more gets a prompt as row 0, which is also the preselected
    // row, so the user has to choose. A single entry is preselected as it stands. The empty URL
    // keeps both lists aligned, and since a match adds no prompt, its index needs no shift.
    if (_apmFirmwareNamesBestIndex == -1) {
        _apmFirmwareNamesBestIndex = 0;
        if (_apmFirmwareNames.size() > 1) {
            _apmFirmwareNames.prepend(tr("Choose board type"));
            _apmFirmwareUrls.prepend(QString());
        }
    }
    qDebug() << "_apmFirmwareNamesBestIndex : " << _apmFirmwareNames;
    _rebuildingList = nested;
    emit apmFirmwareNamesChanged();
}

// Last step before writing, for downloads and local files alike: decode the file, check that it
// fits the board, then pass it to the worker. Each failed check cancels and returns, so the worker
// doesn't get an image that failed one.
void FirmUpHlpr::firmwareFileDownloadFinished(QString remoteFile, QString localFile, QString errorMsg)
{
    Q_UNUSED(remoteFile)
    if (!errorMsg.isEmpty()) {
        _cancelWithError(errorMsg);
        return;
    }
    _logStatus(tr("<br>• Download firmware completed."));
    auto *image = new FirmFileDecoder(this);
    // Connected before load because the decoder reports while load runs.
    connect(image, &FirmFileDecoder::statusMessage, this, &FirmUpHlpr::firmwareUpStatus);
    connect(image, &FirmFileDecoder::errorMessage, this, &FirmUpHlpr::firmwareUpError);
    if (!image->load(localFile, quint32(_bootloaderBoardId))) {
        _cancelWithError(tr("Image load failed"));
        return;
    }
    if (!_bootloaderFound) {
        _cancelWithError(tr("Bootloader not found"));
        return;
    }
    // A flash size of 0 means the board's size is unknown and skips the check. An image exactly as
    // large as the flash is accepted.
    if (_boardFlashSize != 0 && quint32(_boardFlashSize) < image->imageSize()) {
        _cancelWithError(tr("Image size of %1 is too large for board flash size %2")
                             .arg(image->imageSize())
                             .arg(quint32(_boardFlashSize)));
        return;
    }
    _worker->flash(image);
}

// Maps a board id to the base name of its PX4 build file, for boards without a table of their own.
// The hash is built on the first call and lives until the program ends, so the reference stays
// valid.
const QHash<int, QString> &FirmUpHlpr::px4TargetByBoardId()
{
    static const QHash<int, QString> targets{
        {9, "px4_fmu-v2_default"},
        {255, "px4_fmu-v3_default"},
        {11, "px4_fmu-v4_default"},
        {13, "px4_fmu-v4pro_default"},
        {20, "uvify_core_default"},
        {50, "px4_fmu-v5_default"},
        {51, "px4_fmu-v5x_default"},
        {52, "px4_fmu-v6_default"},
        {53, "px4_fmu-v6x_default"},
        {54, "px4_fmu-v6u_default"},
        {55, "sky-drones_smartap-airlink_default"},
        {88, "airmind_mindpx-v2_default"},
        {12, "bitcraze_crazyflie_default"},
        {14, "bitcraze_crazyflie21_default"},
        {42, "omnibus_f4sd_default"},
        {33, "mro_x21_default"},
        {65, "px4_asc-v1_default"},
        {123, "holybro_kakutef7_default"},
        {41775, "modalai_fc-v1_default"},
        {41776, "modalai_fc-v2_default"},
        {78, "holybro_pix32v5_default"},
        {79, "holybro_can-gps-v1_default"},
        {28, "nxp_fmuk66-v3_default"},
        {30, "nxp_fmuk66-e_default"},
        {31, "nxp_fmurt1062-v1_default"},
        {85, "freefly_can-rtk-gps_default"},
        {120, "cubepilot_cubeyellow_default"},
        {136, "mro_x21-777_default"},
        {139, "holybro_durandal-v1_default"},
        {140, "cubepilot_cubeorange_default"},
        {141, "mro_ctrl-zero-f7_default"},
        {142, "mro_ctrl-zero-f7-oem_default"},
        {1009, "cuav_nora_default"},
        {1010, "cuav_x7pro_default"},
        {1017, "mro_pixracerpro_default"},
        {1023, "mro_ctrl-zero-h7_default"},
        {1024, "mro_ctrl-zero-h7-oem_default"},
    };
    return targets;
}

// Fills the tables once; the presence of board 9, inserted on the first run, marks them as built.
// An entry here takes precedence over the names in px4TargetByBoardId.
void FirmUpHlpr::_buildPx4UrlTables()
{
    if (_px4UrlTables.contains(9))
        return;
    const QString px4 = FirmwareServers::px4Base();
    const QList<QPair<FirmwareBuildType_t, QString>> channels{
        {StableFirmware, QStringLiteral("stable")},
        {BetaFirmware, QStringLiteral("beta")},
        {DeveloperFirmware, QStringLiteral("master")}};
    // Makes the three release channels of one board from a pattern in which %1 stands for the
    // channel. PX4 files aren't split by vehicle, so the keys use DefaultVehicleFirmware, and a
    // lookup has to pass the same value to match.
    auto threeChannels = [&](const QString &pathPattern) {
        UrlTable table;
        for (const auto &channel : channels)
            table.insert(FirmwareKey{AutoPilotStackPX4, channel.first, DefaultVehicleFirmware},
                         pathPattern.arg(channel.second));
        return table;
    };

    // These boards use short version names: {50, "v5"} gives
    // "/Firmware/stable/px4fmu-v5_default.px4" for the stable channel.
    const QList<QPair<int, QString>> fmus{{50, "v5"}, {13, "v4pro"}, {11, "v4"}, {255, "v3"}, {9, "v2"}};
    for (const auto &fmu : fmus)
        _px4UrlTables.insert(fmu.first, threeChannels(px4 + QStringLiteral("/Firmware/%1/px4fmu-") + fmu.second
                                                      + QStringLiteral("_default.px4")));
    _px4UrlTables.insert(1010, threeChannels(px4 + QStringLiteral("/Firmware/%1/cuav_x7pro_default.px4")));
    _px4UrlTables.insert(98, threeChannels(FirmwareServers::vendorBase() + QStringLiteral("/PX4/%1/")
                                           + FirmwareServers::vendorTarget() + QStringLiteral(".px4")));
    const QList<QPair<int, QString>> boards{
        {33, "auav-x21_default"},          {88, "mindpx-v2_default"},       {64, "tap-v1_default"},
        {65, "asc-v1_default"},            {12, "crazyflie_default"},       {42, "omnibus_f4sd_default"},
        {28, "nxp_fmuk66-v3_default"},     {123, "holybro_kakutef7_default"}, {139, "holybro_durandal-v1_default"},
        {41775, "modalai_fc-v1_default"}, {141, "mro_ctrl-zero-f7_default"}, {20, "uvify_core_default"},
        {1009, "cuav_nora_default"}};
    for (const auto &board : boards)
        _px4UrlTables.insert(board.first,
                             threeChannels(px4 + QStringLiteral("/Firmware/%1/") + board.second + QStringLiteral(".px4")));
    // The single-firmware build of this board has no known source.
    _px4UrlTables[64].insert(FirmwareKey{SingleFirmwareMode, StableFirmware, DefaultVehicleFirmware}, QString());

    UrlTable flow;
    // One entry per flow stack, under StableFirmware alone, so a request for a beta or developer
    // build finds no key.
    flow.insert(FirmwareKey{PX4FlowPX4, StableFirmware, DefaultVehicleFirmware},
                px4 + QStringLiteral("/Flow/master/px4flow.px4"));
    flow.insert(FirmwareKey{PX4FlowAPM, StableFirmware, DefaultVehicleFirmware},
                FirmwareServers::ardupilotBase() + QStringLiteral("/Tools/PX4Flow/px4flow-klt-latest.px4"));
    _px4UrlTables.insert(6, flow);
    UrlTable radio;
    radio.insert(FirmwareKey{ThreeDRRadio, StableFirmware, DefaultVehicleFirmware},
                 px4 + QStringLiteral("/SiK/stable/radio~hm_trp.ihx"));
    _px4UrlTables.insert(78, radio);
}

// Returns the board's own table if there is one, else builds three channels from the target name.
// Board 51 gets "/Firmware/stable/px4_fmu-v5x_default.px4" and its beta and master siblings. An
// unknown id gives an empty table, which flash reports as firmware not found.
FirmUpHlpr::UrlTable FirmUpHlpr::_px4UrlTableForBoard(int boardId) const
{
    if (_px4UrlTables.contains(boardId))
        return _px4UrlTables.value(boardId);
    UrlTable result;
    const QHash<int, QString> &targets = px4TargetByBoardId();
    if (targets.contains(boardId)) {
        const QString px4 = FirmwareServers::px4Base();
        result.insert(FirmwareKey{AutoPilotStackPX4, StableFirmware, DefaultVehicleFirmware},
                      px4 + QStringLiteral("/Firmware/stable/%1.px4").arg(targets.value(boardId)));
        result.insert(FirmwareKey{AutoPilotStackPX4, BetaFirmware, DefaultVehicleFirmware},
                      px4 + QStringLiteral("/Firmware/beta/%1.px4").arg(targets.value(boardId)));
        result.insert(FirmwareKey{AutoPilotStackPX4, DeveloperFirmware, DefaultVehicleFirmware},
                      px4 + QStringLiteral("/Firmware/master/%1.px4").arg(targets.value(boardId)));
    }
    return result;
}
