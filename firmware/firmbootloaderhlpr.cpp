/*
 * Flashes a board over a serial port by sending framed commands and checking the two-byte replies.
 * Commands go out through _write() and are confirmed by _getCommandResponse(), and the calling
 * layers put their own text in front of m_errorString on the way back. The port must be opened
 * first; readConnectedBoardDetails() or syncRadioBootloader() then makes contact through sync(),
 * and erase(), program() and reboot() follow. A good sync sets m_inBootloaderMode, which later
 * decides the restart command that reboot() sends. Reply timeouts and the reboot pause pass
 * through scaled(), so one shared factor adjusts them.
 */
#include "firmware/firmbootloaderhlpr.h"

#include "firmware/firmfiledecoder.h"

#include <QAtomicInteger>
#include <QDebug>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <cmath>
#include <cstring>

namespace {

// These are the times at scale 1.0; they follow the scale only where they are passed through
// scaled().
constexpr int kReplyTimeoutMs = 2000;
constexpr int kEraseTimeoutMs = 20000;
constexpr int kRadioWaitMs = 1500;
constexpr int kRebootPauseMs = 1000;
// No single wait for input is longer than this, so a slow reply is polled in steps.
constexpr int kPollStepMs = 100;

// Scale in millionths, shared by every worker thread.
QAtomicInteger<qint64> s_scaleMicro(1000000);

// Pads with zeros to eight digits, so 0x1F40 gives "00001f40"; the 0x prefix belongs to the
// message text.
QString hex8(quint32 value)
{
    return QStringLiteral("%1").arg(value, 8, 16, QLatin1Char('0'));
}

QString hex2(quint8 value)
{
    return QStringLiteral("%1").arg(value, 2, 16, QLatin1Char('0'));
}

} // namespace

FirmBootloaderHlpr::FirmBootloaderHlpr(QObject *parent)
    : QObject(parent)
{
}

// NaN, infinity, zero, negative values and anything above 1000 are ignored and the old scale
// stays. The upper bound also keeps scaled() within int: the longest wait, 20000 ms, becomes at
// most 20,000,000 ms.
void FirmBootloaderHlpr::setTimeoutScale(double scale)
{
    if (!std::isfinite(scale) || scale <= 0.0 || scale > 1000.0)
        return;
    s_scaleMicro.storeRelaxed(qint64(std::llround(scale * 1e6)));
}

double FirmBootloaderHlpr::timeoutScale()
{
    return double(s_scaleMicro.loadRelaxed()) / 1e6;
}

// Multiplies in 64 bits and never returns less than 1 ms. At scale 0.05 the factor is 50000
// millionths, so 2000 ms becomes 100 ms, while 1 ms would round down to 0 and is raised to 1.
int FirmBootloaderHlpr::scaled(int ms)
{
    return int(qMax<qint64>(1, (qint64(ms) * s_scaleMicro.loadRelaxed()) / 1000000));
}

bool FirmBootloaderHlpr::open(const QString &portName)
{
    qDebug() << "open:" << portName;
    // The settings are held by the port object and take effect when it is opened below.
    m_port.setPortName(portName);
    m_port.setBaudRate(QSerialPort::Baud115200);
    m_port.setDataBits(QSerialPort::Data8);
    m_port.setParity(QSerialPort::NoParity);
    m_port.setStopBits(QSerialPort::OneStop);
    m_port.setFlowControl(QSerialPort::NoFlowControl);
    if (!m_port.open(QIODevice::ReadWrite)) {
        m_errorString = tr("Open failed on port %1: %2").arg(portName, m_port.errorString());
        return false;
    }
    return true;
}

// True means the port took all the bytes, not that the board has received them. A partial write
// counts as a failure, since a cut frame would leave the board waiting for the rest.
bool FirmBootloaderHlpr::_write(const char *data, qint64 count)
{
    if (!m_port.isOpen()) {
        m_errorString = tr("Write failed: %1").arg(m_port.errorString());
        qWarning() << m_errorString;
        return false;
    }
    const qint64 written = m_port.write(data, count);
    if (written == -1) {
        m_errorString = tr("Write failed: %1").arg(m_port.errorString());
        qWarning() << m_errorString;
        return false;
    }
    if (written != count) {
        m_errorString =
            tr("Incorrect number of bytes returned for write: actual(%1) expected(%2)").arg(written).arg(count);
        qWarning() << m_errorString;
        return false;
    }
    return true;
}

