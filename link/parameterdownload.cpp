#include "link/parameterdownload.h"

#include <QDebug>

#include <algorithm>

ParameterDownload::ParameterDownload(QObject *parent) : QObject(parent)
{
    m_timer.setSingleShot(false);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &ParameterDownload::tick);
}

void ParameterDownload::start()
{
    m_running = true;
    m_filling = false;
    m_count = 0;
    m_stored = 0;
    m_have.clear();
    m_asked.clear();
    m_askedAgain.clear();
    m_inFlight.clear();
    m_cursor = 0;
    m_listRequests = 1;
    m_clock.start();
    m_lastListRequest = 0;
    m_lastValue = 0;
    m_lastProgress = 0;
    // Before a read has been answered: the wait of a 100 ms round trip.
    m_roundTrip.setLimits({350, m_timing.minReadTimeoutMs, m_timing.maxReadTimeoutMs, 50});
    m_roundTrip.reset();
    m_timer.start(std::max(1, m_timing.tickMs));
}

void ParameterDownload::stop()
{
    m_running = false;
    m_timer.stop();
    m_inFlight.clear();
}

float ParameterDownload::progress() const
{
    return m_count > 0 ? float(m_stored) / float(m_count) : 0.0f;
}

bool ParameterDownload::received(int index, int count)
{
    if (!m_running)
        return false;
    const qint64 now = m_clock.elapsed();
    m_lastValue = now;
    if (count <= 0)
        return false;
    if (count != m_count) {
        // A new list (the vehicle's parameters changed): what was counted belongs to the old one.
        if (m_count > 0)
            qDebug() << "ParameterDownload: the vehicle's count changed from" << m_count << "to" << count;
        m_count = count;
        m_have = QBitArray(count);
        m_asked = QBitArray(count);
        m_askedAgain.clear();
        m_stored = 0;
        m_inFlight.clear();
        m_cursor = 0;
        m_filling = false;
        m_lastProgress = now;
    }
    if (index < 0 || index >= count) {
        qDebug() << "ParameterDownload: index" << index << "outside the list of" << count;
        return false;
    }
    const auto sent = m_inFlight.constFind(index);
    if (sent != m_inFlight.constEnd()) {
        // A value asked for more than once may answer the earlier request: no sample.
        if (!m_askedAgain.contains(index))
            m_roundTrip.addSample(now - sent.value());
        m_inFlight.erase(sent);
    }
    if (!m_have.testBit(index)) {
        m_have.setBit(index);
        ++m_stored;
        m_lastProgress = now;
    }
    // The vehicle streams its list in index order: the last index ends the stream.
    if (index == count - 1 && !m_filling) {
        m_filling = true;
        m_lastProgress = now;
    }
    if (m_stored == m_count) {
        stop();
        return true;
    }
    return false;
}

int ParameterDownload::readTimeoutMs() const
{
    return m_roundTrip.timeoutMs();
}

int ParameterDownload::nextMissing()
{
    for (int n = 0; n < m_count; ++n) {
        const int i = (m_cursor + n) % m_count;
        if (!m_have.testBit(i) && !m_inFlight.contains(i)) {
            m_cursor = i + 1;
            return i;
        }
    }
    return -1;
}

void ParameterDownload::tick()
{
    const qint64 now = m_clock.elapsed();
    if (m_count == 0) {
        // Nothing at all yet: the list is asked again, soon at first and then at a slower pace. A
        // vehicle that never answers is the link's own parameter check to report; values that come
        // late still complete the download.
        const int wait = m_listRequests <= m_timing.listRetries ? m_timing.listTimeoutMs : 4 * m_timing.listTimeoutMs;
        if (now - m_lastListRequest < wait)
            return;
        ++m_listRequests;
        m_lastListRequest = now;
        qDebug() << "ParameterDownload: no parameter yet, list requested again";
        emit listRequested();
        return;
    }

    if (!m_filling) {
        if (now - m_lastValue < m_timing.quietMs)
            return;
        m_filling = true;
        m_lastProgress = now;
    }

    const int timeout = readTimeoutMs();
    for (auto it = m_inFlight.begin(); it != m_inFlight.end();) {
        if (now - it.value() >= timeout)
            it = m_inFlight.erase(it);
        else
            ++it;
    }

    if (now - m_lastProgress >= m_timing.stallMs) {
        if (m_listRequests <= m_timing.listRetries) {
            ++m_listRequests;
            m_lastListRequest = now;
            m_filling = false;
            m_lastValue = now;
            m_lastProgress = now;
            m_inFlight.clear();
            qDebug() << "ParameterDownload: no progress," << missingCount() << "missing, list requested again";
            emit listRequested();
            return;
        }
        const QString message = QStringLiteral("Parameter download failed: %1 of %2 values missing")
                                    .arg(missingCount())
                                    .arg(m_count);
        qDebug() << "ParameterDownload:" << message;
        stop();
        emit failed(message);
        return;
    }

    if (m_inFlight.size() >= m_timing.window)
        return;
    const int index = nextMissing();
    if (index < 0)
        return;
    if (m_asked.testBit(index))
        m_askedAgain.insert(index);
    m_asked.setBit(index);
    m_inFlight.insert(index, now);
    emit readRequested(index);
}
