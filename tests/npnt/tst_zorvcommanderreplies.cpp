// The NPNT endpoint's handling of the vehicle's replies: drone id, key presence, firmware
// checksums, the public key, the flight-log download with its signature, and the signature of an
// on-board log. The fake vehicle answers the station's requests chunk by chunk.

#include "fakevehicle.h"
#include "linkfixture.h"
#include "npntframes.h"
#include "app/mainwindowglobalcontext.h"
#include "npnt/npnt_data_helper.h"
#include "npnt/npntfilestore.h"
#include "npnt/zorv_commander.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QtTest>

#include <cstring>

namespace {

// Drives the single ZORV_COMMANDER instance over a TCP link that initTestCase opens, and judges it
// by the frames the vehicle records, the signals emitted and the files under NPNT. The download
// and signature tests install a handler that answers requests as they arrive, start a request,
// wait for the frame or signal that ends the exchange, and call barrier before they count frames.
// The commander, the link and the file store live on from test to test, so init and cleanup reset
// the time scale, recorded frames, handlers and stored logs. The slots depend on their declared
// order, because the last one ends the connect steps that an earlier one needs.
ZORV_COMMANDER *commander() { return ZORV_COMMANDER::getInstance(); }

// Names the stored logs and fills the first download request. The pattern in logDownload spells
// the same text out, so the two must change together.
const QString kTestId = QStringLiteral("TEST-42");

// A log with zero bytes and bytes above 127 in it, so a byte lost or re-encoded shows.
QByteArray logBytes(int n)
{
    // The buffer starts uninitialized, so the loop must write each of the n bytes. The step 37 is
    // odd, so the values repeat only after 256 bytes, and neighbouring 100-byte chunks differ: a
    // chunk put in the wrong place shows too. The first zero byte is at offset 145 (145 * 37 + 11
    // = 5376 = 21 * 256).
    QByteArray b(n, Qt::Uninitialized);
    for (int i = 0; i < n; ++i)
        b[i] = char((i * 37 + 11) & 0xFF);
    return b;
}

// Puts the arguments in the order the tests use; npntCommandReply takes the data before the
// subcommand. What the three parameters mean depends on the command: a log chunk has its total in
// p1, a signature chunk has its total in p2.
mavlink_npnt_command_transfer_t reply(uint8_t command, uint8_t sub, uint64_t p1, uint64_t p2, uint64_t p3,
                                      const QByteArray &data = QByteArray())
{
    return npntCommandReply(command, data, sub, p1, p2, p3);
}

mavlink_npnt_command_transfer_t commandOf(const FakeVehicle::Frame &f)
{
    return f.decode<mavlink_npnt_command_transfer_t>();
}

// A negative sub matches any subcommand. The message id is checked before decoding, since a frame
// of another type would be read as a command with meaningless fields.
bool isCommand(const FakeVehicle::Frame &f, int command, int sub = -1)
{
    if (f.msgid != MAVLINK_MSG_ID_NPNT_COMMAND_TRANSFER)
        return false;
    const auto c = commandOf(f);
    return c.command == command && (sub < 0 || c.subcommand == sub);
}

// Keeps the order of arrival, which the tests rely on when they compare the sequence of requested
// chunks.
QList<FakeVehicle::Frame> commandsOf(const FakeVehicle &vehicle, int command, int sub = -1)
{
    QList<FakeVehicle::Frame> out;
    for (const FakeVehicle::Frame &f : vehicle.frames())
        if (isCommand(f, command, sub))
            out.append(f);
    return out;
}

// Takes the first argument of each recorded emission, in order of emission.
QList<int> intList(const QSignalSpy &spy)
{
    QList<int> out;
    for (const QList<QVariant> &args : spy)
        out.append(args.at(0).toInt());
    return out;
}

// A file that cannot be opened gives the same empty result as an empty file, so where an empty log
// is a valid outcome the caller must also check that the file exists.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The flight logs stored for the test id in the NPNT folder.
QStringList storedLogs()
{
    // The path is relative to the working directory. Only names that start with the test id match,
    // so removeStoredLogs leaves other files in the folder alone.
    return QDir(QStringLiteral("NPNT")).entryList({kTestId + QStringLiteral("_*.json")}, QDir::Files);
}

void removeStoredLogs()
{
    for (const QString &name : storedLogs())
        QFile::remove(QStringLiteral("NPNT/") + name);
}

// Pieces of a transfer as (count, offset).
using Chunks = QList<QPair<int, int>>;

} // namespace

class TestZorvCommanderReplies : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void droneId_data();
    void droneId();
    void keyPresence();
    void onConnectSteps();
    void logDownload_data();
    void logDownload();
    void repeatedAndOutOfOrderChunks();
    void repeatedChunkOfOneChunkLog();
    void unansweredChunk();
    void endOfLogOrStatus_data();
    void endOfLogOrStatus();
    void unusableTestIdStoresNothing();
    void storedLogSignature_data();
    void storedLogSignature();
    void unsignableLogKept_data();
    void unsignableLogKept();
    void logFileSignature_data();
    void logFileSignature();
    void publicKey_data();
    void publicKey();
    // Must stay last: Qt Test runs the slots in the order declared here, and this one leaves the
    // commander without its connect steps, which onConnectSteps expects to see.
    void keyPollEndsConnectSteps();

