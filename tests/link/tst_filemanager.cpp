// The MAVLink FTP client against the fake vehicle's FTP server over a TCP loopback link: listing,
// directory creation, upload, block and burst download with gap filling, NAK texts, lost and late
// replies, resends and time-outs, and the bounds on what the vehicle announces.

#include "fakeftpserver.h"
#include "linkfixture.h"
#include "fakevehicle.h"
#include "link/filemanager.h"
#include "link/myserialport.h"
#include "spywait.h"
#include "testfiles.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QScopeGuard>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <malloc.h>
#include <memory>

using Packet = FakeFtpServer::Packet;
using Ftp = FakeFtpServer;

namespace {

// A download is saved under the last part of this path, log.bin, in the folder given. init removes
// that local file before each test, so its absence after a failed download means something.
const QString kLogPath = QStringLiteral("APM/LOGS/log.bin");

} // namespace

// One client singleton, one link and one fake vehicle serve all tests. A test sets faults on the
// server through a request hook, which can take over a request, or a reply filter, which can
// change or drop a reply. It then starts an operation, waits for a signal that ends it, and
// compares the signals with the requests the server recorded. init takes the faults back, so a
// test need not undo them for the next one.
class TestFileManager : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void listDirectory_data();
    void listDirectory();
    void listReplyWalk_data();
    void listReplyWalk();
    void listRefusedByVehicle();
    void endlessListingIsBounded_data();
    void endlessListingIsBounded();
    void requestPath_data();
    void requestPath();
    void makeDirectory();
    void busyRefusals();
    void upload500_data();
    void upload500();
    void uploadFailures_data();
    void uploadFailures();
    void nakTexts_data();
    void nakTexts();
    void uploadLocalFileErrors();
    void timeouts_data();
    void timeouts();
    void resendFollowsTheRoundTrip_data();
    void resendFollowsTheRoundTrip();
    void silentVehicleIsAskedLessOften();
    void download_data();
    void download();
    void downloadBounds_data();
    void downloadBounds();
    void downloadGapWindow_data();
    void downloadGapWindow();
    void downloadOpenRefused_data();
    void downloadOpenRefused();
    void downloadNameRefused_data();
    void downloadNameRefused();
    void downloadSaveFails();

private:
    void settle();
    void expectIdle();
    void upload(const QByteArray &content, const QString &name = QStringLiteral("N12E077.DAT"));

    // The link and the file manager are singletons, so the test holds plain pointers and does not
    // delete them.
    MySerialPort *m_link = nullptr;
    FileManager *m_fm = nullptr;
    FakeVehicle m_vehicle;
    Ftp *m_ftp = nullptr;
    QTemporaryDir m_dir;
    // Milliseconds that init waits before the next test. Tests with delayed replies set it to
    // twice their delay, so that answers still under way do not reach the next operation.
    int m_lastDelay = 0;
};

void TestFileManager::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_fm = FileManager::getInstance();
    // Nothing has uploaded yet.
    QCOMPARE(m_fm->getProgressBarValue(), 0.0001f);
    QVERIFY(!m_fm->isTerrainFileUploading());

    m_link = MySerialPort::getInstance();
    m_ftp = new Ftp(&m_vehicle, this);
    m_ftp->addDirectory(QStringLiteral("APM/TERRAIN"));
    // The vehicle's parameter, command and mission answers are switched off, so the link carries
    // little besides the file transfer traffic under test.
    m_vehicle.setParamAutoReply(false);
    m_vehicle.setCommandAutoReply(false);
    m_vehicle.setMissionAutoReply(false);
    // The helper returns a text that tells what failed, and an empty one on success.
    const QString failure = openTcpLink(m_link, m_vehicle);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    // Waits until a station heartbeat has reached the vehicle, which shows that the link carries
    // frames before the first test sends a request.
    QVERIFY(m_vehicle.waitForFrame([](const FakeVehicle::Frame &f) {
        return f.sysid == 255 && f.msgid == MAVLINK_MSG_ID_HEARTBEAT;
    }) >= 0);
}

// Every test starts with an idle client, a clean vehicle file system and no faults.
void TestFileManager::init()
{
    // The server has to answer again, without a hook, filter or loss, before settle below, since
    // settle waits for a reply.
    m_ftp->setAnswering(true);
    m_ftp->dropNextReplies(0);
    m_ftp->setDropEvery(0);
    m_ftp->setReplyFilter({});
    m_ftp->setReplyDelay(0);
    m_ftp->setRequestHook({});
    m_ftp->setOverwriteOnCreate(true);
    m_ftp->setBurstLength(50);
    m_ftp->setMaxSessions(4);
    m_ftp->setRepeatLastReply(true);
    // Late replies of the previous test must have arrived (and been dropped as old) first.
    FakeVehicle::processEventsFor(m_lastDelay);
    m_lastDelay = 0;
    settle();
    m_ftp->removeAll();
    m_ftp->addDirectory(QStringLiteral("APM/TERRAIN"));
    m_ftp->addDirectory(QStringLiteral("APM/LOGS"));
    // The records are cleared after settle, so the exchange it causes is not counted by tests that
    // expect an exact number of requests.
    m_ftp->clearRecords();
    m_vehicle.clearFrames();
    QFile::remove(m_dir.filePath(QStringLiteral("log.bin")));
}

// Cancelling makes the client send a request even when nothing is running, so a growing reply
// count shows that the vehicle has handled it. The further 20 ms let the reply travel back and
// free the client. It needs a server that answers.
void TestFileManager::settle()
{
    const int before = m_ftp->repliesSent();
    m_fm->cancelFileUploading();
    QTRY_VERIFY(m_ftp->repliesSent() > before);
    FakeVehicle::processEventsFor(20);
}

// The client accepts a new operation and finishes it cleanly.
void TestFileManager::expectIdle()
{
    // A client that is still busy would refuse the listing with an error, so one completion
    // without an error proves it free. The check sends a list request of its own and also reaches
    // completion spies the caller still has in place. A failed check leaves this helper and marks
    // the test as failed, but the caller goes on.
    QSignalSpy done(m_fm, &FileManager::listCommandComplete);
    QSignalSpy error(m_fm, &FileManager::commandError);
    m_fm->listDirectory(QString());
    QVERIFY(waitAnySpy({&done, &error}));
    QCOMPARE(spyTexts(error), QStringList());
    QCOMPARE(done.count(), 1);
}

// Writes the bytes to a local file and starts its upload without waiting for the end. The client
// puts the file into APM/TERRAIN under the same name, which is the path the tests look for on the
// vehicle.
void TestFileManager::upload(const QByteArray &content, const QString &name)
{
    const QString path = m_dir.filePath(name);
    QVERIFY(writeFileBytes(path, content));
    m_fm->uploadFile(path);
}

// ---------------------------------------------------------------- listing

void TestFileManager::listDirectory_data()
{
    // The two fault columns act on the server: one reply in dropEvery is lost, with 0 for none,
    // and each reply is held back by delay milliseconds. A delay of 120 ms is longer than the
    // fixed first wait of 100 ms, so the client asks again although nothing was lost.
    QTest::addColumn<int>("dropEvery");
    QTest::addColumn<int>("delay");
    QTest::newRow("clean") << 0 << 0;
    QTest::newRow("every second reply lost") << 2 << 0;
    QTest::newRow("replies later than the resend timer") << 0 << 120;
}

