// Per-message cost of RC_CHANNELS through readData with a growing parameter table. The handler looks
// up RCMAP_ROLL, RCMAP_PITCH, RCMAP_THROTTLE, RCMAP_YAW and FLTMODE_CH on every message, so the cost
// must not grow with the number of parameters the vehicle has.

#include "link/myserialport.h"
#include "link/uiupdater.h"
#include "link/readdatabase.h"

#include "mavframes.h"

#include <QCoreApplication>
#include <QString>

#include <benchmark/benchmark.h>

namespace {

void quiet(QtMsgType, const QMessageLogContext &, const QString &) {}

// Fills the parameter table with `count` entries; the names the handler looks up go last, where a
// scan in index order would find them latest.
void fillParameters(int count)
{
    MySerialPort *link = MySerialPort::getInstance();
    link->m_paramNameMap.clear();
    link->m_paramValueMap.clear();
    link->m_paramCountMap.clear();
    link->m_paramTypeMap.clear();
    ReadDatabase db;
    const char *mapped[] = {"RCMAP_ROLL", "RCMAP_PITCH", "RCMAP_THROTTLE", "RCMAP_YAW", "FLTMODE_CH"};
    const float values[] = {1, 2, 3, 4, 5};
    const int filler = count > 5 ? count - 5 : 0;
    for (int i = 0; i < filler; ++i)
        db.updateValueInDatabase(QStringLiteral("PARAM_%1").arg(i, 5, 10, QLatin1Char('0')), float(i));
    for (int i = 0; i < 5; ++i)
        db.updateValueInDatabase(QString::fromLatin1(mapped[i]), values[i]);
}

QByteArray rcChannelsFrame()
{
    mavlink_rc_channels_t rc{};
    // Fields of a packed struct are assigned, never written through a pointer (it may be unaligned).
    const auto pwm = [](int i) { return uint16_t(1100 + 40 * i); };
    rc.chan1_raw = pwm(0), rc.chan2_raw = pwm(1), rc.chan3_raw = pwm(2), rc.chan4_raw = pwm(3);
    rc.chan5_raw = pwm(4), rc.chan6_raw = pwm(5), rc.chan7_raw = pwm(6), rc.chan8_raw = pwm(7);
    rc.chan9_raw = pwm(8), rc.chan10_raw = pwm(9), rc.chan11_raw = pwm(10), rc.chan12_raw = pwm(11);
    rc.chan13_raw = pwm(12), rc.chan14_raw = pwm(13), rc.chan15_raw = pwm(14), rc.chan16_raw = pwm(15);
    rc.chan17_raw = pwm(16), rc.chan18_raw = pwm(17);
    rc.chancount = 16;
    rc.rssi = 200;
    return MavFrames::frame(MAVLINK_MSG_ID_RC_CHANNELS, rc);
}

void BM_RcChannelsPerMessage(benchmark::State &state)
{
    const int params = int(state.range(0));
    fillParameters(params);
    MySerialPort *link = MySerialPort::getInstance();
    // 64 messages per chunk, as a link read would deliver them.
    QByteArray chunk;
    const QByteArray one = rcChannelsFrame();
    for (int i = 0; i < 64; ++i)
        chunk += one;
    for (auto _ : state)
        link->readData(chunk);
    // RCMAP_THROTTLE is 3: a handler that skipped its look-ups would not have picked channel 3.
    if (UIUpdater::getInstance()->getRCThrottlePWMValue() != 1100 + 40 * 2)
        state.SkipWithError("RC_CHANNELS did not reach the telemetry store");
    state.SetItemsProcessed(state.iterations() * 64);
    state.counters["params"] = params;
    // Seconds per message (shown with an SI prefix, e.g. 1.2u = 1.2 microseconds).
    state.counters["s_per_msg"] = benchmark::Counter(state.iterations() * 64.0,
                                                     benchmark::Counter::kIsRate
                                                         | benchmark::Counter::kInvert);
}
BENCHMARK(BM_RcChannelsPerMessage)->Arg(10)->Arg(500)->Arg(1500)->Arg(5000)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    qInstallMessageHandler(quiet);
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
