/*
 * Answers MAVLink FTP requests from files and directories held in memory, so a client can be run
 * against it with replies lost, delayed or altered on demand. A frame enters through the handler,
 * is unpacked into a packet, recorded, offered to the hook and then dispatched by opcode. Single
 * answers go through reply(), which remembers the last one for repeated requests, then through
 * sendReply(), which applies the faults, and sendReplyNow(), which puts the packet on the link.
 * Burst packets skip the remembering step. Sessions hold only a path and a direction, so content
 * is looked up afresh for each read or write.
 */
#include "fakeftpserver.h"

#include <QTimer>

#include <algorithm>
#include <cstring>

// Packets are copied to and from the wire with memcpy, so the struct must have no gaps: 12 header
// bytes plus 239 of data make 251.
static_assert(sizeof(FakeFtpServer::Packet) == 251, "FTP payload layout");

namespace {

constexpr int kDataSize = 239;
// Also keeps offset plus size well inside an int when a write computes its end.
constexpr uint32_t kMaxFileSize = 64u * 1024 * 1024;

} // namespace

QString FakeFtpServer::Packet::path() const
{
    // The size byte can say up to 255, so it is clamped to the array. The text ends at the first
    // zero byte or at the size, so paths with and without a terminator both work.
    const int n = size > kDataSize ? kDataSize : size;
    const void* zero = std::memchr(data, 0, size_t(n));
    const int len = zero ? int(static_cast<const uint8_t*>(zero) - data) : n;
    return QString::fromLatin1(reinterpret_cast<const char*>(data), len);
}

FakeFtpServer::FakeFtpServer(FakeVehicle* vehicle, QObject* parent)
    : QObject(parent)
    , m_vehicle(vehicle)
{
    qRegisterMetaType<FakeFtpServer::Packet>("FakeFtpServer::Packet");
    // The root must be present from the start, or parent checks and listings at the top level
    // would fail.
    m_dirs.insert(QString());
    m_handlerId = m_vehicle->addHandler(MAVLINK_MSG_ID_FILE_TRANSFER_PROTOCOL, [this](const FakeVehicle::Frame& f) {
        onFrame(f);
        return true;
    });
}

FakeFtpServer::~FakeFtpServer()
{
    // The pointer is null if the vehicle was destroyed first, and then there is no handler left to
    // remove.
    if (m_vehicle)
        m_vehicle->removeHandler(m_handlerId);
}

// ---------------------------------------------------------------- file system

QString FakeFtpServer::clean(const QString& path)
{
    // Gives each path one spelling to serve as a key: "/log/a/" becomes "log/a" and "/" becomes
    // the root "". Doubled slashes inside a path stay.
    QString p = path;
    while (p.startsWith(QLatin1Char('/')))
        p.remove(0, 1);
    while (p.endsWith(QLatin1Char('/')))
        p.chop(1);
    return p;
}

QString FakeFtpServer::parentOf(const QString& path)
{
    // "log/a" gives "log"; "log" gives the root, and so does the root itself.
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : path.left(slash);
}

void FakeFtpServer::addDirectory(const QString& path)
{
    QString p = clean(path);
    // Adding "a/b/c" inserts "a/b/c", "a/b" and "a", and stops at the root, which is already in
    // the set.
    while (!p.isEmpty()) {
        m_dirs.insert(p);
        p = parentOf(p);
    }
}

void FakeFtpServer::setFile(const QString& path, const QByteArray& data)
{
    const QString p = clean(path);
    addDirectory(parentOf(p));
    m_files.insert(p, data);
}

void FakeFtpServer::removeAll()
{
    m_dirs.clear();
    // Clearing took the root away too, so it is put back.
    m_dirs.insert(QString());
    m_files.clear();
    m_protected.clear();
    m_sessions.clear();
}

void FakeFtpServer::setWriteProtected(const QString& path, bool on)
{
    if (on)
        m_protected.insert(clean(path));
    else
        m_protected.remove(clean(path));
}

// ---------------------------------------------------------------- replies

FakeFtpServer::Packet FakeFtpServer::replyTo(const Packet& request, uint8_t opcode)
{
    Packet r;
    // The answer carries the request's number plus one, wrapping from 65535 to 0.
    r.seq = uint16_t(request.seq + 1);
    r.session = request.session;
    r.opcode = opcode;
    r.reqOpcode = request.opcode;
    r.offset = request.offset;
    return r;
}

