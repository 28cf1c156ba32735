// The connection page's rules and its link state against the fake vehicle over TCP.

#include "app/connectionpresenter.h"
#include "app/flyviewpresenter.h"
#include "fakevehicle.h"
#include "telemetryscript.h"
#include "link/myserialport.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTimer>
#include <QtTest>

namespace {

// The page connects to a listening, beating vehicle; true once it says the link is up.
bool connectOverTcp(FakeVehicle &vehicle, ConnectionPresenter &presenter, QSignalSpy &connected)
{
    // Listening comes first, because the port passed to openTcp below is known only then.
    if (!vehicle.listenTcp())
        return false;
    vehicle.startHeartbeat(200);
    presenter.openTcp(QStringLiteral("127.0.0.1"), QString::number(vehicle.tcpPort()));
    // wait() counts only signals that arrive after it starts, so this relies on the connection
    // being completed in the event loop and not inside openTcp.
    return connected.wait(5000);
}

} // namespace

// The presenters are created anew in each test, but the link behind them is the one MySerialPort
// instance, so a link left open or retrying would reach into the next test.
class TestConnectionPresenter : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();

    void portName_data();
    void portName();
    void inputValid_data();
    void inputValid();
    void refusedTcpStaysWithTheReason();
    void tcpConnectsOnceTheConnectionIsMade();
    void disconnectEndsReconnecting();
    void udpWaitsForTheVehicle();
};

void TestConnectionPresenter::cleanup()
{
    // The retry is stopped before the port is closed, so that it cannot open the link again. This
    // also runs after a failed test, which may have left early.
    MySerialPort::getInstance()->stopReconnectTimer();
    MySerialPort::getInstance()->closeSerialPort(0);
}

void TestConnectionPresenter::portName_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("name");
    QTest::newRow("with description") << "/dev/ttyUSB0 (CP2102 USB to UART)" << "/dev/ttyUSB0";
    QTest::newRow("bare") << "/dev/ttyACM1" << "/dev/ttyACM1";
    // Only a blank followed by a parenthesis starts the description, so this entry stays whole.
    QTest::newRow("parenthesis without blank") << "COM3(x)" << "COM3(x)";
    QTest::newRow("empty") << "" << "";
}

void TestConnectionPresenter::portName()
{
    QFETCH(QString, entry);
    QFETCH(QString, name);
    QCOMPARE(ConnectionPresenter::portNameOf(entry), name);
    // The entry sits in the middle, so a match must give index 1. For the empty row the list does
    // hold an empty string at index 1, yet looking for an empty name must still give -1.
    const QStringList ports{"/dev/ttyS0", entry, "/dev/ttyUSB9 (other)"};
    QCOMPARE(ConnectionPresenter::indexOfPort(ports, name), name.isEmpty() ? -1 : 1);
}

void TestConnectionPresenter::inputValid_data()
{
    QTest::addColumn<int>("transport");
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("number");
    QTest::addColumn<bool>("valid");
    using C = ConnectionPresenter;
    QTest::newRow("serial port") << int(C::Serial) << "/dev/ttyUSB0 (radio)" << "" << "" << true;
    QTest::newRow("serial none") << int(C::Serial) << "" << "" << "" << false;
    QTest::newRow("tcp") << int(C::Tcp) << "" << "127.0.0.1" << "5760" << true;
    QTest::newRow("tcp host name") << int(C::Tcp) << "" << "vehicle.local" << "5760" << true;
    // With the row for 65536, this marks both ends of the valid range, 1 to 65535.
    QTest::newRow("tcp port 0") << int(C::Tcp) << "" << "127.0.0.1" << "0" << false;
    QTest::newRow("tcp port 65536") << int(C::Tcp) << "" << "127.0.0.1" << "65536" << false;
    QTest::newRow("tcp blank in host") << int(C::Tcp) << "" << "127.0.0.1 x" << "5760" << false;
    QTest::newRow("udp") << int(C::Udp) << "" << "" << "14551" << true;
    QTest::newRow("udp text") << int(C::Udp) << "" << "" << "abc" << false;
    // 7 is none of the transports; host and number are valid, so only the transport can be the
    // reason for the refusal.
    QTest::newRow("unknown transport") << 7 << "" << "127.0.0.1" << "5760" << false;
}

void TestConnectionPresenter::inputValid()
{
    QFETCH(int, transport);
    QFETCH(QString, port);
    QFETCH(QString, host);
    QFETCH(QString, number);
    QFETCH(bool, valid);
    // The number fills two arguments, so one column serves the TCP and the UDP rows.
    QCOMPARE(ConnectionPresenter::inputValid(transport, port, host, number, number, QString()), valid);
}

void TestConnectionPresenter::refusedTcpStaysWithTheReason()
{
    // A port nobody listens on: bound and closed again.
    quint16 port = 0;
    {
        QTcpServer server;
        // No port is given, so the system picks a free one. The server is destroyed at the end of
        // the block, and the number is kept for the attempt.
        QVERIFY(server.listen(QHostAddress::LocalHost));
        port = server.serverPort();
    }
    ConnectionPresenter presenter;
    QSignalSpy connected(&presenter, &ConnectionPresenter::connected);
    QSignalSpy failed(&presenter, &ConnectionPresenter::failed);
    presenter.openTcp(QStringLiteral("127.0.0.1"), QString::number(port));
    QVERIFY(failed.wait(5000));
    QVERIFY2(failed.at(0).at(0).toString().contains(QStringLiteral("Connection refused")),
             qPrintable(failed.at(0).at(0).toString()));
    QCOMPARE(connected.count(), 0);
    // The reason has to survive a refresh: the page still shows the text that came with the
    // signal, while the link counts as neither open nor connecting.
    presenter.refresh();
    QVERIFY(!presenter.linkOpen());
    QVERIFY(!presenter.connecting());
    QCOMPARE(presenter.message(), failed.at(0).at(0).toString());
}

