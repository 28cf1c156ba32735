// MAVLink FTP benchmarks: a 1 MiB upload, block download and burst download between FileManager
// and the fake vehicle's FTP server over UDP loopback (bytes per second end to end), and the
// client's own share: the time spent in the station's receive path (parse, FileManager, next
// request written) per 1 MiB against a peer whose replies cost nothing. Then an upload through a
// relay that loses frames both ways (0, 5 and 15 %, three seeds), on loopback and paced like a
// 57,600-baud radio: the time the operator waits and the blocks the vehicle received more than once.

#include "fakeftpserver.h"
#include "fakevehicle.h"
#include "linkfixture.h"
#include "lossyproxy.h"
#include "link/filemanager.h"
#include "link/myserialport.h"
#include "mavframes.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUdpSocket>

#include <benchmark/benchmark.h>

#include <cstring>
#include <functional>
#include <memory>

namespace {

// At 239 data bytes per FTP block this is 4388 blocks: 4387 full ones (1,048,493 bytes) and a last
// one of 83 bytes, so every run also covers a short final block.
constexpr int kFileSize = 1024 * 1024;
// Default limit for waitFor, so that a transfer which stalls ends its case with an error instead
// of hanging the run.
constexpr int kGuardMs = 60000;

// Drops every Qt message, fatal ones included, so that logging does not mix with the benchmark's
// report.
void quietMessages(QtMsgType, const QMessageLogContext &, const QString &) {}

QByteArray pattern(int n)
{
    QByteArray b(n, Qt::Uninitialized);
    // The fixed seed gives the same bytes on every run, and a shorter pattern is a prefix of a
    // longer one, so results of different runs compare like with like.
    QRandomGenerator gen(42);
    for (int i = 0; i < n; ++i)
        b[i] = char(gen.generate() & 0xFF);
    return b;
}

quint16 unusedUdpPort()
{
    QUdpSocket probe;
    // Port 0 lets the system pick a free port. The probe closes when the function returns, which
    // frees the number for the caller to use.
    probe.bind(QHostAddress(QHostAddress::LocalHost), 0);
    return probe.localPort();
}

// Runs the event loop of this thread until the predicate holds. The predicate is tested before the
// clock, so a condition that is already true returns at once, even with a timeout of 0. Returns
// false on timeout, and callers must check that where it matters.
bool waitFor(const std::function<bool()> &done, int timeoutMs = kGuardMs)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > timeoutMs)
            return false;
        // The 5 ms is an upper bound for handling pending events, not a sleep: with nothing
        // pending the call returns immediately and the loop polls again. The waiting therefore
        // uses CPU, but adds no fixed delay to the measured time.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// The station's link on UDP to the fake vehicle with its FTP server; recording off so that a long
// run keeps no history.
struct UdpRig
{
    // Link and file manager are process-wide and outlive the rig, while the vehicle and server are
    // new for each case. The server holds a pointer to the vehicle, so it must stay declared after
    // it: members are destroyed in reverse order.
    MySerialPort *link = MySerialPort::getInstance();
    FileManager *fm = FileManager::getInstance();
    FakeVehicle vehicle;
    FakeFtpServer ftp{&vehicle};
    QTemporaryDir dir;

