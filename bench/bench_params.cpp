// Parameter cache: a full download through the receive path, look-ups by name, and a full download
// from the fake vehicle through a lossy link paced like a 57,600-baud radio.

#include "fakevehicle.h"
#include "linkfixture.h"
#include "lossyproxy.h"
#include "link/mavlinkadapter.h"
#include "link/myserialport.h"
#include "mavframes.h"
#include "link/readdatabase.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QString>
#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Also sent as the total in each parameter frame, so index 1499 is the last one the receiver waits
// for.
constexpr int kParamCount = 1500;

// Joins one frame per parameter into a single buffer, each index once and in order. Parameter 3 is
// BENCH_P3 with the value 1.5.
QByteArray downloadBytes()
{
    QByteArray bytes;
    for (int i = 0; i < kParamCount; ++i)
        bytes += MavFrames::paramValue(QStringLiteral("BENCH_P%1").arg(i), float(i) * 0.5f, 9, kParamCount,
                                       uint16_t(i));
    return bytes;
}

// The four maps describe the same parameters and are emptied together, so none keeps entries the
// others lack.
void clearCache(MySerialPort *link)
{
    link->m_paramNameMap.clear();
    link->m_paramValueMap.clear();
    link->m_paramCountMap.clear();
    link->m_paramTypeMap.clear();
}

// Hands the bytes straight to the link's receive function, so parsing and storing are timed
// without a socket or any waiting.
void BM_FullDownload(benchmark::State &state)
{
    MySerialPort *link = MySerialPort::getInstance();
    const QByteArray bytes = downloadBytes();
    for (auto _ : state) {
        state.PauseTiming();
        // Without this, the entries of an earlier iteration would satisfy the size check after the
        // loop even if the last download stored nothing.
        clearCache(link);
        // Marks a download as running. The receive path has to lower the flag once the set is
        // complete, and the check below relies on that.
        MavlinkAdapter::getInstance()->setParamDownloadFlag(true);
        state.ResumeTiming();
        link->readData(bytes);
    }
    if (link->m_paramNameMap.size() != kParamCount || MavlinkAdapter::getInstance()->getParamDownloadFlag())
        state.SkipWithError("download did not complete");
    state.SetItemsProcessed(state.iterations() * kParamCount);
}
BENCHMARK(BM_FullDownload)->Unit(benchmark::kMillisecond);

// Fills the cache once, then times 10,000 look-ups per iteration, each of a name that exists.
void BM_LookupByName(benchmark::State &state)
{
    MySerialPort *link = MySerialPort::getInstance();
    clearCache(link);
    link->readData(downloadBytes());
    QStringList names;
    for (int i = 0; i < 10000; ++i)
        names << QStringLiteral("BENCH_P%1").arg((i * 7919) % kParamCount);
    ReadDatabase db;
    double sum = 0;
    for (auto _ : state) {
        for (const QString &name : qAsConst(names)) {
            db.readFromDatabase(name);
            // Using each value keeps the look-ups from being dropped as unused work.
            sum += db.getParamValue();
        }
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * names.size());
}
BENCHMARK(BM_LookupByName)->Unit(benchmark::kMillisecond);

// The vehicle, the proxy and the open link, made once for every radio run.
struct RadioRig
{
    FakeVehicle vehicle;
    LossyProxy proxy{57600};
    bool ready = false;

    RadioRig()
    {
        QList<FakeVehicle::Param> params;
        for (int i = 0; i < kParamCount; ++i)
            params.append({QStringLiteral("BENCH_P%1").arg(i), float(i) * 0.5f, 9});
        vehicle.setParameters(params);
        // Streamed below what the radio carries (a PARAM_VALUE is 37 bytes on the air), leaving room
        // for the heartbeats that keep the link up (a real vehicle streams telemetry as well).
        vehicle.setParamStreamPacing(1, 8);
        vehicle.setCommandAutoReply(false);
        vehicle.setMissionAutoReply(false);
        vehicle.setRecording(false);
        // The vehicle must listen first, because the proxy needs its port. If either fails, ready
        // stays false and no link is opened.
        if (!vehicle.listenTcp() || !proxy.listen(vehicle.tcpPort()))
            return;
        proxy.setRadio(57600);
        ready = openTcpLinkVia(MySerialPort::getInstance(), vehicle, proxy.port(), 200).isEmpty();
    }
};

