// The Bluetooth RFCOMM link over a fake socket: connection to the serial-port service, bytes both
// ways, failures, and sockets that are never deleted inside their own signals.

#include "app/qmlregistry.h"
#include "fakebluetooth.h"
#include "link/bluetoothconfiguration.h"
#include "link/bluetoothlink.h"
#include "messagecapture.h"

#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QtTest>

namespace {
const QString kAddress = QStringLiteral("00:11:22:33:44:55");
}

// Link, configuration and backend are shared by all tests here. What a test leaves behind is
// undone in cleanup, and the number of sockets made so far is compared with an earlier reading,
// not with a fixed number.
class TestBluetoothLink : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void connectsToSerialPortServiceOfSelectedDevice();
    void bytesFromDeviceAreRelayedWhole();
    void readDrainsWhatIsAvailable();
    void bytesToDevice();
    void writeFailuresAreLogged_data();
    void writeFailuresAreLogged();
    void writeWithoutSocketIsDropped();
    void connectFailureIsReported_data();
    void connectFailureIsReported();
    void reconnectFromInsideErrorSignal();
    void disconnectFromInsideBytesReceived();
    void disconnectWithoutSocketEmitsNothing();
    void deviceHangUpKeepsSocket();
    void restartConnection();
    void newConnectDropsConnectedSocket();
    void qmlReachesLinkAndConfiguration();

private:
    FakeBluetoothSocket *connectAndAccept();

    BluetoothLink *m_link = nullptr;
    FakeBluetoothBackend m_backend;
};

// The device is selected once for the whole run. The link takes its address from the configuration
// when it connects, so without this step there would be no target.
void TestBluetoothLink::initTestCase()
{
    m_link = BluetoothLink::getInstance();
    BluetoothConfiguration *config = BluetoothConfiguration::getInstance();
    QCOMPARE(m_link->getConfig(), config);
    QCOMPARE(m_link->property("m_config").value<BluetoothConfiguration *>(), config);
    m_backend.selectDevice(config, QStringLiteral("Telemetry"), kAddress);
    QCOMPARE(config->getAddress(), kAddress);
}

// With Wait a new socket stays in the connecting state until the test accepts or refuses it. The
// deletion counter is static and so has to be reset by hand.
void TestBluetoothLink::init()
{
    m_backend.socketOnConnect = FakeBluetoothSocket::OnConnect::Wait;
    FakeBluetoothSocket::deletedWhileSignalling = 0;
}

// Every test ends by checking that no socket was destroyed inside one of its own signals. The
// check comes last, after the link has let go of its socket and the deferred deletions have run.
void TestBluetoothLink::cleanup()
{
    m_link->_disconnect();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(FakeBluetoothSocket::deletedWhileSignalling, 0);
}

FakeBluetoothSocket *TestBluetoothLink::connectAndAccept()
{
    return m_backend.connectAndAccept(m_link);
}

void TestBluetoothLink::connectsToSerialPortServiceOfSelectedDevice()
{
    QSignalSpy connected(m_link, &BluetoothLink::connected);
    const int before = m_backend.socketsCreated();
    // A true result means that the attempt has begun. Whether it succeeds is told later by
    // connected() or communicationError().
    QVERIFY(m_link->_connect());
    QCOMPARE(m_backend.socketsCreated(), before + 1);
    FakeBluetoothSocket *socket = m_backend.lastSocket();
    QCOMPARE(socket->parent(), m_link);
    QCOMPARE(socket->connectCalls(), 1);
    QCOMPARE(socket->address(), QBluetoothAddress(kAddress));
    // 0x1101 is the standard Bluetooth class number of the Serial Port service.
    QCOMPARE(socket->uuid(), QBluetoothUuid(quint16(0x1101)));
    QCOMPARE(socket->openMode(), QIODevice::ReadWrite);
    // Connecting is not connected.
    QVERIFY(!m_link->isConnected());
    QCOMPARE(connected.count(), 0);

    socket->accept();
    QVERIFY(m_link->isConnected());
    QCOMPARE(connected.count(), 1);
}

