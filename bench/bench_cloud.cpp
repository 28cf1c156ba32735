// HD-video upload of a multi-gigabyte sparse file from the account handler to the cloud fake on
// loopback: throughput (bytes per second, start to the end signal) and the resident memory the
// process gains during the upload, which must not grow with the file; "received_ok" is 1 when
// the fake counted every byte of the one part.

#include "cloudfake.h"

#include "cloud/serverconfiguration.h"
#include "cloud/talvoraaccounthandler.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

void quietMessages(QtMsgType, const QMessageLogContext &, const QString &) {}

qint64 residentBytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
    }
    return 0;
}

void BM_HdVideoUpload(benchmark::State &state)
{
    const qint64 size = state.range(0) * 1024LL * 1024 * 1024;
    // One fake for every size: the server configuration reads its port once.
    static CloudFake cloud;
    static const bool listening = cloud.listen();
    if (!listening) {
        state.SkipWithError("fake did not listen");
        return;
    }
    cloud.setPartStoreLimit(4096);
    cloud.setBodyStoreLimit(4096);
    cloud.route("POST", QStringLiteral("/Talvora/Streams/uploadVideo/{flight}/{key}"), HttpReply::json(200, "{}"));
    {
        QSettings s(QStringLiteral("zorv"), QCoreApplication::applicationName());
        s.beginGroup(ServerConfiguration::settingsGroup);
        s.setValue(QStringLiteral("scheme"), QStringLiteral("http://"));
        s.setValue(QStringLiteral("apiHost"), QStringLiteral("127.0.0.1"));
        s.setValue(QStringLiteral("apiPort"), cloud.port());
    }
    const QString path = QDir::current().filePath(QStringLiteral("video.bin"));
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || !f.resize(size)) {
            state.SkipWithError("sparse file not made");
            return;
        }
    }
    TalvoraAccountHandler::setVideoUploadSource([path] {
        return TalvoraAccountHandler::VideoUpload{path, QStringLiteral("F1"), QStringLiteral("K1")};
    });
    TalvoraAccountHandler *handler = TalvoraAccountHandler::getInstance();

    qint64 growth = 0;
    bool received = true;
    for (auto _ : state) {
        cloud.clearRequests();
        const qint64 before = residentBytes();
        qint64 peak = before;
        QTimer sampler;
        QObject::connect(&sampler, &QTimer::timeout, [&] { peak = qMax(peak, residentBytes()); });
        sampler.start(20);
        bool ended = false;
        auto link = QObject::connect(handler, &TalvoraAccountHandler::fileUpload, [&] { ended = true; });
        QElapsedTimer guard;
        guard.start();
        handler->uploadHDVideo();
        while (!ended && guard.elapsed() < 600000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        QObject::disconnect(link);
        sampler.stop();
        growth = qMax(growth, peak - before);
        received = received && ended && handler->getLastUploadStatus() == 200 && cloud.waitForRequests(1)
                   && cloud.requests().at(0).parts.size() == 1 && cloud.requests().at(0).parts.at(0).size == size;
    }
    QFile::remove(path);
    state.SetBytesProcessed(state.iterations() * size);
    state.counters["rss_growth_MiB"] = double(growth) / (1024.0 * 1024.0);
    state.counters["received_ok"] = received ? 1 : 0;
}
BENCHMARK(BM_HdVideoUpload)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    // Settings and the work file stay in a folder of the run's own.
    QTemporaryDir home;
    if (!home.isValid())
        return 1;
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/.config")).toLocal8Bit());
    QDir::setCurrent(home.path());
    QCoreApplication app(argc, argv);
    qInstallMessageHandler(quietMessages);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
