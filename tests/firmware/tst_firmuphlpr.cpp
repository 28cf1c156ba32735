// The firmware upgrade controller: status log, progress and erase ticks, the choice and fetch of
// a firmware (local files, file URLs, loopback downloads), the decoder's checks before the flash and
// every cancellation, with the fake bootloader on a pty offered as a board of the table.

#include "fakebootloader.h"
#include "firmware/firmbootloaderhlpr.h"
#include "firmware/firmuphlpr.h"
#include "firmware/firmwareservers.h"
#include "firmware/firmwareuploader.h"
#include "localhttpserver.h"
#include "lockedserialportprovider.h"
#include "testfiles.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QSettings>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

// Byte i is (i * 17 + 5) mod 256, so the run starts 5, 22, 39. As 17 is odd, 256 different values
// pass before it repeats, and dropped, swapped or shifted bytes show up when the flash is
// compared.
QByteArray pattern(int size)
{
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = char((i * 17 + 5) & 0xFF);
    return bytes;
}

// Builds a firmware file in memory that the decoder accepts. image_size is the size before
// compression, and the board id is a parameter so that a test can make it disagree with the fake
// board.
QByteArray apj(int boardId, const QByteArray &image)
{
    // qCompress() puts four bytes of length before the zlib stream; mid(4) drops them, because the
    // image field holds the bare stream in base64.
    const QJsonObject o{{"board_id", boardId},
                        {"image_size", image.size()},
                        {"image", QString::fromLatin1(qCompress(image).mid(4).toBase64())}};
    return QJsonDocument(o).toJson();
}

// Closes a block of the log, after a completed upgrade as well as after a cancellation.
const QString kRule = QStringLiteral("------------------------------------------");
const QString kCancelled = QStringLiteral("<br>• Upgrade cancelled");
// The board version is fixed at 5, so tests that use this text must report version 5; the ID and
// flash size are filled in with arg(), in that order.
const QString kConnected =
    QStringLiteral("<br>• Connected to bootloader:<br>     Board version: 5<br>     Board ID: %1<br>     Board "
                   "Flash size(KB): %2");

} // namespace

// Each test gets a new controller, fake bootloader and log item from init(), so neither log lines
// nor counts pass from one data row to the next. Server settings and written files are outside
// these objects and need their own clean-up.
class TestFirmUpHlpr : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void flashLocalApj_data();
    void flashLocalApj();
    void refusedBeforeOrDuringTheFlash_data();
    void refusedBeforeOrDuringTheFlash();
    void downloadedFirmware_data();
    void downloadedFirmware();
    void customBuildCancelsTwice();
    void pendingRequests();
    void progressAndEraseTicks();
    void searchWhileRunningClearsTheListsSilently();
    void firmwarePathNormalised_data();
    void firmwarePathNormalised();
    void firmwareToFlash_data();
    void firmwareToFlash();
    void downloadNames_data();
    void downloadNames();
    void px4UrlTables();
    void availableBoards();

private:
    // Offers the fake's pty under the ids that availableBoards() expects to be named "PX4 FMU V5".
    // The path comes from the fake, so it must have been started first.
    void plugIn() { m_ports.setPorts({LockedSerialPortProvider::usbBoard(m_fake->portPath(), 9900, 50)}); }
    // Returns false if either stage times out; callers wrap it in QVERIFY, so the test stops
    // there.
    bool connectBootloader();
    QStringList lines() const;

    // Declared before m_log, so it is destroyed after the item that was created in it.
    QQmlEngine m_engine;
    LockedSerialPortProvider m_ports;
    std::unique_ptr<FakeBootloader> m_fake;
    std::unique_ptr<FirmUpHlpr> m_ctl;
    // One QML item serves as both status log and progress bar. component.create() hands ownership
    // to the caller, hence the smart pointer.
    std::unique_ptr<QQuickItem> m_log;
};

void TestFirmUpHlpr::initTestCase()
{
    // The scale is set through a static call, so once before the first test is enough and init()
    // need not repeat it.
    FirmBootloaderHlpr::setTimeoutScale(0.1);
}

