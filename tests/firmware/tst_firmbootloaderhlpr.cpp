// The serial bootloader dialogue against the fake bootloader on a pty: identification, the
// replies and their error texts, erase, raw and Intel HEX programming, reboots and the radio.

#include "fakebootloader.h"
#include "firmware/firmbootloaderhlpr.h"
#include "firmware/firmfiledecoder.h"
#include "testfiles.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

// Multiplying by the odd number 13 makes the sequence repeat only after 256 bytes, so neighbouring
// 64-byte frames differ and a swapped or doubled frame shows up in the flash comparison. With the
// default seed the bytes begin 3, 16, 29; another seed shifts the start.
QByteArray pattern(int size, int seed = 3)
{
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = char((i * 13 + seed) & 0xFF);
    return bytes;
}

// Lays out one Intel HEX line: byte count, address with the high byte first, type, data and
// checksum, written as upper-case hex after a colon. The count is a single byte, so data must stay
// within 255 bytes, and only the low 16 bits of the address are written.
QByteArray ihxRecord(int type, int address, const QByteArray &data)
{
    QByteArray record;
    record.append(char(data.size()));
    record.append(char((address >> 8) & 0xFF));
    record.append(char(address & 0xFF));
    record.append(char(type));
    record.append(data);
    int sum = 0;
    for (char c : qAsConst(record))
        sum += quint8(c);
    // The checksum brings the sum of all record bytes to 0 modulo 256. The outer mask matters when
    // the low byte of the sum is already 0: 0x100 then becomes 0x00.
    record.append(char((0x100 - (sum & 0xFF)) & 0xFF));
    return ":" + record.toHex().toUpper() + "\n";
}

using Progress = QList<QPair<int, int>>;

// Turns the recorded signal emissions into pairs of bytes sent and total, in the order they were
// emitted, so a whole run compares with one QCOMPARE.
Progress progressOf(const QSignalSpy &spy)
{
    Progress p;
    for (const QList<QVariant> &args : spy)
        p.append({args.at(0).toInt(), args.at(1).toInt()});
    return p;
}

} // namespace

// Lets a test table column and QFETCH carry a Progress inside a QVariant. The macro specialises a
// Qt template, so it has to stand at global scope, outside the anonymous namespace.
Q_DECLARE_METATYPE(Progress)

class TestFirmBootloaderHlpr : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void identification_data();
    void identification();
    void replyFaults_data();
    void replyFaults();
    void silentBootloaderAndScaledTimeouts();
    void pendingInputIsDiscardedBeforeSync();
    void rawImages_data();
    void rawImages();
    void hexImage();
    void failureAtBlock_data();
    void failureAtBlock();
    void reboots();
    void radioBootloader();
    void silentRadio();
    void openFailure();

private:
    bool identify();
    // Declared before the helper that opens its port, so the implicit destruction of members
    // releases the helper first, the same order as in cleanup().
    std::unique_ptr<FakeBootloader> m_fake;
    std::unique_ptr<FirmBootloaderHlpr> m_bl;
};

// Runs once before the other tests. The factor is a static setting, so it also holds for the
// helpers that init() creates later; the default is checked first because nothing here sets it
// back to 1.0.
void TestFirmBootloaderHlpr::initTestCase()
{
    QCOMPARE(FirmBootloaderHlpr::timeoutScale(), 1.0);
    FirmBootloaderHlpr::setTimeoutScale(0.1);
}

// Runs before each test and each data row, which therefore starts with a fresh fake and an
// unsynchronised helper. The fake is started first because its port path is what the helper opens.
void TestFirmBootloaderHlpr::init()
{
    m_fake.reset(new FakeBootloader);
    QVERIFY2(m_fake->start(), qPrintable(m_fake->errorString()));
    m_bl.reset(new FirmBootloaderHlpr);
    QVERIFY2(m_bl->open(m_fake->portPath()), qPrintable(m_bl->errorString()));
}

// Runs after each test and data row. The counter is read while the fake still exists, and the
// helper is released before the fake whose port it holds.
void TestFirmBootloaderHlpr::cleanup()
{
    // Every frame the station sent had a valid length and its EOC.
    if (m_fake)
        QCOMPARE(m_fake->malformedCount(), 0);
    m_bl.reset();
    m_fake.reset();
}

