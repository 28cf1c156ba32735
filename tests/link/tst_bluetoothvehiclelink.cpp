// The vehicle link with the Bluetooth transport: the RFCOMM connection opens the link, vehicle bytes
// reach the receive dispatcher, station frames reach the device, and close and supervision use the
// Bluetooth link.

#include "fakebluetooth.h"
#include "link/bluetoothconfiguration.h"
#include "link/bluetoothlink.h"
#include "link/myserialport.h"
#include "mavframes.h"

#include <QPointer>
#include <QSettings>
#include <QSignalSpy>
#include <QtTest>

namespace {

const QString kAddress = QStringLiteral("00:11:22:33:44:55");

// Packs a complete heartbeat frame as the vehicle would send it. The sender's system id is 1,
// which vehicleBytesReachDispatcherOnce reads back, so countStation does not count such a frame.
QByteArray vehicleHeartbeat()
{
    return MavFrames::heartbeat(MAV_TYPE_QUADROTOR, MAV_AUTOPILOT_ARDUPILOTMEGA, MAV_MODE_FLAG_CUSTOM_MODE_ENABLED, 0);
}

// Parses the bytes into frames and counts those with the given message id that come from system
// 255, component 190, the station's identity. Bytes holding one station heartbeat and one vehicle
// heartbeat from system 1 therefore give 1, not 2.
int countStation(const QByteArray &bytes, uint32_t msgid)
{
    int n = 0;
    for (const mavlink_message_t &m : MavFrames::parse(bytes)) {
        if (m.sysid == 255 && m.compid == 190 && m.msgid == msgid)
            ++n;
    }
    return n;
}

} // namespace

// The tests share two singletons, which initTestCase binds together once by selecting Bluetooth on
// the link. cleanup runs after each test and takes both back to disconnected, so a test that needs
// a connection starts with connectDevice. The selected transport is kept from test to test, so a
// test that changes it has to select Bluetooth again.
class TestBluetoothVehicleLink : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void rfcommConnectionOpensTheLink();
    void vehicleBytesReachDispatcherOnce();
    void openWhileConnectedKeepsTheConnection();
    void closeDisconnectsBluetooth();
    void commLossOnlyWhenBluetoothIsDown_data();
    void commLossOnlyWhenBluetoothIsDown();
    void silenceAfterHeartbeatDropsConnection();
    void bytesReachDispatcherOnlyWhileSelected();

private:
    FakeBluetoothSocket *connectDevice();

    FakeBluetoothBackend m_backend;
    MySerialPort *m_link = nullptr;
    BluetoothLink *m_bluetooth = nullptr;
};

void TestBluetoothVehicleLink::initTestCase()
{
    m_link = MySerialPort::getInstance();
    m_bluetooth = BluetoothLink::getInstance();
    m_backend.selectDevice(BluetoothConfiguration::getInstance(), QStringLiteral("Telemetry"), kAddress);
    // Selected twice: one notification still reaches the dispatcher once.
    m_link->setInterFace(INTERFACE_BLUETOOTH);
    m_link->setInterFace(INTERFACE_BLUETOOTH);
    QCOMPARE(m_link->getInterFace(), int(INTERFACE_BLUETOOTH));
}

// Socket deletion is deferred, so the posted delete events are run here and the old socket is gone
// before the next test connects. The counter is static and is not reset here, so one socket
// deleted during its own signal also fails the cleanups that follow.
void TestBluetoothVehicleLink::cleanup()
{
    m_link->closeSerialPort(0);
    m_bluetooth->_disconnect();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(FakeBluetoothSocket::deletedWhileSignalling, 0);
}

FakeBluetoothSocket *TestBluetoothVehicleLink::connectDevice()
{
    return m_backend.connectAndAccept(m_bluetooth);
}

