// Flight-log benchmarks: a 4 MB on-board log downloaded by LogDownloadController from the fake
// vehicle paced like a 921,600 baud radio over UDP loopback, without loss, with 10 % loss towards
// the station or both ways, and with a one-way latency (log bytes per second and the share of what
// LOG_DATA framing allows on that line, with the file checked byte for byte, and the requests the
// download sent), and a 100 MB flight telemetry file: FlightLogsAnalysis's parse and telemetry
// rows, and the flight-list scan of the folder holding it (MB/s).

#include "fakevehicle.h"
#include "link/myserialport.h"
#include "logs/flightlogs.h"
#include "logs/flightlogsanalysis.h"
#include "logs/logdownloadcontroller.h"
#include "logs/onboardlogentry.h"
#include "mission/selectplanbackend.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>
#include <QUdpSocket>

#include <benchmark/benchmark.h>

#include <cmath>
#include <functional>

namespace {

constexpr int kLogSize = 4 * 1000 * 1000;
constexpr int kBaud = 921600;
// A full LOG_DATA frame on the wire: 10 header bytes, 97 payload bytes, 2 checksum bytes.
constexpr double kLogDataFrame = 109.0;
constexpr double kFramingLimit = kBaud / 10.0 / kLogDataFrame * 90.0; // log bytes per second
constexpr qint64 kTelemetryBytes = 100ll * 1000 * 1000;

void quietMessages(QtMsgType, const QMessageLogContext &, const QString &) {}

// Runs the event loop until done, in slices of 5 ms that sleep while nothing happens (a spinning
// wait would take a core from the station and the vehicle it measures).
bool waitFor(const std::function<bool()> &done, int timeoutMs)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > timeoutMs)
            return false;
        // A slice runs its full 5 ms even if the condition becomes true early, so a measured time
        // can be a few milliseconds long. The timer is tied to slice and cannot fire once that is
        // gone.
        QEventLoop slice;
        QTimer::singleShot(5, &slice, &QEventLoop::quit);
        slice.exec();
    }
    return true;
}

QByteArray randomBytes(int n)
{
    QByteArray b(n, Qt::Uninitialized);
    // The fixed seed gives the same log in each run, which keeps results comparable.
    QRandomGenerator gen(42);
    for (int i = 0; i < n; ++i)
        b[i] = char(gen.generate() & 0xFF);
    return b;
}

// Station and vehicle for one benchmark run. The vehicle, its folder and the log belong to the rig
// and go with it, while link points to the process-wide singleton, which open() configures again
// for each set of arguments.
struct LogRig
{
    MySerialPort *link = MySerialPort::getInstance();
    FakeVehicle vehicle;
    QTemporaryDir dir;
    QByteArray log = randomBytes(kLogSize);

