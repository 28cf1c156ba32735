// The firmware catalogue: the manifest fetched from a loopback server (good, truncated, refused,
// garbage) with its fallback to the resource copy, the offered builds for a board as one table,
// and a manifest and a firmware download finishing in either order.

#include "fakebootloader.h"
#include "firmware/firmbootloaderhlpr.h"
#include "firmware/firmuphlpr.h"
#include "localhttpserver.h"
#include "lockedserialportprovider.h"
#include "testfiles.h"
#include "ziparchive.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

// Builds one manifest entry. The last part of the url is platform plus format, as in
// CubeBlack.apj, and offeredBuilds relies on that to tell from the url which build an entry in the
// list stands for.
QJsonObject element(const QString &platform, int boardId, const QString &mavType, const QString &release,
                    const QString &format, const QString &bootloader = QString())
{
    QJsonObject o{{"platform", platform},
                  {"board_id", boardId},
                  {"mav-type", mavType},
                  {"mav-firmware-version-type", release},
                  {"mav-firmware-version", "4.5.7"},
                  {"format", format},
                  {"url", QStringLiteral("https://fw.example/%1/%2/%3.%4").arg(mavType, release, platform, format)},
                  {"USBID", QJsonArray{"0x2DAE/0x1016"}},
                  {"brand_name", platform}};
    // Without an explicit string the bootloader is named after the platform, so CubeBlack gets
    // CubeBlack-BL. The rows of offeredBuilds that use a -BL port description match against this
    // default.
    o.insert("bootloader_str", QJsonArray{bootloader.isEmpty() ? platform + "-BL" : bootloader});
    return o;
}

// A small manifest with one build of each case the offered list filters on.
QByteArray smallManifest()
{
    QJsonArray a;
    // The order of the entries is part of the test: offeredBuilds_data expects fmuv2, fmuv3 and
    // CubeBlack in just this sequence. Of the 13 entries four are dropped by the parser, which
    // leaves the 9 of kSmallManifestEntries, so an entry added here changes that constant too.
    a << element("fmuv2", 9, "Copter", "OFFICIAL", "apj", "PX4 BL FMU v2.x")
      << element("fmuv3", 9, "Copter", "OFFICIAL", "apj", "PX4 BL FMU v2.x")
      << element("CubeBlack", 9, "Copter", "OFFICIAL", "apj")
      << element("CubeBlack", 9, "Copter", "OFFICIAL", "px4")
      << element("CubeBlack-heli", 9, "Copter", "OFFICIAL", "apj")
      << element("CubeBlack-heli", 9, "HELICOPTER", "OFFICIAL", "apj")
      << element("CubeBlack", 9, "HELICOPTER", "OFFICIAL", "apj")
      << element("CubeBlack", 9, "Copter", "BETA", "apj")
      << element("CubeBlack", 9, "FIXED_WING", "OFFICIAL", "apj")
      << element("CubeOrange", 140, "Copter", "OFFICIAL", "apj")
      << element("CubeOrangeHex", 140, "Copter", "OFFICIAL", "hex")
      << element("CubeOrangeOld", 140, "Copter", "STABLE-4.0.3", "apj")
      << element("CubeOrangeTracker", 140, "ANTENNA_TRACKER", "OFFICIAL", "apj");
    return QJsonDocument(QJsonObject{{"format-version", "1.0.0"}, {"firmware", a}}).toJson();
}
// All but the hex, the unknown release, the tracker and the helicopter platform offered as a copter.
constexpr int kSmallManifestEntries = 9;
// What the resource copy offers (see tools/firmwaremanifest/make_manifest.py): 100 boards, each with
// six usable vehicle and platform pairs in three releases and two formats.
constexpr int kResourceEntries = 3600;

// Bytes 1, 12, 23 and so on, modulo 256. The factor 11 is odd, so the values repeat only after 256
// bytes, and a piece written a few bytes off shows in a comparison.
QByteArray pattern(int size)
{
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = char((i * 11 + 1) & 0xFF);
    return bytes;
}

} // namespace

