// What ZORV_COMMANDER takes from the vehicle: the 228 replies, the vehicle's public key, the
// flight-log download with its signature, and the signature of an on-board log for the log page.

#include "npnt/zorv_commander.h"

#include "base/pathname.h"
#include "base/savefile.h"
#include "link/myserialport.h"
#include "npnt/npnt_data_helper.h"
#include "npnt/npntfilestore.h"

#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>

#include <cstdlib>
#include <cstring>

namespace {

const char kLogRequestNotification[] = "Send request to drone for download logfile";
const char kLogEndMarker[] = "File end here";

// The data field read as text: up to its first zero byte, never past its 100 bytes.
QByteArray dataText(const mavlink_npnt_command_transfer_t &reply)
{
    // The search is bounded by the field size, so a field filled to the last byte with no zero in
    // it is still read within its bounds and gives all of its bytes.
    const char *data = reinterpret_cast<const char *>(reply.data);
    const void *zero = std::memchr(data, 0, sizeof reply.data);
    const int n = zero ? int(static_cast<const char *>(zero) - data) : int(sizeof reply.data);
    return QByteArray(data, n);
}

// A count from the vehicle cut to the data field.
int chunkCount(uint64_t count)
{
    // The smaller value is picked while both are still unsigned 64-bit, so a huge count cannot
    // turn negative in the cast to int. A count of 250 gives 100, and 56 stays 56.
    return int(qMin<uint64_t>(count, uint64_t(ZORV_COMMANDER::kLogChunkBytes)));
}

} // namespace

bool ZORV_COMMANDER::keyPollRunning() const
{
    return m_keyPollTimer->isActive();
}

int ZORV_COMMANDER::keyPollInterval() const
{
    return m_keyPollTimer->interval();
}

bool ZORV_COMMANDER::logDownloadRunning() const
{
    return m_logTimer->isActive();
}

void ZORV_COMMANDER::setLogProgress(int percent)
{
    // The value is limited to 0..100 before it is stored and announced, because handleLogChunk
    // works it out from numbers the vehicle sent.
    m_logProgress = qBound(0, percent, 100);
    emit logFileDownloadProgressChanged(m_logProgress);
}

// ---------------------------------------------------------------- replies

void ZORV_COMMANDER::parseCommand(mavlink_message_t commandData)
{
    // Replies are told apart by command first and, for the log command, by subcommand: 1 is a
    // piece of the log, 4 its end or a message about it, 2 a piece of an on-board log's signature.
    // Anything else is dropped without a word.
    mavlink_npnt_command_transfer_t reply;
    mavlink_msg_npnt_command_transfer_decode(&commandData, &reply);
    switch (reply.command) {
    case CmdDroneId: {
        const QString id = QString::fromUtf8(dataText(reply));
        NPNT_Data_helper::getInstance()->setDroneIdProperty(id);
        // The check is optional and gets the id as the helper returns it after the set, while the
        // signal below carries the text as received.
        if (m_droneIdCheck)
            m_droneIdCheck(NPNT_Data_helper::getInstance()->getDroneIdProperty());
        emit droneIdReceived(id);
        break;
    }
    case CmdKeyPresence:
        // The answer is the first data byte as a decimal number, so a byte of 1 is sent on as the
        // text "1".
        emit isPubKepresentReceived(QString::number(reply.data[0]));
        break;
    case CmdFirmwareChecksums:
        storeFirmwareChecksums(reply);
        break;
    case CmdLogFile:
        if (reply.subcommand == 1)
            handleLogChunk(reply);
        else if (reply.subcommand == 4)
            handleLogEnd(reply);
        else if (reply.subcommand == 2)
            handleLogSignatureChunk(reply);
        break;
    case CmdLogSignature:
        handleStoredLogSignature(reply);
        break;
    default:
        break;
    }
}

void ZORV_COMMANDER::storeFirmwareChecksums(const mavlink_npnt_command_transfer_t &reply)
{
    // The array is built with an explicit length because checksum bytes may be zero. Two hex
    // digits stand for one byte, so the first 64 digits are bytes 0 to 31, the code checksum, and
    // the next 64 are bytes 32 to 63, the data checksum.
    const QString hex = QString::fromLatin1(
        QByteArray(reinterpret_cast<const char *>(reply.data), int(sizeof reply.data)).toHex());
    const QString code = hex.mid(0, 64);
    const QString data = hex.mid(64, 64);
    qDebug() << "code<<" << code << " data<<" << data;
    MySerialPort::getInstance()->setFirmwareCodeChecksum(code);
    MySerialPort::getInstance()->setFirmwareDataChecksum(data);
}

