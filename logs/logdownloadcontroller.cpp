#include "logs/logdownloadcontroller.h"

#include "logs/onboardlogentry.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QUrl>

#include <algorithm>
#include <cstring>

namespace {

// The log requests go out as component 1; the vehicle answers them to that component.
constexpr uint8_t kLogRequestComponent = 1;
constexpr uint8_t kVehicleSystem = 1;
constexpr int kListFirstMs = 5000;
constexpr int kListRetryMs = 500;
constexpr int kDataTimeoutMs = 500;
constexpr int kDataTimeoutFloorMs = 4;
constexpr int kListTries = 3;

QString downloadsFolder()
{
    return QDir::homePath() + QStringLiteral("/Downloads");
}

} // namespace

LogDownloadController *LogDownloadController::getInstance()
{
    static LogDownloadController *instance = new LogDownloadController();
    return instance;
}

LogDownloadController::LogDownloadController() : QObject(nullptr)
{
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &LogDownloadController::_processDownload);
    _setActiveVehicle();
}

LogDownloadController::~LogDownloadController() = default;

void LogDownloadController::setSignatureSource(QObject *source)
{
    if (m_signatureSource)
        disconnect(m_signatureSource, SIGNAL(sinatureReceived(QString, int)), this,
                   SLOT(logFileSignatureReceived(QString, int)));
    m_signatureSource = source;
    if (source)
        connect(source, SIGNAL(sinatureReceived(QString, int)), this, SLOT(logFileSignatureReceived(QString, int)));
}

void LogDownloadController::_setActiveVehicle()
{
    m_model.removeAll();
    MySerialPort *link = MySerialPort::getInstance();
    connect(link, &MySerialPort::logRequestList, this, &LogDownloadController::_logEntry, Qt::UniqueConnection);
    connect(link, &MySerialPort::logDataResponce, this, &LogDownloadController::_logData, Qt::UniqueConnection);
}

QString LogDownloadController::formatByteSize(quint64 bytes)
{
    return OnboardLogEntry::formatByteSize(bytes);
}

quint32 LogDownloadController::chunksInBin(quint32 size, quint32 bin)
{
    const quint64 start = quint64(bin) * kBinSize;
    if (start >= size)
        return 0;
    const quint64 rest = size - start;
    return quint32(std::min<quint64>((rest + kChunkSize - 1) / kChunkSize, kChunksPerBin));
}

void LogDownloadController::_setRequestingList(bool on)
{
    if (m_requestingList == on)
        return;
    m_requestingList = on;
    emit requestingListChanged();
}

void LogDownloadController::_setDownloadingLogs(bool on)
{
    if (m_downloadingLogs == on)
        return;
    m_downloadingLogs = on;
    emit downloadingLogsChanged();
}

// ---------------------------------------------------------------- requests

void LogDownloadController::_sendLogRequestList(quint32 start, quint32 end)
{
    qDebug() << "Request log entry list (" << start << "through" << end << ")";
    _setRequestingList(true);
    mavlink_log_request_list_t request;
    std::memset(&request, 0, sizeof(request));
    request.start = uint16_t(std::min<quint32>(start, 0xFFFF));
    request.end = uint16_t(std::min<quint32>(end, 0xFFFF));
    request.target_system = kVehicleSystem;
    request.target_component = 0;
    mavlinkSend(mavlink_msg_log_request_list_encode_status, m_sequence.linkChannel(), kLogRequestComponent,
                request);
    m_timer.start(kListFirstMs);
}

void LogDownloadController::_sendLogRequestData(quint32 id, quint32 ofs, quint32 count, int retryCount)
{
    const uint16_t vehicleId = uint16_t(id + m_apmOffset);
    qDebug() << "Request log data (id:" << vehicleId << "offset:" << ofs << "size:" << count << "retryCount"
             << retryCount << ")";
    mavlink_log_request_data_t request;
    std::memset(&request, 0, sizeof(request));
    request.id = vehicleId;
    request.ofs = ofs;
    request.count = count;
    request.target_system = kVehicleSystem;
    request.target_component = 0;
    m_requestOfs = ofs;
    m_requestEnd = quint64(ofs) + count;
    m_awaitingFirstChunk = true;
    m_requestClock.start();
    mavlinkSend(mavlink_msg_log_request_data_encode_status, m_sequence.linkChannel(), kLogRequestComponent,
                request);
    _restartReplyTimer();
}

