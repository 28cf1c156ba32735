#include "logs/logdownloadcontroller.h"

#include "logs/onboardlogentry.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QUrl>

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

// The log requests go out as component 1; the vehicle answers them to that component.
constexpr uint8_t kLogRequestComponent = 1;
constexpr int kListFirstMs = 5000;
constexpr int kListRetryMs = 500;
constexpr int kListTries = 3;
// Two lost chunks with one received between them are asked for in one request: one chunk sent
// twice costs less than the vehicle's turn to another request.
constexpr quint32 kBridgeChunks = 1;
// The next request leaves when the vehicle should have a tenth of the one before still to send.
// A vehicle puts its frames into a transmit buffer, and a new request only drops what it has not
// buffered yet (asked for again later, at no line time); a request that comes late idles the line.
constexpr double kAheadShare = 0.9;
// Learning the line's pace wants a few chunks in a row.
constexpr quint32 kPaceWindow = 16;
// After a time-out the vehicle is asked for this much at most until it answers again.
constexpr quint32 kProbeChunks = 8;

RoundTripEstimator::Limits logRoundTripLimits()
{
    RoundTripEstimator::Limits limits;
    limits.initialTimeoutMs = LogDownloadController::kMaxResendMs; // a slow radio's first answer
    limits.minTimeoutMs = 20;
    limits.maxTimeoutMs = LogDownloadController::kMaxResendMs;
    limits.marginMs = 20; // a vehicle reading its card may pause for a few ms between chunks
    // A silent vehicle is probed with one short request, each time-out waiting twice as long.
    limits.doubleOnStall = true;
    return limits;
}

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

LogDownloadController::LogDownloadController() : QObject(nullptr), m_roundTrip(logRoundTripLimits())
{
    m_clock.start();
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &LogDownloadController::_processDownload);
    // The controller outlives the event loop: a download still running when the station closes
    // would leave its file at full size with the gaps the vehicle never filled.
    if (QCoreApplication *app = QCoreApplication::instance()) {
        connect(app, &QCoreApplication::aboutToQuit, this, [this] {
            if (m_downloadData)
                cancel();
        });
    }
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

quint32 LogDownloadController::chunkCount(quint64 size)
{
    return quint32((size + kChunkSize - 1) / kChunkSize);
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
    request.target_system = kVehicleSystemId;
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
    request.target_system = kVehicleSystemId;
    request.target_component = 0;
    mavlinkSend(mavlink_msg_log_request_data_encode_status, m_sequence.linkChannel(), kLogRequestComponent,
                request);
}

