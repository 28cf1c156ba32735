// The terrain run of the request layer: generation at the terrain service (the cloud fake), the
// archive stored under "Terrain", unpacked, and its ".DAT" files put one by one onto the fake
// vehicle's FTP server through the station's FTP client, as the start-up wires it.

#include "cloudfake.h"
#include "fakeftpserver.h"
#include "fakevehicle.h"
#include "linkfixture.h"
#include "app/camerapagerules.h"
#include "ziparchive.h"
#include "app/cloudservices.h"
#include "cloud/restapihelper.h"
#include "cloud/serverconfiguration.h"
#include "link/filemanager.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QSettings>
#include <QSignalSpy>
#include <QtTest>

using Entries = QList<QPair<QByteArray, QByteArray>>;
Q_DECLARE_METATYPE(Entries)
Q_DECLARE_METATYPE(HttpReply)

namespace {
const QString kToken = QStringLiteral("terrain-token-3");

// Every file below the working directory, relative, sorted.
QStringList filesHere()
{
    QStringList out;
    QDirIterator it(QDir::currentPath(), QDir::Files, QDirIterator::Subdirectories);
    const QDir here = QDir::current();
    while (it.hasNext())
        out << here.relativeFilePath(it.next());
    out.sort();
    return out;
}
} // namespace

class TestRestApiHelperTerrain : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void archiveEntries_data();
    void archiveEntries();
    void archiveAboveTheBound_data();
    void archiveAboveTheBound();
    void cancelDropsOnlyThatRun();
    void failedDownloadWritesNothing_data();
    void failedDownloadWritesNothing();
    void hostileArchiveNames_data();
    void hostileArchiveNames();
    void noTokenOverPlainHttp();
    void progressWithoutSize();
    void vehicleFolderListedAtDownload_data();
    void vehicleFolderListedAtDownload();

private:
    // The order of the run's signals, as letters: S start, D done, A all uploaded, E error box.
    QString runSignals();
    // A marker request answered after everything the run sent, and an idle FTP client.
    void barrier();

    CloudFake m_cloud;
    FakeVehicle m_vehicle;
    FakeFtpServer *m_ftp = nullptr;
    RestApiHelper *m_helper = nullptr;
    QString m_signals;
    QStringList m_errors;
};

void TestRestApiHelperTerrain::initTestCase()
{
    qRegisterMetaType<QNetworkReply *>();
    QVERIFY(m_cloud.listen());
    CloudFake::pointStationAt(m_cloud.port(), 0,
                              {{QStringLiteral("devServerHost"), QStringLiteral("127.0.0.1")},
                               {QStringLiteral("devServerPort"), m_cloud.port()}});
    m_helper = RestApiHelper::getInstance();
    installCloudServices();
    connect(m_helper, &RestApiHelper::downloadStart, this, [this] { m_signals += QLatin1Char('S'); });
    connect(m_helper, &RestApiHelper::downloadDone, this, [this] { m_signals += QLatin1Char('D'); });
    connect(m_helper, &RestApiHelper::allFilesUploaded, this, [this] { m_signals += QLatin1Char('A'); });
    connect(m_helper, &RestApiHelper::showErrorMessageBox, this, [this](const QString &text) {
        m_signals += QLatin1Char('E');
        m_errors << text;
    });

    m_ftp = new FakeFtpServer(&m_vehicle, this);
    m_ftp->addDirectory(QStringLiteral("APM/TERRAIN"));
    m_vehicle.setParamAutoReply(false);
    QVERIFY2(openTcpLink(MySerialPort::getInstance(), m_vehicle).isEmpty(), "link to the fake vehicle");
    // The link's own listing of "APM" after the open.
    QTRY_VERIFY_WITH_TIMEOUT(m_ftp->requestCount(FakeFtpServer::ListDirectory) >= 1, 5000);
    QTRY_VERIFY_WITH_TIMEOUT(FileManager::getInstance()->isIdle(), 5000);
}

void TestRestApiHelperTerrain::init()
{
    ServerConfiguration::getInstance()->setLoginToken(kToken);
    m_cloud.clearRoutes();
    m_cloud.clearRequests();
    m_cloud.route("GET", QStringLiteral("/marker"), HttpReply::text(200, "marker"));
    m_ftp->removeAll();
    m_ftp->addDirectory(QStringLiteral("APM/TERRAIN"));
    m_ftp->clearRecords();
    m_signals.clear();
    m_errors.clear();
}

