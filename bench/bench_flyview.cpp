// Fly view under telemetry: the real page in a window, its map on Qt's osm plugin drawing tiles from
// an offline tile folder in the `<zoom>/<x>/<y>.png` layout (no network: the tile servers are
// refused), the real link reading a TCP stream from the fake vehicle, which runs on a thread of its
// own so that only the station's work is counted. Each case streams ATTITUDE, GPS_RAW_INT,
// GLOBAL_POSITION_INT, VFR_HUD and SYS_STATUS at the given rate, every value changing each round,
// and reports over a few seconds of wall time:
//   cpu_pct            CPU time of the station (all its threads, the vehicle's left out) / wall time,
//                      in percent of one core
//   gui_pct            the same for the GUI thread alone
//   page_updates_per_s publishes of the page's attitude, map and value groups
//   attitude_per_s     publishes of the attitude group (at most 30)
//   values_per_s       publishes of the instrument values (at most 15)
//   frames_per_s       frames the window rendered
//   msgs_per_s         telemetry messages the link handed to the store
//   shown_is_last      1 when, after the stream stops, the page shows the last position, altitude
//                      and roll sent (the correctness figure), else 0
//   tile_pixels_pct    share of the window's pixels in the offline tiles' colour (tiles drawn)
// BM_FlyViewSprayingFlight is the same with a spraying plan on the map (a 40-line mission path and
// its fence), the vehicle armed and the sprayer on: the flown track and the sprayed band grow
// with every round.
//
// Run: build/bench/bench_flyview (QT_QPA_PLATFORM defaults to offscreen; QT_QPA_PLATFORM=xcb xvfb-run -a
// build/bench/bench_flyview runs it under Xvfb). The renderer is the one the station chooses on that
// display (printed at the start), unless QT_QUICK_BACKEND names one. With VANTREL_BENCH_GRAB_DIR set,
// a picture of the window after each case is saved there.
//
// Measured 2026-12-28 on the shared 15-core build machine (load 2 to 8), 1280x800 window, tiles at
// zoom 17, shown_is_last=1 in every case:
//   Xvfb + Mesa, the station's choice (llvmpipe counts as no OpenGL: software renderer):
//              4 Hz: cpu_pct 1.1  frames_per_s 8   10 Hz: 2.7, 20 fps   50 Hz: 7.0, 28 fps (tiles 46 %)
//   offscreen (no OpenGL): 4 Hz: 0.9, 8 fps   10 Hz: 2.2, 20 fps   50 Hz: 5.4, 28 fps (tiles 79 %)
// Before the choice looked at GL_RENDERER, the station drew with OpenGL on llvmpipe under Xvfb:
// 4 Hz 52 % and 50 Hz 266 % of a core. Without the frame cap the software renderer drew two frames
// per published position (the map's items are laid out while a frame is drawn): 56 fps at 50 Hz.
// With the updates coalesced but the map still moved to every position, 50 Hz cost 68 % of a core
// (4 Hz: 10 %): redrawing the whole tiled map is what the operator's machine pays for.

#include "app/flyviewpresenter.h"
#include "app/qmlregistry.h"
#include "app/scenegraphchoice.h"
#include "app/settingshandler.h"
#include "base/plantype.h"
#include "mission/planlists.h"
#include "survey/surveypatterncreator.h"
#include "cloudfake.h"
#include "link/myserialport.h"
#include "link/uiupdater.h"
#include "telemetryscript.h"
#include "tilefolder.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <ctime>
#include <memory>

namespace {

constexpr double kLatitude = 47.3977;
constexpr double kLongitude = 8.5456;
// The page's map opens at the station's default zoom.
constexpr int kZoom = 17;

void quietMessages(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtWarningMsg || type == QtCriticalMsg || type == QtFatalMsg)
        fprintf(stderr, "%s\n", qPrintable(message));
}

