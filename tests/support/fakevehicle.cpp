/*
 * Plays a MAVLink autopilot for tests over TCP, UDP or a pseudo terminal, one at a time. Incoming
 * bytes pass through onBytes and the parser to handleFrame, which records and emits the frame,
 * offers it to the test's handlers and, if none takes it, gives a built-in reply. Outgoing
 * messages are framed in sendFinalized and leave through writeOut on the open transport. Timers
 * drive heartbeats, the parameter stream and mission upload retries, so these need a running event
 * loop. Opening a transport closes the one before it, while stored parameters and missions stay.
 */
#include "fakevehicle.h"

#include <QDeadlineTimer>
#include <QHostAddress>
#include <QSocketNotifier>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>
#include <QUdpSocket>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

namespace {

// MAV_RESULT / MAV_MISSION_RESULT values used by the built-in replies.
constexpr uint8_t kMissionAccepted = 0;
constexpr uint8_t kMissionError = 1;
// Answers both an uploaded item that is out of turn and a download request past the end of the
// stored list.
constexpr uint8_t kMissionInvalidSequence = 13;
// Ends an upload for which no expected item arrived within the timeout.
constexpr uint8_t kMissionCancelled = 15;

// The vehicle ignores requests addressed to another system, as a real autopilot does.
bool addressedTo(const mavlink_message_t& msg, uint8_t sysid)
{
    // A message that is unknown, or has no target field, counts as addressed to this vehicle.
    const mavlink_msg_entry_t* e = mavlink_get_msg_entry(msg.msgid);
    if (!e || !(e->flags & 1))  // bit 0: the message has a target_system field
        return true;
    // Reads the target at the offset given by the message table. Target 0 is a broadcast: vehicle
    // 1 accepts 0 and 1 and ignores 2.
    const uint8_t target = reinterpret_cast<const uint8_t*>(_MAV_PAYLOAD(&msg))[e->target_system_ofs];
    return target == 0 || target == sysid;
}

} // namespace

FakeVehicle::FakeVehicle(QObject* parent)
    : QObject(parent)
{
    // Lets a Frame travel through queued connections and signal spies.
    qRegisterMetaType<FakeVehicle::Frame>("FakeVehicle::Frame");
    // Starts the sequence at 0 and leaves the MAVLink 1 output flag clear.
    std::memset(&m_txStatus, 0, sizeof m_txStatus);
    // Common time base for frame stamps and for the upload retry and timeout checks.
    m_clock.start();

    m_heartbeatTimer = new QTimer(this);
    connect(m_heartbeatTimer, &QTimer::timeout, this, &FakeVehicle::sendHeartbeat);
    m_paramTimer = new QTimer(this);
    m_paramTimer->setInterval(1);
    connect(m_paramTimer, &QTimer::timeout, this, &FakeVehicle::onParamTick);
    // The autopilot looks at its running uploads from its main loop, not on a timer of their own.
    m_missionTimer = new QTimer(this);
    // Upload deadlines are noticed on a tick, so a retry or timeout can come about 20 ms after it
    // is due.
    m_missionTimer->setInterval(20);
    connect(m_missionTimer, &QTimer::timeout, this, &FakeVehicle::onMissionTick);
}

FakeVehicle::~FakeVehicle()
{
    stop();
}

// ---------------------------------------------------------------- transports

bool FakeVehicle::listenTcp()
{
    closeTransport();
    m_error.clear();
    // The server is created once and reused, so newConnection is connected a single time however
    // often listening restarts.
    if (!m_server) {
        m_server = new QTcpServer(this);
        connect(m_server, &QTcpServer::newConnection, this, &FakeVehicle::onTcpNewConnection);
    }
    // Port 0 lets the system pick a free port; the station learns it from tcpPort().
    if (!m_server->listen(QHostAddress::LocalHost, 0)) {
        m_error = QStringLiteral("FakeVehicle: TCP listen failed: %1").arg(m_server->errorString());
        return false;
    }
    m_transport = Transport::Tcp;
    return true;
}

quint16 FakeVehicle::tcpPort() const
{
    return m_server && m_server->isListening() ? m_server->serverPort() : 0;
}

bool FakeVehicle::hasTcpClient() const
{
    return m_client && m_client->state() == QAbstractSocket::ConnectedState;
}

bool FakeVehicle::waitForTcpClient(int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!hasTcpClient()) {
        if (deadline.hasExpired())
            return false;
        // Waiting runs the event loop, without which the new connection would not be taken up.
        // With a timeout of 0 the state is still checked once.
        QTest::qWait(5);
    }
    return true;
}

void FakeVehicle::onTcpNewConnection()
{
    // One signal may stand for several waiting connections, so the queue is drained. Of those, the
    // last one accepted stays as the client.
    while (QTcpSocket* s = m_server->nextPendingConnection()) {
        // A connection can still be queued after the transport was closed or changed; it is
        // refused.
        if (m_transport != Transport::Tcp) {
            s->abort();
            s->deleteLater();
            continue;
        }
        // A reconnecting station replaces the previous connection.
        dropTcpClient();
        m_client = s;
        // Each frame leaves as it is sent, as from an autopilot's port (no Nagle coalescing).
        s->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        ++m_tcpConnections;
        connect(s, &QTcpSocket::readyRead, this, &FakeVehicle::onTcpReadyRead);
        // Reports only a close by the station. dropTcpClient() removes this connection before it
        // closes the socket, so a drop from this side emits nothing.
        connect(s, &QTcpSocket::disconnected, this, [this, s]() {
            if (m_client == s)
                emit tcpClientDisconnected();
        });
        emit tcpClientConnected();
    }
}

