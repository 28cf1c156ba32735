#ifndef PARAMETERDOWNLOAD_H
#define PARAMETERDOWNLOAD_H

#include <QBitArray>
#include "link/roundtripestimator.h"

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>

// Bookkeeping of one full parameter download over a lossy link. The vehicle streams its list after
// PARAM_REQUEST_LIST; values lost on the way are asked for again one by one (PARAM_REQUEST_READ by
// index), a few at a time and paced, so a radio without flow control does not overflow. Any value
// that fills a gap counts, whichever request it answers. When nothing arrives for a while the list
// is requested again; when those retries are spent the download fails with the values still
// missing. The download is complete only when every index 0..count-1 has arrived.
//
// The owner sends what the signals ask for and feeds every PARAM_VALUE of the vehicle to
// received(). GUI thread only.
class ParameterDownload : public QObject
{
    Q_OBJECT
public:
    struct Timing
    {
        int tickMs = 15;             // at most one read request per tick
        int window = 8;              // read requests in flight
        int quietMs = 1000;          // no value for this long: the streamed list is over
        int listTimeoutMs = 1500;    // nothing at all after a list request: ask again
        int stallMs = 5000;          // no new value while filling gaps: ask for the list again
        int listRetries = 2;         // list requests after the first one before the pace slows
                                     // (nothing arrived) or the download fails (values missing)
        int minReadTimeoutMs = 250;  // a read not answered within the timeout is asked again later
        int maxReadTimeoutMs = 2000; // (the time-out follows the measured round trip of the reads)
    };

    explicit ParameterDownload(QObject *parent = nullptr);

    void setTiming(const Timing &timing) { m_timing = timing; }
    Timing timing() const { return m_timing; }

    // A PARAM_REQUEST_LIST has just been sent: a new download starts with nothing stored.
    void start();
    // Ends the bookkeeping without a result (link closed, download abandoned).
    void stop();
    bool isRunning() const { return m_running; }

    // A PARAM_VALUE of the vehicle. Returns true when it completed the download.
    bool received(int index, int count);

    // 0 until a value told the count.
    int expectedCount() const { return m_count; }
    int storedCount() const { return m_stored; }
    // The share of the list stored (0 while the count is unknown).
    float progress() const;
    int missingCount() const { return m_count - m_stored; }
    int readsInFlight() const { return m_inFlight.size(); }

signals:
    void listRequested();
    void readRequested(int index);
    // Retries are spent with values missing; the text is for the operator.
    void failed(QString message);

private:
    void tick();
    int readTimeoutMs() const;
    int nextMissing();

    Timing m_timing;
    QTimer m_timer;
    QElapsedTimer m_clock;
    bool m_running = false;
    bool m_filling = false;
    int m_count = 0;
    int m_stored = 0;
    QBitArray m_have;
    QHash<int, qint64> m_inFlight; // index -> time sent
    QBitArray m_asked;             // read requested at least once
    QSet<int> m_askedAgain;        // read requested more than once
    int m_cursor = 0;
    int m_listRequests = 0;
    qint64 m_lastListRequest = 0;
    qint64 m_lastValue = 0;
    qint64 m_lastProgress = 0;
    RoundTripEstimator m_roundTrip;
};

#endif // PARAMETERDOWNLOAD_H
