// Survey generation: the whole driver on large fences, and the crossing tests it is built on; and
// the plan map drawing a survey over the 1 000-vertex field.
//
// Run: build/bench/bench_survey (QT_QPA_PLATFORM defaults to offscreen; the renderer is the one the
// station chooses there, printed by BM_PlanMapPan).

#include "app/mainwindowglobalcontext.h"
#include "app/maplines.h"
#include "app/planviewpresenter.h"
#include "app/qmlregistry.h"
#include "app/scenegraphchoice.h"
#include "app/settingshandler.h"
#include "link/vehicletypemanager.h"
#include "mission/generatecircularmission.h"
#include "mission/missionhelper.h"
#include "survey/rungeointersection.h"
#include "survey/surveypatterncontroller.h"
#include "survey/surveypatterncreator.h"

#include <QApplication>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <memory>

namespace {

const QGeoCoordinate kCentre(12.97, 77.59);

void quietMessages(QtMsgType, const QMessageLogContext &, const QString &) {}

// A wavy field about 2 km across with `n` vertices.
QList<QGeoCoordinate> field(int n)
{
    QList<QGeoCoordinate> vertices;
    for (int i = 0; i < n; ++i) {
        const double angle = 360.0 * i / n;
        const double radius = 950 + 50 * std::sin(7 * angle * M_PI / 180);
        vertices.append(MissionHelper::getInstance()->calcDestinationGeocoordFromHeading(kCentre, radius, angle));
    }
    return vertices;
}

QList<QGeoCoordinate> square(const QGeoCoordinate &centre, double half)
{
    MissionHelper *geo = MissionHelper::getInstance();
    QList<QGeoCoordinate> ring;
    for (double bearing : {225.0, 315.0, 45.0, 135.0})
        ring.append(geo->calcDestinationGeocoordFromHeading(centre, half * std::sqrt(2.0), bearing));
    ring.append(ring.first());
    return ring;
}

void setUp(int vertices, int obstacles)
{
    MainWindowGlobalContext *context = MainWindowGlobalContext::getInstance();
    GeoFencePolygon &fence = context->m_geoFencePolygon;
    fence.clearGeoFenceRows();
    for (const QGeoCoordinate &v : field(vertices))
        fence.addGeoFenceAsset(v, QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("bench"));
    QList<QList<QGeoCoordinate>> rings;
    MissionHelper *geo = MissionHelper::getInstance();
    for (int i = 0; i < obstacles; ++i)
        rings.append(square(geo->calcDestinationGeocoordFromHeading(kCentre, 300, 120.0 * i), 40));
    context->m_obstaclePolygon.setObstacleList(rings);
    SettingsHandler *settings = SettingsHandler::getInstance();
    settings->setMissionPlanType(1);
    settings->setVehicleTypeFromMissionStat(QStringLiteral("Plane"));
    SurveyPatternCreator::getInstance()->setImageFootprint(10, 20);
}

// What the plan flies, beside the time: a wrong plan (lanes lost, detours round the field)
// shows as fewer camera legs, less camera-on length or many more points.
void planFigures(benchmark::State &state)
{
    SurveyPatternCreator *creator = SurveyPatternCreator::getInstance();
    const QList<QGeoCoordinate> plan = creator->surveyWaypointList();
    const QList<int> types = creator->coordTypeList();
    MissionHelper *geo = MissionHelper::getInstance();
    double camera = 0, total = 0;
    int cameraLegs = 0;
    for (int i = 0; i + 1 < plan.size(); ++i) {
        const double leg = geo->calcDistanceBetweenTwoWaypoint(plan.at(i), plan.at(i + 1));
        total += leg;
        if (i < types.size() && types.at(i) == 1) {
            camera += leg;
            ++cameraLegs;
        }
    }
    state.counters["plan_points"] = plan.size();
    state.counters["camera_legs"] = cameraLegs;
    state.counters["camera_km"] = camera / 1000;
    state.counters["flight_km"] = total / 1000;
}

// The whole driver over a field about 2 km across, lanes 10 m apart (about 200 lanes).
void BM_CreateSurveyPattern(benchmark::State &state)
{
    setUp(int(state.range(0)), int(state.range(1)));
    SurveyPatternController *controller = SurveyPatternController::getInstance();
    for (auto _ : state)
        controller->createSurveyPattern(30, 0, 4, 0, SurveyPatternCreator::BOTTOM_LEFT);
    planFigures(state);
}
BENCHMARK(BM_CreateSurveyPattern)
    ->ArgsProduct({{10, 100, 1000, 10000}, {0, 3}})
    ->ArgNames({"vertices", "obstacles"})
    ->Unit(benchmark::kMillisecond);

// The same with lanes 2.5 m apart (about 800 lanes): the cost follows the lanes too.
void BM_CreateSurveyPatternDenseLanes(benchmark::State &state)
{
    setUp(int(state.range(0)), 0);
    SurveyPatternCreator::getInstance()->setImageFootprint(2.5, 20);
    SurveyPatternController *controller = SurveyPatternController::getInstance();
    for (auto _ : state)
        controller->createSurveyPattern(30, 0, 4, 0, SurveyPatternCreator::BOTTOM_LEFT);
    planFigures(state);
}
BENCHMARK(BM_CreateSurveyPatternDenseLanes)->Arg(1000)->Arg(10000)->ArgName("vertices")->Unit(benchmark::kMillisecond);

// One lane segment clipped at a 1 000-vertex fence, the inset kept from the previous call.
void BM_LaneCrossings1000(benchmark::State &state)
{
    const QList<QGeoCoordinate> fence = field(1000);
    MissionHelper *geo = MissionHelper::getInstance();
    const QGeoCoordinate south = geo->calcDestinationGeocoordFromHeading(kCentre, 1500, 190);
    const QGeoCoordinate north = geo->calcDestinationGeocoordFromHeading(kCentre, 1500, 10);
    RunGeoIntersection *intersection = RunGeoIntersection::getInstance();
    intersection->geoIntersectionPoint(fence, south, north);
    int crossings = 0;
    for (auto _ : state) {
        const bool crosses = SurveyPatternCreator::chainIntersects(fence, south, north);
        crossings = intersection->geoIntersectionPoint(fence, south, north).size();
        benchmark::DoNotOptimize(crosses);
    }
    state.counters["crossings"] = crossings;
}
BENCHMARK(BM_LaneCrossings1000)->Unit(benchmark::kMicrosecond);

// The inset of a 1 000-vertex fence, worked out once per generation.
void BM_InsetFence1000(benchmark::State &state)
{
    const QList<QGeoCoordinate> fence = field(1000);
    RunGeoIntersection *intersection = RunGeoIntersection::getInstance();
    intersection->geoIntersectionPoint(fence, kCentre, kCentre);
    for (auto _ : state)
        benchmark::DoNotOptimize(intersection->insetPolygon(fence));
}
BENCHMARK(BM_InsetFence1000)->Unit(benchmark::kMillisecond);

// A plane's survey over the 1 000-vertex field: one step of dragging its landing marker, as the
// page makes it (the move, then the markers and rows it reads back). The approach, not placed,
// follows the touch-down; the survey is not generated again. The goal is one frame (16 ms).
void BM_DragLandingMarker1000(benchmark::State &state)
{
    setUp(1000, 0);
    VehicleTypeManager::getInstance()->setVehicleTypeFromMissionStat(QStringLiteral("Plane"));
    SettingsHandler::getInstance()->setVehicleTypeFromUI(1);
    SurveyPatternController::getInstance()->createSurveyPattern(30, 0, 4, 0, SurveyPatternCreator::BOTTOM_LEFT);
    PlanViewPresenter presenter;
    MissionHelper *geo = MissionHelper::getInstance();
    const QGeoCoordinate a = geo->calcDestinationGeocoordFromHeading(kCentre, 1100, 10);
    const QGeoCoordinate b = geo->calcDestinationGeocoordFromHeading(kCentre, 1150, 20);
    bool flip = false;
    for (auto _ : state) {
        const QGeoCoordinate &to = flip ? a : b;
        flip = !flip;
        presenter.moveLandingPoint(to.latitude(), to.longitude());
        benchmark::DoNotOptimize(presenter.landing());
        benchmark::DoNotOptimize(presenter.landingRows());
        benchmark::DoNotOptimize(presenter.landingRowTitles());
    }
    state.counters["plan_points"] = SurveyPatternCreator::getInstance()->surveyWaypointList().size();
    state.counters["landing_ok"] = presenter.landingRefusal().isEmpty() ? 1 : 0;
}
BENCHMARK(BM_DragLandingMarker1000)->Unit(benchmark::kMicrosecond);

// The plan map (the page's own PlanMap) over the 1 000-vertex field with its survey (392 points,
// lanes 10 m apart), in a 1280x800 window without tiles: one step of panning the map by 10 pixels
// and the frame it makes. At zoom 16 the field is taller than the map, so every step lays the
// painted area and path out again and repaints them; at zoom 15 it lies wholly on the map and a step
// only moves the painted pictures. lines 0 hides the painted lines (the corner markers and the map
// remain): the difference is what the lines cost. vertices 0 is the map with no plan. lines_drawn
// says the area's outline and the path are in the picture after the run (or absent with lines 0).
// Measured 2026-12-28 on the shared 15-core build machine (load about 7), offscreen, the station's
// choice (software renderer), CPU per step: zoom 16: 70 ms with the lines, 35 ms without (the 1 000
// corner markers); zoom 15: 21.4 ms and 20.0 ms; no plan: 1.1 ms. Stroking the path whole, as one
// polyline, took 1.6 to 1.9 s per step at zoom 16.
void BM_PlanMapPan(benchmark::State &state)
{
    const int vertices = int(state.range(0));
    const int zoom = int(state.range(1));
    const bool linesShown = state.range(2) != 0;
    QVariantList area;
    QVariantList path;
    if (vertices > 0) {
        setUp(vertices, 0);
        SurveyPatternController::getInstance()->createSurveyPattern(30, 0, 4, 0, SurveyPatternCreator::BOTTOM_LEFT);
        for (const QGeoCoordinate &c : field(vertices))
            area.append(QVariantMap{{QStringLiteral("latitude"), c.latitude()}, {QStringLiteral("longitude"), c.longitude()}});
        for (const QGeoCoordinate &c : SurveyPatternCreator::getInstance()->surveyWaypointList())
            path.append(QVariant::fromValue(c));
    }
    QQmlEngine engine;
    QmlRegistry::registerTypes();
    QmlRegistry::publishContextProperties(engine.rootContext());
    engine.rootContext()->setContextProperty(QStringLiteral("benchArea"), area);
    engine.rootContext()->setContextProperty(QStringLiteral("benchPath"), path);
    engine.rootContext()->setContextProperty(QStringLiteral("benchZoom"), zoom);
    QQmlComponent component(&engine);
    component.setData("import QtQuick 2.15\nimport QtQuick.Window 2.15\nimport QtPositioning 5.15\nimport \"qrc:/\"\n"
                      "Window { width: 1280; height: 800; visible: true\n"
                      "  PlanMap { objectName: \"planMapView\"; anchors.fill: parent; pluginName: \"itemsoverlay\"\n"
                      "    zoomLevel: benchZoom; center: QtPositioning.coordinate(12.97, 77.59)\n"
                      "    surveyArea: benchArea; missionPath: benchPath } }\n",
                      QUrl(QStringLiteral("qrc:/bench_planmap.qml")));
    std::unique_ptr<QObject> root(component.create());
    auto *window = qobject_cast<QQuickWindow *>(root.get());
    QQuickItem *map = window ? window->findChild<QQuickItem *>(QStringLiteral("planMap")) : nullptr;
    if (!map) {
        state.SkipWithError(qPrintable(component.errorString()));
        return;
    }
    // One frame of the window, as its render loop makes it.
    auto frame = [window] {
        QEventLoop loop;
        const QMetaObject::Connection done = QObject::connect(window, &QQuickWindow::frameSwapped, &loop, &QEventLoop::quit);
        QTimer::singleShot(2000, &loop, &QEventLoop::quit);
        window->update();
        loop.exec();
        QObject::disconnect(done);
    };
    for (int i = 0; i < 100 && !map->property("mapReady").toBool(); ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    for (MapLines *lines : map->findChildren<MapLines *>())
        lines->setVisible(linesShown);
    for (int i = 0; i < 5; ++i)
        frame();
    const QGeoCoordinate start = map->property("center").value<QGeoCoordinate>();
    QGeoCoordinate beside;
    QMetaObject::invokeMethod(map, "toCoordinate", Q_RETURN_ARG(QGeoCoordinate, beside),
                              Q_ARG(QPointF, QPointF(map->width() / 2 + 10, map->height() / 2)), Q_ARG(bool, false));
    bool flip = false;
    for (auto _ : state) {
        flip = !flip;
        map->setProperty("center", QVariant::fromValue(flip ? beside : start));
        frame();
    }
    // The outline's and the path's colours in the last picture.
    map->setProperty("center", QVariant::fromValue(start));
    frame();
    const QImage picture = window->screen()->grabWindow(window->winId()).toImage();
    if (!qEnvironmentVariableIsEmpty("VANTREL_BENCH_GRAB_DIR"))
        picture.save(QStringLiteral("%1/bench_planmap_%2_%3_%4.png")
                         .arg(qEnvironmentVariable("VANTREL_BENCH_GRAB_DIR"))
                         .arg(vertices)
                         .arg(state.range(1))
                         .arg(int(linesShown)));
    int outline = 0;
    int orange = 0;
    for (int y = 0; y < picture.height(); y += 2) {
        for (int x = 0; x < picture.width(); x += 2) {
            const QColor c = picture.pixelColor(x, y);
            outline += c.blue() > 200 && c.red() < 90 && c.green() > 90 && c.green() < 180 ? 1 : 0;
            orange += c.red() > 200 && c.green() > 100 && c.green() < 190 && c.blue() < 90 ? 1 : 0;
        }
    }
    state.counters["plan_points"] = path.size();
    state.counters["lines_drawn"] = vertices == 0 || (outline > 100 && orange > 100) == linesShown ? 1 : 0;
    static bool told = false;
    if (!told) {
        std::fprintf(stderr, "renderer: %s\n", qPrintable(SceneGraphChoice::chosenBackend()));
        told = true;
    }
}
BENCHMARK(BM_PlanMapPan)
    ->Args({0, 16, 1})
    ->Args({1000, 16, 0})
    ->Args({1000, 16, 1})
    ->Args({1000, 15, 0})
    ->Args({1000, 15, 1})
    ->ArgNames({"vertices", "zoom", "lines"})
    ->Unit(benchmark::kMillisecond);

// A corner inserted with the handle half-way along an edge of the 1 000-vertex field, then taken
// out again, as the page does it (the insert, then the area and handles it reads back). The first
// insert drops the generated lanes; the goal is one frame (16 ms) per step.
void BM_InsertSurveyCorner1000(benchmark::State &state)
{
    setUp(1000, 0);
    SettingsHandler::getInstance()->setVehicleTypeFromUI(1);
    SurveyPatternController::getInstance()->createSurveyPattern(30, 0, 4, 0, SurveyPatternCreator::BOTTOM_LEFT);
    PlanViewPresenter presenter;
    int updates = 0;
    QObject::connect(&presenter, &PlanViewPresenter::planChanged, [&updates] { ++updates; });
    bool inserted = false;
    for (auto _ : state) {
        if (inserted)
            presenter.removeSurveyVertex(501);
        else
            presenter.insertSurveyVertex(500);
        inserted = !inserted;
        benchmark::DoNotOptimize(presenter.surveyArea());
        benchmark::DoNotOptimize(presenter.surveyHandles());
    }
    state.counters["vertices"] = presenter.surveyVertexCount();
    state.counters["handles"] = presenter.surveyHandles().size();
    // How often the page is told to read the plan again per step.
    state.counters["page_updates"] = benchmark::Counter(updates, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_InsertSurveyCorner1000)->Unit(benchmark::kMillisecond);

// One step of dragging the generated survey over the 1 000-vertex field by its move handle: every
// plan point and corner moved, and the preview the page reads back. The goal is one frame.
void BM_DragSurveyPlan1000(benchmark::State &state)
{
    setUp(1000, 0);
    SettingsHandler::getInstance()->setVehicleTypeFromUI(1);
    SurveyPatternController::getInstance()->createSurveyPattern(30, 0, 4, 0, SurveyPatternCreator::BOTTOM_LEFT);
    PlanViewPresenter presenter;
    MissionHelper *geo = MissionHelper::getInstance();
    const QGeoCoordinate a = geo->calcDestinationGeocoordFromHeading(kCentre, 30, 90);
    const QGeoCoordinate b = geo->calcDestinationGeocoordFromHeading(kCentre, 60, 100);
    bool flip = false;
    for (auto _ : state) {
        const QGeoCoordinate &to = flip ? a : b;
        flip = !flip;
        presenter.dragPlan(kCentre.latitude(), kCentre.longitude(), to.latitude(), to.longitude());
        benchmark::DoNotOptimize(presenter.planDrag());
    }
    state.counters["plan_points"] = SurveyPatternCreator::getInstance()->surveyWaypointList().size();
    state.counters["moved_corners"] = presenter.planDrag().value(QStringLiteral("area")).toList().size();
}
BENCHMARK(BM_DragSurveyPlan1000)->Unit(benchmark::kMillisecond);

// The drop that ends a drag of the generated survey over the 1 000-vertex field: the area's
// corners rebuilt where they were moved to, and what the page reads back. The lanes are laid
// again between the steps, outside the timing. One frame.
void BM_DropSurveyPlan1000(benchmark::State &state)
{
    setUp(1000, 0);
    SettingsHandler::getInstance()->setVehicleTypeFromUI(1);
    PlanViewPresenter presenter;
    MissionHelper *geo = MissionHelper::getInstance();
    int updates = 0;
    QObject::connect(&presenter, &PlanViewPresenter::planChanged, [&updates] { ++updates; });
    bool east = true;
    for (auto _ : state) {
        state.PauseTiming();
        SettingsHandler::getInstance()->setMissionPlanType(1);
        SurveyPatternController::getInstance()->createSurveyPattern(30, 0, 4, 0, SurveyPatternCreator::BOTTOM_LEFT);
        const QGeoCoordinate to = geo->calcDestinationGeocoordFromHeading(kCentre, 20, east ? 90 : 270);
        east = !east;
        presenter.dragPlan(kCentre.latitude(), kCentre.longitude(), to.latitude(), to.longitude());
        updates = 0;
        state.ResumeTiming();
        presenter.dropPlan();
        benchmark::DoNotOptimize(presenter.surveyArea());
        benchmark::DoNotOptimize(presenter.surveyHandles());
        benchmark::DoNotOptimize(presenter.waypoints());
    }
    state.counters["corners"] = presenter.surveyVertexCount();
    state.counters["page_updates"] = updates;
}
BENCHMARK(BM_DropSurveyPlan1000)->Unit(benchmark::kMillisecond);

// A circle of 1 000 points (500 m radius) inside a 1 000-vertex fence, dragged by its handle: one
// drag step, and the drop that makes the circle again around the moved centre. One frame each.
void BM_DragCircle1000(benchmark::State &state)
{
    const bool drop = state.range(0) != 0;
    setUp(1000, 0);
    SettingsHandler::getInstance()->setVehicleTypeFromUI(0);
    PlanViewPresenter presenter;
    // The field's rows are the circle's fence here.
    QList<GeofenceData> fence = MainWindowGlobalContext::getInstance()->m_geoFencePolygon.getGeoFenceListData();
    presenter.clearPlan();
    GeoFencePolygon &rows = MainWindowGlobalContext::getInstance()->m_geoFencePolygon;
    for (const GeofenceData &row : fence)
        rows.addGeoFenceAsset(QGeoCoordinate(row.getLatitude().toDouble(), row.getLongitude().toDouble()), QString(),
                              QString(), QStringLiteral("bench"));
    presenter.setTool(PlanViewPresenter::CircularTool);
    presenter.setCircleCentre(kCentre.latitude(), kCentre.longitude());
    presenter.generateCircle({{QStringLiteral("Mission Alt"), QStringLiteral("30")},
                              {QStringLiteral("Circle Radius"), QStringLiteral("500")},
                              {QStringLiteral("Speed"), QStringLiteral("5")},
                              {QStringLiteral("clockwise"), true},
                              {QStringLiteral("angle"), QStringLiteral("0")}});
    MissionHelper *geo = MissionHelper::getInstance();
    int updates = 0;
    QObject::connect(&presenter, &PlanViewPresenter::planChanged, [&updates] { ++updates; });
    bool east = true;
    for (auto _ : state) {
        const QGeoCoordinate from = GenerateCircularMission::getInstance()->getCenterCoordOfCircle();
        const QGeoCoordinate to = geo->calcDestinationGeocoordFromHeading(from, 20, east ? 90 : 270);
        east = !east;
        presenter.dragPlan(from.latitude(), from.longitude(), to.latitude(), to.longitude());
        benchmark::DoNotOptimize(presenter.planDrag());
        if (drop) {
            presenter.dropPlan();
            benchmark::DoNotOptimize(presenter.waypoints());
        }
    }
    state.counters["circle_points"] = GenerateCircularMission::getInstance()->ring().size() - 1;
    state.counters["fence_corners"] = presenter.surveyVertexCount();
    state.counters["page_updates"] = benchmark::Counter(updates, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_DragCircle1000)->Arg(0)->Arg(1)->ArgName("drop")->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    SceneGraphChoice::choose();
    qInstallMessageHandler(quietMessages);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