void FakeVehicle::onTcpReadyRead()
{
    if (m_client)
        onBytes(m_client->readAll(), 0);
}

bool FakeVehicle::startUdp(quint16 stationPort)
{
    closeTransport();
    m_error.clear();
    auto* udp = new QUdpSocket(this);
    // The ephemeral port must not be 14550: the station treats that port specially.
    for (int attempt = 0; attempt < 5; ++attempt) {
        if (!udp->bind(QHostAddress(QHostAddress::LocalHost), 0)) {
            m_error = QStringLiteral("FakeVehicle: UDP bind failed: %1").arg(udp->errorString());
            delete udp;
            return false;
        }
        // A socket that landed on the reserved port is closed and bound again. If the fifth try
        // lands there too, it is left closed and the state check below reports failure.
        if (udp->localPort() != 14550)
            break;
        udp->close();
    }
    if (udp->state() != QAbstractSocket::BoundState) {
        m_error = QStringLiteral("FakeVehicle: no UDP port other than 14550");
        delete udp;
        return false;
    }
    // Assigned only after a successful bind, so udpPort() stays 0 when starting failed.
    m_udp = udp;
    m_stationPort = stationPort;
    connect(m_udp, &QUdpSocket::readyRead, this, &FakeVehicle::onUdpReadyRead);
    m_transport = Transport::Udp;
    return true;
}

quint16 FakeVehicle::udpPort() const
{
    return m_udp ? m_udp->localPort() : 0;
}

void FakeVehicle::onUdpReadyRead()
{
    // The socket is tested on each pass because a frame handler run from onBytes may close the
    // transport and null it.
    while (m_udp && m_udp->hasPendingDatagrams()) {
        QByteArray buf(int(std::max<qint64>(m_udp->pendingDatagramSize(), 0)), '\0');
        QHostAddress from;
        quint16 port = 0;
        const qint64 n = m_udp->readDatagram(buf.data(), buf.size(), &from, &port);
        if (n < 0)
            break;
        buf.resize(int(n));
        // The sender's port goes along with the frames; the other transports pass 0.
        onBytes(buf, port);
    }
}

bool FakeVehicle::openPty()
{
    closeTransport();
    m_error.clear();
    if (!m_pty.open()) {
        m_error = m_pty.errorString();
        return false;
    }
    m_ptyRead = new QSocketNotifier(m_pty.masterFd(), QSocketNotifier::Read, this);
    connect(m_ptyRead, &QSocketNotifier::activated, this, &FakeVehicle::onPtyReadable);
    m_ptyWrite = new QSocketNotifier(m_pty.masterFd(), QSocketNotifier::Write, this);
    // Off while nothing is pending, since a writable descriptor would otherwise wake the event
    // loop continually.
    m_ptyWrite->setEnabled(false);
    connect(m_ptyWrite, &QSocketNotifier::activated, this, &FakeVehicle::onPtyWritable);
    m_transport = Transport::Serial;
    return true;
}

void FakeVehicle::onPtyReadable()
{
    char buf[4096];
    for (;;) {
        const qint64 n = m_pty.read(buf, sizeof buf);
        if (n > 0) {
            onBytes(QByteArray(buf, int(n)), 0);
            continue;
        }
        // EAGAIN means the input is drained for now, and the notifier calls again when more
        // arrives.
        if (n < 0 && errno == EAGAIN)
            return;
        // EIO or end of file: nobody holds the slave any more; stop polling a dead descriptor.
        if (m_ptyRead)
            m_ptyRead->setEnabled(false);
        return;
    }
}

// Sends the backlog left by writeOut. A partial write removes just the bytes that went out, and
// EAGAIN returns with the notifier still on so that the rest follows later.
void FakeVehicle::onPtyWritable()
{
    while (!m_ptyPending.isEmpty()) {
        const qint64 n = m_pty.write(m_ptyPending.constData(), m_ptyPending.size());
        if (n <= 0) {
            // On an error other than EAGAIN the backlog is discarded, because it could not be
            // delivered.
            if (n < 0 && errno != EAGAIN) {
                m_ptyPending.clear();
                break;
            }
            return;
        }
        m_ptyPending.remove(0, int(n));
    }
    if (m_ptyWrite)
        m_ptyWrite->setEnabled(false);
}

void FakeVehicle::dropTcpClient()
{
    if (!m_client)
        return;
    QTcpSocket* s = m_client;
    // Cleared first, so nothing run during the close can take the old socket for the current
    // client.
    m_client = nullptr;
    // Cuts the signals before closing, which keeps tcpClientDisconnected quiet for a drop made
    // from this side.
    s->disconnect(this);
    s->disconnectFromHost();
    if (s->state() != QAbstractSocket::UnconnectedState)
        s->abort();
    // Deferred because this may run inside one of the socket's own signals.
    s->deleteLater();
}