double cpuSeconds(clockid_t clock)
{
    timespec ts{};
    clock_gettime(clock, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

// What the vehicle sent last.
struct Sent
{
    double latitude = 0;
    double longitude = 0;
    double altitude = 0;
    double rollDeg = 0;
};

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
            QObject::connect(m_stream, &QTimer::timeout, [this] { sendRound(); });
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
    // An armed vehicle spraying as it flies, or a disarmed one with the sprayer off.
    void setSpraying(bool on)
    {
        run([this, on] {
            m_spraying = on;
            m_script->setHeartbeat(on ? 209 : 81, on ? 3 : 5);
            m_script->sendHeartbeat();
        });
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
    Sent lastSent()
    {
        Sent sent;
        run([&] { sent = m_last; });
        return sent;
    }
    // CPU time the vehicle's thread has used.
    double cpu()
    {
        double seconds = 0;
        run([&] { seconds = cpuSeconds(CLOCK_THREAD_CPUTIME_ID); });
        return seconds;
    }

private:
    template <typename F>
    void run(F f)
    {
        QMetaObject::invokeMethod(m_context, f, Qt::BlockingQueuedConnection);
    }

    void sendRound()
    {
        const double t = m_tick++ * 0.02;
        Sent s;
        s.latitude = kLatitude + 0.0002 * std::sin(t);
        s.longitude = kLongitude + 0.0002 * std::cos(t);
        s.altitude = 20.0 + std::sin(t);
        s.rollDeg = 10.0 * std::sin(t * 3.0);
        const double yaw = std::fmod(t * 10.0, 360.0);
        m_script->sendAttitude(s.rollDeg, 5.0 * std::cos(t * 2.0), yaw);
        m_script->sendGps(s.latitude, s.longitude, s.altitude + 480.0, 12, 0.8);
        m_script->sendGlobalPosition(s.latitude, s.longitude, s.altitude, int(yaw));
        m_script->sendVfrHud(5.2 + std::sin(t), 4.8 + std::cos(t), s.altitude + 480.0, 0.4 * std::sin(t), int(yaw));
        m_script->sendSysStatus(12.4 - 0.0001 * t, 80);
        if (m_spraying)
            m_script->sendServoOutput(1500);
        m_last = s;
    }

    QThread m_thread;
    QObject *m_context = nullptr;
    TelemetryScript *m_script = nullptr;
    QTimer *m_stream = nullptr;
    std::atomic<int> m_port{0};
    int m_tick = 0;
    bool m_spraying = false;
    Sent m_last;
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

QTemporaryDir &workDir()
{
    static QTemporaryDir dir;
    return dir;
}

// A spraying plan over the place the vehicle circles: 40 lines 5 m apart, the fence around them.
void loadSprayingPlan()
{
    SettingsHandler::getInstance()->setMissionPlanType(PlanType::Spraying);
    SurveyPatternCreator::getInstance()->setImageFootprint(5, 2);
    PathController &paths = PlanLists::shared().pathController;
    paths.clearGeoPath();
    const double dLat = 100.0 / 111320.0;
    const double dLon = 5.0 / (111320.0 * std::cos(kLatitude * M_PI / 180.0));
    for (int i = 0; i < 40; ++i) {
        const double lon = kLongitude + (i - 20) * dLon;
        paths.addGeoCoordinates(QGeoCoordinate(kLatitude + (i % 2 ? dLat : -dLat), lon));
        paths.addGeoCoordinates(QGeoCoordinate(kLatitude + (i % 2 ? -dLat : dLat), lon));
    }
    const double fLat = 1.1 * dLat, fLon = 21 * dLon;
    QGeoPath fence;
    for (const auto &corner : {std::make_pair(-fLat, -fLon), std::make_pair(fLat, -fLon), std::make_pair(fLat, fLon),
                               std::make_pair(-fLat, fLon), std::make_pair(-fLat, -fLon)})
        fence.addCoordinate(QGeoCoordinate(kLatitude + corner.first, kLongitude + corner.second));
    paths.setDGCAPath(fence);
}

void runFlyView(benchmark::State &state, bool spraying)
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
                      "  NewFlyView { anchors.fill: parent } }\n",
                      QUrl(QStringLiteral("qrc:/bench_flyview.qml")));
    std::unique_ptr<QObject> root(component.create());
    auto *window = qobject_cast<QQuickWindow *>(root.get());
    if (!window) {
        state.SkipWithError(qPrintable(component.errorString()));
        return;
    }
    auto *page = window->findChild<QObject *>(QStringLiteral("newFlyView"));
    auto *presenter = page ? qobject_cast<FlyViewPresenter *>(page->property("presenter").value<QObject *>()) : nullptr;
    if (!presenter) {
        state.SkipWithError("no fly view presenter");
        return;
    }

    int frames = 0;
    int attitude = 0;
    int position = 0;
    int values = 0;
    int gps = 0;
    QObject counters;
    QObject::connect(window, &QQuickWindow::frameSwapped, &counters, [&] { ++frames; });
    QObject::connect(presenter, &FlyViewPresenter::attitudeChanged, &counters, [&] { ++attitude; });
    QObject::connect(presenter, &FlyViewPresenter::positionChanged, &counters, [&] { ++position; });
    QObject::connect(presenter, &FlyViewPresenter::valuesChanged, &counters, [&] { ++values; });
    QObject::connect(UIUpdater::getInstance(), &UIUpdater::gpsDataChanged, &counters, [&] { ++gps; });

    if (spraying) {
        // Shown before the plan is loaded: the page's own fence drawing is replaced by the plan's.
        processFor(500);
        loadSprayingPlan();
        v->setSpraying(true);
    }
    v->setRate(rate);
    processFor(2000); // warm-up: tiles loaded, first frames, the stream settling

    for (auto _ : state) {
        frames = attitude = position = values = gps = 0;
        QElapsedTimer clock;
        clock.start();
        const double process0 = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
        const double gui0 = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
        const double vehicle0 = v->cpu();
        processFor(5000);
        const double vehicleCpu = v->cpu() - vehicle0;
        const double gui = cpuSeconds(CLOCK_THREAD_CPUTIME_ID) - gui0;
        const double process = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - process0 - vehicleCpu;
        const double wall = double(clock.nsecsElapsed()) * 1e-9;
        state.SetIterationTime(wall);
        state.counters["cpu_pct"] = 100.0 * process / wall;
        state.counters["gui_pct"] = 100.0 * gui / wall;
        state.counters["page_updates_per_s"] = (attitude + position + values) / wall;
        state.counters["attitude_per_s"] = attitude / wall;
        state.counters["values_per_s"] = values / wall;
        state.counters["frames_per_s"] = frames / wall;
        // Five messages per round, one of them GPS_RAW_INT.
        state.counters["msgs_per_s"] = 5.0 * gps / wall;
    }
    v->setRate(0);
    if (spraying) {
        v->setSpraying(false);
        state.counters["sprayed_band_points"] = presenter->coverage()->pointCount();
    }

    // The last round sent is what the page shows once it has been published.
    processFor(300);
    const Sent sent = v->lastSent();
    const bool shown = std::fabs(presenter->latitude() - sent.latitude) < 1e-6
                       && std::fabs(presenter->longitude() - sent.longitude) < 1e-6
                       && std::fabs(presenter->altitude() - sent.altitude) < 1e-2
                       && std::fabs(presenter->roll() - sent.rollDeg) < 0.01;
    state.counters["shown_is_last"] = shown ? 1.0 : 0.0;
    const QImage grab = window->screen()->grabWindow(window->winId()).toImage();
    state.counters["tile_pixels_pct"] = 100.0 * TileFolder::fillShare(grab);
    const QString grabDir = qEnvironmentVariable("VANTREL_BENCH_GRAB_DIR");
    if (!grabDir.isEmpty())
        grab.save(QStringLiteral("%1/bench_flyview_%2hz.png").arg(grabDir).arg(rate));
}

void BM_FlyViewTelemetry(benchmark::State &state)
{
    runFlyView(state, false);
}

void BM_FlyViewSprayingFlight(benchmark::State &state)
{
    runFlyView(state, true);
}

} // namespace