void TestBluetoothVehicleLink::rfcommConnectionOpensTheLink()
{
    // The spy has to exist before connectDevice, because the signal comes during that call. The
    // count is then checked at once, without waiting.
    QSignalSpy opened(m_link, &MySerialPort::showMessageBoxToConnectSerialPort);
    QVERIFY(!m_link->isSerialPortOpen());
    FakeBluetoothSocket *socket = connectDevice();
    QVERIFY(socket);
    QCOMPARE(opened.count(), 1);
    QVERIFY(m_link->isSerialPortOpen());
    // The spaces around the word belong to the status text and are part of the comparison.
    QCOMPARE(m_link->getStatusSerialPort(), QStringLiteral(" Connected "));
    QVERIFY(m_link->isLinkOpen());

    // The station's frames of the open went over the RFCOMM socket.
    const QByteArray written = socket->takeWritten();
    QCOMPARE(countStation(written, MAVLINK_MSG_ID_HEARTBEAT), 1);
    QVERIFY(countStation(written, MAVLINK_MSG_ID_REQUEST_DATA_STREAM) > 0);
    QVERIFY(countStation(written, MAVLINK_MSG_ID_PARAM_REQUEST_LIST) > 0);
    // Later writes too, and writeBytes reports 0 for this transport.
    const QByteArray more = MavFrames::commandLong(MAV_CMD_COMPONENT_ARM_DISARM, {1});
    QCOMPARE(m_link->writeBytes(more.constData(), more.size()), qint64(0));
    // Equality with this one frame also shows that takeWritten emptied the record before, or the
    // frames of the open would be in it too.
    QCOMPARE(socket->takeWritten(), more);

    QSettings settings;
    QCOMPARE(settings.value(QStringLiteral("CommLinkSettings/interface")).toInt(), int(INTERFACE_BLUETOOTH));
}

void TestBluetoothVehicleLink::vehicleBytesReachDispatcherOnce()
{
    FakeBluetoothSocket *socket = connectDevice();
    QSignalSpy heartbeats(m_link, &MySerialPort::heartbeatSignal);
    const QByteArray hb = vehicleHeartbeat();
    socket->peerSend(hb);
    QCOMPARE(heartbeats.count(), 1);
    // A frame split over two reads is still one message.
    socket->peerSend(hb.left(5));
    // The cut after 5 bytes falls inside the frame's header, so the first read holds no message
    // and the parser has to keep its state until the second one.
    socket->peerSend(hb.mid(5));
    QCOMPARE(heartbeats.count(), 2);
    // Entry 1 is the second signal, so the checks below look at the message put together from the
    // two pieces.
    const mavlink_message_t msg = heartbeats.at(1).at(0).value<mavlink_message_t>();
    QCOMPARE(int(msg.sysid), 1);
    QCOMPARE(int(msg.msgid), int(MAVLINK_MSG_ID_HEARTBEAT));
}

void TestBluetoothVehicleLink::openWhileConnectedKeepsTheConnection()
{
    FakeBluetoothSocket *socket = connectDevice();
    QSignalSpy disconnected(m_bluetooth, &BluetoothLink::disconnected);
    QSignalSpy opened(m_link, &MySerialPort::showMessageBoxToConnectSerialPort);
    m_link->openSerialPort();
    QCOMPARE(opened.count(), 1);
    QCOMPARE(disconnected.count(), 0);
    QVERIFY(!socket->aborted());
    QVERIFY(m_bluetooth->isConnected());
    // The same socket as before shows that opening again made no second connection, although the
    // opened signal was sent once more.
    QCOMPARE(m_backend.lastSocket(), socket);
}