void TestFileManager::listDirectory()
{
    QFETCH(int, dropEvery);
    QFETCH(int, delay);

    // Raw entries carry a type letter, and files also a tab and their size, while the name list
    // holds bare names. File 3 is expected as "Ffile03.bin", a tab and 103 in the first list, and
    // as "file03.bin" in the second. Directories come before files.
    QStringList expectedEntries{QStringLiteral("DLOGS"), QStringLiteral("DTERRAIN")};
    QStringList expectedNames = expectedEntries;
    for (int i = 0; i < 20; ++i) {
        const QString name = QStringLiteral("file%1.bin").arg(i, 2, 10, QLatin1Char('0'));
        m_ftp->setFile(QStringLiteral("APM/") + name, QByteArray(100 + i, 'x'));
        expectedEntries << QStringLiteral("F%1\t%2").arg(name).arg(100 + i);
        expectedNames << name;
    }
    m_ftp->setDropEvery(dropEvery);
    m_ftp->setReplyDelay(delay);
    m_lastDelay = delay * 2;

    QSignalSpy entries(m_fm, &FileManager::listEntry);
    QSignalSpy done(m_fm, &FileManager::listCommandComplete);
    QSignalSpy error(m_fm, &FileManager::commandError);
    m_fm->listDirectory(QStringLiteral("APM"));
    QVERIFY(waitAnySpy({&done, &error}));
    // Goes on for twice the delay, so answers to resent requests also arrive. If the client took
    // one of them for a new reply, the counts below would be too high.
    FakeVehicle::processEventsFor(2 * delay);

    QCOMPARE(spyTexts(error), QStringList());
    QCOMPARE(done.count(), 1);
    QStringList got;
    for (const QList<QVariant> &args : entries)
        got << args.at(0).toString();
    QCOMPARE(got, expectedEntries);
    QCOMPARE(m_fm->getListEntries(), expectedNames);

    // The entry offset advances by the entries of each reply; a resend repeats its request exactly.
    const QList<Packet> lists = m_ftp->requestsOf(Ftp::ListDirectory);
    QList<uint32_t> offsets;
    // Remembers the sequence number of the first request for each offset. A later request for the
    // same offset must carry the same number, which is how a resend is told from a new request.
    QHash<uint32_t, uint16_t> seqOfOffset;
    for (const Packet &p : lists) {
        QCOMPARE(p.path(), QStringLiteral("APM"));
        QCOMPARE(p.session, uint8_t(0));
        if (!seqOfOffset.contains(p.offset)) {
            seqOfOffset.insert(p.offset, p.seq);
            offsets << p.offset;
        }
        QCOMPARE(p.seq, seqOfOffset.value(p.offset));
    }
    QCOMPARE(offsets.first(), 0u);
    // The last request asks for entry 22, after 2 directories and 20 files, and is the one
    // answered with the end of the list.
    QCOMPARE(offsets.last(), uint32_t(expectedEntries.size()));
    // A file entry takes 16 bytes with its terminator, so 20 files and the two directories need
    // 335 bytes. One reply holds 239, which gives at least two replies with entries and one that
    // ends the list.
    QVERIFY(offsets.size() >= 3); // more than one reply of entries, then the end of the list
    // Lost or late replies must have led to at least one repeated request. Without faults there is
    // exactly one request for each offset.
    if (dropEvery || delay)
        QVERIFY(lists.size() > offsets.size());
    else
        QCOMPARE(lists.size(), offsets.size());

    // The client's frames: station identity, MAVLink 2, a sequence counter of their own.
    const QList<FakeVehicle::Frame> frames = m_vehicle.framesOf(MAVLINK_MSG_ID_FILE_TRANSFER_PROTOCOL);
    QVERIFY(!frames.isEmpty());
    for (int i = 0; i < frames.size(); ++i) {
        QCOMPARE(frames.at(i).sysid, uint8_t(255));
        QCOMPARE(frames.at(i).compid, uint8_t(190));
        QCOMPARE(frames.at(i).version, 2);
        const auto rec = frames.at(i).decode<mavlink_file_transfer_protocol_t>();
        QCOMPARE(int(rec.target_system), 0);
        QCOMPARE(int(rec.target_component), 0);
        // The frame counter has 8 bits, and the cast lets 255 be followed by 0.
        if (i > 0)
            QCOMPARE(frames.at(i).seq, uint8_t(frames.at(i - 1).seq + 1));
    }
}

void TestFileManager::listReplyWalk_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<int>("sizeField");   // -1: the data's length
    QTest::addColumn<int>("replyOffset");
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("error");
    QTest::addColumn<int>("nextOffset");  // -1: no further list request

    const QString none;
    // The lengths are given because the data contains zero bytes, at which a plain string would
    // end. The entry S is not reported but takes a place in the vehicle's list, so three entries
    // move the next request to offset 3. Without counting it the client would ask for the same
    // entry again.
    QTest::newRow("directory, file with size, skipped entry")
        << QByteArray("DTERRAIN\0Ffile.DAT\t2048\0S\0", 26) << -1 << 0
        << QStringList{"DTERRAIN", "Ffile.DAT\t2048"} << QStringList{"DTERRAIN", "file.DAT"} << none << 3;
    QTest::newRow("unknown type still counts")
        << QByteArray("Qzz\0Fa.b\t1\0", 11) << -1 << 0 << QStringList{"Fa.b\t1"} << QStringList{"a.b"} << none
        << 2;
    QTest::newRow("single letter X")
        << QByteArray("X\0", 2) << -1 << 0 << QStringList() << QStringList()
        << QStringLiteral("Incorrectly formed list entry: 'X'") << -1;
    QTest::newRow("skip entry with text")
        << QByteArray("Sx\0", 3) << -1 << 0 << QStringList() << QStringList()
        << QStringLiteral("Incorrectly formed list entry: 'Sx'") << -1;
    QTest::newRow("empty entry")
        << QByteArray("\0", 1) << -1 << 0 << QStringList() << QStringList()
        << QStringLiteral("Incorrectly formed list entry: ''") << -1;
    // The walk reports entries as it reads them, so the complete first entry is delivered although
    // the second one, which has no zero byte before the data ends, fails the listing.
    QTest::newRow("last entry without terminator")
        << QByteArray("DTERRAIN\0Fab", 12) << -1 << 0 << QStringList{"DTERRAIN"} << QStringList{"DTERRAIN"}
        << QStringLiteral("Missing NULL termination in list entry") << -1;
    // The offset is checked before the walk, so the well-formed entry in this reply is not
    // reported.
    QTest::newRow("offset differs from the request")
        << QByteArray("DTERRAIN\0", 9) << -1 << 5 << QStringList() << QStringList()
        << QStringLiteral("List: Offset returned (5) differs from offset requested (0)") << -1;

    // A size field beyond the data field: the walk stays within the 239 data bytes.
    QByteArray full;
    QStringList fullEntries;
    QStringList fullNames;
    // 59 entries of 4 bytes and a last one of 3 fill the data field exactly: 236 + 3 = 239. The
    // size field says 255, and a walk that followed it would read past the field. The 60 entries
    // lead to a next request at offset 60.
    for (int i = 0; i < 59; ++i) {
        full += QByteArray("Fab\0", 4);
        fullEntries << "Fab";
        fullNames << "ab";
    }
    full += QByteArray("Fa\0", 3);
    fullEntries << "Fa";
    fullNames << "a";
    QTest::newRow("size field above 239") << full << 255 << 0 << fullEntries << fullNames << none << 60;
}

void TestFileManager::listReplyWalk()
{
    QFETCH(QByteArray, data);
    QFETCH(int, sizeField);
    QFETCH(int, replyOffset);
    QFETCH(QStringList, entries);
    QFETCH(QStringList, names);
    QFETCH(QString, error);
    QFETCH(int, nextOffset);

    // Returning true tells the server that the request is dealt with, and false leaves it to the
    // normal answer. The first list request gets the row's data, and a request at another offset
    // gets the end-of-file refusal that ends a listing normally.
    m_ftp->setRequestHook([&](const Packet &request) {
        if (request.opcode != Ftp::ListDirectory)
            return false;
        if (request.offset != 0) {
            m_ftp->sendReply(Ftp::nakTo(request, Ftp::EndOfFile));
            return true;
        }
        Packet r = Ftp::replyTo(request, Ftp::Ack);
        Ftp::setData(r, data);
        // setData has set the size from the data, so a different size has to be written after it.
        if (sizeField >= 0)
            r.size = uint8_t(sizeField);
        r.offset = uint32_t(replyOffset);
        m_ftp->sendReply(r);
        return true;
    });

    QSignalSpy listed(m_fm, &FileManager::listEntry);
    QSignalSpy done(m_fm, &FileManager::listCommandComplete);
    QSignalSpy errors(m_fm, &FileManager::commandError);
    QSignalSpy nak(m_fm, &FileManager::nakErrorReceived);
    m_fm->listDirectory(QStringLiteral("APM"));
    QVERIFY(waitAnySpy({&done, &errors}));
    // Gives a wrongly sent further request time to arrive before the requests are counted.
    FakeVehicle::processEventsFor(20);

    QStringList got;
    for (const QList<QVariant> &args : listed)
        got << args.at(0).toString();
    QCOMPARE(got, entries);
    QCOMPARE(m_fm->getListEntries(), names);
    const QList<Packet> requests = m_ftp->requestsOf(Ftp::ListDirectory);
    // A well-formed reply leads to exactly one more request, at the offset after the entries
    // counted. A malformed one ends the listing with one error, one nakErrorReceived and no
    // further request, even though the vehicle sent no refusal.
    if (error.isEmpty()) {
        QCOMPARE(spyTexts(errors), QStringList());
        QCOMPARE(done.count(), 1);
        QCOMPARE(requests.size(), 2);
        QCOMPARE(requests.at(1).offset, uint32_t(nextOffset));
    } else {
        QCOMPARE(spyTexts(errors), QStringList{error});
        QCOMPARE(m_fm->getError(), error);
        QCOMPARE(nak.count(), 1);
        QCOMPARE(done.count(), 0);
        QCOMPARE(requests.size(), 1);
        // The hook has to go first, or the listing in expectIdle would get the same malformed data
        // again.
        m_ftp->setRequestHook({});
        expectIdle();
    }
}

void TestFileManager::listRefusedByVehicle()
{
    // A folder the vehicle does not have: the refusal is reported and the client is free again.
    QSignalSpy done(m_fm, &FileManager::listCommandComplete);
    QSignalSpy errors(m_fm, &FileManager::commandError);
    m_fm->listDirectory(QStringLiteral("NOPE"));
    QVERIFY(waitAnySpy({&done, &errors}));
    // The vehicle's code has no text of its own, so the message is the one that nakTexts expects
    // for the codes 10 and 255.
    QCOMPARE(spyTexts(errors), QStringList{QStringLiteral("Nak received, error: unknown error code")});
    QCOMPARE(done.count(), 0);
    expectIdle();
}

