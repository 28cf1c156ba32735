// Fresh process: the first listing of "APM" after an open creates the terrain folder when it is
// missing, once per process.

#include "fakeftpserver.h"
#include "fakevehicle.h"
#include "link/myserialport.h"

#include <QtTest>

class TestLinkTerrain : public QObject
{
    Q_OBJECT

private slots:
    void createsMissingTerrainFolderOnce();

private:
    FakeVehicle m_vehicle;
};

void TestLinkTerrain::createsMissingTerrainFolderOnce()
{
    FakeFtpServer ftp(&m_vehicle);
    ftp.addDirectory(QStringLiteral("APM/LOGS"));
    m_vehicle.setParamAutoReply(false);
    QVERIFY(m_vehicle.listenTcp());
    MySerialPort *link = MySerialPort::getInstance();
    link->setInterFace(INTERFACE_TCP);
    link->setHostAddr(QStringLiteral("127.0.0.1"));
    link->setHostPort(m_vehicle.tcpPort());

    link->openSerialPort();
    QVERIFY(m_vehicle.waitForTcpClient());
    QTRY_VERIFY_WITH_TIMEOUT(ftp.hasDirectory(QStringLiteral("APM/TERRAIN")), 5000);
    QCOMPARE(ftp.requestCount(FakeFtpServer::CreateDirectory), 1);

    // A later open lists again but creates nothing, even on a vehicle without the folder.
    link->closeSerialPort(0);
    m_vehicle.disconnectLink();
    ftp.removeAll();
    ftp.addDirectory(QStringLiteral("APM"));
    ftp.clearRecords();
    link->openSerialPort();
    QVERIFY(m_vehicle.waitForTcpClient());
    QTRY_VERIFY_WITH_TIMEOUT(ftp.requestCount(FakeFtpServer::ListDirectory) >= 1, 5000);
    FakeVehicle::processEventsFor(1000);
    QCOMPARE(ftp.requestCount(FakeFtpServer::CreateDirectory), 0);
    QVERIFY(!ftp.hasDirectory(QStringLiteral("APM/TERRAIN")));
    link->closeSerialPort(0);
}

QTEST_GUILESS_MAIN(TestLinkTerrain)
#include "tst_linkterrain.moc"