// ---------------------------------------------------------------- listing

void LogDownloadController::refresh()
{
    if (m_downloadingLogs || m_downloadData)
        cancel();
    m_model.removeAll();
    m_retries = 0;
    _sendLogRequestList(0, 10);
}

void LogDownloadController::_stopListing()
{
    m_timer.stop();
    _setRequestingList(false);
}

bool LogDownloadController::_allEntriesReceived() const
{
    for (int i = 0; i < m_model.count(); ++i) {
        if (!m_model.get(i)->received())
            return false;
    }
    return true;
}

void LogDownloadController::_logEntry(mavlink_message_t msg)
{
    if (msg.sysid != kVehicleSystem || !m_requestingList)
        return;
    mavlink_log_entry_t entry;
    mavlink_msg_log_entry_decode(&msg, &entry);

    bool ended = false;
    if (m_model.count() == 0) {
        if (entry.num_logs == 0) {
            _stopListing();
            ended = true;
        } else {
            m_apmOffset = 1;
            for (uint i = 0; i < entry.num_logs; ++i)
                m_model.addEntry(new OnboardLogEntry(i, QDateTime(), 0, false));
        }
    } else if (entry.num_logs == 0) {
        _stopListing();
        ended = true;
    }

    if (!ended && entry.size != 0) {
        const quint16 index = quint16(entry.id - m_apmOffset);
        if (index < m_model.count()) {
            OnboardLogEntry *e = m_model.get(index);
            e->setSize(entry.size);
            e->setTime(QDateTime::fromSecsSinceEpoch(qint64(entry.time_utc)));
            e->setReceived(true);
            e->setStatus(tr("Available"));
        } else {
            qWarning() << "Received log entry for out-of-bound index:" << index;
        }
    }

    m_retries = 0;
    if (_allEntriesReceived())
        _stopListing();
    else
        m_timer.start(kListRetryMs);
}

void LogDownloadController::_askMissingEntries()
{
    if (m_model.count() == 0) {
        // Nothing came back: the request itself may have been lost, so ask again a few times.
        if (m_retries++ < kListTries)
            _sendLogRequestList(0, 10);
        else
            _stopListing();
        return;
    }
    int start = -1;
    int end = -1;
    for (int i = 0; i < m_model.count(); ++i) {
        if (m_model.get(i)->received()) {
            if (start >= 0)
                break;
            continue;
        }
        if (start < 0)
            start = i;
        end = i;
    }
    if (start < 0) {
        _stopListing();
        return;
    }
    if (m_retries++ < kListTries) {
        _sendLogRequestList(quint32(start) + m_apmOffset, quint32(end) + m_apmOffset);
        return;
    }
    for (int i = 0; i < m_model.count(); ++i) {
        OnboardLogEntry *e = m_model.get(i);
        if (!e->received())
            e->setStatus(tr("Error"));
    }
    _stopListing();
    qWarning() << "Too many errors retreiving log list. Giving up.";
}

// ---------------------------------------------------------------- selection

void LogDownloadController::togleSelected(int indx)
{
    if (indx < 0 || indx >= m_model.count())
        return;
    for (int i = 0; i < m_model.count(); ++i)
        m_model.get(i)->setSelected(false);
    m_model.get(indx)->setSelected(true);
}

OnboardLogEntry *LogDownloadController::_firstSelected() const
{
    for (int i = 0; i < m_model.count(); ++i) {
        if (m_model.get(i)->selected())
            return m_model.get(i);
    }
    return nullptr;
}

void LogDownloadController::_releaseSelection(bool canceled)
{
    for (int i = 0; i < m_model.count(); ++i) {
        OnboardLogEntry *e = m_model.get(i);
        if (!e->selected())
            continue;
        if (canceled)
            e->setStatus(tr("Available"));
        e->setSelected(true);
    }
    emit selectionChanged();
}