void TestFileManager::endlessListingIsBounded_data()
{
    QTest::addColumn<int>("maxEntries");
    QTest::addColumn<int>("maxMs");
    QTest::addColumn<int>("replyDelay");
    QTest::addColumn<QString>("error");
    // Each row lets one limit act. The first keeps the normal limits with prompt replies, so 20000
    // entries are passed after about 1000 replies of 20. The second allows a million entries but
    // 400 ms, and with 30 ms for each reply the time runs out after a few hundred entries.
    QTest::newRow("entries") << int(FileManager::kMaxListEntries) << FileManager::kMaxListDurationMs << 0
                             << QStringLiteral("List: more than 20000 entries, listing stopped");
    QTest::newRow("time") << 1000000 << 400 << 30 << QStringLiteral("List: no end after 400 ms, listing stopped");
}

void TestFileManager::endlessListingIsBounded()
{
    QFETCH(int, maxEntries);
    QFETCH(int, maxMs);
    QFETCH(int, replyDelay);
    QFETCH(QString, error);
    // The limits live in the singleton, and a failed check returns from the test early. The guard
    // puts them back on each way out, so later listings have the normal ones.
    auto restore = qScopeGuard([this] {
        m_fm->setListLimits(FileManager::kMaxListEntries, FileManager::kMaxListDurationMs);
    });
    m_fm->setListLimits(uint32_t(maxEntries), maxMs);

    // A vehicle that answers every list request with fresh entries at the offset asked for.
    m_ftp->setReplyDelay(replyDelay);
    m_lastDelay = replyDelay * 2;
    m_ftp->setRequestHook([&](const Packet &request) {
        // The endless answer is given for the folder APM alone, so the listing of APM/TERRAIN
        // further down gets the server's own reply.
        if (request.opcode != Ftp::ListDirectory || request.path() != QLatin1String("APM"))
            return false;
        Packet r = Ftp::replyTo(request, Ftp::Ack);
        QByteArray data;
        // Names are built from the entry's position, so no two are alike: a request at offset 40
        // starts with Fn0000040. Each takes 10 bytes with its zero, and 20 of them make 200 bytes,
        // which fit into one reply.
        for (int i = 0; i < 20; ++i)
            data += QStringLiteral("Fn%1").arg(request.offset + uint32_t(i), 7, 10, QLatin1Char('0')).toLatin1() + '\0';
        Ftp::setData(r, data);
        r.offset = request.offset;
        m_ftp->sendReply(r);
        return true;
    });

    QSignalSpy done(m_fm, &FileManager::listCommandComplete);
    QSignalSpy errors(m_fm, &FileManager::commandError);
    QElapsedTimer clock;
    clock.start();
    m_fm->listDirectory(QStringLiteral("APM"));
    QVERIFY(waitAnySpy({&done, &errors}, 60000));
    QCOMPARE(spyTexts(errors), QStringList{error});
    QCOMPARE(done.count(), 0);
    const int kept = m_fm->getListEntries().size();
    // Entries come 20 at a time, so the list may pass the limit by one reply before the client
    // stops.
    QVERIFY2(kept <= maxEntries + 20, qPrintable(QString::number(kept)));
    QVERIFY(kept > 0);
    if (replyDelay > 0)
        QVERIFY(clock.elapsed() >= maxMs);

    // The next listing starts empty and holds only its own folder's entries.
    m_ftp->setRequestHook({});
    m_ftp->setReplyDelay(0);
    // Lets the delayed replies of the stopped listing arrive now and be dropped, before the next
    // listing starts.
    FakeVehicle::processEventsFor(m_lastDelay);
    m_ftp->setFile(QStringLiteral("APM/TERRAIN/N01E001.DAT"), QByteArray(10, 'x'));
    // New spies, because the first pair already holds the error of the stopped listing.
    QSignalSpy done2(m_fm, &FileManager::listCommandComplete);
    QSignalSpy errors2(m_fm, &FileManager::commandError);
    m_fm->listDirectory(QStringLiteral("APM/TERRAIN"));
    QVERIFY(waitAnySpy({&done2, &errors2}));
    QCOMPARE(spyTexts(errors2), QStringList());
    QCOMPARE(m_fm->getListEntries(), QStringList{QStringLiteral("N01E001.DAT")});
}

// The size counts the characters before the first zero byte. The euro sign does not fit into one
// byte and becomes zero, so its path has size 2 although the M still follows in the data. A path
// of 300 characters fills the whole field and leaves no room for a terminator.
void TestFileManager::requestPath_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<int>("size");
    QTest::newRow("plain") << QStringLiteral("APM/TERRAIN") << QByteArray("APM/TERRAIN\0", 12) << 11;
    QTest::newRow("300 characters cut to 239") << QString(300, QLatin1Char('a')) << QByteArray(239, 'a') << 239;
    QTest::newRow("8-bit character kept") << QStringLiteral("caf\u00e9") << QByteArray("caf\xe9\0", 5) << 4;
    QTest::newRow("character above 255 becomes zero")
        << QStringLiteral("AP\u20acM") << QByteArray("AP\0M\0", 5) << 2;
}

void TestFileManager::requestPath()
{
    QFETCH(QString, path);
    QFETCH(QByteArray, data);
    QFETCH(int, size);
    // Each request is answered with the end of the list, so the listing ends after one request and
    // that request can be examined alone.
    m_ftp->setRequestHook([&](const Packet &request) {
        m_ftp->sendReply(Ftp::nakTo(request, Ftp::EndOfFile));
        return true;
    });
    QSignalSpy done(m_fm, &FileManager::listCommandComplete);
    m_fm->listDirectory(path);
    QVERIFY(waitAnySpy({&done}));
    const QList<Packet> requests = m_ftp->requestsOf(Ftp::ListDirectory);
    QCOMPARE(requests.size(), 1);
    QCOMPARE(int(requests.first().size), size);
    // Compares as many bytes as the row gives, which can be more than the size field says. This
    // covers the terminator and the bytes after an embedded zero.
    const QByteArray sent(reinterpret_cast<const char *>(requests.first().data), data.size());
    QCOMPARE(sent, data);
}

void TestFileManager::makeDirectory()
{
    QSignalSpy done(m_fm, &FileManager::listCommandComplete);
    QSignalSpy errors(m_fm, &FileManager::commandError);

    // Created: the ACK frees the client without a signal.
    m_fm->makeDirectory(QStringLiteral("APM/NEWDIR"));
    // The client is busy from the call on, before the vehicle has seen the request.
    QVERIFY(!m_fm->isIdle());
    QTRY_VERIFY(m_ftp->hasDirectory(QStringLiteral("APM/NEWDIR")));
    // The vehicle made it before its ACK travels back; a loaded machine may take a while.
    QTRY_VERIFY(m_fm->isIdle());
    QCOMPARE(done.count(), 0);
    QCOMPARE(spyTexts(errors), QStringList());
    const QList<Packet> mk = m_ftp->requestsOf(Ftp::CreateDirectory);
    QCOMPARE(mk.size(), 1);
    QCOMPARE(mk.first().path(), QStringLiteral("APM/NEWDIR"));
    QCOMPARE(mk.first().offset, 0u);
    QCOMPARE(mk.first().session, uint8_t(0));
    expectIdle();
    // The spy is still connected and has counted the listing in expectIdle, so it is emptied
    // before the next count of 1.
    done.clear();

    // Refused because it exists: the NAK ends the command like a listing, without an error.
    m_fm->makeDirectory(QStringLiteral("APM/TERRAIN"));
    QVERIFY(waitAnySpy({&done, &errors}));
    QCOMPARE(done.count(), 1);
    QCOMPARE(spyTexts(errors), QStringList());
    expectIdle();
}