// Qt Test runs the private slots: a slot ending in _data fills the table for the slot of the same
// name, and init and cleanup run around each row. The servers' ports go into the settings first
// and the controller is created afterwards, because it starts the manifest download on
// construction.
class TestFirmwareManifest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void manifestDownload_data();
    void manifestDownload();
    void offeredBuilds_data();
    void offeredBuilds();
    void secondParseReplacesTheEntries();
    void emptyManifestFileGivesWayToTheResource();
    void twoDownloadsInEitherOrder_data();
    void twoDownloadsInEitherOrder();

private:
    void useServers(quint16 ardupilotPort, quint16 px4Port);
    bool makeControllerWithSmallManifest();

    // Shared by the rows and listening from initTestCase on. Its request count is not reset in
    // init, so a test compares against the count it took beforehand.
    LocalHttpServer m_manifestServer;
    // The serial ports the controller gets to see. The list is empty except in
    // twoDownloadsInEitherOrder, which plugs in the fake bootloader.
    LockedSerialPortProvider m_ports;
    // Null between rows. Declared last, so it is destroyed before the server and the port list it
    // works with.
    std::unique_ptr<FirmUpHlpr> m_ctl;
};

void TestFirmwareManifest::initTestCase()
{
    // Set on the class and not on an instance, so one call before the first controller covers the
    // whole run.
    FirmBootloaderHlpr::setTimeoutScale(0.1);
    // A failure here makes Qt Test skip the test functions, so no row runs without a server.
    QVERIFY(m_manifestServer.listen());
}

void TestFirmwareManifest::init()
{
    // Ports nobody listens on: a row that names no server of its own gets a refused connection and
    // thus the resource copy. emptyManifestFileGivesWayToTheResource depends on this.
    useServers(LocalHttpServer::closedPort(), LocalHttpServer::closedPort());
    // twoDownloadsInEitherOrder turns holding on and does not turn it off; left on, it would stall
    // the next row's manifest.
    m_manifestServer.setHolding(false);
    m_ports.setPorts({});
    // The kept manifest lies in the working directory, which the rows share. One left over would
    // make the fileKept checks of manifestDownload fail; that there is nothing to remove is fine.
    QFile::remove("manifest.json.gz");
    QFile::remove("thumpingData.json");
}

void TestFirmwareManifest::cleanup()
{
    // The pointer is still null when a row failed before it created its controller.
    if (m_ctl)
        m_ctl->cancel();
    m_ctl.reset();
}

// Points both firmware services at the loopback address through the application's settings.
// QSettings objects with the same names share their values within a process, so a controller
// created after this call sees them without a sync; call it before creating the controller.
void TestFirmwareManifest::useServers(quint16 ardupilotPort, quint16 px4Port)
{
    QSettings s(QStringLiteral("zorv"), QCoreApplication::applicationName());
    s.setValue("FirmwareServers/ardupilotScheme", "http");
    s.setValue("FirmwareServers/ardupilotHost", "127.0.0.1");
    s.setValue("FirmwareServers/ardupilotPort", ardupilotPort);
    s.setValue("FirmwareServers/px4Scheme", "http");
    s.setValue("FirmwareServers/px4Host", "127.0.0.1");
    s.setValue("FirmwareServers/px4Port", px4Port);
}

// Leaves m_ctl with the small manifest loaded. The result is a bool so that the caller's QVERIFY
// ends the row; a check that failed in here would only leave the helper.
bool TestFirmwareManifest::makeControllerWithSmallManifest()
{
    m_manifestServer.setResponse(200, makeGzip(smallManifest()), "application/gzip");
    useServers(m_manifestServer.port(), LocalHttpServer::closedPort());
    m_ctl.reset(new FirmUpHlpr);
    // The wait keeps the event loop running, which the download and the server need. The count
    // tells a real download from the fallback, which also ends the downloading state but gives
    // 3600 entries.
    return QTest::qWaitFor([this] { return !m_ctl->downloadingFirmwareList(); }, 10000)
           && m_ctl->manifestEntries().size() == kSmallManifestEntries;
}

