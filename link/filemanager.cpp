/*
 * Client for MAVLink FTP: lists and creates directories, uploads one file and downloads files by
 * single reads or by bursts. One operation runs at a time, held in m_operationState; each request
 * goes through _sendRequest, and receiveMessage checks the reply and hands it to the handler,
 * which sends the next request or ends the operation. A single timer covers the wait, and
 * ackTimeout resends or gives up. Uploads and downloads finish by returning to idle and resetting
 * the vehicle's sessions.
 */
#include "link/filemanager.h"

#include "link/mavlinksend.h"
#include "link/myserialport.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QtEndian>

#include <algorithm>
#include <cstring>

#if Q_BYTE_ORDER != Q_LITTLE_ENDIAN
#error "FileManager::Request is laid out as the little-endian wire format"
#endif

namespace {

// The client's own sequence counters.
MavlinkSequenceTable s_ftpTable;

// Largest download kept in memory; a larger announced size is refused before anything is read.
constexpr uint32_t kMaxDownloadSize = 0x7FFF0000u;

// Bounds for the adaptive reply wait: it starts at the fixed time-out and then moves between the
// minimum and maximum as round trips are measured.
RoundTripEstimator::Limits replyRoundTripLimits()
{
    RoundTripEstimator::Limits limits;
    limits.initialTimeoutMs = FileManager::kReplyTimeoutMs;
    limits.minTimeoutMs = FileManager::kMinReplyWaitMs;
    limits.maxTimeoutMs = FileManager::kMaxReplyWaitMs;
    limits.marginMs = 10;
    // A run of lost frames on a radio is common: a gentler growth than doubling keeps each resend
    // near the round trip, and the last one is held so that a silent vehicle still fails late.
    limits.doubleOnStall = true;
    limits.stallGrowth = 1.5;
    return limits;
}

// Zeroes the whole structure, since all of it is sent, including data bytes that a short request
// does not use.
FileManager::Request emptyRequest()
{
    FileManager::Request r;
    std::memset(&r, 0, sizeof r);
    return r;
}

} // namespace

FileManager *FileManager::getInstance()
{
    static FileManager *instance = new FileManager();
    return instance;
}

FileManager::FileManager(QObject *parent)
    : QObject(parent), m_roundTrip(replyRoundTripLimits())
{
    // Sequence numbers start from this zero: the first request carries 1 and its reply is expected
    // to carry 2.
    std::memset(&m_storedRequest, 0, sizeof m_storedRequest);
    m_replyTimer.setSingleShot(true);
    // A coarse timer may fire a few per cent early, which could resend before the round trip.
    m_replyTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_replyTimer, &QTimer::timeout, this, &FileManager::ackTimeout);
    // Started once; send and answer times are readings of this clock and only their differences
    // matter.
    m_clock.start();
}

// The code is the first data byte of a NAK. Values outside the list get a text of their own,
// distinct from the vehicle's "unknown error".
QString FileManager::errorText(uint8_t code)
{
    switch (code) {
    case kErrNone: return QStringLiteral("no error");
    case kErrFail: return QStringLiteral("unknown error");
    case kErrFailErrno: return QStringLiteral("command failed");
    case kErrInvalidDataSize: return QStringLiteral("invalid data size");
    case kErrInvalidSession: return QStringLiteral("invalid session");
    case kErrNoSessionsAvailable: return QStringLiteral("no sessions available");
    case kErrEOF: return QStringLiteral("read beyond end of file");
    case kErrUnknownCommand: return QStringLiteral("unknown command");
    case kErrFailFileExists: return QStringLiteral("File already exists on target");
    case kErrFailFileProtected: return QStringLiteral("File is write protected");
    default: return QStringLiteral("unknown error code");
    }
}

// Writes the path as Latin-1 and returns its length for the size field. Paths longer than the data
// field are cut to fit.
uint8_t FileManager::fillPath(Request &request, const QString &path)
{
    std::memset(request.data, 0, sizeof request.data);
    const int n = std::min(path.size(), kDataFieldSize);
    for (int i = 0; i < n; ++i) {
        const ushort c = path.at(i).unicode();
        // A character above 255 has no Latin-1 byte and becomes 0, which ends the path there: two
        // plain characters followed by such a one give length 2.
        request.data[i] = c > 255 ? 0 : uint8_t(c);
    }
    const void *zero = std::memchr(request.data, 0, size_t(n));
    return uint8_t(zero ? static_cast<const uint8_t *>(zero) - request.data : n);
}

// ---- Sending ----