void TestFileManager::busyRefusals()
{
    // The vehicle never answers the create: the upload stays in its first step.
    m_ftp->setRequestHook([](const Packet &request) { return request.opcode == Ftp::CreateFile; });
    upload(QByteArray(100, 'u'));
    // Goes on when the request has reached the vehicle. From here the upload waits for an answer
    // that the hook withholds.
    QTRY_COMPARE(m_ftp->requestCount(Ftp::CreateFile), 1);

    QSignalSpy errors(m_fm, &FileManager::commandError);
    m_fm->listDirectory(QStringLiteral("APM"));
    m_fm->makeDirectory(QStringLiteral("APM/X"));
    upload(QByteArray(10, 'v'), QStringLiteral("other.DAT"));
    m_fm->downloadPath(kLogPath, QDir(m_dir.path()));
    m_fm->burstDownloadPath(kLogPath, QDir(m_dir.path()));
    // The refusals come within the calls, so all five are there without waiting, in call order.
    // Listing and both downloads use one text, and creating a directory and uploading use the
    // other.
    QCOMPARE(spyTexts(errors),
             (QStringList{QStringLiteral("Command not sent. Waiting for previous command to complete."),
                          QStringLiteral("UAS File manager busy. Try again later"),
                          QStringLiteral("UAS File manager busy. Try again later"),
                          QStringLiteral("Command not sent. Waiting for previous command to complete."),
                          QStringLiteral("Command not sent. Waiting for previous command to complete.")}));
    FakeVehicle::processEventsFor(30);
    QCOMPARE(m_ftp->requestCount(Ftp::ListDirectory), 0);
    QCOMPARE(m_ftp->requestCount(Ftp::CreateDirectory), 0);
    QCOMPARE(m_ftp->requestCount(Ftp::OpenFileRO), 0);
    // The refused upload did not replace the running one's data.
    const QList<Packet> creates = m_ftp->requestsOf(Ftp::CreateFile);
    // The unanswered create request may have been sent more than once by now. Each copy has to
    // name the first file, and not other.DAT from the refused upload.
    for (const Packet &p : creates)
        QCOMPARE(p.path(), QStringLiteral("APM/TERRAIN/N12E077.DAT"));

    // Cancelling ends it.
    m_ftp->setRequestHook({});
    settle();
    expectIdle();
}

// ---------------------------------------------------------------- upload

void TestFileManager::upload500_data()
{
    QTest::addColumn<int>("dropEvery");
    QTest::addColumn<int>("delay");
    QTest::newRow("clean") << 0 << 0;
    QTest::newRow("every third reply lost") << 3 << 0;
    QTest::newRow("replies later than the resend timer") << 0 << 120;
}

// A file of 500 bytes goes out as blocks of 239, 239 and 22 bytes. The test notes the client's
// progress at the moment each block first arrives, and that is the share of bytes already
// acknowledged: 0, then 239 / 500 = 0.478, then 478 / 500 = 0.956.
void TestFileManager::upload500()
{
    QFETCH(int, dropEvery);
    QFETCH(int, delay);
    m_ftp->setDropEvery(dropEvery);
    m_ftp->setReplyDelay(delay);
    m_lastDelay = delay * 2;

    struct Block
    {
        uint32_t offset;
        int size;
        uint8_t session;
        float progress;
        bool uploading;
    };
    QList<Block> blocks;
    QSet<uint32_t> seen;
    auto conn = connect(m_ftp, &Ftp::requestReceived, this, [&](const Packet &p) {
        // Repeated blocks are left out, so the list holds three entries whatever the number of
        // resends, and the progress is that of the first arrival.
        if (p.opcode != Ftp::WriteFile || seen.contains(p.offset))
            return;
        seen.insert(p.offset);
        blocks.append({p.offset, p.size, p.session, m_fm->getProgressBarValue(), m_fm->isTerrainFileUploading()});
    });
    // The lambda refers to local variables. Disconnecting on each way out keeps a later request
    // from calling it after they are gone.
    auto guard = qScopeGuard([conn] { QObject::disconnect(conn); });

    QSignalSpy started(m_fm, &FileManager::startFileUploading);
    QSignalSpy complete(m_fm, &FileManager::commandComplete);
    QSignalSpy uploaded(m_fm, &FileManager::fileUploadingDone);
    QSignalSpy errors(m_fm, &FileManager::commandError);
    const QByteArray content = seededBytes(500, 7);
    upload(content);
    QVERIFY(waitAnySpy({&uploaded, &errors}));
    // The reset follows the completion signal, so it has to be awaited before the sessions are
    // counted.
    QTRY_VERIFY(m_ftp->requestCount(Ftp::ResetSessions) >= 1);
    FakeVehicle::processEventsFor(2 * delay + 20);

    QCOMPARE(spyTexts(errors), QStringList());
    QCOMPARE(started.count(), 1);
    QCOMPARE(complete.count(), 1);
    QCOMPARE(uploaded.count(), 1);
    QCOMPARE(m_ftp->file(QStringLiteral("APM/TERRAIN/N12E077.DAT")), content);
    QCOMPARE(m_ftp->requestsOf(Ftp::CreateFile).first().path(), QStringLiteral("APM/TERRAIN/N12E077.DAT"));

    QCOMPARE(blocks.size(), 3);
    const uint32_t offsets[] = {0, 239, 478};
    const int sizes[] = {239, 239, 22};
    const float progress[] = {0.0f, 0.478f, 0.956f};
    // The uploading flag is still false when the first block arrives and true for the two after
    // it. It is false again once the upload is done.
    const bool uploading[] = {false, true, true};
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(blocks.at(i).offset, offsets[i]);
        QCOMPARE(blocks.at(i).size, sizes[i]);
        QVERIFY2(qAbs(blocks.at(i).progress - progress[i]) < 1e-5f, qPrintable(QString::number(blocks.at(i).progress)));
        QCOMPARE(blocks.at(i).uploading, uploading[i]);
        QVERIFY(blocks.at(i).session != 0); // the session the vehicle gave, not a default
        QCOMPARE(blocks.at(i).session, blocks.first().session);
    }
    QCOMPARE(m_fm->getProgressBarValue(), 1.0f);
    QVERIFY(!m_fm->isTerrainFileUploading());
    // The reset after the upload closed the vehicle's session.
    QCOMPARE(m_ftp->openSessions(), 0);
    // With three blocks, a fourth write request can only be a resend, so the row really met its
    // fault.
    if (dropEvery || delay)
        QVERIFY(m_ftp->requestCount(Ftp::WriteFile) > 3);
}

namespace {
// The first three faults are set up in the server's file system, and the server itself then
// refuses the create. The others change a reply to a write block that the server accepted.
enum UploadFault {
    FileExists,
    Protected,
    FolderMissing,
    WriteNak,
    WriteOffset,
    WriteSession,
    LastBlockOffset,
    UnknownOpcode,
    SequenceSkipped
};
}

void TestFileManager::uploadFailures_data()
{
    QTest::addColumn<int>("fault");
    // The text of the last row holds two places for sequence numbers that are known only while the
    // test runs, so uploadFailures fills them in.
    QTest::addColumn<QString>("error");   // %1 %2: expected and received sequence numbers
    // Create failures stop before the first block and give 0. A fault in the second write reply
    // gives 2, because the third block must not follow, and one in the last reply gives 3.
    QTest::addColumn<int>("blocksSent");  // write blocks that reached the vehicle
    QTest::newRow("file exists") << int(FileExists)
                                 << QStringLiteral("Nak received creating file, error: File already exists on target") << 0;
    QTest::newRow("write protected") << int(Protected)
                                     << QStringLiteral("Nak received creating file, error: File is write protected") << 0;
    QTest::newRow("folder missing") << int(FolderMissing)
                                    << QStringLiteral("Nak received creating file, error: command failed") << 0;
    QTest::newRow("write refused") << int(WriteNak) << QStringLiteral("Nak received, error: invalid session") << 2;
    QTest::newRow("write offset differs")
        << int(WriteOffset) << QStringLiteral("Write: Offset returned (240) differs from offset requested (239)") << 2;
    QTest::newRow("write session differs") << int(WriteSession) << QStringLiteral("Write: Incorrect session returned") << 2;
    QTest::newRow("last block offset differs")
        << int(LastBlockOffset) << QStringLiteral("Write: Offset returned (0) differs from offset requested (478)") << 3;
    QTest::newRow("unknown reply opcode") << int(UnknownOpcode)
                                          << QStringLiteral("Unknown opcode returned from server: 200") << 2;
    QTest::newRow("sequence number skipped")
        << int(SequenceSkipped) << QStringLiteral("Bad sequence number on received message: expected(%1) received(%2)") << 2;
}

