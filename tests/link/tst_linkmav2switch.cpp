// Fresh process: the link's own frames stay MAVLink 1 until the first MAVLink 2 frame after an open,
// switch at once with an immediate HEARTBEAT, and never go back.

#include "fakevehicle.h"
#include "stationframes.h"
#include "link/myserialport.h"

#include <QTimer>
#include <QtTest>

namespace {

using Frame = FakeVehicle::Frame;

QTimer *periodicHeartbeatTimer(MySerialPort *link)
{
    for (QTimer *t : link->findChildren<QTimer *>()) {
        if (t->isActive() && t->interval() == 1000)
            return t;
    }
    return nullptr;
}

} // namespace

class TestLinkMav2Switch : public QObject
{
    Q_OBJECT

private slots:
    void switchesOnFirstMavlink2Frame();

private:
    FakeVehicle m_vehicle;
};

void TestLinkMav2Switch::switchesOnFirstMavlink2Frame()
{
    MySerialPort *link = MySerialPort::getInstance();
    QCOMPARE(link->getMavlinkProtocolVersion(), 100);
    QVERIFY(m_vehicle.listenTcp());
    link->setInterFace(INTERFACE_TCP);
    link->setHostAddr(QStringLiteral("127.0.0.1"));
    link->setHostPort(m_vehicle.tcpPort());

    m_vehicle.setSilent(true);
    link->openSerialPort();
    QVERIFY(m_vehicle.waitForTcpClient());
    // The open's heartbeat and at least one periodic one, all MAVLink 1.
    QVERIFY(m_vehicle.waitForFrames(isStationHeartbeat, 2, 4000));
    for (const Frame &f : m_vehicle.frames()) {
        if (f.msgid != MAVLINK_MSG_ID_PARAM_REQUEST_LIST && f.msgid != MAVLINK_MSG_ID_FILE_TRANSFER_PROTOCOL)
            QCOMPARE(f.version, 1);
    }

    // With the periodic beat held, any heartbeat that follows comes from the switch itself.
    QTimer *timer = periodicHeartbeatTimer(link);
    QVERIFY(timer);
    timer->stop();
    FakeVehicle::processEventsFor(100);
    const int mark = m_vehicle.frameCount();
    m_vehicle.setSilent(false);
    m_vehicle.setMavlinkVersion(2);
    m_vehicle.sendHeartbeat();
    const int at = m_vehicle.waitForFrame(isStationHeartbeat, 3000, mark);
    QVERIFY(at >= 0);
    QCOMPARE(m_vehicle.frame(at).version, 2);
    QCOMPARE(link->getMavlinkProtocolVersion(), 200);
    timer->start();

    // Reopening to a vehicle that speaks only MAVLink 1 keeps MAVLink 2.
    link->closeSerialPort(0);
    m_vehicle.disconnectLink();
    m_vehicle.setMavlinkVersion(1);
    m_vehicle.clearFrames();
    link->openSerialPort();
    QVERIFY(m_vehicle.waitForTcpClient());
    m_vehicle.startHeartbeat(500);
    QVERIFY(m_vehicle.waitForFrames(isStationHeartbeat, 3, 5000));
    for (const Frame &f : m_vehicle.frames()) {
        if (f.sysid == 255)
            QCOMPARE(f.version, 2);
    }
    m_vehicle.stopHeartbeat();
    link->closeSerialPort(0);
}

QTEST_GUILESS_MAIN(TestLinkMav2Switch)
#include "tst_linkmav2switch.moc"