namespace {

// Sends the request exactly as it stands. A plain resend comes straight here and so keeps its
// sequence number, which makes the reply to either copy the expected one.
void sendToVehicle(const FileManager::Request &request)
{
    // Broadcast: network, system and component 0.
    mavlink_file_transfer_protocol_t ftp{};
    static_assert(sizeof ftp.payload == sizeof request, "FTP payload size");
    std::memcpy(ftp.payload, &request, sizeof request);
    mavlinkSend(mavlink_msg_file_transfer_protocol_encode_status, s_ftpTable.linkChannel(),
                MySerialPort::getInstance()->getComponentId(), ftp);
    qDebug() << "sent ftp message";
}

} // namespace

// Numbers the request, keeps a copy for resending and sends it, without touching the timer or the
// resend count. A reply raises the stored number too, so requests carry 1, 3, 5 while replies
// carry 2, 4, 6.
void FileManager::_sendRequestNoAck(Request *request)
{
    request->seqNumber = uint16_t(m_storedRequest.seqNumber + 1);
    if (request->size <= kDataFieldSize)
        std::memcpy(&m_storedRequest, request, sizeof m_storedRequest);
    else
        qCritical() << "request length too long:" << request->size;
    qDebug() << "_sendRequest opcode:" << request->opcode << "seqNumber:" << request->seqNumber;
    sendToVehicle(*request);
}

// Both go together: with m_writeMeasured still set, the first writes after a reset would lose
// their longer wait.
void FileManager::forgetRoundTrip()
{
    m_roundTrip.reset();
    m_writeMeasured = false;
}

// Starts a new request with a full set of resends. m_operationState must be set before the call,
// because the length of the wait depends on it.
void FileManager::_sendRequest(Request *request)
{
    _restartReplyWait();
    m_firstSentMs = m_lastSentMs = m_clock.elapsed();
    m_resent = false;
    m_measuring = true;
    _sendRequestNoAck(request);
}

// A burst streams at the vehicle's pace, which on a radio is slower than the round trip of a short
// request: its packets are waited for at least as long as the fixed wait always allowed. A full-size
// write takes as long on a radio: until one write's round trip is measured, writes get that wait too.
int FileManager::_replyWaitMs() const
{
    const bool slowFrames = m_operationState == kCOBurst || (m_operationState == kCOWrite && !m_writeMeasured);
    return m_roundTrip.timeoutMs(slowFrames ? kReplyTimeoutMs : 0);
}

// Also called for burst packets that arrive in order or are repeated, so a burst that keeps
// flowing never uses up its resends.
void FileManager::_restartReplyWait()
{
    m_resendCount = 0;
    m_replyTimer.start(_replyWaitMs());
}

// The callers in this class go to kCOIdle first, as only in that state is the reply accepted. If a
// new operation starts before it arrives, that request takes the next number and the late reply is
// dropped as old.
void FileManager::sendResetCommand()
{
    Request request = emptyRequest();
    request.opcode = kCmdResetSessions;
    _sendRequest(&request);
}

// Reports only; it does not change the state. Callers that end an operation set kCOIdle
// beforehand, so a receiver finds the manager free.
void FileManager::_emitErrorMessage(const QString &msg)
{
    qDebug() << "FileManager: error:" << msg;
    emit commandError(msg);
    m_lastError = msg;
    emit nakErrorReceived();
}

// ---- Receiving ----

bool FileManager::_replyBelongsToState(uint8_t reqOpcode) const
{
    // Idle accepts just the answer to a session reset, which is the one request sent in that
    // state.
    switch (m_operationState) {
    case kCOIdle: return reqOpcode == kCmdResetSessions;
    case kCOList: return reqOpcode == kCmdListDirectory;
    case kCOOpen:
    case kCOOpenStream: return reqOpcode == kCmdOpenFileRO || reqOpcode == kCmdOpenFileWO;
    case kCORead: return reqOpcode == kCmdReadFile;
    case kCOBurst: return reqOpcode == kCmdBurstReadFile;
    case kCOWrite: return reqOpcode == kCmdWriteFile;
    case kCOCreate: return reqOpcode == kCmdCreateFile;
    case kCOCreateDir: return reqOpcode == kCmdCreateDirectory;
    default: return false;
    }
}

