#ifndef ROUNDTRIPESTIMATOR_H
#define ROUNDTRIPESTIMATOR_H

#include <QtGlobal>

// The round trip of a request and its answer on the link, and the time-out a sender waits before
// asking again: the smoothed round trip plus four times its mean deviation (or the margin when
// that is larger), between a floor and a ceiling the user sets. One rule for every transfer that
// resends on a time-out.
//
// Only an answer to a request sent once is a sample: an answer to a resent one may belong to
// either copy. A lost frame is the likely cause of a time-out, so the first few since the last
// sample keep the wait; further ones lengthen it by half each time, to at most three times the
// wait, until a sample arrives (the round trip may have grown past the wait, and then no answer
// would ever be a sample). The bound matters on a lossy radio: runs of ten lost rounds are common
// at 30 % loss, and an unbounded growth would turn each into seconds of silence.
//
// A sender may ask for a stall growth as well: each time-out in a row then doubles the wait (or
// grows it by the sender's own factor), up to the maximum, until a sample, or an answer the sender counts as progress, ends the stall. An
// answer to a resent request that is no sample keeps it: the round trip may have grown past the
// wait, and the next request waits as long.
class RoundTripEstimator
{
public:
    // Time-outs since the last sample that still count as losses before the wait grows (default).
    static constexpr int kLossAllowance = 6;

    struct Limits
    {
        int initialTimeoutMs = 1000; // before the first sample
        int minTimeoutMs = 10;
        int maxTimeoutMs = 2000;
        int marginMs = 10;          // at least this much beyond the smoothed round trip
        int lossAllowance = kLossAllowance;
        // The spread allowed beyond the smoothed round trip, in mean deviations.
        double deviations = 4.0;
        // Each time-out in a row without an answer multiplies the wait by stallGrowth, to
        // maxTimeoutMs.
        bool doubleOnStall = false;
        double stallGrowth = 2.0;
    };

    RoundTripEstimator() = default;
    explicit RoundTripEstimator(const Limits &limits) : m_limits(limits) {}

    void setLimits(const Limits &limits) { m_limits = limits; }
    Limits limits() const { return m_limits; }

    // Forgets every sample (a new link, a new download).
    void reset();
    // The round trip of a request sent once and its answer.
    void addSample(qint64 ms);
    // An answer at nowMs to a request first sent at firstSentMs and last at lastSentMs (resent: sent
    // more than once): a sample when it surely measures one copy's round trip.
    // Returns whether it was one.
    bool noteAnswer(qint64 nowMs, qint64 firstSentMs, qint64 lastSentMs, bool resent);
    // Progress that measures nothing (new data after a probe, a burst going on): the end of a stall.
    void noteProgress() { m_stalls = 0; }
    // A request waited for its time-out.
    void noteTimeout();

    // The wait before asking again; floorMs raises it (a slow line's pace) before any stall growth,
    // within the limits.
    int timeoutMs(int floorMs = 0) const;
    // Time-outs in a row since the last sample or progress.
    int stalls() const { return m_stalls; }
    // Time-outs since the last sample.
    int timeoutsSinceSample() const { return m_timeouts; }
    bool hasSample() const { return m_samples > 0; }
    double smoothedMs() const { return m_srttMs; }
    double deviationMs() const { return m_rttvarMs; }
    // The quickest answer measured (0 before any).
    qint64 fastestMs() const { return m_fastestMs; }

    static constexpr double kMaxGrowth = 3.0;

private:
    int boundedMs(int floorMs) const;

    Limits m_limits;
    int m_samples = 0;
    double m_srttMs = 0;
    double m_rttvarMs = 0;
    qint64 m_fastestMs = 0;
    int m_timeouts = 0; // since the last sample
    int m_backoff = 0;
    int m_stalls = 0;
};

#endif // ROUNDTRIPESTIMATOR_H
