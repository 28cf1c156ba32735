// The flashing worker on its thread: board search by polling (plug-in sequences, cancel), the
// bootloader opened for a board plugged in during the search, and the flash steps with their
// reports, against the fake bootloader on a pty offered as a board of the table.

#include "fakebootloader.h"
#include "firmware/firmbootloaderhlpr.h"
#include "firmware/firmfiledecoder.h"
#include "firmware/threaderfirup.h"
#include "lockedserialportprovider.h"
#include "testfiles.h"

#include <QElapsedTimer>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace {

// Byte i is (31 * i + 7) mod 256: 7, 38, 69 and so on. As 31 is odd, the values repeat only after
// 256 bytes, so a lost, doubled or shifted 64-byte block changes the image compared at the end.
QByteArray pattern(int size)
{
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = char((i * 31 + 7) & 0xFF);
    return bytes;
}

} // namespace

class TestThreaderFirUp : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void boardPluggedInBeforeTheSearch();
    void boardPluggedInDuringTheSearch();
    void cancelWhilePolling();
    void cancelAfterTheBootloaderOpened();
    void flashWritesTheImageAndKeepsTheGuiThreadFree();
    void failedErase();
    void unidentifiedBoardGetsTheRadioCommand();
    void flashWithoutBootloader();

private:
    // Needs a started m_fake, because the offered port carries the path of its pty.
    void plugIn() { m_ports.setPorts({LockedSerialPortProvider::usbBoard(m_fake->portPath(), 9900, 50)}); }
    void unplug() { m_ports.setPorts({}); }
    bool openBootloader();
    void record();

    // Members are destroyed in reverse order, so the worker goes before the fake it talks to and
    // before the port list it polls.
    LockedSerialPortProvider m_ports;
    std::unique_ptr<FakeBootloader> m_fake;
    std::unique_ptr<ThreaderFirUp> m_threader;
    // Signals in order of arrival. The lambdas in record() have this object as context, so they
    // run on the test's thread and the list needs no lock.
    QStringList m_events;
    QList<QPair<int, int>> m_progress;
};

void TestThreaderFirUp::initTestCase()
{
    FirmBootloaderHlpr::setTimeoutScale(0.1);
}

// The port list is emptied before the worker exists, and record() comes last because it connects
// to the new worker. Each test therefore starts with no board and misses no signal.
void TestThreaderFirUp::init()
{
    m_events.clear();
    m_progress.clear();
    m_ports.setPorts({});
    m_fake.reset(new FakeBootloader);
    QVERIFY2(m_fake->start(), qPrintable(m_fake->errorString()));
    m_threader.reset(new ThreaderFirUp);
    record();
}

// The worker is destroyed first, so nothing more is sent when the malformed count is read. The
// time-out scale is set back because the flash test raises it.
void TestThreaderFirUp::cleanup()
{
    m_threader.reset();
    FirmBootloaderHlpr::setTimeoutScale(0.1);
    if (m_fake)
        QCOMPARE(m_fake->malformedCount(), 0);
    m_fake.reset();
}