void TestBluetoothLink::bytesFromDeviceAreRelayedWhole()
{
    FakeBluetoothSocket *socket = connectAndAccept();
    QSignalSpy received(m_link, &BluetoothLink::bytesReceived);
    // The length is given because the data contains zero bytes, and a plain C string would end at
    // the first of them.
    const QByteArray first("\xfd\x09\x00\x00\x01\x01\x01\x00\x00", 9);
    const QByteArray second(300, '\x55');
    socket->peerSend(first);
    socket->peerSend(second);
    // Each arrival is passed on as one signal, neither merged with the other nor cut, also at 300
    // bytes.
    QCOMPARE(received.count(), 2);
    QCOMPARE(received.at(0).at(0).toByteArray(), first);
    QCOMPARE(received.at(1).at(0).toByteArray(), second);
    QCOMPARE(socket->bytesAvailable(), 0);
}

// At most 4 bytes are offered at a time, so the 10 sent once arrive as 4, 4 and 2. The link has to
// read on until nothing is left, since no second notice comes for the rest.
void TestBluetoothLink::readDrainsWhatIsAvailable()
{
    FakeBluetoothSocket *socket = connectAndAccept();
    socket->availableCap = 4;
    QSignalSpy received(m_link, &BluetoothLink::bytesReceived);
    socket->peerSend(QByteArray("abcdefghij"));
    QCOMPARE(received.count(), 3);
    QCOMPARE(received.at(0).at(0).toByteArray(), QByteArray("abcd"));
    QCOMPARE(received.at(1).at(0).toByteArray(), QByteArray("efgh"));
    QCOMPARE(received.at(2).at(0).toByteArray(), QByteArray("ij"));
}

// Both overloads are used, one with a byte array and one with pointer and length. The bytes reach
// the socket in call order, zero bytes included.
void TestBluetoothLink::bytesToDevice()
{
    FakeBluetoothSocket *socket = connectAndAccept();
    const QByteArray frame("\xfe\x09\x00\xff\xbe\x00", 6);
    m_link->_writeBytes(frame);
    m_link->_writeBytes("tail", 4);
    QCOMPARE(socket->takeWritten(), frame + QByteArray("tail"));
}

void TestBluetoothLink::writeFailuresAreLogged_data()
{
    QTest::addColumn<bool>("fails");
    QTest::addColumn<qint64>("result");
    QTest::addColumn<bool>("logged");
    QTest::newRow("written") << false << qint64(0) << false;
    QTest::newRow("error") << true << qint64(-1) << true;
    // A write that takes no bytes counts as a failure just like -1.
    QTest::newRow("nothing written") << true << qint64(0) << true;
}

void TestBluetoothLink::writeFailuresAreLogged()
{
    QFETCH(bool, fails);
    QFETCH(qint64, result);
    QFETCH(bool, logged);
    FakeBluetoothSocket *socket = connectAndAccept();
    socket->writeFails = fails;
    socket->failedWriteResult = result;
    // The capture starts after the connection is made, so only messages from the write itself are
    // searched.
    MessageCapture capture;
    m_link->_writeBytes(QByteArray("x"));
    QCOMPARE(!capture.firstContaining(QStringLiteral("Bluetooth write error")).isNull(), logged);
}

// Writing after a disconnect neither reaches the old socket nor logs an error. The socket can
// still be asked because its deferred deletion has not run.
void TestBluetoothLink::writeWithoutSocketIsDropped()
{
    FakeBluetoothSocket *socket = connectAndAccept();
    m_link->_disconnect();
    MessageCapture capture;
    m_link->_writeBytes(QByteArray("dropped"));
    QVERIFY(capture.firstContaining(QStringLiteral("Bluetooth write error")).isNull());
    QVERIFY(socket->takeWritten().isEmpty());
}

void TestBluetoothLink::connectFailureIsReported_data()
{
    QTest::addColumn<bool>("atOnce");
    // Qt Bluetooth may report a failure before connectToService returns.
    QTest::newRow("later") << false;
    QTest::newRow("inside the connect call") << true;
}

