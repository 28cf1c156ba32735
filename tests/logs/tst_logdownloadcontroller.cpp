// On-board logs against the fake vehicle over UDP: listing and its re-requests, downloads through
// loss, lost chunks asked for in bursts, a second download while one runs, short chunks, a vehicle
// that goes quiet, cancel, file names, erase, the frames the vehicle receives and the signature file.

#include "fakevehicle.h"
#include "messagecapture.h"
#include "testfiles.h"
#include "link/myserialport.h"
#include "logs/logdownloadcontroller.h"
#include "logs/onboardlogentry.h"

#include <QDir>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QUdpSocket>
#include <QtTest>

namespace {

using Frame = FakeVehicle::Frame;

LogDownloadController *controller() { return LogDownloadController::getInstance(); }
OnboardLogModel *model() { return controller()->model(); }

QByteArray randomLog(int size, quint32 seed)
{
    QRandomGenerator random(seed);
    QByteArray bytes(size, Qt::Uninitialized);
    for (char &c : bytes)
        c = char(random.bounded(256));
    return bytes;
}

mavlink_log_entry_t logEntry(uint16_t id, uint16_t numLogs, uint32_t size, uint32_t timeUtc = 1700000000)
{
    mavlink_log_entry_t e;
    std::memset(&e, 0, sizeof e);
    e.id = id;
    e.num_logs = numLogs;
    e.last_log_num = numLogs;
    e.size = size;
    e.time_utc = timeUtc;
    return e;
}

mavlink_log_data_t logData(uint16_t id, uint32_t ofs, uint8_t count, char fill)
{
    mavlink_log_data_t d;
    std::memset(&d, 0, sizeof d);
    d.id = id;
    d.ofs = ofs;
    d.count = count;
    std::memset(d.data, fill, sizeof d.data);
    return d;
}

bool isLogRequest(const Frame &f)
{
    return f.msgid == MAVLINK_MSG_ID_LOG_REQUEST_LIST || f.msgid == MAVLINK_MSG_ID_LOG_REQUEST_DATA
           || f.msgid == MAVLINK_MSG_ID_LOG_ERASE;
}

// Stands in for the NPNT endpoint: records the requests, answers when told.
class SignatureStandIn : public QObject
{
    Q_OBJECT
public:
    QList<QPair<int, int>> requests;
    Q_INVOKABLE void requestLogFile(int fileId, int chunk) { requests.append({fileId, chunk}); }
signals:
    void sinatureReceived(QString dataBuffer, int fileID);
};

} // namespace

class TestLogDownloadController : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void formatByteSize_data();
    void formatByteSize();
    void requestFrames();
    void listingFillsPendingEntries();
    void listingAsksForMissingRuns();
    void listingRetriesAnUnansweredRequest();
    void listingIgnoresOtherSystemsAndOutOfBoundIds();
    void listingGivesUp();
    void listingCountsEmptyLogs_data();
    void listingCountsEmptyLogs();
    void chunkCount_data();
    void chunkCount();
    void binRequests_data();
    void binRequests();
    void downloadsThroughLoss();
    void lostChunksAskedForInBursts();
    void downloadWhileDownloading_data();
    void downloadWhileDownloading();
    void shortChunks_data();
    void shortChunks();
    void quietVehicleIsGivenUp_data();
    void quietVehicleIsGivenUp();
    void badLogDataIsIgnored();
    void cancelRemovesThePartialFile_data();
    void cancelRemovesThePartialFile();
    void sameLogTwiceGetsANewName();
    void emptyLogAndSelectionOutsideTheList();
    void refreshDuringDownloadCancelsIt();
    void eraseThenList();
    void signatureFile();
    void pageReadsTheList();

private:
    // Lists the fake's logs; false when the listing does not end with n entries all received.
    bool listAll(int n);
    QString downloadFolder() const { return QDir::currentPath() + QStringLiteral("/dl"); }

    MySerialPort *m_link = nullptr;
    FakeVehicle m_vehicle;
    SignatureStandIn m_standIn;
};

void TestLogDownloadController::initTestCase()
{
    m_link = MySerialPort::getInstance();
    QUdpSocket probe;
    QVERIFY(probe.bind(QHostAddress(QHostAddress::LocalHost), 0));
    const quint16 stationPort = probe.localPort();
    probe.close();
    m_link->setInterFace(INTERFACE_UDP);
    m_link->setHostAddr(QStringLiteral("127.0.0.1"));
    m_link->setHostPort(stationPort);
    m_link->setTelemTimeOut(60);
    m_vehicle.setParamAutoReply(false);
    QVERIFY(m_vehicle.startUdp(stationPort));
    m_link->openSerialPort();
    QVERIFY(m_link->isSerialPortOpen());
    m_vehicle.startHeartbeat(500);
    // The station learns where the vehicle is from its first datagram.
    QVERIFY(m_vehicle.waitForMessage(MAVLINK_MSG_ID_HEARTBEAT, 5000) >= 0);
    controller()->setSignatureSource(&m_standIn);
}

void TestLogDownloadController::init()
{
    controller()->cancel();
    QDir(downloadFolder()).removeRecursively();
    QVERIFY(QDir().mkpath(downloadFolder()));
    m_vehicle.setLogAutoReply(true);
    m_vehicle.setLogLoss(0, 0, 1);
    m_vehicle.setLogLinePace(0);
    m_vehicle.setLogLatency(0);
    m_vehicle.setSendFilter({});
    m_vehicle.setOnboardLogs({});
    m_vehicle.clearFrames();
}

void TestLogDownloadController::cleanup()
{
    controller()->cancel();
}