// Asks for count chunks from first and books the request as on its way.
void LogDownloadController::_sendChunks(quint32 first, quint32 count, bool sample)
{
    LogDownloadState *state = m_downloadData.get();
    const quint64 ofs = quint64(first) * kChunkSize;
    // A vehicle may add count to ofs in 32 bits: near 4 GiB the count stops at the log's end.
    quint64 bytes = quint64(count) * kChunkSize;
    if (ofs + bytes > 0xFFFFFFFFull)
        bytes = state->size - ofs;
    const qint64 now = m_clock.nsecsElapsed();
    if (state->inFlight.empty())
        state->quietSinceNs = std::max(state->quietSinceNs, now);
    LogDataRequest request;
    request.first = first;
    request.count = count;
    request.next = first;
    request.sentNs = now;
    request.sample = sample;
    state->inFlight.push_back(request);
    // Spaced by (most of) the vehicle's time for this one, the next request reaches the vehicle as
    // it ends; before the pace is known the next waits for it.
    state->nextSendNs = m_chunkNs > 0 ? now + qint64(kAheadShare * double(count) * m_chunkNs)
                                      : std::numeric_limits<qint64>::max();
    _sendLogRequestData(state->logId, quint32(ofs), quint32(bytes), m_retries);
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
    if (msg.sysid != kVehicleSystemId || !m_requestingList)
        return;
    mavlink_log_entry_t entry;
    mavlink_msg_log_entry_decode(&msg, &entry);

    bool progress = false;
    if (m_model.count() == 0) {
        if (entry.num_logs == 0) {
            _stopListing();
            return;
        }
        m_apmOffset = 1;
        for (uint i = 0; i < entry.num_logs; ++i)
            m_model.addEntry(new OnboardLogEntry(i, QDateTime(), 0, false));
        progress = true;
    } else if (entry.num_logs == 0) {
        _stopListing();
        return;
    }

    // A log of size 0 is listed like any other: it is what the vehicle has.
    const quint16 index = quint16(entry.id - m_apmOffset);
    if (index < m_model.count()) {
        OnboardLogEntry *e = m_model.get(index);
        progress = progress || !e->received();
        e->setSize(entry.size);
        e->setTime(QDateTime::fromSecsSinceEpoch(qint64(entry.time_utc)));
        e->setReceived(true);
        e->setStatus(tr("Available"));
    } else if (entry.size != 0) {
        qWarning() << "Received log entry for out-of-bound index:" << index;
    }

    // Only an entry not seen before counts as an answer: a vehicle repeating itself, or naming
    // entries outside the list, must not keep the listing alive for ever.
    if (_allEntriesReceived()) {
        _stopListing();
    } else if (progress) {
        m_retries = 0;
        m_timer.start(kListRetryMs);
    }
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
    // A download asked for while another runs replaces it: the running file is not finished, so
    // it goes, as on cancel.
    if (m_downloadData)
        _abandonDownload(tr("Canceled"));
    // A new download may run over another link: learn its round trip and pace afresh.
    m_roundTrip.reset();
    m_chunkNs = -1.0;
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
        m_retries = 0;
        _sendChunks(0, std::min(m_downloadData->chunks, kChunksPerRequest), true);
        m_downloadData->frontier = m_downloadData->inFlight.back().count;
        _armDataTimer();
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
    state->size = entry->size();
    const QString stem = QString::number(entry->id()) + QStringLiteral("_log");
    state->fileName = stem + QStringLiteral(".bin");
    for (int n = 1; QFileInfo::exists(m_downloadPath + state->fileName); ++n)
        state->fileName = stem + QLatin1Char('_') + QString::number(n) + QStringLiteral(".bin");
    state->file.setFileName(m_downloadPath + state->fileName);

    bool ok = state->file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    if (!ok) {
        qWarning() << "Failed to create log file:" << state->fileName;
    } else if (!state->file.resize(qint64(state->size))) {
        qWarning() << "Failed to allocate space for log file:" << state->fileName;
        ok = false;
    }
    if (!ok) {
        state->file.close();
        if (state->file.exists())
            state->file.remove();
        entry->setStatus(tr("Error"));
        emit downloadFailed(tr("Log %1 could not be saved as %2.").arg(entry->id()).arg(state->file.fileName()));
        return false;
    }
    state->chunks = chunkCount(state->size);
    state->chunkTable = QBitArray(int(state->chunks), false);
    state->lastProgressNs = m_clock.nsecsElapsed();
    state->quietSinceNs = state->lastProgressNs;
    state->elapsed.start();
    m_downloadData = std::move(state);
    return true;
}

void LogDownloadController::_logData(mavlink_message_t msg)
{
    if (msg.sysid != kVehicleSystemId || !m_downloadData)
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
    const quint64 ofs = data.ofs;
    if (ofs >= state->size) {
        qWarning() << "Received log offset greater than expected";
        entry->setStatus(tr("Error"));
        return;
    }
    // Only the log's last chunk may be short; a short one elsewhere would leave bytes the vehicle
    // never sent, so it counts as lost and is asked for again.
    const quint64 count = std::min<quint64>(data.count, state->size - ofs);
    if (data.count < kChunkSize && ofs + data.count < state->size) {
        qWarning() << "Ignored short log data @" << data.ofs << "count" << data.count;
        return;
    }
    const quint32 chunk = quint32(ofs / kChunkSize);
    const qint64 now = m_clock.nsecsElapsed();
    if (!state->chunkTable.testBit(int(chunk))) {
        if (state->file.pos() != qint64(ofs) && !state->file.seek(qint64(ofs))) {
            qWarning() << "Error while seeking log file offset";
            return;
        }
        // Marked only once on disk: a chunk that failed to write is asked for again.
        if (state->file.write(reinterpret_cast<const char *>(data.data), qint64(count)) != qint64(count)) {
            qWarning() << "Error while writing log file chunk";
            entry->setStatus(tr("Error"));
            return;
        }
        state->chunkTable.setBit(int(chunk));
        state->chunksWritten++;
        state->written += count;
        state->rateBytes += count;
        state->lastProgressNs = now;
        m_roundTrip.noteProgress();
        m_retries = 0;
        _showDownloadRate();
    }
    _noteArrival(chunk, now);

    if (_fileComplete()) {
        _finishFile();
        return;
    }
    _pumpRequests();
    _armDataTimer();
}

