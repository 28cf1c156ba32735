/*
 * Runs one calibration on a worker thread: run() calls runMagCalibration(), which lets
 * collectSides() gather samples and then passes each present compass to fitSphere().
 * collectSides() alternates between waitForStillSide(), which names the side held, and
 * sampleSide(), which appends readings to the run's own work data. The IMU feed is shared with its
 * writer, so it is read only under its mutex. The presence flags, feed, time scale and run id are
 * plain members read without a lock, while the stop flag is atomic and may be set during a run.
 * Results leave through signals alone.
 */
#include "setup/compasscalworkerthread.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QMutexLocker>
#include <cfloat>
#include <cmath>
#include <new>

namespace {

// The limit is inclusive, so 199 still counts as near zero and 200 does not, while kGravity has to
// be exceeded. A reading of (850, 199, -50) is therefore Back, but (850, 200, 0) and (800, 0, 0)
// are no side.
constexpr int kNearZero = 199;
constexpr int kGravity = 800;
constexpr int kStillDelta = 100;
constexpr qint64 kStillMs = 1000;
constexpr double kSideRestMs = 200.0;

bool nearZero(int v)
{
    return v >= -kNearZero && v <= kNearZero;
}

} // namespace

CompassCalWorkerThread::CompassCalWorkerThread(QObject *parent) : QThread(parent) {}

void CompassCalWorkerThread::setCompassPresent(int compass, bool present)
{
    if (compass >= 0 && compass < 3)
        m_present[compass] = present;
}

// One axis must exceed kGravity in size while the other two stay near zero. No reading can satisfy
// two of the tests, so their order does not affect the answer; a tilted pose falls through to
// InvalidSide.
CompassCalWorkerThread::Side CompassCalWorkerThread::classifySide(int xacc, int yacc, int zacc)
{
    if (xacc > kGravity && nearZero(yacc) && nearZero(zacc))
        return Back;
    if (xacc < -kGravity && nearZero(yacc) && nearZero(zacc))
        return Front;
    if (yacc > kGravity && nearZero(xacc) && nearZero(zacc))
        return Left;
    if (yacc < -kGravity && nearZero(xacc) && nearZero(zacc))
        return Right;
    if (zacc > kGravity && nearZero(xacc) && nearZero(yacc))
        return Up;
    if (zacc < -kGravity && nearZero(xacc) && nearZero(yacc))
        return Down;
    return InvalidSide;
}

QString CompassCalWorkerThread::sideName(int side)
{
    // The order must follow the Side enum, since its values index this array. "error" sits at
    // InvalidSide, and the check below sends out-of-range numbers there too.
    static const char *const names[] = {"back", "front", "left", "right", "up", "down", "error"};
    if (side < 0 || side > InvalidSide)
        side = InvalidSide;
    return QString::fromLatin1(names[side]);
}

bool CompassCalWorkerThread::isStill(const int previous[3], const int current[3])
{
    for (int i = 0; i < 3; ++i) {
        if (std::abs(current[i] - previous[i]) >= kStillDelta)
            return false;
    }
    return true;
}

