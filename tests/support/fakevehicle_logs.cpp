// The fake vehicle's on-board log store: list, stream and erase, with seeded loss, line pace,
// latency and injected faults.

#include "fakevehicle.h"

#include <QTimer>

#include <algorithm>
#include <cstring>

namespace {

constexpr uint32_t kLogChunk = 90;
// A paced line is a UART: the store puts frames into its transmit buffer while they fit, and each
// reaches the station once its last byte has left at the line's rate. A request that replaces the
// one being served cannot take back what is in the buffer; an idle line saves nothing up.
constexpr double kLogTxBuffer = 1024;
// Unpaced output still goes in small batches, so one burst cannot fill a socket buffer.
constexpr int kLogUnpacedBatch = 16;

// MAVLink 2 wire length of a payload: trailing zero bytes are not sent (at least one byte is).
int wireLength(const void* payload, int length)
{
    const auto* p = static_cast<const uint8_t*>(payload);
    while (length > 1 && p[length - 1] == 0)
        --length;
    return length + 12;
}

} // namespace

void FakeVehicle::setOnboardLogs(const QList<OnboardLog>& logs)
{
    m_logs = logs;
    m_logServe = LogServe();
    m_logInbox.clear();
    m_logOutbox.clear();
    m_logLineFreeNs = 0;
    m_logShortCount = -1;
    m_logDataLimit = -1;
    m_logDataSent = 0;
}

void FakeVehicle::setLogLatency(int ms)
{
    m_logLatencyMs = std::max(ms, 0);
}

void FakeVehicle::setLogShortChunk(uint32_t ofs, uint8_t count)
{
    m_logShortOfs = ofs;
    m_logShortCount = count;
}

void FakeVehicle::setLogDataLimit(int frames)
{
    m_logDataLimit = frames;
    m_logDataSent = 0;
}

void FakeVehicle::ensureLogDelivery()
{
    if (!m_logDelivery) {
        m_logDelivery = new QTimer(this);
        m_logDelivery->setTimerType(Qt::PreciseTimer);
        m_logDelivery->setInterval(1);
        connect(m_logDelivery, &QTimer::timeout, this, &FakeVehicle::onLogDelivery);
    }
    if (!m_logClock.isValid())
        m_logClock.start();
    if (!m_logDelivery->isActive())
        m_logDelivery->start();
}

// Hands over what has been on its way for the latency: requests to the store, frames to the station.
void FakeVehicle::onLogDelivery()
{
    const qint64 now = m_logClock.nsecsElapsed();
    while (!m_logInbox.isEmpty() && m_logInbox.first().dueNs <= now)
        serveLogRequest(m_logInbox.takeFirst().request);
    while (!m_logOutbox.isEmpty() && m_logOutbox.first().dueNs <= now) {
        const DelayedFrame d = m_logOutbox.takeFirst();
        deliverLogFrame(d.msgid, d.payload);
    }
    if (m_logInbox.isEmpty() && m_logOutbox.isEmpty())
        m_logDelivery->stop();
}

void FakeVehicle::setLogLoss(double toVehicle, double toStation, quint32 seed)
{
    m_logLossIn = std::clamp(toVehicle, 0.0, 1.0);
    m_logLossOut = std::clamp(toStation, 0.0, 1.0);
    m_logRandom.seed(seed);
}

void FakeVehicle::setLogLinePace(int baud)
{
    m_logBaud = std::max(baud, 0);
}

void FakeVehicle::onLogRequest(const Frame& f)
{
    if (m_logLatencyMs > 0) {
        ensureLogDelivery();
        DelayedFrame d;
        d.dueNs = m_logClock.nsecsElapsed() + qint64(m_logLatencyMs) * 1000000;
        d.request = f;
        m_logInbox.append(d);
        return;
    }
    serveLogRequest(f);
}

void FakeVehicle::serveLogRequest(const Frame& f)
{
    if (m_logDataLimit >= 0 && m_logDataSent >= m_logDataLimit)
        return;
    if (m_logLossIn > 0 && m_logRandom.generateDouble() < m_logLossIn) {
        ++m_logLostIn;
        return;
    }
    if (f.msgid == MAVLINK_MSG_ID_LOG_ERASE) {
        m_logs.clear();
        m_logServe = LogServe();
        m_logEntryQueue.clear();
        ++m_logErases;
        return;
    }
    if (f.msgid == MAVLINK_MSG_ID_LOG_REQUEST_LIST) {
        mavlink_log_request_list_t rq;
        mavlink_msg_log_request_list_decode(&f.msg, &rq);
        const uint16_t n = uint16_t(m_logs.size());
        if (n == 0) {
            mavlink_log_entry_t e;
            std::memset(&e, 0, sizeof e);
            m_logEntryQueue.append(e);
        } else {
            for (uint32_t id = std::max<uint32_t>(rq.start, 1); id <= std::min<uint32_t>(rq.end, n); ++id) {
                mavlink_log_entry_t e;
                std::memset(&e, 0, sizeof e);
                e.id = uint16_t(id);
                e.num_logs = n;
                e.last_log_num = n;
                e.size = uint32_t(m_logs.at(int(id) - 1).data.size());
                e.time_utc = m_logs.at(int(id) - 1).timeUtc;
                m_logEntryQueue.append(e);
            }
        }
    } else {
        mavlink_log_request_data_t rq;
        mavlink_msg_log_request_data_decode(&f.msg, &rq);
        m_logServe = LogServe();
        if (rq.id >= 1 && rq.id <= m_logs.size()) {
            const uint32_t size = uint32_t(m_logs.at(rq.id - 1).data.size());
            const uint64_t end = std::min<uint64_t>(uint64_t(rq.ofs) + rq.count, size);
            if (rq.ofs < end) {
                m_logServe.active = true;
                m_logServe.id = rq.id;
                m_logServe.next = rq.ofs;
                m_logServe.end = uint32_t(end);
            }
        }
    }
    if (!m_logTimer) {
        m_logTimer = new QTimer(this);
        m_logTimer->setTimerType(Qt::PreciseTimer);
        m_logTimer->setInterval(1);
        connect(m_logTimer, &QTimer::timeout, this, &FakeVehicle::onLogPump);
        if (!m_logClock.isValid())
            m_logClock.start();
    }
    if (!m_logTimer->isActive())
        m_logTimer->start();
    onLogPump();
}

