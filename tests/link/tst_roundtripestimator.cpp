// The resend time-out of the transfers: it follows the measured round trip, grows with its jitter,
// stays between its floor and ceiling, and lengthens only when time-outs outrun the losses a lossy
// radio explains, until a clean answer is measured again. Which answers are samples, and the stall
// growth a sender may ask for.

#include "link/roundtripestimator.h"

#include <QtTest>

namespace {
const RoundTripEstimator::Limits kLimits{1000, 12, 2000, 12};

QList<int> repeated(int n, int ms)
{
    QList<int> list;
    for (int i = 0; i < n; ++i)
        list << ms;
    return list;
}
} // namespace

class TestRoundTripEstimator : public QObject
{
    Q_OBJECT
private slots:
    void followsTheSamples_data();
    void followsTheSamples();
    void timeoutsBeyondTheLossesLengthenTheWait_data();
    void timeoutsBeyondTheLossesLengthenTheWait();
    void answersThatMeasureTheRoundTrip_data();
    void answersThatMeasureTheRoundTrip();
    void stallGrowthDoublesToTheCeiling_data();
    void stallGrowthDoublesToTheCeiling();
};

void TestRoundTripEstimator::followsTheSamples_data()
{
    QTest::addColumn<QList<int>>("samples");
    QTest::addColumn<int>("atLeast");
    QTest::addColumn<int>("atMost");
    QTest::newRow("none yet: the first wait") << QList<int>{} << 1000 << 1000;
    QTest::newRow("one sample: three times it") << QList<int>{100} << 300 << 300;
    QTest::newRow("steady 15 ms: just above it") << repeated(40, 15) << 27 << 30;
    QTest::newRow("steady 1 ms: the floor") << repeated(40, 1) << 12 << 13;
    QTest::newRow("steady 5 s: the ceiling") << repeated(10, 5000) << 2000 << 2000;
    QTest::newRow("jitter 10..50 ms: beyond the slowest") << QList<int>{10, 50, 10, 50, 10, 50, 10, 50, 10, 50,
                                                                        10, 50, 10, 50, 10, 50, 10, 50, 10, 50}
                                                          << 80 << 160;
}

void TestRoundTripEstimator::followsTheSamples()
{
    QFETCH(QList<int>, samples);
    QFETCH(int, atLeast);
    QFETCH(int, atMost);
    RoundTripEstimator rtt(kLimits);
    for (int ms : samples)
        rtt.addSample(ms);
    QVERIFY2(rtt.timeoutMs() >= atLeast && rtt.timeoutMs() <= atMost, qPrintable(QString::number(rtt.timeoutMs())));
    rtt.reset();
    QCOMPARE(rtt.timeoutMs(), 1000);
    QVERIFY(!rtt.hasSample());
}

void TestRoundTripEstimator::timeoutsBeyondTheLossesLengthenTheWait_data()
{
    QTest::addColumn<int>("allowance");
    QTest::newRow("the usual allowance") << RoundTripEstimator::kLossAllowance;
    QTest::newRow("a lossier link's") << 16;
}

void TestRoundTripEstimator::timeoutsBeyondTheLossesLengthenTheWait()
{
    QFETCH(int, allowance);
    RoundTripEstimator::Limits limits = kLimits;
    limits.lossAllowance = allowance;
    RoundTripEstimator rtt(limits);
    for (int i = 0; i < 40; ++i)
        rtt.addSample(20);
    const int steady = rtt.timeoutMs();
    QVERIFY(steady < 40);

    // The first time-outs since the last sample are losses: the wait stays.
    for (int n = 1; n <= allowance; ++n) {
        rtt.noteTimeout();
        QCOMPARE(rtt.timeoutMs(), steady);
    }
    // Further ones: the round trip may have grown past the wait (then no answer is a sample), the
    // wait lengthens each time, to three times its value at most, and stays so until a sample.
    int previous = steady;
    for (int n = 0; n < 30; ++n) {
        rtt.noteTimeout();
        QVERIFY(rtt.timeoutMs() >= previous);
        previous = rtt.timeoutMs();
    }
    QVERIFY2(rtt.timeoutMs() > 2 * steady && rtt.timeoutMs() <= 3 * steady + 1, qPrintable(QString::number(rtt.timeoutMs())));
    // The ceiling holds whatever the growth.
    RoundTripEstimator slow(limits);
    slow.addSample(1500);
    for (int n = 0; n < 30; ++n)
        slow.noteTimeout();
    QCOMPARE(slow.timeoutMs(), kLimits.maxTimeoutMs);
    rtt.addSample(20);
    QVERIFY(rtt.timeoutMs() < 60);
    // A sample starts the count again.
    for (int n = 1; n <= allowance; ++n)
        rtt.noteTimeout();
    QVERIFY(rtt.timeoutMs() < 60);
}