// The points are reduced to averaged sums once, and the iterations then work on those sums alone,
// so n affects only the first loop. An n of 0 makes the averages 0/0, and the resulting NaN
// reaches the centre, where runMagCalibration() tests for it.
void CompassCalWorkerThread::fitSphere(const float *x, const float *y, const float *z, unsigned n,
                                       unsigned maxIterations, float delta, float *a, float *b, float *c,
                                       float *radius)
{
    float xSum = 0, ySum = 0, zSum = 0;
    float xx = 0, yy = 0, zz = 0, xy = 0, xz = 0, yz = 0;
    float xxx = 0, yyy = 0, zzz = 0, xxy = 0, xxz = 0, yyx = 0, yyz = 0, zzx = 0, zzy = 0;
    for (unsigned i = 0; i < n; ++i) {
        const float x2 = x[i] * x[i];
        const float y2 = y[i] * y[i];
        const float z2 = z[i] * z[i];
        xSum += x[i];
        ySum += y[i];
        zSum += z[i];
        xx += x2;
        yy += y2;
        zz += z2;
        xy += x[i] * y[i];
        xz += x[i] * z[i];
        yz += y[i] * z[i];
        xxx += x2 * x[i];
        yyy += y2 * y[i];
        zzz += z2 * z[i];
        xxy += x2 * y[i];
        xxz += x2 * z[i];
        yyx += y2 * x[i];
        yyz += y2 * z[i];
        zzx += z2 * x[i];
        zzy += z2 * y[i];
    }
    const float count = static_cast<float>(n);
    const float xBar = xSum / count, yBar = ySum / count, zBar = zSum / count;
    const float Sxx = xx / count, Syy = yy / count, Szz = zz / count;
    const float Sxy = xy / count, Sxz = xz / count, Syz = yz / count;
    const float Sxxx = xxx / count, Syyy = yyy / count, Szzz = zzz / count;
    const float Sxxy = xxy / count, Sxxz = xxz / count, Syyx = yyx / count;
    const float Syyz = yyz / count, Szzx = zzx / count, Szzy = zzy / count;

    const float F0 = Sxx + Syy + Szz;
    const float F1 = 0.5f * F0;
    const float F2 = -8.0f * (Sxxx + Syyx + Szzx);
    const float F3 = -8.0f * (Sxxy + Syyy + Szzy);
    const float F4 = -8.0f * (Sxxz + Syyz + Szzz);

    // The search starts at the mean of the points.
    float A = xBar, B = yBar, C = zBar;
    float QS = 0, QB = 0, Rsq = 0, Q0 = 0, Q1 = 0, Q2 = 0;
    // These values depend on the current centre and must be recomputed whenever A, B or C changes.
    // Rsq is the mean squared distance from the points to the centre: for (1,0,0) and (3,0,0) with
    // the centre at 2, F0 is 5, QB is -8 and QS is 4, which gives 1.
    auto update = [&] {
        QS = A * A + B * B + C * C;
        QB = -2.0f * (A * xBar + B * yBar + C * zBar);
        Rsq = F0 + QB + QS;
        Q0 = 0.5f * (QS - Rsq);
        Q1 = F1 + Q0;
        Q2 = 8.0f * (QS - Rsq + QB + F0);
    };
    update();
    for (unsigned i = 0; i < maxIterations; ++i) {
        float dA = Q2 + 16.0f * (A * A - 2.0f * A * xBar + Sxx);
        float dB = Q2 + 16.0f * (B * B - 2.0f * B * yBar + Syy);
        float dC = Q2 + 16.0f * (C * C - 2.0f * C * zBar + Szz);
        // A divisor this close to zero is replaced by 1 so the step stays finite. If all samples
        // are zero, for example, both the numerator and dA are 0, and 0/0 would turn the centre
        // into NaN.
        if (std::fabs(dA) < FLT_EPSILON)
            dA = 1.0f;
        if (std::fabs(dB) < FLT_EPSILON)
            dB = 1.0f;
        if (std::fabs(dC) < FLT_EPSILON)
            dC = 1.0f;
        // All three steps use the old A, B and C. Assigning one of them before the others are
        // computed would change the iteration.
        const float aNew = A - (F2 + 16.0f * (B * Sxy + C * Sxz + xBar * (-A * A - Q0) + A * (Sxx + Q1 - C * zBar - B * yBar))) / dA;
        const float bNew = B - (F3 + 16.0f * (A * Sxy + C * Syz + yBar * (-B * B - Q0) + B * (Syy + Q1 - A * xBar - C * zBar))) / dB;
        const float cNew = C - (F4 + 16.0f * (A * Sxz + B * Syz + zBar * (-C * C - Q0) + C * (Szz + Q1 - A * xBar - B * yBar))) / dC;
        const float change = (aNew - A) * (aNew - A) + (bNew - B) * (bNew - B) + (cNew - C) * (cNew - C);
        // The caller passes a delta of 0, so the loop ends early only when the squared step comes
        // out as exactly zero in single precision; otherwise it runs to maxIterations. Leaving
        // before the assignment keeps Rsq matched to the centre returned.
        if (change <= delta)
            break;
        A = aNew;
        B = bNew;
        C = cNew;
        update();
    }
    *a = A;
    *b = B;
    *c = C;
    *radius = std::sqrt(Rsq);
}

// Every text carries severity 6, the error texts included, so a receiver has to tell them apart by
// their wording.
void CompassCalWorkerThread::emitThreadText(const QString &text)
{
    qDebug() << text;
    emit vehicleTextThreadMessage(6, text);
}

// Converts scaled milliseconds to whole microseconds: 250 ms at a scale of 0.01 sleeps 2500. A
// result below one microsecond is skipped. The sleep is not cut short by a stop request, which
// callers notice only afterwards.
void CompassCalWorkerThread::sleepScaled(double ms)
{
    const unsigned long usec = static_cast<unsigned long>(ms * m_timeScale * 1000.0);
    if (usec > 0)
        QThread::usleep(usec);
}