private:
    // Answers every flight-log request with the chunk it asks for, out of `log`; a request for
    // which `answer` returns false is left unanswered.
    int serveLog(const QByteArray &log, std::function<bool(qint64 index, int asked)> answer = {});
    // Waits for a marker command from the station: every frame the station sent before it has
    // arrived.
    bool barrier();
    void sendLogChunk(const QByteArray &log, qint64 index);

    // One vehicle and one connection serve all tests; onConnectSteps and keyPollEndsConnectSteps
    // close the link and open it again themselves.
    FakeVehicle m_vehicle;
    // Ids of the handlers added during the current test, which cleanup removes. A handler left out
    // of this list would go on answering in the tests that follow.
    QList<int> m_handlers;
};

void TestZorvCommanderReplies::initTestCase()
{
    // This setup and the test id provider come before the link is opened, so both are in place
    // when the connect steps run.
    MainWindowGlobalContext::getInstance()->setNPNTFlagStatus(1);
    commander()->setTestIdProvider([] { return kTestId; });
    m_vehicle.setParamAutoReply(false);
    QVERIFY2(openTcpLink(MySerialPort::getInstance(), m_vehicle).isEmpty(), "link to the fake vehicle");
    // The steps of the connect go out first.
    QVERIFY(m_vehicle.waitForFrame([](const FakeVehicle::Frame &f) { return isCommand(f, 14); }) >= 0);
}

void TestZorvCommanderReplies::init()
{
    // Set again before each test and each data row, because keyPollEndsConnectSteps uses a smaller
    // scale. The fixed waits of 300 ms in the tests count on this value: they span three resend
    // intervals of 100 ms.
    commander()->setTimeScale(0.05); // 2000 ms becomes 100 ms
    m_vehicle.clearFrames();
}

// Runs after a failed check too. Several handlers hold references to locals of the test function
// that has just returned, so they must be removed before another frame is handled.
void TestZorvCommanderReplies::cleanup()
{
    for (int id : m_handlers)
        m_vehicle.removeHandler(id);
    m_handlers.clear();
    removeStoredLogs();
}

bool TestZorvCommanderReplies::barrier()
{
    // Taken before the request is sent, so an earlier command 4 among the recorded frames cannot
    // pass for the marker. The link keeps frames in order, so once this marker is seen, whatever
    // was sent before it is recorded and can be counted.
    const int from = m_vehicle.frameCount();
    commander()->requestIsPublicKeyPresent();
    return m_vehicle.waitForFrame([](const FakeVehicle::Frame &f) { return isCommand(f, 4); }, 5000, from) >= 0;
}

void TestZorvCommanderReplies::sendLogChunk(const QByteArray &log, qint64 index)
{
    // mid cuts the last piece short and gives an empty one past the end. For a 250-byte log, index
    // 2 starts at offset 200 and carries 50 bytes, so the reply holds total 250, count 50 and
    // index 2. An empty log gives one reply with all three at 0.
    const QByteArray piece = log.mid(int(index * 100), 100);
    m_vehicle.send(MAVLINK_MSG_ID_NPNT_COMMAND_TRANSFER,
                   reply(10, 1, uint64_t(log.size()), uint64_t(piece.size()), uint64_t(index), piece));
}

int TestZorvCommanderReplies::serveLog(const QByteArray &log, std::function<bool(qint64, int)> answer)
{
    // Counts the requests for each index. The handler is a const lambda, so the table sits behind
    // a shared pointer that the handler keeps alive after serveLog returns.
    auto asked = std::make_shared<QHash<qint64, int>>();
    const int id = m_vehicle.addHandler(MAVLINK_MSG_ID_NPNT_COMMAND_TRANSFER, [this, log, answer, asked](const FakeVehicle::Frame &f) {
        const auto c = commandOf(f);
        // Only flight-log requests are taken here. Signature requests are subcommand 2 of the same
        // command, and command 8 is left to the handlers that some tests add beside this one.
        if (c.command != 10 || c.subcommand != 0)
            return false;
        const qint64 index = qint64(c.param3);
        // The count includes the present request, so the first request for an index passes 1 to
        // answer.
        const int n = ++(*asked)[index];
        // answer runs before the chunk goes out, so it can send frames of its own ahead of the
        // regular reply; the tests for repeated chunks depend on that.
        if (!answer || answer(index, n))
            sendLogChunk(log, index);
        return true;
    });
    m_handlers.append(id);
    return id;
}

// ---------------------------------------------------------------- single replies

void TestZorvCommanderReplies::droneId_data()
{
    // The data field holds 100 bytes, so an id of 100 characters leaves no room for a terminator
    // and must end at the field's edge. The row with bytes after the terminator passes its length
    // 5, since the constructor would otherwise stop at the zero byte. The utf-8 id is 6 characters
    // in 7 bytes, so reading it byte by byte would give one character too many.
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("id");
    QTest::newRow("plain") << QByteArray("DRONE-7") << "DRONE-7";
    QTest::newRow("bytes after the terminator") << QByteArray("AB\0CD", 5) << "AB";
    QTest::newRow("all 100 bytes, no terminator") << QByteArray(100, 'z') << QString(100, QLatin1Char('z'));
    QTest::newRow("utf-8") << QString::fromUtf8("Dr\u00f6hne").toUtf8() << QString::fromUtf8("Dr\u00f6hne");
}