bool TestLogDownloadController::listAll(int n)
{
    controller()->refresh();
    if (!controller()->requestingList())
        return false;
    QElapsedTimer clock;
    clock.start();
    while (controller()->requestingList() && clock.elapsed() < 20000)
        QTest::qWait(5);
    if (controller()->requestingList() || model()->count() != n)
        return false;
    for (int i = 0; i < n; ++i) {
        if (!model()->get(i)->received())
            return false;
    }
    return true;
}

void TestLogDownloadController::formatByteSize_data()
{
    QTest::addColumn<quint64>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("0") << quint64(0) << "0";
    QTest::newRow("1023") << quint64(1023) << QLocale().toString(1023);
    QTest::newRow("1024") << quint64(1024) << "1.0kB";
    QTest::newRow("1.5 MB") << quint64(1572864) << "1.5MB";
    QTest::newRow("2 GB") << quint64(2) * 1024 * 1024 * 1024 << "2.0GB";
    QTest::newRow("3 TB") << quint64(3) * 1024 * 1024 * 1024 * 1024 << "3.0TB";
}

void TestLogDownloadController::formatByteSize()
{
    QFETCH(quint64, bytes);
    QFETCH(QString, text);
    QCOMPARE(LogDownloadController::formatByteSize(bytes), text);
}

// Requests leave as 255/1 in MAVLink 2 on one sequence counter, addressed to system 1; the erase
// goes through the link like the others.
void TestLogDownloadController::requestFrames()
{
    m_vehicle.setOnboardLogs({{1700000000, randomLog(300, 1)}});
    QVERIFY(listAll(1));
    controller()->togleSelected(0);
    QSignalSpy done(controller(), &LogDownloadController::logdownloadcomplete);
    controller()->download(downloadFolder());
    QVERIFY(done.wait(5000));
    controller()->eraseAll();
    QTRY_VERIFY_WITH_TIMEOUT(!controller()->requestingList(), 5000);

    QList<Frame> requests;
    for (const Frame &f : m_vehicle.frames()) {
        if (isLogRequest(f))
            requests.append(f);
    }
    QCOMPARE(requests.size(), 4);
    const QList<uint32_t> ids = {MAVLINK_MSG_ID_LOG_REQUEST_LIST, MAVLINK_MSG_ID_LOG_REQUEST_DATA,
                                 MAVLINK_MSG_ID_LOG_ERASE, MAVLINK_MSG_ID_LOG_REQUEST_LIST};
    for (int i = 0; i < requests.size(); ++i) {
        const Frame &f = requests.at(i);
        QCOMPARE(f.msgid, ids.at(i));
        QCOMPARE(int(f.sysid), 255);
        QCOMPARE(int(f.compid), 1);
        QCOMPARE(f.version, 2);
        QVERIFY(!f.isSigned);
        if (i > 0)
            QCOMPARE(int(f.seq), (requests.at(i - 1).seq + 1) % 256);
    }
    const auto list = requests.at(0).decode<mavlink_log_request_list_t>();
    QCOMPARE(int(list.start), 0);
    QCOMPARE(int(list.end), 10);
    QCOMPARE(int(list.target_system), 1);
    QCOMPARE(int(list.target_component), 0);
    const auto data = requests.at(1).decode<mavlink_log_request_data_t>();
    QCOMPARE(int(data.id), 1);
    QCOMPARE(data.ofs, 0u);
    QCOMPARE(data.count, 4u * 90u); // the whole of a one-bin log of four chunks
    QCOMPARE(int(data.target_system), 1);
    QCOMPARE(m_vehicle.logErases(), 1);
}

// A first LOG_ENTRY of 3 logs makes three pending entries; vehicle ids start at 1.
void TestLogDownloadController::listingFillsPendingEntries()
{
    m_vehicle.setLogAutoReply(false);
    controller()->refresh();
    QVERIFY(m_vehicle.waitForMessage(MAVLINK_MSG_ID_LOG_REQUEST_LIST) >= 0);
    m_vehicle.send(MAVLINK_MSG_ID_LOG_ENTRY, logEntry(1, 3, 1000, 1700000000));
    QTRY_COMPARE_WITH_TIMEOUT(model()->count(), 3, 3000);
    QTRY_VERIFY_WITH_TIMEOUT(model()->get(0)->received(), 3000);
    QCOMPARE(model()->get(0)->size(), 1000u);
    QCOMPARE(model()->get(0)->time(), QDateTime::fromSecsSinceEpoch(1700000000));
    QCOMPARE(model()->get(0)->status(), QStringLiteral("Available"));
    QCOMPARE(model()->get(1)->status(), QStringLiteral("Pending"));
    QVERIFY(!model()->get(2)->received());
    m_vehicle.send(MAVLINK_MSG_ID_LOG_ENTRY, logEntry(3, 3, 3000));
    QTRY_VERIFY_WITH_TIMEOUT(model()->get(2)->received(), 3000);
    QCOMPARE(model()->get(2)->size(), 3000u);
    QVERIFY(!model()->get(1)->received());
    QVERIFY(controller()->requestingList());
    m_vehicle.send(MAVLINK_MSG_ID_LOG_ENTRY, logEntry(2, 3, 2000));
    QTRY_VERIFY_WITH_TIMEOUT(!controller()->requestingList(), 3000);
    QCOMPARE(model()->get(1)->size(), 2000u);
}