FakeFtpServer::Packet FakeFtpServer::nakTo(const Packet& request, uint8_t error)
{
    Packet r = replyTo(request, Nak);
    r.size = 1;
    r.data[0] = error;
    return r;
}

void FakeFtpServer::setData(Packet& p, const QByteArray& bytes)
{
    const int n = std::min(int(bytes.size()), kDataSize);
    // Clears the whole array so that a shorter payload leaves no bytes of an earlier one behind
    // it.
    std::memset(p.data, 0, sizeof p.data);
    std::memcpy(p.data, bytes.constData(), size_t(n));
    p.size = uint8_t(n);
}

void FakeFtpServer::sendReplyNow(const Packet& reply)
{
    mavlink_file_transfer_protocol_t record;
    std::memset(&record, 0, sizeof record);
    record.target_network = 0;
    record.target_system = 255;
    record.target_component = 190;
    std::memcpy(record.payload, &reply, sizeof reply);
    ++m_sentReplies;
    m_vehicle->send(MAVLINK_MSG_ID_FILE_TRANSFER_PROTOCOL, record);
}

void FakeFtpServer::sendReply(Packet reply)
{
    bool drop = false;
    // The faults are tried in order and the first that applies ends the chain. A reply dropped
    // here does not advance the counter of the next branch, and the filter sees only replies that
    // both have let through. With m_dropEvery at 3, the 3rd, 6th and 9th counted replies are lost.
    if (m_dropNext > 0) {
        --m_dropNext;
        drop = true;
    } else if (m_dropEvery > 0 && ++m_replyCounter % m_dropEvery == 0) {
        drop = true;
    } else if (m_filter && !m_filter(reply)) {
        drop = true;
    }
    if (drop) {
        ++m_droppedReplies;
        return;
    }
    // The timer is tied to this object, so a reply still waiting is discarded when the server is
    // destroyed. It counts as sent only once the delay is over.
    if (m_delayMs > 0)
        QTimer::singleShot(m_delayMs, this, [this, reply] { sendReplyNow(reply); });
    else
        sendReplyNow(reply);
}

void FakeFtpServer::reply(const Packet& request, Packet r)
{
    // Stored before the faults are applied, so a reply that gets dropped can still answer the
    // client's retry, and changes made by the filter are not kept.
    m_haveLast = true;
    m_lastSeq = request.seq;
    m_lastOpcode = request.opcode;
    m_lastReply = r;
    sendReply(r);
}

// ---------------------------------------------------------------- requests

QList<FakeFtpServer::Packet> FakeFtpServer::requestsOf(uint8_t opcode) const
{
    QList<Packet> out;
    for (const Packet& p : m_requests) {
        if (p.opcode == opcode)
            out.append(p);
    }
    return out;
}

int FakeFtpServer::requestCount(uint8_t opcode) const
{
    int n = 0;
    for (const Packet& p : m_requests)
        n += p.opcode == opcode ? 1 : 0;
    return n;
}

void FakeFtpServer::clearRecords()
{
    m_requests.clear();
    m_sentReplies = 0;
    m_droppedReplies = 0;
}

void FakeFtpServer::onFrame(const FakeVehicle::Frame& f)
{
    // Bytes a MAVLink 2 frame leaves out are zero.
    uint8_t raw[MAVLINK_MSG_ID_FILE_TRANSFER_PROTOCOL_LEN] = {};
    std::memcpy(raw, _MAV_PAYLOAD(&f.msg), std::min<size_t>(f.msg.len, sizeof raw));
    Packet request;
    // The three target bytes come before the FTP payload.
    std::memcpy(&request, raw + 3, sizeof request);
    if (m_recording)
        m_requests.append(request);
    // Recording and the signal come before the hook and the answering switch, so a silent server
    // still shows what was asked, and a hook can reply even when answering is off.
    emit requestReceived(request);
    if (m_hook && m_hook(request))
        return;
    if (!m_answering)
        return;
    handle(request);
}

FakeFtpServer::Session* FakeFtpServer::sessionFor(const Packet& request)
{
    // The pointer leads into the hash, so use it before a session is added or removed.
    auto it = m_sessions.find(request.session);
    return it == m_sessions.end() ? nullptr : &it.value();
}