// Every controller fetches the manifest when made: from a loopback port nothing listens on, so
// that it falls back to the resource copy and no request leaves the machine.
static void useLoopbackServers()
{
    // The organisation and application names must match those in cleanup(), which removes the same
    // group again; otherwise the loopback addresses would stay in the stored settings.
    QSettings s(QStringLiteral("zorv"), QCoreApplication::applicationName());
    s.setValue("FirmwareServers/ardupilotScheme", "http");
    s.setValue("FirmwareServers/ardupilotHost", "127.0.0.1");
    s.setValue("FirmwareServers/ardupilotPort", LocalHttpServer::closedPort());
    s.setValue("FirmwareServers/px4Scheme", "http");
    s.setValue("FirmwareServers/px4Host", "127.0.0.1");
    s.setValue("FirmwareServers/px4Port", LocalHttpServer::closedPort());
}

void TestFirmUpHlpr::init()
{
    // Must come before the controller is made, since its constructor already uses the server
    // settings.
    useLoopbackServers();
    // Starts with no ports, so that a board appears only when a test calls plugIn().
    m_ports.setPorts({});
    m_fake.reset(new FakeBootloader);
    QVERIFY(m_fake->start());
    m_ctl.reset(new FirmUpHlpr);
    QQmlComponent component(&m_engine);
    // append() ends each line with a newline, which lines() relies on. The value starts at -1, so
    // a bar that was not touched can be told from one set to 0.
    component.setData("import QtQuick 2.15\nItem { property string all: \"\"; property real value: -1\n"
                      "function append(line) { all += line + \"\\n\" } }",
                      QUrl());
    // If the QML fails to load, create() returns null and the cast passes the null on; the next
    // check then prints the component's error.
    m_log.reset(qobject_cast<QQuickItem *>(component.create()));
    QVERIFY2(m_log, qPrintable(component.errorString()));
    m_ctl->setStatusLog(m_log.get());
    m_ctl->setProgressBar(m_log.get());
}

void TestFirmUpHlpr::cleanup()
{
    // Removing the group name deletes the keys beneath it, including ports that a single test has
    // overridden.
    QSettings(QStringLiteral("zorv"), QCoreApplication::applicationName()).remove("FirmwareServers");
    // The controller is cancelled and destroyed before the log item and the fake, because it was
    // given the item and may still be talking to the fake's port.
    m_ctl->cancel();
    m_ctl.reset();
    m_log.reset();
    // Every test also demands that the fake received no malformed data. QCOMPARE returns on
    // failure, so it stands after the controller and log are released; the next init() then
    // replaces the fake.
    if (m_fake)
        QCOMPARE(m_fake->malformedCount(), 0);
    m_fake.reset();
}

QStringList TestFirmUpHlpr::lines() const
{
    // The text "a\nb\n" splits into "a", "b" and an empty piece, which is removed. An empty log
    // splits into one empty piece, so removeLast() is valid there too and leaves an empty list.
    QStringList all = m_log->property("all").toString().split('\n');
    all.removeLast();
    return all;
}

// Takes the controller through a search that finds nothing and then a newly plugged board. On
// success it is connected to the bootloader and the log holds the connection line, which later
// checks count or skip with mid(1).
bool TestFirmUpHlpr::connectBootloader()
{
    // Both spies exist before the search starts, so that neither signal can be missed while it is
    // being set up.
    QSignalSpy none(m_ctl.get(), &FirmUpHlpr::noBoardFound);
    QSignalSpy found(m_ctl.get(), &FirmUpHlpr::bootloaderFound);
    m_ctl->startBoardSearch();
    // wait() looks for an emission after its own call, so this relies on the report arriving
    // through the event loop and not inside startBoardSearch().
    if (!none.wait(5000))
        return false;
    plugIn();
    return found.wait(10000);
}

void TestFirmUpHlpr::flashLocalApj_data()
{
    QTest::addColumn<int>("how");
    QTest::newRow("setFirmwareFilePath with a file URL, then flashFirmwareUrl()") << 0;
    QTest::newRow("flashFirmwareUrl with a file URL") << 1;
    QTest::newRow("flashFirmwareUrl with a plain path") << 2;
}