// Either way the caller sees the same: _connect returns true, one error with a title and the
// socket's text follows, and the link is not connected. The spies are set up first, as the error
// may come before _connect returns.
void TestBluetoothLink::connectFailureIsReported()
{
    QFETCH(bool, atOnce);
    QSignalSpy error(m_link, &BluetoothLink::communicationError);
    QSignalSpy connected(m_link, &BluetoothLink::connected);
    m_backend.socketOnConnect = atOnce ? FakeBluetoothSocket::OnConnect::RefuseAtOnce
                                       : FakeBluetoothSocket::OnConnect::Wait;
    QVERIFY(m_link->_connect());
    if (!atOnce)
        m_backend.lastSocket()->refuse(QBluetoothSocket::ServiceNotFoundError, QStringLiteral("Service cannot be found"));
    QCOMPARE(error.count(), 1);
    QCOMPARE(error.at(0).at(0).toString(), QStringLiteral("Bluetooth Link Error"));
    QCOMPARE(error.at(0).at(1).toString(), QStringLiteral("Service cannot be found"));
    QVERIFY(!m_link->isConnected());
    QCOMPARE(connected.count(), 0);
}

// The error handler connects again while the first socket is still inside its signal. The link
// must replace that socket at once but destroy it only later.
void TestBluetoothLink::reconnectFromInsideErrorSignal()
{
    FakeBluetoothSocket *first = connectAndAccept();
    QPointer<FakeBluetoothSocket> firstGuard(first);
    bool retried = false;
    // The flag allows one retry, so a further error cannot go round in circles. The handle is kept
    // to remove the handler before the locals it refers to go out of scope.
    const auto retry = connect(m_link, &BluetoothLink::communicationError, this, [&] {
        if (!retried) {
            retried = true;
            m_link->_connect();
        }
    });
    first->refuse(QBluetoothSocket::RemoteHostClosedError, QStringLiteral("Remote host closed"));
    disconnect(retry);
    QVERIFY(retried);
    QCOMPARE(FakeBluetoothSocket::deletedWhileSignalling, 0);
    FakeBluetoothSocket *second = m_backend.lastSocket();
    // The first socket still exists here, so the new one cannot have taken over its address.
    QVERIFY(second && second != first);
    QCOMPARE(second->connectCalls(), 1);
    QVERIFY(firstGuard);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(firstGuard.isNull());
    // The dropped socket's late notifications no longer reach the link.
    second->accept();
    QVERIFY(m_link->isConnected());
}

// Six bytes in pieces of two would make three signals. The handler disconnects at the first, so
// the read loop has to notice that its socket is gone and stop after one.
void TestBluetoothLink::disconnectFromInsideBytesReceived()
{
    FakeBluetoothSocket *socket = connectAndAccept();
    QPointer<FakeBluetoothSocket> guard(socket);
    socket->availableCap = 2;
    QSignalSpy disconnected(m_link, &BluetoothLink::disconnected);
    int chunks = 0;
    const auto closer = connect(m_link, &BluetoothLink::bytesReceived, this, [&] {
        ++chunks;
        m_link->_disconnect();
    });
    socket->peerSend(QByteArray("abcdef"));
    disconnect(closer);
    QCOMPARE(chunks, 1);
    QCOMPARE(disconnected.count(), 1);
    QVERIFY(!m_link->isConnected());
    QCOMPARE(FakeBluetoothSocket::deletedWhileSignalling, 0);
    // The socket is aborted at once, yet still exists until the deferred deletion runs.
    QVERIFY(guard);
    QVERIFY(guard->aborted());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(guard.isNull());
}

void TestBluetoothLink::disconnectWithoutSocketEmitsNothing()
{
    // The first call brings the link to a state without a socket; only the second one is measured.
    m_link->_disconnect();
    QSignalSpy disconnected(m_link, &BluetoothLink::disconnected);
    MessageCapture capture;
    m_link->_disconnect();
    QCOMPARE(disconnected.count(), 0);
    QVERIFY(!m_link->isConnected());
    // The call is still logged, although it has nothing to close and no signal follows.
    QVERIFY(!capture.firstContaining(QStringLiteral("Bluetooth disconnect called")).isNull());
}