void TestFileManager::uploadFailures()
{
    QFETCH(int, fault);
    QFETCH(QString, error);
    QFETCH(int, blocksSent);

    const QString target = QStringLiteral("APM/TERRAIN/N12E077.DAT");
    int writes = 0;
    uint16_t expectedSeq = 0;
    switch (fault) {
    case FileExists:
        // The file is there and overwriting is switched off, so the create is refused.
        m_ftp->setFile(target, "old");
        m_ftp->setOverwriteOnCreate(false);
        break;
    case Protected:
        m_ftp->setWriteProtected(target, true);
        break;
    case FolderMissing:
        m_ftp->removeAll();
        break;
    default:
        m_ftp->setReplyFilter([&](Packet &r) {
            if (r.reqOpcode != Ftp::WriteFile)
                return true;
            // Counts the write replies, and without losses reply 1 belongs to offset 0, reply 2 to
            // 239 and reply 3 to 478. The change is made after the server has handled the request,
            // so the vehicle's own state stays correct.
            ++writes;
            if (fault == WriteNak && writes == 2) {
                r.opcode = Ftp::Nak;
                r.size = 1;
                r.data[0] = Ftp::InvalidSession;
            } else if (fault == WriteOffset && writes == 2) {
                // Turns 239 into 240, an offset that was not asked for.
                r.offset += 1;
            } else if (fault == WriteSession && writes == 2) {
                // The exclusive-or with a value other than zero gives a different session number
                // whatever the vehicle chose.
                r.session ^= 0x55;
            } else if (fault == LastBlockOffset && writes == 3) {
                r.offset = 0;
            } else if (fault == UnknownOpcode && writes == 2) {
                r.opcode = 200;
            } else if (fault == SequenceSkipped && writes == 2) {
                // Keeps the number the client expects, before it is raised by one, for the error
                // text built further down.
                expectedSeq = r.seq;
                r.seq += 1;
            }
            return true;
        });
        break;
    }
    QSignalSpy complete(m_fm, &FileManager::commandComplete);
    QSignalSpy uploaded(m_fm, &FileManager::fileUploadingDone);
    QSignalSpy errors(m_fm, &FileManager::commandError);
    QSignalSpy nak(m_fm, &FileManager::nakErrorReceived);
    upload(seededBytes(500, 11));
    QVERIFY(waitAnySpy({&errors, &uploaded}));
    if (fault == SequenceSkipped)
        error = QStringLiteral("Bad sequence number on received message: expected(%1) received(%2)")
                    .arg(expectedSeq)
                    .arg(uint16_t(expectedSeq + 1));
    QCOMPARE(spyTexts(errors), QStringList{error});
    QCOMPARE(m_fm->getError(), error);
    QCOMPARE(nak.count(), 1);
    QCOMPARE(complete.count(), 0);
    QCOMPARE(uploaded.count(), 0);

    // The failure ended the upload: a reset, no further blocks, and the client takes new work.
    QTRY_COMPARE(m_ftp->requestCount(Ftp::ResetSessions), 1);
    FakeVehicle::processEventsFor(30);
    // A set of offsets counts each block once, however often it was sent.
    QSet<uint32_t> offsets;
    for (const Packet &p : m_ftp->requestsOf(Ftp::WriteFile))
        offsets.insert(p.offset);
    QCOMPARE(offsets.size(), blocksSent);
    QCOMPARE(m_ftp->openSessions(), 0);
    m_ftp->setReplyFilter({});
    if (fault == FolderMissing)
        m_ftp->addDirectory(QStringLiteral("APM/TERRAIN"));
    expectIdle();
}

void TestFileManager::nakTexts_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");
    // A refusal ends the upload even with code 0, and its text is then "no error". Codes without
    // an entry of their own, here 10 and 255, share the text "unknown error code".
    QTest::newRow("0") << 0 << "no error";
    QTest::newRow("1") << 1 << "unknown error";
    QTest::newRow("2") << 2 << "command failed";
    QTest::newRow("3") << 3 << "invalid data size";
    QTest::newRow("4") << 4 << "invalid session";
    QTest::newRow("5") << 5 << "no sessions available";
    QTest::newRow("6") << 6 << "read beyond end of file";
    QTest::newRow("7") << 7 << "unknown command";
    QTest::newRow("8") << 8 << "File already exists on target";
    QTest::newRow("9") << 9 << "File is write protected";
    QTest::newRow("10") << 10 << "unknown error code";
    QTest::newRow("255") << 255 << "unknown error code";
}

void TestFileManager::nakTexts()
{
    QFETCH(int, code);
    QFETCH(QString, text);
    // The vehicle refuses the first block.
    m_ftp->setRequestHook([&](const Packet &request) {
        if (request.opcode != Ftp::WriteFile)
            return false;
        m_ftp->sendReply(Ftp::nakTo(request, uint8_t(code)));
        return true;
    });
    QSignalSpy errors(m_fm, &FileManager::commandError);
    QSignalSpy uploaded(m_fm, &FileManager::fileUploadingDone);
    // 300 bytes need two blocks, so the refusal of the first one comes in the middle of the
    // upload.
    upload(QByteArray(300, 'n'));
    QVERIFY(waitAnySpy({&errors, &uploaded}));
    QCOMPARE(spyTexts(errors), QStringList{QStringLiteral("Nak received, error: ") + text});
    QCOMPARE(uploaded.count(), 0);
}

// Both files are refused within the call, before a request goes out. The client therefore stays
// free, and the second call fails for its own reason and not because the first is still running.
void TestFileManager::uploadLocalFileErrors()
{
    QSignalSpy errors(m_fm, &FileManager::commandError);
    const QString missing = m_dir.filePath(QStringLiteral("sub/none.DAT"));
    m_fm->uploadFile(missing);
    const QString empty = m_dir.filePath(QStringLiteral("empty.DAT"));
    QVERIFY(writeFileBytes(empty, QByteArray()));
    m_fm->uploadFile(empty);
    // The two texts name different things: the folder for the missing file, and the absolute path
    // of the file itself for the empty one.
    QCOMPARE(spyTexts(errors),
             (QStringList{QStringLiteral("File (%1) is not readable for upload").arg(QFileInfo(missing).path()),
                          QStringLiteral("Unable to read data from local file (%1)")
                              .arg(QFileInfo(empty).absoluteFilePath())}));
    FakeVehicle::processEventsFor(30);
    QCOMPARE(m_ftp->requestCount(Ftp::CreateFile), 0);
    expectIdle();
}

// ---------------------------------------------------------------- time-outs

namespace {
enum TimedOp { OpMkdir, OpList, OpUpload, OpDownload, OpBurst };
}

// Each row silences a single opcode, so the steps before it still succeed. In the write row the
// create is answered and the upload gets stuck at its first block, and in the read row the file is
// open when the silence starts.
void TestFileManager::timeouts_data()
{
    QTest::addColumn<int>("op");
    QTest::addColumn<int>("silentOpcode");
    QTest::addColumn<QString>("error");
    QTest::newRow("create directory") << int(OpMkdir) << int(Ftp::CreateDirectory)
                                      << QStringLiteral("Timeout waiting for ack: Command failed (9)");
    QTest::newRow("list") << int(OpList) << int(Ftp::ListDirectory)
                          << QStringLiteral("Timeout waiting for ack: Command failed (2)");
    QTest::newRow("create file") << int(OpUpload) << int(Ftp::CreateFile)
                                 << QStringLiteral("Timeout waiting for ack: Upload failed");
    QTest::newRow("write") << int(OpUpload) << int(Ftp::WriteFile)
                           << QStringLiteral("Timeout waiting for ack: Upload failed");
    QTest::newRow("open") << int(OpDownload) << int(Ftp::OpenFileRO)
                          << QStringLiteral("Timeout waiting for ack: Download failed");
    QTest::newRow("read") << int(OpDownload) << int(Ftp::ReadFile)
                          << QStringLiteral("Timeout waiting for ack: Download failed");
    QTest::newRow("burst read") << int(OpBurst) << int(Ftp::BurstReadFile)
                                << QStringLiteral("Timeout waiting for ack: Download failed");
}

void TestFileManager::timeouts()
{
    QFETCH(int, op);
    QFETCH(int, silentOpcode);
    QFETCH(QString, error);

    m_ftp->setFile(kLogPath, seededBytes(3000, 3));
    bool silent = true;
    // While silent is set, the hook takes the chosen request and sends nothing. The server still
    // records it, so the resends can be counted.
    m_ftp->setRequestHook([&](const Packet &request) { return silent && request.opcode == silentOpcode; });
    QSignalSpy errors(m_fm, &FileManager::commandError);
    QSignalSpy complete(m_fm, &FileManager::commandComplete);
    // The vehicle is back as soon as the failure is out, so the reset that follows is answered.
    auto conn = connect(m_fm, &FileManager::commandError, this, [&] { silent = false; });
    auto guard = qScopeGuard([conn] { QObject::disconnect(conn); });

    switch (op) {
    case OpMkdir: m_fm->makeDirectory(QStringLiteral("APM/NEW")); break;
    case OpList: m_fm->listDirectory(QStringLiteral("APM")); break;
    case OpUpload: upload(QByteArray(600, 't')); break;
    case OpDownload: m_fm->downloadPath(kLogPath, QDir(m_dir.path())); break;
    case OpBurst: m_fm->burstDownloadPath(kLogPath, QDir(m_dir.path())); break;
    }
    // The wait has to cover the first transmission and all resends, which takes longer than an
    // ordinary answer.
    QVERIFY(waitAnySpy({&errors}, 5000));
    QCOMPARE(spyTexts(errors), QStringList{error});
    QCOMPARE(complete.count(), 0);

    // Six resends after the first transmission: the same request again, except for bursts, which
    // ask anew with the next sequence number.
    const QList<Packet> sent = m_ftp->requestsOf(uint8_t(silentOpcode));
    QCOMPARE(sent.size(), 7);
    for (int i = 1; i < sent.size(); ++i) {
        QCOMPARE(sent.at(i).offset, sent.first().offset);
        // A repeated request is compared byte by byte with the first, sequence number included, so
        // the vehicle can recognise it. A burst has to carry a new number each time, as in 7, 8,
        // 9, while its offset stays the same.
        if (op == OpBurst)
            QCOMPARE(sent.at(i).seq, uint16_t(sent.at(i - 1).seq + 1));
        else
            QCOMPARE(QByteArray(reinterpret_cast<const char *>(&sent.at(i)), sizeof(Packet)),
                     QByteArray(reinterpret_cast<const char *>(&sent.first()), sizeof(Packet)));
    }
    // A reset is expected after uploads and downloads. The other two operations are not checked
    // for one.
    if (op != OpMkdir && op != OpList)
        QTRY_COMPARE(m_ftp->requestCount(Ftp::ResetSessions), 1);
    FakeVehicle::processEventsFor(30);
    // Looks once more after a pause, so a second error from a timer left running would be seen.
    QCOMPARE(spyTexts(errors), QStringList{error});
    QVERIFY(!QFile::exists(m_dir.filePath(QStringLiteral("log.bin"))));
    expectIdle();
}