// A frame leaves the store: it takes the line from dueNs on (or at once, unpaced) and arrives
// after the latency.
void FakeVehicle::sendLogFrame(uint32_t msgid, const void* payload, int length, qint64 dueNs)
{
    ++m_logSent;
    const QByteArray bytes(static_cast<const char*>(payload), length);
    const qint64 arrival = dueNs + qint64(m_logLatencyMs) * 1000000;
    if (arrival <= m_logClock.nsecsElapsed() && m_logOutbox.isEmpty()) {
        deliverLogFrame(msgid, bytes);
        return;
    }
    ensureLogDelivery();
    DelayedFrame d;
    d.dueNs = arrival;
    d.msgid = msgid;
    d.payload = bytes;
    m_logOutbox.append(d);
}

void FakeVehicle::deliverLogFrame(uint32_t msgid, const QByteArray& payload)
{
    if (m_logLossOut > 0 && m_logRandom.generateDouble() < m_logLossOut) {
        ++m_logLostOut;
        setNextSequence(uint8_t(nextSequence() + 1));  // lost on the air: the sequence moves on
        return;
    }
    sendPayload(msgid, payload.constData(), payload.size());
}

void FakeVehicle::onLogPump()
{
    const qint64 now = m_logClock.nsecsElapsed();
    const double nsPerByte = m_logBaud > 0 ? 1e10 / m_logBaud : 0; // 10 bits a byte
    int batch = 0;
    for (;;) {
        if (m_logBaud == 0 && batch >= kLogUnpacedBatch)
            return;
        uint32_t msgid = 0;
        mavlink_log_entry_t e;
        mavlink_log_data_t d;
        const void* payload = nullptr;
        int length = 0;
        if (!m_logEntryQueue.isEmpty()) {
            e = m_logEntryQueue.first();
            msgid = MAVLINK_MSG_ID_LOG_ENTRY;
            payload = &e;
            length = int(sizeof e);
        } else if (m_logServe.active && (m_logDataLimit < 0 || m_logDataSent < m_logDataLimit)) {
            std::memset(&d, 0, sizeof d);
            const QByteArray& data = m_logs.at(m_logServe.id - 1).data;
            const uint32_t n = std::min(kLogChunk, m_logServe.end - m_logServe.next);
            d.id = m_logServe.id;
            d.ofs = m_logServe.next;
            d.count = uint8_t(n);
            std::memcpy(d.data, data.constData() + m_logServe.next, n);
            if (m_logShortCount >= 0 && d.ofs == m_logShortOfs) {
                d.count = uint8_t(std::min<uint32_t>(uint32_t(m_logShortCount), n));
                std::memset(d.data + d.count, 0, sizeof d.data - d.count);
            }
            msgid = MAVLINK_MSG_ID_LOG_DATA;
            payload = &d;
            length = int(sizeof d);
        } else {
            m_logServe.active = false;
            m_logTimer->stop();
            return;
        }
        qint64 due = now;
        if (m_logBaud > 0) {
            const int cost = wireLength(payload, length);
            const qint64 start = std::max(now, m_logLineFreeNs);
            if (double(start - now) / nsPerByte + cost > kLogTxBuffer)
                return; // the transmit buffer is full; the next tick tries again
            m_logLineFreeNs = start + qint64(double(cost) * nsPerByte);
            due = m_logLineFreeNs;
        }
        if (msgid == MAVLINK_MSG_ID_LOG_ENTRY) {
            m_logEntryQueue.removeFirst();
        } else {
            if (m_logShortCount >= 0 && d.ofs == m_logShortOfs)
                m_logShortCount = -1;
            m_logServe.next += std::min(kLogChunk, m_logServe.end - m_logServe.next);
            if (m_logServe.next >= m_logServe.end)
                m_logServe.active = false;
            ++m_logDataSent;
        }
        ++batch;
        sendLogFrame(msgid, payload, length, due);
    }
}