    // Brings up the connection and lists the vehicle's logs, leaving one entry in the controller's
    // model. On failure it has already marked the state as skipped, and the caller must return
    // without entering the timing loop.
    bool open(benchmark::State &state)
    {
        // Borrows a free port number from the system and releases it, so that the station's link
        // can bind it and the vehicle can be given the same number.
        QUdpSocket probe;
        probe.bind(QHostAddress(QHostAddress::LocalHost), 0);
        const quint16 port = probe.localPort();
        probe.close();
        link->setInterFace(INTERFACE_UDP);
        link->setHostAddr(QStringLiteral("127.0.0.1"));
        link->setHostPort(port);
        link->setTelemTimeOut(600);
        vehicle.setParamAutoReply(false);
        vehicle.setRecording(false);
        vehicle.setOnboardLogs({{1700000000, log}});
        vehicle.setLogLinePace(kBaud);
        if (!vehicle.startUdp(port)) {
            state.SkipWithError("fake vehicle cannot bind UDP");
            return false;
        }
        link->openSerialPort();
        vehicle.startHeartbeat(500);
        // An open link is not enough: the wait also needs a first frame from the vehicle. That
        // frame has been sent but perhaps not read, so the event loop runs once more before the
        // listing is requested.
        if (!link->isSerialPortOpen() || !waitFor([&] { return vehicle.sentFrameCount() > 0; }, 5000)) {
            state.SkipWithError("link did not open");
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
        LogDownloadController *c = LogDownloadController::getInstance();
        c->refresh();
        // The listing ends asynchronously, so the model is counted after requestingList() turns
        // false. The vehicle was given one log, and any other count is a failure.
        if (!waitFor([&] { return !c->requestingList(); }, 20000) || c->model()->count() != 1) {
            state.SkipWithError("listing failed");
            return false;
        }
        return true;
    }
};

// Arguments: loss towards the vehicle (%), loss towards the station (%), latency each way (ms).
void BM_OnboardLogDownload4MB(benchmark::State &state)
{
    // Percentages become fractions, so 10 gives 0.1.
    const double lossUp = double(state.range(0)) / 100.0;
    const double lossDown = double(state.range(1)) / 100.0;
    const int latencyMs = int(state.range(2));
    LogRig rig;
    if (!rig.open(state))
        return;
    rig.vehicle.setLogLatency(latencyMs);
    LogDownloadController *c = LogDownloadController::getInstance();
    int round = 0;
    int identical = 0;
    double seconds = 0;
    int requests = 0;
    // The vehicle's counter is cumulative. Frames counted before the first round are subtracted at
    // the end.
    const int framesBefore = rig.vehicle.logFramesSent();
    // Counts the data requests of all rounds, repeated ones included, for requests_per_log.
    rig.vehicle.addHandler(MAVLINK_MSG_ID_LOG_REQUEST_DATA, [&](const FakeVehicle::Frame &) {
        ++requests;
        return false;
    });
    for (auto _ : state) {
        // The seed is 7, 8 and 9 over the three rounds, so rounds lose different frames while a
        // rerun, or another row of arguments, starts from the same seeds.
        rig.vehicle.setLogLoss(lossUp, lossDown, quint32(7 + round));
        const QString folder = rig.dir.path() + QStringLiteral("/r%1").arg(round++);
        int completed = 0;
        // Connected before download() so that the completion signal cannot be missed, and cut
        // before completed goes out of scope.
        const QMetaObject::Connection done =
            QObject::connect(c, &LogDownloadController::logdownloadcomplete, [&] { ++completed; });
        c->togleSelected(0);
        QElapsedTimer clock;
        clock.start();
        c->download(folder);
        const bool finished = waitFor([&] { return completed > 0; }, 600000);
        const double elapsed = double(clock.nsecsElapsed()) / 1e9;
        QObject::disconnect(done);
        // The benchmark uses manual time, so this value is what gets reported. It spans the
        // download alone, without preparing the round or comparing the file.
        state.SetIterationTime(elapsed);
        seconds += elapsed;
        if (!finished) {
            state.SkipWithError("download did not finish");
            c->cancel();
            return;
        }
        QFile f(folder + QStringLiteral("/0_log.bin"));
        // A file that is missing, short or different in a single byte is not counted, which pulls
        // files_identical below 1.
        if (f.open(QIODevice::ReadOnly) && f.readAll() == rig.log)
            ++identical;
    }
    // Three rounds of 60 seconds give 12,000,000 / 180, about 66,667 bytes per second, or 0.88 of
    // the framing limit.
    const double rate = double(kLogSize) * double(state.iterations()) / seconds;
    state.SetBytesProcessed(int64_t(state.iterations()) * kLogSize);
    state.counters["log_kB_per_s"] = rate / 1000.0;
    state.counters["share_of_framing_limit"] = rate / kFramingLimit;
    state.counters["files_identical"] = double(identical) / double(state.iterations());
    state.counters["requests_per_log"] = double(requests) / double(state.iterations());
    // LOG_DATA frames the vehicle put on the line (lost ones included) per chunk of the log: 1 / (1 - loss) at best.
    state.counters["frames_per_chunk"] = double(rig.vehicle.logFramesSent() - framesBefore)
                                         / (double(state.iterations()) * std::ceil(kLogSize / 90.0));
}
// Even at the framing limit, three rounds take about 158 seconds for each row of arguments, so the
// five rows together need some 13 minutes.
BENCHMARK(BM_OnboardLogDownload4MB)
    ->ArgNames({"loss_up_pct", "loss_down_pct", "latency_ms"})
    ->Args({0, 0, 0})
    ->Args({0, 10, 0})
    ->Args({0, 10, 5})
    ->Args({10, 10, 0})
    ->Args({10, 10, 5})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseManualTime();

// ---------------------------------------------------------------- telemetry file

struct TelemetryRig
{
    QTemporaryDir dir;
    // A relative path, which resolves because make() first changes the current directory to the
    // temporary one. That change holds for the whole process.
    QString plan = QStringLiteral("VantrelWorkspace/Farm/North");
    // Counts the value rows alone. The header and the closing lines are left out, here and in
    // valueLines.
    qint64 bytes = 0;
    int valueLines = 0;