// With entries 0 and 3 of 5 received, the re-request asks for vehicle ids 2 through 3.
void TestLogDownloadController::listingAsksForMissingRuns()
{
    m_vehicle.setLogAutoReply(false);
    controller()->refresh();
    QVERIFY(m_vehicle.waitForMessage(MAVLINK_MSG_ID_LOG_REQUEST_LIST) >= 0);
    const int from = m_vehicle.frameCount();
    m_vehicle.send(MAVLINK_MSG_ID_LOG_ENTRY, logEntry(1, 5, 100));
    m_vehicle.send(MAVLINK_MSG_ID_LOG_ENTRY, logEntry(4, 5, 400));
    const int at = m_vehicle.waitForMessage(MAVLINK_MSG_ID_LOG_REQUEST_LIST, 3000, from);
    QVERIFY(at >= 0);
    const auto rq = m_vehicle.frame(at).decode<mavlink_log_request_list_t>();
    QCOMPARE(int(rq.start), 2);
    QCOMPARE(int(rq.end), 3);
    QVERIFY(model()->get(3)->received());
}

// A request lost on the way out is sent again; the list then fills.
void TestLogDownloadController::listingRetriesAnUnansweredRequest()
{
    m_vehicle.setOnboardLogs({{1, randomLog(10, 2)}, {2, randomLog(20, 3)}});
    m_vehicle.setLogAutoReply(false);
    controller()->refresh();
    QVERIFY(m_vehicle.waitForMessage(MAVLINK_MSG_ID_LOG_REQUEST_LIST) >= 0);
    m_vehicle.setLogAutoReply(true);
    QTRY_VERIFY_WITH_TIMEOUT(!controller()->requestingList(), 12000);
    QCOMPARE(m_vehicle.count(MAVLINK_MSG_ID_LOG_REQUEST_LIST), 2);
    QCOMPARE(model()->count(), 2);
    QVERIFY(model()->get(1)->received());
}

void TestLogDownloadController::listingIgnoresOtherSystemsAndOutOfBoundIds()
{
    m_vehicle.setLogAutoReply(false);
    controller()->refresh();
    QVERIFY(m_vehicle.waitForMessage(MAVLINK_MSG_ID_LOG_REQUEST_LIST) >= 0);
    m_vehicle.setSystemId(2);
    m_vehicle.send(MAVLINK_MSG_ID_LOG_ENTRY, logEntry(1, 4, 100));
    m_vehicle.setSystemId(1);
    m_vehicle.send(MAVLINK_MSG_ID_LOG_ENTRY, logEntry(1, 2, 100));
    QTRY_COMPARE_WITH_TIMEOUT(model()->count(), 2, 3000);
    MessageCapture capture;
    // Id 0 after the offset became 1 is index 65535; with size 0 it changes nothing silently.
    m_vehicle.send(MAVLINK_MSG_ID_LOG_ENTRY, logEntry(0, 2, 0));
    m_vehicle.send(MAVLINK_MSG_ID_LOG_ENTRY, logEntry(0, 2, 50));
    m_vehicle.send(MAVLINK_MSG_ID_LOG_ENTRY, logEntry(2, 2, 200));
    QTRY_VERIFY_WITH_TIMEOUT(!controller()->requestingList(), 3000);
    QVERIFY(!capture.firstContaining(QStringLiteral("Received log entry for out-of-bound index: 65535")).isNull());
    QCOMPARE(capture.messages().filter(QStringLiteral("out-of-bound")).size(), 1);
    QCOMPARE(model()->get(0)->size(), 100u);
    QCOMPARE(model()->get(1)->size(), 200u);
}

// Three re-requests without an answer, then the missing entries read "Error".
void TestLogDownloadController::listingGivesUp()
{
    m_vehicle.setLogAutoReply(false);
    controller()->refresh();
    QVERIFY(m_vehicle.waitForMessage(MAVLINK_MSG_ID_LOG_REQUEST_LIST) >= 0);
    m_vehicle.send(MAVLINK_MSG_ID_LOG_ENTRY, logEntry(1, 3, 100));
    // Each re-request waits the full listing time-out.
    QTRY_VERIFY_WITH_TIMEOUT(!controller()->requestingList(), 20000);
    QCOMPARE(m_vehicle.count(MAVLINK_MSG_ID_LOG_REQUEST_LIST), 4);
    QCOMPARE(model()->get(0)->status(), QStringLiteral("Available"));
    QCOMPARE(model()->get(1)->status(), QStringLiteral("Error"));
    QCOMPARE(model()->get(2)->status(), QStringLiteral("Error"));
}

void TestLogDownloadController::listingCountsEmptyLogs_data()
{
    QTest::addColumn<QList<int>>("sizes");
    QTest::newRow("only log empty") << QList<int>{0};
    QTest::newRow("empty between two") << QList<int>{100, 0, 50};
    QTest::newRow("empty last") << QList<int>{100, 0};
}