// For text commands only: strlen stops at the first zero byte and leaves the terminator out, so
// "ATZ\r\n" sends 5 bytes.
bool FirmBootloaderHlpr::_write(const char *text)
{
    return _write(text, qint64(std::strlen(text)));
}

// Waits until all the requested bytes are there and then takes them in one read. On a timeout
// nothing is consumed, so a partial reply stays in the port's buffer.
bool FirmBootloaderHlpr::_read(char *data, qint64 count, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (m_port.bytesAvailable() < count) {
        const qint64 left = qint64(timeoutMs) - timer.elapsed();
        if (left < 0) {
            m_errorString = tr("Timeout waiting for bytes to be available");
            return false;
        }
        // The result is not needed, because the loop tests the byte count and the remaining time
        // itself. The lower bound of 1 keeps the wait from becoming 0 when the time is just used
        // up.
        m_port.waitForReadyRead(int(qBound<qint64>(1, left, kPollStepMs)));
    }
    const qint64 got = m_port.read(data, count);
    if (got != count) {
        m_errorString = tr("Read failed: error: %1").arg(m_port.errorString());
        return false;
    }
    return true;
}

// A good reply is 0x12 0x10. The sync byte is judged first, because the status byte means
// something only if the two bytes are really the start of a reply; 0x12 0x13 gives "Command
// failed: 0x13 (PROTO_INVALID)".
bool FirmBootloaderHlpr::_getCommandResponse(int timeoutMs)
{
    char response[2];
    if (!_read(response, 2, timeoutMs)) {
        m_errorString.prepend(tr("Get Command Response: "));
        return false;
    }
    const quint8 sync = quint8(response[0]);
    const quint8 status = quint8(response[1]);
    if (sync != PROTO_INSYNC) {
        m_errorString = tr("Invalid sync response: 0x%1 0x%2").arg(hex2(sync), hex2(status));
        return false;
    }
    if (status == PROTO_BAD_SILICON_REV) {
        m_errorString = tr("This board is using a microcontroller with faulty silicon and an incorrect configuration "
                           "and should be put out of service.");
        return false;
    }
    if (status != PROTO_OK) {
        QString name;
        if (status == PROTO_FAILED)
            name = QStringLiteral("PROTO_FAILED");
        else if (status == PROTO_INVALID)
            name = QStringLiteral("PROTO_INVALID");
        else
            name = tr("Unknown response code");
        m_errorString = tr("Command failed: 0x%1 (%2)").arg(hex2(status), name);
        return false;
    }
    return true;
}

bool FirmBootloaderHlpr::_sendCommand(quint8 command, int responseTimeoutMs)
{
    const char bytes[2] = {char(command), char(PROTO_EOC)};
    if (!_write(bytes, 2)) {
        m_errorString.prepend(tr("Send Command: "));
        return false;
    }
    // Pushes the command out before blocking on its reply.
    m_port.flush();
    if (!_getCommandResponse(responseTimeoutMs)) {
        m_errorString.prepend(tr("Send Command: "));
        return false;
    }
    return true;
}

// Only a success touches the flag; a later failed sync leaves it set. A silent board yields "Sync:
// Send Command: Get Command Response: Timeout waiting for bytes to be available".
bool FirmBootloaderHlpr::_sync()
{
    if (_sendCommand(PROTO_GET_SYNC, scaled(kReplyTimeoutMs))) {
        m_inBootloaderMode = true;
        return true;
    }
    m_errorString.prepend(tr("Sync: "));
    return false;
}

void FirmBootloaderHlpr::_discardPending()
{
    // Both what the port object has buffered and what still waits in the driver.
    m_port.readAll();
    m_port.clear(QSerialPort::Input);
}

// Old input is dropped first, since a leftover byte would be taken for the sync byte of the reply.
// With three attempts of up to 2 s each, a silent board costs about 6 s at scale 1.0, and the
// error text is that of the last attempt.
bool FirmBootloaderHlpr::sync()
{
    _discardPending();
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (_sync())
            return true;
    }
    return false;
}