BENCHMARK(BM_FlyViewTelemetry)->Arg(4)->Arg(10)->Arg(50)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
// After the plain cases: it leaves its plan on the map.
BENCHMARK(BM_FlyViewSprayingFlight)->Arg(4)->Arg(50)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Settings, tile cache and the mirrored tile folder stay in a folder of the run.
    const QString home = workDir().path();
    qputenv("HOME", home.toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home + QStringLiteral("/config")).toLocal8Bit());
    qputenv("XDG_CACHE_HOME", (home + QStringLiteral("/cache")).toLocal8Bit());
    QDir::setCurrent(home);
    benchmark::Initialize(&argc, argv);
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("zorv"));
    qInstallMessageHandler(quietMessages);
    NetworkTripwire::install();

    const QString tiles = home + QStringLiteral("/tiles");
    const int written = TileFolder::write(tiles, kLatitude, kLongitude, kZoom, 4);
    {
        // The page reads its map settings as the operator left them.
        QSettings settings;
        settings.setValue(QStringLiteral("FlyView/mapPlugin"), QStringLiteral("osm"));
        settings.setValue(QStringLiteral("FlyView/offlineTileFolder"), tiles);
        settings.setValue(QStringLiteral("FlyView/mapPluginParameters"),
                          QStringLiteral(R"({"osm.mapping.providersrepository.disabled": "true", )"
                                         R"("osm.mapping.cache.directory": "%1/tilecache"})")
                              .arg(home));
    }
    fprintf(stderr, "bench_flyview: %d offline tiles at zoom %d\n", written, kZoom);

    // The renderer the station itself would choose on this display.
    const QString glRenderer = SceneGraphChoice::choose();
    fprintf(stderr, "bench_flyview: GL_RENDERER %s, drawing with %s\n",
            glRenderer.isEmpty() ? "(none)" : qPrintable(glRenderer), qPrintable(SceneGraphChoice::chosenBackend()));

    QmlRegistry::registerTypes();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (!NetworkTripwire::hits().isEmpty())
        fprintf(stderr, "bench_flyview: refused network requests: %s\n", qPrintable(NetworkTripwire::hits().join(' ')));
    // The link and the vehicle thread are process-wide; leave without tearing the link down.
    return 0;
}