// A log of size 0 is an answer like any other: the listing ends with it "Available", asked once,
// and its download is an empty file.
void TestLogDownloadController::listingCountsEmptyLogs()
{
    QFETCH(QList<int>, sizes);
    QList<FakeVehicle::OnboardLog> logs;
    for (int i = 0; i < sizes.size(); ++i)
        logs.append({uint32_t(1700000000 + i), randomLog(sizes.at(i), quint32(20 + i))});
    m_vehicle.setOnboardLogs(logs);
    controller()->refresh();
    QTRY_VERIFY_WITH_TIMEOUT(!controller()->requestingList(), 3000);
    QCOMPARE(model()->count(), sizes.size());
    for (int i = 0; i < sizes.size(); ++i) {
        QVERIFY(model()->get(i)->received());
        QCOMPARE(model()->get(i)->size(), uint(sizes.at(i)));
        QCOMPARE(model()->get(i)->status(), QStringLiteral("Available"));
        QCOMPARE(model()->get(i)->time(), QDateTime::fromSecsSinceEpoch(1700000000 + i));
    }
    QCOMPARE(m_vehicle.count(MAVLINK_MSG_ID_LOG_REQUEST_LIST), 1);

    const int empty = sizes.indexOf(0);
    controller()->togleSelected(empty);
    QSignalSpy done(controller(), &LogDownloadController::logdownloadcomplete);
    controller()->download(downloadFolder());
    QCOMPARE(done.count(), 1);
    QCOMPARE(model()->get(empty)->status(), QStringLiteral("Downloaded"));
    QCOMPARE(QFileInfo(downloadFolder() + QStringLiteral("/%1_log.bin").arg(empty)).size(), 0);
    QCOMPARE(m_vehicle.count(MAVLINK_MSG_ID_LOG_REQUEST_DATA), 0);

    // No list request follows: a refresh after the re-request time is the marker, and the second.
    QTest::qWait(600);
    const int from = m_vehicle.frameCount();
    controller()->refresh();
    QVERIFY(m_vehicle.waitForMessage(MAVLINK_MSG_ID_LOG_REQUEST_LIST, 3000, from) >= 0);
    QCOMPARE(m_vehicle.count(MAVLINK_MSG_ID_LOG_REQUEST_LIST), 2);
}

void TestLogDownloadController::chunkCount_data()
{
    QTest::addColumn<quint64>("size");
    QTest::addColumn<quint32>("chunks");
    QTest::newRow("empty") << quint64(0) << 0u;
    QTest::newRow("one byte") << quint64(1) << 1u;
    QTest::newRow("one chunk") << quint64(90) << 1u;
    QTest::newRow("a chunk and a byte") << quint64(91) << 2u;
    QTest::newRow("last size 32 bits could round") << quint64(4294921216u) << 47721347u;
    QTest::newRow("first size 32 bits overflow") << quint64(4294921217u) << 47721347u;
    QTest::newRow("largest listed size") << quint64(0xFFFFFFFFu) << 47721859u;
}

// The chunks a download waits for: a listed size near 4 GiB must not wrap to a handful.
void TestLogDownloadController::chunkCount()
{
    QFETCH(quint64, size);
    QFETCH(quint32, chunks);
    QCOMPARE(LogDownloadController::chunkCount(size), chunks);
}

// Chunks lost on the way (a run of five, two with one between, a single one, a pair) in the first
// part of a log are each asked for once, a run or a close pair in one request, and the requests
// leave one after the other as the vehicle ends its run, without a round trip between them.
void TestLogDownloadController::lostChunksAskedForInBursts()
{
    const int latencyMs = 25;
    const QByteArray log = randomLog(450 * 90, 30);
    m_vehicle.setOnboardLogs({{1, log}});
    m_vehicle.setLogLinePace(921600);
    m_vehicle.setLogLatency(latencyMs);
    QVERIFY(listAll(1));
    QSet<quint32> toLose = {100, 101, 102, 103, 104, 150, 152, 200, 250, 251};
    m_vehicle.setSendFilter([&toLose](const mavlink_message_t &msg) {
        if (msg.msgid != MAVLINK_MSG_ID_LOG_DATA)
            return false;
        return toLose.remove(mavlink_msg_log_data_get_ofs(&msg) / 90);
    });
    controller()->togleSelected(0);
    QSignalSpy done(controller(), &LogDownloadController::logdownloadcomplete);
    controller()->download(downloadFolder());
    QVERIFY(done.wait(10000));
    QVERIFY(toLose.isEmpty());
    QCOMPARE(readFileBytes(downloadFolder() + "/0_log.bin"), log);

    // The first request after the whole log's that touches a run covers all of it. (A request the
    // vehicle had not begun when the next one came is asked again later; that is no loss.)
    const QList<QPair<quint32, quint32>> runs = {{100, 5}, {150, 3}, {200, 1}, {250, 2}};
    const QList<Frame> asked = m_vehicle.framesOf(MAVLINK_MSG_ID_LOG_REQUEST_DATA);
    QList<qint64> askedAt;
    for (const auto &run : runs) {
        const quint64 from = quint64(run.first) * 90;
        const quint64 to = quint64(run.first + run.second) * 90;
        bool found = false;
        for (int i = 1; i < asked.size() && !found; ++i) {
            const auto rq = asked.at(i).decode<mavlink_log_request_data_t>();
            if (quint64(rq.ofs) >= to || quint64(rq.ofs) + rq.count <= from)
                continue;
            QVERIFY2(rq.ofs <= from && quint64(rq.ofs) + rq.count >= to,
                     qPrintable(QStringLiteral("run at %1 asked for in parts").arg(run.first)));
            askedAt << asked.at(i).msecs;
            found = true;
        }
        QVERIFY2(found, qPrintable(QStringLiteral("run at %1 never asked for").arg(run.first)));
    }
    // One after the other, not one per round trip of 50 ms.
    std::sort(askedAt.begin(), askedAt.end());
    QVERIFY2(askedAt.last() - askedAt.first() < 2 * latencyMs,
             qPrintable(QStringLiteral("the four requests spread over %1 ms").arg(askedAt.last() - askedAt.first())));
}

void TestLogDownloadController::downloadWhileDownloading_data()
{
    QTest::addColumn<int>("second");
    QTest::newRow("another log") << 1;
    QTest::newRow("the same log again") << 0;
}