// For tests that need a synchronised helper but not the board details: the three out values are
// dropped and just success or failure is returned.
bool TestFirmBootloaderHlpr::identify()
{
    int version = 0, board = 0, flash = 0;
    return m_bl->readConnectedBoardDetails(version, board, flash);
}

// The rows fix two rules. Revisions 2 to 5 are accepted, with 1 and 6 as the refused neighbours.
// Board id 9 is reported as 255 when the revision is 5 and the flash is larger than 0xFC000 bytes;
// with revision 4, a smaller flash or another id it is passed on unchanged.
void TestFirmBootloaderHlpr::identification_data()
{
    QTest::addColumn<quint32>("revision");
    QTest::addColumn<quint32>("boardId");
    QTest::addColumn<quint32>("flashSize");
    QTest::addColumn<int>("reportedId");
    QTest::addColumn<QString>("error");
    QTest::newRow("rev 1 unsupported") << 1u << 9u << 0x200000u << 0 << "Get Board Info: Found unsupported bootloader version: 1";
    QTest::newRow("rev 6 unsupported") << 6u << 9u << 0x200000u << 0 << "Get Board Info: Found unsupported bootloader version: 6";
    QTest::newRow("rev 2") << 2u << 50u << 0x200000u << 50 << QString();
    QTest::newRow("rev 3") << 3u << 50u << 0x100000u << 50 << QString();
    QTest::newRow("id 9 rev 5 2 MB becomes 255") << 5u << 9u << 0x200000u << 255 << QString();
    QTest::newRow("id 9 rev 4 stays") << 4u << 9u << 0x200000u << 9 << QString();
    QTest::newRow("id 9 flash exactly 0xFC000 stays") << 5u << 9u << 0xFC000u << 9 << QString();
    // One byte above the previous row, which pins the comparison as strictly greater than 0xFC000.
    QTest::newRow("id 9 flash 0xFC001 becomes 255") << 5u << 9u << 0xFC001u << 255 << QString();
    QTest::newRow("id 10 stays") << 5u << 10u << 0x200000u << 10 << QString();
    // As a signed int this size would be negative and fall below 0xFC000, leaving the id at 9; the
    // expected 255 requires an unsigned comparison.
    QTest::newRow("huge flash size read as unsigned") << 5u << 9u << 0x80000000u << 255 << QString();
}

void TestFirmBootloaderHlpr::identification()
{
    QFETCH(quint32, revision);
    QFETCH(quint32, boardId);
    QFETCH(quint32, flashSize);
    QFETCH(int, reportedId);
    QFETCH(QString, error);
    m_fake->setDevice(revision, boardId, flashSize);
    // No row reports -1, so an out value that is still -1 afterwards was not written.
    int version = -1, board = -1, flash = -1;
    const bool ok = m_bl->readConnectedBoardDetails(version, board, flash);
    // An empty error column marks a row that must succeed, and the error string must then be empty
    // as well.
    QCOMPARE(ok, error.isEmpty());
    QCOMPARE(m_bl->errorString(), error);
    const QList<FakeBootloader::Command> cmds = m_fake->commands();
    if (ok) {
        QCOMPARE(version, int(revision));
        QCOMPARE(board, reportedId);
        QCOMPARE(flash, int(flashSize));
        // Success takes four commands: the sync, the GET_DEVICE query with argument 1, a third
        // command that is not compared here, and GET_DEVICE with argument 4. A refused revision
        // ends the dialogue after the first two.
        QCOMPARE(cmds.size(), 4);
        QCOMPARE(cmds.at(3).code, FakeBootloader::GET_DEVICE);
        QCOMPARE(cmds.at(3).args, QByteArray("\x04", 1));
    } else {
        // The out values are written only on success; the board id is not asked for.
        QCOMPARE(version, -1);
        QCOMPARE(board, -1);
        QCOMPARE(cmds.size(), 2);
    }
    // Checked for both outcomes; the size comparisons above guarantee that entries 0 and 1 exist.
    QCOMPARE(cmds.at(0).code, FakeBootloader::GET_SYNC);
    QCOMPARE(cmds.at(1).code, FakeBootloader::GET_DEVICE);
    QCOMPARE(cmds.at(1).args, QByteArray("\x01", 1));
}

