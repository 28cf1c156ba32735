#pragma once

// A MAVLink FTP server for the fake vehicle: files and directories in memory, read and write
// sessions, ACK and NAK replies with the protocol's error codes, burst reads, and faults on demand
// (replies dropped, delayed, filtered or not sent at all). It plugs into a FakeVehicle through
// addHandler and answers every FILE_TRANSFER_PROTOCOL frame the vehicle receives.
//
// The packet layout here is written independently of the station's client, so a layout fault on
// either side shows up as a failing exchange.

#include "fakevehicle.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>

class FakeFtpServer : public QObject
{
    Q_OBJECT
public:
    // The 251-byte FTP payload (after the three target bytes), little-endian.
    struct __attribute__((packed)) Packet
    {
        uint16_t seq = 0;
        uint8_t session = 0;
        uint8_t opcode = 0;
        uint8_t size = 0;
        uint8_t reqOpcode = 0;
        uint8_t burstComplete = 0;
        uint8_t padding = 0;
        uint32_t offset = 0;
        uint8_t data[239] = {};

        QByteArray payload() const { return QByteArray(reinterpret_cast<const char*>(data), size > 239 ? 239 : size); }
        QString path() const;   // data as 8-bit text up to size
        uint8_t errorCode() const { return data[0]; }
    };

    enum Op : uint8_t {
        None = 0, TerminateSession = 1, ResetSessions = 2, ListDirectory = 3, OpenFileRO = 4,
        ReadFile = 5, CreateFile = 6, WriteFile = 7, RemoveFile = 8, CreateDirectory = 9,
        RemoveDirectory = 10, OpenFileWO = 11, BurstReadFile = 15, Ack = 128, Nak = 129
    };
    enum Error : uint8_t {
        NoError = 0, Fail = 1, FailErrno = 2, InvalidDataSize = 3, InvalidSession = 4,
        NoSessionsAvailable = 5, EndOfFile = 6, UnknownCommand = 7, FileExists = 8, FileProtected = 9,
        FileNotFound = 10
    };

    // Sees each reply about to leave and may change it; return false to drop it.
    using ReplyFilter = std::function<bool(Packet& reply)>;
    // Sees every request first; return true when it answered (or chose to ignore) the request itself.
    using RequestHook = std::function<bool(const Packet& request)>;

    explicit FakeFtpServer(FakeVehicle* vehicle, QObject* parent = nullptr);
    ~FakeFtpServer() override;

    // --- file system ("/" separated, no leading slash; "" is the root) ---
    void addDirectory(const QString& path);                    // parents too
    void setFile(const QString& path, const QByteArray& data); // parent folders too
    void removeAll();
    bool hasDirectory(const QString& path) const { return m_dirs.contains(clean(path)); }
    bool hasFile(const QString& path) const { return m_files.contains(clean(path)); }
    QByteArray file(const QString& path) const { return m_files.value(clean(path)); }
    QStringList fileNames() const { return m_files.keys(); }
    void setWriteProtected(const QString& path, bool on);
    // Off: creating a file that exists is refused with FileExists instead of truncating it.
    void setOverwriteOnCreate(bool on) { m_overwrite = on; }
    void setMaxSessions(int n) { m_maxSessions = n; }
    int openSessions() const { return int(m_sessions.size()); }
    // Data packets per burst (the last one carries burst_complete).
    void setBurstLength(int packets) { m_burstLength = packets < 1 ? 1 : packets; }

    // --- faults ---
    void setAnswering(bool on) { m_answering = on; }          // off: requests recorded, no reply
    void dropNextReplies(int n) { m_dropNext = n; }
    void setDropEvery(int n) { m_dropEvery = n; m_replyCounter = 0; }  // every n-th reply lost (0: none)
    void setReplyFilter(ReplyFilter filter) { m_filter = std::move(filter); }
    void setReplyDelay(int ms) { m_delayMs = ms; }
    void setRequestHook(RequestHook hook) { m_hook = std::move(hook); }
    // Answers a repeated request (same sequence number and opcode) with the stored reply instead
    // of running it again, as autopilots do. On by default.
    void setRepeatLastReply(bool on) { m_repeatLast = on; }

    // --- building and sending replies by hand (from a request hook) ---
    static Packet replyTo(const Packet& request, uint8_t opcode);
    static Packet nakTo(const Packet& request, uint8_t error);
    static void setData(Packet& p, const QByteArray& bytes);   // at most 239 bytes, sets size
    // Through the fault settings (drop, filter, delay) like every built-in reply.
    void sendReply(Packet reply);
    // Straight out, no faults applied.
    void sendReplyNow(const Packet& reply);

    // --- recording ---
    void setRecording(bool on) { m_recording = on; }
    QList<Packet> requests() const { return m_requests; }
    QList<Packet> requestsOf(uint8_t opcode) const;
    int requestCount(uint8_t opcode) const;
    void clearRecords();
    int repliesSent() const { return m_sentReplies; }
    int repliesDropped() const { return m_droppedReplies; }

signals:
    void requestReceived(const FakeFtpServer::Packet& request);

private:
    struct Session
    {
        QString path;
        bool write = false;
    };

    static QString clean(const QString& path);
    static QString parentOf(const QString& path);
    void onFrame(const FakeVehicle::Frame& f);
    void handle(const Packet& request);
    void reply(const Packet& request, Packet reply);
    int openSession(const QString& path, bool write);
    void listDirectory(const Packet& request);
    void burstRead(const Packet& request);
    Session* sessionFor(const Packet& request);

    // Guarded: a test may destroy the vehicle before the server (members go before QObject children).
    QPointer<FakeVehicle> m_vehicle;
    int m_handlerId = 0;

    QSet<QString> m_dirs;
    QMap<QString, QByteArray> m_files;
    QSet<QString> m_protected;
    bool m_overwrite = true;
    QHash<uint8_t, Session> m_sessions;
    int m_maxSessions = 4;
    uint8_t m_nextSession = 1;
    int m_burstLength = 50;

    bool m_answering = true;
    int m_dropNext = 0;
    int m_dropEvery = 0;
    int m_replyCounter = 0;
    ReplyFilter m_filter;
    int m_delayMs = 0;
    RequestHook m_hook;
    bool m_repeatLast = true;
    bool m_haveLast = false;
    uint16_t m_lastSeq = 0;
    uint8_t m_lastOpcode = 0;
    Packet m_lastReply;

    bool m_recording = true;
    QList<Packet> m_requests;
    int m_sentReplies = 0;
    int m_droppedReplies = 0;
};

Q_DECLARE_METATYPE(FakeFtpServer::Packet)
