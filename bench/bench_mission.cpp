// Mission model: geodesy in the generators' inner loops, and a hand-planned mission growing point by point.

#include "app/mainwindowglobalcontext.h"
#include "app/settingshandler.h"
#include "mission/missionhelper.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <atomic>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <new>

namespace {
// Shared by the whole process. The benchmarks read it before and after their inner loop and keep
// the difference, so setup allocations outside that loop do not count.
std::atomic<long> g_allocations{0};
}

// Every heap allocation of the process is counted, so a benchmark can report how many a call made.
void *operator new(std::size_t size)
{
    // Relaxed order is enough, because the counter orders no other memory. Only its total matters.
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which would look like a failed allocation here, so a zero size
    // asks for one byte.
    if (void *p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
// Memory from the replaced operator new comes from malloc, so both forms of delete must hand it to
// free. The sized form can ignore the size.
void operator delete(void *p) noexcept { std::free(p); }
void operator delete(void *p, std::size_t) noexcept { std::free(p); }

namespace {

constexpr int kCalls = 1000000;

// Feeds each result into the next call, so no call can start before the previous one has ended and
// none can be dropped as repeated work. The last argument runs from 0 to 359 and starts again.
void BM_Destination(benchmark::State &state)
{
    GeoLatLon p{47.397742, 8.545594};
    long allocations = 0;
    for (auto _ : state) {
        const long before = g_allocations.load();
        for (int i = 0; i < kCalls; ++i) {
            p = MissionHelper::destination(p, 10.0, double(i % 360));
            benchmark::DoNotOptimize(p);
        }
        allocations += g_allocations.load() - before;
    }
    // Averaged over all calls of all iterations: 1,000,000 allocations in two iterations give 0.5
    // per call.
    state.counters["allocs_per_call"] = double(allocations) / (double(kCalls) * state.iterations());
    state.SetItemsProcessed(state.iterations() * kCalls);
}
BENCHMARK(BM_Destination)->Unit(benchmark::kMillisecond);

void BM_Distance(benchmark::State &state)
{
    const GeoLatLon a{47.397742, 8.545594};
    long allocations = 0;
    double sum = 0;
    for (auto _ : state) {
        const long before = g_allocations.load();
        for (int i = 0; i < kCalls; ++i) {
            // The second point starts equal to the first and moves away to just under 0.1 degree
            // on each axis, so zero distance is covered too.
            sum += MissionHelper::distance(a, {a.latitude + i * 1e-7, a.longitude - i * 1e-7});
            benchmark::DoNotOptimize(sum);
        }
        allocations += g_allocations.load() - before;
    }
    state.counters["allocs_per_call"] = double(allocations) / (double(kCalls) * state.iterations());
    state.SetItemsProcessed(state.iterations() * kCalls);
}
BENCHMARK(BM_Distance)->Unit(benchmark::kMillisecond);

// What a click on the map does in a waypoint plan: a row in "Lists", a point on the mission line
// (which also extends the direction arrows).
void BM_AppendWaypoints(benchmark::State &state)
{
    const int n = int(state.range(0));
    MainWindowGlobalContext *context = MainWindowGlobalContext::getInstance();
    SettingsHandler::getInstance()->setMissionPlanType(0);
    for (auto _ : state) {
        state.PauseTiming();
        // Both the list and the path are emptied with the clock stopped. Otherwise a second
        // iteration would append to n existing points and the growth figures would be wrong.
        PlanLists::shared().listModel.clearDataMarkers();
        context->m_pathController.clearGeoPath();
        state.ResumeTiming();
        for (int i = 0; i < n; ++i) {
            // Fills a grid of 100 points a row, 0.0001 degree apart: i = 250 gives 47.0002,
            // 8.0050. No two points coincide.
            const QGeoCoordinate c(47.0 + 0.0001 * (i / 100), 8.0 + 0.0001 * (i % 100));
            PlanLists::shared().listModel.addAsset(c, QStringLiteral("30"), QStringLiteral("5"), QStringLiteral("waypoint"),
                                          QString(), QString(), QString(), QString(), QString(), QString());
            context->m_pathController.addGeoCoordinates(c);
        }
        benchmark::DoNotOptimize(context->m_missionDirection.rowCount());
    }
    // Complexity() fits the growth curve from this n over the three sizes, which shows whether a
    // click gets dearer as the plan grows.
    state.SetComplexityN(n);
}
BENCHMARK(BM_AppendWaypoints)->Arg(1000)->Arg(2000)->Arg(5000)->Complexity()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
