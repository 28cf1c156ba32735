// The fake vehicle's on-board log store: list, stream and erase, with seeded loss and line pace.

#include "fakevehicle.h"

#include <QTimer>

#include <algorithm>
#include <cstring>

namespace {

constexpr uint32_t kLogChunk = 90;
// Credit a paced line may save up while idle: a timer tick that comes late sends a few frames at
// once, as a UART's buffer would, but an idle line never bursts beyond that.
constexpr double kLogCreditCap = 1024;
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
        m_logClock.start();
    }
    if (!m_logTimer->isActive()) {
        m_logLastNs = m_logClock.nsecsElapsed();
        m_logCredit = kLogCreditCap / 8;
        m_logTimer->start();
    }
    onLogPump();
}

void FakeVehicle::sendLogFrame(uint32_t msgid, const void* payload, int length)
{
    ++m_logSent;
    if (m_logLossOut > 0 && m_logRandom.generateDouble() < m_logLossOut) {
        ++m_logLostOut;
        setNextSequence(uint8_t(nextSequence() + 1));  // lost on the air: the sequence moves on
        return;
    }
    sendPayload(msgid, payload, length);
}

void FakeVehicle::onLogPump()
{
    if (m_logBaud > 0) {
        const qint64 now = m_logClock.nsecsElapsed();
        m_logCredit = std::min(kLogCreditCap, m_logCredit + double(now - m_logLastNs) * 1e-9 * m_logBaud / 10.0);
        m_logLastNs = now;
    }
    int batch = 0;
    for (;;) {
        if (m_logBaud == 0 && batch >= kLogUnpacedBatch)
            return;
        if (!m_logEntryQueue.isEmpty()) {
            const mavlink_log_entry_t e = m_logEntryQueue.first();
            const int cost = wireLength(&e, int(sizeof e));
            if (m_logBaud > 0 && m_logCredit < cost)
                return;
            m_logEntryQueue.removeFirst();
            m_logCredit -= cost;
            ++batch;
            sendLogFrame(MAVLINK_MSG_ID_LOG_ENTRY, &e, int(sizeof e));
            continue;
        }
        if (!m_logServe.active) {
            m_logTimer->stop();
            return;
        }
        mavlink_log_data_t d;
        std::memset(&d, 0, sizeof d);
        const QByteArray& data = m_logs.at(m_logServe.id - 1).data;
        const uint32_t n = std::min(kLogChunk, m_logServe.end - m_logServe.next);
        d.id = m_logServe.id;
        d.ofs = m_logServe.next;
        d.count = uint8_t(n);
        std::memcpy(d.data, data.constData() + m_logServe.next, n);
        const int cost = wireLength(&d, int(sizeof d));
        if (m_logBaud > 0 && m_logCredit < cost)
            return;
        m_logCredit -= cost;
        m_logServe.next += n;
        if (m_logServe.next >= m_logServe.end)
            m_logServe.active = false;
        ++batch;
        sendLogFrame(MAVLINK_MSG_ID_LOG_DATA, &d, int(sizeof d));
    }
}