// What a chunk's arrival tells: the requests before its own are over, the chunks its own request
// skipped are lost, and the spacing of the chunks gives the vehicle's pace.
void LogDownloadController::_noteArrival(quint32 chunk, qint64 nowNs)
{
    LogDownloadState *state = m_downloadData.get();
    state->quietSinceNs = nowNs;
    std::size_t i = 0;
    while (i < state->inFlight.size()
           && !(chunk >= state->inFlight[i].next && chunk < state->inFlight[i].first + state->inFlight[i].count))
        ++i;
    if (i == state->inFlight.size())
        return; // a late copy: it teaches nothing about what is on its way
    for (std::size_t j = 0; j < i; ++j) {
        const LogDataRequest &over = state->inFlight.front();
        _markLost(over.next, over.first + over.count);
        state->inFlight.pop_front();
    }
    LogDataRequest &request = state->inFlight.front();
    _markLost(request.next, chunk);
    const quint32 position = chunk - request.first;
    if (position == 0 && request.sample) {
        m_roundTrip.addSample((nowNs - request.sentNs + 500000) / 1000000);
    }
    if (request.paceNs < 0) {
        request.paceNs = nowNs;
        request.pacePosition = position;
    } else if (position - request.pacePosition >= kPaceWindow) {
        const double perChunk = double(nowNs - request.paceNs) / double(position - request.pacePosition);
        m_chunkNs = m_chunkNs < 0 ? perChunk : 0.875 * m_chunkNs + 0.125 * perChunk;
        request.paceNs = nowNs;
        request.pacePosition = position;
        const LogDataRequest &last = state->inFlight.back();
        state->nextSendNs = last.sentNs + qint64(kAheadShare * double(last.count) * m_chunkNs);
    }
    request.next = chunk + 1;
    if (request.next == request.first + request.count)
        state->inFlight.pop_front();
}

void LogDownloadController::_markLost(quint32 from, quint32 to)
{
    LogDownloadState *state = m_downloadData.get();
    for (quint32 c = from; c < to; ++c) {
        if (!state->chunkTable.testBit(int(c)))
            state->missing.insert(c);
    }
}

// Keeps the vehicle busy: the next request leaves when the vehicle is due to finish the one
// before, so several are on their way over a long round trip. Lost chunks go first, a few close
// ones in one request; then the next run of the log.
void LogDownloadController::_pumpRequests()
{
    LogDownloadState *state = m_downloadData.get();
    if (!state || m_roundTrip.stalls() > 0)
        return;
    for (;;) {
        const qint64 now = m_clock.nsecsElapsed();
        if (now < state->nextSendNs && !state->inFlight.empty())
            return;
        while (!state->missing.empty() && state->chunkTable.testBit(int(*state->missing.begin())))
            state->missing.erase(state->missing.begin());
        if (!state->missing.empty()) {
            auto it = state->missing.begin();
            const quint32 first = *it;
            quint32 end = first + 1;
            for (++it; it != state->missing.end() && *it <= end + kBridgeChunks && *it - first < kChunksPerRequest;
                 ++it)
                end = *it + 1;
            state->missing.erase(state->missing.begin(), it);
            _sendChunks(first, end - first, true);
        } else if (state->frontier < state->chunks) {
            const quint32 count = std::min(kChunksPerRequest, state->chunks - state->frontier);
            _sendChunks(state->frontier, count, true);
            state->frontier += count;
        } else {
            return;
        }
    }
}

// How long a silent vehicle is waited for: a time-out of the round trip, or of a few chunks in a
// row lost on a slow line, doubled for each time-out in a row, to at most the cap.
qint64 LogDownloadController::_resendWaitMs() const
{
    const qint64 paceMs = m_chunkNs > 0 ? qint64(8.0 * m_chunkNs / 1e6) + 1 : 0;
    return m_roundTrip.timeoutMs(int(std::min<qint64>(paceMs, kMaxResendMs)));
}