void TestRoundTripEstimator::answersThatMeasureTheRoundTrip_data()
{
    QTest::addColumn<int>("known");   // the round trip measured before, 0: none
    QTest::addColumn<int>("first");   // first copy sent at
    QTest::addColumn<int>("last");    // last copy sent at
    QTest::addColumn<int>("answer");  // answer heard at
    QTest::addColumn<int>("sample");  // the sample it gives, -1: none
    QTest::newRow("sent once") << 0 << 100 << 100 << 180 << 80;
    QTest::newRow("sent once, after others") << 40 << 100 << 100 << 130 << 30;
    QTest::newRow("resent, answered at once after the copy: the first's") << 40 << 100 << 200 << 210 << 110;
    QTest::newRow("resent, answered a round trip after the copy") << 40 << 100 << 200 << 240 << -1;
    QTest::newRow("resent, half the quickest after the copy") << 40 << 100 << 200 << 220 << -1;
    QTest::newRow("resent, nothing measured before") << 0 << 100 << 200 << 201 << -1;
}

void TestRoundTripEstimator::answersThatMeasureTheRoundTrip()
{
    QFETCH(int, known);
    QFETCH(int, first);
    QFETCH(int, last);
    QFETCH(int, answer);
    QFETCH(int, sample);
    RoundTripEstimator rtt(kLimits);
    if (known > 0)
        rtt.addSample(known);
    rtt.noteTimeout();
    QCOMPARE(rtt.stalls(), 1);
    rtt.noteAnswer(answer, first, last, first != last);
    // Only a sample ends a stall: after an answer that is none the round trip may be longer than
    // the wait.
    QCOMPARE(rtt.stalls(), sample >= 0 ? 0 : 1);
    // The one sample a fresh estimator would have, or what it had before.
    RoundTripEstimator expected(kLimits);
    if (known > 0)
        expected.addSample(known);
    if (sample >= 0)
        expected.addSample(sample);
    QCOMPARE(rtt.hasSample(), expected.hasSample());
    QCOMPARE(rtt.smoothedMs(), expected.smoothedMs());
    QCOMPARE(rtt.fastestMs(), expected.fastestMs());
}

void TestRoundTripEstimator::stallGrowthDoublesToTheCeiling_data()
{
    QTest::addColumn<bool>("doubling");
    QTest::addColumn<int>("floor");
    QTest::addColumn<double>("growth");
    QTest::addColumn<QList<int>>("waits"); // before any time-out, then after each
    // The steady 20 ms round trip waits 32 ms; the usual growth starts after the allowance.
    QTest::newRow("without it: the usual growth only") << false << 0 << 2.0 << QList<int>{32, 32, 32, 32, 32, 32, 32, 48};
    QTest::newRow("doubles each time, to the ceiling")
        << true << 0 << 2.0 << QList<int>{32, 64, 128, 256, 512, 1024, 2000, 2000};
    QTest::newRow("a floor is doubled too") << true << 100 << 2.0 << QList<int>{100, 200, 400, 800, 1600, 2000, 2000, 2000};
    QTest::newRow("a floor above the ceiling is the ceiling") << true << 5000 << 2.0 << QList<int>{2000, 2000};
    QTest::newRow("a gentler growth, to the ceiling")
        << true << 100 << 1.5 << QList<int>{100, 150, 225, 338, 507, 760, 1140, 1709, 2000};
}

void TestRoundTripEstimator::stallGrowthDoublesToTheCeiling()
{
    QFETCH(bool, doubling);
    QFETCH(int, floor);
    QFETCH(double, growth);
    QFETCH(QList<int>, waits);
    RoundTripEstimator::Limits limits = kLimits;
    limits.doubleOnStall = doubling;
    limits.stallGrowth = growth;
    RoundTripEstimator rtt(limits);
    RoundTripEstimator plain(kLimits);
    for (int i = 0; i < 40; ++i) {
        rtt.addSample(20);
        plain.addSample(20);
    }
    for (int i = 0; i < waits.size(); ++i) {
        if (i > 0) {
            rtt.noteTimeout();
            plain.noteTimeout();
        }
        QVERIFY2(qAbs(rtt.timeoutMs(floor) - waits.at(i)) <= 1,
                 qPrintable(QStringLiteral("after %1: %2").arg(i).arg(rtt.timeoutMs(floor))));
    }
    // Progress ends the stall, and the wait is the one without it; the round trip it did not
    // measure stays as it was.
    const double smoothed = rtt.smoothedMs();
    rtt.noteProgress();
    QCOMPARE(rtt.stalls(), 0);
    QCOMPARE(rtt.smoothedMs(), smoothed);
    QCOMPARE(rtt.timeoutMs(floor), plain.timeoutMs(floor));
}

QTEST_GUILESS_MAIN(TestRoundTripEstimator)
#include "tst_roundtripestimator.moc"
