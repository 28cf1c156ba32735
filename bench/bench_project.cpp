// Project pages: the plan list of a project holding one very large plan among ordinary ones, as
// the project page loads it on every visit (projects, then the project's plans with their
// flight-time estimates). The first load reads every mission once; later loads are what the
// operator waits for each time the page opens.

#include "mission/selectplanbackend.h"
#include "mission/selectplanmodel.h"
#include "project/projectstructure.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

constexpr int kOrdinaryPlans = 20;

bool writeAll(const QString &path, const QByteArray &content)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(content) == content.size();
}

// Climbs of 10 m at 5 m/s over one spot: two seconds a point, so the estimate is known exactly.
bool writeMission(const QString &path, int points)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    f.write("{\"waypoints\":[");
    QByteArray chunk;
    for (int i = 0; i < points; ++i) {
        chunk += i ? "," : "";
        chunk += i % 2 ? "{\"lat\":12.5,\"lon\":77.25,\"alt\":0,\"speed\":5}" : "{\"lat\":12.5,\"lon\":77.25,\"alt\":10,\"speed\":5}";
        if (chunk.size() > (1 << 20)) {
            f.write(chunk);
            chunk.clear();
        }
    }
    f.write(chunk);
    f.write("]}");
    return f.error() == QFileDevice::NoError;
}

bool makePlan(const QString &folder, int points)
{
    return QDir().mkpath(folder)
           && writeAll(folder + QStringLiteral("/planConfiguration.json"),
                       "{\"projectDetails\":[{\"planCompletedStatus\":0,\"dateTime\":\"Mar 05, 2021  2:03 pm\"}]}")
           && writeMission(folder + QStringLiteral("/Mission.json"), points);
}

// The estimate the list shows for `points` points, as the list rounds it (three digits).
QString expectedDuration(int points)
{
    const double minutes = QString::number(points * 2.0 / 60.0, 'g', 3).toDouble();
    return QString::number(minutes, 'g', 6) + QStringLiteral(" Minutes Approx");
}

void BM_PlanListWithOneLargePlan(benchmark::State &state)
{
    const int points = int(state.range(0));
    QTemporaryDir work;
    const QString previous = QDir::currentPath();
    QDir::setCurrent(work.path());
    bool made = makePlan(QStringLiteral("VantrelWorkspace/P/Large"), points);
    for (int i = 0; i < kOrdinaryPlans && made; ++i)
        made = makePlan(QStringLiteral("VantrelWorkspace/P/Plan%1").arg(i), 50);
    if (!made) {
        QDir::setCurrent(previous);
        state.SkipWithError("workspace not written");
        return;
    }
    ProjectStructure *projects = ProjectStructure::getInstance();
    SelectPlanBackend *plans = SelectPlanBackend::getInstance();
    const auto load = [&] {
        projects->loadProjects();
        projects->loadAllPlans(0);
    };
    QElapsedTimer first;
    first.start();
    load();
    state.counters["firstLoadMs"] = double(first.elapsed());
    for (auto _ : state)
        load();

    // Correctness beside the time: every plan listed, and the large one with its true estimate.
    int listed = 0;
    bool largeRight = false;
    for (const SelectPlanModel *p : plans->planList()) {
        if (p->getName() == QLatin1String("Large"))
            largeRight = p->getDuration() == expectedDuration(points);
        if (!p->getName().isEmpty() && p->getName() != QLatin1String("tempStr"))
            ++listed;
    }
    state.counters["plans"] = listed;
    state.counters["largeEstimateRight"] = largeRight ? 1 : 0;
    QDir::setCurrent(previous);
}
BENCHMARK(BM_PlanListWithOneLargePlan)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