// The registry check sees the id before the signal's receivers run.
void TestZorvCommanderReplies::droneId()
{
    QFETCH(QByteArray, data);
    QFETCH(QString, id);
    QStringList checked;
    // Starts at -1 so that a check that never ran cannot pass as one that ran with no signals
    // emitted.
    int signalsBeforeCheck = -1;
    QSignalSpy received(commander(), &ZORV_COMMANDER::droneIdReceived);
    // The check reads the spy's count at the moment it is called: 0 means the signal had not been
    // emitted yet.
    commander()->setDroneIdCheck([&](const QString &d) {
        checked.append(d);
        signalsBeforeCheck = received.count();
    });
    m_vehicle.send(MAVLINK_MSG_ID_NPNT_COMMAND_TRANSFER, reply(0, 0, 0, 0, 0, data));
    QVERIFY(received.wait(5000));
    // Removed before the comparisons, because a failing one returns at once and the check refers
    // to locals of this function.
    commander()->setDroneIdCheck({});
    QCOMPARE(received.first().first().toString(), id);
    QCOMPARE(NPNT_Data_helper::getInstance()->getDroneIdProperty(), id);
    QCOMPARE(checked, QStringList{id});
    QCOMPARE(signalsBeforeCheck, 0);
}

// A reply with the byte 1 must give the text "1", and a reply without data must give "0". Both go
// out back to back, so the signals must also keep the order of the replies.
void TestZorvCommanderReplies::keyPresence()
{
    QSignalSpy present(commander(), &ZORV_COMMANDER::isPubKepresentReceived);
    m_vehicle.send(MAVLINK_MSG_ID_NPNT_COMMAND_TRANSFER, reply(4, 0, 0, 0, 0, QByteArray("\x01", 1)));
    m_vehicle.send(MAVLINK_MSG_ID_NPNT_COMMAND_TRANSFER, reply(4, 0, 0, 0, 0));
    QTRY_COMPARE(present.count(), 2);
    QCOMPARE(present.at(0).at(0).toString(), QString("1"));
    QCOMPARE(present.at(1).at(0).toString(), QString("0"));
}

// Each open of the link asks for the drone id and the firmware checksums, which read "NA" until
// the vehicle's reply.
void TestZorvCommanderReplies::onConnectSteps()
{
    MySerialPort *link = MySerialPort::getInstance();
    // Values other than "NA", so the later comparison proves that opening the link reset them.
    link->setFirmwareCodeChecksum(QStringLiteral("old"));
    link->setFirmwareDataChecksum(QStringLiteral("old"));
    link->closeSerialPort(0);
    // The vehicle must have seen the old connection end before its frames are cleared; otherwise a
    // late frame from it could be counted among the new connect steps.
    QTRY_VERIFY(!m_vehicle.hasTcpClient());
    m_vehicle.clearFrames();
    QVERIFY2(openTcpLink(link, m_vehicle).isEmpty(), "link reopened");
    // Read before the test sends any checksum reply, so only the reset can have produced "NA".
    QCOMPARE(link->getFirmwareCodeChecksum(), QString("NA"));
    QCOMPARE(link->getFirmwareDataChecksum(), QString("NA"));
    const int checksums = m_vehicle.waitForFrame([](const FakeVehicle::Frame &f) { return isCommand(f, 14); });
    QVERIFY(checksums >= 0);
    const auto rq = commandOf(m_vehicle.frame(checksums));
    QCOMPARE(int(rq.subcommand), 2);
    QCOMPARE(rq.param2, uint64_t(64));
    QCOMPARE(rq.param3, uint64_t(2));
    const int droneId = m_vehicle.waitForFrame([](const FakeVehicle::Frame &f) { return isCommand(f, 0); });
    // Frame positions give the order of sending: the drone id is asked for first. That is why
    // initTestCase can wait for command 14 alone and know that the drone id request has gone out
    // as well.
    QVERIFY(droneId >= 0 && droneId < checksums);
    QCOMPARE(commandsOf(m_vehicle, 0).size(), 1);

    // The first two bytes, 0 and 31, must read "001f", which fails if a leading zero is dropped or
    // upper case is used. The code checksum is bytes 0 to 31 as 64 hex digits and the data
    // checksum is bytes 32 to 63; the remaining 36 bytes must not appear in either.
    QByteArray data(100, '\0');
    for (int i = 0; i < 100; ++i)
        data[i] = char(i == 0 ? 0 : i == 1 ? 31 : (i * 7) & 0xFF);
    m_vehicle.send(MAVLINK_MSG_ID_NPNT_COMMAND_TRANSFER, reply(14, 0, 0, 0, 0, data));
    QTRY_VERIFY(link->getFirmwareCodeChecksum() != QLatin1String("NA"));
    const QString hex = QString::fromLatin1(data.toHex());
    QVERIFY(link->getFirmwareCodeChecksum().startsWith(QLatin1String("001f")));
    QCOMPARE(link->getFirmwareCodeChecksum(), hex.mid(0, 64));
    QCOMPARE(link->getFirmwareDataChecksum(), hex.mid(64, 64));
}

// ---------------------------------------------------------------- flight-log download

