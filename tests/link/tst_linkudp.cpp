// The link over UDP: targets learned from received datagrams, the 14550 rule, the drain cap and the
// no-data close with its rebind.

#include "fakevehicle.h"
#include "stationframes.h"
#include "link/myserialport.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QUdpSocket>
#include <QtTest>

namespace {

using Frame = FakeVehicle::Frame;

quint16 unusedUdpPort()
{
    QUdpSocket probe;
    probe.bind(QHostAddress(QHostAddress::LocalHost), 0);
    return probe.localPort();
}

// A plain peer socket on 127.0.0.1 that collects the station's frames.
struct Peer
{
    QUdpSocket socket;
    MavFrames::Parser parser;
    QList<mavlink_message_t> received;

    bool bind(quint16 port = 0)
    {
        return socket.bind(QHostAddress::LocalHost, port,
                           QAbstractSocket::ShareAddress | QAbstractSocket::ReuseAddressHint);
    }
    void sendTo(quint16 port, const QByteArray &bytes)
    {
        socket.writeDatagram(bytes, QHostAddress::LocalHost, port);
    }
    int collect()
    {
        while (socket.hasPendingDatagrams()) {
            QByteArray d(int(socket.pendingDatagramSize()), Qt::Uninitialized);
            socket.readDatagram(d.data(), d.size());
            received += parser.feed(d);
        }
        return received.size();
    }
    int heartbeats()
    {
        collect();
        int n = 0;
        for (const auto &m : received)
            n += (m.msgid == MAVLINK_MSG_ID_HEARTBEAT && m.sysid == 255) ? 1 : 0;
        return n;
    }
};

QByteArray vehicleBeats(int count)
{
    MavFrames::Options opt;
    QByteArray out;
    for (int i = 0; i < count; ++i) {
        opt.seq = uint8_t(i);
        out += MavFrames::heartbeat(2, 3, 0x51, 0, 4, opt);
    }
    return out;
}

} // namespace

class TestLinkUdp : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void nothingLeavesBeforeFirstDatagram();
    void everySenderBecomesOneTarget();
    void defaultPortStopsAfterParameters();
    void drainStopsPastCap();
    void noDataClosesAndNextWriteRebinds();

private:
    MySerialPort *m_link = nullptr;
    FakeVehicle m_vehicle;
    quint16 m_stationPort = 0;
};

void TestLinkUdp::initTestCase()
{
    m_link = MySerialPort::getInstance();
    m_stationPort = unusedUdpPort();
    m_link->setInterFace(INTERFACE_UDP);
    m_link->setHostAddr(QStringLiteral("127.0.0.1"));
    m_link->setHostPort(m_stationPort);
    m_vehicle.setCommandAutoReply(false);
    m_vehicle.setParamAutoReply(false);
    // The 10 s communication-lost supervision would close the link half a second after the
    // no-data window below; a loaded machine runs past that margin.
    m_link->setTelemTimeOut(30);
}

void TestLinkUdp::init()
{
    m_link->setSerialPortParamFlag(0);
    m_vehicle.clearFrames();
    m_vehicle.setSilent(true);
    QVERIFY(m_vehicle.startUdp(m_stationPort));
    QSignalSpy opened(m_link, &MySerialPort::showMessageBoxToConnectSerialPort);
    m_link->openSerialPort();
    QCOMPARE(opened.count(), 1);
    QVERIFY(m_link->isSerialPortOpen());
}

void TestLinkUdp::cleanup()
{
    m_vehicle.stopHeartbeat();
    m_link->closeSerialPort(0);
    m_vehicle.disconnectLink();
    m_link->setSerialPortParamFlag(0);
}

void TestLinkUdp::nothingLeavesBeforeFirstDatagram()
{
    // The open's own frames and the periodic beat have nowhere to go yet.
    FakeVehicle::processEventsFor(1300);
    QCOMPARE(m_vehicle.frameCount(), 0);

    m_vehicle.setSilent(false);
    m_vehicle.sendHeartbeat();
    const int at = m_vehicle.waitForFrame(isStationHeartbeat, 3000);
    QVERIFY(at >= 0);
    QCOMPARE(m_vehicle.frame(at).peerPort, m_stationPort);
}

void TestLinkUdp::everySenderBecomesOneTarget()
{
    m_vehicle.setSilent(false);
    m_vehicle.sendHeartbeat();
    Peer second;
    QVERIFY(second.bind());
    // Two datagrams from the same port make one target.
    second.sendTo(m_stationPort, vehicleBeats(1));
    second.sendTo(m_stationPort, vehicleBeats(1));
    FakeVehicle::processEventsFor(200);

    const int mark = m_vehicle.frameCount();
    for (int i = 0; i < 3; ++i)
        m_link->sendHeartbeatMessage(true);
    QVERIFY(m_vehicle.waitForFrames(isStationHeartbeat, 3, 3000, mark));
    FakeVehicle::processEventsFor(200);

    // Each station heartbeat reached the second sender exactly once.
    QList<int> seqs;
    second.collect();
    for (const auto &m : second.received) {
        if (m.msgid == MAVLINK_MSG_ID_HEARTBEAT && m.sysid == 255) {
            QVERIFY2(!seqs.contains(m.seq), "heartbeat delivered twice");
            seqs.append(m.seq);
        }
    }
    QVERIFY(seqs.size() >= 3);
}