void TestRestApiHelperTerrain::barrier()
{
    QNetworkAccessManager manager;
    QSignalSpy done(&manager, &QNetworkAccessManager::finished);
    QNetworkReply *reply = manager.get(QNetworkRequest(m_cloud.url(QStringLiteral("/marker"))));
    QVERIFY(done.wait(5000));
    reply->deleteLater();
    QTRY_VERIFY_WITH_TIMEOUT(FileManager::getInstance()->isIdle(), 5000);
    QCoreApplication::processEvents();
}

QString TestRestApiHelperTerrain::runSignals()
{
    return m_signals;
}

// The download starts with a listing of the vehicle's terrain folder, which the page shows; it
// does not decide what is uploaded.
void TestRestApiHelperTerrain::vehicleFolderListedAtDownload_data()
{
    QTest::addColumn<QStringList>("onVehicle");
    QTest::addColumn<bool>("folderExists");
    QTest::addColumn<QStringList>("listed");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("order");
    QTest::newRow("tiles there already") << QStringList{"N12E077.DAT", "S01W002.DAT", "notes.txt"} << true
                                         << QStringList{"N12E077.DAT", "S01W002.DAT", "notes.txt"}
                                         << "The vehicle held 2 terrain files: N12E077.DAT, S01W002.DAT." << "SDA";
    QTest::newRow("empty folder") << QStringList() << true << QStringList() << "The vehicle held no terrain data."
                                  << "SDA";
    // A vehicle without the folder refuses the listing (and the upload): no listing is reported,
    // now or at a later listing, and the run ends with the vehicle's refusal.
    QTest::newRow("no terrain folder") << QStringList() << false << QStringList() << "" << "SDE";
}

void TestRestApiHelperTerrain::vehicleFolderListedAtDownload()
{
    QFETCH(QStringList, onVehicle);
    QFETCH(bool, folderExists);
    QFETCH(QStringList, listed);
    QFETCH(QString, text);
    QFETCH(QString, order);
    m_ftp->removeAll();
    if (folderExists)
        m_ftp->addDirectory(QStringLiteral("APM/TERRAIN"));
    for (const QString &name : onVehicle)
        m_ftp->setFile(QStringLiteral("APM/TERRAIN/") + name, "old");
    const QString link = QStringLiteral("/terrain/listed_") + QString::fromLatin1(QTest::currentDataTag()).replace(' ', '_')
                         + QStringLiteral(".zip");
    m_cloud.serveTerrain(CloudFake::makeZip({{"N13E077.DAT", "new tile"}}), link);
    QSignalSpy folder(m_helper, &RestApiHelper::terrainFilesListed);

    m_helper->generateTerrainData(12.5f, 77.5f, 1000);
    QTRY_COMPARE_WITH_TIMEOUT(runSignals(), order, 10000);
    barrier();

    const QList<FakeFtpServer::Packet> lists = m_ftp->requestsOf(FakeFtpServer::ListDirectory);
    QVERIFY(!lists.isEmpty());
    QCOMPARE(lists.first().path(), QStringLiteral("APM/TERRAIN"));
    QCOMPARE(folder.count(), folderExists ? 1 : 0);
    if (folderExists) {
        QStringList got = folder.first().first().toStringList();
        got.sort();
        QCOMPARE(got, listed);
        QCOMPARE(m_helper->getFilesList(), folder.first().first().toStringList());
    }
    QCOMPARE(folderExists ? CameraPageRules::getInstance()->terrainFolderText(listed) : QString(), text);
    // The archive's tile goes up whatever the listing said.
    QCOMPARE(m_ftp->file(QStringLiteral("APM/TERRAIN/N13E077.DAT")), folderExists ? QByteArray("new tile") : QByteArray());
    if (!folderExists) {
        QCOMPARE(m_errors.size(), 1);
        QVERIFY2(m_errors.first().startsWith(QLatin1String("Terrain upload to the vehicle failed at N13E077.DAT: Nak "
                                                            "received creating file, error: ")),
                 qPrintable(m_errors.first()));
    }
    // One listing per download: later listings of the link are not reported as the terrain folder.
    FileManager::getInstance()->listDirectory(QStringLiteral("APM"));
    QTRY_VERIFY_WITH_TIMEOUT(FileManager::getInstance()->isIdle(), 5000);
    barrier();
    QCOMPARE(folder.count(), folderExists ? 1 : 0);
}