// runFinished is emitted for success, failure and cancellation alike. On success the offsets have
// already been emitted by then, so a receiver handling signals in order has them before the end of
// the run.
void CompassCalWorkerThread::run()
{
    const int result = runMagCalibration();
    if (result == Success) {
        emitThreadText(QStringLiteral("[cal] progress <100>"));
        emitThreadText(QStringLiteral("[cal] calibration done: mag"));
    }
    emit runFinished(m_runId, result);
}

// Buffers are allocated before the operator is asked for anything, so running out of memory ends
// the run at once. Offsets are held back until every present compass has passed its fit.
int CompassCalWorkerThread::runMagCalibration()
{
    MagCalWorkData work;
    int result = Success;
    // Room for 6 sides of 40 points, 240 samples per compass.
    const size_t points = size_t(kSides) * kPointsPerSide;
    for (int k = 0; k < 3; ++k) {
        if (!m_present[k])
            continue;
        try {
            work.x[k].assign(points, 0.0f);
            work.y[k].assign(points, 0.0f);
            work.z[k].assign(points, 0.0f);
        } catch (const std::bad_alloc &) {
            emitThreadText(QStringLiteral("[cal] ERROR: out of memory"));
            result = Failure;
        }
    }
    if (result == Success) {
        result = collectSides(work);
        if (result == Success) {
            float centre[3][3] = {};
            for (int k = 0; k < 3; ++k) {
                if (!m_present[k])
                    continue;
                float radius = 0.0f;
                // The fit gets the number of samples taken, not the buffer size, because unfilled
                // entries are still zero and would pull the centre towards the origin.
                fitSphere(work.x[k].data(), work.y[k].data(), work.z[k].data(), work.samplesTaken[k], 100, 0.0f,
                          &centre[k][0], &centre[k][1], &centre[k][2], &radius);
                // The loop carries on after a failure, so each compass with a bad fit gets its own
                // error text.
                if (std::isnan(centre[k][0]) || std::isnan(centre[k][1]) || std::isnan(centre[k][2])) {
                    emitThreadText(QStringLiteral("[cal] ERROR: NaN in sphere fit for mag %1").arg(k));
                    result = Failure;
                }
            }
            if (result == Success) {
                for (int k = 0; k < 3; ++k) {
                    if (!m_present[k])
                        continue;
                    // Adding the offset to a reading moves the sphere's centre to the origin: a
                    // centre of 120 on x gives an offset of -120.
                    const float ox = -centre[k][0], oy = -centre[k][1], oz = -centre[k][2];
                    emitThreadText(QStringLiteral("[cal] mag #%1 off: x:%2 y:%3 z:%4")
                                       .arg(k)
                                       .arg(double(ox), 0, 'g', 6)
                                       .arg(double(oy), 0, 'g', 6)
                                       .arg(double(oz), 0, 'g', 6));
                    emit compassOffsets(m_runId, k, ox, oy, oz);
                }
            }
        }
    }
    return result;
}

// Sides may be done in any order. Each pass lists what is still pending, and a pose that cannot be
// used just starts another pass, so the loop ends only with all sides done, a stop request or a
// failed sampling.
int CompassCalWorkerThread::collectSides(MagCalWorkData &work)
{
    for (;;) {
        // Also catches a stop that made waitForStillSide() return early, since its InvalidSide
        // result leads back here.
        if (m_stop.load())
            return Cancelled;
        bool all = true;
        QString pending;
        for (int s = 0; s < kSides; ++s) {
            if (!work.sideDone[s]) {
                all = false;
                pending += QLatin1Char(' ') + sideName(s);
            }
        }
        if (all)
            return Success;
        emitThreadText(QStringLiteral("[cal] pending:%1").arg(pending));
        emitThreadText(QStringLiteral("[cal] hold vehicle still on a pending side"));
        const int side = waitForStillSide();
        if (side == InvalidSide) {
            emitThreadText(QStringLiteral("[cal] detected motion, hold still..."));
            continue;
        }
        // A finished side is not sampled again: the buffers hold exactly one set of points per
        // side, and a repeat would use up the room of a side still pending.
        if (work.sideDone[side]) {
            emitThreadText(QStringLiteral("%1 side already completed").arg(sideName(side)));
            emitThreadText(QStringLiteral("rotate to a pending side"));
            continue;
        }
        emitThreadText(QStringLiteral("[cal] %1 orientation detected").arg(sideName(side)));
        const int result = sampleSide(work, side);
        if (result != Success)
            return result;
        emitThreadText(QStringLiteral("[cal] %1 side done, rotate to a different side").arg(sideName(side)));
        work.sideDone[side] = true;
        sleepScaled(kSideRestMs);
    }
}