void FileManager::receiveMessage(mavlink_message_t message)
{
    if (message.msgid != MAVLINK_MSG_ID_FILE_TRANSFER_PROTOCOL)
        return;

    // Bytes the frame does not carry (MAVLink 2 trims trailing zeros) read as 0.
    uint8_t raw[MAVLINK_MSG_ID_FILE_TRANSFER_PROTOCOL_LEN] = {};
    // The copy is bounded by the smaller of the two lengths, so a long frame cannot overrun raw.
    std::memcpy(raw, _MAV_PAYLOAD(&message), std::min<size_t>(message.len, sizeof raw));
    Request reply;
    // Skips the three target bytes (network, system, component) in front of the FTP payload.
    std::memcpy(&reply, raw + 3, sizeof reply);

    const uint16_t e = reply.seqNumber;
    const uint16_t last = m_storedRequest.seqNumber;
    const uint16_t expected = uint16_t(last + 1);
    // Serial-number comparison modulo 65536. With last = 10, replies 10 and 9 give differences 0
    // and 1 and are old, while 11 gives 65535 and passes. After last = 65535 the expected number
    // is 0, which also gives 65535.
    if (uint16_t(last - e) <= 32766) {
        qDebug() << "Received old packet: expected seq:" << expected << "got:" << e;
        return;
    }

    // A stray reply (unknown opcode, or an answer to a request of another operation) is reported or
    // dropped while the timer keeps running, so resends and the time-out still finish the operation.
    if (reply.opcode != kRspAck && reply.opcode != kRspNak) {
        // A failure reported during an upload ends that upload.
        if (m_operationState == kCOWrite || m_operationState == kCOCreate) {
            m_replyTimer.stop();
            _endUpload(false);
        }
        _emitErrorMessage(QStringLiteral("Unknown opcode returned from server: %1").arg(reply.opcode));
        return;
    }
    if (!_replyBelongsToState(reply.reqOpcode)) {
        qDebug() << "FileManager: reply to opcode" << reply.reqOpcode << "ignored in state" << m_operationState;
        return;
    }

    // The reply is taken from here on. Each path below must restart the timer or leave the
    // operation idle, or the state would stay busy with nothing left to end it.
    m_replyTimer.stop();

    // Old numbers are gone by now, so a mismatch means the reply is ahead. In a burst that is just
    // lost packets, which the data offsets reveal; elsewhere it ends the operation.
    if (e != expected && m_operationState != kCOBurst) {
        switch (m_operationState) {
        case kCORead:
            _endDownload(false);
            break;
        case kCOWrite:
            _endUpload(false);
            break;
        case kCOOpen:
        case kCOOpenStream:
        case kCOCreate:
            qDebug() << "in kCOCreate response receive";
            qDebug() << "current operation before sendResetCommand :" << 0;
            m_operationState = kCOIdle;
            m_uploadData.clear();
            m_uploadFileSize = 0;
            sendResetCommand();
            break;
        default:
            m_operationState = kCOIdle;
            break;
        }
        _emitErrorMessage(QStringLiteral("Bad sequence number on received message: expected(%1) received(%2)")
                              .arg(expected)
                              .arg(e));
        return;
    }

    // The next request is numbered from this reply. During a burst it moves on with every packet,
    // so repeated or late ones fall under the old-packet check.
    m_storedRequest.seqNumber = e;
    // Only the first answer to a request is timed. Later packets of the same burst say nothing
    // about the round trip and count as progress.
    if (m_measuring) {
        m_measuring = false;
        const qint64 now = m_clock.elapsed();
        bool smp = false;
        if (!m_writeMeasured && !m_resent && reply.reqOpcode == kCmdWriteFile) {
            // The first clean write starts the round trip afresh: the short requests before it say
            // little about full-size frames on a radio, and would only widen the spread.
            m_roundTrip.reset();
            m_roundTrip.addSample(now - m_lastSentMs);
            m_writeMeasured = smp = true;
        } else {
            smp = m_roundTrip.noteAnswer(now, m_firstSentMs, m_lastSentMs, m_resent);
            if (smp && reply.reqOpcode == kCmdWriteFile)
                m_writeMeasured = true;
        }
        // An answer to a resent request ends its stall while the time-outs still look like losses:
        // a run of them on a radio would otherwise carry a grown wait into the next blocks.
        if (!smp && m_roundTrip.timeoutsSinceSample() <= m_roundTrip.limits().lossAllowance)
            m_roundTrip.noteProgress();
    } else {
        m_roundTrip.noteProgress();
    }

    if (reply.opcode == kRspAck) {
        qDebug() << "ACK response received for opcode :" << reply.reqOpcode;
        switch (reply.reqOpcode) {
        case kCmdListDirectory: _listAckResponse(reply); break;
        case kCmdOpenFileRO:
        case kCmdOpenFileWO: _openAckResponse(reply); break;
        // The flag separates a single read, where the offset must match exactly, from a burst,
        // where gaps are allowed.
        case kCmdReadFile: _readAckResponse(reply, true); break;
        case kCmdCreateFile: _createAckResponse(reply); break;
        case kCmdWriteFile: _writeAckResponse(reply); break;
        case kCmdBurstReadFile: _readAckResponse(reply, false); break;
        // Replies that need no follow-up, such as those to a reset or a created directory, simply
        // end in idle.
        default: m_operationState = kCOIdle; break;
        }
        return;
    }

    const uint8_t code = reply.data[0];
    qDebug() << " NAK received opcode :" << reply.opcode;
    qDebug() << "Errorcode :" << code;
    const QString nakText = QStringLiteral("Nak received, error: %1").arg(errorText(code));
    switch (reply.reqOpcode) {
    case kCmdListDirectory:
        m_operationState = kCOIdle;
        // End of file is the normal way for a listing to stop, so it is no error.
        if (code == kErrEOF)
            emit listCommandComplete();
        else
            _emitErrorMessage(nakText); // a listing the vehicle refused is over; nothing stays busy
        break;
    case kCmdCreateFile:
        _endUpload(false);
        _emitErrorMessage(QStringLiteral("Nak received creating file, error: %1").arg(errorText(code)));
        break;
    case kCmdCreateDirectory:
        m_operationState = kCOIdle;
        emit listCommandComplete();
        break;
    case kCmdOpenFileRO:
    case kCmdOpenFileWO:
        // Refused open (missing file, no session): the timer is stopped, so staying busy would
        // refuse every later operation.
        m_operationState = kCOIdle;
        _emitErrorMessage(nakText);
        sendResetCommand();
        break;
    case kCmdReadFile:
    case kCmdBurstReadFile:
        // The vehicle has no more data. _endDownload(true) still checks for gaps and missing bytes
        // before it saves.
        if (code == kErrEOF) {
            _endDownload(true);
        } else {
            _endDownload(false);
            _emitErrorMessage(nakText);
        }
        break;
    case kCmdWriteFile:
        _endUpload(false);
        _emitErrorMessage(nakText);
        break;
    default:
        _emitErrorMessage(nakText);
        break;
    }
}