void TestZorvCommanderReplies::logDownload_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("chunks");
    // A leading 0, then for each chunk its start offset as a share of the total, rounded down,
    // then 100 at the end. For 301 bytes the chunks start at 0, 100, 200 and 300, which gives 0,
    // 33, 66 and 99. The sizes around 300 check that a full last chunk causes no extra request and
    // that one byte more does.
    QTest::addColumn<QList<int>>("progress");
    QTest::newRow("250 bytes") << 250 << 3 << QList<int>{0, 0, 40, 80, 100};
    QTest::newRow("300 bytes") << 300 << 3 << QList<int>{0, 0, 33, 66, 100};
    QTest::newRow("301 bytes") << 301 << 4 << QList<int>{0, 0, 33, 66, 99, 100};
    QTest::newRow("100 bytes") << 100 << 1 << QList<int>{0, 0, 100};
    QTest::newRow("37 bytes") << 37 << 1 << QList<int>{0, 0, 100};
    // A total of 0 gives no share; the chunk completes the log.
    QTest::newRow("empty") << 0 << 1 << QList<int>{0, 100};
}

void TestZorvCommanderReplies::logDownload()
{
    QFETCH(int, size);
    QFETCH(int, chunks);
    QFETCH(QList<int>, progress);
    const QByteArray log = logBytes(size);
    serveLog(log);
    QSignalSpy percent(commander(), &ZORV_COMMANDER::logFileDownloadProgressChanged);
    commander()->requestLogFileByName(kTestId, 1);
    // Command 8 goes out once the log is complete. The barrier that follows lets a surplus request
    // or a second command 8 arrive before the counts are checked.
    const int done = m_vehicle.waitForFrame([](const FakeVehicle::Frame &f) { return isCommand(f, 8); });
    QVERIFY(done >= 0);
    QVERIFY(barrier());

    // The first request names the log; the later ones ask for a chunk by index with the total.
    const QList<FakeVehicle::Frame> requests = commandsOf(m_vehicle, 10, 0);
    QCOMPARE(requests.size(), chunks);
    for (int i = 0; i < requests.size(); ++i) {
        const auto rq = commandOf(requests.at(i));
        QCOMPARE(int(rq.flag), 1);
        QCOMPARE(rq.param3, uint64_t(i));
        // The station learns the size from the first reply, so request 0 carries a total of 0 and
        // the later ones carry the real size.
        QCOMPARE(rq.param1, uint64_t(i == 0 ? 0 : size));
        const QByteArray data(reinterpret_cast<const char *>(rq.data), 100);
        // The name fills the start of the field in the first request and the rest must be zero;
        // the later requests carry no name at all.
        QCOMPARE(data, i == 0 ? kTestId.toLatin1() + QByteArray(100 - kTestId.size(), '\0') : QByteArray(100, '\0'));
    }
    QCOMPARE(commandsOf(m_vehicle, 8).size(), 1);
    const auto doneCommand = commandOf(m_vehicle.frame(done));
    QCOMPARE(int(doneCommand.flag), 1);
    // Carries the index of the last chunk: 2 for 250 bytes in three chunks, and 0 for an empty
    // log.
    QCOMPARE(doneCommand.param3, uint64_t(chunks - 1));

    QCOMPARE(intList(percent), progress);
    QCOMPARE(commander()->logFileDownloadProgress(), 100);
    QVERIFY(!commander()->logDownloadRunning());
    const QStringList stored = storedLogs();
    // Checked before the content, since in the empty row a missing file would read the same as the
    // stored empty one.
    QCOMPARE(stored.size(), 1);
    QVERIFY(QRegularExpression(QStringLiteral("^TEST-42_\\d\\d_\\d\\d_\\d{4}_\\d\\d_\\d\\d_\\d\\d\\.json$"))
                .match(stored.first()).hasMatch());
    QCOMPARE(NpntFileStore::getInstance()->getRawLogPath(), QStringLiteral("NPNT/") + stored.first());
    QCOMPARE(readAll(QStringLiteral("NPNT/") + stored.first()), log);
}

// A chunk other than the one asked for, and a chunk again once taken, change nothing.
void TestZorvCommanderReplies::repeatedAndOutOfOrderChunks()
{
    // Seven chunks. The request for index 2 is answered with chunks 4, 1 and 2, and the request
    // for index 6 with chunks 5 and 6.
    const QByteArray log = logBytes(700);
    serveLog(log, [&](qint64 index, int) {
        if (index == 2) {
            sendLogChunk(log, 4); // early
            sendLogChunk(log, 1); // already taken
        }
        if (index == 6)
            sendLogChunk(log, 5); // repeated after it was taken
        return true;
    });
    commander()->requestLogFileByName(kTestId, 1);
    QVERIFY(m_vehicle.waitForFrame([](const FakeVehicle::Frame &f) { return isCommand(f, 8); }) >= 0);
    QVERIFY(barrier());
    QList<uint64_t> asked;
    for (const FakeVehicle::Frame &f : commandsOf(m_vehicle, 10, 0))
        asked.append(commandOf(f).param3);
    // Index 4 is still asked for in its turn, so the early copy was dropped and not kept for
    // later. Each index occurs once, so a stray chunk does not set off a request either.
    QCOMPARE(asked, (QList<uint64_t>{0, 1, 2, 3, 4, 5, 6}));
    QCOMPARE(commandsOf(m_vehicle, 8).size(), 1);
    QCOMPARE(storedLogs().size(), 1);
    QCOMPARE(readAll(QStringLiteral("NPNT/") + storedLogs().first()), log);
}