void TestFirmUpHlpr::flashLocalApj()
{
    QFETCH(int, how);
    // 1001 is deliberately not a multiple of four: three bytes of padding are needed to reach
    // 1004.
    const QByteArray image = pattern(1001);
    const QString path = QDir::current().absoluteFilePath("copter fw.apj");
    QVERIFY(writeFileBytes(path, apj(9, image)));
    const QString url = QUrl::fromLocalFile(path).toString();
    QVERIFY(url.startsWith("file:///"));
    QVERIFY(connectBootloader());

    // The spies are made after the connection, so they count only what the flash itself emits.
    QSignalSpy complete(m_ctl.get(), &FirmUpHlpr::flashComplete);
    QSignalSpy errors(m_ctl.get(), &FirmUpHlpr::error);
    QSignalSpy statuses(m_ctl.get(), &FirmUpHlpr::status);
    if (how == 0) {
        // The setter turns the file URL into a plain path; flashFirmwareUrl() without an argument
        // then takes the stored path.
        m_ctl->setFirmwareFilePath(url);
        QCOMPARE(m_ctl->getFirmwareFilePath(), path);
        m_ctl->flashFirmwareUrl();
    } else {
        m_ctl->flashFirmwareUrl(how == 1 ? url : path);
    }
    QVERIFY(complete.wait(15000));
    QCOMPARE(errors.count(), 0);
    // This is the whole log since init(), so an extra, missing or reordered line fails. The
    // reported board ID is 255 while the file carries board_id 9, and the pair is accepted.
    // 2097152 is 0x200000.
    QCOMPARE(lines(), QStringList({kConnected.arg(255).arg(2097152), "<br>• Download firmware completed.",
                                   "<br>• Image extraction completed.", "<br>• Erasing previous program..",
                                   "<br>• Erase complete.", "<br>• Programming new version..",
                                   "<br>• Program complete.", "<br>• Upgrade complete", kRule}));
    // Not every log line has a status signal: "Download firmware completed." is logged before the
    // extraction, yet the first status is the one for the extraction.
    QCOMPARE(statuses.count(), 5);
    QCOMPARE(statuses.first().at(0).toString(), QStringLiteral("Image extraction completed"));
    // The written file is the image padded to a multiple of four; the bar ends past 1 by the padding.
    QCOMPARE(m_fake->flash(), image + QByteArray(3, char(0xFF)));
    // The quotient is formed in float and then widened, as the bar's value is. A quotient taken in
    // double would differ by more than QCOMPARE tolerates.
    QCOMPARE(m_log->property("value").toDouble(), double(float(1004) / float(1001)));
}

void TestFirmUpHlpr::refusedBeforeOrDuringTheFlash_data()
{
    QTest::addColumn<int>("fakeBoardId");
    QTest::addColumn<int>("imageSize");
    QTest::addColumn<quint32>("flashSize");
    QTest::addColumn<bool>("eraseFails");
    QTest::addColumn<bool>("withLog");
    // The expected end of the log. Its first entry also tells the test whether the row should
    // succeed.
    QTest::addColumn<QStringList>("tail");
    QTest::addColumn<bool>("erased");
    // The erase command is sent and answered with a failure, so it counts as one erase, but no
    // programming may follow.
    QTest::newRow("failed erase") << 9 << 1001 << 0x200000u << true << true
                                  << QStringList{"<br>• Erasing previous program..",
                                                 "Error: Erase failed: Send Command: Command failed: 0x11 (PROTO_FAILED)",
                                                 kCancelled, kRule, "<br>• Rebooting board."}
                                  << true;
    // 1001 bytes against a flash of 1000: refused after extraction and before the erase, so the
    // old program stays on the board.
    QTest::newRow("image too large") << 9 << 1001 << 1000u << false << true
                                     << QStringList{"<br>• Image extraction completed.",
                                                    "Image size of 1001 is too large for board flash size 1000",
                                                    kCancelled, kRule}
                                     << false;
    // The limit is inclusive: 1000 bytes fit a flash of 1000, and as a multiple of four the image
    // needs no padding that would push it over.
    QTest::newRow("image exactly the flash size") << 9 << 1000 << 1000u << false << true
                                                  << QStringList{"<br>• Upgrade complete", kRule} << true;
    QTest::newRow("board id mismatch")
        << 50 << 1001 << 0x200000u << false << true
        << QStringList{"<br>• Downloaded firmware board id does not match hardware board id: 9 != 50.",
                       "Image load failed", kCancelled, kRule}
        << false;
    // The same refusal with a null log item: the error signal and the reboot must still come, with
    // nothing written to the log.
    QTest::newRow("board id mismatch without a log item")
        << 50 << 1001 << 0x200000u << false << false << QStringList{} << false;
}