// The page may report success only when the transport itself is connected, so both the link and
// the refreshed page are asked.
void TestConnectionPresenter::tcpConnectsOnceTheConnectionIsMade()
{
    FakeVehicle vehicle;
    ConnectionPresenter presenter;
    QSignalSpy connected(&presenter, &ConnectionPresenter::connected);
    QVERIFY(connectOverTcp(vehicle, presenter, connected));
    QVERIFY(MySerialPort::getInstance()->isTransportConnected());
    presenter.refresh();
    QVERIFY(presenter.linkOpen());
    QCOMPARE(presenter.message(), QStringLiteral("Port connected."));
    QCOMPARE(presenter.stateText(), QStringLiteral("Connected"));
    vehicle.stop();
}

// After the connection went away the link retries by itself; the operator's Disconnect ends that.
void TestConnectionPresenter::disconnectEndsReconnecting()
{
    FakeVehicle vehicle;
    ConnectionPresenter presenter;
    QSignalSpy connected(&presenter, &ConnectionPresenter::connected);
    QVERIFY(connectOverTcp(vehicle, presenter, connected));
    MySerialPort *link = MySerialPort::getInstance();
    // The loss has to follow a live link, so the test goes on only once a heartbeat has been
    // received.
    QTRY_VERIFY(link->hasVehicleHeartbeat());
    vehicle.stopHeartbeat();
    vehicle.disconnectLink();
    // The vehicle keeps quiet from here on, and this signal tells that the link has noticed. Only
    // then is the page expected to show that it is reconnecting.
    QSignalSpy silent(link, &MySerialPort::noDataTimeout);
    QVERIFY(silent.wait(6000));
    presenter.refresh();
    QVERIFY(presenter.reconnecting());
    QVERIFY(!presenter.linkOpen());
    QCOMPARE(presenter.message(), QString()); // "Port connected." no longer stands

    presenter.disconnectLink();
    QVERIFY(!link->isReconnecting());
    // Taken after Disconnect, so that any retry later on shows up as an extra connection.
    const int connections = vehicle.tcpConnectionCount();
    // Barrier: a marker timer started after the 6 s retry would have been armed, and longer, fires
    // after it; the operator then connects, and that must be the only new connection.
    QTimer marker;
    marker.setSingleShot(true);
    QSignalSpy markerFired(&marker, &QTimer::timeout);
    marker.start(6500);
    QVERIFY(markerFired.wait(15000));
    QVERIFY(!link->isSerialPortOpen());
    // Forgets the signal of the first connection, so the spy holds only what follows.
    connected.clear();
    presenter.openTcp(QStringLiteral("127.0.0.1"), QString::number(vehicle.tcpPort()));
    QVERIFY(connected.wait(5000));
    // If the count was 1 after Disconnect, it has to become exactly 2; a retry that slipped
    // through would make it 3. It is polled because the vehicle may notice the connection later
    // than the page does.
    QTRY_COMPARE(vehicle.tcpConnectionCount(), connections + 1);
    vehicle.stop();
}

// A UDP open is immediate, the vehicle comes later: until its first HEARTBEAT the fly view waits
// and offers nothing.
void TestConnectionPresenter::udpWaitsForTheVehicle()
{
    const int port = TelemetryScript::freeUdpPort();
    QVERIFY(port > 0);
    ConnectionPresenter page;
    QSignalSpy connected(&page, &ConnectionPresenter::connected);
    page.openUdp(QString::number(port));
    // Checked without running the event loop in between, which proves that the signal comes from
    // within openUdp.
    QCOMPARE(connected.count(), 1);
    // A second presenter with no tie to the page; it sees the open link through the shared
    // connection.
    FlyViewPresenter view;
    view.refresh();
    QVERIFY(view.linkOpen());
    QVERIFY(view.waitingForVehicle());
    QVERIFY(!view.canArm());
    QVERIFY(!view.canTakeOff());
    QVERIFY(!view.canChangeMode());
    QCOMPARE(view.armedText(), QString());
    QCOMPARE(view.batteryVoltageText(), QStringLiteral("NA"));

    TelemetryScript vehicle;
    // Sends to the port the page has opened, so the first heartbeat arrives on the link that is
    // already waiting.
    QVERIFY(vehicle.startUdp(port));
    vehicle.setHeartbeat(81, 0);
    vehicle.startHeartbeat(200);
    // The comma expression refreshes the view at every poll; without that, the loop would keep
    // testing the state of the last refresh.
    QTRY_VERIFY((view.refresh(), !view.waitingForVehicle()));
    QVERIFY(view.canArm());
    QCOMPARE(view.armedText(), QStringLiteral("DISARMED"));
    vehicle.stop();
}

QTEST_MAIN(TestConnectionPresenter)
#include "tst_connectionpresenter.moc"