    // Brings the link up to the point where a transfer can start. On failure it has already marked
    // the state as skipped, so the caller only has to return.
    bool open(benchmark::State &state)
    {
        const quint16 port = unusedUdpPort();
        link->setInterFace(INTERFACE_UDP);
        link->setHostAddr(QStringLiteral("127.0.0.1"));
        link->setHostPort(port);
        // With the automatic replies off, the vehicle does not answer the station's other
        // requests, which would otherwise share the link with the FTP traffic being measured.
        vehicle.setParamAutoReply(false);
        vehicle.setCommandAutoReply(false);
        vehicle.setMissionAutoReply(false);
        ftp.addDirectory(QStringLiteral("APM/TERRAIN"));
        ftp.addDirectory(QStringLiteral("APM/LOGS"));
        if (!dir.isValid() || !vehicle.startUdp(port)) {
            state.SkipWithError("fake vehicle did not start");
            return false;
        }
        link->openSerialPort();
        if (!link->isSerialPortOpen()) {
            state.SkipWithError("UDP link did not open");
            return false;
        }
        // The station learns its send target from the vehicle's first datagram.
        vehicle.startHeartbeat(1000);
        // A station heartbeat at the vehicle proves both directions: the station can send only
        // once a datagram from the vehicle has reached it.
        if (vehicle.waitForMessage(MAVLINK_MSG_ID_HEARTBEAT, 5000) < 0) {
            state.SkipWithError("no station heartbeat");
            return false;
        }
        vehicle.setRecording(false);
        ftp.setRecording(false);
        // Whatever the link started at open is ended; the reset's reply is waited for.
        const int before = ftp.repliesSent();
        // The reply count is read before this call, so a reply that comes at any moment after it
        // ends the wait below.
        fm->cancelFileUploading();
        if (!waitFor([&] { return ftp.repliesSent() > before; }, 2000)) {
            state.SkipWithError("no FTP reply");
            return false;
        }
        // The count rises when the server sends, not when the client has read the reply. These 20
        // ms let the reply arrive before the first transfer begins.
        FakeVehicle::processEventsFor(20);
        return true;
    }

    ~UdpRig()
    {
        // The vehicle and its server are still alive here, since members go after the destructor's
        // body. The events left over from closing are handled now, so they do not run into the
        // next case, which reopens the same link object.
        vehicle.stopHeartbeat();
        link->closeSerialPort(0);
        FakeVehicle::processEventsFor(20);
    }
};

void BM_FtpUpload1MiB(benchmark::State &state)
{
    UdpRig rig;
    if (!rig.open(state))
        return;
    const QString local = rig.dir.filePath(QStringLiteral("N00E000.DAT"));
    QFile f(local);
    f.open(QIODevice::WriteOnly);
    f.write(pattern(kFileSize));
    f.close();

    QSignalSpy done(rig.fm, &FileManager::fileUploadingDone);
    // Not cleared between iterations: the first error ends the whole case.
    QSignalSpy errors(rig.fm, &FileManager::commandError);
    for (auto _ : state) {
        done.clear();
        rig.fm->uploadFile(local);
        // Waits for either outcome, so a failure is seen at once rather than after the 60 s guard.
        if (!waitFor([&] { return !done.isEmpty() || !errors.isEmpty(); }) || !errors.isEmpty()) {
            state.SkipWithError("upload failed");
            return;
        }
    }
    if (rig.ftp.file(QStringLiteral("APM/TERRAIN/N00E000.DAT")).size() != kFileSize)
        state.SkipWithError("uploaded file differs");
    state.SetBytesProcessed(int64_t(state.iterations()) * kFileSize);
    // Adding 238 before dividing rounds up: (1048576 + 238) / 239 = 4388 blocks per upload.
    // kIsRate then divides the total by the elapsed time.
    state.counters["blocks_per_s"] =
        benchmark::Counter(double(state.iterations()) * ((kFileSize + 238) / 239), benchmark::Counter::kIsRate);
}
// Most of a transfer may be spent waiting for the peer, so the rates are taken from wall time
// instead of CPU time. Each iteration is one whole file.
BENCHMARK(BM_FtpUpload1MiB)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