// A reply is two bytes, the sync byte 0x12 and then a status, where 0x10 means success. Each row
// damages one of these parts and expects the matching text behind the same prefix.
void TestFirmBootloaderHlpr::replyFaults_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("syncByte");
    QTest::addColumn<QByteArray>("noise");
    QTest::addColumn<QString>("error");
    const QString prefix = QStringLiteral("Erase failed: Send Command: ");
    QTest::newRow("12 11") << 0x11 << 0x12 << QByteArray() << prefix + "Command failed: 0x11 (PROTO_FAILED)";
    QTest::newRow("12 13") << 0x13 << 0x12 << QByteArray() << prefix + "Command failed: 0x13 (PROTO_INVALID)";
    QTest::newRow("12 15") << 0x15 << 0x12 << QByteArray() << prefix + "Command failed: 0x15 (Unknown response code)";
    QTest::newRow("12 00") << 0x00 << 0x12 << QByteArray() << prefix + "Command failed: 0x00 (Unknown response code)";
    QTest::newRow("12 14")
        << 0x14 << 0x12 << QByteArray()
        << prefix + "This board is using a microcontroller with faulty silicon and an incorrect configuration and "
                    "should be put out of service.";
    QTest::newRow("13 10") << 0x10 << 0x13 << QByteArray() << prefix + "Invalid sync response: 0x13 0x10";
    // Both bytes are wrong here. The sync error is expected rather than PROTO_FAILED, so the first
    // byte is judged before the status.
    QTest::newRow("0a 11") << 0x11 << 0x0a << QByteArray() << prefix + "Invalid sync response: 0x0a 0x11";
    // The extra byte shifts the reply by one: the bytes on the line are fe 12 10, and the first
    // two are taken as the reply.
    QTest::newRow("noise before the reply") << 0x10 << 0x12 << QByteArray("\xfe", 1)
                                            << prefix + "Invalid sync response: 0xfe 0x12";
}

// Identification runs before the faults are set, so it gets good replies and the error can only
// come from the erase. The last recorded code shows that no further command follows the failed
// one.
void TestFirmBootloaderHlpr::replyFaults()
{
    QFETCH(int, status);
    QFETCH(int, syncByte);
    QFETCH(QByteArray, noise);
    QFETCH(QString, error);
    QVERIFY(identify());
    m_fake->setStatusFor(FakeBootloader::CHIP_ERASE, quint8(status));
    m_fake->setSyncByte(quint8(syncByte));
    m_fake->setNoiseBeforeNextReply(noise);
    QVERIFY(!m_bl->erase());
    QCOMPARE(m_bl->errorString(), error);
    QCOMPARE(m_fake->codes().last(), FakeBootloader::CHIP_ERASE);
}

void TestFirmBootloaderHlpr::silentBootloaderAndScaledTimeouts()
{
    m_fake->setSilent(true);
    QElapsedTimer timer;
    timer.start();
    QVERIFY(!identify());
    // Read before the comparisons so that they do not add to the measured time.
    const qint64 elapsed = timer.elapsed();
    QCOMPARE(m_bl->errorString(), QStringLiteral("Get Board Info: Sync: Send Command: Get Command Response: Timeout "
                                                 "waiting for bytes to be available"));
    // Three syncs and nothing else: without a sync, no device query is sent.
    QCOMPARE(m_fake->codes(), QList<quint8>({FakeBootloader::GET_SYNC, FakeBootloader::GET_SYNC, FakeBootloader::GET_SYNC}));
    // Three tries of the scaled 200 ms, far from the unscaled 6 s.
    QVERIFY2(elapsed >= 600 && elapsed < 3000, qPrintable(QString::number(elapsed)));

    // A silent erase: the scaled 2 s instead of 20 s.
    m_fake->setSilent(false);
    // The same helper identifies successfully after its timeouts, so a failed attempt does not
    // leave it unusable.
    QVERIFY(identify());
    m_fake->setSilent(true);
    timer.restart();
    QVERIFY(!m_bl->erase());
    QVERIFY2(timer.elapsed() >= 2000 && timer.elapsed() < 6000, qPrintable(QString::number(timer.elapsed())));
    QCOMPARE(m_bl->errorString(), QStringLiteral("Erase failed: Send Command: Get Command Response: Timeout waiting "
                                                 "for bytes to be available"));
}