// Chunk 0 of a one-chunk log again is a new log: stored again, command 8 again.
void TestZorvCommanderReplies::repeatedChunkOfOneChunkLog()
{
    const QByteArray log = logBytes(60);
    // The callback sends chunk 0 and serveLog then sends it again, so a single request gets two
    // replies.
    serveLog(log, [&](qint64, int) {
        sendLogChunk(log, 0);
        return true;
    });
    commander()->requestLogFileByName(kTestId, 1);
    QVERIFY(m_vehicle.waitForFrames([](const FakeVehicle::Frame &f) { return isCommand(f, 8); }, 2));
    QVERIFY(barrier());
    // Two completions from one request: the second copy arrives after the download has ended and
    // is handled as a complete log of its own.
    QCOMPARE(commandsOf(m_vehicle, 8).size(), 2);
    QCOMPARE(commandsOf(m_vehicle, 10, 0).size(), 1);
    QCOMPARE(readAll(NpntFileStore::getInstance()->getRawLogPath()), log);
}

// Each unanswered chunk is asked for ten more times; a taken chunk gives the next one ten again.
void TestZorvCommanderReplies::unansweredChunk()
{
    const QByteArray log = logBytes(450);
    // Chunk 0 is answered at its fourth request, after three resends; chunk 1 gets no answer.
    serveLog(log, [](qint64 index, int asked) { return index == 0 && asked == 4; });
    commander()->requestLogFileByName(kTestId, 1);
    QVERIFY(m_vehicle.waitForFrames([](const FakeVehicle::Frame &f) { return isCommand(f, 10, 0); }, 4 + 11, 15000));
    QTRY_VERIFY_WITH_TIMEOUT(!commander()->logDownloadRunning(), 5000);
    // Three more intervals of silence, then the barrier: no twelfth request for chunk 1.
    QVERIFY(m_vehicle.waitForFrame([](const FakeVehicle::Frame &) { return false; }, 300) < 0);
    QVERIFY(barrier());
    QList<uint64_t> asked;
    for (const FakeVehicle::Frame &f : commandsOf(m_vehicle, 10, 0)) {
        const auto rq = commandOf(f);
        asked.append(rq.param3);
        QCOMPARE(rq.param1, uint64_t(rq.param3 == 0 ? 0 : 450));
    }
    // Chunk 0 takes 1 + 3 requests and chunk 1 takes 1 + 10, 15 in all. If the three resends of
    // chunk 0 counted against chunk 1, it would be asked for only 8 times.
    QCOMPARE(asked.count(0), 4);
    QCOMPARE(asked.count(1), 11);
    QCOMPARE(asked.size(), 15);
    // Giving up must not look like a finished log: no command 8 is sent and the chunk already
    // received is not stored.
    QVERIFY(commandsOf(m_vehicle, 8).isEmpty());
    QVERIFY(storedLogs().isEmpty());
    QCOMPARE(commander()->logFileDownloadProgress(), 0);
}

void TestZorvCommanderReplies::endOfLogOrStatus_data()
{
    QTest::addColumn<QByteArray>("text");
    // The marker is found anywhere in the text, but only in this exact case. Any other text is a
    // status message, which ends the download without a stored log.
    QTest::addColumn<bool>("ends");
    QTest::newRow("end marker") << QByteArray("File end here") << true;
    QTest::newRow("end marker inside a text") << QByteArray("-- File end here --") << true;
    QTest::newRow("status") << QByteArray("Log file not found") << false;
    QTest::newRow("marker in other case") << QByteArray("file end here") << false;
}

// After chunk 0 of a longer log the vehicle sends a text in place of chunk 1.
void TestZorvCommanderReplies::endOfLogOrStatus()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, ends);
    const QByteArray log = logBytes(500);
    // Chunk 0 is served normally. For chunk 1 the text goes out as subcommand 4, and returning
    // false keeps serveLog from sending the chunk after it.
    serveLog(log, [this, text](qint64 index, int) {
        if (index == 0)
            return true;
        m_vehicle.send(MAVLINK_MSG_ID_NPNT_COMMAND_TRANSFER, reply(10, 4, 0, 0, 0, text));
        return false;
    });
    QSignalSpy status(commander(), &ZORV_COMMANDER::paUploadStatus);
    commander()->requestLogFileByName(kTestId, 1);
    QTRY_VERIFY(!commander()->logDownloadRunning());
    QVERIFY(m_vehicle.waitForFrame([](const FakeVehicle::Frame &) { return false; }, 300) < 0);
    QVERIFY(barrier());
    // Chunk 0 and the request for chunk 1; no resend after the text.
    QCOMPARE(commandsOf(m_vehicle, 10, 0).size(), 2);
    if (ends) {
        QCOMPARE(commandsOf(m_vehicle, 8).size(), 1);
        // The index here is 1, the chunk that was being asked for when the text came, although
        // only chunk 0 was received. The stored file holds just those 100 bytes of the 500.
        QCOMPARE(commandOf(commandsOf(m_vehicle, 8).first()).param3, uint64_t(1));
        QCOMPARE(readAll(QStringLiteral("NPNT/") + storedLogs().value(0)), log.left(100));
        QCOMPARE(commander()->logFileDownloadProgress(), 100);
        QCOMPARE(status.count(), 0);
    } else {
        QVERIFY(commandsOf(m_vehicle, 8).isEmpty());
        QVERIFY(storedLogs().isEmpty());
        // The text reaches the user unchanged and once; in the end-marker case it is not reported
        // at all.
        QCOMPARE(status.count(), 1);
        QCOMPARE(status.first().first().toString(), QString::fromLatin1(text));
    }
}