void TestFirmUpHlpr::refusedBeforeOrDuringTheFlash()
{
    QFETCH(int, fakeBoardId);
    QFETCH(int, imageSize);
    QFETCH(quint32, flashSize);
    QFETCH(bool, eraseFails);
    QFETCH(bool, withLog);
    QFETCH(QStringList, tail);
    QFETCH(bool, erased);
    // Set before connecting, because the controller learns the board id and flash size when it
    // connects.
    m_fake->setDevice(5, quint32(fakeBoardId), flashSize);
    if (eraseFails)
        m_fake->setStatusFor(FakeBootloader::CHIP_ERASE, FakeBootloader::FAILED);
    if (!withLog)
        m_ctl->setStatusLog(nullptr);
    QVERIFY(writeFileBytes("fw.apj", apj(9, pattern(imageSize))));
    QVERIFY(connectBootloader());
    QSignalSpy errors(m_ctl.get(), &FirmUpHlpr::error);
    QSignalSpy complete(m_ctl.get(), &FirmUpHlpr::flashComplete);
    m_ctl->flashFirmwareUrl("fw.apj");
    // An empty tail, as in the row without a log, gives false here and so counts as a refusal.
    const bool succeeds = tail.startsWith("<br>• Upgrade complete");
    if (succeeds)
        QVERIFY(complete.wait(15000));
    else
        QTRY_COMPARE_WITH_TIMEOUT(errors.count(), 1, 15000);
    // The cancellation's reboot reaches the board: everything of this flash has arrived.
    QTRY_VERIFY_WITH_TIMEOUT(m_fake->count(FakeBootloader::BOOT) >= 1, 10000);
    // Compares the last tail.size() lines. qMax keeps the start at 0 while the log is still
    // shorter than the tail, and the retry allows for lines that arrive after the error, such as
    // the reboot message.
    if (withLog)
        QTRY_COMPARE(lines().mid(qMax(0, lines().size() - tail.size())), tail);
    else
        QCOMPARE(lines(), QStringList());
    QCOMPARE(errors.count(), succeeds ? 0 : 1);
    QCOMPARE(m_fake->count(FakeBootloader::CHIP_ERASE), erased ? 1 : 0);
    // However the flash was refused, no part of the image may have been written.
    if (!succeeds)
        QCOMPARE(m_fake->count(FakeBootloader::PROG_MULTI), 0);
}

void TestFirmUpHlpr::downloadedFirmware_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("good");
    QTest::addColumn<QString>("path");
    QTest::newRow("200 with a .px4") << 200 << true << "/Firmware/stable/px4fmu-v3_default.px4";
    QTest::newRow("404") << 404 << false << "/Firmware/stable/px4fmu-v3_default.px4";
    // The body is a valid firmware, so this row shows that the HTTP status alone is enough to
    // reject the download.
    QTest::newRow("500 with a good body") << 500 << false << "/Firmware/stable/px4fmu-v3_default.px4";
}