void TestRestApiHelperTerrain::archiveEntries_data()
{
    QTest::addColumn<Entries>("entries");
    QTest::addColumn<QStringList>("uploaded");
    QTest::addColumn<QString>("order");

    QTest::newRow("terrain files among others")
        << Entries{{"N12E077.DAT", "tile-a"}, {"readme.txt", "words"}, {"N11E077.DAT", QByteArray(700, '\x7f')},
                   {"maps/", ""}}
        << QStringList{"N11E077.DAT", "N12E077.DAT"} << "SDA";
    QTest::newRow("no terrain file") << Entries{{"info.txt", "none here"}} << QStringList() << "SDA";
    QTest::newRow("empty archive") << Entries{} << QStringList() << "SDA";
    QTest::newRow("entry leaving the folder")
        << Entries{{"N10E077.DAT", "ok"}, {"../escape.DAT", "out"}} << QStringList() << "SDE";
    QTest::newRow("absolute entry") << Entries{{"/abs.DAT", "out"}, {"N09E077.DAT", "ok"}} << QStringList() << "SDE";
}

void TestRestApiHelperTerrain::archiveEntries()
{
    QFETCH(Entries, entries);
    QFETCH(QStringList, uploaded);
    QFETCH(QString, order);
    const QString link = QStringLiteral("/terrain/") + QString::fromLatin1(QTest::currentDataTag()).replace(' ', '_')
                         + QStringLiteral(".zip");
    const QByteArray zip = CloudFake::makeZip(entries);
    m_cloud.serveTerrain(zip, link);
    const QStringList before = filesHere();

    m_helper->generateTerrainData(18.5204303f, 73.8567437f, 2000);
    QTRY_COMPARE_WITH_TIMEOUT(runSignals().size(), order.size(), 10000);
    barrier();

    QCOMPARE(runSignals(), order);
    const HttpRequest generate = m_cloud.requestsTo(QStringLiteral("/generate")).value(0);
    QCOMPARE(generate.body, QByteArray("lat=18.5204&long=73.8567&radius=2000"));
    // Each file on the vehicle whole, and only the terrain files.
    QStringList onVehicle = m_ftp->fileNames();
    onVehicle.sort();
    QStringList expected;
    for (const QString &name : uploaded)
        expected << QStringLiteral("APM/TERRAIN/") + name;
    QCOMPARE(onVehicle, expected);
    for (const auto &e : entries) {
        if (uploaded.contains(QString::fromLatin1(e.first)))
            QCOMPARE(m_ftp->file(QStringLiteral("APM/TERRAIN/") + QString::fromLatin1(e.first)), e.second);
    }
    QCOMPARE(m_ftp->requestCount(FakeFtpServer::CreateFile), uploaded.size());
    // The archive is kept; nothing of it lands outside its own folder.
    const QString name = link.mid(9);
    QFile archive(QStringLiteral("Terrain/") + name);
    QVERIFY(archive.open(QIODevice::ReadOnly));
    QCOMPARE(archive.readAll(), zip);
    for (const QString &file : filesHere()) {
        if (!before.contains(file))
            QVERIFY2(file == QStringLiteral("Terrain/") + name
                         || file.startsWith(QStringLiteral("Terrain/") + name.chopped(4) + QLatin1Char('/')),
                     qPrintable(file));
    }
    if (order.endsWith(QLatin1Char('E'))) {
        QCOMPARE(m_errors.size(), 1);
        QVERIFY2(m_errors.first().startsWith(QLatin1String("file not extracted")), qPrintable(m_errors.first()));
    }
}

void TestRestApiHelperTerrain::archiveAboveTheBound_data()
{
    QTest::addColumn<QByteArray>("zip");
    QTest::addColumn<QString>("reason"); // in the error the operator sees
    QTest::newRow("entry declaring 3 GiB")
        << makeZipArchive({{"N30E077.DAT", "tile"}, bombEntry("N31E077.DAT")}) << "above the";
    ZipEntrySpec cut{"N31E077.DAT", QByteArray(3000, 'x')};
    cut.declaredSize = 1000;
    QTest::newRow("entry cut short") << makeZipArchive({{"N30E077.DAT", "tile"}, cut}) << "does not come out whole";
}

