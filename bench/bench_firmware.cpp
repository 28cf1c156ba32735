// Firmware benchmarks. Flashing: a raw image written by FirmBootloaderHlpr to the fake bootloader on
// a pty, as the flashing worker does it (identify, erase, program). Reported: bytes per second end
// to end, the share of what stop-and-wait allows at 115200 baud when the fake paces its line, the
// station's own CPU time per 64-byte block, and whether the fake's flash holds the image.
// Catalogue: the shipped manifest served over loopback to a new FirmUpHlpr, inflated, parsed and
// turned into the offered list for a board, with the GUI thread's longest stall meanwhile.

#include "fakebootloader.h"
#include "firmware/firmbootloaderhlpr.h"
#include "firmware/firmfiledecoder.h"
#include "firmware/firmuphlpr.h"
#include "localhttpserver.h"
#include "testfiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSettings>
#include <QTimer>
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

// The manifest as the station fetches it at start-up, then one offered-list rebuild for a board.
void BM_ManifestToOfferedList(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString previous = QDir::currentPath();
    QDir::setCurrent(dir.path());
    QFile resource(QString::fromLatin1(FirmUpHlpr::kManifestResource));
    if (!resource.open(QIODevice::ReadOnly)) {
        state.SkipWithError("no manifest resource");
        return;
    }
    LocalHttpServer server;
    if (!server.listen()) {
        state.SkipWithError("no loopback server");
        return;
    }
    server.setResponse(200, resource.readAll(), "application/gzip");
    {
        QSettings s(QStringLiteral("zorv"), QCoreApplication::applicationName());
        s.setValue("FirmwareServers/ardupilotScheme", "http");
        s.setValue("FirmwareServers/ardupilotHost", "127.0.0.1");
        s.setValue("FirmwareServers/ardupilotPort", server.port());
        s.setValue("FirmwareServers/px4Host", "127.0.0.1");
        s.setValue("FirmwareServers/px4Port", LocalHttpServer::closedPort());
    }

    qint64 longestStallMs = 0, rebuildUs = 0;
    int entries = 0, offered = 0;
    for (auto _ : state) {
        QFile::remove(QStringLiteral("manifest.json.gz"));
        QFile::remove(QStringLiteral("thumpingData.json"));
        // A 5 ms tick on the GUI thread: the longest gap between ticks is how long the operator's
        // window stood still.
        QElapsedTimer clock;
        qint64 last = -1, longest = 0;
        QTimer tick;
        tick.setInterval(5);
        QObject::connect(&tick, &QTimer::timeout, [&] {
            const qint64 now = clock.elapsed();
            if (last >= 0)
                longest = qMax(longest, now - last);
            last = now;
        });
        clock.start();
        tick.start();
        QElapsedTimer total;
        total.start();
        FirmUpHlpr controller;
        while (controller.downloadingFirmwareList() && total.elapsed() < 60000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QElapsedTimer rebuild;
        rebuild.start();
        controller.setSelectedFirmwareBuildType(int(FirmUpHlpr::StableFirmware), int(FirmUpHlpr::CopterFirmware), 0);
        controller.setFoundBoardInfo(5, 9, 2097152);
        rebuildUs = rebuild.nsecsElapsed() / 1000;
        state.SetIterationTime(double(total.nsecsElapsed()) * 1e-9);
        QCoreApplication::processEvents();
        tick.stop();
        longestStallMs = qMax(longestStallMs, longest);
        entries = controller.manifestEntries().size();
        offered = controller.apmFirmwareNames().size();
    }
    state.counters["longest_gui_stall_ms"] = double(longestStallMs);
    state.counters["rebuild_us"] = double(rebuildUs);
    state.counters["entries"] = entries;
    // Board 9 copter stable ChibiOS builds of the shipped manifest, and the prompt before them.
    state.counters["offered"] = offered;
    QDir::setCurrent(previous);
}
BENCHMARK(BM_ManifestToOfferedList)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

} // namespace

int main(int argc, char **argv)
{
    // The settings this run writes (loopback servers) stay out of the operator's own.
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", home.path().toLocal8Bit());
    QCoreApplication app(argc, argv);
    qInstallMessageHandler(quietMessages);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