// ---------------------------------------------------------------- downloading

void LogDownloadController::download(QString path)
{
    // A folder dialog hands its choice over as a file URL.
    if (path.startsWith(QLatin1String("file:")))
        path = QUrl(path).toLocalFile();
    if (path.isEmpty())
        path = downloadsFolder();
    if (!_firstSelected()) {
        qWarning() << "LogDownloadController: no log selected for download";
        emit downloadRefused(tr("Select the logs to download first."));
        return;
    }
    if (!QDir(path).exists())
        QDir().mkpath(path);
    _downloadInto(path);
}

void LogDownloadController::_downloadInto(const QString &path)
{
    _stopListing();
    m_downloadData.reset();
    m_savedDirectory = path;
    m_downloadPath = path;
    if (!m_downloadPath.endsWith(QDir::separator()))
        m_downloadPath += QDir::separator();
    for (int i = 0; i < m_model.count(); ++i) {
        OnboardLogEntry *e = m_model.get(i);
        if (e->selected())
            e->setStatus(tr("Waiting"));
    }
    _setDownloadingLogs(true);
    _startNextDownload();
}

void LogDownloadController::_startNextDownload()
{
    m_timer.stop();
    while (_openNextLogFile()) {
        OnboardLogEntry *entry = m_downloadData->entry;
        if (entry->size() == 0) {
            // Nothing to fetch: the empty file is the whole log.
            m_downloadData.reset();
            entry->setStatus(tr("Downloaded"));
            emit logdownloadcomplete();
            continue;
        }
        _sendLogRequestData(m_downloadData->logId, 0, chunksInBin(entry->size(), 0) * kChunkSize, 0);
        return;
    }
    _releaseSelection(false);
    _setDownloadingLogs(false);
}

bool LogDownloadController::_openNextLogFile()
{
    m_downloadData.reset();
    OnboardLogEntry *entry = _firstSelected();
    if (!entry)
        return false;
    entry->setSelected(false);
    emit selectionChanged();

    auto state = std::make_unique<LogDownloadState>();
    state->logId = entry->id();
    state->entry = entry;
    const QString stem = QString::number(entry->id()) + QStringLiteral("_log");
    state->fileName = stem + QStringLiteral(".bin");
    for (int n = 1; QFileInfo::exists(m_downloadPath + state->fileName); ++n)
        state->fileName = stem + QLatin1Char('_') + QString::number(n) + QStringLiteral(".bin");
    state->file.setFileName(m_downloadPath + state->fileName);

    bool ok = state->file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    if (!ok) {
        qWarning() << "Failed to create log file:" << state->fileName;
    } else if (!state->file.resize(entry->size())) {
        qWarning() << "Failed to allocate space for log file:" << state->fileName;
        ok = false;
    }
    if (!ok) {
        state->file.close();
        if (state->file.exists())
            state->file.remove();
        entry->setStatus(tr("Error"));
        return false;
    }
    state->currentBin = 0;
    state->chunkTable = QBitArray(int(chunksInBin(entry->size(), 0)), false);
    state->elapsed.start();
    m_downloadData = std::move(state);
    return true;
}

// Until the vehicle has answered once, the time-outs are the half second a slow radio needs.
void LogDownloadController::_restartDataTimer()
{
    if (m_smoothedRttMs < 0) {
        m_timer.start(kDataTimeoutMs);
        return;
    }
    // Mid-stream: long enough for a round trip and for a few chunks in a row to go missing.
    const double expected = std::max(3.0 * m_smoothedRttMs, 8.0 * std::max(m_smoothedGapMs, 0.0));
    m_timer.start(std::clamp(int(expected) + 3, kDataTimeoutFloorMs, kDataTimeoutMs));
}

void LogDownloadController::_restartReplyTimer()
{
    if (m_smoothedRttMs < 0) {
        m_timer.start(kDataTimeoutMs);
        return;
    }
    // A request just left: its first chunk is due after one round trip.
    m_timer.start(std::clamp(int(3.0 * m_smoothedRttMs) + 2, kDataTimeoutFloorMs, kDataTimeoutMs));
}

