// Workspace sync: the rebuild of the local metadata that every sync request and every sync end
// waits for, over a workspace of a few thousand plan files with deleted entries carried over; and
// a whole sync of a few hundred small files up and as many down through the cloud fake's blob
// store, with the station's own processor time per file beside the wall time per file (round
// trips included) and the number of files that arrived right.

#include "cloudfake.h"

#include "cloud/serverconfiguration.h"
#include "sync/synchdatahandler.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <ctime>
#include <memory>

namespace {

constexpr int kFilesPerPlan = 10;
constexpr int kCarried = 200;

// True only if the file opened and took every byte; an existing file is replaced.
bool writeAll(const QString &path, const QByteArray &content)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(content) == content.size();
}

// Paths are relative, so the caller must have made the work folder current. File 1234 belongs to
// plan 123 and lands in VantrelWorkspace/P12/Plan123/file1234.json.
bool makeWorkspace(int files)
{
    const QByteArray body(2048, 'x');
    for (int i = 0; i < files; ++i) {
        const int plan = i / kFilesPerPlan;
        const QString folder = QStringLiteral("VantrelWorkspace/P%1/Plan%2").arg(plan / 10).arg(plan);
        // The folder is made only at a plan's first file, which works because i rises in steps of
        // one. The number appended to the body gives each file different content.
        if ((i % kFilesPerPlan == 0 && !QDir().mkpath(folder))
            || !writeAll(folder + QStringLiteral("/file%1.json").arg(i), body + QByteArray::number(i)))
            return false;
    }
    // These entries name files that are not on disk. They must be in the metadata file before the
    // first rebuild, which can only carry over what it finds there.
    QJsonArray deleted;
    for (int i = 0; i < kCarried; ++i)
        deleted.append(QJsonObject{{"path", QStringLiteral("./VantrelWorkspace/Gone/Plan/file%1.json").arg(i)},
                                   {"deleted", 1}});
    return writeAll(QStringLiteral("localWorkspaceMetaData.json"),
                    QJsonDocument(QJsonObject{{"metadata", deleted}}).toJson());
}

void BM_MetadataRebuild(benchmark::State &state)
{
    const int files = int(state.range(0));
    QTemporaryDir work;
    const QString previous = QDir::currentPath();
    // The workspace and metadata paths are relative to the current folder. Each way out puts the
    // previous folder back before the temporary one is deleted.
    QDir::setCurrent(work.path());
    if (!makeWorkspace(files)) {
        QDir::setCurrent(previous);
        state.SkipWithError("workspace not written");
        return;
    }
    SynchDataHandler *handler = SynchDataHandler::getInstance();
    // Each rebuild starts from the file the one before it wrote, so a deleted entry lost in any
    // step is still missing in the count after the loop.
    for (auto _ : state)
        handler->updateMetaData();

    // Correctness beside the time: every file listed with a digest, every deleted entry carried.
    QFile f(QStringLiteral("localWorkspaceMetaData.json"));
    const QJsonArray entries = f.open(QIODevice::ReadOnly)
                                   ? QJsonDocument::fromJson(f.readAll()).object().value("metadata").toArray()
                                   : QJsonArray();
    int present = 0, carried = 0;
    for (const QJsonValue &v : entries) {
        const QJsonObject e = v.toObject();
        // A missing "deleted" reads as 0, so such an entry counts as a file, but only with a
        // checksum of 32 characters, the length of 16 bytes in hex.
        if (e.value("deleted").toInt() == 1)
            ++carried;
        else if (e.value("checksum").toString().size() == 32)
            ++present;
    }
    state.counters["filesListed"] = present;
    state.counters["carried"] = carried;
    state.counters["allRight"] = present == files && carried == kCarried ? 1 : 0;
    QDir::setCurrent(previous);
}
BENCHMARK(BM_MetadataRebuild)->Arg(2000)->Arg(5000)->Unit(benchmark::kMillisecond);

void quietMessages(QtMsgType, const QMessageLogContext &, const QString &) {}