// Shared body of both download benchmarks. Only the burst one is registered with an argument, so
// state.range(0) may be read only when burst is true.
void download(benchmark::State &state, bool burst)
{
    UdpRig rig;
    if (!rig.open(state))
        return;
    const QByteArray content = pattern(kFileSize);
    rig.ftp.setFile(QStringLiteral("APM/LOGS/bench.bin"), content);
    if (burst)
        rig.ftp.setBurstLength(int(state.range(0)));
    QSignalSpy done(rig.fm, &FileManager::commandComplete);
    QSignalSpy errors(rig.fm, &FileManager::commandError);
    for (auto _ : state) {
        done.clear();
        if (burst)
            rig.fm->burstDownloadPath(QStringLiteral("APM/LOGS/bench.bin"), QDir(rig.dir.path()));
        else
            rig.fm->downloadPath(QStringLiteral("APM/LOGS/bench.bin"), QDir(rig.dir.path()));
        if (!waitFor([&] { return !done.isEmpty() || !errors.isEmpty(); }) || !errors.isEmpty()) {
            state.SkipWithError("download failed");
            return;
        }
    }
    // Every iteration saves to the same name, so this compares the file left by the last download,
    // byte for byte and outside the timed loop.
    QFile saved(rig.dir.filePath(QStringLiteral("bench.bin")));
    if (!saved.open(QIODevice::ReadOnly) || saved.readAll() != content)
        state.SkipWithError("downloaded file differs");
    state.SetBytesProcessed(int64_t(state.iterations()) * kFileSize);
}

void BM_FtpDownload1MiB(benchmark::State &state)
{
    download(state, false);
}
BENCHMARK(BM_FtpDownload1MiB)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

void BM_FtpBurstDownload1MiB(benchmark::State &state)
{
    download(state, true);
}
// The argument is the number of packets the server sends per burst.
BENCHMARK(BM_FtpBurstDownload1MiB)->Arg(50)->Arg(200)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

// ---- Under loss ----

void BM_FtpUploadLossy(benchmark::State &state)
{
    // The arguments arrive as whole numbers: 15 becomes a loss of 0.15.
    const double loss = double(state.range(0)) / 100.0;
    const bool radio = state.range(1) != 0;
    const auto seed = quint32(state.range(2));
    // A radio carries about a frame each way per 50 ms: a smaller file keeps the run short.
    const int size = radio ? 16 * 1024 : 64 * 1024;
    // Vehicle and server are created by the first case and kept for all later ones, whereas the
    // relay is new each time, so each case starts its own loss sequence from its seed.
    static std::unique_ptr<FakeVehicle> vehicle;
    static std::unique_ptr<FakeFtpServer> ftp;
    if (!vehicle) {
        vehicle = std::make_unique<FakeVehicle>();
        vehicle->setParamAutoReply(false);
        vehicle->setCommandAutoReply(false);
        vehicle->setMissionAutoReply(false);
        vehicle->setRecording(false);
        ftp = std::make_unique<FakeFtpServer>(vehicle.get());
        ftp->addDirectory(QStringLiteral("APM/TERRAIN"));
        if (!vehicle->listenTcp()) {
            state.SkipWithError("fake vehicle cannot listen");
            return;
        }
    }
    LossyProxy proxy(seed);
    if (!proxy.listen(vehicle->tcpPort())) {
        state.SkipWithError("relay cannot listen");
        return;
    }
    if (radio)
        proxy.setRadio(57600);
    MySerialPort *link = MySerialPort::getInstance();
    FileManager *fm = FileManager::getInstance();
    // The link and the heartbeat may still run from an earlier case. Both are stopped before the
    // link is opened again through this case's relay.
    link->closeSerialPort(0);
    vehicle->stopHeartbeat();
    // The helper returns a text, and anything but an empty one counts as failure.
    if (!openTcpLinkVia(link, *vehicle, proxy.port(), 1000).isEmpty()) {
        state.SkipWithError("no link through the relay");
        return;
    }
    // Whatever the link started at open is ended, and the round trip is measured once.
    const int before = ftp->repliesSent();
    fm->cancelFileUploading();
    if (!waitFor([&] { return ftp->repliesSent() > before; }, 5000)) {
        state.SkipWithError("no FTP reply");
        return;
    }
    // As in UdpRig::open, the reply is counted when sent. It still has to pass the relay, which is
    // slower when paced as a radio, hence the longer time.
    FakeVehicle::processEventsFor(200);

    QTemporaryDir dir;
    const QString local = dir.filePath(QStringLiteral("N00E000.DAT"));
    QFile f(local);
    f.open(QIODevice::WriteOnly);
    f.write(pattern(size));
    f.close();
    // Rounded up: 16 KiB gives 69 blocks and 64 KiB gives 275.
    const int blocks = (size + 238) / 239;
    QMap<uint32_t, int> copies;
    // Counts write requests by file offset as they reach the server, behind the relay. A write
    // lost on the way is not counted; a second copy means that the client sent again a block the
    // vehicle already had, for instance because the reply was lost.
    auto conn = QObject::connect(ftp.get(), &FakeFtpServer::requestReceived, [&](const FakeFtpServer::Packet &p) {
        if (p.opcode == FakeFtpServer::WriteFile)
            ++copies[p.offset];
    });

    QSignalSpy done(fm, &FileManager::fileUploadingDone);
    QSignalSpy errors(fm, &FileManager::commandError);
    double seconds = 0;
    int failures = 0;
    for (auto _ : state) {
        copies.clear();
        done.clear();
        errors.clear();
        // Loss applies only during the timed upload. Opening the link and the resets before and
        // after it run without loss, so they cannot fail a case.
        proxy.setLoss(loss);
        QElapsedTimer clock;
        clock.start();
        fm->uploadFile(local);
        waitFor([&] { return !done.isEmpty() || !errors.isEmpty(); }, 600000);
        seconds = clock.elapsed() / 1000.0;
        // An error is a result here, not a reason to skip: the case still reports its time and its
        // repeated blocks.
        failures = errors.isEmpty() ? 0 : 1;
        proxy.setLoss(0);
        state.SetIterationTime(seconds);
    }
    // Copies beyond the first: offsets received 1, 3 and 1 times give 2. A block that never
    // arrived has no entry and adds nothing.
    int repeated = 0;
    for (int c : copies)
        repeated += c - 1;
    state.counters["upload_s"] = seconds;
    state.counters["blocks"] = blocks;
    state.counters["blocks_repeated"] = repeated;
    state.counters["failures_reported"] = failures;
    // The lambda refers to the local map, but the server is static and lives on. Without this, a
    // later request would write to a map that no longer exists.
    QObject::disconnect(conn);
    // The reset after the upload is answered before the relay goes.
    FakeVehicle::processEventsFor(radio ? 500 : 100);
    link->closeSerialPort(0);
    vehicle->stopHeartbeat();
    // The size is compared only when no error was reported, since a failed upload may leave a
    // partial file.
    if (failures == 0 && ftp->file(QStringLiteral("APM/TERRAIN/N00E000.DAT")).size() != size)
        state.SkipWithError("uploaded file differs");
}
// Three loss rates, two link kinds and three seeds make 18 cases of one upload each.
BENCHMARK(BM_FtpUploadLossy)
    ->ArgNames({"loss_pct", "radio", "seed"})
    ->ArgsProduct({{0, 5, 15}, {0, 1}, {1, 2, 3}})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