// Works from any state, also when nothing is open, which is why the opening methods call it first.
// It ends a parameter stream, but running uploads and their timer carry on.
void FakeVehicle::closeTransport()
{
    m_paramTimer->stop();
    m_paramNext = -1;
    dropTcpClient();
    if (m_server)
        m_server->close();
    if (m_udp) {
        m_udp->disconnect(this);
        m_udp->close();
        m_udp->deleteLater();
        m_udp = nullptr;
    }
    // The notifiers go before the descriptor is closed, so they do not watch a number the system
    // may hand out again.
    delete m_ptyRead;
    m_ptyRead = nullptr;
    delete m_ptyWrite;
    m_ptyWrite = nullptr;
    m_ptyPending.clear();
    m_pty.close();
    m_transport = Transport::None;
}

void FakeVehicle::disconnectLink()
{
    // Only TCP can be dropped and then reached again on the same port; UDP and the pseudo terminal
    // are closed for good and must be reopened.
    if (m_transport == Transport::Tcp) {
        // The server keeps listening so the station can connect again.
        m_paramTimer->stop();
        m_paramNext = -1;
        dropTcpClient();
        return;
    }
    closeTransport();
}

// Halts the transport and the timers. Periodic timers are stopped but stay registered, so
// stopPeriodic() still accepts their ids.
void FakeVehicle::stop()
{
    closeTransport();
    m_heartbeatTimer->stop();
    m_missionTimer->stop();
    for (QTimer* t : qAsConst(m_periodic))
        t->stop();
}

// ---------------------------------------------------------------- output

void FakeVehicle::setMavlinkVersion(int version)
{
    // Values other than 1 select MAVLink 2.
    m_version = version == 1 ? 1 : 2;
    if (m_version == 1)
        m_txStatus.flags |= MAVLINK_STATUS_FLAG_OUT_MAVLINK1;
    else
        m_txStatus.flags &= uint8_t(~MAVLINK_STATUS_FLAG_OUT_MAVLINK1);
}

void FakeVehicle::setNextSequence(uint8_t seq)
{
    // Takes effect with the next framed message: after 255 is set, that frame carries 255 and the
    // following one wraps to 0.
    m_txStatus.current_tx_seq = seq;
}

uint8_t FakeVehicle::nextSequence() const
{
    return m_txStatus.current_tx_seq;
}

void FakeVehicle::writeOut(const QByteArray& bytes)
{
    if (m_silent || bytes.isEmpty())
        return;
    switch (m_transport) {
    case Transport::Tcp:
        // Without a connected client the bytes are dropped, not kept for the next connection.
        if (hasTcpClient())
            m_client->write(bytes);
        break;
    case Transport::Udp:
        if (m_udp)
            m_udp->writeDatagram(bytes, QHostAddress(QHostAddress::LocalHost), m_stationPort);
        break;
    case Transport::Serial:
        if (!m_pty.isOpen())
            break;
        // With a backlog waiting, new bytes must queue behind it; writing them directly would put
        // them in the middle of an earlier frame.
        if (m_ptyPending.isEmpty()) {
            const qint64 n = m_pty.write(bytes.constData(), bytes.size());
            if (n == bytes.size())
                break;
            if (n < 0 && errno != EAGAIN)
                break;
            // Keeps what was not taken: of 300 bytes with 100 written, 200 wait. After EAGAIN n is
            // -1 and all 300 wait.
            m_ptyPending = bytes.mid(int(std::max<qint64>(n, 0)));
        } else {
            m_ptyPending.append(bytes);
        }
        if (m_ptyWrite)
            m_ptyWrite->setEnabled(true);
        break;
    case Transport::None:
        break;
    }
}

void FakeVehicle::sendFinalized(mavlink_message_t* msg, int fullLength)
{
    // While silent nothing is framed either, so the sequence stays contiguous on the wire.
    if (m_silent)
        return;
    const mavlink_msg_entry_t* e = mavlink_get_msg_entry(msg->msgid);
    const uint8_t len = uint8_t(std::clamp(fullLength, 0, int(MAVLINK_MAX_PAYLOAD_LEN)));
    // Capped at the actual length, so a short payload does not claim the full minimum. MAVLink 1
    // frames use this length.
    const uint8_t minLen = e ? std::min<uint8_t>(e->min_msg_len, len) : len;
    const uint8_t crcExtra = e ? e->crc_extra : 0;
    // Writes header and checksum and advances the sequence counter in m_txStatus.
    mavlink_finalize_message_buffer(msg, m_sysid, m_compid, &m_txStatus, minLen, len, crcExtra);
    // A true result drops the frame. It has used up a sequence number by now, so the station sees
    // a gap, as with real loss.
    if (m_sendFilter && m_sendFilter(*msg)) {
        ++m_droppedCount;
        return;
    }
    // Counts framed messages, whether or not a transport is there to carry them.
    ++m_sentCount;
    if (m_recording)
        m_sent.append(*msg);
    writeOut(MavFrames::toBytes(*msg));
}

