// A full parameter download over a lossy link: the station against the fake vehicle through a
// seeded proxy that loses frames both ways. Completion means every value arrived; lost values are
// asked for again by index, a few at a time; retries that are spent end in a reported failure.

#include "fakevehicle.h"
#include "linkfixture.h"
#include "lossyproxy.h"
#include "paramcache.h"
#include "link/mavlinkadapter.h"
#include "link/myserialport.h"
#include "link/parameterdownload.h"

#include <QElapsedTimer>
#include <QScopeGuard>
#include <QSet>
#include <QSignalSpy>
#include <QtTest>

namespace {

QList<FakeVehicle::Param> makeParams(int n)
{
    QList<FakeVehicle::Param> params;
    for (int i = 0; i < n; ++i)
        params.append({QStringLiteral("PRM_%1").arg(i, 4, 10, QLatin1Char('0')), float(i) * 0.5f, 9});
    return params;
}

bool waitAny(QSignalSpy &a, QSignalSpy &b, int timeoutMs)
{
    QElapsedTimer t;
    t.start();
    while (a.isEmpty() && b.isEmpty() && t.elapsed() < timeoutMs)
        FakeVehicle::processEventsFor(5);
    return !a.isEmpty() || !b.isEmpty();
}

} // namespace

class TestParamDownload : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void throughLoss_data();
    void throughLoss();
    void lostListRequestIsRepeated();
    void failureAfterRetries();
    void nothingArrives();
    void readWindowAndPacing();

private:

    MySerialPort *m_link = nullptr;
    MavlinkAdapter *m_adapter = nullptr;
    FakeVehicle m_vehicle;
    LossyProxy m_proxy{20261226};
    QList<int> m_handlers;
};

void TestParamDownload::initTestCase()
{
    m_link = MySerialPort::getInstance();
    m_adapter = MavlinkAdapter::getInstance();
    m_vehicle.setParameters(makeParams(20));
    m_vehicle.setCommandAutoReply(false);
    m_vehicle.setMissionAutoReply(false);
    QVERIFY(m_vehicle.listenTcp());
    QVERIFY(m_proxy.listen(m_vehicle.tcpPort()));
    // Heartbeats often enough that no loss rate here makes the link look lost.
    const QString failure = openTcpLinkVia(m_link, m_vehicle, m_proxy.port(), 100);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    // The open's own download.
    QTRY_VERIFY_WITH_TIMEOUT(!m_adapter->getParamDownloadFlag(), 10000);
    QCOMPARE(m_link->m_paramNameMap.size(), 20);
}

void TestParamDownload::init()
{
    m_proxy.setLoss(0);
    m_proxy.resetCounters();
    m_adapter->parameterDownload()->setTiming(ParameterDownload::Timing());
    clearParameterCache();
    m_vehicle.clearFrames();
}

void TestParamDownload::cleanup()
{
    for (int id : qAsConst(m_handlers))
        m_vehicle.removeHandler(id);
    m_handlers.clear();
    m_adapter->setParamDownloadFlag(false);
    m_proxy.setLoss(0);
}

void TestParamDownload::throughLoss_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<double>("toVehicle");
    QTest::addColumn<double>("toStation");
    QTest::newRow("no loss") << 1500 << 0.0 << 0.0;
    QTest::newRow("10 % both ways") << 1000 << 0.1 << 0.1;
    QTest::newRow("30 % both ways") << 500 << 0.3 << 0.3;
    QTest::newRow("half the replies lost") << 300 << 0.0 << 0.5;
}