// Once the round trip is measured, a lost reply is asked for again after about one round trip:
// sooner than the fixed 100 ms on a quick link, never before the answer could be back on a slow one.
void TestFileManager::resendFollowsTheRoundTrip_data()
{
    QTest::addColumn<int>("latency");
    QTest::newRow("no added latency: sooner than a fixed wait") << 0;
    QTest::newRow("150 ms latency: not before the round trip") << 150;
}

void TestFileManager::resendFollowsTheRoundTrip()
{
    QFETCH(int, latency);
    m_ftp->setReplyDelay(latency);
    m_lastDelay = latency * 2;
    // The first reply to a block late in the upload is lost, when 30 blocks have measured the link.
    const uint32_t lostAt = 239 * 30;
    bool lost = false;
    // Drops one reply and lets the rest through. The flag makes it a single loss, so the resend of
    // the block at offset 239 * 30 = 7170 is answered.
    m_ftp->setReplyFilter([&](Packet &r) {
        if (lost || r.reqOpcode != Ftp::WriteFile || r.offset != lostAt)
            return true;
        lost = true;
        return false;
    });
    QElapsedTimer clock;
    clock.start();
    QList<qint64> copies;
    // Notes when each copy of that block reaches the vehicle. The delay is put on replies, so the
    // time between two copies is the client's own wait.
    auto conn = connect(m_ftp, &Ftp::requestReceived, this, [&](const Packet &p) {
        if (p.opcode == Ftp::WriteFile && p.offset == lostAt)
            copies << clock.elapsed();
    });
    auto guard = qScopeGuard([conn] { QObject::disconnect(conn); });

    QSignalSpy uploaded(m_fm, &FileManager::fileUploadingDone);
    QSignalSpy errors(m_fm, &FileManager::commandError);
    // 32 whole blocks, so the block that loses its reply is the 31st and one more follows it.
    const QByteArray content = seededBytes(239 * 32, 11);
    upload(content);
    QVERIFY(waitAnySpy({&uploaded, &errors}, 30000));
    QCOMPARE(spyTexts(errors), QStringList());
    QCOMPARE(m_ftp->file(QStringLiteral("APM/TERRAIN/N12E077.DAT")), content);
    QVERIFY(lost);
    // Two copies mean one resend. A third would show that the client asked again before the
    // repeated block's answer could arrive.
    QCOMPARE(copies.size(), 2);
    const qint64 wait = copies.at(1) - copies.at(0);
    const QByteArray shown = QByteArray::number(wait) + " ms";
    QVERIFY2(wait >= latency, shown.constData());
    // Without latency the wait has to stay under four fifths of the fixed time-out, 80 ms of 100.
    // With 150 ms it has to lie from 150 up to just below 300 ms, so the client neither asks too
    // early nor waits for two round trips.
    if (latency == 0)
        QVERIFY2(wait < FileManager::kReplyTimeoutMs * 4 / 5, shown.constData());
    else
        QVERIFY2(wait < 2 * latency, shown.constData());
}

// A vehicle that stops answering is asked again after a round trip, then twice as long each time:
// six resends that span at least the 700 ms of seven fixed waits before the upload fails.
void TestFileManager::silentVehicleIsAskedLessOften()
{
    // Silent from a block late in the upload, when 30 blocks have measured the link.
    const uint32_t silentAt = 239 * 30;
    bool silent = true;
    // Swallows just the writes at that offset. The create and the 30 blocks before are answered,
    // so the client has a measured round trip when the silence begins.
    m_ftp->setRequestHook([&](const Packet &r) { return silent && r.opcode == Ftp::WriteFile && r.offset == silentAt; });
    QElapsedTimer clock;
    clock.start();
    QList<qint64> copies;
    qint64 failedAt = -1;
    auto conn = connect(m_ftp, &Ftp::requestReceived, this, [&](const Packet &p) {
        if (p.opcode == Ftp::WriteFile && p.offset == silentAt)
            copies << clock.elapsed();
    });
    // Notes the time of the failure inside the signal, since the waiting loop below may return a
    // little later.
    auto failed = connect(m_fm, &FileManager::commandError, this, [&] {
        failedAt = clock.elapsed();
        silent = false;
    });
    // Both lambdas refer to local variables, so both connections have to end with the test. The
    // client outlives it and would otherwise call them later.
    auto guard = qScopeGuard([conn, failed] {
        QObject::disconnect(conn);
        QObject::disconnect(failed);
    });
    QSignalSpy errors(m_fm, &FileManager::commandError);
    upload(seededBytes(239 * 32, 13));
    QVERIFY(waitAnySpy({&errors}, 10000));
    QCOMPARE(spyTexts(errors), QStringList{QStringLiteral("Timeout waiting for ack: Upload failed")});
    // The first transmission and six resends make seven copies, and so six gaps between them.
    QCOMPARE(copies.size(), 1 + FileManager::kResendLimit);
    QList<qint64> gaps;
    QByteArray shown = "resends after";
    for (int i = 1; i < copies.size(); ++i) {
        gaps << copies.at(i) - copies.at(i - 1);
        shown += ' ' + QByteArray::number(gaps.last());
    }
    shown += " ms, failed " + QByteArray::number(failedAt - copies.first()) + " ms after the first";
    // The wait between two resends has an upper limit. The 100 ms on top allow for timers that
    // fire late on a loaded machine.
    for (qint64 gap : gaps)
        QVERIFY2(gap <= FileManager::kMaxReplyWaitMs + 100, shown.constData());
    QVERIFY2(gaps.first() < FileManager::kReplyTimeoutMs * 4 / 5, shown.constData());
    // Five doublings would make the last gap 32 times the first. The check asks for 4 times, which
    // leaves room for the upper limit and for uneven timing but would still fail with equal waits.
    QVERIFY2(gaps.last() >= 4 * gaps.first(), shown.constData());
    QVERIFY2(failedAt - copies.first() >= 700, shown.constData());
    QTRY_COMPARE(m_ftp->requestCount(Ftp::ResetSessions), 1);
    expectIdle();
}

// ---------------------------------------------------------------- download

void TestFileManager::download_data()
{
    // A file of 12000 bytes needs 51 packets of up to 239 bytes, and the last one, at 239 * 50 =
    // 11950, carries 50. Files of 8 or 20 whole blocks end without such a short packet, so the
    // client has to find the end in another way. Among the dropped offsets, 239 * 3 and 239 * 4
    // lie side by side and form one longer gap.
    QTest::addColumn<bool>("burst");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("burstLength");
    QTest::addColumn<int>("dropEvery");
    QTest::addColumn<int>("delay");
    QTest::addColumn<QList<int>>("dropOffsets"); // burst packets lost once
    QTest::addColumn<bool>("dropBurstEnd");      // the first packet that ends a burst is lost

    const QList<int> none;
    QTest::newRow("block read") << false << 5000 << 50 << 0 << 0 << none << false;
    QTest::newRow("block read, every fourth reply lost") << false << 2500 << 50 << 4 << 0 << none << false;
    QTest::newRow("block read, late replies") << false << 600 << 50 << 0 << 120 << none << false;
    QTest::newRow("block read, whole blocks") << false << 239 * 8 << 50 << 0 << 0 << none << false;
    QTest::newRow("block read, empty file") << false << 0 << 50 << 0 << 0 << none << false;
    QTest::newRow("burst") << true << 12000 << 50 << 0 << 0 << none << false;
    QTest::newRow("burst, short bursts") << true << 12000 << 5 << 0 << 0 << none << false;
    QTest::newRow("burst, whole blocks") << true << 239 * 20 << 10 << 0 << 0 << none << false;
    QTest::newRow("burst, lost packets filled as gaps")
        << true << 12000 << 50 << 0 << 0 << QList<int>{239 * 3, 239 * 4, 239 * 20, 239 * 50} << false;
    QTest::newRow("burst, lost packet at the end") << true << 12000 << 50 << 0 << 0 << QList<int>{239 * 50} << false;
    QTest::newRow("burst, lost end of a burst") << true << 12000 << 10 << 0 << 0 << none << true;
    QTest::newRow("burst, every fifth reply lost") << true << 12000 << 20 << 5 << 0 << none << false;
    QTest::newRow("burst, late replies") << true << 3000 << 5 << 0 << 120 << none << false;
    QTest::newRow("burst, empty file") << true << 0 << 50 << 0 << 0 << none << false;
}