// Polls about once a millisecond until consecutive readings have stayed still for longer than the
// scaled second; one moving reading restarts the clock. Returns InvalidSide if the pose held
// matches no side. A stop request also ends the wait, so the caller must check the flag itself.
int CompassCalWorkerThread::waitForStillSide()
{
    // Starting from zero makes a first reading with 100 or more on some axis count as motion,
    // which costs one poll.
    int previous[3] = {0, 0, 0};
    int current[3] = {0, 0, 0};
    QElapsedTimer still;
    const qint64 stillNeededMs = qint64(double(kStillMs) * m_timeScale);
    for (;;) {
        {
            // The three axes are copied under one lock so that they belong to the same update, and
            // the lock is released before the sleep so the writer is not held up.
            QMutexLocker lock(&m_feed->mutex);
            current[0] = m_feed->rawImu.xacc;
            current[1] = m_feed->rawImu.yacc;
            current[2] = m_feed->rawImu.zacc;
        }
        if (isStill(previous, current)) {
            if (!still.isValid())
                still.start();
            else if (still.elapsed() > stillNeededMs)
                break;
        } else {
            still.invalidate();
        }
        if (m_stop.load())
            break;
        for (int i = 0; i < 3; ++i)
            previous[i] = current[i];
        QThread::usleep(1000);
    }
    const Side side = classifySide(current[0], current[1], current[2]);
    if (side == InvalidSide) {
        emitThreadText(QStringLiteral("[cal] ERROR: invalid orientation"));
        return InvalidSide;
    }
    return side;
}

// Appends one side's points for every present compass. A cancelled side leaves its samples behind
// in the work data, which is harmless because collectSides() then returns and no fit is made.
int CompassCalWorkerThread::sampleSide(MagCalWorkData &work, int side)
{
    const QString name = sideName(side);
    emitThreadText(QStringLiteral("[cal] Rotate vehicle around the detected orientation"));
    emitThreadText(QStringLiteral("[cal] Continue rotation for %1 seconds").arg(work.secondsPerSide));
    // 10,000,000 microseconds over 40 points gives 250,000, so one sample every 250 ms before
    // scaling.
    const double intervalUs = double(work.usecPerSide) / double(work.pointsPerSide);
    if (m_stop.load())
        return Cancelled;
    for (unsigned i = 1; i <= work.pointsPerSide; ++i) {
        for (int k = 0; k < 3; ++k) {
            if (!m_present[k])
                continue;
            float mx, my, mz;
            {
                QMutexLocker lock(&m_feed->mutex);
                mx = m_feed->records[k].xmag;
                my = m_feed->records[k].ymag;
                mz = m_feed->records[k].zmag;
            }
            // Each compass's running count is its write position across all sides, so the second
            // side starts at index 40. The size check keeps writes inside the buffers.
            const unsigned at = work.samplesTaken[k];
            if (at < work.x[k].size()) {
                work.x[k][at] = mx;
                work.y[k][at] = my;
                work.z[k][at] = mz;
                ++work.samplesTaken[k];
            }
        }
        // Finished sides count in full and the current one adds up to 16: with 2 sides done and
        // point 20 of 40, 33 + 8 gives 41. The last point of the sixth side gives 83 + 16 = 99,
        // leaving 100 for the end.
        const int progress = int(100u * work.sidesDone / kSides) + int(16u * i / work.pointsPerSide);
        emitThreadText(QStringLiteral("[cal] %1 side calibration: progress <%2>").arg(name).arg(progress));
        sleepScaled(intervalUs / 1000.0);
        // No stop check follows the last point, so a side with all its points is completed;
        // collectSides() sees the request on its next pass.
        if (i < work.pointsPerSide && m_stop.load())
            return Cancelled;
    }
    emitThreadText(QStringLiteral("[cal] %1 side done, rotate to a different side").arg(name));
    ++work.sidesDone;
    emitThreadText(QStringLiteral("[cal] progress <%1>").arg(100u * work.sidesDone / kSides));
    return Success;
}