// The fake answers from a thread of its own, so the main thread's processor time is the station's.
class ThreadedCloud
{
public:
    // The thread must be running before the first run(), which waits for its event loop. The fake
    // is made inside run() so that it belongs to that thread. The constructor waits for this to
    // finish, so the port and the listening flag can be read afterwards without a lock.
    ThreadedCloud()
    {
        m_thread.start();
        m_context.moveToThread(&m_thread);
        run([this] {
            m_cloud = std::make_unique<CloudFake>();
            m_listening = m_cloud->listen();
            m_cloud->enableBlobStore(QStringLiteral("c1"));
            m_port = m_cloud->port();
        });
    }
    // The order matters: the fake is destroyed on its own thread while the event loop still runs,
    // then the loop is ended, and the thread has finished before its QThread object goes.
    ~ThreadedCloud()
    {
        run([this] { m_cloud.reset(); });
        m_thread.quit();
        m_thread.wait();
    }
    // Runs f on the fake's thread and returns once it is done, so f may capture the caller's
    // locals by reference. Calling it from the fake's own thread would deadlock.
    template <typename F> void run(F f) { QMetaObject::invokeMethod(&m_context, f, Qt::BlockingQueuedConnection); }
    CloudFake *fake() const { return m_cloud.get(); } // only inside run()
    bool listening() const { return m_listening; }
    quint16 port() const { return m_port; }

private:
    QThread m_thread;
    QObject m_context;
    std::unique_ptr<CloudFake> m_cloud;
    bool m_listening = false;
    quint16 m_port = 0;
};

// One fake serves every benchmark run, since the port written to the settings must stay valid. The
// first call starts it.
ThreadedCloud *blobCloud()
{
    static ThreadedCloud cloud;
    return &cloud;
}

// Before the server configuration exists: it reads the port once.
void pointStationAtCloud()
{
    QSettings s(QStringLiteral("zorv"), QCoreApplication::applicationName());
    s.beginGroup(ServerConfiguration::settingsGroup);
    s.setValue(QStringLiteral("scheme"), QStringLiteral("http://"));
    s.setValue(QStringLiteral("apiHost"), QStringLiteral("127.0.0.1"));
    // This call starts the fake if it is not yet running, so the port is known here. The group
    // begun above applies to the blob scheme key too.
    s.setValue(QStringLiteral("apiPort"), blobCloud()->port());
    s.setValue(SynchDataHandler::blobSchemeKey, QStringLiteral("http://"));
}

// Counts only the calling thread's processor time, which leaves out the fake's thread. Only the
// difference of two readings means anything.
double threadCpuNanoseconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e9 + double(t.tv_nsec);
}

// Ten files a plan; the first is the plan's mission, without which the project reload at the end
// of the sync drops the plan.
QString syncFile(const char *side, int i)
{
    // Index 10 gives Plan1/Mission.json and index 13 gives Plan1/file13.json under the side's
    // folder.
    const QString name = i % 10 == 0 ? QStringLiteral("Mission.json") : QStringLiteral("file%1.json").arg(i);
    return QStringLiteral("VantrelWorkspace/%1/Plan%2/%3").arg(QLatin1String(side)).arg(i / 10).arg(name);
}

// Side and index are part of the content, so a file stored under another one's name does not pass
// the check.
QByteArray syncContent(const char *side, int i)
{
    return QByteArray(side) + QByteArray(400, 'x') + QByteArray::number(i);
}

// Whole seconds, because the text form sent to the station has no fraction and the file time is
// compared for equality.
const QDateTime kStamp(QDate(2026, 3, 4), QTime(5, 6, 7));