void TestBluetoothVehicleLink::closeDisconnectsBluetooth()
{
    FakeBluetoothSocket *socket = connectDevice();
    QPointer<FakeBluetoothSocket> guard(socket);
    QSignalSpy disconnected(m_bluetooth, &BluetoothLink::disconnected);
    QSignalSpy shown(m_link, &MySerialPort::showMessageBoxSerialPortDisconnected);
    m_link->closeSerialPort(1);
    QCOMPARE(disconnected.count(), 1);
    QCOMPARE(shown.count(), 1);
    QVERIFY(socket->aborted());
    QVERIFY(!m_bluetooth->isConnected());
    QVERIFY(!m_link->isLinkOpen());
    QVERIFY(!m_link->isSerialPortOpen());
    QCOMPARE(m_link->getStatusSerialPort(), QStringLiteral(" Disconnected "));
    // The checks above can still read the socket because its deletion is only posted. Running the
    // delete events destroys it, and the guard turns null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(guard.isNull());
    // Nothing is written once the socket is gone.
    const QByteArray frame = vehicleHeartbeat();
    QCOMPARE(m_link->writeBytes(frame.constData(), frame.size()), qint64(0));
}

void TestBluetoothVehicleLink::commLossOnlyWhenBluetoothIsDown_data()
{
    QTest::addColumn<bool>("hangUp");
    QTest::addColumn<int>("losses");
    QTest::newRow("still connected") << false << 0;
    QTest::newRow("device gone") << true << 1;
}

// The supervision slot is called by name, so the test need not wait for its timer. A socket that
// still stands keeps the link open with 0 losses. One that has hung up gives 1 loss and a closed
// link.
void TestBluetoothVehicleLink::commLossOnlyWhenBluetoothIsDown()
{
    QFETCH(bool, hangUp);
    QFETCH(int, losses);
    FakeBluetoothSocket *socket = connectDevice();
    socket->peerSend(vehicleHeartbeat());
    if (hangUp)
        socket->hangUp();
    // The spy starts after the hang-up, so the count holds what the time-out reports and nothing
    // that the hang-up itself may have sent.
    QSignalSpy lost(m_link, &MySerialPort::commLostFromTransmitter);
    // The communication-lost time-out, run at once.
    QVERIFY(QMetaObject::invokeMethod(m_link, "commDataLost"));
    QCOMPARE(lost.count(), losses);
    QCOMPARE(m_link->isSerialPortOpen(), losses == 0);
}

void TestBluetoothVehicleLink::silenceAfterHeartbeatDropsConnection()
{
    FakeBluetoothSocket *socket = connectDevice();
    socket->peerSend(vehicleHeartbeat());
    QVERIFY(m_link->isSerialPortOpen());
    QSignalSpy disconnected(m_bluetooth, &BluetoothLink::disconnected);
    // The no-data time-out, run at once.
    QVERIFY(QMetaObject::invokeMethod(m_link, "disconnectDevice"));
    QCOMPARE(disconnected.count(), 1);
    QVERIFY(socket->aborted());
    QVERIFY(!m_bluetooth->isConnected());
    QVERIFY(!m_link->isSerialPortOpen());
}

void TestBluetoothVehicleLink::bytesReachDispatcherOnlyWhileSelected()
{
    // No device is connected here. The Bluetooth signal is emitted directly, so the test covers
    // just the binding between the two objects: 0 heartbeats while serial is selected, 1 after
    // Bluetooth is selected again.
    QSignalSpy heartbeats(m_link, &MySerialPort::heartbeatSignal);
    m_link->setInterFace(INTERFACE_SERIAL);
    emit m_bluetooth->bytesReceived(vehicleHeartbeat());
    QCOMPARE(heartbeats.count(), 0);

    // Selected again: bound once more, still one call per notification.
    m_link->setInterFace(INTERFACE_BLUETOOTH);
    emit m_bluetooth->bytesReceived(vehicleHeartbeat());
    QCOMPARE(heartbeats.count(), 1);
}

// The class with Q_OBJECT is declared in this source file, so its meta-object code has to be
// included below. Without it the program would not link.
QTEST_GUILESS_MAIN(TestBluetoothVehicleLink)
#include "tst_bluetoothvehiclelink.moc"