void TestParamDownload::throughLoss()
{
    QFETCH(int, count);
    QFETCH(double, toVehicle);
    QFETCH(double, toStation);
    const QList<FakeVehicle::Param> params = makeParams(count);
    m_vehicle.setParameters(params);
    m_proxy.setLoss(LossyProxy::ToVehicle, toVehicle);
    m_proxy.setLoss(LossyProxy::ToStation, toStation);

    // The seeded loss may drop a list request and its retries as well (a lost list request has its own
    // test): enough list requests here that the list surely gets through.
    ParameterDownload::Timing timing;
    timing.listRetries = 8;
    m_adapter->parameterDownload()->setTiming(timing);

    QSignalSpy done(m_link, &MySerialPort::paramDownloadSuccessfully);
    QSignalSpy failed(m_link, &MySerialPort::paramDownloadFailed);
    QList<float> progress;
    auto ctx = std::make_unique<QObject>();
    connect(m_link, &MySerialPort::paramUpdated, ctx.get(), [&] { progress << m_link->updateProgressBarValue(); });
    m_adapter->refreshParameters();
    QVERIFY(waitAny(done, failed, 90000));

    QVERIFY2(failed.isEmpty(), qPrintable(failed.value(0).value(0).toString()));
    QCOMPARE(done.count(), 1);
    QVERIFY(!m_adapter->getParamDownloadFlag());
    QCOMPARE(m_link->updateProgressBarValue(), 1.0f);
    // Every value of the vehicle's list is stored under its index.
    QCOMPARE(m_link->m_paramNameMap.size(), count);
    for (int i = 0; i < count; ++i) {
        QCOMPARE(m_link->m_paramNameMap.value(i), params.at(i).name);
        QCOMPARE(m_link->m_paramValueMap.value(i), QString::number(double(params.at(i).value), 'g', 6));
    }
    // The progress only grew, and was the share stored (never ahead of it).
    for (int i = 1; i < progress.size(); ++i)
        QVERIFY(progress.at(i) >= progress.at(i - 1));
    const int updates = progress.size();
    QVERIFY(updates >= count);

    // Lost values were asked for by index, each for a place of the list.
    const QList<FakeVehicle::Frame> reads = m_vehicle.framesOf(MAVLINK_MSG_ID_PARAM_REQUEST_READ);
    for (const FakeVehicle::Frame &f : reads) {
        const auto rq = f.decode<mavlink_param_request_read_t>();
        QVERIFY(rq.param_index >= 0 && rq.param_index < count);
        QCOMPARE(rq.param_id[0], '\0');
        QCOMPARE(int(rq.target_system), 1);
        QCOMPARE(int(rq.target_component), 1);
    }
    if (toVehicle == 0 && toStation == 0) {
        QCOMPARE(reads.size(), 0);
        QCOMPARE(m_vehicle.count(MAVLINK_MSG_ID_PARAM_REQUEST_LIST), 1);
    } else {
        QVERIFY(m_proxy.framesLost(LossyProxy::ToStation) + m_proxy.framesLost(LossyProxy::ToVehicle) > 0);
        QVERIFY(!reads.isEmpty());
        // Only what was lost is asked for again: each read beyond the first ask of a missing value
        // answers a frame lost on the way.
        const int lost = m_proxy.framesLost(LossyProxy::ToStation) + m_proxy.framesLost(LossyProxy::ToVehicle);
        QVERIFY2(reads.size() <= lost + ParameterDownload::Timing().window,
                 qPrintable(QStringLiteral("%1 reads, %2 frames lost").arg(reads.size()).arg(lost)));
    }
}

void TestParamDownload::lostListRequestIsRepeated()
{
    m_vehicle.setParameters(makeParams(50));
    int lists = 0;
    m_handlers << m_vehicle.addHandler(MAVLINK_MSG_ID_PARAM_REQUEST_LIST, [&](const FakeVehicle::Frame &) {
        return ++lists == 1; // the first request is lost
    });
    QSignalSpy done(m_link, &MySerialPort::paramDownloadSuccessfully);
    QSignalSpy failed(m_link, &MySerialPort::paramDownloadFailed);
    m_adapter->refreshParameters();
    QVERIFY(waitAny(done, failed, 10000));
    QCOMPARE(failed.count(), 0);
    QCOMPARE(done.count(), 1);
    QCOMPARE(lists, 2);
    QCOMPARE(m_link->m_paramNameMap.size(), 50);
    QCOMPARE(m_vehicle.count(MAVLINK_MSG_ID_PARAM_REQUEST_READ), 0);
}