int FakeFtpServer::openSession(const QString& path, bool write)
{
    if (m_sessions.size() >= m_maxSessions)
        return -1;
    // Ids start at 1 so that a client which ignores the returned session is caught.
    while (m_nextSession == 0 || m_sessions.contains(m_nextSession))
        ++m_nextSession;
    // Ids move on rather than being reused at once, so a request with a recently closed id gets
    // InvalidSession. After 255 the counter wraps to 0, which the loop above skips.
    const uint8_t id = m_nextSession++;
    m_sessions.insert(id, Session{path, write});
    return id;
}

void FakeFtpServer::handle(const Packet& request)
{
    // Without this, a retried open whose reply was lost would take a second session. Bursts are
    // left out because their data packets are never stored, so a repeated burst runs again.
    if (m_repeatLast && m_haveLast && request.seq == m_lastSeq && request.opcode == m_lastOpcode
        && request.opcode != BurstReadFile) {
        sendReply(m_lastReply);
        return;
    }

    switch (request.opcode) {
    case TerminateSession:
        // An unknown session is acknowledged as well, so closing twice does no harm.
        m_sessions.remove(request.session);
        reply(request, replyTo(request, Ack));
        break;
    case ResetSessions:
        m_sessions.clear();
        reply(request, replyTo(request, Ack));
        break;
    case ListDirectory:
        listDirectory(request);
        break;
    case OpenFileRO: {
        const QString path = clean(request.path());
        if (!m_files.contains(path)) {
            reply(request, nakTo(request, FileNotFound));
            break;
        }
        const int id = openSession(path, false);
        if (id < 0) {
            reply(request, nakTo(request, NoSessionsAvailable));
            break;
        }
        Packet r = replyTo(request, Ack);
        r.session = uint8_t(id);
        // The acknowledgement of an open carries the file size as four bytes of data.
        const uint32_t size = uint32_t(m_files.value(path).size());
        r.size = 4;
        std::memcpy(r.data, &size, 4);
        reply(request, r);
        break;
    }
    case ReadFile: {
        Session* s = sessionFor(request);
        if (!s || s->write) {
            reply(request, nakTo(request, InvalidSession));
            break;
        }
        const QByteArray& content = m_files[s->path];
        // An offset equal to the size is already the end, so an empty file answers EndOfFile at 0.
        // A 500-byte file read in full packets gives 239, 239 and 22 bytes, then EndOfFile at
        // offset 500.
        if (request.offset >= uint32_t(content.size())) {
            reply(request, nakTo(request, EndOfFile));
            break;
        }
        // A size of 0, or one above the packet's capacity, asks for a full packet.
        const int want = request.size == 0 || request.size > kDataSize ? kDataSize : request.size;
        Packet r = replyTo(request, Ack);
        setData(r, content.mid(int(request.offset), want));
        reply(request, r);
        break;
    }
    case BurstReadFile:
        burstRead(request);
        break;
    case CreateFile: {
        const QString path = clean(request.path());
        // The parent folder must exist already; unlike setFile(), a request does not create it.
        if (path.isEmpty() || !m_dirs.contains(parentOf(path)) || m_dirs.contains(path)) {
            reply(request, nakTo(request, FailErrno));
            break;
        }
        if (m_protected.contains(path)) {
            reply(request, nakTo(request, FileProtected));
            break;
        }
        if (m_files.contains(path) && !m_overwrite) {
            reply(request, nakTo(request, FileExists));
            break;
        }
        const int id = openSession(path, true);
        if (id < 0) {
            reply(request, nakTo(request, NoSessionsAvailable));
            break;
        }
        // Emptied only after a session was obtained, so a refusal for lack of sessions leaves the
        // old content intact.
        m_files.insert(path, QByteArray());
        Packet r = replyTo(request, Ack);
        r.session = uint8_t(id);
        reply(request, r);
        break;
    }
    case WriteFile: {
        Session* s = sessionFor(request);
        if (!s || !s->write) {
            reply(request, nakTo(request, InvalidSession));
            break;
        }
        // The size byte can exceed the data array, and the copy below would then read past it.
        if (request.size > kDataSize) {
            reply(request, nakTo(request, InvalidDataSize));
            break;
        }
        // Files here live in memory: a write far beyond any test's file is refused, not allocated.
        if (request.offset > kMaxFileSize) {
            reply(request, nakTo(request, Fail));
            break;
        }
        QByteArray& content = m_files[s->path];
        const int end = int(request.offset) + request.size;
        // Grows the file but never shortens it: 61 bytes written at offset 239 need a size of 300,
        // while a write inside the file replaces bytes in place.
        if (content.size() < end)
            content.resize(end);
        std::memcpy(content.data() + request.offset, request.data, request.size);
        reply(request, replyTo(request, Ack));
        break;
    }
    case CreateDirectory: {
        const QString path = clean(request.path());
        // The root is in the set, so asking to create it answers FileExists.
        if (m_dirs.contains(path) || m_files.contains(path)) {
            reply(request, nakTo(request, FileExists));
            break;
        }
        if (path.isEmpty() || !m_dirs.contains(parentOf(path))) {
            reply(request, nakTo(request, FailErrno));
            break;
        }
        m_dirs.insert(path);
        reply(request, replyTo(request, Ack));
        break;
    }
    default:
        // Opcodes without a case, such as RemoveFile and OpenFileWO, end here.
        reply(request, nakTo(request, UnknownCommand));
        break;
    }
}

