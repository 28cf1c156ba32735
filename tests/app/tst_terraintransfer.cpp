// The terrain panel's run as the panel drives it: the cloud fake generates and serves the terrain
// archive, the fake vehicle's FTP server takes its files. A vehicle that refuses a file (a NAK) or
// stays silent ends the run with its reason, the FTP client is free for the next run, and Cancel
// stops the transfer to the vehicle at once.

#include "app/compositionroot.h"
#include "app/terraintransfer.h"
#include "cloud/restapihelper.h"
#include "cloudfake.h"
#include "fakeftpserver.h"
#include "fakevehicle.h"
#include "link/filemanager.h"
#include "linkfixture.h"

#include <QSet>
#include <QSignalSpy>
#include <QtTest>

#include <functional>

namespace {

using ServerSetup = std::function<void(FakeFtpServer &)>;

// Three tiles of 3000 bytes: thirteen blocks each on the link.
QByteArray tiles(const QString &stem)
{
    QList<QPair<QByteArray, QByteArray>> entries;
    for (int i = 0; i < 3; ++i)
        entries << qMakePair(QStringLiteral("%1%2.DAT").arg(stem).arg(i).toLatin1(), QByteArray(3000, char('a' + i)));
    return CloudFake::makeZip(entries);
}

} // namespace

Q_DECLARE_METATYPE(ServerSetup)

class TestTerrainTransfer : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void uploadShare_data();
    void uploadShare();
    void allFilesReachTheVehicle();
    void vehicleRefusalEndsTheRun_data();
    void vehicleRefusalEndsTheRun();
    void cancelStopsTheTransfer();

private:
    // A run for a fresh archive of the test's own name.
    bool startRun(TerrainTransfer &transfer, const QString &stem);

    CloudFake m_cloud;
    FakeVehicle m_vehicle;
    FakeFtpServer *m_ftp = nullptr;
};

void TestTerrainTransfer::initTestCase()
{
    qRegisterMetaType<QNetworkReply *>();
    QVERIFY(m_cloud.listen());
    CloudFake::pointStationAt(m_cloud.port(), 0,
                              {{QStringLiteral("devServerHost"), QStringLiteral("127.0.0.1")},
                               {QStringLiteral("devServerPort"), m_cloud.port()}});
    CompositionRoot::joinCloud();
    m_ftp = new FakeFtpServer(&m_vehicle, this);
    m_vehicle.setParamAutoReply(false);
    QVERIFY2(openTcpLink(MySerialPort::getInstance(), m_vehicle).isEmpty(), "link to the fake vehicle");
    QTRY_VERIFY_WITH_TIMEOUT(m_ftp->requestCount(FakeFtpServer::ListDirectory) >= 1, 5000);
    QTRY_VERIFY_WITH_TIMEOUT(FileManager::getInstance()->isIdle(), 5000);
}

void TestTerrainTransfer::init()
{
    m_cloud.clearRoutes();
    m_cloud.clearRequests();
    m_ftp->removeAll();
    m_ftp->addDirectory(QStringLiteral("APM/TERRAIN"));
    m_ftp->setAnswering(true);
    m_ftp->setOverwriteOnCreate(true);
    m_ftp->setRequestHook({});
    m_ftp->setReplyDelay(0);
    m_ftp->clearRecords();
}

void TestTerrainTransfer::cleanupTestCase()
{
    m_vehicle.stopHeartbeat();
    MySerialPort::getInstance()->closeSerialPort(0);
}

bool TestTerrainTransfer::startRun(TerrainTransfer &transfer, const QString &stem)
{
    m_cloud.serveTerrain(tiles(stem), QStringLiteral("/terrain/%1.zip").arg(stem));
    return transfer.generate(47.39, 8.54, QStringLiteral("5"));
}