void TestFirmBootloaderHlpr::pendingInputIsDiscardedBeforeSync()
{
    // A failed reply and stray bytes already wait on the port: none of them answers the sync.
    m_fake->sendNow(QByteArray("\x12\x11garbage\x12", 11));
    // Gives the stray bytes time to reach the port. Without the wait they could arrive after the
    // input was discarded and be taken for the answer to the sync.
    QTest::qWait(50);
    int version = 0, board = 0, flash = 0;
    QVERIFY2(m_bl->readConnectedBoardDetails(version, board, flash), qPrintable(m_bl->errorString()));
    QCOMPARE(board, 255);
    // One sync is enough, so the first try already succeeded and no retry hid the stray bytes.
    QCOMPARE(m_fake->count(FakeBootloader::GET_SYNC), 1);
}

// Data goes out in frames of at most 64 bytes, and each progress pair holds the bytes sent so far
// and the image size. For 130 bytes that gives frames of 64, 64 and 2, with running totals 64, 128
// and 130. An empty image sends no frame and still counts as programmed.
void TestFirmBootloaderHlpr::rawImages_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("length");
    QTest::addColumn<QList<int>>("frames");
    QTest::addColumn<Progress>("progress");
    QTest::newRow("130 byte .bin") << "image.bin" << 130 << QList<int>{64, 64, 2}
                                   << Progress{{64, 130}, {128, 130}, {130, 130}};
    QTest::newRow("64 byte .bin") << "image.bin" << 64 << QList<int>{64} << Progress{{64, 64}};
    QTest::newRow("empty .bin") << "image.bin" << 0 << QList<int>{} << Progress{};
    // The padded file runs past the image size by its padding.
    QList<int> apjFrames;
    // 1001 bytes are padded to 1004, the next multiple of 4: 15 frames of 64 make 960 and the last
    // one carries the remaining 44.
    for (int i = 0; i < 15; ++i)
        apjFrames.append(64);
    apjFrames.append(44);
    // Lists just the closing reports, beginning with 14 * 64 = 896; the test compares the tail of
    // what was emitted.
    QTest::newRow("1001 byte .apj padded to 1004")
        << "image.apj" << 1001 << apjFrames
        << Progress{{896, 1001}, {960, 1001}, {1004, 1001}};
}

// Takes an image the whole way: written to a file, loaded by the decoder for the identified board,
// erased, programmed, and read back from the fake's flash.
void TestFirmBootloaderHlpr::rawImages()
{
    QFETCH(QString, name);
    QFETCH(int, length);
    QFETCH(QList<int>, frames);
    QFETCH(Progress, progress);
    const QByteArray image = pattern(length);
    QByteArray expectedFlash = image;
    if (name.endsWith(".apj")) {
        QJsonObject o{{"board_id", 9}, {"image_size", length},
                      {"image", QString::fromLatin1(qCompress(image).mid(4).toBase64())}};
        QVERIFY(writeFileBytes(name, QJsonDocument(o).toJson()));
        // The flash is expected to hold the padding too, three 0xFF bytes after the 1001 image
        // bytes.
        expectedFlash.append(QByteArray(3, char(0xFF)));
    } else {
        QVERIFY(writeFileBytes(name, image));
    }
    FirmFileDecoder decoder;
    int version = 0, board = 0, flash = 0;
    QVERIFY(m_bl->readConnectedBoardDetails(version, board, flash));
    // The board id comes from the identification, because a JSON image is checked against it. The
    // .apj file above names id 9.
    QVERIFY(decoder.load(name, quint32(board)));

    QSignalSpy spy(m_bl.get(), &FirmBootloaderHlpr::updateProgress);
    QVERIFY(m_bl->erase());
    QVERIFY2(m_bl->program(&decoder), qPrintable(m_bl->errorString()));
    QCOMPARE(m_fake->progSizes(), frames);
    Progress got = progressOf(spy);
    // Cuts the recorded list down to as many closing entries as the row names, so a long run need
    // not list each frame.
    if (got.size() > progress.size())
        got = got.mid(got.size() - progress.size());
    QCOMPARE(got, progress);
    QCOMPARE(m_fake->flash(), expectedFlash);
}