void TestFirmUpHlpr::downloadedFirmware()
{
    QFETCH(int, status);
    QFETCH(bool, good);
    QFETCH(QString, path);
    LocalHttpServer server;
    QVERIFY(server.listen());
    // 2048 is a multiple of four, so the flash can be compared with the image directly, without
    // padding.
    const QByteArray image = pattern(2048);
    server.setResponse(status, apj(9, image), "application/octet-stream");
    {
        QSettings s(QStringLiteral("zorv"), QCoreApplication::applicationName());
        // Replaces the closed port from init() with the running server, for the PX4 host only.
        s.setValue("FirmwareServers/px4Scheme", "http");
        s.setValue("FirmwareServers/px4Host", "127.0.0.1");
        s.setValue("FirmwareServers/px4Port", server.port());
    }
    QCOMPARE(FirmwareServers::px4Base(), QStringLiteral("http://127.0.0.1:%1").arg(server.port()));
    // The URL tables are built with the servers of the moment.
    m_ctl.reset(new FirmUpHlpr);
    // The new controller starts without the log and bar that init() gave to the old one.
    m_ctl->setStatusLog(m_log.get());
    m_ctl->setProgressBar(m_log.get());
    // The successful row leaves this file behind; without the removal, the check in the failing
    // rows that no file exists would find it.
    QFile::remove("px4fmu-v3_default.px4");

    QVERIFY(connectBootloader());
    QSignalSpy complete(m_ctl.get(), &FirmUpHlpr::flashComplete);
    QSignalSpy errors(m_ctl.get(), &FirmUpHlpr::error);
    QSignalSpy downloaded(m_ctl.get(), &FirmUpHlpr::fileDownloaded);
    // The bootloader is already connected, so the fetch starts at once rather than waiting as in
    // pendingRequests().
    m_ctl->flash(FirmUpHlpr::AutoPilotStackPX4, FirmUpHlpr::StableFirmware);
    QVERIFY(downloaded.wait(10000));
    QCOMPARE(server.requestCount(), 1);
    QCOMPARE(QString::fromLatin1(server.requests().at(0).target), path);
    // The signal carries the remote path, the local file name and the error text. On success the
    // error is empty; on failure the local name is.
    QCOMPARE(downloaded.first().at(0).toString(), path);
    const QString url = QStringLiteral("http://127.0.0.1:%1%2").arg(server.port()).arg(path);
    QVERIFY(lines().contains("<br>• Downloading firmware.<br>     Firmware URL: " + url));
    if (good) {
        QVERIFY(complete.wait(15000));
        QCOMPARE(downloaded.first().at(1).toString(), QStringLiteral("px4fmu-v3_default.px4"));
        QCOMPARE(downloaded.first().at(2).toString(), QString());
        QCOMPARE(m_fake->flash(), image);
        QCOMPARE(errors.count(), 0);
    } else {
        QTRY_COMPARE_WITH_TIMEOUT(errors.count(), 1, 5000);
        const QString error = downloaded.first().at(2).toString();
        QVERIFY2(error.startsWith("Download of " + url + " failed: "), qPrintable(error));
        QCOMPARE(downloaded.first().at(1).toString(), QString());
        QVERIFY(!QFile::exists("px4fmu-v3_default.px4"));
        const QStringList got = lines();
        // The error text of the signal must reach the log unchanged, followed by the cancellation
        // and the rule.
        QCOMPARE(got.mid(got.size() - 3), QStringList({error, kCancelled, kRule}));
        QVERIFY(!got.contains("<br>• Download firmware completed."));
        // A failed download still reboots the board out of its bootloader, but without erasing it.
        QTRY_VERIFY(m_fake->count(FakeBootloader::BOOT) >= 1);
        QCOMPARE(m_fake->count(FakeBootloader::CHIP_ERASE), 0);
    }
}

void TestFirmUpHlpr::customBuildCancelsTwice()
{
    QVERIFY(connectBootloader());
    QSignalSpy errors(m_ctl.get(), &FirmUpHlpr::error);
    m_ctl->flash(FirmUpHlpr::AutoPilotStackPX4, FirmUpHlpr::CustomFirmware);
    // No waiting is needed, as both errors are emitted inside flash(). The missing custom file is
    // reported first, then the empty path that results from it, and each one cancels.
    QCOMPARE(errors.count(), 2);
    QCOMPARE(lines().mid(1), QStringList({"Custom firmware selected but no filename given.", kCancelled, kRule,
                                          "No firmware file selected", kCancelled, kRule}));
    QCOMPARE(m_ctl->getFirmwareFilePath(), QString());
}

void TestFirmUpHlpr::pendingRequests()
{
    // The controller's side alone: the worker's reports are played through its slots.
    const GCSerialPortInfo port(LockedSerialPortProvider::usbBoard("/dev/ttyACM7", 9900, 50));
    QSignalSpy errors(m_ctl.get(), &FirmUpHlpr::error);

    // Requested before the board report: dropped by it.
    m_ctl->flash(FirmUpHlpr::AutoPilotStackPX4, FirmUpHlpr::BetaFirmware);
    // The board report discards the earlier request. Board 2 has no firmware table, so a surviving
    // request would have raised an error at the connection below.
    m_ctl->setBoardFound(false, port, 0, "PX4 FMU V5");
    QCOMPARE(m_ctl->boardType(), QStringLiteral("PX4 FMU V5"));
    QCOMPARE(m_ctl->boardPort(), QStringLiteral("/dev/ttyACM7"));
    m_ctl->setFoundBoardInfo(5, 2, 4096);
    QCOMPARE(lines(), QStringList{kConnected.arg(2).arg(4096)});
    QCOMPARE(errors.count(), 0);

    // Requested after the board report: resumed by the bootloader connection (board 2 has no table).
    m_ctl->startBoardSearch();
    m_ctl->setBoardFound(false, port, 0, "PX4 FMU V5");
    m_ctl->flash(FirmUpHlpr::AutoPilotStackPX4, FirmUpHlpr::BetaFirmware);
    QSignalSpy connected(m_ctl.get(), &FirmUpHlpr::bootloaderFound);
    m_ctl->setFoundBoardInfo(5, 2, 4096);
    QCOMPARE(connected.count(), 1);
    QCOMPARE(errors.count(), 1);
    // The log runs on across searches: mid(1) skips the connection line of the first part.
    QCOMPARE(lines().mid(1), QStringList({kConnected.arg(2).arg(4096),
                                          "Unable to find specified firmware for board type", kCancelled, kRule}));

    // A file chosen before the connection only waits; an empty path is only logged.
    m_ctl->cancel();
    m_ctl->startBoardSearch();
    m_ctl->flashFirmwareUrl(QString());
    m_ctl->setBoardFound(false, port, 0, "PX4 FMU V5");
    m_ctl->setFoundBoardInfo(5, 2, 4096);
    // Now the bootloader is connected, so the empty path is acted on and logged, but neither as an
    // error nor as a cancellation.
    m_ctl->flashFirmwareUrl();
    QCOMPARE(lines().last(), QStringLiteral("<br>• Failed to download firmware."));
    QCOMPARE(errors.count(), 1);
}