// ---- The client's own cost ----

// A plain UDP peer that plays the vehicle by hand: it reads each request the station writes and
// hands the reply straight to the station's receive dispatcher, timing only that call.
struct HandPeer
{
    MySerialPort *link = MySerialPort::getInstance();
    FileManager *fm = FileManager::getInstance();
    QUdpSocket socket;
    MavFrames::Parser parser;
    MavFrames::Options opt;
    quint16 stationPort = 0;

    bool open()
    {
        stationPort = unusedUdpPort();
        link->setInterFace(INTERFACE_UDP);
        link->setHostAddr(QStringLiteral("127.0.0.1"));
        link->setHostPort(stationPort);
        if (!socket.bind(QHostAddress(QHostAddress::LocalHost), 0))
            return false;
        link->openSerialPort();
        if (!link->isSerialPortOpen())
            return false;
        // Sent from the peer's own socket, so the station learns this address as its target and
        // its requests arrive where nextRequest reads them.
        socket.writeDatagram(MavFrames::heartbeat(2, 3, 0x51, 0, 4, opt), QHostAddress::LocalHost, stationPort);
        FakeVehicle::processEventsFor(50);
        return true;
    }

    // The next FTP request the station wrote.
    bool nextRequest(FakeFtpServer::Packet *out)
    {
        // At most 200 waits of 10 ms, about 2 s, before giving up. waitForReadyRead blocks on this
        // socket without running the thread's event loop, so no timer of this thread fires in
        // between.
        for (int tries = 0; tries < 200; ++tries) {
            while (socket.hasPendingDatagrams()) {
                QByteArray d(int(socket.pendingDatagramSize()), Qt::Uninitialized);
                socket.readDatagram(d.data(), d.size());
                for (const mavlink_message_t &m : parser.feed(d)) {
                    if (m.msgid != MAVLINK_MSG_ID_FILE_TRANSFER_PROTOCOL)
                        continue;
                    // MAVLink 2 cuts trailing zero bytes from a payload, so m.len can be below the
                    // full length. The zeroed buffer puts them back before the packet is copied
                    // out.
                    uint8_t raw[MAVLINK_MSG_ID_FILE_TRANSFER_PROTOCOL_LEN] = {};
                    std::memcpy(raw, _MAV_PAYLOAD(&m), std::min<size_t>(m.len, sizeof raw));
                    // The FTP packet starts after three bytes: target network, system and
                    // component.
                    std::memcpy(out, raw + 3, sizeof *out);
                    return true;
                }
            }
            socket.waitForReadyRead(10);
        }
        return false;
    }