void TestFirmBootloaderHlpr::hexImage()
{
    const QByteArray first = pattern(100, 1), second = pattern(10, 2);
    QByteArray hex;
    // The records start at 0, 32, 64 and 96; for the last one mid() returns just the 4 bytes left.
    // They follow on from each other, so the decoder joins them into one block.
    for (int offset = 0; offset < 100; offset += 32)
        hex += ihxRecord(0, offset, first.mid(offset, 32));
    hex += ihxRecord(0, 0x1000, second) + ":00000001FF\n";
    QVERIFY(writeFileBytes("radio.ihx", hex));
    FirmFileDecoder decoder;
    QVERIFY(decoder.load("radio.ihx", 0));
    QCOMPARE(int(decoder.hexBlockCount()), 2);

    QVERIFY(identify());
    QVERIFY(m_bl->erase());
    // Drops the commands of the identification and the erase, so that index 0 below is the first
    // one sent by program().
    m_fake->clearRecord();
    QSignalSpy spy(m_bl.get(), &FirmBootloaderHlpr::updateProgress);
    QVERIFY2(m_bl->program(&decoder), qPrintable(m_bl->errorString()));

    const QList<FakeBootloader::Command> cmds = m_fake->commands();
    // Each block gets its own address command followed by its frames: address, 64, 36, address,
    // 10. A frame does not run on into the next block.
    QCOMPARE(cmds.size(), 5);
    QCOMPARE(cmds.at(0).code, FakeBootloader::LOAD_ADDRESS);
    // The explicit length is needed because a plain C string would end at the first zero byte.
    QCOMPARE(cmds.at(0).args, QByteArray("\x00\x00", 2));
    // A programming frame carries its length as one byte in front of the data.
    QCOMPARE(cmds.at(1).args, char(64) + first.left(64));
    QCOMPARE(cmds.at(2).args, char(36) + first.mid(64));
    QCOMPARE(cmds.at(3).code, FakeBootloader::LOAD_ADDRESS);
    // The address goes out low byte first, so 0x1000 is sent as 00 10, the reverse of its order in
    // the HEX file.
    QCOMPARE(cmds.at(3).args, QByteArray("\x00\x10", 2));
    QCOMPARE(cmds.at(4).args, char(10) + second);
    // Progress counts on across the blocks: the total is 100 + 10 = 110, and the gap between the
    // two addresses is not counted.
    QCOMPARE(progressOf(spy), Progress({{64, 110}, {100, 110}, {110, 110}}));
    const QByteArray flash = m_fake->flash();
    QCOMPARE(flash.left(100), first);
    QCOMPARE(flash.mid(0x1000), second);
}

// The failing frame is numbered from 0 and is itself sent, so framesSent is one more than block. A
// raw image names the address of the failed frame, 2 * 64 = 0x80 for the third.
void TestFirmBootloaderHlpr::failureAtBlock_data()
{
    QTest::addColumn<bool>("hex");
    QTest::addColumn<int>("block");
    QTest::addColumn<QString>("error");
    QTest::addColumn<int>("framesSent");
    QTest::newRow("raw, first block") << false << 0 << "Flash failed: Command failed: 0x11 (PROTO_FAILED) at address 0x00000000" << 1;
    QTest::newRow("raw, third block") << false << 2 << "Flash failed: Command failed: 0x11 (PROTO_FAILED) at address 0x00000080" << 3;
    // Intel HEX names the block's start address.
    QTest::newRow("hex, second frame of block 0x0200")
        << true << 1 << "Flash failed: Command failed: 0x11 (PROTO_FAILED) at address 0x00000200" << 2;
}

void TestFirmBootloaderHlpr::failureAtBlock()
{
    QFETCH(bool, hex);
    QFETCH(int, block);
    QFETCH(QString, error);
    QFETCH(int, framesSent);
    QString name;
    if (hex) {
        name = "image.ihx";
        QVERIFY(writeFileBytes(name, ihxRecord(0, 0x0200, pattern(100)) + ":00000001FF\n"));
    } else {
        name = "image.bin";
        // 300 bytes would take five frames, so a count of 1 or 3 shows that programming stopped
        // early.
        QVERIFY(writeFileBytes(name, pattern(300)));
    }
    FirmFileDecoder decoder;
    QVERIFY(decoder.load(name, 0));
    QVERIFY(identify());
    QVERIFY(m_bl->erase());
    // Armed after identification and erase, so both complete normally and the error belongs to
    // program().
    m_fake->setFailAtBlock(block);
    QVERIFY(!m_bl->program(&decoder));
    QCOMPARE(m_bl->errorString(), error);
    // The flash is not resumed after the failed frame.
    QCOMPARE(m_fake->count(FakeBootloader::PROG_MULTI), framesSent);
}