// The page's OK pressed while a download runs: the running file is cancelled and removed, the
// chosen one downloads whole; no file of unsent bytes is left.
void TestLogDownloadController::downloadWhileDownloading()
{
    QFETCH(int, second);
    const QList<QByteArray> logs = {randomLog(4 * 46080, 40), randomLog(3000, 41)};
    m_vehicle.setOnboardLogs({{1, logs.at(0)}, {2, logs.at(1)}});
    m_vehicle.setLogLinePace(115200);
    QVERIFY(listAll(2));
    const QString folder = QDir::homePath() + QStringLiteral("/Downloads");
    QDir(folder).removeRecursively();
    QSignalSpy done(controller(), &LogDownloadController::logdownloadcomplete);
    controller()->togleSelected(0);
    controller()->download();
    QTRY_VERIFY_WITH_TIMEOUT(model()->get(0)->status().contains(QStringLiteral("/s)")), 5000);
    QVERIFY(QFileInfo::exists(folder + "/0_log.bin"));

    controller()->togleSelected(second);
    controller()->download();
    QVERIFY(controller()->downloadingLogs());
    if (second != 0) {
        QCOMPARE(model()->get(0)->status(), QStringLiteral("Canceled"));
        QVERIFY(!QFileInfo::exists(folder + "/0_log.bin"));
    }
    QVERIFY(done.wait(20000));
    QTRY_VERIFY_WITH_TIMEOUT(!controller()->downloadingLogs(), 3000);
    QCOMPARE(done.count(), 1);
    QCOMPARE(model()->get(second)->status(), QStringLiteral("Downloaded"));
    QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{QStringLiteral("%1_log.bin").arg(second)});
    QCOMPARE(readFileBytes(folder + QStringLiteral("/%1_log.bin").arg(second)), logs.at(second));
    if (second != 0)
        QCOMPARE(model()->get(0)->status(), QStringLiteral("Canceled"));
    QDir(folder).removeRecursively();
}

void TestLogDownloadController::shortChunks_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("shortOfs"); // -1: none injected
    QTest::addColumn<int>("shortCount");
    QTest::addColumn<bool>("askedAgain");
    QTest::newRow("count 10 mid-log") << 600 * 90 << 100 * 90 << 10 << true;
    QTest::newRow("count 89 in the first chunk") << 600 * 90 << 0 << 89 << true;
    QTest::newRow("short where a full last chunk ends the log") << 600 * 90 << 599 * 90 << 50 << true;
    QTest::newRow("short last chunk of an uneven log") << 600 * 90 + 7 << -1 << 0 << false;
}

// Only the chunk that ends the log may be short; a short one elsewhere is asked for again, and
// the file is what the vehicle has, never zeros in its place.
void TestLogDownloadController::shortChunks()
{
    QFETCH(int, size);
    QFETCH(int, shortOfs);
    QFETCH(int, shortCount);
    QFETCH(bool, askedAgain);
    const QByteArray log = randomLog(size, quint32(size + shortOfs));
    m_vehicle.setOnboardLogs({{1, log}});
    m_vehicle.setLogLinePace(921600);
    if (shortOfs >= 0)
        m_vehicle.setLogShortChunk(uint32_t(shortOfs), uint8_t(shortCount));
    QVERIFY(listAll(1));
    // The counts of the chunk in question as they reach the station.
    const int at = shortOfs >= 0 ? shortOfs : size / 90 * 90;
    QList<int> counts;
    QObject scope;
    connect(m_link, &MySerialPort::logDataResponce, &scope, [&](mavlink_message_t msg) {
        if (mavlink_msg_log_data_get_ofs(&msg) == uint32_t(at))
            counts << mavlink_msg_log_data_get_count(&msg);
    });
    MessageCapture capture;
    controller()->togleSelected(0);
    QSignalSpy done(controller(), &LogDownloadController::logdownloadcomplete);
    controller()->download(downloadFolder());
    QVERIFY(done.wait(10000));
    QCOMPARE(model()->get(0)->status(), QStringLiteral("Downloaded"));
    QCOMPARE(readFileBytes(downloadFolder() + "/0_log.bin"), log);
    QVERIFY(!counts.isEmpty());
    if (askedAgain) {
        // The short copy came first, was refused, and the whole chunk was asked for and came.
        QCOMPARE(counts.first(), shortCount);
        QVERIFY(counts.size() >= 2);
        QCOMPARE(counts.at(1), int(std::min(90, size - at)));
    } else {
        QCOMPARE(counts.first(), size - at);
    }
    QCOMPARE(!capture.firstContaining(QStringLiteral("Ignored short log data")).isNull(), askedAgain);
}

void TestLogDownloadController::quietVehicleIsGivenUp_data()
{
    QTest::addColumn<int>("latencyMs");
    QTest::newRow("loopback") << 0;
    QTest::newRow("30 ms each way") << 30;
}