void BM_BlobSync(benchmark::State &state)
{
    const int files = int(state.range(0));
    ThreadedCloud *cloud = blobCloud();
    if (!cloud->listening()) {
        state.SkipWithError("fake did not listen");
        return;
    }
    QTemporaryDir work;
    const QString previous = QDir::currentPath();
    QDir::setCurrent(work.path());

    const QString base = QStringLiteral("http://127.0.0.1:%1/c1/").arg(cloud->port());
    // Gives "Wed, 04 March 2026 05:06:07 GMT".
    const QString modified = kStamp.toString(QStringLiteral("ddd, dd MMMM yyyy hh:mm:ss ")) + QStringLiteral("GMT");
    QJsonArray up, down;
    for (int i = 0; i < files; ++i) {
        up.append(QJsonObject{{"path", syncFile("Up", i)}, {"cloud_link", base + syncFile("Up", i)}, {"deleted", 0}});
        // A download entry has no path, only the link, while an upload entry has both.
        down.append(QJsonObject{{"cloud_link", base + syncFile("Down", i)}, {"modified", modified}, {"deleted", 0}});
    }
    const QByteArray reply = QJsonDocument(QJsonObject{{"storage_details", QJsonArray{QJsonObject{{"id", "c1"}, {"st", "sig=bench"}}}},
                                                       {"upSync", up},
                                                       {"downSync", down},
                                                       {"toDelete", QJsonArray()}})
                                 .toJson();
    // The fake outlives a single run, so the routes of the previous size are dropped before this
    // size's reply is set.
    cloud->run([&] {
        cloud->fake()->clearRoutes();
        cloud->fake()->route("POST", QStringLiteral("/ostrelCloud/uploadAck"), HttpReply::json(200, "{}"));
        cloud->fake()->route("POST", QStringLiteral("/ostrelCloud/projectSync"), HttpReply::json(200, reply));
    });

    SynchDataHandler *handler = SynchDataHandler::getInstance();
    double cpu = 0, wall = 0;
    int requests = 0;
    bool ended = true;
    for (auto _ : state) {
        // Everything up to ResumeTiming puts both sides back to the state before a sync. Files or
        // blobs left from the previous step would otherwise count as transferred in this one.
        state.PauseTiming();
        QDir(QStringLiteral("VantrelWorkspace")).removeRecursively();
        handler->clearMetaFiles();
        bool written = true;
        for (int i = 0; i < files; ++i) {
            QDir().mkpath(QFileInfo(syncFile("Up", i)).path());
            QFile f(syncFile("Up", i));
            written = written && f.open(QIODevice::WriteOnly) && f.write(syncContent("Up", i)) > 0;
        }
        cloud->run([&] {
            cloud->fake()->clearBlobs();
            // Clearing the requests makes the later count that of a single sync.
            cloud->fake()->clearRequests();
            for (int i = 0; i < files; ++i)
                cloud->fake()->putBlob(syncFile("Down", i), syncContent("Down", i));
        });
        if (!written) {
            state.SkipWithError("workspace not written");
            break;
        }
        state.ResumeTiming();

        const double cpuBefore = threadCpuNanoseconds();
        QElapsedTimer clock;
        clock.start();
        QEventLoop loop;
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, &loop, &QEventLoop::quit);
        const auto done = QObject::connect(handler, &SynchDataHandler::syncCompleted, &loop, &QEventLoop::quit);
        // Ends the wait after two minutes if syncCompleted does not come, so a stuck sync cannot
        // hang the run.
        guard.start(120000);
        handler->synchStart();
        loop.exec();
        QObject::disconnect(done);
        // A single-shot timer is inactive once it has fired, so an active guard means the signal
        // ended the loop. One timeout keeps ended false for the rest of the run.
        ended = ended && guard.isActive();
        wall += double(clock.nsecsElapsed());
        cpu += threadCpuNanoseconds() - cpuBefore;
        cloud->run([&] { requests = cloud->fake()->requestCount(); });
    }

    // Correctness beside the time: every upload stored as sent, every download written with its time.
    int upRight = 0, downRight = 0;
    QMap<QString, CloudFake::Blob> blobs;
    // The map is copied out on the fake's thread and then compared here without going back to it.
    cloud->run([&] { blobs = cloud->fake()->blobs(); });
    for (int i = 0; i < files; ++i) {
        // A blob that never arrived gives a default entry, which does not match the content.
        upRight += blobs.value(syncFile("Up", i)).data == syncContent("Up", i) ? 1 : 0;
        QFile f(syncFile("Down", i));
        downRight += f.open(QIODevice::ReadOnly) && f.readAll() == syncContent("Down", i)
                             && QFileInfo(f).lastModified() == kStamp
                         ? 1
                         : 0;
    }
    const int right = upRight + downRight;
    // Each step moves files up and as many down: 5 steps of 300 make 3000 transfers. Dividing by
    // 1000 below turns nanoseconds into microseconds.
    const double perFile = double(state.iterations()) * 2.0 * files;
    state.counters["station_cpu_us_per_file"] = perFile > 0 ? cpu / perFile / 1000.0 : 0;
    state.counters["wall_us_per_file"] = perFile > 0 ? wall / perFile / 1000.0 : 0;
    state.counters["requests_per_sync"] = requests;
    state.counters["uploadsRight"] = upRight;
    state.counters["downloadsRight"] = downRight;
    // The content check sees only the last step, as each step wipes the one before; ended covers
    // them all.
    state.counters["allRight"] = ended && right == 2 * files ? 1 : 0;
    QDir::setCurrent(previous);
}
// The main thread spends much of a sync waiting for replies, so the wall time decides how many
// steps are run.
BENCHMARK(BM_BlobSync)->Arg(100)->Arg(300)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    // Settings and work files stay in a folder of the run's own.
    QTemporaryDir home;
    if (!home.isValid())
        return 1;
    // Set before the application object and any QSettings exist, so that settings are looked up in
    // the temporary home.
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/.config")).toLocal8Bit());
    QCoreApplication app(argc, argv);
    // The sync's debug lines would be most of what is measured.
    qInstallMessageHandler(quietMessages);
    // Needs the application object for its name, and must come before a benchmark first uses the
    // sync handler.
    pointStationAtCloud();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