void TestFirmBootloaderHlpr::reboots()
{
    // Never synchronised: the radio's text reset.
    QVERIFY(m_bl->reboot());
    // Polls with the event loop running until the command is recorded, so the check does not
    // depend on the fake having read it by the time reboot() returns.
    QTRY_COMPARE(m_fake->commands().size(), 1);
    QCOMPARE(m_fake->commands().at(0).code, FakeBootloader::TEXT);
    QCOMPARE(m_fake->commands().at(0).text, QByteArray("ATZ"));

    // The same helper now picks the bootloader's BOOT command, because a successful identification
    // marks it as synchronised.
    QVERIFY(identify());
    m_fake->clearRecord();
    QVERIFY(m_bl->reboot());
    QTRY_COMPARE(m_fake->commands().size(), 1);
    QCOMPARE(m_fake->commands().at(0).code, FakeBootloader::BOOT);
    QCOMPARE(m_fake->commands().at(0).args, QByteArray());

    // A closed port: nothing goes out and the write error is reported.
    m_bl->m_port.close();
    QVERIFY(!m_bl->reboot());
    // Just the prefix is compared; the text after it varies with the system.
    QVERIFY2(m_bl->errorString().startsWith("Write failed: "), qPrintable(m_bl->errorString()));
}

void TestFirmBootloaderHlpr::radioBootloader()
{
    // A flight controller already synchronised: nothing is sent.
    QVERIFY(identify());
    m_fake->clearRecord();
    QVERIFY(m_bl->syncRadioBootloader());
    QCOMPARE(m_fake->commands().size(), 0);

    // A radio in its own firmware does not answer the identification, then enters its bootloader.
    m_bl.reset();
    m_fake.reset(new FakeBootloader);
    // Radio mode and device values are set before start(), so the fake is already a radio when the
    // port is opened.
    m_fake->setRadio(true);
    m_fake->setDevice(5, 78, 0x10000);
    QVERIFY(m_fake->start());
    m_bl.reset(new FirmBootloaderHlpr);
    QVERIFY(m_bl->open(m_fake->portPath()));
    QVERIFY(!identify());
    QVERIFY(m_bl->syncRadioBootloader());
    QVERIFY(m_fake->inBootloader());
    const QList<FakeBootloader::Command> cmds = m_fake->commands();
    // The text command is at index 0 although an identification was tried before: the fake keeps
    // no entry for those bytes while it plays the radio's own firmware.
    QCOMPARE(cmds.at(0).text, QByteArray("AT&UPDATE"));
    QCOMPARE(cmds.at(1).code, FakeBootloader::GET_SYNC);
    QVERIFY(m_bl->erase());
    QVERIFY(m_bl->reboot());
    // BOOT rather than the text reset, so synchronising through the radio path counts as
    // synchronised for reboot() too.
    QTRY_COMPARE(m_fake->codes().last(), FakeBootloader::BOOT);
}

// The radio takes the update command but gives no answer. The helper must wait, report the missing
// answer and stop there, without trying to sync with a bootloader that was not entered.
void TestFirmBootloaderHlpr::silentRadio()
{
    m_bl.reset();
    m_fake.reset(new FakeBootloader);
    m_fake->setRadio(true, false);
    QVERIFY(m_fake->start());
    m_bl.reset(new FirmBootloaderHlpr);
    QVERIFY(m_bl->open(m_fake->portPath()));
    QElapsedTimer timer;
    timer.start();
    QVERIFY(!m_bl->syncRadioBootloader());
    QCOMPARE(m_bl->errorString(), QStringLiteral("Unable to reboot radio (ready read)"));
    // A lower bound only: it shows that the call waited for an answer before giving up.
    QVERIFY(timer.elapsed() >= 140);
    QTRY_COMPARE(m_fake->commands().size(), 1);
    QCOMPARE(m_fake->commands().at(0).text, QByteArray("AT&UPDATE"));
    QCOMPARE(m_fake->count(FakeBootloader::GET_SYNC), 0);
}

void TestFirmBootloaderHlpr::openFailure()
{
    // A separate helper, because init() has already opened a port on m_bl.
    FirmBootloaderHlpr other;
    QVERIFY(!other.open("/nonexistent/ttyFW0"));
    QVERIFY2(other.errorString().startsWith("Open failed on port /nonexistent/ttyFW0: "), qPrintable(other.errorString()));
    QVERIFY(!other.m_port.isOpen());
}

// Supplies main() with a QCoreApplication, so an event loop is available without a display. The
// moc include after it is needed because a Q_OBJECT class is defined in this .cpp file.
QTEST_GUILESS_MAIN(TestFirmBootloaderHlpr)
#include "tst_firmbootloaderhlpr.moc"
