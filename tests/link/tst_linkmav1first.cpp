// Fresh process: when the first good frame after an open is MAVLink 1 (from any system), the link
// stays on MAVLink 1 for that open; the next open tests again.

#include "fakevehicle.h"
#include "stationframes.h"
#include "link/myserialport.h"

#include <QtTest>

namespace {

using Frame = FakeVehicle::Frame;

} // namespace

class TestLinkMav1First : public QObject
{
    Q_OBJECT

private slots:
    void firstFrameDecides();

private:
    FakeVehicle m_vehicle;
};

void TestLinkMav1First::firstFrameDecides()
{
    MySerialPort *link = MySerialPort::getInstance();
    QVERIFY(m_vehicle.listenTcp());
    link->setInterFace(INTERFACE_TCP);
    link->setHostAddr(QStringLiteral("127.0.0.1"));
    link->setHostPort(m_vehicle.tcpPort());
    m_vehicle.setCommandAutoReply(false);
    m_vehicle.setParamAutoReply(false);
    // No automatic answer may become the first frame after an open.
    m_vehicle.addHandler(MAVLINK_MSG_ID_FILE_TRANSFER_PROTOCOL, [](const Frame &) { return true; });

    link->openSerialPort();
    QVERIFY(m_vehicle.waitForTcpClient());
    // First good frame: MAVLink 1 from another system.
    m_vehicle.setSystemId(2);
    m_vehicle.setMavlinkVersion(1);
    m_vehicle.sendHeartbeat();
    FakeVehicle::processEventsFor(200);
    // Then the vehicle itself in MAVLink 2: no switch on this open.
    m_vehicle.setSystemId(1);
    m_vehicle.setMavlinkVersion(2);
    m_vehicle.startHeartbeat(300);
    const int mark = m_vehicle.frameCount();
    QVERIFY(m_vehicle.waitForFrames(isStationHeartbeat, 2, 4000, mark));
    for (const Frame &f : m_vehicle.frames()) {
        if (isStationHeartbeat(f))
            QCOMPARE(f.version, 1);
    }
    QCOMPARE(link->getMavlinkProtocolVersion(), 100);
    m_vehicle.stopHeartbeat();

    // Next open: a MAVLink 2 frame of a message without a handler, from another system, switches.
    link->closeSerialPort(0);
    m_vehicle.disconnectLink();
    link->openSerialPort();
    QVERIFY(m_vehicle.waitForTcpClient());
    FakeVehicle::processEventsFor(100);
    const int mark2 = m_vehicle.frameCount();
    m_vehicle.setSystemId(2);
    m_vehicle.setComponentId(5);
    mavlink_system_time_t time{};
    time.time_boot_ms = 1234;
    m_vehicle.send(MAVLINK_MSG_ID_SYSTEM_TIME, time);
    const int at = m_vehicle.waitForFrame(
        [](const Frame &f) { return isStationHeartbeat(f) && f.version == 2; }, 3000, mark2);
    QVERIFY(at >= 0);
    QCOMPARE(link->getMavlinkProtocolVersion(), 200);
    link->closeSerialPort(0);
}

QTEST_GUILESS_MAIN(TestLinkMav1First)
#include "tst_linkmav1first.moc"