// Resends up to kResendLimit times, then fails the operation according to its state. Reads,
// writes, opens and creates also reset the vehicle's sessions; the remaining states only return to
// idle.
void FileManager::ackTimeout()
{
    ++m_resendCount;
    if (m_resendCount <= kResendLimit) {
        m_roundTrip.noteTimeout();
        if (m_operationState == kCOBurst) {
            // A burst cannot be resent as it was: ask again from the first byte still missing.
            Request request = _readRequest(kCmdBurstReadFile, 0);
            // Sent without _sendRequest, which would zero the resend count and let a silent
            // vehicle be asked forever.
            _sendRequestNoAck(&request);
        } else {
            sendToVehicle(m_storedRequest);
        }
        // The latest send time is kept beside the first, and m_resent tells the estimator that the
        // answer could belong to either copy.
        m_lastSentMs = m_clock.elapsed();
        m_resent = true;
        int wait = _replyWaitMs();
        // Stretches the last wait so that failure comes no sooner than kMinFailureMs after the
        // first send. With 700 ms already gone, it lasts at least kMinFailureMs - 700; if that is
        // short or negative, the usual wait stands.
        if (m_resendCount == kResendLimit)
            wait = int(std::max<qint64>(wait, kMinFailureMs - (m_lastSentMs - m_firstSentMs)));
        m_replyTimer.start(wait);
        return;
    }

    m_replyTimer.stop();
    switch (m_operationState) {
    case kCOOpen:
    case kCOOpenStream:
        m_operationState = kCOIdle;
        _emitErrorMessage(QStringLiteral("Timeout waiting for ack: Download failed"));
        sendResetCommand();
        break;
    case kCORead:
    case kCOBurst:
        _endDownload(false);
        _emitErrorMessage(QStringLiteral("Timeout waiting for ack: Download failed"));
        break;
    case kCOWrite:
        _endUpload(false);
        _emitErrorMessage(QStringLiteral("Timeout waiting for ack: Upload failed"));
        break;
    // The file was already loaded when the create request went out, so its data is released here.
    case kCOCreate:
        m_operationState = kCOIdle;
        m_uploadData.clear();
        m_uploadFileSize = 0;
        _emitErrorMessage(QStringLiteral("Timeout waiting for ack: Upload failed"));
        sendResetCommand();
        break;
    default: {
        const int state = m_operationState;
        m_operationState = kCOIdle;
        _emitErrorMessage(QStringLiteral("Timeout waiting for ack: Command failed (%1)").arg(state));
        break;
    }
    }
}

// ---- Listing and directories ----

void FileManager::listDirectory(QString path)
{
    if (m_operationState != kCOIdle) {
        _emitErrorMessage(QStringLiteral("Command not sent. Waiting for previous command to complete."));
        return;
    }
    m_listDirectoryPath = path;
    m_operationState = kCOList;
    // Counts entries, not bytes.
    m_listEntryOffset = 0;
    m_directoryEntries.clear();
    m_listClock.start();
    _sendListCommand();
}

// Both limits are read at each reply, so a change also applies to a listing in progress.
void FileManager::setListLimits(uint32_t maxEntries, int maxDurationMs)
{
    m_maxListEntries = maxEntries;
    m_maxListDurationMs = maxDurationMs;
}

// Asks for the entries after those already counted: following replies with 7 and 5 entries, the
// offset is 12.
void FileManager::_sendListCommand()
{
    Request request = emptyRequest();
    request.opcode = kCmdListDirectory;
    request.offset = m_listEntryOffset;
    request.size = fillPath(request, m_listDirectoryPath);
    _sendRequest(&request);
}