    bool make()
    {
        if (!dir.isValid() || !QDir::setCurrent(dir.path()) || !QDir().mkpath(plan + "/Flight_Log"))
            return false;
        QFile f(plan + "/Flight_Log/teledata_F1.csv");
        if (!f.open(QIODevice::WriteOnly))
            return false;
        f.write("alt,bat,dir,lat,lon,mod,pit,rol,sat,vel,yaw,coveredDist,timestamp\n");
        QRandomGenerator gen(3);
        QByteArray chunk;
        qint64 stamp = 1700000000;
        // The size is tested after whole chunks of 1000 rows, so the file passes 100 MB by less
        // than one chunk.
        while (bytes < kTelemetryBytes) {
            chunk.clear();
            // valueLines rises with each row and also feeds the covered distance, which therefore
            // grows steadily through the file. Each row must keep the thirteen columns of the
            // header, in its order.
            for (int i = 0; i < 1000; ++i, ++valueLines) {
                chunk += QByteArray::number(gen.bounded(12000) / 100.0) + ',' + QByteArray::number(11.1 + gen.bounded(200) / 100.0)
                         + ",181,18.520431000000000,73.856744000000000,3,"
                         + QByteArray::number(gen.bounded(-300, 300) / 10.0) + ',' + QByteArray::number(gen.bounded(-300, 300) / 10.0)
                         + ",14," + QByteArray::number(gen.bounded(1500) / 100.0) + ','
                         + QByteArray::number(gen.bounded(3600) / 10.0) + ',' + QByteArray::number(valueLines * 1.37) + ','
                         + QByteArray::number(stamp++) + '\n';
            }
            bytes += f.write(chunk);
        }
        // These closing lines are not samples, so a parser that took them for rows would fail
        // rows_match. EndTime is one second past the last row, because stamp was raised after that
        // row was written.
        f.write("DroneId:,D1\nFlightId:,F1\nStartTime:,1700000000\nEndTime:," + QByteArray::number(stamp) + "\n");
        // Closing flushes the buffered tail before the file is listed or read.
        f.close();
        // The plan is named first, then its flights are listed, then the first entry is selected.
        // The folder holds one flight file, so index 0 is this one.
        SelectPlanBackend::getInstance()->setPlanName(plan);
        FlightLogs::getInstance()->logsList();
        FlightLogs::getInstance()->setFileIndex(0);
        return true;
    }
};

// The file is written on the first call and shared by the three telemetry benchmarks. The statics
// also keep it from being rewritten when the library calls a benchmark function again to settle
// its iteration count. The folder is removed when the program exits.
TelemetryRig &telemetry()
{
    static TelemetryRig rig;
    static const bool made = rig.make();
    Q_UNUSED(made);
    return rig;
}

void BM_TelemetryParse100MB(benchmark::State &state)
{
    // Fetched before the loop, so writing the file is not timed when this benchmark is the first
    // to need it.
    TelemetryRig &rig = telemetry();
    FlightLogsAnalysis *analysis = FlightLogsAnalysis::getInstance();
    for (auto _ : state)
        analysis->parseFile();
    state.SetBytesProcessed(int64_t(state.iterations()) * rig.bytes);
    // kIsRate divides the total by the elapsed time: three passes over 100 MB in 6 seconds give 50
    // MB/s.
    state.counters["MB_per_s"] = benchmark::Counter(double(rig.bytes) / 1e6 * double(state.iterations()),
                                                    benchmark::Counter::kIsRate);
    // Checks the count left by the last pass. A match means that neither the header nor the
    // closing lines were taken as rows.
    state.counters["rows_match"] = analysis->getCount() == rig.valueLines ? 1 : 0;
}
BENCHMARK(BM_TelemetryParse100MB)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_TelemetryRows100MB(benchmark::State &state)
{
    TelemetryRig &rig = telemetry();
    FlightLogsAnalysis *analysis = FlightLogsAnalysis::getInstance();
    int rows = 0;
    for (auto _ : state)
        rows = analysis->logsList().size();
    state.SetBytesProcessed(int64_t(state.iterations()) * rig.bytes);
    state.counters["MB_per_s"] = benchmark::Counter(double(rig.bytes) / 1e6 * double(state.iterations()),
                                                    benchmark::Counter::kIsRate);
    // The size is taken from the last call, so rows piling up from one call to the next would show
    // as a mismatch.
    state.counters["rows_match"] = rows == rig.valueLines ? 1 : 0;
}
BENCHMARK(BM_TelemetryRows100MB)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

void BM_FlightListScan100MB(benchmark::State &state)
{
    TelemetryRig &rig = telemetry();
    int entries = 0;
    for (auto _ : state)
        entries = FlightLogs::getInstance()->logsList().size();
    // The file's full size is credited to each scan, however much of it the scan reads, so the
    // rate can lie far above that of the parse.
    state.SetBytesProcessed(int64_t(state.iterations()) * rig.bytes);
    state.counters["MB_per_s"] = benchmark::Counter(double(rig.bytes) / 1e6 * double(state.iterations()),
                                                    benchmark::Counter::kIsRate);
    state.counters["entries_match"] = entries == 1 ? 1 : 0;
}
// No iteration count is fixed here, so the library chooses one by timing trial runs.
BENCHMARK(BM_FlightListScan100MB)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    // The application object comes first because the sockets, timers and event loops in the
    // benchmarks rely on it.
    QCoreApplication app(argc, argv);
    qInstallMessageHandler(quietMessages);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
