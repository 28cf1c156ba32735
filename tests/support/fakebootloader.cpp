/*
 * Plays a flash bootloader, and optionally a radio that must first be switched into it, behind a
 * pseudo-terminal. start() opens the terminal and launches a thread in which run() collects bytes,
 * process() cuts them into frames, records them and carries them out, and reply() sends the
 * answers. Tests set the behaviour and read the results from their own thread, so the shared state
 * is guarded by m_mutex, which is released before the thread sleeps or writes.
 */
#include "fakebootloader.h"

#include <QMutexLocker>

#include <chrono>
#include <poll.h>

namespace {
// Line time of one byte, about 86.8 microseconds, so a frame of 67 bytes takes about 5.8 ms in
// lineTime().
constexpr double kByteSeconds = 10.0 / 115200.0;
}

FakeBootloader::FakeBootloader() = default;

FakeBootloader::~FakeBootloader()
{
    stop();
}

bool FakeBootloader::start()
{
    stop();
    if (!m_pty.open())
        return false;
    m_stop = false;
    m_thread = std::thread([this] { run(); });
    return true;
}

void FakeBootloader::stop()
{
    // The thread must have ended before the terminal is closed, because it polls and reads that
    // descriptor. Without a running thread the join is skipped, so start() can call this first.
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
    m_pty.close();
}

void FakeBootloader::setDevice(quint32 bootloaderRevision, quint32 boardId, quint32 flashSize)
{
    QMutexLocker lock(&m_mutex);
    m_revision = bootloaderRevision;
    m_boardId = boardId;
    m_flashSize = flashSize;
}

void FakeBootloader::setEraseDurationMs(int ms)
{
    QMutexLocker lock(&m_mutex);
    m_eraseMs = ms;
}

void FakeBootloader::setRadio(bool radio, bool echoUpdate)
{
    QMutexLocker lock(&m_mutex);
    m_radio = radio;
    m_echoUpdate = echoUpdate;
    m_inBootloader = !radio;
}

void FakeBootloader::setSilent(bool silent)
{
    QMutexLocker lock(&m_mutex);
    m_silent = silent;
}

void FakeBootloader::setStatusFor(quint8 command, quint8 status)
{
    QMutexLocker lock(&m_mutex);
    // Replaces only the status in the answer: a PROG_MULTI given an error here still writes its
    // data to m_flash.
    m_statusFor.insert(command, status);
}

void FakeBootloader::setSyncByte(quint8 byte)
{
    QMutexLocker lock(&m_mutex);
    m_syncByte = byte;
}

void FakeBootloader::setNoiseBeforeNextReply(const QByteArray &noise)
{
    QMutexLocker lock(&m_mutex);
    m_noise = noise;
}

void FakeBootloader::setFailAtBlock(int block, quint8 status)
{
    QMutexLocker lock(&m_mutex);
    m_failBlock = block;
    m_failStatus = status;
}

void FakeBootloader::setPaced(bool paced)
{
    QMutexLocker lock(&m_mutex);
    m_paced = paced;
}

void FakeBootloader::sendNow(const QByteArray &bytes)
{
    m_pty.write(bytes.constData(), bytes.size());
}

QList<FakeBootloader::Command> FakeBootloader::commands() const
{
    QMutexLocker lock(&m_mutex);
    return m_commands;
}

QList<quint8> FakeBootloader::codes() const
{
    QMutexLocker lock(&m_mutex);
    QList<quint8> result;
    for (const Command &c : m_commands)
        result.append(c.code);
    return result;
}

int FakeBootloader::count(quint8 code) const
{
    QMutexLocker lock(&m_mutex);
    int n = 0;
    for (const Command &c : m_commands)
        n += c.code == code ? 1 : 0;
    return n;
}

int FakeBootloader::malformedCount() const
{
    QMutexLocker lock(&m_mutex);
    int n = 0;
    for (const Command &c : m_commands)
        n += c.wellFormed ? 0 : 1;
    return n;
}

QList<int> FakeBootloader::progSizes() const
{
    QMutexLocker lock(&m_mutex);
    QList<int> sizes;
    for (const Command &c : m_commands) {
        // args holds the count byte and then the data, so 65 bytes of args mean a block of 64.
        if (c.code == PROG_MULTI && c.wellFormed)
            sizes.append(c.args.size() - 1);
    }
    return sizes;
}

QByteArray FakeBootloader::flash() const
{
    QMutexLocker lock(&m_mutex);
    return m_flash;
}