// The test id names the stored file; one that is not a plain name stores nothing.
void TestZorvCommanderReplies::unusableTestIdStoresNothing()
{
    // Joined to the NPNT folder, this id would lead one level up into the working directory, which
    // is why the test looks for "escape" there. The requested name "x" is a plain one, so the
    // refusal can only come from the provider's id.
    commander()->setTestIdProvider([] { return QStringLiteral("../escape"); });
    serveLog(logBytes(80));
    QSignalSpy status(commander(), &ZORV_COMMANDER::paUploadStatus);
    commander()->requestLogFileByName(QStringLiteral("x"), 1);
    QVERIFY(status.wait(5000));
    // Put back before the comparisons, since a failing one returns at once and would leave the bad
    // id to the tests that follow.
    commander()->setTestIdProvider([] { return kTestId; });
    QVERIFY(barrier());
    QCOMPARE(status.first().first().toString(), QString("Flight log could not be saved"));
    QVERIFY(commandsOf(m_vehicle, 8).isEmpty());
    QVERIFY(!QFileInfo::exists(QStringLiteral("escape")));
    QVERIFY(QDir().entryList({QStringLiteral("escape*")}).isEmpty());
}

// ---------------------------------------------------------------- signature of the stored log

void TestZorvCommanderReplies::storedLogSignature_data()
{
    // Chunks as (count, offset); the total is 128.
    QTest::addColumn<Chunks>("chunks");
    QTest::addColumn<QByteArray>("log");
    QTest::addColumn<QJsonObject>("kept");
    // The object is 26 bytes as compact JSON, so the log arrives in a single chunk and command 8
    // follows at once.
    const QJsonObject entries{{"entries", 3}, {"drone", "D1"}};
    const QByteArray json = QJsonDocument(entries).toJson(QJsonDocument::Compact);
    QTest::newRow("two chunks") << Chunks{{100, 0}, {28, 100}} << json << entries;
    // Appending the repeated chunk without looking at its offset would give 228 bytes in place of
    // 128. In the next row the chunk at offset 100 comes before there is anything to join it to,
    // and it is sent again once the first part is in.
    QTest::newRow("first chunk repeated") << Chunks{{100, 0}, {100, 0}, {28, 100}} << json << entries;
    QTest::newRow("second chunk early") << Chunks{{28, 100}, {100, 0}, {28, 100}} << json << entries;
}

void TestZorvCommanderReplies::storedLogSignature()
{
    QFETCH(Chunks, chunks);
    QFETCH(QByteArray, log);
    QFETCH(QJsonObject, kept);
    const QByteArray signature = logBytes(128);
    serveLog(log);
    // The vehicle signs only after command 8, so the file is already stored when the signature
    // arrives. Each reply carries count, total and offset, in that order.
    const int id = m_vehicle.addHandler(MAVLINK_MSG_ID_NPNT_COMMAND_TRANSFER, [&](const FakeVehicle::Frame &f) {
        if (!isCommand(f, 8))
            return false;
        for (const auto &c : chunks)
            m_vehicle.send(MAVLINK_MSG_ID_NPNT_COMMAND_TRANSFER,
                           reply(25, 0, uint64_t(c.first), 128, uint64_t(c.second), signature.mid(c.second, c.first)));
        return true;
    });
    m_handlers.append(id);
    QSignalSpy downloaded(commander(), &ZORV_COMMANDER::logFileDownloaded);
    commander()->requestLogFileByName(kTestId, 1);
    QVERIFY(downloaded.wait(5000));
    QVERIFY(barrier());
    QCOMPARE(downloaded.count(), 1);
    const QString path = downloaded.first().first().toString();
    // The signature is added to the stored file itself; the signal gives the same path as the raw
    // log.
    QCOMPARE(path, NpntFileStore::getInstance()->getRawLogPath());
    const QJsonObject stored = QJsonDocument::fromJson(readAll(path)).object();
    // Compared as objects, so the layout and key order of the rewritten file do not matter. The
    // original entries must survive next to the signature, which is kept as base64 because its raw
    // bytes are not text.
    QJsonObject expected = kept;
    expected.insert(QStringLiteral("signature"), QString::fromLatin1(signature.toBase64()));
    QCOMPARE(stored, expected);
}

void TestZorvCommanderReplies::unsignableLogKept_data()
{
    // Three ways to have no JSON object: plain text, valid JSON whose top level is an array and so
    // has no keys, and an object that breaks off.
    QTest::addColumn<QByteArray>("log");
    QTest::newRow("not json") << QByteArray("GPS,1,2\nATT,3,4\n");
    QTest::newRow("json array") << QByteArray("[1,2,3]");
    QTest::newRow("json cut short") << QByteArray("{\"entries\": 3, \"dro");
}

