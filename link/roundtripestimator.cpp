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
}

void RoundTripEstimator::addSample(qint64 ms)
{
    const double r = double(std::max<qint64>(0, ms));
    if (m_samples == 0) {
        m_srttMs = r;
        m_rttvarMs = r / 2.0;
        m_fastestMs = qint64(r);
    } else {
        m_fastestMs = std::min(m_fastestMs, qint64(r));
        m_rttvarMs = 0.75 * m_rttvarMs + 0.25 * std::fabs(m_srttMs - r);
        m_srttMs = 0.875 * m_srttMs + 0.125 * r;
    }
    ++m_samples;
    m_timeouts = 0;
    m_backoff = 0;
}

void RoundTripEstimator::noteTimeout()
{
    ++m_timeouts;
    if (m_timeouts > m_limits.lossAllowance && std::pow(1.5, m_backoff) < kMaxGrowth && timeoutMs() < m_limits.maxTimeoutMs)
        ++m_backoff;
}

int RoundTripEstimator::timeoutMs() const
{
    double base = m_limits.initialTimeoutMs;
    if (m_samples > 0)
        base = m_srttMs + std::max(double(m_limits.marginMs), m_limits.deviations * m_rttvarMs);
    base *= std::min(kMaxGrowth, std::pow(1.5, m_backoff));
    const double bounded = std::clamp(base, double(m_limits.minTimeoutMs), double(m_limits.maxTimeoutMs));
    return int(std::ceil(bounded));
}
