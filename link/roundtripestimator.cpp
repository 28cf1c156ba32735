/*
 * Turns measured answers and time-outs into the next wait. Samples update a smoothed round trip
 * and its deviation and clear the loss counters; noteTimeout() raises those counters, and
 * timeoutMs() combines both within the limits.
 */
#include "link/roundtripestimator.h"

#include <algorithm>
#include <cmath>


void RoundTripEstimator::reset()
{
    m_samples = 0;
    m_srttMs = 0;
    m_rttvarMs = 0;
    m_fastestMs = 0;
    m_timeouts = 0;
    m_backoff = 0;
    m_stalls = 0;
}

void RoundTripEstimator::addSample(qint64 ms)
{
    const double r = double(std::max<qint64>(0, ms));
    if (m_samples == 0) {
        // A first sample of 100 ms gives a deviation of 50 and, with default limits, a wait of 300
        // ms.
        m_srttMs = r;
        m_rttvarMs = r / 2.0;
        m_fastestMs = qint64(r);
    } else {
        m_fastestMs = std::min(m_fastestMs, qint64(r));
        // Uses the old smoothed value, so it must precede the next line.
        m_rttvarMs = 0.75 * m_rttvarMs + 0.25 * std::fabs(m_srttMs - r);
        m_srttMs = 0.875 * m_srttMs + 0.125 * r;
    }
    ++m_samples;
    m_timeouts = 0;
    m_backoff = 0;
    m_stalls = 0;
}

// After a resend the answer may belong to either copy; only one that comes sooner after the last
// copy than half the quickest answer ever measured is surely the first copy's, and tells that the
// time-out was too short.
bool RoundTripEstimator::noteAnswer(qint64 nowMs, qint64 firstSentMs, qint64 lastSentMs, bool resent)
{
    if (!resent)
        addSample(nowMs - lastSentMs);
    else if (hasSample() && 2 * (nowMs - lastSentMs) < m_fastestMs)
        addSample(nowMs - firstSentMs);
    else
        return false;
    return true;
}

void RoundTripEstimator::noteTimeout()
{
    ++m_timeouts;
    ++m_stalls;
    // Growth steps are 1.5, 2.25 and 3.375, the last capped at 3 in boundedMs(). By default the
    // seventh time-out is the first to lengthen the wait.
    if (m_timeouts > m_limits.lossAllowance && std::pow(1.5, m_backoff) < kMaxGrowth && boundedMs(0) < m_limits.maxTimeoutMs)
        ++m_backoff;
}

int RoundTripEstimator::boundedMs(int floorMs) const
{
    double base = m_limits.initialTimeoutMs;
    if (m_samples > 0)
        base = m_srttMs + std::max(double(m_limits.marginMs), m_limits.deviations * m_rttvarMs);
    base *= std::min(kMaxGrowth, std::pow(1.5, m_backoff));
    // Applied after the growth, so the floor itself is not multiplied.
    base = std::max(base, double(floorMs));
    const double bounded = std::clamp(base, double(m_limits.minTimeoutMs), double(m_limits.maxTimeoutMs));
    return int(std::ceil(bounded));
}

int RoundTripEstimator::timeoutMs(int floorMs) const
{
    const int wait = boundedMs(floorMs);
    if (!m_limits.doubleOnStall)
        return wait;
    // From a 300 ms wait, two stalls give 1200 and a third is cut to 2000. The exponent cap keeps
    // the power bounded.
    const double grown = wait * std::pow(std::max(1.0, m_limits.stallGrowth), std::min(m_stalls, 16));
    return int(std::ceil(std::min(double(m_limits.maxTimeoutMs), grown)));
}