// A stored log that cannot take the signature stays byte for byte as the vehicle sent it, the
// failure is reported, and nothing goes on to the upload.
void TestZorvCommanderReplies::unsignableLogKept()
{
    QFETCH(QByteArray, log);
    const QByteArray signature = logBytes(40);
    serveLog(log);
    m_handlers.append(m_vehicle.addHandler(MAVLINK_MSG_ID_NPNT_COMMAND_TRANSFER, [&](const FakeVehicle::Frame &f) {
        if (!isCommand(f, 8))
            return false;
        // The whole signature in one chunk, 40 of 40 bytes at offset 0, so the signature itself is
        // complete and only the log can be the reason for the failure.
        m_vehicle.send(MAVLINK_MSG_ID_NPNT_COMMAND_TRANSFER, reply(25, 0, 40, 40, 0, signature));
        return true;
    }));
    QSignalSpy downloaded(commander(), &ZORV_COMMANDER::logFileDownloaded);
    QSignalSpy status(commander(), &ZORV_COMMANDER::paUploadStatus);
    commander()->requestLogFileByName(kTestId, 1);
    // The report is emitted where the signed log would have been.
    QVERIFY(status.wait(5000));
    QCOMPARE(status.count(), 1);
    QCOMPARE(status.first().first().toString(),
             QString("Flight log could not be signed: the stored log is not a JSON object"));
    // logFileDownloaded hands the signed log on, so it must not be emitted here, while the
    // unsigned file stays on disk.
    QCOMPARE(downloaded.count(), 0);
    QCOMPARE(storedLogs().size(), 1);
    QCOMPARE(readAll(NpntFileStore::getInstance()->getRawLogPath()), log);
}

// ---------------------------------------------------------------- signature of an on-board log

void TestZorvCommanderReplies::logFileSignature_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("fails");
    QTest::addColumn<bool>("repeat");
    // The station asks for one index more than there are pieces: 250 characters come as 100, 100
    // and 50, and request 3 gets an empty piece. A refusal is told by its all-zero reply and stops
    // after the first request.
    QTest::addColumn<QList<int>>("asked");
    QTest::newRow("250 characters") << 250 << false << false << QList<int>{0, 1, 2, 3};
    QTest::newRow("80 characters") << 80 << false << false << QList<int>{0, 1};
    QTest::newRow("replies repeated") << 250 << false << true << QList<int>{0, 1, 2, 3};
    QTest::newRow("vehicle cannot sign") << 0 << true << false << QList<int>{0};
}

void TestZorvCommanderReplies::logFileSignature()
{
    QFETCH(int, length);
    QFETCH(bool, fails);
    QFETCH(bool, repeat);
    QFETCH(QList<int>, asked);
    QByteArray text;
    for (int i = 0; i < length; ++i)
        text.append(char('a' + i % 26));
    QList<int> requested;
    QList<int> fileIds;
    // Records each request and answers it from the text. With repeat set the same reply goes out
    // twice, and the second copy must neither add its characters again nor cause another request.
    const int id = m_vehicle.addHandler(MAVLINK_MSG_ID_NPNT_COMMAND_TRANSFER, [&](const FakeVehicle::Frame &f) {
        if (!isCommand(f, 10, 2))
            return false;
        const auto rq = commandOf(f);
        const int index = int(rq.param3);
        requested.append(index);
        // The file id travels in the first two data bytes, low byte first. The id 513 is 2 * 256 +
        // 1, so its bytes differ and a swapped order would read as 258.
        fileIds.append(int(rq.data[0]) | (int(rq.data[1]) << 8));
        const QByteArray piece = text.mid(index * 100, 100);
        const auto r = fails ? reply(10, 2, 0, 0, 0)
                             : reply(10, 2, uint64_t(piece.size()), uint64_t(length), uint64_t(index), piece);
        m_vehicle.send(MAVLINK_MSG_ID_NPNT_COMMAND_TRANSFER, r);
        if (repeat)
            m_vehicle.send(MAVLINK_MSG_ID_NPNT_COMMAND_TRANSFER, r);
        return true;
    });
    m_handlers.append(id);
    QSignalSpy signature(commander(), &ZORV_COMMANDER::sinatureReceived);
    commander()->requestLogFile(513, 0); // as the log page asks
    QVERIFY(signature.wait(5000));
    QVERIFY(barrier());
    QCOMPARE(signature.count(), 1);
    QCOMPARE(requested, asked);
    QCOMPARE(fileIds.size(), asked.size());
    // The id must be in every request, not just in the first.
    QCOMPARE(fileIds.count(513), fileIds.size());
    if (fails) {
        QCOMPARE(signature.first().at(0).toString(), QString("Failed to calculate signature"));
        // With the failure text the signal gives -1 in place of the file id.
        QCOMPARE(signature.first().at(1).toInt(), -1);
    } else {
        QCOMPARE(signature.first().at(0).toString(), QString::fromLatin1(text));
        QCOMPARE(signature.first().at(1).toInt(), 513);
    }
}

// ---------------------------------------------------------------- public key

void TestZorvCommanderReplies::publicKey_data()
{
    // A key comes in pieces of 250 bytes, so 451 bytes are 250 + 201. Four pieces are the largest
    // key accepted here: index 4 of the 1200-byte key is refused although the text does reach that
    // far.
    QTest::addColumn<int>("length");
    QTest::addColumn<QList<int>>("sent");
    QTest::addColumn<bool>("complete");
    QTest::newRow("451 bytes in two chunks") << 451 << QList<int>{0, 1} << true;
    QTest::newRow("250 bytes in one chunk") << 250 << QList<int>{0} << true;
    QTest::newRow("1000 bytes in four chunks") << 1000 << QList<int>{0, 1, 2, 3} << true;
    QTest::newRow("first chunk missing") << 451 << QList<int>{1} << false;
    QTest::newRow("fifth chunk") << 1200 << QList<int>{4} << false;
}