// The connections end with the worker they were made on, so a test that replaces m_threader has to
// call this again.
void TestThreaderFirUp::record()
{
    ThreaderFirUp *t = m_threader.get();
    // The pty path differs from run to run, so it is written as "fake" to keep the expected
    // strings fixed. The flag is 1 for a board seen at the first poll of a search and 0 for one
    // that came later.
    connect(t, &ThreaderFirUp::sigFoundBoard, this, [this](bool first, GCSerialPortInfo port, int type, QString name) {
        m_events << QStringLiteral("found:%1:%2:%3:%4").arg(first).arg(type).arg(name, port.portName() == m_fake->portPath() ? "fake" : port.portName());
    });
    connect(t, &ThreaderFirUp::sigBoardNotFound, this, [this] { m_events << "notFound"; });
    connect(t, &ThreaderFirUp::sigBoardNotAvailable, this, [this] { m_events << "gone"; });
    connect(t, &ThreaderFirUp::sigBoardInfoFound, this, [this](int v, int id, int size) {
        m_events << QStringLiteral("info:%1:%2:%3").arg(v).arg(id).arg(size);
    });
    connect(t, &ThreaderFirUp::sigErrorInFrmUpThr, this, [this](QString e) { m_events << "error:" + e; });
    connect(t, &ThreaderFirUp::sigFrmUpStatus, this, [this](QString s) { m_events << "status:" + s; });
    connect(t, &ThreaderFirUp::sigBoardEraseStarted, this, [this] { m_events << "eraseStarted"; });
    connect(t, &ThreaderFirUp::sigBoardEraseFinished, this, [this] { m_events << "eraseFinished"; });
    connect(t, &ThreaderFirUp::signBoardFlashFinished, this, [this] { m_events << "flashFinished"; });
    connect(t, &ThreaderFirUp::sigUpdateProgress, this, [this](int c, int total) {
        // Tested before the append, so a whole run of progress reports leaves one "progress" entry
        // and the expected event list does not depend on the number of blocks.
        if (m_progress.isEmpty())
            m_events << "progress";
        m_progress.append({c, total});
    });
}

// Waits for "notFound" before plugging in, since only a board that appears during a search gets
// its bootloader opened. Returns false on a time-out or on any other sequence; callers then print
// m_events. On success m_events holds exactly three entries, which later counts build on.
bool TestThreaderFirUp::openBootloader()
{
    m_threader->startFindBoard();
    if (!QTest::qWaitFor([this] { return m_events.contains("notFound"); }, 5000))
        return false;
    plugIn();
    return QTest::qWaitFor([this] { return m_events.size() >= 3; }, 10000)
           && m_events == QStringList({"notFound", "found:0:0:PX4 FMU V5:fake", "info:5:255:2097152"});
}

// A board that is there from the start is only reported, not opened: no command reaches the fake
// until it has been unplugged and plugged in again.
void TestThreaderFirUp::boardPluggedInBeforeTheSearch()
{
    plugIn();
    m_threader->startFindBoard();
    QTRY_COMPARE_WITH_TIMEOUT(m_events, QStringList{"found:1:0:PX4 FMU V5:fake"}, 5000);
    QTest::qWait(1200); // two more polls see the board still there
    unplug();
    // The board's going away comes after anything the polls while it stayed would have sent.
    QTRY_COMPARE_WITH_TIMEOUT(m_events, QStringList({"found:1:0:PX4 FMU V5:fake", "gone"}), 5000);
    QCOMPARE(m_fake->commands().size(), 0);
    plugIn();
    // Four entries: the first find, "gone", then the second find with flag 0 and the board info.
    QTRY_COMPARE_WITH_TIMEOUT(m_events.size(), 4, 10000);
    QCOMPARE(m_events.mid(2), QStringList({"found:0:0:PX4 FMU V5:fake", "info:5:255:2097152"}));
    QCOMPARE(m_fake->count(FakeBootloader::GET_SYNC), 1);
}

void TestThreaderFirUp::boardPluggedInDuringTheSearch()
{
    QVERIFY2(openBootloader(), qPrintable(m_events.join(" | ")));
    // Opening ends the search: a board unplugged now is not reported. The marker is a new search,
    // whose first poll reports no board.
    unplug();
    QTest::qWait(1200);
    m_threader->startFindBoard();
    // The fourth entry follows the three from openBootloader(). Had the old search gone on, "gone"
    // would have taken this place.
    QTRY_COMPARE_WITH_TIMEOUT(m_events.size(), 4, 5000);
    QCOMPARE(m_events.last(), QStringLiteral("notFound"));
}