void ZORV_COMMANDER::actionOnEveryConnect(QString data)
{
    Q_UNUSED(data)
    requestDroneId();
    MySerialPort *link = MySerialPort::getInstance();
    // Both checksums go back to "NA" before new ones are requested, so values from an earlier
    // connection are not shown as those of the vehicle now connected. storeFirmwareChecksums fills
    // them in when the reply comes.
    link->setFirmwareDataChecksum(QStringLiteral("NA"));
    link->setFirmwareCodeChecksum(QStringLiteral("NA"));
    requestFirmwareChecksums();
}

// ---------------------------------------------------------------- public key

void ZORV_COMMANDER::getGeneratedKeyLoop(QString data)
{
    Q_UNUSED(data)
    startKeyPoll(kKeyPollMs);
}

void ZORV_COMMANDER::handleRestartAfterKeyGenaration(QString data)
{
    Q_UNUSED(data)
    startKeyPoll(kKeyPollAfterGenerationMs);
}

void ZORV_COMMANDER::startKeyPoll(int intervalMs)
{
    // The vehicle restarts around its key generation; the connect steps would only get in the way
    // of the registration that polls for the key.
    disconnect(MySerialPort::getInstance(), &MySerialPort::serialPortConnected, this, nullptr);
    emit reConnectAfterKeyGenaration(QString());
    // Stopping first lets a poll that is already running take the new interval from its beginning.
    // The first request goes out after one full interval, not at once, and the unique connection
    // keeps repeated starts from sending several requests per tick.
    m_keyPollTimer->stop();
    m_keyPollTimer->setInterval(scaled(intervalMs));
    connect(m_keyPollTimer, &QTimer::timeout, this, &ZORV_COMMANDER::requestPublicKey, Qt::UniqueConnection);
    m_keyPollTimer->start();
}

void ZORV_COMMANDER::handlePublicKeyChunk(const mavlink_npnt_key_transfer_t &key)
{
    // The index comes from the vehicle and sets both the copy position and the bit to shift, so it
    // is checked before either is used.
    if (key.index >= kKeyChunks)
        return;
    // A key starts at chunk 0; chunks of an earlier, unfinished key do not count towards it.
    if (key.index == 0)
        m_keyChunksSeen = 0;
    // A full chunk is copied even when the key ends inside it; the cut to key.total further down
    // drops the rest.
    std::memcpy(m_keyBuffer.data() + kChunkBytes * key.index, key.data, kChunkBytes);
    m_keyChunksSeen |= 1u << key.index;
    // More chunks follow as long as the total reaches past the end of this one. With index 2 the
    // key is complete here if the total is at most three chunks.
    if (int(key.total) > kChunkBytes * (key.index + 1))
        return;
    // One bit is expected for each chunk up to this last one. For index 2 that is (1 << 3) - 1 =
    // 7; if chunk 1 was lost, the seen bits are 5 and the key is not taken. The poll timer is left
    // running, so the vehicle is asked again.
    const unsigned all = (1u << (key.index + 1)) - 1;
    if ((m_keyChunksSeen & all) != all) {
        qWarning() << "ZORV_COMMANDER: public key with chunks missing, waiting for it again";
        return;
    }
    m_keyChunksSeen = 0;
    // The announced total is limited to the buffer, and zero bytes are then removed wherever they
    // stand. A key of nothing but zeros ends up empty and is ignored, so it does not overwrite the
    // stored key file.
    QByteArray bytes = m_keyBuffer.left(qMin<int>(key.total, m_keyBuffer.size()));
    bytes.replace('\0', QByteArray());
    if (bytes.isEmpty()) {
        qWarning() << "ZORV_COMMANDER: empty public key ignored";
        return;
    }
    const QString text = QString::fromUtf8(bytes);
    QString error;
    if (!saveFileAtomically(NpntFileStore::getInstance()->getDronePublicKeyPath(), text.toUtf8(), &error))
        qWarning() << "ZORV_COMMANDER: cannot write the drone public key:" << error;
    emit publicKeyReceived(text);
    // The poll stops after a whole, non-empty key has been handled; the returns above leave it
    // asking.
    m_keyPollTimer->stop();
}

