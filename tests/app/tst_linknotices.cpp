// The main window's notices about the link, from the fake vehicle: a reboot the operator asked for
// (over a serial port that goes away) and the vehicle back after it, the communication lost and back
// (over TCP), and a firmware checksum failure the vehicle reports in two status texts. Each notice
// is also in the Status Log.

#include "app/linknotices.h"
#include "app/settingshandler.h"
#include "fakevehicle.h"
#include "link/commlinksettings.h"
#include "link/handlemavlinkresponse.h"
#include "link/myserialport.h"
#include "linkfixture.h"
#include "stationframes.h"

#include <QtTest>

#include <algorithm>

namespace {

bool inStatusLog(const QString &text)
{
    const QStringList log = HandleMavlinkResponse::getInstance()->errorMessages();
    return std::any_of(log.cbegin(), log.cend(), [&](const QString &entry) { return entry.startsWith(text + '_'); });
}

} // namespace

class TestLinkNotices : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();
    void rebootAskedForIsNotADisconnection();
    void communicationLostAndBack();
    void checksumFailureIsShown();

private:
    FakeVehicle m_vehicle;
};

void TestLinkNotices::cleanup()
{
    m_vehicle.stopHeartbeat();
    MySerialPort::getInstance()->closeSerialPort(0);
    m_vehicle.disconnectLink();
    MySerialPort::getInstance()->setTelemTimeOut(10);
    SettingsHandler::getInstance()->setManualRebootFlag(0);
}

void TestLinkNotices::rebootAskedForIsNotADisconnection()
{
    MySerialPort *link = MySerialPort::getInstance();
    link->setInterFace(INTERFACE_SERIAL);
    QVERIFY2(m_vehicle.openPty(), qPrintable(m_vehicle.errorString()));
    CommLinkSettings::getInstance()->connectSerialPort(m_vehicle.ptyPath(), 57600, 8, 0, 0);
    link->openSerialPort();
    QVERIFY(link->isSerialPortOpen());
    m_vehicle.startHeartbeat(300);
    QTRY_VERIFY(link->hasVehicleHeartbeat());

    LinkNotices notices;
    // The set-up page asked for the reboot; the vehicle's port goes away.
    SettingsHandler::getInstance()->setManualRebootFlag(1);
    m_vehicle.stopHeartbeat();
    m_vehicle.disconnectLink();
    QTRY_COMPARE_WITH_TIMEOUT(notices.kind(), int(LinkNotices::Rebooting), 6000);
    QVERIFY(notices.lasting());
    QVERIFY(inStatusLog(notices.text()));

    // It is back: the station's reopen ends the reboot, and a later loss is a disconnection again.
    QVERIFY2(m_vehicle.openPty(), qPrintable(m_vehicle.errorString()));
    CommLinkSettings::getInstance()->connectSerialPort(m_vehicle.ptyPath(), 57600, 8, 0, 0);
    link->openSerialPort();
    QVERIFY(link->isSerialPortOpen());
    QCOMPARE(notices.kind(), int(LinkNotices::BackAfterReboot));
    QCOMPARE(notices.text(), QStringLiteral("The vehicle is back after its reboot."));
    QVERIFY(!notices.lasting());
    QCOMPARE(SettingsHandler::getInstance()->getManualRebootFlag(), 0);

    m_vehicle.startHeartbeat(300);
    QTRY_VERIFY(link->hasVehicleHeartbeat());
    QSignalSpy disconnected(link, &MySerialPort::showMessageBoxSerialPortDisconnected);
    QSignalSpy rebooted(link, &MySerialPort::manualRebootSignal);
    m_vehicle.stopHeartbeat();
    m_vehicle.disconnectLink();
    QTRY_COMPARE_WITH_TIMEOUT(disconnected.count(), 1, 6000);
    QCOMPARE(rebooted.count(), 0);
    QCOMPARE(notices.kind(), int(LinkNotices::BackAfterReboot));
}

void TestLinkNotices::communicationLostAndBack()
{
    MySerialPort *link = MySerialPort::getInstance();
    link->setTelemTimeOut(1);
    LinkNotices notices;
    QVERIFY2(openTcpLink(link, m_vehicle, 200).isEmpty(), "link to the fake vehicle");
    QTRY_VERIFY(link->hasVehicleHeartbeat());
    QCOMPARE(notices.kind(), int(LinkNotices::None));

    m_vehicle.stopHeartbeat();
    QTRY_COMPARE_WITH_TIMEOUT(notices.kind(), int(LinkNotices::CommunicationLost), 4000);
    QCOMPARE(notices.text(), QStringLiteral("Communication with the vehicle lost."));
    QVERIFY(notices.lasting());
    QVERIFY(inStatusLog(notices.text()));

    m_vehicle.sendHeartbeat();
    QTRY_COMPARE_WITH_TIMEOUT(notices.kind(), int(LinkNotices::CommunicationBack), 3000);
    QCOMPARE(notices.text(), QStringLiteral("Communication with the vehicle is back."));
    QVERIFY(!notices.lasting());
    notices.dismiss();
    QCOMPARE(notices.kind(), int(LinkNotices::None));
    QVERIFY(notices.text().isEmpty());
}

void TestLinkNotices::checksumFailureIsShown()
{
    MySerialPort *link = MySerialPort::getInstance();
    LinkNotices notices;
    QVERIFY2(openTcpLink(link, m_vehicle, 200).isEmpty(), "link to the fake vehicle");
    QTRY_VERIFY(link->hasVehicleHeartbeat());
    // The report comes in two texts; the first alone shows nothing yet.
    m_vehicle.sendStatusText(3, QStringLiteral("Bootloader checksum failed"));
    m_vehicle.sendStatusText(3, QStringLiteral(" at 0x0801F000"));
    QTRY_COMPARE_WITH_TIMEOUT(notices.kind(), int(LinkNotices::ChecksumFailed), 3000);
    QCOMPARE(notices.text(), QStringLiteral("Firmware checksum failed: Bootloader checksum failed at 0x0801F000"));
    QVERIFY(notices.lasting());
    QVERIFY(inStatusLog(notices.text()));
}

QTEST_GUILESS_MAIN(TestLinkNotices)
#include "tst_linknotices.moc"