// Takes a reply apart into zero-terminated entries whose first character is the kind: D and F are
// passed on, S is skipped, others are logged. Then it asks for the next batch. A malformed entry
// stops the listing, though entries before it have already been emitted.
void FileManager::_listAckResponse(const Request &reply)
{
    if (reply.offset != m_listEntryOffset) {
        m_operationState = kCOIdle;
        _emitErrorMessage(QStringLiteral("List: Offset returned (%1) differs from offset requested (%2)")
                              .arg(reply.offset)
                              .arg(m_listEntryOffset));
        return;
    }

    // The size comes from the vehicle and is limited to the field, so the search for terminators
    // stays inside the reply.
    const int size = std::min<int>(reply.size, kDataFieldSize);
    const char *data = reinterpret_cast<const char *>(reply.data);
    int pos = 0;
    uint32_t entries = 0;
    while (pos < size) {
        const char *entry = data + pos;
        const void *end = std::memchr(entry, 0, size_t(size - pos));
        if (!end) {
            m_operationState = kCOIdle;
            _emitErrorMessage(QStringLiteral("Missing NULL termination in list entry"));
            return;
        }
        const int length = int(static_cast<const char *>(end) - entry);
        const QString text = QString::fromLatin1(entry, length);
        // An S entry stands alone; the others need at least one character after the kind. "D" and
        // an empty entry are refused, "Fa" is accepted.
        const bool wellFormed = (length > 0 && entry[0] == 'S') ? length == 1 : length >= 2;
        if (!wellFormed) {
            m_operationState = kCOIdle;
            _emitErrorMessage(QStringLiteral("Incorrectly formed list entry: '%1'").arg(text));
            return;
        }
        if (entry[0] == 'D' || entry[0] == 'F')
            _emitListEntry(text);
        else if (entry[0] != 'S')
            qDebug() << "unknown entry :" << text;
        // Skipped and unknown entries count as well, because the next offset is the number of
        // entries the vehicle sent.
        ++entries;
        // Steps over the terminator too: an entry of 9 characters moves pos by 10.
        pos += length + 1;
    }

    if (entries == 0) {
        m_operationState = kCOIdle;
        emit listCommandComplete();
        return;
    }
    // The listing ends with an empty reply or the end-of-file NAK to the next request.
    m_listEntryOffset += entries;
    // A vehicle that never ends the listing would grow the entries without limit.
    if (m_listEntryOffset > m_maxListEntries) {
        m_operationState = kCOIdle;
        _emitErrorMessage(QStringLiteral("List: more than %1 entries, listing stopped").arg(m_maxListEntries));
        return;
    }
    if (m_listClock.elapsed() > m_maxListDurationMs) {
        m_operationState = kCOIdle;
        _emitErrorMessage(QStringLiteral("List: no end after %1 ms, listing stopped").arg(m_maxListDurationMs));
        return;
    }
    _sendListCommand();
}

void FileManager::_emitListEntry(const QString &entry)
{
    qDebug() << "_emitListEntry" << entry;
    emit listEntry(entry);
    // The stored name loses the tab and what follows, and a leading F: "F1.BIN", tab, "2048" is
    // kept as "1.BIN". A directory keeps its D, which tells the two apart.
    QString name = entry.section(QLatin1Char('\t'), 0, 0);
    if (name.startsWith(QLatin1Char('F')))
        name.remove(0, 1);
    m_directoryEntries.append(name);
}

void FileManager::makeDirectory(QString path)
{
    if (m_operationState != kCOIdle) {
        _emitErrorMessage(QStringLiteral("UAS File manager busy. Try again later"));
        return;
    }
    m_operationState = kCOCreateDir;
    Request request = emptyRequest();
    request.opcode = kCmdCreateDirectory;
    request.size = fillPath(request, path);
    _sendRequest(&request);
}

// ---- Upload ----

void FileManager::uploadFile(QString filename)
{
    qDebug() << "filename :" << filename;
    if (m_operationState != kCOIdle) {
        _emitErrorMessage(QStringLiteral("UAS File manager busy. Try again later"));
        return;
    }
    const QFileInfo info(filename);
    if (!info.isReadable()) {
        _emitErrorMessage(QStringLiteral("File (%1) is not readable for upload").arg(info.path()));
        return;
    }
    QFile file(filename);
    if (!file.open(QIODevice::ReadOnly)) {
        _emitErrorMessage(QStringLiteral("Unable to open local file for upload (%1)").arg(info.absoluteFilePath()));
        return;
    }
    // The whole file is held in memory, so changes on disk during the upload have no effect. An
    // empty file is refused, which guarantees at least one block and a non-zero size for the
    // progress division.
    QByteArray data = file.readAll();
    if (data.isEmpty()) {
        _emitErrorMessage(QStringLiteral("Unable to read data from local file (%1)").arg(info.absoluteFilePath()));
        return;
    }
    m_uploadData = data;
    m_uploadFileSize = uint32_t(data.size());
    m_uploadFileName = info.fileName();

    m_operationState = kCOCreate;
    Request request = emptyRequest();
    request.opcode = kCmdCreateFile;
    // The local folder is dropped; the file lands under its own name in the fixed folder on the
    // vehicle.
    request.size = fillPath(request, QStringLiteral("APM/TERRAIN") + QLatin1Char('/') + info.fileName());
    _sendRequest(&request);
}

