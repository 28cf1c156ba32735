// The MAVLink FTP client against the fake vehicle's FTP server through a seeded relay that loses
// frames both ways and may pace them like a 57,600-baud radio: lost requests and replies are
// resent until the file arrives whole, and a burst that streams at the radio's pace is not asked
// for again while its packets keep coming.

#include "fakeftpserver.h"
#include "fakevehicle.h"
#include "linkfixture.h"
#include "lossyproxy.h"
#include "link/filemanager.h"
#include "link/myserialport.h"
#include "spywait.h"
#include "testfiles.h"

#include <QDir>
#include <QMap>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using Packet = FakeFtpServer::Packet;
using Ftp = FakeFtpServer;

namespace {

const QString kLogPath = QStringLiteral("APM/LOGS/log.bin");

} // namespace

class TestFtpLossyLink : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void uploadThroughLoss_data();
    void uploadThroughLoss();
    void burstAtRadioPace_data();
    void burstAtRadioPace();

private:
    void settle();

    MySerialPort *m_link = nullptr;
    FileManager *m_fm = nullptr;
    FakeVehicle m_vehicle;
    Ftp *m_ftp = nullptr;
    LossyProxy m_proxy{20261228};
    QTemporaryDir m_dir;
};

void TestFtpLossyLink::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_link = MySerialPort::getInstance();
    m_fm = FileManager::getInstance();
    m_ftp = new Ftp(&m_vehicle, this);
    m_vehicle.setParamAutoReply(false);
    m_vehicle.setCommandAutoReply(false);
    m_vehicle.setMissionAutoReply(false);
    QVERIFY(m_vehicle.listenTcp());
    QVERIFY(m_proxy.listen(m_vehicle.tcpPort()));
    const QString failure = openTcpLinkVia(m_link, m_vehicle, m_proxy.port(), 100);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
}

void TestFtpLossyLink::init()
{
    m_proxy.setLoss(0);
    m_proxy.setRadio(0);
    settle();
    m_ftp->removeAll();
    m_ftp->addDirectory(QStringLiteral("APM/TERRAIN"));
    m_ftp->addDirectory(QStringLiteral("APM/LOGS"));
    m_ftp->setBurstLength(50);
    m_ftp->clearRecords();
    m_proxy.resetCounters();
}

// Whatever ran before is ended and its reply is in, so the round trip is measured on this link.
void TestFtpLossyLink::settle()
{
    const int before = m_ftp->repliesSent();
    m_fm->cancelFileUploading();
    QTRY_VERIFY_WITH_TIMEOUT(m_ftp->repliesSent() > before, 5000);
    FakeVehicle::processEventsFor(100);
}

void TestFtpLossyLink::uploadThroughLoss_data()
{
    QTest::addColumn<double>("toVehicle");
    QTest::addColumn<double>("toStation");
    QTest::addColumn<bool>("radio");
    QTest::newRow("10 % both ways") << 0.1 << 0.1 << false;
    QTest::newRow("a third of the replies lost") << 0.0 << 0.33 << false;
    QTest::newRow("10 % both ways at radio pace") << 0.1 << 0.1 << true;
}

// Every block lost on the way out or back is written again; the file arrives whole, each block in
// order, and no block is sent more often than the resend limit allows.
void TestFtpLossyLink::uploadThroughLoss()
{
    QFETCH(double, toVehicle);
    QFETCH(double, toStation);
    QFETCH(bool, radio);
    if (radio)
        m_proxy.setRadio(57600);
    const int size = radio ? 239 * 40 : 239 * 200;
    const QByteArray content = seededBytes(size, 7);
    const QString local = m_dir.filePath(QStringLiteral("N12E077.DAT"));
    QVERIFY(writeFileBytes(local, content));
    QMap<uint32_t, int> copies;
    auto conn = connect(m_ftp, &Ftp::requestReceived, this, [&](const Packet &p) {
        if (p.opcode == Ftp::WriteFile)
            ++copies[p.offset];
    });
    auto guard = qScopeGuard([conn] { QObject::disconnect(conn); });

    QSignalSpy uploaded(m_fm, &FileManager::fileUploadingDone);
    QSignalSpy errors(m_fm, &FileManager::commandError);
    m_proxy.setLoss(LossyProxy::ToVehicle, toVehicle);
    m_proxy.setLoss(LossyProxy::ToStation, toStation);
    m_fm->uploadFile(local);
    QVERIFY(waitAnySpy({&uploaded, &errors}, 60000));
    m_proxy.setLoss(0);

    QCOMPARE(spyTexts(errors), QStringList());
    QCOMPARE(m_ftp->file(QStringLiteral("APM/TERRAIN/N12E077.DAT")), content);
    QVERIFY(m_proxy.framesLost(LossyProxy::ToVehicle) + m_proxy.framesLost(LossyProxy::ToStation) > 0);
    const int blocks = (size + 238) / 239;
    QCOMPARE(copies.size(), blocks);
    int resent = 0;
    for (int c : qAsConst(copies)) {
        QVERIFY(c <= 1 + FileManager::kResendLimit);
        resent += c - 1;
    }
    // Some losses must have been made good by resending the block.
    QVERIFY(resent > 0);
}

void TestFtpLossyLink::burstAtRadioPace_data()
{
    QTest::addColumn<int>("bursts");
    QTest::newRow("one burst") << 1;
    QTest::newRow("three bursts") << 3;
}

// On a radio a burst packet takes about 45 ms, longer than the round trip of the short requests that
// measured the link: each burst is asked for once and nothing is read again on its own.
void TestFtpLossyLink::burstAtRadioPace()
{
    QFETCH(int, bursts);
    // A buffer that holds a whole burst: nothing is lost, so any further request is a resend.
    m_proxy.setRadio(57600, 16384);
    // The round trip is what short requests on this radio measure, whatever ran before.
    for (int i = 0; i < 16; ++i)
        settle();
    m_ftp->clearRecords();
    m_ftp->setBurstLength(10);
    const QByteArray content = seededBytes(239 * 10 * bursts - 100, 9);
    m_ftp->setFile(kLogPath, content);
    QSignalSpy complete(m_fm, &FileManager::commandComplete);
    QSignalSpy errors(m_fm, &FileManager::commandError);
    m_fm->burstDownloadPath(kLogPath, QDir(m_dir.path()));
    QVERIFY(waitAnySpy({&complete, &errors}, 30000));

    QCOMPARE(spyTexts(errors), QStringList());
    QCOMPARE(readFileBytes(m_dir.filePath(QStringLiteral("log.bin"))), content);
    QCOMPARE(m_proxy.framesLost(LossyProxy::ToStation) + m_proxy.framesOverflowed(LossyProxy::ToStation), 0);
    // Each burst once, then the one that finds the end of the file.
    QList<uint32_t> asked;
    for (const Packet &p : m_ftp->requestsOf(Ftp::BurstReadFile))
        asked << p.offset;
    QList<uint32_t> expected;
    for (int i = 0; i < bursts; ++i)
        expected << uint32_t(239 * 10 * i);
    expected << uint32_t(content.size());
    QCOMPARE(asked, expected);
    QCOMPARE(m_ftp->requestCount(Ftp::ReadFile), 0);
}

QTEST_GUILESS_MAIN(TestFtpLossyLink)
#include "tst_ftplossylink.moc"