bool FakeBootloader::inBootloader() const
{
    QMutexLocker lock(&m_mutex);
    return m_inBootloader;
}

void FakeBootloader::clearRecord()
{
    QMutexLocker lock(&m_mutex);
    m_commands.clear();
}

// The caller must already hold m_mutex, as m_commands is also read from the test's thread.
void FakeBootloader::record(const Command &c)
{
    m_commands.append(c);
}

namespace {
std::chrono::steady_clock::duration lineTime(int bytes)
{
    return std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(bytes * kByteSeconds));
}
} // namespace

void FakeBootloader::reply(const QByteArray &bytes)
{
    QByteArray out;
    bool paced;
    {
        QMutexLocker lock(&m_mutex);
        // Silence drops the answer but keeps the noise for the next one that is sent.
        if (m_silent)
            return;
        out = m_noise + bytes;
        m_noise.clear();
        paced = m_paced;
    }
    if (paced) {
        // The answer starts once the command has crossed the line and takes its own line time;
        // one sleep to an absolute deadline, so that wake-up delays do not add up.
        const auto start = std::max(m_inboundDone, std::chrono::steady_clock::now());
        std::this_thread::sleep_until(start + lineTime(out.size()));
    }
    qint64 done = 0;
    // A write may take only part of the bytes or none; checking m_stop lets stop() finish even
    // when nobody reads the other end.
    while (done < out.size() && !m_stop) {
        const qint64 n = m_pty.write(out.constData() + done, out.size() - done);
        if (n > 0)
            done += n;
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void FakeBootloader::replyStatus(quint8 command, quint8 status)
{
    QByteArray bytes;
    {
        // The lock ends with this block because reply() takes it again.
        QMutexLocker lock(&m_mutex);
        if (m_statusFor.contains(command))
            status = m_statusFor.value(command);
        bytes.append(char(m_syncByte));
    }
    bytes.append(char(status));
    reply(bytes);
}

void FakeBootloader::run()
{
    QByteArray in;
    char buffer[4096];
    while (!m_stop) {
        pollfd pfd{m_pty.masterFd(), POLLIN, 0};
        // The 10 ms limit lets the loop notice m_stop while the line is idle.
        if (::poll(&pfd, 1, 10) <= 0)
            continue;
        const qint64 n = m_pty.read(buffer, sizeof(buffer));
        if (n <= 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            continue;
        }
        bool paced;
        {
            QMutexLocker lock(&m_mutex);
            paced = m_paced;
        }
        // Bytes that arrive while earlier ones are still crossing queue behind them, so the line
        // time is added to the previous end or to now, whichever is later.
        if (paced)
            m_inboundDone = std::max(m_inboundDone, std::chrono::steady_clock::now()) + lineTime(int(n));
        in.append(buffer, int(n));
        process(in);
    }
}

// Takes one line ending in CR LF off the front of `in`, or leaves `in` alone and returns false.
// For "AT&UPDATE" the end is at 9, so 11 bytes are removed.
bool FakeBootloader::processRadioLine(QByteArray &in)
{
    const int end = in.indexOf("\r\n");
    if (end < 0)
        return false;
    Command c;
    c.code = TEXT;
    c.text = in.left(end);
    in.remove(0, end + 2);
    bool echo = false;
    {
        QMutexLocker lock(&m_mutex);
        record(c);
        // Once the mode has switched, a repeated request is recorded but not echoed.
        if (c.text == "AT&UPDATE" && m_radio && !m_inBootloader) {
            m_inBootloader = true;
            echo = m_echoUpdate;
        }
    }
    if (echo)
        reply("AT&UPDATE\r\n");
    return true;
}

void FakeBootloader::process(QByteArray &in)
{
    while (!in.isEmpty() && !m_stop) {
        bool inBootloader;
        {
            QMutexLocker lock(&m_mutex);
            inBootloader = m_inBootloader;
        }
        const quint8 code = quint8(in.at(0));
        if (code == TEXT) {
            // A text line, in either mode; an unfinished one waits for its end.
            if (!processRadioLine(in)) {
                // Drops junk that merely starts with the TEXT byte, which would otherwise hold
                // back the frames behind it.
                if (in.size() > 64)
                    in.clear();
                return;
            }
            continue;
        }
        if (!inBootloader) {
            // The radio's own firmware sends anything else over the air.
            in.remove(0, 1);
            continue;
        }

        // Length of the whole frame, from the code to the closing EOC.
        int length = 0;
        switch (code) {
        case GET_SYNC:
        case CHIP_ERASE:
        case BOOT:
            length = 2;
            break;
        case GET_DEVICE:
            length = 3;
            break;
        case LOAD_ADDRESS:
            length = 4;
            break;
        case PROG_MULTI:
            if (in.size() < 2)
                return;
            // Code, count, data and EOC: a count of 64 gives 67 bytes.
            length = quint8(in.at(1)) + 3;
            break;
        default:
            length = 1;
            break;
        }
        // The start of an unfinished frame stays in `in` until run() has read more.
        if (in.size() < length)
            return;

        Command c;
        c.code = code;
        c.args = in.mid(1, length - 2);
        const bool knownCode = code == GET_SYNC || code == CHIP_ERASE || code == BOOT || code == GET_DEVICE
                               || code == LOAD_ADDRESS || code == PROG_MULTI;
        c.wellFormed = knownCode && quint8(in.at(length - 1)) == EOC;
        if (code == PROG_MULTI) {
            const int n = quint8(in.at(1));
            c.wellFormed = c.wellFormed && n >= 1 && n <= 64;
        }
        if (!c.wellFormed) {
            // Refused; what follows cannot be trusted to be on a frame boundary.
            if (!knownCode)
                c.args = in.left(1);
            {
                QMutexLocker lock(&m_mutex);
                record(c);
            }
            in.clear();
            replyStatus(code, INVALID);
            return;
        }
        in.remove(0, length);

        int eraseMs = 0;
        QByteArray value;
        quint8 status = OK;
        {
            QMutexLocker lock(&m_mutex);
            record(c);
            switch (code) {
            case GET_DEVICE: {
                const quint8 param = quint8(c.args.at(0));
                quint32 v = 0;
                if (param == 1)
                    v = m_revision;
                else if (param == 2)
                    v = m_boardId;
                else if (param == 4)
                    v = m_flashSize;
                else
                    status = INVALID;
                if (status == OK) {
                    // Lowest byte first: 0x1234 goes out as 34 12 00 00.
                    for (int i = 0; i < 4; ++i)
                        value.append(char((v >> (8 * i)) & 0xFF));
                }
                break;
            }
            case CHIP_ERASE:
                // The contents are erased at once and the delay comes later, without the lock, so
                // flash() can already return empty data while the answer is pending.
                eraseMs = m_eraseMs;
                m_flash.clear();
                m_address = 0;
                m_blocksSeen = 0;
                break;
            case LOAD_ADDRESS:
                // Low byte first: arguments 00 01 give address 256.
                m_address = quint32(quint8(c.args.at(0))) | (quint32(quint8(c.args.at(1))) << 8);
                break;
            case PROG_MULTI: {
                const QByteArray data = c.args.mid(1);
                // Counts from 0 since the last CHIP_ERASE. A failed block counts too, so when it
                // is sent again it gets the next number and does not hit m_failBlock twice.
                const int block = m_blocksSeen++;
                if (block == m_failBlock) {
                    status = m_failStatus;
                } else if (m_flashSize > 0 && m_address + quint32(data.size()) > m_flashSize) {
                    status = FAILED;
                } else {
                    // Gaps are filled with 0xFF: with 64 bytes stored, address 128 and 32 bytes of
                    // data, end is 160, so 96 filler bytes are added and the last 32 are
                    // overwritten.
                    const int end = int(m_address) + data.size();
                    if (m_flash.size() < end)
                        m_flash.append(QByteArray(end - m_flash.size(), char(0xFF)));
                    m_flash.replace(int(m_address), data.size(), data);
                    m_address += quint32(data.size());
                }
                break;
            }
            default:
                break;
            }
        }
        // BOOT is recorded but leaves m_inBootloader as it is, so later frames are still handled.
        if (code == BOOT)
            continue; // no reply
        if (eraseMs > 0) {
            const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(eraseMs);
            // Short sleeps let stop() break off a long erase.
            while (!m_stop && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        if (!value.isEmpty()) {
            // The value goes out with the status reply below, as one answer.
            QByteArray bytes = value;
            // An override changes the status alone; the four value bytes are still sent ahead of
            // it.
            quint8 st = status;
            {
                QMutexLocker lock(&m_mutex);
                if (m_statusFor.contains(code))
                    st = m_statusFor.value(code);
                bytes.append(char(m_syncByte));
            }
            bytes.append(char(st));
            reply(bytes);
        } else {
            replyStatus(code, status);
        }
    }
}