void FakeFtpServer::listDirectory(const Packet& request)
{
    const QString dir = clean(request.path());
    if (!m_dirs.contains(dir)) {
        reply(request, nakTo(request, FileNotFound));
        return;
    }
    // Entries in a stable order: folders, then files, each by name.
    const QString prefix = dir.isEmpty() ? QString() : dir + QLatin1Char('/');
    QStringList dirs;
    QStringList files;
    for (const QString& d : m_dirs) {
        if (!d.isEmpty() && parentOf(d) == dir)
            dirs.append(QStringLiteral("D") + d.mid(prefix.size()));
    }
    for (auto it = m_files.cbegin(); it != m_files.cend(); ++it) {
        if (parentOf(it.key()) == dir)
            files.append(QStringLiteral("F%1\t%2").arg(it.key().mid(prefix.size())).arg(it.value().size()));
    }
    // A QSet has no defined order, so folders need sorting; the files come from a QMap, already
    // ordered by key.
    dirs.sort();
    QStringList entries = dirs + files;
    // The offset of a listing counts entries, not bytes. The client goes on by adding the number
    // of entries it received until EndOfFile, which an empty folder gives at once.
    if (request.offset >= uint32_t(entries.size())) {
        reply(request, nakTo(request, EndOfFile));
        return;
    }
    QByteArray data;
    for (int i = int(request.offset); i < entries.size(); ++i) {
        const QByteArray e = entries.at(i).toLatin1() + '\0';
        // Entries are sent whole: one that does not fit waits for the next request.
        if (data.size() + e.size() > kDataSize)
            break;
        data += e;
    }
    Packet r = replyTo(request, Ack);
    setData(r, data);
    reply(request, r);
}

void FakeFtpServer::burstRead(const Packet& request)
{
    Session* s = sessionFor(request);
    if (!s || s->write) {
        reply(request, nakTo(request, InvalidSession));
        return;
    }
    const QByteArray& content = m_files[s->path];
    uint32_t offset = request.offset;
    // Each packet of a burst carries the next sequence number.
    uint16_t seq = uint16_t(request.seq + 1);
    for (int i = 0; i < m_burstLength; ++i) {
        Packet r;
        r.seq = seq++;
        r.session = request.session;
        r.reqOpcode = BurstReadFile;
        r.offset = offset;
        // A 500-byte file requested from offset 0 with sequence number 10 gives data packets 11,
        // 12 and 13 at offsets 0, 239 and 478, then this NAK as 14, which ends the burst early.
        if (offset >= uint32_t(content.size())) {
            r.opcode = Nak;
            r.size = 1;
            r.data[0] = EndOfFile;
            r.burstComplete = 1;
            sendReply(r);
            return;
        }
        r.opcode = Ack;
        setData(r, content.mid(int(offset), kDataSize));
        offset += r.size;
        // Reached when the limit comes before the end of the file: 50 packets carry 11950 bytes,
        // and the client must ask again from the next offset.
        r.burstComplete = (i == m_burstLength - 1) ? 1 : 0;
        // Each packet passes the faults by itself, so single packets can go missing from the
        // middle of a burst.
        sendReply(r);
    }
}