// Just the good row keeps the file and yields the small manifest's entries. The others must end
// with the resource copy and leave no file behind.
void TestFirmwareManifest::manifestDownload_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("entries");
    QTest::addColumn<bool>("fileKept");
    const QByteArray good = makeGzip(smallManifest());
    QTest::newRow("good") << 200 << good << kSmallManifestEntries << true;
    // Half of a valid gzip stream starts out correctly, so the fault shows only while it is being
    // inflated.
    QTest::newRow("truncated") << 200 << good.left(good.size() / 2) << kResourceEntries << false;
    // The body is the valid manifest, so the status alone has to cause the refusal.
    QTest::newRow("404") << 404 << good << kResourceEntries << false;
    QTest::newRow("garbage") << 200 << QByteArray("<html>not a manifest</html>") << kResourceEntries << false;
    // A manifest that declares 3 GiB is refused before it is inflated.
    QTest::newRow("declares 3 GiB") << 200 << makeGzip(smallManifest(), qint64(3) << 30) << kResourceEntries << false;
    // Valid gzip and valid JSON, but without the firmware array there is nothing to offer, which
    // counts as a failed download.
    QTest::newRow("JSON without firmware") << 200 << makeGzip("{\"format-version\": \"1.0.0\"}") << kResourceEntries
                                           << false;
}

// Runs one download from construction to the end of the downloading state, then checks the signal,
// the request, the entries and the file on disk.
void TestFirmwareManifest::manifestDownload()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(int, entries);
    QFETCH(bool, fileKept);
    const int before = m_manifestServer.requestCount();
    m_manifestServer.setResponse(status, body, "application/gzip");
    useServers(m_manifestServer.port(), LocalHttpServer::closedPort());
    m_ctl.reset(new FirmUpHlpr);
    // The state is set by the time the constructor returns, and no reply can be handled before the
    // event loop runs. The spy created next therefore misses nothing.
    QVERIFY(m_ctl->downloadingFirmwareList());
    QSignalSpy changed(m_ctl.get(), &FirmUpHlpr::downloadingFirmwareListChanged);
    QTRY_VERIFY_WITH_TIMEOUT(!m_ctl->downloadingFirmwareList(), 10000);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.first().at(0).toBool(), false);
    // One request even in the failing rows: the fallback comes without a second try.
    QCOMPARE(m_manifestServer.requestCount(), before + 1);
    QCOMPARE(m_manifestServer.requests().last().target, QByteArray("/manifest.json.gz"));
    QCOMPARE(m_ctl->manifestEntries().size(), entries);
    QCOMPARE(QFile::exists("manifest.json.gz"), fileKept);
    // The file holds the gzip bytes as received, not the inflated JSON.
    if (fileKept)
        QCOMPARE(readFileBytes("manifest.json.gz"), body);
}