// Times one complete parameter download over the paced link, from the refresh to the signal of
// success or failure, and reports the frames it took.
void BM_DownloadOverRadio(benchmark::State &state)
{
    static std::unique_ptr<RadioRig> rig;
    if (!rig)
        rig = std::make_unique<RadioRig>();
    if (!rig->ready) {
        state.SkipWithError("no link to the fake vehicle");
        return;
    }
    MySerialPort *link = MySerialPort::getInstance();
    MavlinkAdapter *adapter = MavlinkAdapter::getInstance();
    bool done = false;
    bool failed = false;
    // The link and the adapter outlive this call. Destroying ctx cuts the connections, so no
    // lambda is left pointing at its local variables.
    QObject ctx;
    QEventLoop loop;
    QObject::connect(link, &MySerialPort::paramDownloadSuccessfully, &ctx, [&] {
        done = true;
        loop.quit();
    });
    QObject::connect(link, &MySerialPort::paramDownloadFailed, &ctx, [&] {
        failed = true;
        loop.quit();
    });
    int reads = 0;
    int lists = 0;
    QObject::connect(adapter->parameterDownload(), &ParameterDownload::readRequested, &ctx, [&] { ++reads; });
    QObject::connect(adapter->parameterDownload(), &ParameterDownload::listRequested, &ctx, [&] { ++lists; });
    // Whatever the open started ends first, without loss.
    rig->proxy.setLoss(0);
    QElapsedTimer settle;
    settle.start();
    // Runs events until the earlier download has ended, for at most 60 s. Its frames would
    // otherwise mix with those counted below.
    while (adapter->getParamDownloadFlag() && settle.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);

    const double loss = double(state.range(0)) / 100.0;
    int sent = 0;
    int stored = 0;
    for (auto _ : state) {
        state.PauseTiming();
        clearCache(link);
        rig->proxy.setLoss(loss);
        rig->proxy.resetCounters();
        // The download that just settled may have set either flag through the same connections, so
        // both are cleared before the new one starts.
        done = failed = false;
        reads = 0;
        // Starts at one, so the reported figure stands one above the number of listRequested
        // signals seen.
        lists = 1;
        state.ResumeTiming();
        adapter->refreshParameters();
        // If neither signal comes within 300 s, the loop ends with both flags false, and the run
        // is reported as not ended rather than as failed.
        QTimer::singleShot(300000, &loop, &QEventLoop::quit);
        loop.exec();
        state.PauseTiming();
        // What the station sent, whether or not it reached the vehicle: frames lost or overflowed
        // on the way are added to those passed on.
        sent = rig->proxy.framesPassed(LossyProxy::ToVehicle) + rig->proxy.framesLost(LossyProxy::ToVehicle)
               + rig->proxy.framesOverflowed(LossyProxy::ToVehicle);
        stored = link->m_paramNameMap.size();
        state.ResumeTiming();
    }
    state.counters["frames_sent"] = sent;
    state.counters["param_reads"] = reads;
    state.counters["list_requests"] = lists;
    state.counters["values_stored"] = stored;
    // Frames dropped because the paced link was full, in both directions. They come on top of the
    // loss set for the run.
    state.counters["overflowed"] = rig->proxy.framesOverflowed(LossyProxy::ToStation)
                                   + rig->proxy.framesOverflowed(LossyProxy::ToVehicle);
    if (!done)
        state.SkipWithError(failed ? "download reported failure" : "download did not end");
}
// One download per loss rate, in wall time, since nearly all of it is spent waiting for the radio.
BENCHMARK(BM_DownloadOverRadio)->Arg(0)->Arg(10)->Arg(30)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
