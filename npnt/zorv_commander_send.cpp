// What ZORV_COMMANDER sends on its own: single 228 commands, the certificate, the permission
// artefact in acknowledged chunks with its digest, and the vehicle's verdict on it.

#include "npnt/zorv_commander.h"

#include "link/mavlinksend.h"
#include "link/myserialport.h"

#include <QDebug>
#include <QTimer>

#include <cmath>
#include <cstring>

namespace {

// One channel-status record of its own, so its sequence is apart from every other sender's.
MavlinkSequenceTable &npntTable()
{
    // Built on first use and shared by sendCommand and sendKey, so commands and key chunks count
    // through one sequence.
    static MavlinkSequenceTable table;
    return table;
}

void putLittleEndian64(QByteArray *data, qint64 value)
{
    // The unsigned copy makes the shifts well defined for negative times too. The low byte goes
    // first, so 258 becomes 2, 1 and six zeros. The array must already hold at least 8 bytes.
    const quint64 v = quint64(value);
    for (int i = 0; i < 8; ++i)
        (*data)[i] = char((v >> (8 * i)) & 0xff);
}

} // namespace

int ZORV_COMMANDER::scaled(int ms) const
{
    // The result is at least 1 ms: 3 ms at a scale of 0.1 would round to 0, and a timer with
    // interval 0 fires on each pass of the event loop.
    return qMax(1, int(std::lround(ms * m_timeScale)));
}

void ZORV_COMMANDER::setTimeScale(double scale)
{
    // Zero, negative, infinite and NaN scales are refused and the earlier one stays. Timers pick
    // the scale up when their interval is next set, so a running one keeps its pace.
    if (std::isfinite(scale) && scale > 0)
        m_timeScale = scale;
}

bool ZORV_COMMANDER::artefactUploadRunning() const
{
    return m_artefactTimer->isActive();
}

void ZORV_COMMANDER::sendCommand(uint8_t command, uint8_t subcommand, uint64_t param1, uint64_t param2,
                                 uint64_t param3, const QByteArray &data, const char *notification, uint8_t flag)
{
    mavlink_npnt_command_transfer_t msg;
    // Clearing the whole message first means that data shorter than the field is followed by
    // zeros, not by leftover stack bytes. Data longer than the field is cut by the copy below.
    std::memset(&msg, 0, sizeof msg);
    msg.command = command;
    msg.subcommand = subcommand;
    msg.flag = flag;
    msg.param1 = param1;
    msg.param2 = param2;
    msg.param3 = param3;
    std::memcpy(msg.data, data.constData(), size_t(qMin(data.size(), int(sizeof msg.data))));
    mavlinkSend(mavlink_msg_npnt_command_transfer_encode_status, npntTable().linkChannel(),
                MySerialPort::getInstance()->getComponentId(), msg);
    if (notification)
        emit npntNotification(QString::fromLatin1(notification));
}

void ZORV_COMMANDER::sendKey(uint8_t type, uint8_t index, uint16_t total, const QByteArray &data, uint8_t componentId)
{
    mavlink_npnt_key_transfer_t msg;
    std::memset(&msg, 0, sizeof msg);
    msg.type = type;
    msg.index = index;
    msg.total = total;
    // A short last piece leaves zeros behind it; the receiver learns the real length from total.
    std::memcpy(msg.data, data.constData(), size_t(qMin(data.size(), int(sizeof msg.data))));
    mavlinkSend(mavlink_msg_npnt_key_transfer_encode_status, npntTable().linkChannel(), componentId, msg);
}

void ZORV_COMMANDER::sendKeyGenerationCommand()
{
    sendCommand(CmdKeyGeneration, 0, 0, 0, 0, QByteArray(), "Send key genaration start command to drone");
    // The poll starts right after the command, with the longer-named interval
    // kKeyPollAfterGenerationMs, and runs until handlePublicKeyChunk has a complete key.
    handleRestartAfterKeyGenaration();
}