void TestFirmUpHlpr::progressAndEraseTicks()
{
    m_log->setProperty("value", 0.25);
    // Totals of 0 and -1 must leave the bar alone, which avoids a division by zero. Qt reports -1
    // when the size of a download is unknown.
    m_ctl->updateProgressFrmUp(10, 0);
    m_ctl->firmwareDownloadProgress(10, -1);
    QCOMPARE(m_log->property("value").toDouble(), 0.25);
    m_ctl->updateProgressFrmUp(50, 200);
    QCOMPARE(m_log->property("value").toDouble(), 0.25);
    m_ctl->firmwareDownloadProgress(3, 4);
    QCOMPARE(m_log->property("value").toDouble(), 0.75);

    // A 20 s erase: 40 ticks of 500 ms.
    m_ctl->firmwareEraseStarted();
    // The ticks are called directly and no event loop runs in between, so the real timer cannot
    // add to them.
    for (int i = 0; i < 40; ++i)
        m_ctl->increaseEraseCount();
    // 40 * 500 / 15000 is about 1.33: the bar is computed against 15 s and is not held at 1 when
    // an erase takes longer.
    QCOMPARE(m_log->property("value").toDouble(), double(40.0f * 500.0f / 15000.0f));
    // A new erase starts the count again; the timer drives it.
    m_ctl->firmwareEraseStarted();
    // The first tick gives 500 / 15000, about 0.033. Had the count gone on from 40, the bar would
    // have passed 1.36 instead.
    QTRY_VERIFY_WITH_TIMEOUT(qAbs(m_log->property("value").toDouble() - 500.0 / 15000.0) < 1e-6, 2000);
    m_ctl->firmwareEraseFinished();
    // 700 ms is longer than one tick, so a timer that was still running would have moved the bar
    // to about 0.067.
    QTest::qWait(700);
    QVERIFY(qAbs(m_log->property("value").toDouble() - 500.0 / 15000.0) < 1e-6);
}

void TestFirmUpHlpr::searchWhileRunningClearsTheListsSilently()
{
    m_ctl->startBoardSearch();
    QSignalSpy changed(m_ctl.get(), &FirmUpHlpr::apmFirmwareNamesChanged);
    // The lists are filled after the first search has started, since starting a search empties
    // them.
    m_ctl->setApmFirmwareNames({"Choose board type", "CubeOrange"});
    m_ctl->setApmFirmwareUrls({"", "https://example.invalid/a.apj"});
    // The two setters together emit the names signal twice; the next search clears both lists
    // without emitting it again.
    QCOMPARE(changed.count(), 2);
    m_ctl->startBoardSearch();
    QCOMPARE(changed.count(), 2);
    QVERIFY(m_ctl->apmFirmwareNames().isEmpty());
    QVERIFY(m_ctl->apmFirmwareUrls().isEmpty());
}

