#ifndef COMPASSCALWORKERTHREAD_H
#define COMPASSCALWORKERTHREAD_H

#include "mavlink.h"

#include <QMutex>
#include <QString>
#include <QThread>

#include <atomic>
#include <memory>
#include <vector>

// The magnetometer readings a station-side compass run samples, written on the GUI thread by the
// link's IMU signals and read by the worker. Record k (the SCALED_IMU2 layout) feeds compass k:
// record 0 takes the sensor values of RAW_IMU, records 1 and 2 are SCALED_IMU2 and SCALED_IMU3.
struct CompassImuFeed
{
    QMutex mutex;
    mavlink_raw_imu_t rawImu{};
    mavlink_scaled_imu2_t records[3]{};
};

// One station-side compass run: asks for the six sides, samples each compass while the vehicle is
// turned around each side, fits a sphere per compass and reports the negated centre as its offsets.
// Everything it says is a "[cal]" text.
class CompassCalWorkerThread : public QThread
{
    Q_OBJECT
public:
    enum Side { Back = 0, Front, Left, Right, Up, Down, InvalidSide };
    enum Result { Success = 0, Failure = 1, Cancelled = 2 };

    static constexpr int kSides = 6;
    static constexpr int kPointsPerSide = 40;
    static constexpr int kSecondsPerSide = 10;

    explicit CompassCalWorkerThread(QObject *parent = nullptr);

    // Set before start(): which compasses take part, where the readings come from, and how much
    // long every wait lasts against the operator's pace (1; tests run faster with less).
    void setCompassPresent(int compass, bool present);
    void setImuFeed(std::shared_ptr<CompassImuFeed> feed) { m_feed = std::move(feed); }
    void setTimeScale(double scale) { m_timeScale = scale > 0.0 ? scale : 1.0; }
    void setRunId(int id) { m_runId = id; }

    void requestStop() { m_stop.store(true); }
    bool stopRequested() const { return m_stop.load(); }

    static Side classifySide(int xacc, int yacc, int zacc);
    static QString sideName(int side);
    // Two accelerometer readings count as still when no axis moved by 100 or more.
    static bool isStill(const int previous[3], const int current[3]);
    // Least-squares sphere through the points; centre and radius. Single precision throughout.
    static void fitSphere(const float *x, const float *y, const float *z, unsigned n, unsigned maxIterations,
                          float delta, float *a, float *b, float *c, float *radius);

signals:
    void vehicleTextThreadMessage(int severity, QString text);
    // Offsets of one present compass (0-based) of a successful run.
    void compassOffsets(int runId, int compass, float x, float y, float z);
    void runFinished(int runId, int result);

protected:
    void run() override;

private:
    struct MagCalWorkData
    {
        unsigned sidesDone = 0;
        unsigned pointsPerSide = kPointsPerSide;
        unsigned secondsPerSide = kSecondsPerSide;
        quint64 usecPerSide = quint64(kSecondsPerSide) * 1000000;
        unsigned samplesTaken[3] = {0, 0, 0};
        bool sideDone[kSides] = {};
        std::vector<float> x[3], y[3], z[3];
    };

    int runMagCalibration();
    int collectSides(MagCalWorkData &work);
    int waitForStillSide();
    int sampleSide(MagCalWorkData &work, int side);
    void emitThreadText(const QString &text);
    void sleepScaled(double ms);

    bool m_present[3] = {false, false, false};
    std::shared_ptr<CompassImuFeed> m_feed;
    std::atomic<bool> m_stop{false};
    double m_timeScale = 1.0;
    int m_runId = 0;
};

#endif // COMPASSCALWORKERTHREAD_H
