// The periodic reconnect: one binding however often it is armed, silent retries, stop at success.

#include "fakevehicle.h"
#include "link/myserialport.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QtTest>

namespace {

quint16 unusedTcpPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

} // namespace

class TestLinkReconnect : public QObject
{
    Q_OBJECT

private slots:
    void retriesUntilOpen();

private:
    FakeVehicle m_vehicle;
};

void TestLinkReconnect::retriesUntilOpen()
{
    MySerialPort *link = MySerialPort::getInstance();
    QVERIFY(m_vehicle.listenTcp());
    link->setInterFace(INTERFACE_TCP);
    link->setHostAddr(QStringLiteral("127.0.0.1"));
    link->setHostPort(unusedTcpPort());

    QSignalSpy failed(link, &MySerialPort::showMessageBoxUnableToConnectSeralPort);
    QSignalSpy already(link, &MySerialPort::showMessageBoxSerialPortAlreadyConnected);
    for (int i = 0; i < 3; ++i)
        link->startReconnectTimer();

    // First expiry: the vehicle is not there; the attempt fails without a message.
    FakeVehicle::processEventsFor(6800);
    QCOMPARE(failed.count(), 0);
    QCOMPARE(already.count(), 0);
    QVERIFY(!link->isSerialPortOpen());

    // The vehicle is back: the next expiry opens once.
    link->setHostPort(m_vehicle.tcpPort());
    QVERIFY(m_vehicle.waitForTcpClient(7000));
    QVERIFY(link->isSerialPortOpen());
    QVERIFY(m_vehicle.waitForMessage(MAVLINK_MSG_ID_HEARTBEAT) >= 0);
    FakeVehicle::processEventsFor(300);
    QCOMPARE(m_vehicle.tcpConnectionCount(), 1);

    // The successful open stopped the timer: no further attempt.
    m_vehicle.startHeartbeat(1000);
    FakeVehicle::processEventsFor(6500);
    QCOMPARE(m_vehicle.tcpConnectionCount(), 1);
    QCOMPARE(failed.count(), 0);
    m_vehicle.stopHeartbeat();
    link->closeSerialPort(0);
}

QTEST_GUILESS_MAIN(TestLinkReconnect)
#include "tst_linkreconnect.moc"