// The expected names read platform, " - ", version. An osType of 0 asks for the apj builds and 1
// for the px4 ones; bestIndex is the entry to preselect.
void TestFirmwareManifest::offeredBuilds_data()
{
    QTest::addColumn<int>("buildType");
    QTest::addColumn<int>("vehicleType");
    QTest::addColumn<int>("osType");
    QTest::addColumn<int>("boardId");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<int>("bestIndex");
    using F = FirmUpHlpr;
    const QString prompt = QStringLiteral("Choose board type");
    // Four entries carry board 140, but the hex format, the unknown release and the tracker drop
    // out. With one build left there is nothing to choose, so no prompt goes in front.
    QTest::newRow("one match, no prompt") << int(F::StableFirmware) << int(F::CopterFirmware) << 0 << 140
                                          << "CubeOrange" << QStringList{"CubeOrange - 4.5.7"} << 0;
    QTest::newRow("several matches, prompt first")
        << int(F::StableFirmware) << int(F::CopterFirmware) << 0 << 9 << "PX4 FMU v2.x"
        << QStringList{prompt, "fmuv2 - 4.5.7", "fmuv3 - 4.5.7", "CubeBlack - 4.5.7"} << 0;
    QTest::newRow("255 counts as 9 without fmuv2")
        << int(F::StableFirmware) << int(F::CopterFirmware) << 0 << 255 << "PX4 FMU v2.x"
        << QStringList{prompt, "fmuv3 - 4.5.7", "CubeBlack - 4.5.7"} << 0;
    // The port description equals the default bootloader string of CubeBlack. That settles the
    // choice: the prompt is left out and index 2 points at CubeBlack behind fmuv2 (0) and fmuv3
    // (1).
    QTest::newRow("bootloader port preselects its build")
        << int(F::StableFirmware) << int(F::CopterFirmware) << 0 << 9 << "CubeBlack-BL"
        << QStringList{"fmuv2 - 4.5.7", "fmuv3 - 4.5.7", "CubeBlack - 4.5.7"} << 2;
    QTest::newRow("bootloader port matching no build")
        << int(F::StableFirmware) << int(F::CopterFirmware) << 0 << 9 << "Other-BL"
        << QStringList{prompt, "fmuv2 - 4.5.7", "fmuv3 - 4.5.7", "CubeBlack - 4.5.7"} << 0;
    // fmuv2 and fmuv3 both carry exactly this bootloader string, yet neither is preselected,
    // because the description does not end in -BL.
    QTest::newRow("bootloader string is not a -BL port")
        << int(F::StableFirmware) << int(F::CopterFirmware) << 0 << 9 << "PX4 BL FMU v2.x"
        << QStringList{prompt, "fmuv2 - 4.5.7", "fmuv3 - 4.5.7", "CubeBlack - 4.5.7"} << 0;
    QTest::newRow("px4 builds") << int(F::StableFirmware) << int(F::CopterFirmware) << 1 << 9 << ""
                                << QStringList{"CubeBlack - 4.5.7"} << 0;
    // The CubeBlack-heli entry typed as Copter must not show up here or in the copter rows; the
    // two HELICOPTER entries are what remains.
    QTest::newRow("helicopter takes -heli platforms")
        << int(F::StableFirmware) << int(F::HeliFirmware) << 0 << 9 << ""
        << QStringList{prompt, "CubeBlack-heli - 4.5.7", "CubeBlack - 4.5.7"} << 0;
    QTest::newRow("beta") << int(F::BetaFirmware) << int(F::CopterFirmware) << 0 << 9 << ""
                          << QStringList{"CubeBlack - 4.5.7"} << 0;
    QTest::newRow("plane") << int(F::StableFirmware) << int(F::PlaneFirmware) << 0 << 9 << ""
                           << QStringList{"CubeBlack - 4.5.7"} << 0;
    // No match gives an empty list without a prompt, and the best index stays 0 although nothing
    // is there to point at.
    QTest::newRow("no build for the board") << int(F::StableFirmware) << int(F::CopterFirmware) << 0 << 2 << ""
                                            << QStringList{} << 0;
    QTest::newRow("developer builds absent") << int(F::DeveloperFirmware) << int(F::CopterFirmware) << 0 << 140
                                             << "" << QStringList{} << 0;
}