// ---------------------------------------------------------------- flight log

void ZORV_COMMANDER::requestLogFileByName(const QString &name, int isFirstRequest)
{
    if (isFirstRequest == 1) {
        // Chunks and end messages are ignored until this is set, so a vehicle that sends log data
        // unasked changes nothing.
        m_logRequested = true;
        m_logRetries = kLogChunkRetries;
        m_logExpected = 0;
        m_logTotal = 0;
        m_logLastTaken = 0;
        m_logBytes.clear();
        setLogProgress(0);
        m_logTimer->stop();
        m_logTimer->setInterval(scaled(kLogChunkTimeoutMs));
        connect(m_logTimer, &QTimer::timeout, this, &ZORV_COMMANDER::downloadLogfileTimeout, Qt::UniqueConnection);
        m_logTimer->start();
        // 99 bytes at most: the vehicle reads a terminated text out of the 100.
        sendCommand(CmdLogFile, 0, 0, 0, 0, name.toLocal8Bit().left(kLogChunkBytes - 1), kLogRequestNotification, 1);
        return;
    }
    // Starting a running timer restarts it, so this request gets the full timeout again.
    m_logTimer->start();
    sendCommand(CmdLogFile, 0, uint64_t(m_logTotal), 0, uint64_t(m_logExpected), QByteArray(), kLogRequestNotification, 1);
}

void ZORV_COMMANDER::downloadLogfileTimeout()
{
    // The request comes before the count because it restarts the timer; the stop below has to come
    // last to hold. With three retries, three timeouts each send a request and the third also ends
    // the waiting. A chunk that arrives after that is still accepted and sets the download going
    // again.
    requestLogFileByName(QString(), 0);
    if (m_logRetries > 0)
        --m_logRetries;
    if (m_logRetries == 0)
        m_logTimer->stop();
}

void ZORV_COMMANDER::handleLogChunk(const mavlink_npnt_command_transfer_t &reply)
{
    if (!m_logRequested)
        return;
    // The limits are compared as unsigned values before the casts below, so a number beyond the
    // signed range cannot become a negative total or index.
    if (reply.param1 > uint64_t(kMaxLogBytes) || reply.param3 > uint64_t(kMaxLogBytes / kLogChunkBytes)) {
        qWarning() << "ZORV_COMMANDER: flight-log chunk out of range ignored";
        return;
    }
    const qint64 total = qint64(reply.param1);
    const qint64 index = qint64(reply.param3);
    // During the download a repeated chunk fails the first test, because the expected index has
    // already moved on. After the last chunk it stays where it is, and the second test refuses the
    // repeat. Index 0 is exempt since m_logLastTaken also starts at 0, which would otherwise block
    // the first chunk.
    if (index != m_logExpected || (index == m_logLastTaken && index != 0))
        return;
    // If chunk 0 comes again while it is still the expected one, the log starts over instead of
    // holding those bytes twice.
    if (index == 0)
        m_logBytes.clear();
    // A total of 0 leaves the share undefined: the chunk completes the log below.
    if (total > 0)
        setLogProgress(int(index * 10000 / total));
    m_logBytes.append(reinterpret_cast<const char *>(reply.data), chunkCount(reply.param2));
    m_logLastTaken = m_logExpected;
    // With a total of 250 bytes, chunks 0 and 1 end at 100 and 200 and the next one is requested;
    // chunk 2 would end at 300 and completes the log. The progress on the way is 0, 40 and 80, and
    // completeLogDownload sets 100.
    if ((index + 1) * kLogChunkBytes < total) {
        m_logTotal = total;
        // A chunk that was taken restores the full number of retries, so the limit applies to one
        // chunk and not to the whole download.
        m_logRetries = kLogChunkRetries;
        m_logExpected = index + 1;
        requestLogFileByName(QString(), 0);
        return;
    }
    completeLogDownload();
}

