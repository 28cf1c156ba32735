// The resend time-out of the transfers: it follows the measured round trip, grows with its jitter,
// stays between its floor and ceiling, and lengthens only when time-outs outrun the losses a lossy
// radio explains, until a clean answer is measured again.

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

QTEST_GUILESS_MAIN(TestRoundTripEstimator)
#include "tst_roundtripestimator.moc"