void TestFirmUpHlpr::firmwarePathNormalised_data()
{
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("stored");
    QTest::newRow("file URL") << "file:///home/op/fw/arducopter.apj" << "/home/op/fw/arducopter.apj";
    QTest::newRow("file URL with an escaped blank") << "file:///home/op/my%20fw.apj" << "/home/op/my fw.apj";
    QTest::newRow("plain absolute path") << "/home/op/fw.apj" << "/home/op/fw.apj";
    // A relative path is kept as given and not made absolute.
    QTest::newRow("plain relative path") << "fw/arducopter.apj" << "fw/arducopter.apj";
    // Only file URLs are converted; a web address must stay whole, because it is fetched later.
    QTest::newRow("https URL") << "https://firmware.example/a.apj" << "https://firmware.example/a.apj";
}

void TestFirmUpHlpr::firmwarePathNormalised()
{
    QFETCH(QString, given);
    QFETCH(QString, stored);
    m_ctl->setFirmwareFilePath(given);
    QCOMPARE(m_ctl->getFirmwareFilePath(), stored);
}

void TestFirmUpHlpr::firmwareToFlash_data()
{
    QTest::addColumn<bool>("maker");
    QTest::addColumn<bool>("manual");
    QTest::addColumn<int>("boardIndex");
    QTest::addColumn<QString>("flashed");
    const QString downloaded = QStringLiteral("arducopter.apj");
    const QString chosen = QStringLiteral("/home/op/fw/chosen.apj");
    const QString board = QStringLiteral("https://example.invalid/CubeOrange.apj");
    QTest::newRow("maker download wins over manual") << true << true << 1 << downloaded;
    QTest::newRow("maker download wins over the board") << true << false << 1 << downloaded;
    QTest::newRow("manual file") << false << true << 1 << chosen;
    QTest::newRow("board listed") << false << false << 1 << board;
    // Entry 0 stands for "Choose board type" and has an empty URL, so choosing it gives nothing to
    // flash.
    QTest::newRow("first entry (no firmware)") << false << false << 0 << QString();
    QTest::newRow("no board chosen") << false << false << -1 << QString();
    // The list has two entries, so index 2 is the first one outside it; like -1, it must give an
    // empty string and not read past the end.
    QTest::newRow("past the list") << false << false << 2 << QString();
}

void TestFirmUpHlpr::firmwareToFlash()
{
    QFETCH(bool, maker);
    QFETCH(bool, manual);
    QFETCH(int, boardIndex);
    QFETCH(QString, flashed);
    // The uploader is a shared instance that outlives the test, so each row sets its file name
    // afresh. All three sources are filled, and the flags and the index alone decide which is
    // used.
    FirmwareUploader::getInstance()->setFirmwareURL(QStringLiteral("arducopter.apj"));
    m_ctl->setFirmwareFilePath(QStringLiteral("file:///home/op/fw/chosen.apj"));
    m_ctl->setApmFirmwareUrls({"", "https://example.invalid/CubeOrange.apj"});
    QCOMPARE(m_ctl->firmwareToFlash(maker, manual, boardIndex), flashed);
}

void TestFirmUpHlpr::downloadNames_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("name");
    QTest::newRow("apj") << "https://h/Copter/stable/CubeOrange/arducopter.apj" << "arducopter.apj";
    QTest::newRow("ihx") << "http://h/SiK/stable/radio~hm_trp.ihx" << "radio~hm_trp.ihx";
    QTest::newRow("manifest") << "https://h/manifest.json.gz" << "manifest.json.gz";
    QTest::newRow("query ignored") << "http://h/a/fw.px4?x=../../y" << "fw.px4";
    // The escapes are decoded before the name is cut at the last slash, so "..%2F..%2Fevil.apj"
    // becomes "evil.apj" and cannot lead out of the folder.
    QTest::newRow("escaped slashes stay inside") << "http://h/a/..%2F..%2Fevil.apj" << "evil.apj";
    // An empty name means that the URL gives no acceptable local file; the rows below are further
    // reasons for it.
    QTest::newRow("ends with /") << "http://h/a/" << "";
    QTest::newRow("hidden") << "http://h/a/.apj" << "";
    QTest::newRow("other suffix") << "http://h/a/setup.exe" << "";
    QTest::newRow("suffix case differs") << "http://h/a/fw.APJ" << "";
    // %5C decodes to a backslash, which is a path separator on Windows; %0A in the next row
    // decodes to a line feed.
    QTest::newRow("backslash") << "http://h/a/x%5Cy.apj" << "";
    QTest::newRow("control character") << "http://h/a/x%0Ay.apj" << "";
}