// Loads the small manifest, sets the filter, reports a board and compares the rebuilt list. Names
// and urls are parallel lists, so an index into one must hold for the other.
void TestFirmwareManifest::offeredBuilds()
{
    QFETCH(int, buildType);
    QFETCH(int, vehicleType);
    QFETCH(int, osType);
    QFETCH(int, boardId);
    QFETCH(QString, description);
    QFETCH(QStringList, names);
    QFETCH(int, bestIndex);
    QVERIFY(makeControllerWithSmallManifest());
    // The vehicle and OS types apply from the next rebuild: the bootloader connection.
    m_ctl->setSelectedFirmwareBuildType(buildType, vehicleType, osType);
    m_ctl->setBoardFound(false, GCSerialPortInfo(LockedSerialPortProvider::usbBoard("/dev/ttyACM0", 0x2DAE, 0x1016, description)), 0,
                         "CubeOrange");
    // Created after the two calls above, so that it counts just the rebuild caused by
    // setFoundBoardInfo.
    QSignalSpy changed(m_ctl.get(), &FirmUpHlpr::apmFirmwareNamesChanged);
    m_ctl->setFoundBoardInfo(5, boardId, 2097152);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(m_ctl->apmFirmwareNames(), names);
    QCOMPARE(m_ctl->apmFirmwareNamesBestIndex(), bestIndex);
    const QStringList urls = m_ctl->apmFirmwareUrls();
    QCOMPARE(urls.size(), names.size());
    for (int i = 0; i < names.size(); ++i) {
        // The prompt takes a place in the url list as well, with an empty url, or the entries
        // behind it would be shifted by one.
        if (names.at(i) == QLatin1String("Choose board type")) {
            QCOMPARE(urls.at(i), QString());
        } else {
            // The separator includes its blanks, so CubeBlack-heli - 4.5.7 gives CubeBlack-heli
            // and the hyphen inside the platform survives.
            const QString platform = names.at(i).section(" - ", 0, 0);
            QVERIFY2(urls.at(i).endsWith("/" + platform + (osType == 0 ? ".apj" : ".px4")), qPrintable(urls.at(i)));
        }
    }
}

// Parses the downloaded file a second time. Entries added to the old ones instead of replacing
// them would give 18 and not 9, and board 140 would get a prompt and two equal builds.
void TestFirmwareManifest::secondParseReplacesTheEntries()
{
    QVERIFY(makeControllerWithSmallManifest());
    m_ctl->handleFirmwareInfoFileDownload("/manifest.json.gz", "manifest.json.gz", QString());
    QCOMPARE(m_ctl->manifestEntries().size(), kSmallManifestEntries);
    m_ctl->setSelectedFirmwareBuildType(int(FirmUpHlpr::StableFirmware), int(FirmUpHlpr::CopterFirmware), 0);
    m_ctl->setFoundBoardInfo(5, 140, 2097152);
    QCOMPARE(m_ctl->apmFirmwareNames(), QStringList{"CubeOrange - 4.5.7"});
}

void TestFirmwareManifest::emptyManifestFileGivesWayToTheResource()
{
    // No download (nothing listens), and an empty file left by an earlier run.
    m_ctl.reset(new FirmUpHlpr);
    // The refused download must be over before the empty file is written, so that its end cannot
    // touch the file.
    QTRY_VERIFY_WITH_TIMEOUT(!m_ctl->downloadingFirmwareList(), 10000);
    QCOMPARE(m_ctl->manifestEntries().size(), kResourceEntries);
    QVERIFY(writeFileBytes("manifest.json.gz", QByteArray()));
    m_ctl->setSelectedFirmwareBuildType(int(FirmUpHlpr::StableFirmware), int(FirmUpHlpr::CopterFirmware), 0);
    // Rebuilding the list is what finds the empty file and replaces it with the resource copy; the
    // comparison below checks that byte for byte.
    m_ctl->setFoundBoardInfo(5, 140, 2097152);
    QFile resource(FirmUpHlpr::kManifestResource);
    QVERIFY(resource.open(QIODevice::ReadOnly));
    QCOMPARE(readFileBytes("manifest.json.gz"), resource.readAll());
    QCOMPARE(m_ctl->apmFirmwareNames(), QStringList{"CubeOrange - 4.5.7"});
}

void TestFirmwareManifest::twoDownloadsInEitherOrder_data()
{
    QTest::addColumn<bool>("firmwareFirst");
    QTest::newRow("firmware first") << true;
    QTest::newRow("manifest first") << false;
}