// When the other side ends the connection the link reports it but keeps the socket. Letting go of
// it is left to _disconnect, which emits disconnected() again, so listeners must cope with two
// signals for one connection.
void TestBluetoothLink::deviceHangUpKeepsSocket()
{
    FakeBluetoothSocket *socket = connectAndAccept();
    QPointer<FakeBluetoothSocket> guard(socket);
    QSignalSpy disconnected(m_link, &BluetoothLink::disconnected);
    socket->hangUp();
    QVERIFY(!m_link->isConnected());
    QCOMPARE(disconnected.count(), 1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(guard);
    // Until the link lets go of it; then once more disconnected().
    m_link->_disconnect();
    QCOMPARE(disconnected.count(), 2);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(guard.isNull());
}

// A restart acts only on an established connection. During the pending attempt the number of
// sockets stays the same; after the accept it drops the old socket and makes one new one.
void TestBluetoothLink::restartConnection()
{
    // Not connected: nothing happens.
    m_link->_connect();
    const int sockets = m_backend.socketsCreated();
    m_link->_restartConnection();
    QCOMPARE(m_backend.socketsCreated(), sockets);

    m_backend.lastSocket()->accept();
    FakeBluetoothSocket *first = m_backend.lastSocket();
    QSignalSpy disconnected(m_link, &BluetoothLink::disconnected);
    m_link->_restartConnection();
    QCOMPARE(disconnected.count(), 1);
    QCOMPARE(m_backend.socketsCreated(), sockets + 1);
    FakeBluetoothSocket *second = m_backend.lastSocket();
    QVERIFY(second != first);
    QVERIFY(first->aborted());
    QCOMPARE(second->address(), QBluetoothAddress(kAddress));
    // The replacement is only connecting so far and has to be accepted like the first.
    QVERIFY(!m_link->isConnected());
}

// Connecting while connected aborts the old socket and starts over, so the link is not connected
// until the new socket is accepted.
void TestBluetoothLink::newConnectDropsConnectedSocket()
{
    FakeBluetoothSocket *first = connectAndAccept();
    QPointer<FakeBluetoothSocket> guard(first);
    QVERIFY(m_link->isConnected());
    m_link->_connect();
    QVERIFY(first->aborted());
    // The connected state belonged to the dropped socket.
    QVERIFY(!m_link->isConnected());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(guard.isNull());
    QVERIFY(m_backend.lastSocket());
}

// QML has to reach the same objects as C++. The strict comparison checks that the m_config
// property and the registered configuration are one object, not two with equal contents.
void TestBluetoothLink::qmlReachesLinkAndConfiguration()
{
    QmlRegistry::registerTypes();
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData("import QtQml 2.15\n"
                      "import BluetoothLinkLib 1.0\n"
                      "import BluetoothConfiguration 1.0\n"
                      "QtObject {\n"
                      "  property bool same: BluetoothLink.m_config === BluetoothConfiguration\n"
                      "  property string address: BluetoothLink.getConfig().address\n"
                      "  property string name: BluetoothConfiguration.getDeviceNameAt(0)\n"
                      "}",
                      QUrl());
    // The root is declared after the engine and so is destroyed before it. If the text does not
    // load, create() returns null and the error string says why.
    QScopedPointer<QObject> root(component.create());
    QVERIFY2(root, qPrintable(component.errorString()));
    QVERIFY(root->property("same").toBool());
    QCOMPARE(root->property("address").toString(), kAddress);
    // The name comes from the device selected in initTestCase, which still stands first in the
    // list.
    QCOMPARE(root->property("name").toString(), QStringLiteral("Telemetry"));
}

QTEST_GUILESS_MAIN(TestBluetoothLink)
#include "tst_bluetoothlink.moc"