void TestFirmUpHlpr::downloadNames()
{
    QFETCH(QString, url);
    QFETCH(QString, name);
    QCOMPARE(FirmUpHlpr::localFirmwareName(QUrl(url)), name);
}

void TestFirmUpHlpr::px4UrlTables()
{
    using F = FirmUpHlpr;
    {
        QSettings s(QStringLiteral("zorv"), QCoreApplication::applicationName());
        // Without these keys the PX4 base falls back to its default host. The ArduPilot keys stay
        // on loopback, which is why ardupilotBase() is used for the PX4Flow address below.
        s.remove("FirmwareServers/px4Host");
        s.remove("FirmwareServers/px4Port");
        s.remove("FirmwareServers/px4Scheme");
    }
    m_ctl.reset(new FirmUpHlpr);
    const QString px4 = QStringLiteral("http://px4-travis.s3.amazonaws.com");
    // Builds a key with the default vehicle type. value() returns an empty string for a key that
    // is not in the table, so a missing entry fails the comparison.
    auto key = [](F::AutoPilotStackType_t s, F::FirmwareBuildType_t b) {
        return F::FirmwareKey{s, b, F::DefaultVehicleFirmware};
    };
    F::UrlTable t = m_ctl->px4UrlTableForBoard(50);
    QCOMPARE(t.size(), 3);
    QCOMPARE(t.value(key(F::AutoPilotStackPX4, F::StableFirmware)), px4 + "/Firmware/stable/px4fmu-v5_default.px4");
    // Developer builds come from the "master" directory, unlike stable and beta, whose directories
    // bear the same names.
    QCOMPARE(t.value(key(F::AutoPilotStackPX4, F::DeveloperFirmware)), px4 + "/Firmware/master/px4fmu-v5_default.px4");
    t = m_ctl->px4UrlTableForBoard(53);
    QCOMPARE(t.size(), 3);
    QCOMPARE(t.value(key(F::AutoPilotStackPX4, F::BetaFirmware)), px4 + "/Firmware/beta/px4_fmu-v6x_default.px4");
    // An unknown board gives an empty table, which pendingRequests() relies on for its "Unable to
    // find specified firmware" error.
    QVERIFY(m_ctl->px4UrlTableForBoard(2).isEmpty());
    // The fixed table wins over the target map for 78.
    t = m_ctl->px4UrlTableForBoard(78);
    QCOMPARE(t.size(), 1);
    QCOMPARE(t.value(key(F::ThreeDRRadio, F::StableFirmware)), px4 + "/SiK/stable/radio~hm_trp.ihx");
    t = m_ctl->px4UrlTableForBoard(6);
    QCOMPARE(t.size(), 2);
    QCOMPARE(t.value(key(F::PX4FlowAPM, F::StableFirmware)),
             FirmwareServers::ardupilotBase() + "/Tools/PX4Flow/px4flow-klt-latest.px4");
    t = m_ctl->px4UrlTableForBoard(64);
    // Board 64 has a SingleFirmwareMode entry as well, four in all.
    QCOMPARE(t.size(), 4);
    QVERIFY(t.contains(key(F::SingleFirmwareMode, F::StableFirmware)));
    QCOMPARE(m_ctl->px4UrlTableForBoard(1010).value(key(F::AutoPilotStackPX4, F::StableFirmware)),
             px4 + "/Firmware/stable/cuav_x7pro_default.px4");
    QCOMPARE(m_ctl->px4UrlTableForBoard(139).value(key(F::AutoPilotStackPX4, F::StableFirmware)),
             px4 + "/Firmware/stable/holybro_durandal-v1_default.px4");
}

void TestFirmUpHlpr::availableBoards()
{
    m_ports.setPorts({LockedSerialPortProvider::usbBoard("/dev/ttyUSB0", 1027, 24597),
                      LockedSerialPortProvider::usbBoard("/dev/ttyACM0", 12642, 75),
                      LockedSerialPortProvider::usbBoard("/dev/ttyACM1", 9900, 50)});
    // Three ports give two names, in the order of the ports: the one with ids 1027 and 24597 is
    // left out.
    QCOMPARE(m_ctl->availableBoardsName(), QStringList({"PX4 DurandalV1", "PX4 FMU V5"}));
}

// Supplies main() with the application object whose event loop the spies and timers need. The moc
// file is included after it because the Q_OBJECT class is defined in this source file and not in a
// header.
QTEST_MAIN(TestFirmUpHlpr)
#include "tst_firmuphlpr.moc"