void FakeVehicle::sendPayload(uint32_t msgid, const void* payload, int length)
{
    mavlink_message_t msg = MavFrames::unframed(msgid, payload, length);
    sendFinalized(&msg, length);
}

void FakeVehicle::sendMessage(const mavlink_message_t& in)
{
    // Only the message's own payload bytes: what follows them in the buffer may be its checksum.
    mavlink_message_t msg = MavFrames::unframed(in.msgid, _MAV_PAYLOAD(&in), in.len);
    const mavlink_msg_entry_t* e = mavlink_get_msg_entry(in.msgid);
    // A received MAVLink 2 message may have lost trailing zeros, so the full length from the
    // message table is used when it is the larger one.
    sendFinalized(&msg, std::max<int>(in.len, e ? e->max_msg_len : 0));
}

// Sends the frame exactly as given, with its own header, sequence and checksum. The send filter is
// not asked and the sequence counter does not move.
void FakeVehicle::sendPrepared(const mavlink_message_t& msg)
{
    if (m_silent)
        return;
    ++m_sentCount;
    if (m_recording)
        m_sent.append(msg);
    writeOut(MavFrames::toBytes(msg));
}

void FakeVehicle::sendRaw(const QByteArray& bytes)
{
    // Bypasses framing, recording and counting, which suits broken or partial frames. Silence
    // still holds it back.
    writeOut(bytes);
}

// The first run comes after one interval, not at once. An interval of 0 runs the action on each
// pass of the event loop.
int FakeVehicle::startPeriodic(int intervalMs, std::function<void()> action)
{
    const int id = m_nextPeriodicId++;
    auto* t = new QTimer(this);
    t->setInterval(std::max(intervalMs, 0));
    connect(t, &QTimer::timeout, this, std::move(action));
    m_periodic.insert(id, t);
    t->start();
    return id;
}

void FakeVehicle::stopPeriodic(int id)
{
    // take() also removes the entry, so a second call with the same id does nothing. The deferred
    // delete lets an action stop its own timer.
    if (QTimer* t = m_periodic.take(id)) {
        t->stop();
        t->deleteLater();
    }
}

// Silence covers output only: incoming frames are still parsed, recorded and offered to handlers.
// The heartbeat timer keeps ticking and resumes sending afterwards, while a cancelled parameter
// stream has to be requested again.
void FakeVehicle::setSilent(bool on)
{
    m_silent = on;
    if (on) {
        m_paramTimer->stop();
        m_paramNext = -1;
        m_ptyPending.clear();
    }
}

void FakeVehicle::startHeartbeat(int intervalMs)
{
    m_heartbeatTimer->start(std::max(intervalMs, 1));
    // The first heartbeat goes out now instead of one interval later.
    sendHeartbeat();
}

void FakeVehicle::stopHeartbeat()
{
    m_heartbeatTimer->stop();
}

bool FakeVehicle::heartbeatRunning() const
{
    return m_heartbeatTimer->isActive();
}

void FakeVehicle::sendHeartbeat()
{
    mavlink_heartbeat_t hb;
    std::memset(&hb, 0, sizeof hb);
    hb.custom_mode = m_heartbeat.customMode;
    hb.type = m_heartbeat.type;
    hb.autopilot = m_heartbeat.autopilot;
    hb.base_mode = m_heartbeat.baseMode;
    hb.system_status = m_heartbeat.systemStatus;
    hb.mavlink_version = m_heartbeat.mavlinkVersion;
    send(MAVLINK_MSG_ID_HEARTBEAT, hb);
}

void FakeVehicle::sendStatusText(uint8_t severity, const QString& text)
{
    mavlink_statustext_t st;
    std::memset(&st, 0, sizeof st);
    st.severity = severity;
    MavFrames::setFixedText(st.text, int(sizeof st.text), text);
    send(MAVLINK_MSG_ID_STATUSTEXT, st);
}

void FakeVehicle::sendCommandAck(uint16_t command, uint8_t result, uint8_t targetSystem, uint8_t targetComponent)
{
    mavlink_command_ack_t ack;
    std::memset(&ack, 0, sizeof ack);
    ack.command = command;
    ack.result = result;
    // The built-in command reply passes the sender's ids here, so the acknowledgement is addressed
    // to whoever gave the command.
    ack.target_system = targetSystem;
    ack.target_component = targetComponent;
    send(MAVLINK_MSG_ID_COMMAND_ACK, ack);
}

// ---------------------------------------------------------------- parameters

int FakeVehicle::paramIndex(const QString& name) const
{
    for (int i = 0; i < m_params.size(); ++i) {
        if (m_params.at(i).name == name)
            return i;
    }
    return -1;
}

void FakeVehicle::setParamStreamPacing(int batch, int intervalMs)
{
    // At least one value per tick; a batch of 0 would leave the stream running without ever
    // advancing.
    m_paramBatch = std::max(batch, 1);
    m_paramTimer->setInterval(std::max(intervalMs, 0));
}