void TestTerrainTransfer::uploadShare_data()
{
    QTest::addColumn<int>("file");
    QTest::addColumn<int>("count");
    QTest::addColumn<double>("fraction");
    QTest::addColumn<double>("share");
    QTest::newRow("first file starts") << 1 << 4 << 0.0 << 0.0;
    QTest::newRow("second file half") << 2 << 4 << 0.5 << 0.375;
    QTest::newRow("last file done") << 4 << 4 << 1.0 << 1.0;
    QTest::newRow("no files") << 1 << 0 << 0.5 << 0.0;
    QTest::newRow("fraction beyond the file") << 1 << 2 << 3.0 << 0.5;
}

void TestTerrainTransfer::uploadShare()
{
    QFETCH(int, file);
    QFETCH(int, count);
    QFETCH(double, fraction);
    QFETCH(double, share);
    QCOMPARE(TerrainTransfer::uploadShare(file, count, fraction), share);
}

void TestTerrainTransfer::allFilesReachTheVehicle()
{
    TerrainTransfer transfer;
    QSignalSpy ended(&transfer, &TerrainTransfer::transferEnded);
    QStringList messages;
    QList<double> progress;
    connect(&transfer, &TerrainTransfer::changed, this, [&] { messages << transfer.message(); });
    connect(&transfer, &TerrainTransfer::progressChanged, this, [&] {
        if (transfer.stage() == TerrainTransfer::Uploading)
            progress << transfer.progress();
    });
    QVERIFY(startRun(transfer, QStringLiteral("N47E008_")));
    QVERIFY(transfer.busy());
    QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 1, 15000);
    QCOMPARE(ended.at(0).at(0).toBool(), true);
    QCOMPARE(transfer.stage(), int(TerrainTransfer::OnVehicle));
    QCOMPARE(m_ftp->file(QStringLiteral("APM/TERRAIN/N47E008_2.DAT")), QByteArray(3000, 'c'));
    // Each file showed its way with its number; the run's share only grew, to 1.
    QVERIFY2(messages.contains(QStringLiteral("Putting the terrain data on the vehicle: N47E008_1.DAT (2 of 3): 0 %")),
             qPrintable(messages.join('\n')));
    QVERIFY(progress.size() > 3);
    QVERIFY(std::is_sorted(progress.cbegin(), progress.cend()));
    QCOMPARE(transfer.progress(), 1.0);
}

void TestTerrainTransfer::vehicleRefusalEndsTheRun_data()
{
    QTest::addColumn<ServerSetup>("setup");
    QTest::addColumn<QString>("reason");
    QTest::newRow("no terrain folder") << ServerSetup([](FakeFtpServer &ftp) { ftp.removeAll(); })
                                       << "Nak received creating file, error: command failed";
    QTest::newRow("file there, not replaced") << ServerSetup([](FakeFtpServer &ftp) {
        ftp.setOverwriteOnCreate(false);
        ftp.setFile(QStringLiteral("APM/TERRAIN/S01W002_0.DAT"), "old");
    }) << "Nak received creating file, error: File already exists on target";
    QTest::newRow("write refused") << ServerSetup([](FakeFtpServer &ftp) {
        FakeFtpServer *server = &ftp;
        ftp.setRequestHook([server](const FakeFtpServer::Packet &request) {
            if (request.opcode != FakeFtpServer::WriteFile || request.offset < 1000)
                return false;
            server->sendReply(FakeFtpServer::nakTo(request, FakeFtpServer::FileProtected));
            return true;
        });
    }) << "Nak received, error: File is write protected";
    QTest::newRow("vehicle silent") << ServerSetup([](FakeFtpServer &ftp) { ftp.setAnswering(false); })
                                    << "Timeout waiting for ack: Upload failed";
}

