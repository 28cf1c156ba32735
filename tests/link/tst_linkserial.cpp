// The link over a serial port: the fake vehicle holds the master side of a pty, the link opens the
// slave with QSerialPort.

#include "app/settingshandler.h"
#include "app/vantrellogs.h"
#include "fakevehicle.h"
#include "stationframes.h"
#include "link/commlinksettings.h"
#include "link/myserialport.h"

#include <QFile>
#include <QSignalSpy>
#include <QtTest>

namespace {

using Frame = FakeVehicle::Frame;

// A log that cannot be opened yields an empty result, so a search in it counts 0 and the caller's
// comparison with 1 fails.
QString logText()
{
    QFile file(VantrelLogs::fileName);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

} // namespace

// The link is a process-wide instance that outlives each test, so whatever a test sets on it
// carries into the next one unless cleanup puts it back. Every test reaches the link through
// openOnNewPty, which gives it a fresh pty.
class TestLinkSerial : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void opensAndSendsOpenFrames();
    void hangUpIsReportedOnce_data();
    void hangUpIsReportedOnce();
    void silenceWithoutErrorIsCommunicationLoss();

private:
    void openOnNewPty();

    MySerialPort *m_link = nullptr;
    FakeVehicle m_vehicle;
};

void TestLinkSerial::initTestCase()
{
    m_link = MySerialPort::getInstance();
    m_link->setInterFace(INTERFACE_SERIAL);
    m_vehicle.setCommandAutoReply(false);
    m_vehicle.setParamAutoReply(false);
}

// Qt Test runs this after a failed test too, so the short time-out and the reboot flag cannot leak
// into the next one.
void TestLinkSerial::cleanup()
{
    m_vehicle.stopHeartbeat();
    // The station's end closes first; the other way round, disconnectLink would look like the
    // hang-up that hangUpIsReportedOnce provokes.
    m_link->closeSerialPort(0);
    m_vehicle.disconnectLink();
    m_link->setTelemTimeOut(10);
    SettingsHandler::getInstance()->setManualRebootFlag(0);
}

// A failed check here returns only from this helper: the test is marked as failed, but its own
// body goes on.
void TestLinkSerial::openOnNewPty()
{
    QVERIFY2(m_vehicle.openPty(), qPrintable(m_vehicle.errorString()));
    // openSerialPort takes no arguments, so the path of the new pty has to be in the link settings
    // before the call.
    CommLinkSettings::getInstance()->connectSerialPort(m_vehicle.ptyPath(), 57600, 8, 0, 0);
    // Cleared before the open, not after, so that frame(0) is the first frame this open sends.
    m_vehicle.clearFrames();
    m_link->openSerialPort();
    QVERIFY(m_link->isSerialPortOpen());
}

void TestLinkSerial::opensAndSendsOpenFrames()
{
    QSignalSpy opened(m_link, &MySerialPort::showMessageBoxToConnectSerialPort);
    openOnNewPty();
    QCOMPARE(opened.count(), 1);
    QCOMPARE(m_link->getStatusSerialPort(), QStringLiteral(" Connected "));
    // The parameter request comes after the commands and stream requests, so once it is here their
    // counts can be compared without further waiting.
    QVERIFY(m_vehicle.waitForMessage(MAVLINK_MSG_ID_PARAM_REQUEST_LIST) >= 0);
    QCOMPARE(m_vehicle.frame(0).msgid, uint32_t(MAVLINK_MSG_ID_HEARTBEAT));
    QCOMPARE(m_vehicle.framesOf(MAVLINK_MSG_ID_REQUEST_DATA_STREAM).size(), 9);
    QCOMPARE(m_vehicle.framesOf(MAVLINK_MSG_ID_COMMAND_LONG).size(), 2);

    // Vehicle bytes reach the dispatcher.
    QSignalSpy beats(m_link, &MySerialPort::heartbeatSignal);
    m_vehicle.sendHeartbeat();
    QVERIFY(beats.wait(3000));
}

void TestLinkSerial::hangUpIsReportedOnce_data()
{
    QTest::addColumn<int>("manualReboot");
    QTest::newRow("unplugged") << 0;
    QTest::newRow("during a manual reboot") << 1;
}

void TestLinkSerial::hangUpIsReportedOnce()
{
    QFETCH(int, manualReboot);
    SettingsHandler::getInstance()->setManualRebootFlag(manualReboot);
    QFile::remove(VantrelLogs::fileName);

    openOnNewPty();
    m_vehicle.startHeartbeat(300);
    // A station heartbeat arriving shows that the link is really running before the pty is cut.
    QVERIFY(m_vehicle.waitForFrame(isStationHeartbeat, 3000) >= 0);
    QTRY_VERIFY(m_link->isSerialPortOpen());

    QSignalSpy disconnected(m_link, &MySerialPort::showMessageBoxSerialPortDisconnected);
    QSignalSpy rebooted(m_link, &MySerialPort::manualRebootSignal);
    QSignalSpy lost(m_link, &MySerialPort::commLostFromTransmitter);
    m_vehicle.stopHeartbeat();
    m_vehicle.disconnectLink();

    QSignalSpy &expected = manualReboot ? rebooted : disconnected;
    QVERIFY(expected.wait(6000));
    // The extra half second gives a second report, or one through the wrong signal, time to show
    // up in the counts.
    FakeVehicle::processEventsFor(500);
    QCOMPARE(disconnected.count(), manualReboot ? 0 : 1);
    QCOMPARE(rebooted.count(), manualReboot ? 1 : 0);
    QCOMPARE(lost.count(), 0);
    QVERIFY(!m_link->isSerialPortOpen());
    QCOMPARE(logText().count(QStringLiteral("Serial Port Status Disconnected")), 1);
}

void TestLinkSerial::silenceWithoutErrorIsCommunicationLoss()
{
    m_link->setTelemTimeOut(1);
    openOnNewPty();
    QSignalSpy lost(m_link, &MySerialPort::commLostFromTransmitter);
    QSignalSpy disconnected(m_link, &MySerialPort::showMessageBoxSerialPortDisconnected);
    // One beat and then nothing: the loss is declared from the 1 s time-out while the pty stays
    // intact, so no disconnect may be reported.
    m_vehicle.sendHeartbeat();
    QVERIFY(lost.wait(4000));
    QVERIFY(!m_link->isSerialPortOpen());
    // The port itself stays open: the next heartbeat brings the link back.
    FakeVehicle::processEventsFor(3500);
    QCOMPARE(disconnected.count(), 0);
    QSignalSpy back(m_link, &MySerialPort::resendheartbeatSignal);
    m_vehicle.sendHeartbeat();
    QVERIFY(back.wait(3000));
    QVERIFY(m_link->isSerialPortOpen());
}

QTEST_GUILESS_MAIN(TestLinkSerial)
#include "tst_linkserial.moc"