// A vehicle that stops sending mid-download is asked again no sooner than a round trip, then less
// and less often, never more than 500 ms apart, and given up after 5 s without data: "Error",
// the partial file removed, nothing asked after.
void TestLogDownloadController::quietVehicleIsGivenUp()
{
    QFETCH(int, latencyMs);
    m_vehicle.setOnboardLogs({{1, randomLog(800 * 90, 50)}});
    m_vehicle.setLogLinePace(921600);
    m_vehicle.setLogLatency(latencyMs);
    QVERIFY(listAll(1));
    m_vehicle.setLogDataLimit(300);

    QElapsedTimer clock;
    clock.start();
    qint64 lastData = -1;
    QList<QPair<qint64, mavlink_log_request_data_t>> requests;
    // Lives as long as the records the connections write to, also when a check fails early.
    QObject scope;
    connect(m_link, &MySerialPort::logDataResponce, &scope, [&] { lastData = clock.elapsed(); });
    connect(&m_vehicle, &FakeVehicle::frameReceived, &scope, [&](const Frame &f) {
        if (f.msgid == MAVLINK_MSG_ID_LOG_REQUEST_DATA)
            requests.append({clock.elapsed() - latencyMs, f.decode<mavlink_log_request_data_t>()});
    });
    QSignalSpy failed(controller(), &LogDownloadController::downloadFailed);
    controller()->togleSelected(0);
    controller()->download(downloadFolder());
    QTRY_VERIFY_WITH_TIMEOUT(!controller()->downloadingLogs(), 9000);
    const qint64 gaveUp = clock.elapsed();
    QCOMPARE(model()->get(0)->status(), QStringLiteral("Error"));
    QCOMPARE(failed.count(), 1);
    QVERIFY(failed.at(0).at(0).toString().contains(QStringLiteral("stopped sending")));
    QVERIFY(!QFileInfo::exists(downloadFolder() + "/0_log.bin"));
    QVERIFY(lastData > 0);
    QVERIFY2(gaveUp - lastData >= 5000 && gaveUp - lastData < 6500,
             qPrintable(QStringLiteral("given up %1 ms after the last data").arg(gaveUp - lastData)));

    // What the silence made the station ask again (a request for the log's next run is no resend):
    // the first a round trip or more after the last data, then spaced by at least a round trip,
    // growing, at most 500 ms apart.
    QList<qint64> resent = {lastData};
    quint64 askedUpTo = 0;
    for (const auto &rq : requests) {
        if (rq.first > lastData && rq.second.ofs < askedUpTo)
            resent << rq.first;
        askedUpTo = std::max(askedUpTo, quint64(rq.second.ofs) + rq.second.count);
    }
    QVERIFY2(resent.size() >= 9 && resent.size() <= 26, qPrintable(QString::number(resent.size())));
    for (int i = 1; i < resent.size(); ++i) {
        const qint64 gap = resent.at(i) - resent.at(i - 1);
        QVERIFY2(gap >= std::max(2 * latencyMs, 18) && gap <= 650,
                 qPrintable(QStringLiteral("resend %1 after %2 ms").arg(i).arg(gap)));
        if (i > 1)
            QVERIFY2(gap >= resent.at(i - 1) - resent.at(i - 2) - 20 || gap >= 450,
                     qPrintable(QStringLiteral("resend %1 sooner than the one before").arg(i)));
    }
    QVERIFY(resent.last() - resent.at(resent.size() - 2) >= 450);

    // Nothing more is asked: a list request after the window is the marker.
    const int before = requests.size();
    QTest::qWait(600);
    const int from = m_vehicle.frameCount();
    controller()->refresh();
    QVERIFY(m_vehicle.waitForMessage(MAVLINK_MSG_ID_LOG_REQUEST_LIST, 3000, from) >= 0);
    QCOMPARE(requests.size(), before);
}

void TestLogDownloadController::binRequests_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<QList<quint32>>("binRequests"); // offset, count per bin request
    QTest::newRow("one bin exactly") << 46080 << QList<quint32>{0, 46080};
    QTest::newRow("one bin and a chunk") << 46081 << QList<quint32>{0, 46080, 46080, 90};
    QTest::newRow("short last bin") << 2 * 46080 + 100 << QList<quint32>{0, 46080, 46080, 46080, 92160, 180};
}

// Without loss the log is asked for in order, in runs of 512 chunks (a run's tail that the next
// request cut off on the vehicle is asked for on its own).
void TestLogDownloadController::binRequests()
{
    QFETCH(int, size);
    QFETCH(QList<quint32>, binRequests);
    const QByteArray log = randomLog(size, quint32(size));
    m_vehicle.setOnboardLogs({{1, log}});
    m_vehicle.setLogLinePace(921600);
    QVERIFY(listAll(1));
    controller()->togleSelected(0);
    QSignalSpy done(controller(), &LogDownloadController::logdownloadcomplete);
    controller()->download(downloadFolder());
    QVERIFY(done.wait(10000));
    QCOMPARE(readFileBytes(downloadFolder() + "/0_log.bin"), log);
    // The runs in order; a re-request after a time-out (a loaded machine may be late to read a
    // chunk) asks only for what is missing.
    QList<quint32> seen;
    for (const Frame &f : m_vehicle.framesOf(MAVLINK_MSG_ID_LOG_REQUEST_DATA)) {
        const auto rq = f.decode<mavlink_log_request_data_t>();
        QVERIFY(quint64(rq.ofs) + rq.count <= (quint64(size) + 89) / 90 * 90);
        if (rq.ofs % 46080 == 0 && (seen.isEmpty() || seen.at(seen.size() - 2) != rq.ofs))
            seen << rq.ofs << rq.count;
    }
    QCOMPARE(seen, binRequests);
    QCOMPARE(model()->get(0)->status(), QStringLiteral("Downloaded"));
    QVERIFY(!controller()->downloadingLogs());
}

// Three logs, one after the other, through 10 % loss both ways: every file as the vehicle has it.
void TestLogDownloadController::downloadsThroughLoss()
{
    const QList<QByteArray> logs = {randomLog(46080, 11), randomLog(46081, 12), randomLog(3 * 46080 + 1234, 13)};
    m_vehicle.setOnboardLogs({{1, logs.at(0)}, {2, logs.at(1)}, {3, logs.at(2)}});
    m_vehicle.setLogLinePace(921600);
    m_vehicle.setLogLoss(0.1, 0.1, 4711);
    QVERIFY(listAll(3));
    QSignalSpy done(controller(), &LogDownloadController::logdownloadcomplete);
    for (int i = 0; i < 3; ++i)
        model()->get(i)->setSelected(true);
    controller()->download(downloadFolder());
    QTRY_VERIFY_WITH_TIMEOUT(!controller()->downloadingLogs(), 60000);
    QCOMPARE(done.count(), 3);
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(model()->get(i)->status(), QStringLiteral("Downloaded"));
        QVERIFY2(readFileBytes(downloadFolder() + QStringLiteral("/%1_log.bin").arg(i)) == logs.at(i),
                 qPrintable(QString::number(i)));
    }
    QVERIFY(m_vehicle.logFramesLost() > 100);
    QVERIFY(m_vehicle.logRequestsLost() > 0);
}