    QByteArray frame(const FakeFtpServer::Packet &reply)
    {
        mavlink_file_transfer_protocol_t rec;
        std::memset(&rec, 0, sizeof rec);
        rec.target_system = 255;
        rec.target_component = 190;
        std::memcpy(rec.payload, &reply, sizeof reply);
        // Each reply takes the next MAVLink sequence number, wrapping from 255 to 0.
        opt.seq = uint8_t(opt.seq + 1);
        return MavFrames::frame(MAVLINK_MSG_ID_FILE_TRANSFER_PROTOCOL, rec, opt);
    }

    // Acknowledges the reset the client sends after every operation.
    void answerReset()
    {
        // Must follow each operation that ends in a reset. Otherwise the reset stays queued and
        // the next nextRequest returns it in place of the request expected. If none comes within
        // the limit, nothing is sent.
        FakeFtpServer::Packet request;
        if (nextRequest(&request))
            link->readData(frame(FakeFtpServer::replyTo(request, FakeFtpServer::Ack)));
    }

    // A vehicle heartbeat keeps the link's no-data timer from closing the socket during a long run.
    void keepAlive() { link->readData(MavFrames::heartbeat(2, 3, 0x51, 0, 4, opt)); }

    ~HandPeer() { link->closeSerialPort(0); }
};

void BM_FtpClientUploadCost1MiB(benchmark::State &state)
{
    HandPeer peer;
    QTemporaryDir dir;
    if (!dir.isValid() || !peer.open()) {
        state.SkipWithError("peer did not start");
        return;
    }
    const QString local = dir.filePath(QStringLiteral("N00E000.DAT"));
    QFile f(local);
    f.open(QIODevice::WriteOnly);
    f.write(pattern(kFileSize));
    f.close();
    peer.fm->cancelFileUploading();
    peer.answerReset();
    FakeFtpServer::Packet request;

    QSignalSpy done(peer.fm, &FileManager::fileUploadingDone);
    QElapsedTimer clock;
    for (auto _ : state) {
        done.clear();
        peer.keepAlive();
        double inClient = 0;
        peer.fm->uploadFile(local);
        // The client drives the loop: each reply passed to readData makes it write its next
        // request, until the completion signal fills the spy.
        while (done.isEmpty()) {
            if (!peer.nextRequest(&request)) {
                state.SkipWithError("no request");
                return;
            }
            FakeFtpServer::Packet reply = FakeFtpServer::replyTo(request, FakeFtpServer::Ack);
            // The reply to the create request is where the client gets its session number.
            if (request.opcode == FakeFtpServer::CreateFile)
                reply.session = 3;
            // Built before the clock starts, so that encoding the reply is not charged to the
            // client.
            const QByteArray bytes = peer.frame(reply);
            clock.start();
            peer.link->readData(bytes);
            inClient += double(clock.nsecsElapsed()) * 1e-9;
        }
        // Only the summed readData time is reported. The uploadFile call, the socket waits and the
        // peer's own work are left out.
        state.SetIterationTime(inClient);
        peer.answerReset();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kFileSize);
}
BENCHMARK(BM_FtpClientUploadCost1MiB)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();