void TestParamDownload::failureAfterRetries()
{
    // A vehicle that never sends index 7, in its list or when asked for it.
    const int count = 40;
    m_vehicle.setParameters(makeParams(count));
    m_handlers << m_vehicle.addHandler(MAVLINK_MSG_ID_PARAM_REQUEST_LIST, [&](const FakeVehicle::Frame &) {
        for (int i = 0; i < count; ++i) {
            if (i != 7)
                m_vehicle.sendParamValue(i);
        }
        return true;
    });
    m_handlers << m_vehicle.addHandler(MAVLINK_MSG_ID_PARAM_REQUEST_READ, [](const FakeVehicle::Frame &f) {
        return f.decode<mavlink_param_request_read_t>().param_index == 7;
    });
    ParameterDownload::Timing fast;
    fast.quietMs = 200;
    fast.stallMs = 600;
    m_adapter->parameterDownload()->setTiming(fast);

    QSignalSpy done(m_link, &MySerialPort::paramDownloadSuccessfully);
    QSignalSpy failed(m_link, &MySerialPort::paramDownloadFailed);
    m_adapter->refreshParameters();
    QVERIFY(waitAny(done, failed, 20000));
    QCOMPARE(done.count(), 0);
    QCOMPARE(failed.count(), 1);
    QCOMPARE(failed.at(0).at(0).toString(), QStringLiteral("Parameter download failed: 1 of 40 values missing"));
    QVERIFY(!m_adapter->getParamDownloadFlag());
    QVERIFY(!m_adapter->parameterDownload()->isRunning());
    QCOMPARE(m_link->updateProgressBarValue(), 39.0f / 40.0f);
    QCOMPARE(m_link->m_paramNameMap.size(), 39);
    // The list was asked for again as often as allowed, index 7 many times, nothing else.
    QCOMPARE(m_vehicle.count(MAVLINK_MSG_ID_PARAM_REQUEST_LIST), 1 + fast.listRetries);
    const QList<FakeVehicle::Frame> reads = m_vehicle.framesOf(MAVLINK_MSG_ID_PARAM_REQUEST_READ);
    QVERIFY(reads.size() >= 3);
    for (const FakeVehicle::Frame &f : reads)
        QCOMPARE(int(f.decode<mavlink_param_request_read_t>().param_index), 7);

    // Nothing more is sent once it failed (barrier: a heartbeat of the station after the window).
    const int before = m_vehicle.frameCount();
    FakeVehicle::processEventsFor(fast.stallMs + 300);
    const int marker = m_vehicle.waitForMessage(MAVLINK_MSG_ID_HEARTBEAT, 3000, before);
    QVERIFY(marker >= 0);
    for (int i = before; i < m_vehicle.frameCount(); ++i) {
        QVERIFY(m_vehicle.frame(i).msgid != MAVLINK_MSG_ID_PARAM_REQUEST_READ);
        QVERIFY(m_vehicle.frame(i).msgid != MAVLINK_MSG_ID_PARAM_REQUEST_LIST);
    }
}