void FakeVehicle::sendParamValue(int index)
{
    // An index out of range sends nothing. This is how a read request for an unknown name, looked
    // up as -1, goes unanswered.
    if (index < 0 || index >= m_params.size())
        return;
    const Param& p = m_params.at(index);
    mavlink_param_value_t pv;
    std::memset(&pv, 0, sizeof pv);
    pv.param_value = p.value;
    // Taken at the time of sending, so changing the list during a stream changes the count the
    // station is told.
    pv.param_count = uint16_t(m_params.size());
    pv.param_index = uint16_t(index);
    MavFrames::setFixedText(pv.param_id, int(sizeof pv.param_id), p.name);
    pv.param_type = p.type;
    send(MAVLINK_MSG_ID_PARAM_VALUE, pv);
}

void FakeVehicle::streamParameters()
{
    if (m_params.isEmpty() || m_silent)
        return;
    // Starts from the first parameter, even when a stream is already running.
    m_paramNext = 0;
    // The first batch leaves at once and the timer handles the rest. Five parameters in batches of
    // 2 go out as 2 now, then 2 and 1 on the next two ticks.
    onParamTick();
    if (m_paramNext >= 0)
        m_paramTimer->start();
}

bool FakeVehicle::paramStreamRunning() const
{
    return m_paramNext >= 0;
}

void FakeVehicle::onParamTick()
{
    for (int i = 0; i < m_paramBatch && m_paramNext >= 0; ++i) {
        // Reached when the list was shortened between two ticks.
        if (m_paramNext >= m_params.size()) {
            m_paramNext = -1;
            break;
        }
        sendParamValue(m_paramNext++);
        // Ends the stream with the last value, so paramStreamRunning() turns false without one
        // more tick.
        if (m_paramNext >= m_params.size())
            m_paramNext = -1;
    }
    if (m_paramNext < 0)
        m_paramTimer->stop();
}

void FakeVehicle::replyParamRequestRead(const Frame& f)
{
    mavlink_param_request_read_t rq;
    mavlink_msg_param_request_read_decode(&f.msg, &rq);
    int index = rq.param_index;
    // A negative index asks for the lookup by name; otherwise the name in the request is ignored.
    if (index < 0)
        index = paramIndex(MavFrames::fixedText(rq.param_id, int(sizeof rq.param_id)));
    sendParamValue(index);
}

void FakeVehicle::replyParamSet(const Frame& f)
{
    mavlink_param_set_t ps;
    mavlink_msg_param_set_decode(&f.msg, &ps);
    const int index = paramIndex(MavFrames::fixedText(ps.param_id, int(sizeof ps.param_id)));
    if (index < 0)
        return;  // unknown names are ignored, as an autopilot does
    // Stores the new value but keeps the listed type. The PARAM_VALUE sent next is the station's
    // confirmation.
    m_params[index].value = ps.param_value;
    sendParamValue(index);
}

// ---------------------------------------------------------------- missions

void FakeVehicle::setMission(const QList<mavlink_mission_item_int_t>& items, uint8_t missionType)
{
    m_missions[missionType] = items;
}

QList<mavlink_mission_item_int_t> FakeVehicle::mission(uint8_t missionType) const
{
    return m_missions.value(missionType);
}

bool FakeVehicle::missionUploadRunning(uint8_t missionType) const
{
    return m_uploads.value(missionType).running;
}

void FakeVehicle::requestMissionItem(uint8_t missionType, uint16_t seq, uint8_t sys, uint8_t comp)
{
    // MISSION_REQUEST and MISSION_REQUEST_INT share one layout.
    mavlink_mission_request_int_t rq;
    std::memset(&rq, 0, sizeof rq);
    rq.seq = seq;
    rq.target_system = sys;
    rq.target_component = comp;
    rq.mission_type = missionType;
    // find() is used so that a request does not create an upload entry. The stamp restarts the
    // retry interval.
    auto up = m_uploads.find(missionType);
    if (up != m_uploads.end())
        up->requestedAt = m_clock.elapsed();
    send(m_requestInt ? uint32_t(MAVLINK_MSG_ID_MISSION_REQUEST_INT) : uint32_t(MAVLINK_MSG_ID_MISSION_REQUEST), rq);
}

void FakeVehicle::setMissionUploadTiming(int retryMs, int timeoutMs)
{
    // 0 switches the retry off, and likewise the timeout; negative values are raised to 0.
    m_missionRetryMs = std::max(0, retryMs);
    m_missionTimeoutMs = std::max(0, timeoutMs);
}

void FakeVehicle::onMissionTick()
{
    const qint64 now = m_clock.elapsed();
    bool running = false;
    for (auto it = m_uploads.begin(); it != m_uploads.end(); ++it) {
        Upload& up = *it;
        if (!up.running)
            continue;
        // Measured from the last expected item or, before the first one, from the count. Repeated
        // requests do not extend it.
        if (m_missionTimeoutMs > 0 && now - up.receivedAt > m_missionTimeoutMs) {
            up.running = false;
            sendMissionAck(kMissionCancelled, it.key(), up.sys, up.comp);
            continue;
        }
        running = true;
        // Asks again for the item still missing. Turning mission replies off holds the repeats
        // back, but the timeout above still applies.
        if (m_missionRetryMs > 0 && m_missionReply && now - up.requestedAt > m_missionRetryMs) {
            ++m_missionRequestsRepeated;
            requestMissionItem(it.key(), up.next, up.sys, up.comp);
        }
    }
    // No upload is left, so ticking ends until onMissionCount starts the timer again.
    if (!running)
        m_missionTimer->stop();
}