void TestLinkUdp::defaultPortStopsAfterParameters()
{
    Peer defaultPort;
    if (!defaultPort.bind(14550))
        QSKIP("port 14550 is held without sharing on this machine");
    m_vehicle.setSilent(false);
    m_vehicle.sendHeartbeat();
    defaultPort.sendTo(m_stationPort, vehicleBeats(1));
    FakeVehicle::processEventsFor(200);

    m_link->sendHeartbeatMessage(true);
    QTRY_VERIFY(defaultPort.heartbeats() >= 1);

    // The first PARAM_VALUE silences the 14550 target; other targets keep receiving.
    m_vehicle.sendMessage(MavFrames::parse(MavFrames::paramValue(QStringLiteral("SYSID_THISMAV"), 1, 9, 1, 0)).at(0));
    QTRY_COMPARE(m_link->getSerialPortParamFlag(), 1);
    FakeVehicle::processEventsFor(100);
    const int silencedAt = defaultPort.heartbeats();
    const int mark = m_vehicle.frameCount();
    for (int i = 0; i < 3; ++i)
        m_link->sendHeartbeatMessage(true);
    QVERIFY(m_vehicle.waitForFrames(isStationHeartbeat, 3, 3000, mark));
    FakeVehicle::processEventsFor(200);
    QCOMPARE(defaultPort.heartbeats(), silencedAt);
}

void TestLinkUdp::drainStopsPastCap()
{
    // 48 beats of 21 bytes: twenty datagrams stay under the cap, the twenty-first crosses it.
    const QByteArray datagram = vehicleBeats(48);
    QCOMPARE(datagram.size(), 1008);
    Peer a, b, c;
    QVERIFY(a.bind() && b.bind() && c.bind());
    QSignalSpy beats(m_link, &MySerialPort::heartbeatSignal);

    // Everything is queued before the link drains once.
    for (int i = 0; i < 20; ++i)
        a.sendTo(m_stationPort, datagram);
    b.sendTo(m_stationPort, datagram);
    c.sendTo(m_stationPort, datagram);

    QTRY_COMPARE(beats.count(), 22 * 48);
    for (int i = 0; i < 2; ++i)
        m_link->sendHeartbeatMessage(true);
    QTRY_VERIFY(a.heartbeats() >= 2);
    QTRY_VERIFY(c.heartbeats() >= 2);
    // The datagram that crossed the cap was handled, but its sender was not examined.
    FakeVehicle::processEventsFor(100);
    QCOMPARE(b.heartbeats(), 0);
}

void TestLinkUdp::noDataClosesAndNextWriteRebinds()
{
    QSignalSpy linkError(m_link, &MySerialPort::commLinkError);
    QElapsedTimer clock;
    clock.start();
    m_vehicle.setSilent(false);
    m_vehicle.sendHeartbeat();
    QVERIFY(m_vehicle.waitForFrame(isStationHeartbeat, 3000) >= 0);

    // Heartbeats arrive until the 6 s no-data close (well past the 3 s of TCP), then stop: the
    // rebound socket knows no target.
    qint64 lastBeat = 0;
    int seen = 0;
    while (clock.elapsed() < 9500) {
        FakeVehicle::processEventsFor(100);
        const int n = m_vehicle.framesOf(MAVLINK_MSG_ID_HEARTBEAT).size();
        if (n != seen) {
            seen = n;
            lastBeat = clock.elapsed();
        }
    }
    QVERIFY2(lastBeat >= 4000, qPrintable(QString::number(lastBeat)));
    QVERIFY2(clock.elapsed() - lastBeat >= 2000, qPrintable(QString::number(lastBeat)));
    QVERIFY(m_link->isSerialPortOpen());
    // Without parameters UDP asks again after 5 s (the open's requests had no target yet) and
    // reports no link error.
    QVERIFY(m_vehicle.framesOf(MAVLINK_MSG_ID_REQUEST_DATA_STREAM).size() >= 9);
    QVERIFY(m_vehicle.count(MAVLINK_MSG_ID_PARAM_REQUEST_LIST) >= 1);
    QCOMPARE(linkError.count(), 0);

    // The next datagram is learned again by the new socket.
    const int mark = m_vehicle.frameCount();
    m_vehicle.sendHeartbeat();
    QVERIFY(m_vehicle.waitForFrame(isStationHeartbeat, 3000, mark) >= 0);
}

QTEST_GUILESS_MAIN(TestLinkUdp)
#include "tst_linkudp.moc"
