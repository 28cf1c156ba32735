// Parameter editor: the rows of a copter's full parameter list against the shipped metadata (parsed
// once per vehicle type), the first parse itself, a search, and an export.

#include "link/myserialport.h"
#include "link/vehicletypemanager.h"
#include "paramcache.h"
#include "setup/advancesetting.h"
#include "link/readdatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

constexpr int kParamCount = 1500;

// A copter-sized cache: the names the metadata documents first, then further ones without metadata.
void fillCache()
{
    // Every fill starts from an empty cache, so entries left by an earlier benchmark do not add to
    // the rows.
    clearParameterCache();
    const QStringList documented = {"ARMING_CHECK", "COMPASS_USE", "COMPASS_OFS_X", "INS_ACCOFFS_X",
                                    "RCMAP_THROTTLE", "BATT_MONITOR", "FS_THR_VALUE", "RTL_ALT"};
    for (int i = 0; i < kParamCount; ++i) {
        // Indexes 0 to 7 take the documented names. After that a multiple of 3 gets a name of its
        // own and the rest share RC1_MIN to RC16_MIN: 8 gives RC9_MIN (8 % 16 + 1), 9 gives
        // BENCH_P9.
        const QString name = i < documented.size() ? documented.at(i)
                                                   : (i % 3 ? QStringLiteral("RC%1_MIN").arg(i % 16 + 1)
                                                            : QStringLiteral("BENCH_P%1").arg(i));
        // The total goes in as text with each entry, beside its index. Values are quarters, which
        // a float holds exactly: index 10 stores 2.5.
        ReadDatabase::storeVehicleParameter(i, name, QStringLiteral("9"), QString::number(kParamCount),
                                            float(i) * 0.25f);
    }
}

void BM_EditorRows(benchmark::State &state)
{
    fillCache();
    VehicleTypeManager::getInstance()->setVehicleTypeFromMissionStat(QStringLiteral("QuadCopter"));
    AdvanceSetting::setMetaDataSource(QStringLiteral(":/localFiles/ParameterMetaDataBackup.xml"));
    AdvanceSetting editor;
    editor.dataList(); // the one parse of this vehicle type
    for (auto _ : state)
        benchmark::DoNotOptimize(editor.dataList());
    // Read after the loop, outside the timing. The rows show that the editor had a full table to
    // work on, and the parse count would give away a parse repeated in the loop.
    state.counters["rows"] = editor.dataList();
    state.counters["parses"] = AdvanceSetting::metaDataParseCount();
}
BENCHMARK(BM_EditorRows)->Unit(benchmark::kMillisecond);

void BM_MetaDataFirstParse(benchmark::State &state)
{
    // With no parameters cached, the time is that of the parse and not of building rows.
    clearParameterCache();
    VehicleTypeManager::getInstance()->setVehicleTypeFromMissionStat(QStringLiteral("QuadCopter"));
    AdvanceSetting editor;
    for (auto _ : state) {
        // Setting the source again in each step is what makes the next dataList parse anew;
        // without it only the first step would measure a parse.
        AdvanceSetting::setMetaDataSource(QStringLiteral(":/localFiles/ParameterMetaDataBackup.xml"));
        benchmark::DoNotOptimize(editor.dataList());
    }
}
BENCHMARK(BM_MetaDataFirstParse)->Unit(benchmark::kMillisecond);

void BM_EditorSearch(benchmark::State &state)
{
    fillCache();
    VehicleTypeManager::getInstance()->setVehicleTypeFromMissionStat(QStringLiteral("QuadCopter"));
    AdvanceSetting editor;
    // Parses the metadata before the timing starts, so that the loop holds only searches.
    editor.dataList();
    // The text is lower case while the stored names are upper case. Ignoring case, it occurs in
    // RC1_MIN and in RC10_MIN to RC16_MIN.
    for (auto _ : state)
        benchmark::DoNotOptimize(editor.loadParameters(QStringLiteral("rc1")));
}
BENCHMARK(BM_EditorSearch)->Unit(benchmark::kMicrosecond);

void BM_Export(benchmark::State &state)
{
    fillCache();
    QTemporaryDir home;
    // The export goes to a home of the benchmark's own, so the user's Downloads folder is not
    // written to. The folder has to exist before the first export.
    qputenv("HOME", QFile::encodeName(home.path()));
    QDir().mkpath(home.path() + QStringLiteral("/Downloads"));
    AdvanceSetting editor;
    bool ok = true;
    // The call stands before ok on purpose: the other way round, one failure would short-circuit
    // the rest and the loop would time nothing.
    for (auto _ : state)
        ok = editor.exportParameters() && ok;
    if (!ok)
        state.SkipWithError("export failed");
}
BENCHMARK(BM_Export)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