void FakeVehicle::sendMissionAck(uint8_t type, uint8_t missionType, uint8_t sys, uint8_t comp)
{
    mavlink_mission_ack_t ack;
    std::memset(&ack, 0, sizeof ack);
    ack.target_system = sys;
    ack.target_component = comp;
    ack.type = type;
    ack.mission_type = missionType;
    send(MAVLINK_MSG_ID_MISSION_ACK, ack);
}

void FakeVehicle::onMissionCount(const Frame& f)
{
    mavlink_mission_count_t mc;
    mavlink_msg_mission_count_decode(&f.msg, &mc);
    Upload& up = m_uploads[mc.mission_type];
    // A new count abandons an upload of the same type that was under way, along with the items it
    // had gathered.
    up = Upload();
    up.count = mc.count;
    // An empty upload is complete at once. It clears the stored mission only if the configured
    // answer is acceptance.
    if (mc.count == 0) {
        if (m_missionAckType == kMissionAccepted)
            m_missions[mc.mission_type].clear();
        // Counts finished uploads, including those answered with a refusal.
        m_uploadsDone[mc.mission_type]++;
        sendMissionAck(m_missionAckType, mc.mission_type, f.sysid, f.compid);
        return;
    }
    up.running = true;
    // Kept for the timer, which has no frame at hand when it repeats a request or cancels.
    up.sys = f.sysid;
    up.comp = f.compid;
    up.receivedAt = m_clock.elapsed();
    requestMissionItem(mc.mission_type, 0, f.sysid, f.compid);
    if (!m_missionTimer->isActive())
        m_missionTimer->start();
}

void FakeVehicle::onMissionItem(const Frame& f, const mavlink_mission_item_int_t& item)
{
    auto it = m_uploads.find(item.mission_type);
    if (it == m_uploads.end() || !it->running) {
        // No upload is running (also the last item sent again after the acceptance was lost): an
        // autopilot refuses it without saying more.
        sendMissionAck(kMissionError, item.mission_type, f.sysid, f.compid);
        return;
    }
    Upload& up = *it;
    // A refused item leaves receivedAt alone, so a run of wrong items cannot keep the upload alive
    // past its timeout.
    if (item.seq != up.next) {
        // Not the item asked for: refused; the request for the expected one follows only from the
        // retry timer.
        sendMissionAck(kMissionInvalidSequence, item.mission_type, f.sysid, f.compid);
        return;
    }
    up.items.append(item);
    up.receivedAt = m_clock.elapsed();
    ++up.next;
    // Lets a test end an upload of mission type 0 too soon; a negative setting turns this off.
    // With 10 items announced and a setting of 3, item 2 raises next to 3 and the mission is
    // accepted with three items.
    const bool early = item.mission_type == 0 && m_earlyAcceptItems >= 0 && up.next >= m_earlyAcceptItems;
    if (up.next < up.count && !early) {
        requestMissionItem(item.mission_type, up.next, f.sysid, f.compid);
        return;
    }
    up.running = false;
    up.ackType = early ? kMissionAccepted : m_missionAckType;
    // The stored mission is replaced only here, after the last item and on acceptance. A refused
    // or cancelled upload leaves the earlier one in place.
    if (up.ackType == kMissionAccepted)
        m_missions[item.mission_type] = up.items;
    m_uploadsDone[item.mission_type]++;
    sendMissionAck(up.ackType, item.mission_type, f.sysid, f.compid);
}

void FakeVehicle::onMissionRequestList(const Frame& f)
{
    mavlink_mission_request_list_t rl;
    mavlink_msg_mission_request_list_decode(&f.msg, &rl);
    mavlink_mission_count_t mc;
    std::memset(&mc, 0, sizeof mc);
    // A type without a stored mission yields an empty list, so the answer is a count of 0.
    mc.count = uint16_t(m_missions.value(rl.mission_type).size());
    mc.target_system = f.sysid;
    mc.target_component = f.compid;
    mc.mission_type = rl.mission_type;
    send(MAVLINK_MSG_ID_MISSION_COUNT, mc);
}