void LogDownloadController::_logData(mavlink_message_t msg)
{
    if (msg.sysid != kVehicleSystem || !m_downloadData)
        return;
    mavlink_log_data_t data;
    mavlink_msg_log_data_decode(&msg, &data);
    LogDownloadState *state = m_downloadData.get();
    OnboardLogEntry *entry = state->entry;

    if (quint16(data.id - m_apmOffset) != state->logId) {
        qWarning() << "Received log data for wrong log";
        return;
    }
    if (data.count == 0 || data.count > kChunkSize) {
        qWarning() << "Ignored log data with a count outside 1 to 90:" << data.count;
        return;
    }
    if (data.ofs % kChunkSize != 0) {
        qWarning() << "Ignored misaligned incoming packet @" << data.ofs;
        return;
    }
    if (data.ofs >= entry->size()) {
        qWarning() << "Received log offset greater than expected";
        entry->setStatus(tr("Error"));
        return;
    }
    if (data.ofs / kBinSize != state->currentBin) {
        qWarning() << "Ignored packet for out of order chunk actual:expected" << data.ofs / kBinSize
                   << state->currentBin;
        return;
    }
    const int chunk = int((data.ofs % kBinSize) / kChunkSize);
    if (chunk < state->chunkTable.size())
        state->chunkTable.setBit(chunk);
    else
        qWarning() << "Out of range bin received";

    if (state->file.pos() != qint64(data.ofs) && !state->file.seek(data.ofs)) {
        qWarning() << "Error while seeking log file offset";
        return;
    }
    // The listed size bounds the file: a last chunk that claims more is cut there.
    const qint64 count = std::min<qint64>(data.count, qint64(entry->size()) - qint64(data.ofs));
    const qint64 written = state->file.write(reinterpret_cast<const char *>(data.data), count);
    if (written <= 0) {
        qWarning() << "Error while writing log file chunk";
        entry->setStatus(tr("Error"));
        return;
    }

    const double nowMs = double(m_requestClock.nsecsElapsed()) / 1e6;
    if (m_awaitingFirstChunk && data.ofs == m_requestOfs) {
        m_awaitingFirstChunk = false;
        m_smoothedRttMs = m_smoothedRttMs < 0 ? nowMs : 0.875 * m_smoothedRttMs + 0.125 * nowMs;
    } else if (!m_awaitingFirstChunk && nowMs >= m_lastChunkMs) {
        const double gap = nowMs - m_lastChunkMs;
        m_smoothedGapMs = m_smoothedGapMs < 0 ? gap : 0.875 * m_smoothedGapMs + 0.125 * gap;
    }
    m_lastChunkMs = nowMs;
    state->written += quint32(written);
    state->rateBytes += quint64(written);
    _showDownloadRate();
    m_retries = 0;
    _restartDataTimer();

    if (_fileComplete()) {
        entry->setStatus(tr("Downloaded"));
        emit logdownloadcomplete();
        _startNextDownload();
    } else if (_binComplete()) {
        _advanceBin();
    } else if (quint64(data.ofs) + kChunkSize >= m_requestEnd) {
        // The last chunk of the request being served: the vehicle is done with it, so ask for what
        // is still missing now rather than after a time-out. Late chunks of an earlier request
        // (a gap they fill is no sign that the vehicle finished) do not trigger a request.
        _askMissingData();
    }
}

void LogDownloadController::_advanceBin()
{
    LogDownloadState *state = m_downloadData.get();
    state->currentBin++;
    const quint32 chunks = chunksInBin(state->entry->size(), state->currentBin);
    state->chunkTable = QBitArray(int(chunks), false);
    _sendLogRequestData(state->logId, state->currentBin * kBinSize, chunks * kChunkSize, 0);
}

bool LogDownloadController::_binComplete() const
{
    return m_downloadData && m_downloadData->chunkTable.count(false) == 0;
}

bool LogDownloadController::_fileComplete() const
{
    if (!_binComplete())
        return false;
    const quint32 size = m_downloadData->entry->size();
    const quint32 bins = (size + kBinSize - 1) / kBinSize;
    return bins == m_downloadData->currentBin + 1;
}