void BM_FtpClientBurstCost1MiB(benchmark::State &state)
{
    HandPeer peer;
    QTemporaryDir dir;
    if (!dir.isValid() || !peer.open()) {
        state.SkipWithError("peer did not start");
        return;
    }
    const QByteArray content = pattern(kFileSize);
    const int burstLength = int(state.range(0));
    peer.fm->cancelFileUploading();
    peer.answerReset();
    FakeFtpServer::Packet request;

    QSignalSpy done(peer.fm, &FileManager::commandComplete);
    QElapsedTimer clock;
    for (auto _ : state) {
        done.clear();
        peer.keepAlive();
        double inClient = 0;
        // Adds up the time of every receive call of one iteration, be it a single reply or a whole
        // burst.
        auto feed = [&](const QByteArray &bytes) {
            clock.start();
            peer.link->readData(bytes);
            inClient += double(clock.nsecsElapsed()) * 1e-9;
        };
        peer.fm->burstDownloadPath(QStringLiteral("APM/LOGS/bench.bin"), QDir(dir.path()));
        while (done.isEmpty()) {
            if (!peer.nextRequest(&request)) {
                state.SkipWithError("no request");
                return;
            }
            if (request.opcode == FakeFtpServer::OpenFileRO) {
                FakeFtpServer::Packet r = FakeFtpServer::replyTo(request, FakeFtpServer::Ack);
                r.session = 2;
                // An open is answered with the file's size as four data bytes, copied in the
                // machine's byte order.
                r.size = 4;
                const uint32_t size = kFileSize;
                std::memcpy(r.data, &size, 4);
                feed(peer.frame(r));
                continue;
            }
            // One burst: the packets in one chunk, as they would arrive in one drain of the socket.
            QByteArray chunk;
            // Starts where the client asks, so consecutive bursts cover the file. With 50 packets,
            // a burst holds 50 * 239 = 11,950 bytes: 87 full bursts, then one with the last 38
            // data packets and the end-of-file reply.
            uint32_t offset = request.offset;
            uint16_t seq = uint16_t(request.seq + 1);
            for (int i = 0; i < burstLength; ++i) {
                FakeFtpServer::Packet r;
                r.seq = seq++;
                r.session = request.session;
                r.reqOpcode = FakeFtpServer::BurstReadFile;
                r.offset = offset;
                // Tested before any data is read. If the file ended exactly with a burst, this
                // reply would be the first packet of the next one.
                if (offset >= uint32_t(kFileSize)) {
                    r.opcode = FakeFtpServer::Nak;
                    r.size = 1;
                    r.data[0] = FakeFtpServer::EndOfFile;
                    r.burstComplete = 1;
                    chunk += peer.frame(r);
                    break;
                }
                r.opcode = FakeFtpServer::Ack;
                // mid() returns fewer bytes at the end of the file, 83 for the last block. The
                // offset then advances by the size set in the packet, not by a fixed 239.
                FakeFtpServer::setData(r, content.mid(int(offset), 239));
                offset += r.size;
                // Marks the last packet of a full burst, after which the server sends nothing
                // until the next request.
                r.burstComplete = i == burstLength - 1 ? 1 : 0;
                chunk += peer.frame(r);
            }
            feed(chunk);
        }
        state.SetIterationTime(inClient);
        peer.answerReset();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kFileSize);
}
BENCHMARK(BM_FtpClientBurstCost1MiB)->Arg(50)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();

} // namespace

int main(int argc, char **argv)
{
    // Must exist before any benchmark runs, as the sockets, timers and processEvents calls depend
    // on it.
    QCoreApplication app(argc, argv);
    qInstallMessageHandler(quietMessages);
    benchmark::Initialize(&argc, argv);
    // A mistyped option ends the program with an error instead of starting a long run with the
    // defaults.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
