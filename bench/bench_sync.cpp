// Workspace sync: the rebuild of the local metadata that every sync request and every sync end
// waits for, over a workspace of a few thousand plan files with deleted entries carried over.

#include "sync/synchdatahandler.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

constexpr int kFilesPerPlan = 10;
constexpr int kCarried = 200;

bool writeAll(const QString &path, const QByteArray &content)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(content) == content.size();
}

bool makeWorkspace(int files)
{
    const QByteArray body(2048, 'x');
    for (int i = 0; i < files; ++i) {
        const int plan = i / kFilesPerPlan;
        const QString folder = QStringLiteral("VantrelWorkspace/P%1/Plan%2").arg(plan / 10).arg(plan);
        if ((i % kFilesPerPlan == 0 && !QDir().mkpath(folder))
            || !writeAll(folder + QStringLiteral("/file%1.json").arg(i), body + QByteArray::number(i)))
            return false;
    }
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
    QDir::setCurrent(work.path());
    if (!makeWorkspace(files)) {
        QDir::setCurrent(previous);
        state.SkipWithError("workspace not written");
        return;
    }
    SynchDataHandler *handler = SynchDataHandler::getInstance();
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

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