void TestParamDownload::nothingArrives()
{
    // A vehicle that ignores its first four list requests: the list is asked again, soon and then
    // slower, nothing is reported as failed, and the late answer completes the download.
    m_vehicle.setParameters(makeParams(30));
    int lists = 0;
    m_handlers << m_vehicle.addHandler(MAVLINK_MSG_ID_PARAM_REQUEST_LIST, [&](const FakeVehicle::Frame &) {
        return ++lists <= 4;
    });
    ParameterDownload::Timing fast;
    fast.listTimeoutMs = 200;
    m_adapter->parameterDownload()->setTiming(fast);
    QSignalSpy done(m_link, &MySerialPort::paramDownloadSuccessfully);
    QSignalSpy failed(m_link, &MySerialPort::paramDownloadFailed);
    QElapsedTimer clock;
    clock.start();
    m_adapter->refreshParameters();
    QVERIFY(waitAny(done, failed, 15000));
    QCOMPARE(failed.count(), 0);
    QCOMPARE(done.count(), 1);
    QCOMPARE(lists, 5);
    // Two quick retries, then two at the slower pace.
    QVERIFY2(clock.elapsed() >= 2 * fast.listTimeoutMs + 2 * 4 * fast.listTimeoutMs - 50,
             qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(m_link->m_paramNameMap.size(), 30);
}

void TestParamDownload::readWindowAndPacing()
{
    // The bookkeeping alone: nothing is answered unless the test answers it.
    ParameterDownload download;
    ParameterDownload::Timing timing;
    timing.quietMs = 100;
    // Long enough that no read times out while the window is looked at, on a loaded machine too.
    timing.minReadTimeoutMs = 1500;
    download.setTiming(timing);
    QList<int> asked;
    QList<qint64> at;
    QElapsedTimer clock;
    clock.start();
    connect(&download, &ParameterDownload::readRequested, this, [&](int index) {
        asked << index;
        at << clock.elapsed();
    });
    QSignalSpy lists(&download, &ParameterDownload::listRequested);
    download.start();
    // The stream brought every value but 3, 10..29 and 41; the last one ends it.
    const int count = 50;
    QSet<int> missing{3, 41};
    for (int i = 10; i < 30; ++i)
        missing.insert(i);
    for (int i = 0; i < count; ++i) {
        if (!missing.contains(i))
            QVERIFY(!download.received(i, count));
    }
    QCOMPARE(download.storedCount(), count - missing.size());
    QCOMPARE(download.progress(), float(count - missing.size()) / float(count));

    // Unanswered: the window fills and stays full, one request a tick.
    QTRY_COMPARE(asked.size(), timing.window);
    FakeVehicle::processEventsFor(3 * timing.tickMs);
    QCOMPARE(asked.size(), timing.window);
    QCOMPARE(download.readsInFlight(), timing.window);
    // One a tick: a late tick may bring two closer together, never the window at once.
    QVERIFY2(at.last() - at.first() >= (timing.window - 2) * timing.tickMs,
             qPrintable(QString::number(at.last() - at.first())));
    for (int index : qAsConst(asked))
        QVERIFY(missing.contains(index));
    QCOMPARE(QSet<int>(asked.begin(), asked.end()).size(), asked.size());

    // An answer frees a place; a value nobody asked for yet fills its gap as well.
    QVERIFY(!download.received(asked.first(), count));
    QVERIFY(!download.received(41, count));
    missing.remove(asked.first());
    missing.remove(41);
    QTRY_COMPARE(asked.size(), timing.window + 1);
    QVERIFY(missing.contains(asked.last()));
    QVERIFY(!asked.contains(41));

    // Unanswered reads are asked again after their time-out.
    QTRY_VERIFY_WITH_TIMEOUT(asked.count(asked.at(1)) == 2, 8000);
    QCOMPARE(lists.count(), 0);

    // Everything answered completes it exactly once.
    const QList<int> rest(missing.begin(), missing.end());
    for (int i = 0; i < rest.size(); ++i)
        QCOMPARE(download.received(rest.at(i), count), i == rest.size() - 1);
    QVERIFY(!download.isRunning());
    QCOMPARE(download.progress(), 1.0f);
    const int total = asked.size();
    FakeVehicle::processEventsFor(5 * timing.tickMs);
    QCOMPARE(asked.size(), total);
}

QTEST_GUILESS_MAIN(TestParamDownload)
#include "tst_paramdownload.moc"
