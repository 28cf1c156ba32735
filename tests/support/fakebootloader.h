#ifndef FAKEBOOTLOADER_H
#define FAKEBOOTLOADER_H

#include "ptypair.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QString>

#include <atomic>
#include <chrono>
#include <thread>

// The board's side of the serial bootloader on a pseudo-terminal, served by a thread of its own
// so that the station's blocking calls can run on any thread. It keeps a flash image, records every
// command it receives and refuses malformed frames, so a test checks the station's framing.
class FakeBootloader
{
public:
    static constexpr quint8 INSYNC = 0x12, EOC = 0x20, OK = 0x10, FAILED = 0x11, INVALID = 0x13;
    static constexpr quint8 GET_SYNC = 0x21, GET_DEVICE = 0x22, CHIP_ERASE = 0x23, LOAD_ADDRESS = 0x24,
                            PROG_MULTI = 0x27, BOOT = 0x30;
    // A text line ("AT&UPDATE", "ATZ") is recorded with this code and the line in `text`.
    static constexpr quint8 TEXT = 'A';

    struct Command
    {
        quint8 code = 0;
        QByteArray args; // the bytes between the command byte and EOC
        bool wellFormed = true;
        QByteArray text;
    };

    FakeBootloader();
    ~FakeBootloader();
    FakeBootloader(const FakeBootloader &) = delete;
    FakeBootloader &operator=(const FakeBootloader &) = delete;

    // Opens the pty and starts serving; false with errorString() when the pty cannot be made.
    bool start();
    void stop();
    QString portPath() const { return m_pty.slavePath(); }
    QString errorString() const { return m_pty.errorString(); }

    // What GET_DEVICE reports.
    void setDevice(quint32 bootloaderRevision, quint32 boardId, quint32 flashSize);
    void setEraseDurationMs(int ms);
    // A SiK radio: its firmware takes only AT lines until "AT&UPDATE\r\n", which it echoes (unless
    // echoUpdate is false: a radio that never answers) before entering its bootloader.
    void setRadio(bool radio, bool echoUpdate = true);
    // Faults: no reply at all; this status for every reply to `command`; this first byte instead of
    // INSYNC; these bytes once before the next reply; the PROG_MULTI number `block` (from 0) fails.
    void setSilent(bool silent);
    void setStatusFor(quint8 command, quint8 status);
    void setSyncByte(quint8 byte);
    void setNoiseBeforeNextReply(const QByteArray &noise);
    void setFailAtBlock(int block, quint8 status = FAILED);
    // Delays every byte by its time on a 115200 baud line (8N1: 10 bits a byte), both ways.
    void setPaced(bool paced);
    // Bytes that reach the station now, unasked.
    void sendNow(const QByteArray &bytes);

    QList<Command> commands() const;
    QList<quint8> codes() const;
    int count(quint8 code) const;
    int malformedCount() const;
    // Sizes of the PROG_MULTI frames received, in order.
    QList<int> progSizes() const;
    // The image written since the last erase, from address 0 (unwritten gaps read 0xFF).
    QByteArray flash() const;
    bool inBootloader() const;
    void clearRecord();

private:
    void run();
    void process(QByteArray &in);
    bool processRadioLine(QByteArray &in);
    void reply(const QByteArray &bytes);
    void replyStatus(quint8 command, quint8 status = OK);
    void record(const Command &c);
    // With pacing: when the bytes read so far have all crossed the line.
    std::chrono::steady_clock::time_point m_inboundDone{};

    PtyPair m_pty;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};

    mutable QMutex m_mutex;
    quint32 m_revision = 5, m_boardId = 9, m_flashSize = 0x200000;
    int m_eraseMs = 0;
    bool m_radio = false, m_echoUpdate = true, m_inBootloader = true;
    bool m_silent = false;
    QMap<quint8, quint8> m_statusFor;
    int m_syncByte = INSYNC;
    QByteArray m_noise;
    int m_failBlock = -1;
    quint8 m_failStatus = FAILED;
    bool m_paced = false;
    int m_blocksSeen = 0;
    quint32 m_address = 0;
    QByteArray m_flash;
    QList<Command> m_commands;
};

#endif // FAKEBOOTLOADER_H