// While requests are on their way the vehicle sends without a pause, so a wait without a chunk,
// counted from the last chunk or from a request to an idle vehicle, is silence.
qint64 LogDownloadController::_silenceDueNs() const
{
    return m_downloadData->quietSinceNs + _resendWaitMs() * 1000000;
}

// The one timer serves the next request due and the time-out of a silent vehicle.
void LogDownloadController::_armDataTimer()
{
    LogDownloadState *state = m_downloadData.get();
    if (!state)
        return;
    qint64 due = _silenceDueNs();
    const bool work = !state->missing.empty() || state->frontier < state->chunks;
    if (work && m_roundTrip.stalls() == 0)
        due = std::min(due, state->nextSendNs);
    const qint64 ms = 1000000;
    const qint64 now = m_clock.nsecsElapsed();
    m_timer.start(int(std::clamp<qint64>((due - now + ms - 1) / ms, 0, kListFirstMs)));
}

bool LogDownloadController::_fileComplete() const
{
    return m_downloadData && m_downloadData->chunksWritten == m_downloadData->chunks;
}

void LogDownloadController::_finishFile()
{
    LogDownloadState *state = m_downloadData.get();
    state->file.close();
    state->entry->setStatus(tr("Downloaded"));
    emit logdownloadcomplete();
    _startNextDownload();
}

void LogDownloadController::_askMissingData()
{
    LogDownloadState *state = m_downloadData.get();
    if (!state)
        return;
    if (_fileComplete()) {
        _finishFile();
        return;
    }
    _pumpRequests();
    const qint64 now = m_clock.nsecsElapsed();
    if (now < _silenceDueNs()) {
        _armDataTimer();
        return;
    }
    if (now - state->lastProgressNs >= qint64(kStallGiveUpMs) * 1000000) {
        qWarning() << "LogDownloadController: no log data for" << (now - state->lastProgressNs) / 1000000
                   << "ms, giving up" << state->fileName;
        const uint id = state->entry->id();
        _abandonDownload(tr("Error"));
        _releaseSelection(false);
        _setDownloadingLogs(false);
        emit downloadFailed(tr("Log %1: the vehicle stopped sending it; the download was given up after %2 s.")
                                .arg(id)
                                .arg(kStallGiveUpMs / 1000));
        return;
    }
    // Nothing came for the wait: what is on its way counts as lost, and one short request asks for
    // the first of it; the next waits for its answer, longer each time.
    m_roundTrip.noteTimeout();
    for (const LogDataRequest &request : state->inFlight)
        _markLost(request.next, request.first + request.count);
    state->inFlight.clear();
    m_retries++;
    _showDownloadRate();
    while (!state->missing.empty() && state->chunkTable.testBit(int(*state->missing.begin())))
        state->missing.erase(state->missing.begin());
    quint32 first = 0;
    quint32 count = 0;
    if (!state->missing.empty()) {
        auto it = state->missing.begin();
        first = *it;
        count = 1;
        for (++it; it != state->missing.end() && *it == first + count && count < kProbeChunks; ++it)
            ++count;
        state->missing.erase(state->missing.begin(), it);
    } else {
        first = state->frontier;
        count = std::min(kProbeChunks, state->chunks - state->frontier);
        state->frontier += count;
    }
    // Its answer may be to an earlier request: no round-trip sample.
    if (count > 0)
        _sendChunks(first, count, false);
    state->quietSinceNs = now;
    _armDataTimer();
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
    if (m_downloadData)
        _abandonDownload(tr("Canceled"));
    _releaseSelection(true);
    _setDownloadingLogs(false);
}

// Ends the file being downloaded unfinished: it holds gaps the vehicle never filled, so it goes.
void LogDownloadController::_abandonDownload(const QString &status)
{
    m_timer.stop();
    m_downloadData->entry->setStatus(status);
    m_downloadData->file.close();
    if (m_downloadData->file.exists())
        m_downloadData->file.remove();
    m_downloadData.reset();
}

void LogDownloadController::eraseAll()
{
    if (m_downloadingLogs || m_downloadData)
        cancel();
    mavlink_log_erase_t erase;
    std::memset(&erase, 0, sizeof(erase));
    erase.target_system = kVehicleSystemId;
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