void TestFileManager::download()
{
    QFETCH(bool, burst);
    QFETCH(int, size);
    QFETCH(int, burstLength);
    QFETCH(int, dropEvery);
    QFETCH(int, delay);
    QFETCH(QList<int>, dropOffsets);
    QFETCH(bool, dropBurstEnd);

    const QByteArray content = seededBytes(size, 17);
    m_ftp->setFile(kLogPath, content);
    m_ftp->setBurstLength(burstLength);
    m_ftp->setDropEvery(dropEvery);
    m_ftp->setReplyDelay(delay);
    m_lastDelay = delay * 2;
    QSet<int> toDrop(dropOffsets.begin(), dropOffsets.end());
    // Starts as already dropped in rows that do not ask for this loss, so the filter lets each
    // burst end pass.
    bool endDropped = !dropBurstEnd;
    // Returning false loses the reply. Refusals and replies to other requests pass, so this filter
    // touches burst data alone.
    m_ftp->setReplyFilter([&](Packet &r) {
        if (r.reqOpcode != Ftp::BurstReadFile || r.opcode != Ftp::Ack)
            return true;
        // remove returns true when the offset was still in the set, so each listed packet is lost
        // once and its repetition gets through.
        if (toDrop.remove(int(r.offset)))
            return false;
        if (r.burstComplete && !endDropped) {
            endDropped = true;
            return false;
        }
        return true;
    });

    // An older file of the same name is replaced.
    const QString local = m_dir.filePath(QStringLiteral("log.bin"));
    QVERIFY(writeFileBytes(local, "older content"));

    QSignalSpy complete(m_fm, &FileManager::commandComplete);
    QSignalSpy errors(m_fm, &FileManager::commandError);
    QSignalSpy progress(m_fm, &FileManager::commandProgress);
    if (burst)
        m_fm->burstDownloadPath(kLogPath, QDir(m_dir.path()));
    else
        m_fm->downloadPath(kLogPath, QDir(m_dir.path()));
    QVERIFY(waitAnySpy({&complete, &errors}, 20000));
    QTRY_VERIFY(m_ftp->requestCount(Ftp::ResetSessions) >= 1);
    FakeVehicle::processEventsFor(2 * delay + 20);

    QCOMPARE(spyTexts(errors), QStringList());
    QCOMPARE(complete.count(), 1);
    QCOMPARE(readFileBytes(local), content);
    QCOMPARE(m_ftp->openSessions(), 0);
    // An empty file is not required to report progress. For others the percentage must not fall
    // from one signal to the next, even when gaps are filled late, and the last one has to be 100.
    if (size > 0) {
        QVERIFY(!progress.isEmpty());
        QCOMPARE(progress.last().at(0).toInt(), 100);
        int previous = 0;
        for (const QList<QVariant> &args : progress) {
            QVERIFY(args.at(0).toInt() >= previous);
            previous = args.at(0).toInt();
        }
    }
    const QList<Packet> opens = m_ftp->requestsOf(Ftp::OpenFileRO);
    QVERIFY(!opens.isEmpty());
    QCOMPARE(opens.first().path(), kLogPath);

    // Every lost burst packet was read again on its own.
    QSet<uint32_t> readOffsets;
    for (const Packet &p : m_ftp->requestsOf(Ftp::ReadFile))
        readOffsets.insert(p.offset);
    for (int offset : dropOffsets)
        QVERIFY2(readOffsets.contains(uint32_t(offset)), qPrintable(QString::number(offset)));
    // A burst without losses gets all of its bytes from the burst itself, and single reads would
    // mean that the client saw gaps that were not there.
    if (burst && dropOffsets.isEmpty() && !dropEvery && !delay && !dropBurstEnd)
        QVERIFY(readOffsets.isEmpty());
    // A burst whose last packet was lost is asked for again from the first missing byte.
    if (dropBurstEnd) {
        QSet<uint32_t> burstOffsets;
        for (const Packet &p : m_ftp->requestsOf(Ftp::BurstReadFile))
            burstOffsets.insert(p.offset);
        // With bursts of 10 packets the first one ends at offset 239 * 9 = 2151. As that packet is
        // lost, the client has to start a new burst there and not after it.
        QVERIFY(burstOffsets.contains(uint32_t(239 * (burstLength - 1))));
    }
}

namespace {
// The first three faults change the file size in the reply to the open request. The others change
// the second reply that carries data.
enum DownloadFault {
    HugeAnnounced,
    AnnouncedSmaller,
    AnnouncedLarger,
    BurstOffsetFar,
    ReadOffsetDiffers,
    ReadSessionDiffers,
    ReadRefused
};
}

void TestFileManager::downloadBounds_data()
{
    QTest::addColumn<bool>("burst");
    QTest::addColumn<int>("fault");
    QTest::addColumn<QString>("error");
    QTest::newRow("announced size too large") << false << int(HugeAnnounced)
                                              << QStringLiteral("Download: file size (4294967295) too large");
    QTest::newRow("burst, announced size too large") << true << int(HugeAnnounced)
                                                     << QStringLiteral("Download: file size (4294967295) too large");
    // The announced size is 1000 but the real file has 3000 bytes, so the server sends full
    // blocks. The one at 956 would reach 956 + 239 = 1195 and is refused. The blocks before it end
    // at or below 956 and pass.
    QTest::newRow("data beyond the announced size")
        << false << int(AnnouncedSmaller)
        << QStringLiteral("Download: Offset (956) and size (239) returned beyond file size (1000)");
    QTest::newRow("burst, data beyond the announced size")
        << true << int(AnnouncedSmaller)
        << QStringLiteral("Download: Offset (956) and size (239) returned beyond file size (1000)");
    QTest::newRow("burst, offset far beyond")
        << true << int(BurstOffsetFar)
        << QStringLiteral("Download: Offset (5000000) and size (239) returned beyond file size (3000)");
    // The opposite case: the vehicle reports the end of the file after 3000 bytes although it
    // announced 4000, and a short file must not be saved as a complete one.
    QTest::newRow("file shorter than announced") << false << int(AnnouncedLarger)
                                                 << QStringLiteral("Download: file ended at 3000 of 4000 bytes");
    QTest::newRow("burst, file shorter than announced") << true << int(AnnouncedLarger)
                                                        << QStringLiteral("Download: file ended at 3000 of 4000 bytes");
    QTest::newRow("read offset differs")
        << false << int(ReadOffsetDiffers)
        << QStringLiteral("Download: Offset returned (240) differs from offset requested/expected (239)");
    QTest::newRow("read session differs") << false << int(ReadSessionDiffers)
                                          << QStringLiteral("Download: Incorrect session returned");
    QTest::newRow("burst session differs") << true << int(ReadSessionDiffers)
                                           << QStringLiteral("Download: Incorrect session returned");
    QTest::newRow("read refused") << false << int(ReadRefused) << QStringLiteral("Nak received, error: unknown error");
}

void TestFileManager::downloadBounds()
{
    QFETCH(bool, burst);
    QFETCH(int, fault);
    QFETCH(QString, error);

    m_ftp->setFile(kLogPath, seededBytes(3000, 5));
    int reads = 0;
    m_ftp->setReplyFilter([&](Packet &r) {
        if (r.reqOpcode == Ftp::OpenFileRO && r.opcode == Ftp::Ack) {
            uint32_t announced = 3000;
            if (fault == HugeAnnounced)
                announced = 0xFFFFFFFFu;
            else if (fault == AnnouncedSmaller)
                announced = 1000;
            else if (fault == AnnouncedLarger)
                announced = 4000;
            // The open reply carries the file size in the first four bytes of its data, and the
            // filter overwrites them there.
            std::memcpy(r.data, &announced, 4);
            return true;
        }
        if ((r.reqOpcode != Ftp::ReadFile && r.reqOpcode != Ftp::BurstReadFile) || r.opcode != Ftp::Ack)
            return true;
        ++reads;
        // The first data reply passes unchanged, so the fault meets a download that is already
        // running.
        if (reads != 2)
            return true;
        if (fault == BurstOffsetFar)
            r.offset = 5000000;
        else if (fault == ReadOffsetDiffers)
            r.offset += 1;
        else if (fault == ReadSessionDiffers)
            r.session ^= 1;
        else if (fault == ReadRefused) {
            r.opcode = Ftp::Nak;
            r.size = 1;
            r.data[0] = Ftp::Fail;
        }
        return true;
    });

    QSignalSpy complete(m_fm, &FileManager::commandComplete);
    QSignalSpy errors(m_fm, &FileManager::commandError);
    if (burst)
        m_fm->burstDownloadPath(kLogPath, QDir(m_dir.path()));
    else
        m_fm->downloadPath(kLogPath, QDir(m_dir.path()));
    QVERIFY(waitAnySpy({&complete, &errors}));
    QTRY_COMPARE(m_ftp->requestCount(Ftp::ResetSessions), 1);
    FakeVehicle::processEventsFor(30);

    QCOMPARE(spyTexts(errors), QStringList{error});
    QCOMPARE(complete.count(), 0);
    // A failed download leaves no partial file behind, not even when some of the data had arrived.
    QVERIFY(!QFile::exists(m_dir.filePath(QStringLiteral("log.bin"))));
    QCOMPARE(m_ftp->openSessions(), 0);
    m_ftp->setReplyFilter({});
    expectIdle();
}

