// Parameter cache: a full download through the receive path, and look-ups by name.

#include "link/mavlinkadapter.h"
#include "link/myserialport.h"
#include "mavframes.h"
#include "setup/readdatabase.h"

#include <QCoreApplication>
#include <QString>
#include <benchmark/benchmark.h>

namespace {

constexpr int kParamCount = 1500;

QByteArray downloadBytes()
{
    QByteArray bytes;
    for (int i = 0; i < kParamCount; ++i)
        bytes += MavFrames::paramValue(QStringLiteral("BENCH_P%1").arg(i), float(i) * 0.5f, 9, kParamCount,
                                       uint16_t(i));
    return bytes;
}

void clearCache(MySerialPort *link)
{
    link->m_paramNameMap.clear();
    link->m_paramValueMap.clear();
    link->m_paramCountMap.clear();
    link->m_paramTypeMap.clear();
}

void BM_FullDownload(benchmark::State &state)
{
    MySerialPort *link = MySerialPort::getInstance();
    const QByteArray bytes = downloadBytes();
    for (auto _ : state) {
        state.PauseTiming();
        clearCache(link);
        MavlinkAdapter::getInstance()->setParamDownloadFlag(true);
        state.ResumeTiming();
        link->readData(bytes);
    }
    if (link->m_paramNameMap.size() != kParamCount || MavlinkAdapter::getInstance()->getParamDownloadFlag())
        state.SkipWithError("download did not complete");
    state.SetItemsProcessed(state.iterations() * kParamCount);
}
BENCHMARK(BM_FullDownload)->Unit(benchmark::kMillisecond);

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
            sum += db.getParamValue();
        }
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * names.size());
}
BENCHMARK(BM_LookupByName)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