void TestTerrainTransfer::vehicleRefusalEndsTheRun()
{
    QFETCH(ServerSetup, setup);
    QFETCH(QString, reason);
    setup(*m_ftp);
    TerrainTransfer transfer;
    QSignalSpy ended(&transfer, &TerrainTransfer::transferEnded);
    QVERIFY(startRun(transfer, QStringLiteral("S01W002_")));
    QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 1, 15000);
    const QString shown = QStringLiteral("Terrain upload to the vehicle failed at S01W002_0.DAT: ") + reason;
    QCOMPARE(transfer.stage(), int(TerrainTransfer::Failed));
    QCOMPARE(transfer.message(), shown);
    QCOMPARE(ended.at(0).at(0).toBool(), false);
    QCOMPARE(ended.at(0).at(1).toString(), shown);
    QVERIFY(!transfer.busy());
    // The first refusal ends the run: no other file was offered to the vehicle.
    for (const FakeFtpServer::Packet &create : m_ftp->requestsOf(FakeFtpServer::CreateFile))
        QCOMPARE(create.path(), QStringLiteral("APM/TERRAIN/S01W002_0.DAT"));

    // The FTP client is free again: the vehicle, now willing, gets a new run.
    QTRY_VERIFY_WITH_TIMEOUT(FileManager::getInstance()->isIdle(), 3000);
    init();
    ended.clear();
    QVERIFY(startRun(transfer, QStringLiteral("S02W002_")));
    QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 1, 15000);
    QCOMPARE(transfer.stage(), int(TerrainTransfer::OnVehicle));
    QVERIFY(m_ftp->hasFile(QStringLiteral("APM/TERRAIN/S02W002_2.DAT")));
}

void TestTerrainTransfer::cancelStopsTheTransfer()
{
    // A slow radio: the files take a while, so Cancel lands in the middle of the first one.
    m_ftp->setReplyDelay(15);
    TerrainTransfer transfer;
    QSignalSpy ended(&transfer, &TerrainTransfer::transferEnded);
    QVERIFY(startRun(transfer, QStringLiteral("N10E010_")));
    QTRY_VERIFY_WITH_TIMEOUT(transfer.stage() == TerrainTransfer::Uploading && transfer.progress() > 0.05, 15000);
    QVERIFY(transfer.progress() < 1.0 / 3);
    transfer.cancel();
    QCOMPARE(transfer.stage(), int(TerrainTransfer::Cancelled));
    QCOMPARE(ended.count(), 1);
    QCOMPARE(ended.at(0).at(0).toBool(), false);
    QVERIFY(FileManager::getInstance()->isIdle());

    // Barrier: a listing asked after the cancel reaches the vehicle; between the cancel's session
    // reset and it, nothing of the run went out, and no later file was ever created.
    m_ftp->setReplyDelay(0);
    FileManager::getInstance()->listDirectory(QStringLiteral("APM"));
    QTRY_VERIFY_WITH_TIMEOUT(FileManager::getInstance()->isIdle(), 5000);
    const QList<FakeFtpServer::Packet> requests = m_ftp->requests();
    int reset = -1;
    int marker = -1;
    for (int i = 0; i < requests.size(); ++i) {
        if (requests.at(i).opcode == FakeFtpServer::ResetSessions && reset < 0)
            reset = i;
        if (requests.at(i).opcode == FakeFtpServer::ListDirectory && reset >= 0)
            marker = i;
    }
    QVERIFY(reset > 0);
    QVERIFY(marker > reset);
    for (int i = reset; i < marker; ++i) {
        QVERIFY2(requests.at(i).opcode != FakeFtpServer::WriteFile && requests.at(i).opcode != FakeFtpServer::CreateFile,
                 qPrintable(QStringLiteral("request %1 (opcode %2) after the cancel").arg(i).arg(requests.at(i).opcode)));
    }
    // Only the first file was ever created (a create resent on a slow reply names the same file).
    QSet<QString> created;
    for (const FakeFtpServer::Packet &create : m_ftp->requestsOf(FakeFtpServer::CreateFile))
        created.insert(create.path());
    QCOMPARE(created.size(), 1);
    QVERIFY(!m_ftp->hasFile(QStringLiteral("APM/TERRAIN/N10E010_1.DAT")));
}

QTEST_GUILESS_MAIN(TestTerrainTransfer)
#include "tst_terraintransfer.moc"
