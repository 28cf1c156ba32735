// Image-upload benchmark: a folder of a few hundred multi-megabyte images sent by ImageUpload to
// the cloud fake over loopback with ten upload threads. Reports image bytes per second, the peak
// resident memory above the start (flat, since each image is streamed from its file), and whether
// every image arrived whole with its row marked uploaded.

#include "camera/imagehelper.h"
#include "camera/imageupload.h"
#include "camera/imageuploadservices.h"
#include "cloudfake.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <functional>

namespace {

// One iteration sends 300 images of 3 MiB, 900 MiB in total, which is the value folder_mb reports.
constexpr int kImages = 300;
constexpr qint64 kImageSize = 3 * 1024 * 1024;

void quietMessages(QtMsgType, const QMessageLogContext &, const QString &) {}

// Runs this thread's event loop until done() holds. The condition is tested before the clock, so
// one that is already true succeeds whatever the timeout. processEvents() returns once nothing is
// pending, so an idle wait spins instead of sleeping.
bool waitFor(const std::function<bool()> &done, int timeoutMs)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// Peak resident set since the last reset, in kB.
qint64 peakRssKb()
{
    // A failed read gives -1. If both readings of an iteration fail, their difference is 0 and the
    // growth shows as none.
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        // The label is six characters long, so mid(6) leaves the padded number and its unit:
        // "VmHWM:   51200 kB" becomes "51200 kB" after trimming and yields 51200.
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

void resetPeakRss()
{
    // Writing 5 sets the kernel's peak back to the current resident size. Without it the second
    // iteration would start from the peak of the first and show too little growth.
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

class FakeServices : public ImageUploadServices
{
public:
    QString base;
    QString projectsUrl() override { return base + QStringLiteral("/projects/"); }
    QString plansUrl(const QString &) override { return base + QStringLiteral("/plans/"); }
    QString addImageCollectionUrl() override { return base + QStringLiteral("/addImageCollection"); }
    QString imageUploadUrl(const QString &id) override { return base + QStringLiteral("/image/upload/") + id; }
    QByteArray authorization() override { return " Bearer BENCH"; }
};

void BM_UploadFolder(benchmark::State &state)
{
    qInstallMessageHandler(quietMessages);
    QTemporaryDir dir;
    // One image's bytes, linked under every name: the disk holds one copy, each upload reads its own file.
    QByteArray image(int(kImageSize), Qt::Uninitialized);
    // A repeating pattern in place of the uninitialized bytes: indexes 0, 1, 2 and 3 give 0, 16,
    // 32 and 49. The largest product is about 412 million, which fits an int.
    for (int i = 0; i < image.size(); ++i)
        image[i] = char((i * 131) >> 3);
    const QString first = dir.filePath(QStringLiteral("img000.jpg"));
    {
        // The inner block closes the file, which flushes it, before it is linked or copied under
        // the other names.
        QFile f(first);
        if (!f.open(QIODevice::WriteOnly) || f.write(image) != image.size()) {
            state.SkipWithError("cannot write the image");
            return;
        }
    }
    for (int i = 1; i < kImages; ++i) {
        const QString name = dir.filePath(QStringLiteral("img%1.jpg").arg(i, 3, 10, QLatin1Char('0')));
        // A link is tried first. Where that fails, a real copy of 3 MiB is made for the name
        // instead.
        if (!QFile::link(first, name) && !QFile::copy(first, name)) {
            state.SkipWithError("cannot make the folder");
            return;
        }
    }
    image.clear();
    image.squeeze();

    CloudFake cloud;
    if (!cloud.listen()) {
        state.SkipWithError("fake cloud did not listen");
        return;
    }
    // The fake runs in this process, so image bodies it kept would count towards the measured
    // peak. The checks below need just each part's size and file name.
    cloud.setPartStoreLimit(0);
    cloud.setBodyStoreLimit(0);
    cloud.route("POST", QStringLiteral("/api/addImageCollection"), HttpReply::json(200, R"({"collection":{"id":"bench"}})"));
    cloud.route("POST", QStringLiteral("/api/image/upload/{id}"), HttpReply::json(200, "{}"));
    FakeServices services;
    // The base ends in /api, so the paths FakeServices appends, such as /addImageCollection, meet
    // the two routes above.
    services.base = cloud.url(QStringLiteral("/api")).toString();
    ImageUploadServices::setCurrent(&services);
    ImageUpload *upload = ImageUpload::getInstance();

    double seconds = 0;
    qint64 peakKb = 0;
    bool correct = true;
    for (auto _ : state) {
        cloud.clearRequests();
        bool finished = false;
        const auto conn = QObject::connect(upload, &ImageUpload::uploadFinished, [&] { finished = true; });
        QCoreApplication::processEvents();
        // The reset comes before the reading, so startKb is the memory in use now and not an
        // earlier peak.
        resetPeakRss();
        const qint64 startKb = peakRssKb();
        QElapsedTimer t;
        t.start();
        upload->setFolderPath(dir.path());
        upload->callCreateCollectionID(QStringLiteral("P"), QStringLiteral("Q"), QStringLiteral("set"));
        const bool done = waitFor([&] { return finished; }, 600000);
        seconds += t.nsecsElapsed() / 1e9;
        peakKb = qMax(peakKb, peakRssKb() - startKb);
        // The lambda holds a reference to this iteration's finished flag, so the connection is cut
        // before either way out of the iteration.
        QObject::disconnect(conn);
        if (!done) {
            state.SkipWithError("the batch did not finish");
            return;
        }
        QSet<QByteArray> names;
        for (const HttpRequest &r : cloud.requestsTo(QStringLiteral("/api/image/upload/"))) {
            correct = correct && r.parts.size() == 1 && r.parts.first().size == kImageSize;
            // The set catches a missing image even when the number of requests is right: 300
            // requests with one name repeated give 299 names. value(0) tolerates a request without
            // parts.
            names.insert(r.parts.value(0).fileName());
        }
        correct = correct && names.size() == kImages;
        for (QObject *row : upload->getImageDataList())
            correct = correct && static_cast<ImageHelper *>(row)->getStatus() == QLatin1String("uploaded.png");
        // Lets uploads still winding down end before the next iteration clears the requests.
        waitFor([&] { return upload->runningUploads() == 0; }, 10000);
    }
    const double iterations = double(state.iterations());
    // The rates use the time summed from setting the folder to uploadFinished, so the checks and
    // the wait for running uploads are left out, unlike in the library's own real time.
    state.counters["image_bytes_per_s"] = double(kImages) * double(kImageSize) * iterations / seconds;
    state.counters["images_per_s"] = double(kImages) * iterations / seconds;
    state.counters["peak_rss_growth_mb"] = double(peakKb) / 1024.0;
    state.counters["folder_mb"] = double(kImages) * double(kImageSize) / (1024.0 * 1024.0);
    state.counters["all_uploaded_whole"] = correct ? 1 : 0;
    ImageUploadServices::setCurrent(nullptr);
}
BENCHMARK(BM_UploadFolder)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