// A missing or refused chunk leaves the key unfinished; the key that follows is the one taken.
void TestZorvCommanderReplies::publicKey()
{
    QFETCH(int, length);
    QFETCH(QList<int>, sent);
    QFETCH(bool, complete);
    const QString keyPath = NpntFileStore::getInstance()->getDronePublicKeyPath();
    // Removed first, so that the content read at the end can only come from this row.
    QFile::remove(keyPath);
    QByteArray key;
    for (int i = 0; i < length; ++i)
        key.append(char('A' + i % 23));
    const QByteArray marker("-----BEGIN PUBLIC KEY-----\nmarker\n-----END PUBLIC KEY-----\n");
    // The struct is zeroed first, so the bytes behind a short last piece are 0. total is the
    // length of the whole key, not of the piece, and index counts pieces of 250 bytes.
    auto sendChunk = [this](const QByteArray &text, int index) {
        mavlink_npnt_key_transfer_t k;
        std::memset(&k, 0, sizeof k);
        k.type = 0;
        k.index = uint8_t(index);
        k.total = uint16_t(text.size());
        const QByteArray piece = text.mid(index * 250, 250);
        std::memcpy(k.data, piece.constData(), size_t(piece.size()));
        m_vehicle.send(MAVLINK_MSG_ID_NPNT_KEY_TRANSFER, k);
    };
    QSignalSpy received(commander(), &ZORV_COMMANDER::publicKeyReceived);
    for (int index : sent)
        sendChunk(key, index);
    // The marker is a complete key in one chunk. Once it has been received, the chunks before it
    // have been handled, so a row that expects no key needs no timeout to prove it.
    sendChunk(marker, 0);
    QTRY_VERIFY(received.count() >= (complete ? 2 : 1));
    QVERIFY(barrier());
    const QByteArray expected = complete ? key : marker;
    // A complete key gives two signals, its own and the marker's; otherwise the marker's is the
    // only one. Leftover chunks of an unfinished key must not turn up in the marker's text.
    QCOMPARE(received.count(), complete ? 2 : 1);
    QCOMPARE(received.first().first().toString(), QString::fromLatin1(expected));
    // The marker in both cases, since a later key replaces the stored one.
    QCOMPARE(readAll(keyPath), marker);
}

// The poll asks for the key until it is complete; starting it ends the steps of the connect.
void TestZorvCommanderReplies::keyPollEndsConnectSteps()
{
    commander()->setTimeScale(0.01); // 10000 ms becomes 100 ms
    QSignalSpy reconnect(commander(), &ZORV_COMMANDER::reConnectAfterKeyGenaration);
    commander()->sendKeyGenerationCommand();
    QCOMPARE(commander()->keyPollInterval(), 250);
    commander()->getGeneratedKeyLoop(QString());
    QCOMPARE(commander()->keyPollInterval(), 100);
    // Starting the key generation and starting the poll each ask for a reconnect.
    QCOMPARE(reconnect.count(), 2);
    QVERIFY(m_vehicle.waitForFrames([](const FakeVehicle::Frame &f) { return isCommand(f, 2); }, 3));

    // One request per interval however often the poll was started.
    m_vehicle.clearFrames();
    QVERIFY(m_vehicle.waitForFrame([](const FakeVehicle::Frame &) { return false; }, 550) < 0);
    // At 100 ms per interval, 550 ms hold about five requests. The lower bound allows for a slow
    // machine; two polls running side by side would send about ten and exceed the upper one.
    QVERIFY(commandsOf(m_vehicle, 2).size() >= 3);
    QVERIFY(commandsOf(m_vehicle, 2).size() <= 6);

    // A complete key of three bytes: index is 0 and total equals the bytes given, so this one
    // frame finishes the key and must stop the poll.
    mavlink_npnt_key_transfer_t k;
    std::memset(&k, 0, sizeof k);
    k.total = 3;
    std::memcpy(k.data, "KEY", 3);
    m_vehicle.send(MAVLINK_MSG_ID_NPNT_KEY_TRANSFER, k);
    QTRY_VERIFY(!commander()->keyPollRunning());
    QCOMPARE(readAll(NpntFileStore::getInstance()->getDronePublicKeyPath()), QByteArray("KEY"));

    // A later open of the link asks for nothing.
    MySerialPort *link = MySerialPort::getInstance();
    link->closeSerialPort(0);
    QTRY_VERIFY(!m_vehicle.hasTcpClient());
    m_vehicle.clearFrames();
    QVERIFY2(openTcpLink(link, m_vehicle).isEmpty(), "link reopened");
    QVERIFY(m_vehicle.waitForFrame([](const FakeVehicle::Frame &) { return false; }, 300) < 0);
    // The marker is command 4, which is none of the commands counted below, so it does not disturb
    // the checks. Commands 0 and 14 are the ones onConnectSteps saw after opening the link in the
    // same way.
    QVERIFY(barrier());
    QVERIFY(commandsOf(m_vehicle, 0).isEmpty());
    QVERIFY(commandsOf(m_vehicle, 14).isEmpty());
    QVERIFY(commandsOf(m_vehicle, 2).isEmpty());
}

// Runs the tests under a QCoreApplication, which supplies the event loop for sockets, timers and
// spies without needing a display. The .moc file is included below because the Q_OBJECT class is
// declared in this source file and not in a header.
QTEST_GUILESS_MAIN(TestZorvCommanderReplies)
#include "tst_zorvcommanderreplies.moc"