// Data of another system, of a count of 0 or above 90, or claiming more than the listed size.
void TestLogDownloadController::badLogDataIsIgnored()
{
    m_vehicle.setOnboardLogs({{1, QByteArray(100, 'a')}});
    QVERIFY(listAll(1));
    m_vehicle.setLogAutoReply(false);
    controller()->togleSelected(0);
    controller()->download(downloadFolder());
    QVERIFY(m_vehicle.waitForMessage(MAVLINK_MSG_ID_LOG_REQUEST_DATA) >= 0);
    QSignalSpy done(controller(), &LogDownloadController::logdownloadcomplete);
    MessageCapture capture;
    m_vehicle.setSystemId(2);
    m_vehicle.send(MAVLINK_MSG_ID_LOG_DATA, logData(1, 0, 90, 'x'));
    m_vehicle.setSystemId(1);
    m_vehicle.send(MAVLINK_MSG_ID_LOG_DATA, logData(1, 0, 0, 'y'));
    m_vehicle.send(MAVLINK_MSG_ID_LOG_DATA, logData(1, 0, 91, 'y'));
    m_vehicle.send(MAVLINK_MSG_ID_LOG_DATA, logData(1, 45, 90, 'y'));
    m_vehicle.send(MAVLINK_MSG_ID_LOG_DATA, logData(1, 0, 90, 'b'));
    m_vehicle.send(MAVLINK_MSG_ID_LOG_DATA, logData(1, 90, 90, 'c')); // 80 bytes past the end
    QVERIFY(done.wait(3000));
    QCOMPARE(capture.messages().filter(QStringLiteral("count outside")).size(), 2);
    QVERIFY(!capture.firstContaining(QStringLiteral("Ignored misaligned incoming packet @ 45")).isNull());
    QCOMPARE(readFileBytes(downloadFolder() + "/0_log.bin"), QByteArray(90, 'b') + QByteArray(10, 'c'));
}

void TestLogDownloadController::cancelRemovesThePartialFile_data()
{
    QTest::addColumn<bool>("stationCloses");
    QTest::newRow("operator cancels") << false;
    QTest::newRow("station closes") << true;
}