// Both servers hold back their replies until both requests are under way; releasing one before the
// other then fixes the order in which the downloads finish.
void TestFirmwareManifest::twoDownloadsInEitherOrder()
{
    QFETCH(bool, firmwareFirst);
    FakeBootloader fake;
    QVERIFY(fake.start());
    LocalHttpServer px4Server;
    QVERIFY(px4Server.listen());
    const QByteArray image = pattern(1500);
    // qCompress puts a four-byte length before the zlib data. mid(4) cuts it off, as the firmware
    // file holds the bare stream and gives the length, here 1500, in image_size.
    const QJsonObject fw{{"board_id", 9}, {"image_size", image.size()},
                         {"image", QString::fromLatin1(qCompress(image).mid(4).toBase64())}};
    px4Server.setResponse(200, QJsonDocument(fw).toJson(), "application/octet-stream");
    px4Server.setHolding(true);
    const QByteArray manifest = makeGzip(smallManifest());
    m_manifestServer.setResponse(200, manifest, "application/gzip");
    m_manifestServer.setHolding(true);
    useServers(m_manifestServer.port(), px4Server.port());

    m_ctl.reset(new FirmUpHlpr);
    // The manifest request has reached the server and is parked, so the board search starts with
    // that download still open.
    QTRY_COMPARE_WITH_TIMEOUT(m_manifestServer.heldCount(), 1, 5000);
    QSignalSpy noBoard(m_ctl.get(), &FirmUpHlpr::noBoardFound);
    QSignalSpy connected(m_ctl.get(), &FirmUpHlpr::bootloaderFound);
    QSignalSpy complete(m_ctl.get(), &FirmUpHlpr::flashComplete);
    QSignalSpy errors(m_ctl.get(), &FirmUpHlpr::error);
    QSignalSpy downloaded(m_ctl.get(), &FirmUpHlpr::fileDownloaded);
    m_ctl->startBoardSearch();
    // The search first has to report an empty port list; the port added next then counts as a
    // board plugged in during the search.
    QVERIFY(noBoard.wait(5000));
    m_ports.setPorts({LockedSerialPortProvider::usbBoard(fake.portPath(), 9900, 50)});
    QVERIFY(connected.wait(10000));
    m_ctl->flash(FirmUpHlpr::AutoPilotStackPX4, FirmUpHlpr::StableFirmware);
    // From here both downloads are pending and neither reply has been sent.
    QTRY_COMPARE_WITH_TIMEOUT(px4Server.heldCount(), 1, 5000);

    if (firmwareFirst) {
        // Flashing has to run to its end while the manifest is still outstanding.
        px4Server.releaseHeld();
        QVERIFY(complete.wait(15000));
        // Until the manifest arrives the offered list came from the resource copy.
        QCOMPARE(m_ctl->manifestEntries().size(), kResourceEntries);
        m_manifestServer.releaseHeld();
        QTRY_COMPARE_WITH_TIMEOUT(downloaded.count(), 2, 10000);
    } else {
        m_manifestServer.releaseHeld();
        QTRY_COMPARE_WITH_TIMEOUT(downloaded.count(), 1, 10000);
        QCOMPARE(m_ctl->manifestEntries().size(), kSmallManifestEntries);
        // The manifest's arrival must not be taken for the firmware: nothing is flashed while the
        // firmware reply is held.
        QCOMPARE(complete.count(), 0);
        px4Server.releaseHeld();
        QVERIFY(complete.wait(15000));
    }
    QCOMPARE(errors.count(), 0);
    QCOMPARE(complete.count(), 1);
    QCOMPARE(downloaded.count(), 2);
    // The second argument of fileDownloaded is the local file name, so the order of the signals
    // shows which download finished first.
    QStringList files{downloaded.at(0).at(1).toString(), downloaded.at(1).at(1).toString()};
    QCOMPARE(files, firmwareFirst ? QStringList({"px4fmu-v3_default.px4", "manifest.json.gz"})
                                  : QStringList({"manifest.json.gz", "px4fmu-v3_default.px4"}));
    // Whatever the order, the downloaded manifest has replaced the resource copy and the board
    // holds the unpacked image.
    QCOMPARE(m_ctl->manifestEntries().size(), kSmallManifestEntries);
    QCOMPARE(readFileBytes("manifest.json.gz"), manifest);
    QCOMPARE(fake.flash(), image);
    QCOMPARE(fake.malformedCount(), 0);
}

// Supplies main. The moc output is included below because the Q_OBJECT class is defined in this
// source file and not in a header.
QTEST_MAIN(TestFirmwareManifest)
#include "tst_firmwaremanifest.moc"
