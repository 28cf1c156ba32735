// Fly view under telemetry: the real page (map with the offline "itemsoverlay" plugin, instrument
// panel, message list) in a window, the real link reading a TCP stream from the fake vehicle, which
// runs on a thread of its own so that only the station's work lands on the GUI thread. Each case
// streams ATTITUDE, GPS_RAW_INT, GLOBAL_POSITION_INT, VFR_HUD and SYS_STATUS at the given rate and
// reports, over a few seconds of wall time:
//   gui_busy_pct      CPU time of the GUI thread / wall time (parsing, telemetry store, QML, rendering)
//   frames_per_s      frames the window rendered (the page redraws when its shown values change)
//   max_frame_gap_ms  longest time between two rendered frames
//   timer_late_max_ms worst lateness of a 16 ms timer on the GUI thread (room for a steady frame rate)
//   msgs_per_s        telemetry messages the link handed to the store
//
// Run: build/bench/bench_flyview (QT_QPA_PLATFORM defaults to offscreen, the renderer to software).

#include "app/qmlregistry.h"
#include "link/myserialport.h"
#include "link/uiupdater.h"
#include "telemetryscript.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QThread>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <ctime>
#include <memory>

namespace {

void quietMessages(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtWarningMsg || type == QtCriticalMsg || type == QtFatalMsg)
        fprintf(stderr, "%s\n", qPrintable(message));
}

double threadCpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

// The fake vehicle and its telemetry stream, living on their own thread.
class VehicleThread
{
public:
    VehicleThread()
    {
        m_thread.start();
        m_context = new QObject;
        m_context->moveToThread(&m_thread);
        run([this] {
            m_script = new TelemetryScript;
            // A copter, so the page shows mode names as it does in flight.
            m_script->announceCopter();
            m_port = m_script->listenTcp();
            m_script->setHeartbeat(81, 5);
            m_script->startHeartbeat(1000);
            m_stream = new QTimer;
            m_stream->setTimerType(Qt::PreciseTimer);
            QObject::connect(m_stream, &QTimer::timeout, [this] {
                const double t = m_tick++ * 0.02;
                m_script->sendTelemetryRound(47.3977 + 0.0001 * std::sin(t), 8.5456 + 0.0001 * std::cos(t),
                                             20.0 + std::sin(t), 12.4 - 0.0001 * t, 80, std::fmod(t * 10.0, 360.0));
            });
        });
    }
    ~VehicleThread()
    {
        run([this] {
            delete m_stream;
            m_script->stop();
            delete m_script;
        });
        m_context->deleteLater();
        m_thread.quit();
        m_thread.wait();
    }

    quint16 port() const { return quint16(m_port.load()); }
    bool hasClient()
    {
        bool connected = false;
        run([&] { connected = m_script->hasTcpClient(); });
        return connected;
    }
    // Telemetry rounds per second; 0 stops the stream (heartbeats continue).
    void setRate(int hz)
    {
        run([this, hz] {
            if (hz <= 0)
                m_stream->stop();
            else
                m_stream->start(1000 / hz);
        });
    }

private:
    template <typename F>
    void run(F f)
    {
        QMetaObject::invokeMethod(m_context, f, Qt::BlockingQueuedConnection);
    }

    QThread m_thread;
    QObject *m_context = nullptr;
    TelemetryScript *m_script = nullptr;
    QTimer *m_stream = nullptr;
    std::atomic<int> m_port{0};
    int m_tick = 0;
};

VehicleThread *vehicle()
{
    static VehicleThread *instance = [] {
        auto *v = new VehicleThread;
        MySerialPort *link = MySerialPort::getInstance();
        link->setInterFace(INTERFACE_TCP);
        link->setHostAddr(QStringLiteral("127.0.0.1"));
        link->setHostPort(v->port());
        link->openSerialPort();
        QElapsedTimer wait;
        wait.start();
        while (!v->hasClient() && wait.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        return v;
    }();
    return instance;
}

void processFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Counts the station's handled telemetry: the store's GPS update signal, one per GPS_RAW_INT.
struct GpsCounter : QObject
{
    int count = 0;
};

void BM_FlyViewTelemetry(benchmark::State &state)
{
    const int rate = int(state.range(0));
    VehicleThread *v = vehicle();
    if (!MySerialPort::getInstance()->isSerialPortOpen()) {
        state.SkipWithError("the link did not open");
        return;
    }

    QQmlEngine engine;
    QmlRegistry::publishContextProperties(engine.rootContext());
    QQmlComponent component(&engine);
    component.setData("import QtQuick 2.15\nimport QtQuick.Window 2.15\nimport \"qrc:/\"\n"
                      "Window { width: 1280; height: 800; visible: true\n"
                      "  NewFlyView { anchors.fill: parent; mapPluginName: \"itemsoverlay\" } }\n",
                      QUrl(QStringLiteral("qrc:/bench_flyview.qml")));
    std::unique_ptr<QObject> root(component.create());
    auto *window = qobject_cast<QQuickWindow *>(root.get());
    if (!window) {
        state.SkipWithError(qPrintable(component.errorString()));
        return;
    }

    QElapsedTimer clock;
    clock.start();
    qint64 lastFrame = -1;
    qint64 maxGap = 0;
    int frames = 0;
    QObject::connect(window, &QQuickWindow::frameSwapped, window, [&] {
        const qint64 now = clock.nsecsElapsed();
        if (lastFrame >= 0)
            maxGap = std::max(maxGap, now - lastFrame);
        lastFrame = now;
        ++frames;
    });
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    probe.setInterval(16);
    qint64 lastProbe = -1;
    qint64 maxLate = 0;
    QObject::connect(&probe, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        if (lastProbe >= 0)
            maxLate = std::max(maxLate, now - lastProbe - 16 * 1000000LL);
        lastProbe = now;
    });
    GpsCounter gps;
    QObject::connect(UIUpdater::getInstance(), &UIUpdater::gpsDataChanged, &gps, [&gps] { ++gps.count; });

    v->setRate(rate);
    processFor(1500); // warm-up: first frames, caches, the stream settling

    for (auto _ : state) {
        frames = 0;
        maxGap = 0;
        lastFrame = -1;
        maxLate = 0;
        lastProbe = -1;
        gps.count = 0;
        probe.start();
        const double cpu0 = threadCpuSeconds();
        const qint64 wall0 = clock.nsecsElapsed();
        processFor(4000);
        const double cpu = threadCpuSeconds() - cpu0;
        const double wall = double(clock.nsecsElapsed() - wall0) * 1e-9;
        probe.stop();
        state.SetIterationTime(wall);
        state.counters["gui_busy_pct"] = 100.0 * cpu / wall;
        state.counters["frames_per_s"] = frames / wall;
        state.counters["max_frame_gap_ms"] = double(maxGap) * 1e-6;
        state.counters["timer_late_max_ms"] = double(maxLate) * 1e-6;
        // Five messages per round, one of them GPS_RAW_INT.
        state.counters["msgs_per_s"] = 5.0 * gps.count / wall;
    }
    v->setRate(0);
}

} // namespace

BENCHMARK(BM_FlyViewTelemetry)->Arg(0)->Arg(10)->Arg(50)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"))
        qputenv("QT_QUICK_BACKEND", "software");
    benchmark::Initialize(&argc, argv);
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("zorv"));
    qInstallMessageHandler(quietMessages);
    QmlRegistry::registerTypes();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The link and the vehicle thread are process-wide; leave without tearing the link down.
    return 0;
}