void TestLogDownloadController::cancelRemovesThePartialFile()
{
    QFETCH(bool, stationCloses);
    m_vehicle.setOnboardLogs({{1, randomLog(4 * 46080, 5)}});
    m_vehicle.setLogLinePace(115200);
    QVERIFY(listAll(1));
    controller()->togleSelected(0);
    controller()->download(downloadFolder());
    const QString path = downloadFolder() + "/0_log.bin";
    QVERIFY(QFileInfo::exists(path));
    QTRY_VERIFY_WITH_TIMEOUT(model()->get(0)->status().contains(QStringLiteral("/s)")), 5000);
    QSignalSpy downloading(controller(), &LogDownloadController::downloadingLogsChanged);
    if (stationCloses)
        QVERIFY(QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit", Qt::DirectConnection));
    else
        controller()->cancel();
    QCOMPARE(downloading.count(), 1);
    QVERIFY(!controller()->downloadingLogs());
    QVERIFY(!QFileInfo::exists(path));
    QCOMPARE(model()->get(0)->status(), QStringLiteral("Canceled"));
    // Late data of the cancelled request writes nothing.
    FakeVehicle::processEventsFor(200);
    QVERIFY(!QFileInfo::exists(path));
}

void TestLogDownloadController::sameLogTwiceGetsANewName()
{
    const QByteArray log = randomLog(5000, 6);
    m_vehicle.setOnboardLogs({{1, randomLog(10, 7)}, {2, randomLog(10, 8)}, {3, randomLog(10, 9)}, {4, log}});
    QVERIFY(listAll(4));
    QSignalSpy done(controller(), &LogDownloadController::logdownloadcomplete);
    for (int round = 0; round < 2; ++round) {
        controller()->togleSelected(3);
        controller()->download(downloadFolder());
        QVERIFY(done.wait(5000));
    }
    QCOMPARE(readFileBytes(downloadFolder() + "/3_log.bin"), log);
    QCOMPARE(readFileBytes(downloadFolder() + "/3_log_1.bin"), log);
    QCOMPARE(controller()->logSavedDirectory(), downloadFolder());
}

void TestLogDownloadController::emptyLogAndSelectionOutsideTheList()
{
    m_vehicle.setOnboardLogs({{1, QByteArray()}, {2, randomLog(10, 10)}});
    m_vehicle.setLogAutoReply(false);
    controller()->refresh();
    QVERIFY(m_vehicle.waitForMessage(MAVLINK_MSG_ID_LOG_REQUEST_LIST) >= 0);
    m_vehicle.send(MAVLINK_MSG_ID_LOG_ENTRY, logEntry(2, 2, 10));
    QTRY_COMPARE_WITH_TIMEOUT(model()->count(), 2, 3000);
    controller()->cancel();

    controller()->togleSelected(0);
    QSignalSpy selected(model()->get(0), &OnboardLogEntry::selectedChanged);
    controller()->togleSelected(2);
    controller()->togleSelected(-1);
    QCOMPARE(selected.count(), 0);
    QVERIFY(model()->get(0)->selected());

    // Entry 0 was never listed: size 0, so its file is complete at once, and empty.
    QSignalSpy done(controller(), &LogDownloadController::logdownloadcomplete);
    const int requests = m_vehicle.count(MAVLINK_MSG_ID_LOG_REQUEST_DATA);
    controller()->download(downloadFolder());
    QCOMPARE(done.count(), 1);
    QVERIFY(!controller()->downloadingLogs());
    QCOMPARE(model()->get(0)->status(), QStringLiteral("Downloaded"));
    QVERIFY(QFileInfo::exists(downloadFolder() + "/0_log.bin"));
    QCOMPARE(QFileInfo(downloadFolder() + "/0_log.bin").size(), 0);
    QCOMPARE(m_vehicle.count(MAVLINK_MSG_ID_LOG_REQUEST_DATA), requests);

    // Nothing selected now: the download is refused with a reason, no file and no request.
    QSignalSpy refused(controller(), &LogDownloadController::downloadRefused);
    controller()->download(downloadFolder() + "/again");
    QCOMPARE(refused.count(), 1);
    QVERIFY(!refused.at(0).at(0).toString().isEmpty());
    QCOMPARE(done.count(), 1);
    QVERIFY(!controller()->downloadingLogs());
    QVERIFY(!QFileInfo::exists(downloadFolder() + "/again"));
    QCOMPARE(m_vehicle.count(MAVLINK_MSG_ID_LOG_REQUEST_DATA), requests);
}

void TestLogDownloadController::refreshDuringDownloadCancelsIt()
{
    m_vehicle.setOnboardLogs({{1, randomLog(2 * 46080, 14)}});
    m_vehicle.setLogLinePace(115200);
    QVERIFY(listAll(1));
    controller()->togleSelected(0);
    controller()->download(downloadFolder());
    QVERIFY(controller()->downloadingLogs());
    QVERIFY(listAll(1));
    QVERIFY(!controller()->downloadingLogs());
    QVERIFY(!QFileInfo::exists(downloadFolder() + "/0_log.bin"));
    QCOMPARE(model()->get(0)->status(), QStringLiteral("Available"));
}

void TestLogDownloadController::eraseThenList()
{
    m_vehicle.setOnboardLogs({{1, randomLog(10, 15)}, {2, randomLog(10, 16)}});
    QVERIFY(listAll(2));
    const int erases = m_vehicle.logErases();
    controller()->eraseAll();
    QCOMPARE(model()->count(), 0);
    QVERIFY(controller()->requestingList());
    QTRY_VERIFY_WITH_TIMEOUT(!controller()->requestingList(), 3000);
    QCOMPARE(m_vehicle.logErases(), erases + 1);
    QCOMPARE(model()->count(), 0);
    QVERIFY(m_vehicle.onboardLogs().isEmpty());
}

// The stand-in's answer for file id 3 lands in ~/Downloads/2_BinFile.sig; a failure passes on as it is.
void TestLogDownloadController::signatureFile()
{
    m_standIn.requests.clear();
    QSignalSpy received(controller(), &LogDownloadController::sinatureReceived);
    // No row chosen (a list's current index -1): answered at once, nothing asked.
    controller()->signature(-1);
    QVERIFY(m_standIn.requests.isEmpty());
    QCOMPARE(received.count(), 1);
    QVERIFY(!received.takeFirst().at(0).toString().isEmpty());

    controller()->signature(2);
    QCOMPARE(m_standIn.requests, (QList<QPair<int, int>>{{3, 0}}));
    emit m_standIn.sinatureReceived(QStringLiteral("c2lnbmF0dXJl"), 3);
    const QString path = QDir::homePath() + QStringLiteral("/Downloads/2_BinFile.sig");
    QCOMPARE(received.count(), 1);
    QCOMPARE(received.at(0).at(0).toString(), QStringLiteral("c2lnbmF0dXJl\nFile save at : ") + path);
    QCOMPARE(readFileBytes(path), QByteArray("c2lnbmF0dXJl"));

    emit m_standIn.sinatureReceived(QStringLiteral("Failed to calculate signature"), -1);
    QCOMPARE(received.count(), 2);
    QCOMPARE(received.at(1).at(0).toString(), QStringLiteral("Failed to calculate signature"));
    QCOMPARE(QDir(QDir::homePath() + "/Downloads").entryList(QDir::Files), QStringList{"2_BinFile.sig"});
}

// What the log page binds to: the model's count and an entry's texts through get().
void TestLogDownloadController::pageReadsTheList()
{
    m_vehicle.setOnboardLogs({{1700000000, randomLog(1536, 17)}});
    QVERIFY(listAll(1));
    qmlRegisterSingletonInstance("LogDownloadControllerLib", 1, 0, "LogDownloadController", controller());
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData("import QtQml 2.15\nimport LogDownloadControllerLib 1.0\n"
                      "QtObject { property int n: LogDownloadController.model.count\n"
                      "           property string size: LogDownloadController.model.get(0).sizeStr\n"
                      "           property string status: LogDownloadController.model.get(0).status\n"
                      "           property bool missing: LogDownloadController.model.get(1) === null }",
                      QUrl());
    QScopedPointer<QObject> page(component.create());
    QVERIFY2(page, qPrintable(component.errorString()));
    QCOMPARE(page->property("n").toInt(), 1);
    QCOMPARE(page->property("size").toString(), QStringLiteral("1.5kB"));
    QCOMPARE(page->property("status").toString(), QStringLiteral("Available"));
    QVERIFY(page->property("missing").toBool());
    QCOMPARE(QQmlEngine::objectOwnership(model()->get(0)), QQmlEngine::CppOwnership);
}

QTEST_GUILESS_MAIN(TestLogDownloadController)
#include "tst_logdownloadcontroller.moc"