void LogDownloadController::_askMissingData()
{
    if (!m_downloadData)
        return;
    if (_fileComplete()) {
        _startNextDownload();
        return;
    }
    if (_binComplete()) {
        _advanceBin();
        return;
    }
    m_retries++;
    _showDownloadRate();
    const QBitArray &table = m_downloadData->chunkTable;
    int first = 0;
    while (first < table.size() && table.testBit(first))
        ++first;
    int run = 0;
    while (first + run < table.size() && !table.testBit(first + run))
        ++run;
    _sendLogRequestData(m_downloadData->logId, m_downloadData->currentBin * kBinSize + quint32(first) * kChunkSize,
                        quint32(run) * kChunkSize, m_retries);
}

void LogDownloadController::_showDownloadRate()
{
    LogDownloadState *state = m_downloadData.get();
    if (!state || state->elapsed.elapsed() <= 16)
        return;
    const double seconds = double(state->elapsed.elapsed()) / 1000.0;
    state->rateAvg = 0.05 * (double(state->rateBytes) / seconds) + 0.95 * state->rateAvg;
    state->rateBytes = 0;
    state->entry->setStatus(QStringLiteral("%1 (%2/s)")
                                .arg(formatByteSize(state->written),
                                     formatByteSize(quint64(std::max(0.0, state->rateAvg)))));
    state->elapsed.start();
}

void LogDownloadController::_processDownload()
{
    if (m_requestingList)
        _askMissingEntries();
    else if (m_downloadingLogs)
        _askMissingData();
}

// ---------------------------------------------------------------- cancel, erase

void LogDownloadController::cancel()
{
    _stopListing();
    if (m_downloadData) {
        m_downloadData->entry->setStatus(tr("Canceled"));
        m_downloadData->file.close();
        if (m_downloadData->file.exists())
            m_downloadData->file.remove();
        m_downloadData.reset();
    }
    _releaseSelection(true);
    _setDownloadingLogs(false);
}

void LogDownloadController::eraseAll()
{
    if (m_downloadingLogs || m_downloadData)
        cancel();
    mavlink_log_erase_t erase;
    std::memset(&erase, 0, sizeof(erase));
    erase.target_system = kVehicleSystem;
    erase.target_component = 0;
    mavlinkSend(mavlink_msg_log_erase_encode_status, m_sequence.linkChannel(), kLogRequestComponent, erase);
    m_model.removeAll();
    m_retries = 0;
    _sendLogRequestList(0, 10);
}

// ---------------------------------------------------------------- signature

void LogDownloadController::signature(int index)
{
    if (!m_signatureSource) {
        qWarning() << "LogDownloadController: no signature service";
        emit sinatureReceived(tr("No signature service"));
        return;
    }
    // The vehicle numbers its files from 1; a negative row is no log at all.
    if (index < 0) {
        qWarning() << "LogDownloadController: no log chosen for a signature";
        emit sinatureReceived(tr("Choose a log first"));
        return;
    }
    QMetaObject::invokeMethod(m_signatureSource, "requestLogFile", Q_ARG(int, index + 1), Q_ARG(int, 0));
}

void LogDownloadController::logFileSignatureReceived(QString signature, int fileId)
{
    QString text = signature;
    if (fileId > 0) {
        const QString folder = downloadsFolder();
        QDir().mkpath(folder);
        const QString path = folder + QLatin1Char('/') + QString::number(fileId - 1) + QStringLiteral("_BinFile.sig");
        QSaveFile file(path);
        if (file.open(QIODevice::WriteOnly)) {
            file.write(signature.toUtf8());
            if (file.commit())
                text = signature + QStringLiteral("\nFile save at : ") + path;
            else
                qWarning() << "LogDownloadController: could not write" << path;
        }
    }
    emit sinatureReceived(text);
}

QString LogDownloadController::logSavedDirectory()
{
    qDebug() << "DownLoad Path" << m_savedDirectory;
    return m_savedDirectory;
}