void FakeVehicle::onMissionRequest(const Frame& f, bool intForm)
{
    mavlink_mission_request_int_t rq;
    mavlink_msg_mission_request_int_decode(&f.msg, &rq);  // same layout as MISSION_REQUEST
    const QList<mavlink_mission_item_int_t> items = m_missions.value(rq.mission_type);
    if (rq.seq >= items.size()) {
        sendMissionAck(kMissionInvalidSequence, rq.mission_type, f.sysid, f.compid);
        return;
    }
    mavlink_mission_item_int_t item = items.at(rq.seq);
    // The list position decides the number, so items given to setMission() need not have matching
    // sequence fields. The addresses become those of the requester.
    item.seq = rq.seq;
    item.target_system = f.sysid;
    item.target_component = f.compid;
    item.mission_type = rq.mission_type;
    if (intForm) {
        send(MAVLINK_MSG_ID_MISSION_ITEM_INT, item);
        return;
    }
    mavlink_mission_item_t fi;
    std::memset(&fi, 0, sizeof fi);
    fi.param1 = item.param1;
    fi.param2 = item.param2;
    fi.param3 = item.param3;
    fi.param4 = item.param4;
    // The stored form holds degrees times 1e7, so 475000000 becomes 47.5. A float keeps about
    // seven digits, so finer positions are rounded.
    fi.x = float(item.x / 1e7);
    fi.y = float(item.y / 1e7);
    fi.z = item.z;
    fi.seq = item.seq;
    fi.command = item.command;
    fi.target_system = item.target_system;
    fi.target_component = item.target_component;
    fi.frame = item.frame;
    fi.current = item.current;
    fi.autocontinue = item.autocontinue;
    fi.mission_type = item.mission_type;
    send(MAVLINK_MSG_ID_MISSION_ITEM, fi);
}

void FakeVehicle::onMissionClearAll(const Frame& f)
{
    mavlink_mission_clear_all_t ca;
    mavlink_msg_mission_clear_all_decode(&f.msg, &ca);
    m_missions[ca.mission_type].clear();
    // Forgets a running upload too; an item still arriving for it is then refused with
    // kMissionError.
    m_uploads.remove(ca.mission_type);
    sendMissionAck(kMissionAccepted, ca.mission_type, f.sysid, f.compid);
}

// ---------------------------------------------------------------- commands

void FakeVehicle::onCommand(const Frame& f, uint16_t command)
{
    // Held as an int because a negative value means no answer at all, which lets a test play an
    // unanswered command.
    const int result = m_commandResults.value(command, m_defaultCommandResult);
    if (result < 0)
        return;
    sendCommandAck(command, uint8_t(result), f.sysid, f.compid);
}

// ---------------------------------------------------------------- input

void FakeVehicle::onBytes(const QByteArray& bytes, quint16 peerPort)
{
    // Recorded before parsing, so bytes that do not form a valid frame are kept as well.
    if (m_recording)
        m_rxBytes.append(bytes);
    mavlink_message_t msg;
    for (char c : bytes) {
        // The parser is a member and keeps its state between calls, so a frame split over two
        // reads can still be completed.
        if (!m_parser.feed(uint8_t(c), &msg))
            continue;
        Frame f;
        f.msg = msg;
        f.version = MavFrames::version(msg);
        f.seq = msg.seq;
        f.sysid = msg.sysid;
        f.compid = msg.compid;
        f.msgid = msg.msgid;
        f.isSigned = MavFrames::isSigned(msg);
        f.msecs = m_clock.elapsed();
        f.peerPort = peerPort;
        handleFrame(f);
    }
}

void FakeVehicle::handleFrame(const Frame& f)
{
    // Recorded before the signal and the handlers, so both can already find this frame in the
    // list.
    if (m_recording)
        m_frames.append(f);
    emit frameReceived(f);
    bool handled = false;
    const QList<HandlerEntry> handlers = m_handlers;  // a handler may add or remove handlers
    for (const HandlerEntry& h : handlers) {
        // Matching handlers all run, even after one has returned true; a single true is enough to
        // hold back the built-in reply.
        if (h.msgid == f.msgid && h.fn && h.fn(f))
            handled = true;
    }
    // The address is checked only here, so recording and handlers also see frames meant for
    // another system.
    if (!handled && addressedTo(f.msg, m_sysid))
        builtInReply(f);
}