// Heap in use now: arena bytes plus mmapped blocks (a large buffer is an mmapped block, counted
// in full even before its pages are touched).
static qint64 heapInUse()
{
    const struct mallinfo2 m = mallinfo2();
    return qint64(m.uordblks) + qint64(m.hblkhd);
}

void TestFileManager::downloadGapWindow_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<quint32>("announced"); // 0: the real size
    QTest::addColumn<quint32>("forgedOffset");
    QTest::addColumn<QString>("error");
    // The forged offset lies 65535 bytes below the announced size, so the packet is within the
    // file as announced and a check against that size alone would accept it. A client that made
    // its buffer reach that far would need about 2 GiB for a file of 3000 bytes.
    QTest::newRow("2 GiB announced, one burst packet near its end")
        << 3000 << quint32(0x7FFEFFFF) << quint32(0x7FFE0000)
        << QStringLiteral("Download: file ended at 3000 of 2147418111 bytes");
    // Here the announced size is true and the forged packet points to 5 MiB in a file of 6 MiB.
    // The download has to end with the right content all the same.
    QTest::newRow("forged packet far ahead inside a real file")
        << 6 * 1024 * 1024 << quint32(0) << quint32(5 * 1024 * 1024) << QString();
}

void TestFileManager::downloadGapWindow()
{
    QFETCH(int, size);
    QFETCH(quint32, announced);
    QFETCH(quint32, forgedOffset);
    QFETCH(QString, error);

    const QByteArray content = seededBytes(size, 23);
    m_ftp->setFile(kLogPath, content);
    // Measured after the content is made and handed to the server, so these buffers do not count
    // as growth.
    const qint64 base = heapInUse();
    qint64 peak = base;
    bool forged = false;
    m_ftp->setReplyFilter([&](Packet &r) {
        // Samples the heap at each reply, because the peak lies during the download and the
        // buffers may be freed again by its end.
        peak = std::max(peak, heapInUse());
        if (r.opcode != Ftp::Ack)
            return true;
        if (r.reqOpcode == Ftp::OpenFileRO && announced != 0) {
            std::memcpy(r.data, &announced, 4);
        } else if (r.reqOpcode == Ftp::BurstReadFile && r.offset == 239 && !forged) {
            // The second packet of the first burst claims to lie far ahead, with bytes of its own.
            forged = true;
            r.offset = forgedOffset;
            // The bytes do not match the file at that place, so storing them there without
            // replacing them later would make the content comparison fail.
            std::memset(r.data, 0xEE, sizeof r.data);
        }
        return true;
    });

    QSignalSpy complete(m_fm, &FileManager::commandComplete);
    QSignalSpy errors(m_fm, &FileManager::commandError);
    m_fm->burstDownloadPath(kLogPath, QDir(m_dir.path()));
    QVERIFY(waitAnySpy({&complete, &errors}, 60000));
    QTRY_VERIFY(m_ftp->requestCount(Ftp::ResetSessions) >= 1);
    QVERIFY(forged);

    // Memory grew with the bytes that arrived, not with what the vehicle claimed.
    const qint64 grown = peak - base;
    // The limit is three times the real size and 32 MiB more. This gives about 32 MiB for the
    // small file and 50 MiB for the one of 6 MiB, both far below the 2 GiB that the first row
    // announces.
    QVERIFY2(grown < 3 * qint64(size) + 32 * 1024 * 1024, qPrintable(QString::number(grown)));
    const QString local = m_dir.filePath(QStringLiteral("log.bin"));
    if (error.isEmpty()) {
        QCOMPARE(spyTexts(errors), QStringList());
        QCOMPARE(complete.count(), 1);
        QVERIFY(readFileBytes(local) == content);
        // The packet lost to the forgery was read again on its own.
        bool reread = false;
        for (const Packet &p : m_ftp->requestsOf(Ftp::ReadFile))
            reread = reread || p.offset == 239;
        QVERIFY(reread);
    } else {
        QCOMPARE(spyTexts(errors), QStringList{error});
        QCOMPARE(complete.count(), 0);
        QVERIFY(!QFile::exists(local));
    }
    m_ftp->setReplyFilter({});
    expectIdle();
}

void TestFileManager::downloadOpenRefused_data()
{
    QTest::addColumn<bool>("burst");
    QTest::addColumn<bool>("fileExists");
    QTest::addColumn<QString>("error");
    QTest::newRow("missing file") << false << false << QStringLiteral("Nak received, error: unknown error code");
    QTest::newRow("burst, missing file") << true << false << QStringLiteral("Nak received, error: unknown error code");
    QTest::newRow("no session free") << false << true << QStringLiteral("Nak received, error: no sessions available");
}

void TestFileManager::downloadOpenRefused()
{
    QFETCH(bool, burst);
    QFETCH(bool, fileExists);
    QFETCH(QString, error);
    if (fileExists) {
        m_ftp->setFile(kLogPath, seededBytes(500, 13));
        // The file is there, but without a free session the open fails for that reason and not for
        // a missing file.
        m_ftp->setMaxSessions(0);
    }
    QSignalSpy complete(m_fm, &FileManager::commandComplete);
    QSignalSpy errors(m_fm, &FileManager::commandError);
    if (burst)
        m_fm->burstDownloadPath(kLogPath, QDir(m_dir.path()));
    else
        m_fm->downloadPath(kLogPath, QDir(m_dir.path()));
    QVERIFY(waitAnySpy({&complete, &errors}));
    // The client sends a reset after a refused open too, although it was given no session.
    QTRY_COMPARE(m_ftp->requestCount(Ftp::ResetSessions), 1);
    FakeVehicle::processEventsFor(30);
    QCOMPARE(spyTexts(errors), QStringList{error});
    QCOMPARE(complete.count(), 0);
    // A refusal is an answer, so the open request is not sent again.
    QCOMPARE(m_ftp->requestCount(Ftp::OpenFileRO), 1);
    QVERIFY(!QFile::exists(m_dir.filePath(QStringLiteral("log.bin"))));
    // The refusal freed the client.
    m_ftp->setMaxSessions(4);
    expectIdle();
}

// The local name is what follows the last slash, so a path that ends with one has an empty name. A
// backslash does not separate parts here, and the whole text becomes the name. Names of this kind
// could lead out of the target folder, and the client has to refuse them.
void TestFileManager::downloadNameRefused_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("name");
    QTest::newRow("ends with a slash") << QStringLiteral("APM/LOGS/") << QString();
    QTest::newRow("dot dot") << QStringLiteral("APM/..") << QStringLiteral("..");
    QTest::newRow("dot") << QStringLiteral(".") << QStringLiteral(".");
    QTest::newRow("backslash") << QStringLiteral("APM\\..\\..\\x") << QStringLiteral("APM\\..\\..\\x");
}

void TestFileManager::downloadNameRefused()
{
    QFETCH(QString, from);
    QFETCH(QString, name);
    QSignalSpy errors(m_fm, &FileManager::commandError);
    m_fm->burstDownloadPath(from, QDir(m_dir.path()));
    m_fm->downloadPath(from, QDir(m_dir.path()));
    const QString text = QStringLiteral("Download: invalid local file name (%1)").arg(name);
    // Both calls fail before a request is sent. The second one therefore finds a free client and
    // gives the same text instead of the busy message.
    QCOMPARE(spyTexts(errors), (QStringList{text, text}));
    // An empty path does nothing at all.
    m_fm->downloadPath(QString(), QDir(m_dir.path()));
    QCOMPARE(errors.count(), 2);
    FakeVehicle::processEventsFor(30);
    QCOMPARE(m_ftp->requestCount(Ftp::OpenFileRO), 0);
    expectIdle();
}

void TestFileManager::downloadSaveFails()
{
    m_ftp->setFile(kLogPath, seededBytes(700, 9));
    const QString folder = m_dir.filePath(QStringLiteral("missing/folder"));
    QSignalSpy complete(m_fm, &FileManager::commandComplete);
    QSignalSpy errors(m_fm, &FileManager::commandError);
    // The target folder does not exist and the client does not create it. The failure comes
    // through commandError like one from the vehicle, and the reset that follows ends the session
    // there.
    m_fm->downloadPath(kLogPath, QDir(folder));
    QVERIFY(waitAnySpy({&complete, &errors}));
    QCOMPARE(spyTexts(errors),
             QStringList{QStringLiteral("Unable to open local file for writing (%1)").arg(folder + "/log.bin")});
    QCOMPARE(complete.count(), 0);
    QTRY_COMPARE(m_ftp->requestCount(Ftp::ResetSessions), 1);
    expectIdle();
}

// A QCoreApplication is enough here: the link, the fake vehicle and the timers need an event loop
// but no display.
QTEST_GUILESS_MAIN(TestFileManager)
#include "tst_filemanager.moc"