void ZORV_COMMANDER::handleLogEnd(const mavlink_npnt_command_transfer_t &reply)
{
    if (!m_logRequested)
        return;
    const QByteArray text = dataText(reply);
    // The marker completes the log with the bytes collected so far. Any other text is a message
    // from the vehicle: it ends the waiting and is passed on as the status.
    if (text.contains(kLogEndMarker)) {
        completeLogDownload();
        return;
    }
    m_logTimer->stop();
    emit paUploadStatus(QString::fromUtf8(text));
}

void ZORV_COMMANDER::completeLogDownload()
{
    setLogProgress(100);
    m_logTimer->stop();
    NpntFileStore *store = NpntFileStore::getInstance();
    // Without a provider the test id is empty, and it goes through the same name check as any
    // other.
    const QString testId = m_testIdProvider ? m_testIdProvider() : QString();
    // The test id names the stored file: it has to be one plain name.
    if (!isSafePathName(testId)) {
        qWarning() << "ZORV_COMMANDER: flight log not stored, unusable test id" << testId;
        emit paUploadStatus(QStringLiteral("Flight log could not be saved"));
        return;
    }
    // The name is set before the path is asked for. insertStoredLogSignature later takes its path
    // from the same store, without naming the file again.
    store->setRawLogFileName(testId);
    const QString path = store->getRawLogPath();
    QString error;
    if (!saveFileAtomically(path, m_logBytes, &error)) {
        qWarning() << "ZORV_COMMANDER: cannot store the flight log" << path << error;
        emit paUploadStatus(QStringLiteral("Flight log could not be saved"));
        return;
    }
    // The vehicle is told that the download is done once the file has been written; both failures
    // above return without sending it.
    sendLogfileDownloadDone();
}

void ZORV_COMMANDER::sendLogfileDownloadDone()
{
    // After the last chunk m_logExpected is not advanced, so after a download that ended by its
    // size this is the index of that last chunk.
    sendCommand(CmdLogDownloadDone, 0, 0, 0, uint64_t(m_logExpected), QByteArray(), kLogRequestNotification, 1);
}

// ---------------------------------------------------------------- stored-log signature (command 25)

void ZORV_COMMANDER::handleStoredLogSignature(const mavlink_npnt_command_transfer_t &reply)
{
    // The parameters differ from those of a log chunk: param1 is the number of bytes here, param2
    // the total, and param3 a byte offset, not a chunk index. A signature of 256 bytes comes as
    // offsets 0, 100 and 200 with counts 100, 100 and 56, and 56 + 200 = 256 completes it.
    const uint64_t total = reply.param2;
    const uint64_t offset = reply.param3;
    const int count = chunkCount(reply.param1);
    if (total == 0 || total > uint64_t(kMaxSignatureBytes) || offset + uint64_t(count) > total)
        return;
    // Offset 0 starts a new signature and drops whatever an unfinished one left behind.
    if (offset == 0)
        m_storedLogSignature.clear();
    // Chunks are taken in order only: a repeated or early one would shift the signature.
    if (offset != uint64_t(m_storedLogSignature.size()))
        return;
    m_storedLogSignature.append(reinterpret_cast<const char *>(reply.data), count);
    if (uint64_t(count) + offset == total)
        insertStoredLogSignature();
}