void ZORV_COMMANDER::requestPublicKey()
{
    // This is what the poll timer calls. The link may have closed while the vehicle restarts, so
    // it is reopened if needed before the request is sent.
    MySerialPort::getInstance()->reconnectIfClosed();
    sendCommand(CmdPublicKey, 0, 0, 0, 0, QByteArray(), "Request genarated public key from drone");
}

void ZORV_COMMANDER::requestIsPublicKeyPresent()
{
    sendCommand(CmdKeyPresence, 0, 0, 0, 0, QByteArray(), nullptr);
}

void ZORV_COMMANDER::sendFlightStartTime(qint64 time)
{
    QByteArray data(8, '\0');
    // The time travels as 8 bytes, low byte first, and the length 8 goes along in param1.
    putLittleEndian64(&data, time);
    sendCommand(CmdFlightStart, 3, 8, 1, 0, data, "Send flight start time to drone");
}

void ZORV_COMMANDER::sendFlightEndTime(qint64 time)
{
    QByteArray data(8, '\0');
    putLittleEndian64(&data, time);
    sendCommand(CmdFlightEnd, 3, 8, 1, 0, data, "Send flight end time to drone");
}

void ZORV_COMMANDER::sendPermissionArtifactId(const QString &id)
{
    const QByteArray bytes = id.toLocal8Bit();
    sendCommand(CmdPermissionArtifact, 3, uint64_t(bytes.size() % 256), 1, 0, bytes.left(100),
                "Permission Artifact ID send to drone");
}

void ZORV_COMMANDER::requestFirmwareChecksums()
{
    sendCommand(CmdFirmwareChecksums, 2, 0, 64, 2, QByteArray(), nullptr);
}

void ZORV_COMMANDER::sendPGPCertificateToRpas(const QString &certificate)
{
    QByteArray text = certificate.toLocal8Bit();
    // The certificate ends at its first zero byte, like a C string; whatever follows is not sent.
    const int zero = text.indexOf('\0');
    if (zero >= 0)
        text.truncate(zero);
    const uint16_t total = uint16_t(text.size() % 65536);
    // The added one covers the remainder. A text that fills exactly two chunks is sent as three,
    // the last all zeros, and an empty text still sends one. Unlike the artefact, the chunks go
    // out in one run without waiting for acknowledgements.
    const int chunks = text.size() / kChunkBytes + 1;
    for (int i = 0; i < chunks; ++i)
        sendKey(KeyCertificate, uint8_t(i % 256), total, text.mid(i * kChunkBytes, kChunkBytes), kNpntComponentId);
}

void ZORV_COMMANDER::sendArtefactChunk()
{
    // The chunk is sent from memory, so a repeat needs no second read and leaves the file position
    // alone.
    sendKey(KeyArtefact, m_chunkIndex, uint16_t(m_artefactSize % 65536), m_chunk, MySerialPort::getInstance()->getComponentId());
}