void FakeVehicle::builtInReply(const Frame& f)
{
    // Parameters, missions, commands and logs each have their own switch, so a test can mute one
    // group and leave the others answering.
    switch (f.msgid) {
    case MAVLINK_MSG_ID_PARAM_REQUEST_LIST:
        if (m_paramReply)
            streamParameters();
        break;
    case MAVLINK_MSG_ID_PARAM_REQUEST_READ:
        if (m_paramReply)
            replyParamRequestRead(f);
        break;
    case MAVLINK_MSG_ID_PARAM_SET:
        if (m_paramReply)
            replyParamSet(f);
        break;
    case MAVLINK_MSG_ID_MISSION_COUNT:
        if (m_missionReply)
            onMissionCount(f);
        break;
    case MAVLINK_MSG_ID_MISSION_ITEM_INT:
        if (m_missionReply) {
            mavlink_mission_item_int_t item;
            mavlink_msg_mission_item_int_decode(&f.msg, &item);
            onMissionItem(f, item);
        }
        break;
    case MAVLINK_MSG_ID_MISSION_ITEM:
        if (m_missionReply) {
            mavlink_mission_item_t fi;
            mavlink_msg_mission_item_decode(&f.msg, &fi);
            // The float form is converted to the integer form, so onMissionItem has a single path
            // and one stored type.
            mavlink_mission_item_int_t item;
            std::memset(&item, 0, sizeof item);
            item.param1 = fi.param1;
            item.param2 = fi.param2;
            item.param3 = fi.param3;
            item.param4 = fi.param4;
            // Widened to double before scaling, since a float product would lose digits. Rounding
            // avoids truncation towards zero: 47.5 becomes 475000000.
            item.x = int32_t(std::lround(double(fi.x) * 1e7));
            item.y = int32_t(std::lround(double(fi.y) * 1e7));
            item.z = fi.z;
            item.seq = fi.seq;
            item.command = fi.command;
            item.target_system = fi.target_system;
            item.target_component = fi.target_component;
            item.frame = fi.frame;
            item.current = fi.current;
            item.autocontinue = fi.autocontinue;
            item.mission_type = fi.mission_type;
            onMissionItem(f, item);
        }
        break;
    case MAVLINK_MSG_ID_MISSION_REQUEST_LIST:
        if (m_missionReply)
            onMissionRequestList(f);
        break;
    case MAVLINK_MSG_ID_MISSION_REQUEST_INT:
        if (m_missionReply)
            onMissionRequest(f, true);
        break;
    case MAVLINK_MSG_ID_MISSION_REQUEST:
        if (m_missionReply)
            onMissionRequest(f, false);
        break;
    case MAVLINK_MSG_ID_MISSION_CLEAR_ALL:
        if (m_missionReply)
            onMissionClearAll(f);
        break;
    case MAVLINK_MSG_ID_COMMAND_LONG:
        if (m_commandReply) {
            mavlink_command_long_t cl;
            mavlink_msg_command_long_decode(&f.msg, &cl);
            onCommand(f, cl.command);
        }
        break;
    case MAVLINK_MSG_ID_LOG_REQUEST_LIST:
    case MAVLINK_MSG_ID_LOG_REQUEST_DATA:
    case MAVLINK_MSG_ID_LOG_ERASE:
        if (m_logReply)
            onLogRequest(f);
        break;
    case MAVLINK_MSG_ID_COMMAND_INT:
        if (m_commandReply) {
            mavlink_command_int_t ci;
            mavlink_msg_command_int_decode(&f.msg, &ci);
            onCommand(f, ci.command);
        }
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------- hooks and recording

int FakeVehicle::addHandler(uint32_t msgid, Handler handler)
{
    // Ids only count up, so removing a handler does not make its id mean another one.
    const int id = m_nextHandlerId++;
    m_handlers.append({id, msgid, std::move(handler)});
    return id;
}

void FakeVehicle::removeHandler(int id)
{
    for (int i = 0; i < m_handlers.size(); ++i) {
        if (m_handlers.at(i).id == id) {
            m_handlers.removeAt(i);
            return;
        }
    }
}

QList<FakeVehicle::Frame> FakeVehicle::framesOf(uint32_t msgid) const
{
    QList<Frame> out;
    for (const Frame& f : m_frames) {
        if (f.msgid == msgid)
            out.append(f);
    }
    return out;
}

int FakeVehicle::count(uint32_t msgid) const
{
    return int(std::count_if(m_frames.cbegin(), m_frames.cend(),
                             [msgid](const Frame& f) { return f.msgid == msgid; }));
}

// Empties the received side only; sent messages, counters and the parser's state stay.
void FakeVehicle::clearFrames()
{
    m_frames.clear();
    m_rxBytes.clear();
}

// Returns the index of the first match at or after fromIndex, or -1 on timeout. It looks at
// recorded frames, so recording must be on.
int FakeVehicle::waitForFrame(const Predicate& pred, int timeoutMs, int fromIndex)
{
    QDeadlineTimer deadline(timeoutMs);
    int scanned = std::max(fromIndex, 0);
    for (;;) {
        // The list got shorter during the wait, for example through clearFrames(). Scanning
        // restarts at fromIndex or at the new end: with 8 scanned, 2 now present and fromIndex 0,
        // it goes back to 0.
        if (scanned > m_frames.size())
            scanned = std::min(std::max(fromIndex, 0), int(m_frames.size()));
        for (; scanned < m_frames.size(); ++scanned) {
            if (pred(m_frames.at(scanned)))
                return scanned;
        }
        // Tested after the scan, so a timeout of 0 still examines the frames already there.
        if (deadline.hasExpired())
            return -1;
        QTest::qWait(5);
    }
}

int FakeVehicle::waitForMessage(uint32_t msgid, int timeoutMs, int fromIndex)
{
    return waitForFrame([msgid](const Frame& f) { return f.msgid == msgid; }, timeoutMs, fromIndex);
}

bool FakeVehicle::waitForFrames(const Predicate& pred, int n, int timeoutMs, int fromIndex)
{
    QDeadlineTimer deadline(timeoutMs);
    int found = 0;
    int from = std::max(fromIndex, 0);
    while (found < n) {
        // The waits share one deadline, so the timeout covers all n frames together and not each
        // of them.
        const int i = waitForFrame(pred, int(std::max<qint64>(deadline.remainingTime(), 0)), from);
        if (i < 0)
            return false;
        ++found;
        // Continues behind the match, so one frame is not counted twice.
        from = i + 1;
    }
    return true;
}

void FakeVehicle::processEventsFor(int ms)
{
    // Runs the event loop meanwhile, so timers and sockets on this thread keep working.
    QTest::qWait(ms);
}