void TestThreaderFirUp::cancelWhilePolling()
{
    m_threader->startFindBoard();
    QTRY_COMPARE_WITH_TIMEOUT(m_events, QStringList{"notFound"}, 5000);
    m_threader->cancel();
    plugIn();
    QTest::qWait(1200); // a running search would have found the board twice over by now
    // Marker: a new search sees the board already there at its first poll.
    m_threader->startFindBoard();
    // The flag 1 shows that the second search starts afresh and does not carry on from the
    // cancelled one, which would have given 0.
    QTRY_COMPARE_WITH_TIMEOUT(m_events, QStringList({"notFound", "found:1:0:PX4 FMU V5:fake"}), 5000);
    QCOMPARE(m_fake->commands().size(), 0);
}

void TestThreaderFirUp::cancelAfterTheBootloaderOpened()
{
    QVERIFY2(openBootloader(), qPrintable(m_events.join(" | ")));
    // Drops the commands of the opening, so that the list compared below holds only what cancel()
    // causes: a single reboot.
    m_fake->clearRecord();
    m_threader->cancel();
    QTRY_COMPARE_WITH_TIMEOUT(m_fake->codes(), QList<quint8>{FakeBootloader::BOOT}, 5000);
}

void TestThreaderFirUp::flashWritesTheImageAndKeepsTheGuiThreadFree()
{
    const QByteArray image = pattern(5000);
    QVERIFY(writeFileBytes("image.bin", image));
    FirmFileDecoder decoder;
    QVERIFY(decoder.load("image.bin", 255));
    // Three seconds of erase, well inside the (scaled) erase time-out of five.
    FirmBootloaderHlpr::setTimeoutScale(0.25);
    // At the scale of 0.1 used elsewhere the erase time-out would be two seconds, too short for
    // this erase. The scale is therefore raised before the bootloader is opened.
    m_fake->setEraseDurationMs(3000);
    QVERIFY2(openBootloader(), qPrintable(m_events.join(" | ")));
    m_events.clear();

    // The GUI thread's 10 ms timer keeps its pace while the worker waits out the erase.
    QElapsedTimer clock;
    // -1 means no tick yet, so the time before the first tick is not counted as a gap.
    qint64 last = -1, longestGap = 0;
    int ticks = 0;
    QTimer tick;
    tick.setInterval(10);
    connect(&tick, &QTimer::timeout, this, [&] {
        const qint64 now = clock.elapsed();
        if (last >= 0)
            longestGap = qMax(longestGap, now - last);
        last = now;
        ++ticks;
    });
    clock.start();
    tick.start();
    m_threader->flash(&decoder);
    // An error ends the wait as well, so a failed run shows its event list at once in the
    // comparison below. The events are joined because error texts vary and a list lookup needs the
    // whole string.
    QTRY_VERIFY_WITH_TIMEOUT(m_events.contains("flashFinished") || m_events.join(" ").contains("error:"), 20000);
    tick.stop();

    QCOMPARE(m_events, QStringList({"eraseStarted", "status:Erasing previous program.", "status:Erase complete",
                                    "eraseFinished", "status:Programming new version.", "progress",
                                    "status:Program complete", "flashFinished"}));
    QCOMPARE(m_progress.size(), 79); // 78 blocks of 64 bytes and one of 8
    QCOMPARE(m_progress.first(), qMakePair(64, 5000));
    QCOMPARE(m_progress.last(), qMakePair(5000, 5000));
    QCOMPARE(m_fake->flash(), image);
    // One reboot after the program, one more from releasing the bootloader.
    QTRY_COMPARE(m_fake->count(FakeBootloader::BOOT), 2);
    QVERIFY2(clock.elapsed() >= 3000, "the erase did not last its three seconds");
    // Three seconds at 10 ms give about 300 ticks; half of them is enough on a loaded machine. A
    // GUI thread blocked by the erase would show a gap of about 3000 ms against the limit of 250.
    QVERIFY2(ticks >= 150, qPrintable(QString::number(ticks)));
    QVERIFY2(longestGap < 250, qPrintable(QString::number(longestGap)));
}

