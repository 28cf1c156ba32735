// Cost of one turn of a joystick's polling loop (buttons with assigned actions, then a full axis
// cycle with its RC channel output) on a scripted eight-axis device. The loop sleeps 5 ms a turn, so
// a turn must cost a small fraction of that. The correctness figure counts turns whose channel 1
// carried the right stick's value.

#include "scriptedjoystick.h"

#include <QCoreApplication>
#include <QSettings>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

void quiet(QtMsgType, const QMessageLogContext &, const QString &) {}

void BM_JoystickTurn(benchmark::State &state)
{
    QSettings().clear();
    ScriptedJoystick j(QStringLiteral("Bench"), 8, 16, 1);
    j.setFunctionAxis(Joystick::Roll, 2);
    j.setFunctionAxis(Joystick::Pitch, 3);
    j.setFunctionAxis(Joystick::Yaw, 0);
    j.setFunctionAxis(Joystick::Throttle, 1);
    j.setJoystickEnabled(true);
    for (int b = 0; b < 16; ++b)
        j.setButtonAction(b, QStringLiteral("RC Channel %1").arg(5 + b % 4));
    j.setAxis(2, 16384);
    ushort channel1 = 0;
    QObject::connect(&j, &Joystick::sendRcChannelRaw, [&](ushort c1, ushort, ushort, ushort, ushort, ushort, ushort,
                                                          ushort, ushort, ushort, ushort, ushort, ushort, ushort,
                                                          ushort, ushort, ushort, ushort) { channel1 = c1; });
    int64_t right = 0;
    int turn = 0;
    for (auto _ : state) {
        j.setButton(turn % 16, (turn / 16) % 2 == 0);
        j.buttonsOnce();
        j.axisCycleWithoutUpdate();
        right += channel1 == 1750 ? 1 : 0;
        ++turn;
    }
    state.counters["right_channel_1"] = benchmark::Counter(double(right) / double(std::max(1, turn)));
    j.stopPolling();
}
BENCHMARK(BM_JoystickTurn)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    qInstallMessageHandler(quiet);
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("zorv"));
    QCoreApplication::setApplicationName(QStringLiteral("bench_joystick"));
    // The joystick stores its settings as it changes: keep them out of the user's own.
    QTemporaryDir settingsDir;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir.path());
    ::benchmark::Initialize(&argc, argv);
    ::benchmark::RunSpecifiedBenchmarks();
    return 0;
}