void ZORV_COMMANDER::insertStoredLogSignature()
{
    const QString path = NpntFileStore::getInstance()->getRawLogPath();
    const QByteArray pathBytes = QFile::encodeName(path);
    uint32_t length = 0;
    // Both buffers made here are plain C memory that this method has to release with free on every
    // way out. A file that cannot be read leaves a null document, which takes the same path as a
    // log that is not a JSON object.
    char *file = readFileToBuffer(pathBytes.constData(), &length);
    char *encoded = base64Encode(reinterpret_cast<const unsigned char *>(m_storedLogSignature.constData()),
                                 uint32_t(m_storedLogSignature.size()));
    // The collected bytes are dropped as soon as they are encoded, so none of the returns below
    // leaves them for the next signature.
    m_storedLogSignature.clear();
    QJsonParseError parseError{};
    const QJsonDocument stored = file ? QJsonDocument::fromJson(QByteArray(file, int(length)), &parseError) : QJsonDocument();
    std::free(file);
    // The log is the vehicle's record of the flight: one that cannot carry the signature is kept as
    // it came, and nothing unsigned goes on to the upload.
    if (!stored.isObject() || parseError.error != QJsonParseError::NoError) {
        std::free(encoded);
        qWarning() << "ZORV_COMMANDER: flight log" << path << "is not a JSON object; kept unsigned";
        emit paUploadStatus(QStringLiteral("Flight log could not be signed: the stored log is not a JSON object"));
        return;
    }
    if (!encoded) {
        qWarning() << "ZORV_COMMANDER: flight-log signature could not be encoded";
        emit paUploadStatus(QStringLiteral("Flight log could not be signed: the signature could not be encoded"));
        return;
    }
    QJsonObject object = stored.object();
    // An existing "signature" entry is replaced, so signing the same log again does not add a
    // second one.
    object.insert(QStringLiteral("signature"), QString::fromLatin1(encoded));
    std::free(encoded);
    if (!NpntFileStore::writeJsonFile(QJsonDocument(object), path)) {
        emit paUploadStatus(QStringLiteral("Flight log could not be saved"));
        return;
    }
    // This signal follows a successful write, so whoever receives it finds the signed log at the
    // path.
    emit logFileDownloaded(path);
}

// ---------------------------------------------------------------- on-board log signature (10/2)

void ZORV_COMMANDER::requestLogSignature(int fileId, int chunkIndex)
{
    if (fileId > 0)
        requestLogSignatureChunk(fileId, chunkIndex);
}

void ZORV_COMMANDER::requestLogSignatureChunk(int fileId, qint64 chunkIndex)
{
    // The file id has to fit the two bytes it travels in, hence the limit of 65535.
    if (fileId <= 0 || fileId > 0xFFFF || chunkIndex < 0)
        return;
    // Asking for chunk 0 starts a new text; later chunks are added to what is there.
    if (chunkIndex == 0)
        m_signatureText.clear();
    m_signatureRunning = true;
    m_logFileId = fileId;
    m_signatureExpected = chunkIndex;
    // The file id travels in the first two data bytes, low byte first.
    QByteArray data(2, '\0');
    // File id 300 is 0x012C and goes out as the bytes 0x2C and 0x01.
    data[0] = char(fileId & 0xFF);
    data[1] = char((fileId >> 8) & 0xFF);
    sendCommand(CmdLogFile, 2, 0, 0, uint64_t(chunkIndex), data, nullptr);
}

void ZORV_COMMANDER::handleLogSignatureChunk(const mavlink_npnt_command_transfer_t &reply)
{
    qDebug() << "Received signature : " << QString::fromUtf8(dataText(reply));
    if (!m_signatureRunning)
        return;
    // All three numbers at zero is the vehicle's way of saying that it has no signature. The
    // failure goes out through the same signal as a result, with -1 in place of the file id.
    if (reply.param1 == 0 && reply.param2 == 0 && reply.param3 == 0) {
        m_signatureRunning = false;
        emit sinatureReceived(QStringLiteral("Failed to calculate signature"), -1);
        return;
    }
    // A reply for another chunk than the one asked for (a repeat) would double a piece.
    if (reply.param3 != uint64_t(m_signatureExpected))
        return;
    if (reply.param2 > uint64_t(kMaxSignatureBytes)) {
        m_signatureRunning = false;
        emit sinatureReceived(QStringLiteral("Failed to calculate signature"), -1);
        return;
    }
    const int count = chunkCount(reply.param1);
    // Zero bytes are padding and are left out, so the pieces join into one unbroken text.
    for (int i = 0; i < count; ++i) {
        if (reply.data[i] != 0)
            m_signatureText.append(char(reply.data[i]));
    }
    // The end is judged by where this chunk starts. With a total of 250, chunk 2 starts at 200 and
    // another is requested; chunk 3 starts at 300 and ends the signature.
    if (qint64(reply.param3) * kLogChunkBytes > qint64(reply.param2)) {
        m_signatureRunning = false;
        emit sinatureReceived(QString::fromUtf8(m_signatureText), m_logFileId);
        return;
    }
    // The next chunk is requested from within the handler of this one, so there is one request
    // open at a time and the pieces arrive in order.
    requestLogSignatureChunk(m_logFileId, m_signatureExpected + 1);
}