void TestThreaderFirUp::failedErase()
{
    QVERIFY(writeFileBytes("image.bin", pattern(300)));
    FirmFileDecoder decoder;
    QVERIFY(decoder.load("image.bin", 255));
    m_fake->setStatusFor(FakeBootloader::CHIP_ERASE, FakeBootloader::FAILED);
    QVERIFY2(openBootloader(), qPrintable(m_events.join(" | ")));
    m_events.clear();
    m_threader->flash(&decoder);
    // Four entries without "eraseFinished" or "flashFinished": the error ends the sequence, and
    // the reboot status follows it.
    QTRY_COMPARE_WITH_TIMEOUT(m_events.size(), 4, 10000);
    QCOMPARE(m_events, QStringList({"eraseStarted", "status:Erasing previous program.",
                                    "error:Erase failed: Send Command: Command failed: 0x11 (PROTO_FAILED)",
                                    "status:Rebooting board"}));
    QTRY_COMPARE(m_fake->count(FakeBootloader::BOOT), 2);
    // The bootloader was released: a later flash request finds none (and is the barrier for any
    // finish signal of the failed one).
    m_threader->flash(&decoder);
    QTRY_COMPARE_WITH_TIMEOUT(m_events.size(), 5, 5000);
    QCOMPARE(m_events.last(), QStringLiteral("error:Bootloader not found"));
    // No program command was sent, so the failed erase stopped the run before any write.
    QCOMPARE(m_fake->count(FakeBootloader::PROG_MULTI), 0);
}

void TestThreaderFirUp::unidentifiedBoardGetsTheRadioCommand()
{
    // The fake has to be put in radio mode before it starts, so the pair made by init() is
    // replaced, worker first.
    m_threader.reset();
    m_fake.reset(new FakeBootloader);
    m_fake->setRadio(true, false);
    QVERIFY(m_fake->start());
    m_threader.reset(new ThreaderFirUp);
    record();
    QVERIFY(writeFileBytes("image.bin", pattern(100)));
    FirmFileDecoder decoder;
    QVERIFY(decoder.load("image.bin", 0));

    m_threader->startFindBoard();
    QTRY_COMPARE_WITH_TIMEOUT(m_events, QStringList{"notFound"}, 5000);
    plugIn();
    QTRY_COMPARE_WITH_TIMEOUT(m_events.size(), 3, 10000);
    // The prefixes name the nested steps, outermost first. The board is found but does not answer
    // the sync, so this error stands where the board info would be.
    QCOMPARE(m_events.at(2), QStringLiteral("error:Get Board Info: Sync: Send Command: Get Command Response: "
                                            "Timeout waiting for bytes to be available"));
    m_threader->flash(&decoder);
    QTRY_COMPARE_WITH_TIMEOUT(m_events.size(), 4, 10000);
    // The port is still held after the failed sync: flash() tries the radio's text command here,
    // where a worker without a bootloader reports "Bootloader not found".
    QCOMPARE(m_events.at(3), QStringLiteral("error:Unable to reboot radio (ready read)"));
    const QList<FakeBootloader::Command> cmds = m_fake->commands();
    QCOMPARE(cmds.size(), 1);
    QCOMPARE(cmds.at(0).text, QByteArray("AT&UPDATE"));
}

// Without a search there is nothing to flash: the one error is the only event, with no
// "eraseStarted" before it.
void TestThreaderFirUp::flashWithoutBootloader()
{
    QVERIFY(writeFileBytes("image.bin", pattern(100)));
    FirmFileDecoder decoder;
    QVERIFY(decoder.load("image.bin", 0));
    m_threader->flash(&decoder);
    QTRY_COMPARE_WITH_TIMEOUT(m_events, QStringList{"error:Bootloader not found"}, 5000);
    QCOMPARE(m_fake->commands().size(), 0);
}

QTEST_GUILESS_MAIN(TestThreaderFirUp)
#include "tst_threaderfirup.moc"