void FileManager::_createAckResponse(const Request &reply)
{
    m_operationState = kCOWrite;
    // Offset and block size both start at 0, so _writeFileDatablock, which moves on by the
    // previous block, begins at byte 0.
    m_uploadOffset = 0;
    m_uploadBlockSize = 0;
    setUploadProgress(0);
    m_sessionId = reply.session;
    emit startFileUploading();
    _writeFileDatablock();
}

// Advances by one block and sends it. Only one block is in flight: the next is sent when
// _writeAckResponse has accepted this one.
void FileManager::_writeFileDatablock()
{
    const uint32_t next = m_uploadOffset + m_uploadBlockSize;
    if (next >= m_uploadFileSize) {
        setUploadProgress(1);
        _endUpload(true);
        return;
    }
    m_uploadOffset = next;
    // The last block is whatever remains, so the copy below never reads past m_uploadData.
    m_uploadBlockSize = std::min<uint32_t>(m_uploadFileSize - next, kDataFieldSize);

    Request request = emptyRequest();
    request.session = m_sessionId;
    request.opcode = kCmdWriteFile;
    request.offset = m_uploadOffset;
    request.size = uint8_t(m_uploadBlockSize);
    std::memcpy(request.data, m_uploadData.constData() + m_uploadOffset, m_uploadBlockSize);
    _sendRequest(&request);
}

void FileManager::_writeAckResponse(const Request &reply)
{
    // Checked for the last block too: a wrong session or offset there is no completed upload.
    if (reply.session != m_sessionId) {
        _endUpload(false);
        _emitErrorMessage(QStringLiteral("Write: Incorrect session returned"));
        return;
    }
    if (reply.offset != m_uploadOffset) {
        const uint32_t requested = m_uploadOffset;
        _endUpload(false);
        _emitErrorMessage(QStringLiteral("Write: Offset returned (%1) differs from offset requested (%2)")
                              .arg(reply.offset)
                              .arg(requested));
        return;
    }
    // The end of the acknowledged block. If a block held 200 bytes, a file of 500 would give 200,
    // 400 and 500, with progress 0.4, 0.8 and then completion.
    const uint32_t next = m_uploadOffset + m_uploadBlockSize;
    if (next < m_uploadFileSize) {
        setUploadProgress(float(double(next) / double(m_uploadFileSize)));
        _writeFileDatablock();
        return;
    }
    setUploadProgress(1);
    _endUpload(true);
    emit fileUploadingDone();
}

// Common end of an upload, good or bad. The state is idle and the data gone before commandComplete
// goes out, and the reset closes the file session on the vehicle.
void FileManager::_endUpload(bool complete)
{
    m_operationState = kCOIdle;
    m_uploadData.clear();
    m_uploadFileSize = 0;
    if (complete)
        emit commandComplete();
    sendResetCommand();
}

void FileManager::cancelFileUploading()
{
    _endUpload(false);
}

void FileManager::setUploadProgress(float value)
{
    m_ProgressBarvalue = value;
    emit uploadProgressChanged(value);
}

// Judged from the progress value alone, so the 0 set at the start and the 1 set at completion both
// read as not uploading.
bool FileManager::isTerrainFileUploading()
{
    qDebug() << "m_ProgressBarvalue :" << m_ProgressBarvalue;
    return m_ProgressBarvalue > 0.01f && m_ProgressBarvalue < 1.0f;
}

// ---- Download ----

void FileManager::downloadPath(const QString &from, const QDir &toDir)
{
    _startDownload(from, toDir, false);
}

void FileManager::burstDownloadPath(const QString &from, const QDir &toDir)
{
    _startDownload(from, toDir, true);
}