// The board sends the four value bytes before the usual sync and status pair, so they must be read
// in that order. The lowest byte comes first: 00 C0 0F 00 gives 0xFC000. The output is set only
// after the status is good.
bool FirmBootloaderHlpr::_getDevice(quint8 param, quint32 &value)
{
    const char bytes[3] = {char(PROTO_GET_DEVICE), char(param), char(PROTO_EOC)};
    char reply[4];
    if (!_write(bytes, 3) || !_read(reply, 4, scaled(kReplyTimeoutMs))
        || !_getCommandResponse(scaled(kReplyTimeoutMs))) {
        m_errorString.prepend(tr("Get Device: "));
        return false;
    }
    value = quint32(quint8(reply[0])) | (quint32(quint8(reply[1])) << 8) | (quint32(quint8(reply[2])) << 16)
            | (quint32(quint8(reply[3])) << 24);
    return true;
}

bool FirmBootloaderHlpr::readConnectedBoardDetails(int &bootloaderVersion, int &boardID, int &flashSize)
{
    bool ok = false;
    quint32 value = 0;
    if (sync() && _getDevice(PROTO_DEVICE_BL_REV, value)) {
        m_bootloaderVersion = qint32(value);
        // A revision too large for qint32 turns negative in the conversion and is refused here
        // too.
        if (m_bootloaderVersion < 2 || m_bootloaderVersion > 5) {
            m_errorString = tr("Found unsupported bootloader version: %1").arg(m_bootloaderVersion);
        } else if (_getDevice(PROTO_DEVICE_BOARD_ID, value)) {
            m_boardID = qint32(value);
            if (_getDevice(PROTO_DEVICE_FW_SIZE, value)) {
                m_boardFlashSize = qint32(value);
                ok = true;
            } else {
                qWarning() << m_errorString;
            }
        }
    }
    if (!ok) {
        qDebug() << "readConnectedBoardDetails failed:" << m_errorString;
        m_errorString.prepend(tr("Get Board Info: "));
        return false;
    }
    // Boards of id 9 with a newer bootloader and more than 1 MB of flash are the revision that
    // takes id 255 images.
    if (m_boardID == 9 && quint32(m_bootloaderVersion) > 4 && quint32(m_boardFlashSize) > 0xFC000u)
        m_boardID = 255;
    // The outputs are written last, so a failed read leaves the caller's variables as they were.
    bootloaderVersion = m_bootloaderVersion;
    boardID = m_boardID;
    flashSize = m_boardFlashSize;
    return true;
}

// Returns at once if a sync has already succeeded. Otherwise any input within 1.5 s counts as the
// radio's answer to the update command; its content is not examined, and sync() discards it before
// talking to the bootloader.
bool FirmBootloaderHlpr::syncRadioBootloader()
{
    if (m_inBootloaderMode)
        return true;
    _write("AT&UPDATE\r\n");
    if (!m_port.waitForReadyRead(scaled(kRadioWaitMs))) {
        m_errorString = tr("Unable to reboot radio (ready read)");
        return false;
    }
    m_port.setBaudRate(QSerialPort::Baud115200);
    return sync();
}

// Uses its own timeout of 20 s, ten times that of other commands, because the reply is awaited for
// the whole erase.
bool FirmBootloaderHlpr::erase()
{
    if (!_sendCommand(PROTO_CHIP_ERASE, scaled(kEraseTimeoutMs))) {
        m_errorString = tr("Erase failed: %1").arg(m_errorString);
        return false;
    }
    return true;
}

// The image must be non-null and already loaded, since its type flag selects the path.
bool FirmBootloaderHlpr::program(const FirmFileDecoder *image)
{
    return image->isBinaryImage() ? _binProgram(image) : _ihxProgram(image);
}