void ZORV_COMMANDER::sendPAToRpas(QString filePath, int isStartOfFile)
{
    // The mode decides what is sent: 1 opens the file and sends its first chunk, 0 moves on after
    // an acknowledgement, and 2 repeats the current chunk. The timer is restarted for all of them
    // first, so the ways out that send no chunk have to stop it again.
    m_artefactTimer->stop();
    m_artefactTimer->setInterval(scaled(kArtefactChunkTimeoutMs));
    connect(m_artefactTimer, &QTimer::timeout, this, &ZORV_COMMANDER::sendPATimeOut, Qt::UniqueConnection);
    m_artefactTimer->start();

    if (isStartOfFile == 1) {
        m_chunkIndex = 0;
        m_artefactRead = 0;
        m_artefactSize = 0;
        // A QFile takes a new name only while closed, so an upload that was cut short is closed
        // before the next begins.
        if (m_artefactFile.isOpen())
            m_artefactFile.close();
        m_artefactFile.setFileName(filePath);
        if (!m_artefactFile.open(QIODevice::ReadOnly)) {
            qWarning() << "ZORV_COMMANDER: cannot open the artefact" << filePath;
            m_artefactTimer->stop();
            return;
        }
        m_artefactSize = m_artefactFile.size();
        // The fill sets both the size and the content, so a short last read is padded with zeros
        // and carries nothing over from the chunk before.
        m_chunk.fill('\0', kChunkBytes);
        const qint64 n = m_artefactFile.read(m_chunk.data(), kChunkBytes);
        m_artefactRead += qMax<qint64>(0, n);
        sendArtefactChunk();
    } else if (isStartOfFile == 0) {
        if (!m_artefactFile.isOpen()) {
            m_artefactTimer->stop();
            return;
        }
        m_chunkIndex = uint8_t(m_chunkIndex + 1);
        m_chunk.fill('\0', kChunkBytes);
        const qint64 n = m_artefactFile.read(m_chunk.data(), kChunkBytes);
        // Nothing more to read means that the last chunk has been acknowledged. The read count is
        // set to the full size so that the progress reaches 1, and the digest follows once the
        // file is closed.
        if (n <= 0) {
            m_artefactRead = m_artefactSize;
            m_artefactTimer->stop();
            m_artefactFile.close();
            sendPADigestToRpas();
            return;
        }
        m_artefactRead += n;
        sendArtefactChunk();
    } else if (isStartOfFile == 2) {
        sendArtefactChunk();
    }
}

void ZORV_COMMANDER::sendPATimeOut()
{
    // The same chunk goes out again, and as sendPAToRpas restarts the timer, this repeats until an
    // acknowledgement moves the upload on or the verdict in parseKey stops it.
    sendPAToRpas(QString(), 2);
}

void ZORV_COMMANDER::sendPADigestToRpas()
{
    // Without a provider the digest is empty and is sent with a total of 0.
    const QByteArray digest = (m_digestProvider ? m_digestProvider() : QString()).toLatin1().left(kChunkBytes);
    sendKey(KeyDigest, 0, uint16_t(digest.size()), digest, kNpntComponentId);
}

void ZORV_COMMANDER::handleCommandAck(mavlink_message_t message)
{
    mavlink_npnt_command_ack_transfer_t ack;
    mavlink_msg_npnt_command_ack_transfer_decode(&message, &ack);
    // The acknowledgement names the type of message, not the chunk, and the certificate and the
    // digest use the same type. The running timer is therefore the sign that an upload is waiting
    // for it.
    if (ack.message_id == MAVLINK_MSG_ID_NPNT_KEY_TRANSFER && ack.result == 1 && m_artefactTimer->isActive())
        sendPAToRpas(QString(), 0);
}

float ZORV_COMMANDER::updatePAUploadValue()
{
    // The share is 0 before a file is opened and also for an empty file, which avoids a division
    // by zero. It counts bytes read: 300 of 1200 gives 0.25.
    if (m_artefactSize <= 0)
        return 0.0f;
    return float(m_artefactRead) / float(m_artefactSize);
}

void ZORV_COMMANDER::parseKey(mavlink_message_t message)
{
    mavlink_npnt_key_transfer_t key;
    mavlink_msg_npnt_key_transfer_decode(&message, &key);
    // In this direction the certificate type carries the vehicle's public key and the digest type
    // its verdict on the artefact, where a first byte of 4 means accepted. Other types are
    // ignored.
    if (key.type == KeyCertificate) {
        handlePublicKeyChunk(key);
        return;
    }
    if (key.type != KeyDigest)
        return;
    m_artefactTimer->stop();
    emit paUploadStatus(key.data[0] == 4 ? QStringLiteral("PA accepted by RPAS")
                                         : QStringLiteral("Permission Artifacts not accepted by RPAS"));
}
