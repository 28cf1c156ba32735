// Firmware flashing benchmarks: a raw image written by FirmBootloaderHlpr to the fake bootloader on
// a pty, as the flashing worker does it (identify, erase, program). Reported: bytes per second end
// to end, the share of what stop-and-wait allows at 115200 baud when the fake paces its line, the
// station's own CPU time per 64-byte block, and whether the fake's flash holds the image.

#include "fakebootloader.h"
#include "firmware/firmbootloaderhlpr.h"
#include "firmware/firmfiledecoder.h"
#include "testfiles.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <ctime>

namespace {

void quietMessages(QtMsgType, const QMessageLogContext &, const QString &) {}

double threadCpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

QByteArray randomImage(int size)
{
    QByteArray b(size, Qt::Uninitialized);
    QRandomGenerator gen(7);
    for (int i = 0; i < size; ++i)
        b[i] = char(gen.generate() & 0xFF);
    return b;
}

// Arguments: image size in KiB, paced (1) or not (0).
void BM_FlashRawImage(benchmark::State &state)
{
    const int size = int(state.range(0)) * 1024;
    const bool paced = state.range(1) != 0;
    QTemporaryDir dir;
    const QByteArray image = randomImage(size);
    const QString file = dir.filePath(QStringLiteral("image.bin"));
    if (!writeFileBytes(file, image)) {
        state.SkipWithError("cannot write the image");
        return;
    }
    FirmFileDecoder decoder;
    if (!decoder.load(file, 0)) {
        state.SkipWithError("cannot load the image");
        return;
    }
    const int blocks = (size + 63) / 64;
    double cpu = 0.0, wall = 0.0;
    bool correct = true;
    for (auto _ : state) {
        FakeBootloader fake;
        fake.setDevice(5, 50, 4u * 1024u * 1024u);
        if (!fake.start()) {
            state.SkipWithError("no pty");
            return;
        }
        FirmBootloaderHlpr bootloader;
        int version = 0, board = 0, flash = 0;
        if (!bootloader.open(fake.portPath()) || !bootloader.readConnectedBoardDetails(version, board, flash)
            || !bootloader.erase()) {
            state.SkipWithError(qPrintable(bootloader.errorString()));
            return;
        }
        fake.setPaced(paced);
        QElapsedTimer timer;
        timer.start();
        const double cpuStart = threadCpuSeconds();
        const bool ok = bootloader.program(&decoder);
        cpu += threadCpuSeconds() - cpuStart;
        const double seconds = double(timer.nsecsElapsed()) * 1e-9;
        wall += seconds;
        state.SetIterationTime(seconds);
        correct = correct && ok && fake.flash() == image;
    }
    const double iterations = double(state.iterations());
    state.counters["bytes_per_s"] = double(size) * iterations / wall;
    // Each block is 67 bytes out and 2 back, one after the other, at 10 bits a byte.
    const double stopAndWait = double(blocks) * 69.0 * 10.0 / 115200.0;
    if (paced)
        state.counters["of_stop_and_wait"] = stopAndWait * iterations / wall;
    state.counters["station_cpu_us_per_block"] = cpu * 1e6 / (double(blocks) * iterations);
    state.counters["flash_matches"] = correct ? 1 : 0;
}
BENCHMARK(BM_FlashRawImage)
    ->Args({2048, 0})
    ->Args({128, 1})
    ->Args({2048, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseManualTime();

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    qInstallMessageHandler(quietMessages);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