bool FirmBootloaderHlpr::_binProgram(const FirmFileDecoder *image)
{
    QFile file(image->binaryFileName());
    if (!file.open(QIODevice::ReadOnly)) {
        m_errorString = tr("Unable to open firmware file %1: %2").arg(image->binaryFileName(), file.errorString());
        return false;
    }
    const qint64 fileSize = file.size();
    const int total = int(qMin<quint32>(image->imageSize(), quint32(INT_MAX)));
    qint64 bytesSent = 0;
    char frame[PROG_MULTI_MAX + 3];
    while (bytesSent < fileSize) {
        // A file of 150 bytes goes out in pieces of 64, 64 and 22.
        const int n = int(qMin<qint64>(PROG_MULTI_MAX, fileSize - bytesSent));
        const qint64 got = file.read(frame + 2, n);
        if (got != n) {
            m_errorString = tr("Firmware file read failed: %1").arg(file.errorString());
            return false;
        }
        // A frame is command, length, data and end mark, hence the 3 extra bytes in the buffer.
        // For a last piece of 22 bytes the end mark lands at index 24 and 25 bytes are sent.
        frame[0] = char(PROTO_PROG_MULTI);
        frame[1] = char(n);
        frame[2 + n] = char(PROTO_EOC);
        if (!_write(frame, n + 3) || !_getCommandResponse(scaled(kReplyTimeoutMs))) {
            m_errorString = tr("Flash failed: %1 at address 0x%2").arg(m_errorString, hex8(quint32(bytesSent)));
            return false;
        }
        // Counted only after the board has confirmed the piece, so progress never runs ahead of
        // the replies.
        bytesSent += n;
        emit updateProgress(int(bytesSent), total);
    }
    file.close();
    return true;
}

// Sends each block's start address once and then its data in pieces of up to 64 bytes, relying on
// the board to advance the address between them. The first failure ends the whole transfer. A
// block without data sends only its address.
bool FirmBootloaderHlpr::_ihxProgram(const FirmFileDecoder *image)
{
    const int total = int(qMin<quint32>(image->imageSize(), quint32(INT_MAX)));
    int bytesSent = 0;
    char frame[PROG_MULTI_MAX + 3];
    // The 16-bit index cannot wrap round, because hexBlockCount() is at most 65535.
    for (quint16 index = 0; index < image->hexBlockCount(); ++index) {
        quint16 address = 0;
        QByteArray bytes;
        if (!image->hexBlock(index, address, bytes)) {
            m_errorString = tr("Unable to retrieve block from ihx: index %1").arg(index);
            return false;
        }
        qDebug() << QStringLiteral("FirmBootloaderHlpr::_ihxProgram - address:0x%1 size:%2 block:%3")
                        .arg(hex8(address))
                        .arg(bytes.size())
                        .arg(index);

        // The address goes low byte first: 0x1234 is sent as 24 34 12 20.
        const char load[4] = {char(PROTO_LOAD_ADDRESS), char(address & 0xFF), char((address >> 8) & 0xFF),
                              char(PROTO_EOC)};
        bool ok = _write(load, 4);
        if (ok) {
            m_port.flush();
            ok = _getCommandResponse(scaled(kReplyTimeoutMs));
        }
        if (!ok) {
            m_errorString = tr("Unable to set flash start address: 0x%2").arg(hex8(address));
            return false;
        }

        for (int offset = 0; offset < bytes.size(); offset += PROG_MULTI_MAX) {
            const int n = qMin(PROG_MULTI_MAX, bytes.size() - offset);
            frame[0] = char(PROTO_PROG_MULTI);
            frame[1] = char(n);
            std::memcpy(frame + 2, bytes.constData() + offset, size_t(n));
            frame[2 + n] = char(PROTO_EOC);
            bool sent = _write(frame, n + 3);
            if (sent) {
                m_port.flush();
                sent = _getCommandResponse(scaled(kReplyTimeoutMs));
            }
            if (!sent) {
                m_errorString = tr("Flash failed: %1 at address 0x%2").arg(m_errorString, hex8(address));
                return false;
            }
            bytesSent += n;
            emit updateProgress(bytesSent, total);
        }
    }
    return true;
}

// Restarts a synced board with the boot command and any other with the text command ATZ. No reply
// is read in either case, so true means the command was sent, not that the board came back.
bool FirmBootloaderHlpr::reboot()
{
    bool ok = false;
    if (m_inBootloaderMode) {
        qDebug() << "reboot";
        const char boot = char(PROTO_BOOT);
        const char eoc = char(PROTO_EOC);
        ok = _write(&boot, 1) && _write(&eoc, 1);
    } else {
        qDebug() << "reboot ATZ";
        _discardPending();
        ok = _write("ATZ\r\n");
    }
    if (ok)
        m_port.flush();
    // The caller closes the port next; what is still queued must reach the board first.
    if (ok && m_port.bytesToWrite() > 0)
        m_port.waitForBytesWritten(scaled(kReplyTimeoutMs));
    // Holds the caller for 1 s at scale 1.0, so that the board has begun to restart before the
    // port is used again.
    if (ok)
        QThread::msleep(ulong(scaled(kRebootPauseMs)));
    return ok;
}