// Checks the request, remembers where to save and opens the remote file. An empty source path is
// ignored without a message.
void FileManager::_startDownload(const QString &from, const QDir &toDir, bool burst)
{
    if (m_operationState != kCOIdle) {
        _emitErrorMessage(QStringLiteral("Command not sent. Waiting for previous command to complete."));
        return;
    }
    if (!burst)
        qDebug() << "downloadPath from:" << from << "to:" << toDir.absolutePath();
    if (from.isEmpty())
        return;
    // Takes what follows the last slash: "APM/LOGS/1.BIN" gives "1.BIN". Without a slash the whole
    // text is the name, and a path ending in a slash gives an empty one, refused below.
    const QString name = from.mid(from.lastIndexOf(QLatin1Char('/')) + 1);
    // The name becomes a local path: nothing that could leave the chosen folder.
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")
        || name.contains(QLatin1Char('\\'))) {
        _emitErrorMessage(QStringLiteral("Download: invalid local file name (%1)").arg(name));
        return;
    }
    m_saveFolder = QDir(toDir.absolutePath());
    m_saveFileName = name;
    // The two open states differ only so that _openAckResponse knows which kind of read to start.
    m_operationState = burst ? kCOOpenStream : kCOOpen;

    Request request = emptyRequest();
    request.opcode = kCmdOpenFileRO;
    request.size = fillPath(request, from);
    _sendRequest(&request);
}

void FileManager::_openAckResponse(const Request &reply)
{
    const bool burst = m_operationState == kCOOpenStream;
    m_operationState = burst ? kCOBurst : kCORead;
    m_sessionId = reply.session;
    // The open reply carries the file size in its first four data bytes. It bounds all data
    // accepted later.
    m_downloadFileSize = qFromLittleEndian<uint32_t>(reply.data);
    m_nextReadOffset = 0;
    m_downloadData.clear();
    m_gapList.clear();
    m_gapBytes = 0;
    m_fillingGaps = false;
    m_readingTail = false;

    // The limit lies below the largest int, so the casts to int for buffer sizes and offsets
    // cannot overflow. The download state was reset above, so ending here clears nothing of use.
    if (m_downloadFileSize > kMaxDownloadSize) {
        const uint32_t announced = m_downloadFileSize;
        _endDownload(false);
        _emitErrorMessage(QStringLiteral("Download: file size (%1) too large").arg(announced));
        return;
    }

    Request request = _readRequest(burst ? kCmdBurstReadFile : kCmdReadFile, kDataFieldSize);
    _sendRequest(&request);
}

// Places one block of data, records what a burst skipped and decides what to ask for next.
// m_nextReadOffset is the position expected next; during gap filling it is the start of the first
// gap.
void FileManager::_readAckResponse(const Request &reply, bool readFile)
{
    if (reply.session != m_sessionId) {
        _endDownload(false);
        _emitErrorMessage(QStringLiteral("Download: Incorrect session returned"));
        return;
    }
    const uint32_t size = std::min<uint32_t>(reply.size, kDataFieldSize);
    const uint32_t offset = reply.offset;
    // Nothing the vehicle sends may reach beyond the size it announced.
    if (offset > m_downloadFileSize || size > m_downloadFileSize - offset) {
        const uint32_t announced = m_downloadFileSize;
        _endDownload(false);
        _emitErrorMessage(QStringLiteral("Download: Offset (%1) and size (%2) returned beyond file size (%3)")
                              .arg(offset)
                              .arg(size)
                              .arg(announced));
        return;
    }

    // A single read must answer exactly what was asked; only a burst may jump.
    if (offset != m_nextReadOffset) {
        if (readFile) {
            const uint32_t wanted = m_nextReadOffset;
            _endDownload(false);
            _emitErrorMessage(
                QStringLiteral("Download: Offset returned (%1) differs from offset requested/expected (%2)")
                    .arg(offset)
                    .arg(wanted));
            return;
        }
        if (offset < m_nextReadOffset) {
            // Already have it (a repeated burst); keep waiting for the rest.
            _restartReplyWait();
            return;
        }
        const uint32_t missing = offset - m_nextReadOffset;
        // This test keeps m_gapBytes at or below kGapWindow, so the unsigned subtraction never
        // wraps and the buffer cannot be blown up by a far offset.
        if (missing > kGapWindow - m_gapBytes) {
            // Too far ahead of what arrived: dropped like a lost packet. The resend count is kept,
            // so the burst is asked for again from the first missing byte, or the download ends.
            qDebug() << "FileManager: burst data at" << offset << "dropped, beyond the gap window from"
                     << m_nextReadOffset;
            m_replyTimer.start(_replyWaitMs());
            return;
        }
        // Example: 100 bytes arrived and a packet of 50 comes at 300. The gap is 200 bytes from
        // 100, the buffer is stretched to 300 and the packet is appended, making 350.
        m_gapList.append(Gap{m_nextReadOffset, missing});
        m_gapBytes += missing;
        m_nextReadOffset = offset;
        m_downloadData.resize(int(offset));
    }

    // A reply without data where data was asked for is the end of what the vehicle has; asking
    // again for the same bytes would never end.
    if (size == 0) {
        _endDownload(true);
        return;
    }

    if (m_fillingGaps && !m_gapList.isEmpty()) {
        // The offset equals the start of this gap, since _fillNextGap asked for it and single
        // reads must match.
        Gap &gap = m_gapList.first();
        // For a gap of 200 bytes at 100, a reply of 150 leaves 50 at 250. If the next reply has 80
        // bytes, only 50 count towards the gap; the other 30 overwrite bytes at their own
        // positions.
        const uint32_t covered = std::min(size, gap.size);
        m_gapBytes -= covered;
        if (offset + size > uint32_t(m_downloadData.size()))
            m_downloadData.resize(int(offset + size));
        std::memcpy(m_downloadData.data() + offset, reply.data, size);
        gap.offset += covered;
        gap.size -= covered;
        if (gap.size == 0)
            m_gapList.removeFirst();
    } else {
        m_downloadData.append(reinterpret_cast<const char *>(reply.data), int(size));
        m_nextReadOffset += size;
    }

    // The buffer length includes the gaps, so their bytes are taken off: 350 held with 200 missing
    // out of 1000 reports 15.
    if (m_downloadFileSize != 0)
        emit commandProgress(int(double(uint32_t(m_downloadData.size()) - m_gapBytes)
                                 / double(m_downloadFileSize) * 100.0));

    // While gaps are filled, the next request depends on the gap list. Otherwise a single read or
    // the last packet of a burst asks for more, and any other burst packet just renews the wait.
    if (m_fillingGaps) {
        _fillNextGap();
    } else if (readFile || reply.burstComplete) {
        Request request = _readRequest(readFile ? kCmdReadFile : kCmdBurstReadFile, 0);
        _sendRequest(&request);
    } else {
        _restartReplyWait();
    }
}

