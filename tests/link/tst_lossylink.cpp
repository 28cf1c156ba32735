// The TCP link through a radio that loses frames: whatever good frame comes from the vehicle shows
// the link alive, so a vehicle that sends only a heartbeat a second (or none for a while) keeps the
// link open through a parameter download and a mission upload at 30 % loss both ways, as does one
// that streams telemetry besides.

#include "fakevehicle.h"
#include "linkfixture.h"
#include "lossyproxy.h"
#include "paramcache.h"
#include "app/settingshandler.h"
#include "link/mavlinkadapter.h"
#include "link/myserialport.h"
#include "link/parameterdownload.h"
#include "link/vehicletypemanager.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QtTest>

#include <cstring>

namespace {

constexpr int kParams = 300;
constexpr int kRows = 40;
constexpr int kGapMs = 6000;

QList<FakeVehicle::Param> makeParams(int n)
{
    QList<FakeVehicle::Param> params;
    for (int i = 0; i < n; ++i)
        params.append({QStringLiteral("LOSSY_%1").arg(i, 4, 10, QLatin1Char('0')), float(i) * 0.25f, 9});
    return params;
}

QList<WaypointData> plan(int n)
{
    QList<WaypointData> rows;
    const QString speed = QString::number(SettingsHandler::getInstance()->getSpeedInMPS(), 'g', 17);
    for (int i = 0; i < n; ++i) {
        WaypointData w;
        w.setLatitude(QString::number(12.0 + i * 1e-4, 'f', 8));
        w.setLongitude(QString::number(77.0 + i * 1e-4, 'f', 8));
        w.setAltitude(QString::number(20 + i), Units::Meters);
        w.setSpeed(speed, Units::MetersPerSecond);
        rows << w;
    }
    return rows;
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

class TestLossyLink : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void linkStaysOpenWhileDataFlows_data();
    void linkStaysOpenWhileDataFlows();

private:
    MySerialPort *m_link = nullptr;
    MavlinkAdapter *m_adapter = nullptr;
    FakeVehicle m_vehicle;
};

void TestLossyLink::initTestCase()
{
    m_link = MySerialPort::getInstance();
    m_adapter = MavlinkAdapter::getInstance();
    m_vehicle.setParameters(makeParams(kParams));
    // Streamed below what the radio carries, as a vehicle does.
    m_vehicle.setParamStreamPacing(1, 8);
    m_vehicle.setCommandAutoReply(false);
    QVERIFY(m_vehicle.listenTcp());
    VehicleTypeManager::getInstance()->setVehicleType(QStringLiteral("ArduCopter V4.3.0"));
    VehicleTypeManager::getInstance()->setVehicleTypeFromMissionStat(QStringLiteral("QuadCopter"));
    SettingsHandler::getInstance()->setMissionPlanType(0);
}

void TestLossyLink::linkStaysOpenWhileDataFlows_data()
{
    QTest::addColumn<bool>("telemetry");
    QTest::addColumn<bool>("heartbeatGap"); // no heartbeat at all while the transfers run
    QTest::addColumn<quint32>("seed");
    QTest::newRow("heartbeat only") << false << false << quint32(1);
    QTest::newRow("heartbeat only, another seed") << false << false << quint32(2);
    QTest::newRow("no heartbeat during the transfers") << false << true << quint32(3);
    QTest::newRow("streaming telemetry") << true << false << quint32(4);
}

void TestLossyLink::linkStaysOpenWhileDataFlows()
{
    QFETCH(bool, telemetry);
    QFETCH(bool, heartbeatGap);
    QFETCH(quint32, seed);
    LossyProxy proxy(seed);
    // A relay per row with its own seed, the link opened through it.
    QVERIFY(proxy.listen(m_vehicle.tcpPort()));
    proxy.setRadio(57600);
    const int connectionsBefore = m_vehicle.tcpConnectionCount();
    const QString failure = openTcpLinkVia(m_link, m_vehicle, proxy.port(), 1000);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    QTRY_VERIFY_WITH_TIMEOUT(!m_adapter->getParamDownloadFlag(), 20000);
    QCOMPARE(m_vehicle.tcpConnectionCount(), connectionsBefore + 1);

    int stream = 0;
    if (telemetry) {
        stream = m_vehicle.startPeriodic(100, [this] {
            mavlink_attitude_t att;
            std::memset(&att, 0, sizeof att);
            att.roll = 0.1f;
            m_vehicle.send(MAVLINK_MSG_ID_ATTITUDE, att);
            mavlink_gps_raw_int_t gps;
            std::memset(&gps, 0, sizeof gps);
            gps.fix_type = 3;
            gps.lat = 120000000;
            gps.lon = 770000000;
            m_vehicle.send(MAVLINK_MSG_ID_GPS_RAW_INT, gps);
        });
    }
    QSignalSpy dropped(&m_vehicle, &FakeVehicle::tcpClientDisconnected);
    proxy.setLoss(0.3);
    // The gap: longer than the no-data time-out (3 s), shorter than the heartbeat loss (10 s).
    if (heartbeatGap) {
        m_vehicle.stopHeartbeat();
        QTimer::singleShot(kGapMs, &m_vehicle, [this] { m_vehicle.startHeartbeat(1000); });
    }

    // A full parameter download.
    clearParameterCache();
    ParameterDownload::Timing timing;
    timing.listRetries = 8; // the seeded loss may take a list request and its first retries
    m_adapter->parameterDownload()->setTiming(timing);
    QSignalSpy paramsDone(m_link, &MySerialPort::paramDownloadSuccessfully);
    QSignalSpy paramsFailed(m_link, &MySerialPort::paramDownloadFailed);
    QElapsedTimer clock;
    clock.start();
    m_adapter->refreshParameters();
    QVERIFY(waitAny(paramsDone, paramsFailed, 90000));
    QVERIFY2(paramsFailed.isEmpty(), qPrintable(paramsFailed.value(0).value(0).toString()));
    QCOMPARE(m_link->m_paramNameMap.size(), kParams);
    const qint64 paramsMs = clock.elapsed();

    // A mission upload.
    m_adapter->setInitialCommandCount();
    m_adapter->setMissionResumeStatus(false);
    QSignalSpy missionDone(m_adapter, &MavlinkAdapter::missionUploadComplete);
    QSignalSpy missionFailed(m_adapter, &MavlinkAdapter::missionTransferFailed);
    m_adapter->writeMissionCount(plan(kRows));
    QVERIFY(waitAny(missionDone, missionFailed, 90000));
    QVERIFY2(missionFailed.isEmpty(), qPrintable(missionFailed.value(0).value(0).toString()));
    const QList<mavlink_mission_item_int_t> stored = m_vehicle.mission(0);
    const QList<MissionCommandData> list = m_adapter->missionList();
    QCOMPARE(stored.size(), list.size() + 1);
    for (int i = 0; i < list.size(); ++i) {
        QCOMPARE(int(stored.at(i + 1).command), int(list.at(i).getMissionCommand()));
        QCOMPARE(stored.at(i + 1).z, float(list.at(i).getParam7()));
    }

    // Data flowed through the whole gap.
    if (heartbeatGap)
        QVERIFY2(clock.elapsed() > kGapMs, qPrintable(QString::number(clock.elapsed())));
    qDebug() << "parameters" << paramsMs << "ms, mission" << clock.elapsed() - paramsMs << "ms";

    // One connection all along: the station never closed the link and never reconnected.
    QCOMPARE(dropped.count(), 0);
    QCOMPARE(m_vehicle.tcpConnectionCount(), connectionsBefore + 1);
    QVERIFY(m_link->isSerialPortOpen());
    QVERIFY(!m_link->isReconnecting());

    if (stream)
        m_vehicle.stopPeriodic(stream);
    proxy.setLoss(0);
    m_vehicle.stopHeartbeat();
    m_link->closeSerialPort(0);
    FakeVehicle::processEventsFor(100);
}

QTEST_MAIN(TestLossyLink)
#include "tst_lossylink.moc"