// An archive with an entry above the bound, or one that does not come out whole, stops the run
// with the reason: nothing goes to the vehicle and no cut file is left.
void TestRestApiHelperTerrain::archiveAboveTheBound()
{
    QFETCH(QByteArray, zip);
    QFETCH(QString, reason);
    const QString stem = QString::fromLatin1(QTest::currentDataTag()).replace(' ', '_');
    m_cloud.serveTerrain(zip, QStringLiteral("/terrain/") + stem + QStringLiteral(".zip"));
    m_helper->generateTerrainData(30, 77, 500);
    QTRY_COMPARE_WITH_TIMEOUT(runSignals().size(), 3, 10000);
    barrier();
    QCOMPARE(runSignals(), QStringLiteral("SDE"));
    QCOMPARE(m_errors.size(), 1);
    QVERIFY2(m_errors.first().startsWith(QLatin1String("file not extracted")), qPrintable(m_errors.first()));
    QVERIFY2(m_errors.first().contains(reason), qPrintable(m_errors.first()));
    QVERIFY(m_ftp->fileNames().isEmpty());
    QCOMPARE(m_ftp->requestCount(FakeFtpServer::CreateFile), 0);
    QVERIFY(!QFileInfo::exists(QStringLiteral("Terrain/") + stem + QStringLiteral("/N31E077.DAT")));
}

// A cancel drops the archive of the run under way; the next run goes through.
void TestRestApiHelperTerrain::cancelDropsOnlyThatRun()
{
    const QByteArray zip = CloudFake::makeZip({{"N20E078.DAT", "tile"}});
    m_cloud.serveTerrain(zip, QStringLiteral("/terrain/cancelled.zip"));
    auto cancel = connect(m_helper, &RestApiHelper::downloadStart, this, [this] { m_helper->setDownloadCancel(true); });
    m_helper->generateTerrainData(20, 78, 100);
    QTRY_COMPARE_WITH_TIMEOUT(m_cloud.requestsTo(QStringLiteral("/terrain/cancelled.zip")).size(), 1, 5000);
    disconnect(cancel);
    QTRY_VERIFY_WITH_TIMEOUT(!m_helper->getDownloadCancel(), 5000);
    barrier();
    QCOMPARE(runSignals(), QStringLiteral("S"));
    QVERIFY(!QFile::exists(QStringLiteral("Terrain/cancelled.zip")));
    QVERIFY(m_ftp->fileNames().isEmpty());

    // A cancel pressed after a run has ended does not drop the next one.
    m_helper->setDownloadCancel(true);
    m_helper->generateTerrainData(20, 78, 100);
    QTRY_COMPARE_WITH_TIMEOUT(runSignals(), QStringLiteral("SSDA"), 10000);
    barrier();
    QCOMPARE(m_ftp->fileNames(), QStringList{"APM/TERRAIN/N20E078.DAT"});
}

void TestRestApiHelperTerrain::failedDownloadWritesNothing_data()
{
    QTest::addColumn<HttpReply>("failure");
    QTest::newRow("server error") << HttpReply::typed(500, "not a zip", "application/zip");
    QTest::newRow("not found") << HttpReply::typed(404, "missing", "text/plain");
    QTest::newRow("created, not ok") << HttpReply::typed(201, CloudFake::makeZip({{"N1.DAT", "x"}}), "application/zip");
    QTest::newRow("connection closed mid-body") << HttpReply::close(HttpReply::CloseMidBody, 200, QByteArray(4000, 'z'));
}