// Always reads from m_nextReadOffset, so callers set that first.
FileManager::Request FileManager::_readRequest(uint8_t opcode, uint8_t size) const
{
    Request request = emptyRequest();
    request.session = m_sessionId;
    request.opcode = opcode;
    request.size = size;
    request.offset = m_nextReadOffset;
    return request;
}

// Requests the first open gap, and once there is none, ends the download or reads on from the end
// of the buffer up to the announced size.
void FileManager::_fillNextGap()
{
    if (m_gapList.isEmpty()) {
        m_fillingGaps = false;
        if (uint32_t(m_downloadData.size()) == m_downloadFileSize) {
            _endDownload(true);
            return;
        }
        // Marks the one attempt at the missing end, so a second early end of file fails instead of
        // starting over.
        m_readingTail = true;
        m_nextReadOffset = uint32_t(m_downloadData.size());
    } else {
        m_nextReadOffset = m_gapList.first().offset;
    }
    // Gaps are read singly even after a burst. The changed state also makes late burst packets be
    // ignored.
    m_operationState = kCORead;
    Request request = _readRequest(kCmdReadFile, kDataFieldSize);
    _sendRequest(&request);
}

void FileManager::_endDownload(bool success)
{
    m_operationState = kCOIdle;
    QString shortFile;
    // Success here means only that the vehicle reported the end. With gaps or a short buffer, the
    // first such report starts the repair and returns with all data kept.
    if (success && (!m_gapList.isEmpty() || uint32_t(m_downloadData.size()) < m_downloadFileSize)) {
        if (!m_fillingGaps && !m_readingTail) {
            m_fillingGaps = true;
            _fillNextGap();
            return;
        }
        // End of file inside a gap, or again before the announced end: the vehicle's file is
        // shorter than it said, and what arrived is not the file.
        success = false;
        // Composed before the buffer and gap count are cleared; it is emitted last, after the
        // reset has gone out.
        shortFile = QStringLiteral("Download: file ended at %1 of %2 bytes")
                        .arg(uint32_t(m_downloadData.size()) - m_gapBytes)
                        .arg(m_downloadFileSize);
    }
    // A failed save reports its own error, and the clean-up below runs either way.
    if (success)
        _saveDownload();
    m_downloadData.clear();
    m_gapList.clear();
    m_gapBytes = 0;
    m_fillingGaps = false;
    m_readingTail = false;
    sendResetCommand();
    if (!shortFile.isEmpty())
        _emitErrorMessage(shortFile);
}

void FileManager::_saveDownload()
{
    const QString path = m_saveFolder.absoluteFilePath(m_saveFileName);
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failure
    // leaves an existing file of that name as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        _emitErrorMessage(QStringLiteral("Unable to open local file for writing (%1)").arg(path));
        return;
    }
    // commit() misses a short write, so the write and the flush are checked first.
    if (file.write(m_downloadData) != m_downloadData.size() || !file.flush() || !file.commit()) {
        file.cancelWriting();
        _emitErrorMessage(QStringLiteral("Unable to write data to local file (%1)").arg(path));
        return;
    }
    // Reached only once the file is in place, so receivers can open it at once.
    emit commandComplete();
}