// Only a whole 200 reply is stored; after a failure the same archive can still be fetched.
void TestRestApiHelperTerrain::failedDownloadWritesNothing()
{
    QFETCH(HttpReply, failure);
    const QString link = QStringLiteral("/terrain/failed_") + QString::number(qHash(QTest::currentDataTag())) + ".zip";
    m_cloud.route("POST", QStringLiteral("/generate"), HttpReply::text(200, link.toUtf8() + "\n"));
    m_cloud.route("GET", link, failure);
    const QByteArray zip = CloudFake::makeZip({{"N30E079.DAT", "good tile"}});
    m_cloud.route("GET", link, HttpReply::typed(200, zip, "application/zip"));
    m_helper->generateTerrainData(30, 79, 100);
    QTRY_COMPARE_WITH_TIMEOUT(runSignals(), QStringLiteral("SE"), 10000);
    barrier();
    QCOMPARE(runSignals(), QStringLiteral("SE"));
    QVERIFY(m_errors.value(0).startsWith(QStringLiteral("Terrain download failed")));
    QVERIFY(!QFile::exists(QStringLiteral("Terrain") + link.mid(8)));

    m_helper->generateTerrainData(30, 79, 100);
    QTRY_COMPARE_WITH_TIMEOUT(runSignals(), QStringLiteral("SESDA"), 10000);
    barrier();
    QCOMPARE(m_ftp->file(QStringLiteral("APM/TERRAIN/N30E079.DAT")), QByteArray("good tile"));
}

void TestRestApiHelperTerrain::hostileArchiveNames_data()
{
    QTest::addColumn<QString>("link");
    QTest::newRow("no name") << "/terrain/";
    QTest::newRow("only the extension") << "/terrain/.zip";
    QTest::newRow("no extension") << "/terrain/tiles";
    QTest::newRow("encoded backslash") << "/terrain/a%5C..%5Cb.zip";
    QTest::newRow("control character") << "/terrain/a%01b.zip";
}

void TestRestApiHelperTerrain::hostileArchiveNames()
{
    QFETCH(QString, link);
    m_cloud.serveTerrain(CloudFake::makeZip({{"N40E080.DAT", "tile"}}), link);
    const QStringList before = filesHere();
    m_helper->generateTerrainData(40, 80, 100);
    QTRY_COMPARE_WITH_TIMEOUT(runSignals(), QStringLiteral("SE"), 10000);
    barrier();
    QCOMPARE(runSignals(), QStringLiteral("SE"));
    QCOMPARE(m_errors, QStringList{"Terrain archive name refused"});
    QCOMPARE(filesHere(), before);
    QVERIFY(m_ftp->fileNames().isEmpty());
}

// The service is plain http here: the generation goes without the login token.
void TestRestApiHelperTerrain::noTokenOverPlainHttp()
{
    m_cloud.serveTerrain(CloudFake::makeZip({}), QStringLiteral("/terrain/plain.zip"));
    m_helper->generateTerrainData(1, 2, 3);
    QTRY_COMPARE_WITH_TIMEOUT(runSignals(), QStringLiteral("SDA"), 10000);
    const HttpRequest generate = m_cloud.requestsTo(QStringLiteral("/generate")).value(0);
    QCOMPARE(generate.method, QByteArray("POST"));
    QCOMPARE(generate.header("Authorization"), QByteArray());
    QCOMPARE(generate.header("Content-Type"), QByteArray("application/x-www-form-urlencoded"));
}

// The progress starts at 0 with the download; a report without a size leaves it as it is.
void TestRestApiHelperTerrain::progressWithoutSize()
{
    m_cloud.route("POST", QStringLiteral("/generate"), HttpReply::text(200, "/terrain/chunked.zip"));
    HttpReply chunked = HttpReply::typed(200, CloudFake::makeZip({{"N50E081.DAT", QByteArray(5000, 'q')}}),
                                         "application/zip");
    chunked.chunked = true;
    m_cloud.route("GET", QStringLiteral("/terrain/chunked.zip"), chunked);
    float atStart = -1;
    auto start = connect(m_helper, &RestApiHelper::downloadStart, this,
                         [this, &atStart] { atStart = m_helper->getDownloadProgressVal(); });
    m_helper->generateTerrainData(50, 81, 100);
    QTRY_COMPARE_WITH_TIMEOUT(runSignals(), QStringLiteral("SDA"), 10000);
    disconnect(start);
    QCOMPARE(atStart, 0.0f);
    QCOMPARE(m_ftp->file(QStringLiteral("APM/TERRAIN/N50E081.DAT")), QByteArray(5000, 'q'));

    m_helper->downloadProgressSlot(30, 120);
    QCOMPARE(m_helper->getDownloadProgressVal(), 25.0f);
    m_helper->downloadProgressSlot(60, 0);
    m_helper->downloadProgressSlot(90, -1);
    QCOMPARE(m_helper->getDownloadProgressVal(), 25.0f);
}

QTEST_MAIN(TestRestApiHelperTerrain)
#include "tst_restapihelperterrain.moc"
