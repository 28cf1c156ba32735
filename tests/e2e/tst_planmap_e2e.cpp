// The plan map's areas and lines in a whole station inside this process on an X server of its own,
// drawn by the renderer the station chooses there (Mesa's software rasteriser counts as no OpenGL,
// so Qt Quick's software renderer). The operator taps a field with the survey tool (the plan's
// fence), draws an obstacle inside it, places an avoidance circle and an obstacle circle beside it
// and generates the survey: the window's picture must show the field's outline and its tint, the
// mission path, the obstacle and both circles where they lie on the ground, follow the map when it
// is panned, and show none of them once the plan is cleared. Screenshots are kept under
// testoutput/planmap.

#include "app/planviewpresenter.h"
#include "app/scenegraphchoice.h"
#include "inprocessstation.h"
#include "mappixels.h"
#include "planviewfixture.h"
#include "survey/surveypatterncreator.h"

#include <QApplication>
#include <QDir>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

using namespace MapPixels;

namespace {

QByteArray g_noDisplay;
// The places looked at (Places).
constexpr int kLooks = 8;

// The plan map's colours (PlanMap.qml, ShapeMapItems.qml).
bool areaEdge(const QColor &c)
{
    return c.blue() > 200 && c.red() < 90 && c.green() > 90 && c.green() < 180;
}
bool obstacleEdge(const QColor &c)
{
    return c.red() > 150 && c.green() < 90 && c.blue() < 80;
}
bool obstacleCircleEdge(const QColor &c)
{
    return c.red() > 110 && c.red() < 190 && c.green() < 70 && c.blue() < 60;
}

// A see-through fill over the map: the pixel leans towards the fill's colour against the same
// place's colour with nothing drawn.
bool tinted(const QColor &with, const QColor &without, const QColor &fill)
{
    const int toward = (fill.red() - without.red()) * (with.red() - without.red())
        + (fill.green() - without.green()) * (with.green() - without.green())
        + (fill.blue() - without.blue()) * (with.blue() - without.blue());
    const int moved = qAbs(with.red() - without.red()) + qAbs(with.green() - without.green())
        + qAbs(with.blue() - without.blue());
    return moved >= 15 && toward > 0;
}

QGeoCoordinate between(const QGeoCoordinate &a, const QGeoCoordinate &b, double fraction)
{
    return a.atDistanceAndAzimuth(a.distanceTo(b) * fraction, a.azimuthTo(b));
}

// The places of the plan to look at.
struct Places {
    QGeoCoordinate westEdge;   // the field's west side
    QGeoCoordinate inField;    // inside the field, between two lanes
    QGeoCoordinate pathMiddle; // half-way along the survey's longest leg
    QGeoCoordinate obstacleSide;
    QGeoCoordinate obstacleInside;
    QGeoCoordinate avoidanceEdge;
    QGeoCoordinate avoidanceInside;
    QGeoCoordinate obstacleCircleEdge;
};

} // namespace

class PlanMapE2E : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void planGeometryOnTheMap();

private:
    void shot(const QString &name) const { m_station.shot(m_outputDir, name); }
    // What of the plan the picture shows at its places (`empty` is the same view with nothing
    // drawn); a place off the map counts as not shown and is named in `offMap`.
    QStringList shown(const Places &places, const QImage &picture, const QImage &empty, QStringList *offMap) const;

    InProcessStation m_station;
    QQuickItem *m_map = nullptr;
    QString m_outputDir;
};

void PlanMapE2E::initTestCase()
{
    if (!g_noDisplay.isEmpty())
        QSKIP(g_noDisplay.constData());
    m_outputDir = QStringLiteral(TESTOUTPUT_DIR "/planmap");
    QVERIFY(QDir().mkpath(m_outputDir));
    QVERIFY2(m_station.start(), qPrintable(m_station.why()));
}

QStringList PlanMapE2E::shown(const Places &places, const QImage &picture, const QImage &empty,
                              QStringList *offMap) const
{
    struct Look {
        const char *what;
        QGeoCoordinate where;
        std::function<bool(const QColor &, const QColor &)> test;
    };
    const QList<Look> looks = {
        {"the field's outline", places.westEdge, [](const QColor &c, const QColor &) { return areaEdge(c); }},
        {"the field's tint", places.inField,
         [](const QColor &c, const QColor &before) { return tinted(c, before, QColor(0x00, 0xA0, 0xFF)); }},
        {"the mission path", places.pathMiddle, [](const QColor &c, const QColor &) { return orangePath(c); }},
        {"the obstacle's outline", places.obstacleSide, [](const QColor &c, const QColor &) { return obstacleEdge(c); }},
        {"the obstacle's fill", places.obstacleInside,
         [](const QColor &c, const QColor &before) { return tinted(c, before, QColor(0xC0, 0x39, 0x2B)); }},
        {"the avoidance circle's edge", places.avoidanceEdge, [](const QColor &c, const QColor &) { return orangePath(c); }},
        {"the avoidance circle's fill", places.avoidanceInside,
         [](const QColor &c, const QColor &before) { return tinted(c, before, QColor(0xE6, 0x7E, 0x22)); }},
        {"the obstacle circle's edge", places.obstacleCircleEdge,
         [](const QColor &c, const QColor &) { return obstacleCircleEdge(c); }},
    };
    QStringList seen;
    for (const Look &look : looks) {
        const QPointF p = windowPoint(m_map, look.where);
        if (p.x() < 0) {
            offMap->append(QLatin1String(look.what));
            continue;
        }
        const QColor before = at(empty, p);
        if (near(picture, p, [&](const QColor &c) { return look.test(c, before); }, 2))
            seen.append(QLatin1String(look.what));
        else
            qWarning().noquote() << "PlanMapE2E: not seen:" << look.what << at(picture, p).name() << "at" << p;
    }
    return seen;
}

void PlanMapE2E::planGeometryOnTheMap()
{
    QCOMPARE(SceneGraphChoice::chosenBackend(), QStringLiteral("software"));
    QVERIFY2(m_station.openFromDrawer(QStringLiteral("navbarPlanViewTitle"), QStringLiteral("waypointsPage")),
             "the plan view did not open");
    auto *plan = qobject_cast<PlanViewPresenter *>(
        m_station.visibleItem(QStringLiteral("waypointsPage"))->property("presenter").value<QObject *>());
    QVERIFY(plan);
    m_map = m_station.visibleItem(QStringLiteral("planMap"));
    QVERIFY(m_map);
    plan->clearPlan();
    // The operator brings the field into view.
    const QGeoCoordinate centre(kLat + kDLat / 2, kLon + kDLon / 2);
    m_map->setProperty("zoomLevel", 17);
    m_map->setProperty("center", QVariant::fromValue(centre));
    QTest::qWait(300);
    const QImage empty = grab(m_map);
    // The same map panned by an eighth of its width and a tenth of its height.
    QGeoCoordinate panned;
    QVERIFY(QMetaObject::invokeMethod(
        m_map, "toCoordinate", Q_RETURN_ARG(QGeoCoordinate, panned),
        Q_ARG(QPointF, QPointF(m_map->width() * 3 / 8, m_map->height() * 0.6)), Q_ARG(bool, false)));
    m_map->setProperty("center", QVariant::fromValue(panned));
    QTest::qWait(300);
    const QImage emptyPanned = grab(m_map);
    m_map->setProperty("center", QVariant::fromValue(centre));
    QTest::qWait(300);

    // An obstacle in the field's east part, an avoidance circle to the west of the field and an
    // obstacle circle to its north, each tapped with its tool, then the field and its survey.
    const QGeoCoordinate south(kLat, kLon), north(kLat + kDLat, kLon);
    const QGeoCoordinate east(kLat + kDLat / 2, kLon + kDLon);
    const QGeoCoordinate obstacleA = east.atDistanceAndAzimuth(70, 270).atDistanceAndAzimuth(30, 180);
    const QGeoCoordinate obstacleB = obstacleA.atDistanceAndAzimuth(40, 90);
    const QGeoCoordinate obstacleC = between(obstacleA, obstacleB, 0.5).atDistanceAndAzimuth(45, 0);
    plan->setTool(PlanViewPresenter::ObstacleTool);
    plan->setObstacleMode(PlanViewPresenter::ObstaclePolygonMode);
    for (const QGeoCoordinate &c : {obstacleA, obstacleB, obstacleC})
        QVERIFY2(plan->mapClicked(c.latitude(), c.longitude()), qPrintable(plan->message()));
    QVERIFY2(plan->finishObstacle(), qPrintable(plan->message()));
    plan->setObstacleMode(PlanViewPresenter::AvoidanceCircleMode);
    plan->setObstacleRadius(QStringLiteral("30"));
    const QGeoCoordinate avoidance = between(south, north, 0.5).atDistanceAndAzimuth(70, 270);
    QVERIFY2(plan->mapClicked(avoidance.latitude(), avoidance.longitude()), qPrintable(plan->message()));
    plan->setObstacleMode(PlanViewPresenter::ObstacleCircleMode);
    const QGeoCoordinate obstacleCircle = between(north, QGeoCoordinate(kLat + kDLat, kLon + kDLon), 0.5)
                                              .atDistanceAndAzimuth(60, 0);
    QVERIFY2(plan->mapClicked(obstacleCircle.latitude(), obstacleCircle.longitude()), qPrintable(plan->message()));
    // The survey is generated last: a new shape drops a generated plan.
    plan->setPattern(PlanViewPresenter::SurveyPattern);
    QVERIFY(drawField(*plan));
    QVERIFY2(plan->generateSurvey(plan->defaultSurveyParameters()), qPrintable(plan->message()));
    const QVariantList circles = plan->obstacleCircles();
    QCOMPARE(circles.size(), 1);
    const double obstacleCircleRadius = circles.first().toMap().value(QStringLiteral("radius")).toDouble();
    QVERIFY(obstacleCircleRadius > 5);

    // The survey's longest leg and a place between two lanes.
    const QList<QGeoCoordinate> points = SurveyPatternCreator::getInstance()->surveyWaypointList();
    QVERIFY(points.size() >= 4);
    int longest = 0;
    for (int i = 1; i + 1 < points.size(); ++i) {
        if (points.at(i).distanceTo(points.at(i + 1)) > points.at(longest).distanceTo(points.at(longest + 1)))
            longest = i;
    }
    Places places;
    // A quarter of the way up: half-way stands the edge's corner-insert handle, a marker.
    places.westEdge = between(south, north, 0.25);
    places.pathMiddle = between(points.at(longest), points.at(longest + 1), 0.5);
    // A quarter of the lane spacing off the leg, towards the field's middle.
    const double side = points.at(longest).azimuthTo(points.at(longest + 1)) + 90.0;
    const QGeoCoordinate off = places.pathMiddle.atDistanceAndAzimuth(4, side);
    places.inField = off.distanceTo(centre) < places.pathMiddle.distanceTo(centre)
        ? off
        : places.pathMiddle.atDistanceAndAzimuth(4, side + 180.0);
    places.obstacleSide = between(obstacleA, obstacleB, 0.5);
    places.obstacleInside = between(places.obstacleSide, obstacleC, 0.4);
    places.avoidanceEdge = avoidance.atDistanceAndAzimuth(30, 270);
    places.avoidanceInside = avoidance.atDistanceAndAzimuth(12, 180);
    places.obstacleCircleEdge = obstacleCircle.atDistanceAndAzimuth(obstacleCircleRadius, 0);

    QTest::qWait(300);
    shot(QStringLiteral("planmap_survey"));
    QStringList offMap;
    QCOMPARE(shown(places, grab(m_map), empty, &offMap).size(), kLooks);
    QVERIFY2(offMap.isEmpty(), qPrintable(offMap.join(QStringLiteral(", "))));

    // Panned: everything follows the ground.
    m_map->setProperty("center", QVariant::fromValue(panned));
    QTest::qWait(300);
    shot(QStringLiteral("planmap_panned"));
    QCOMPARE(shown(places, grab(m_map), emptyPanned, &offMap).size(), kLooks);
    QVERIFY2(offMap.isEmpty(), qPrintable(offMap.join(QStringLiteral(", "))));

    // Cleared: nothing of the plan stays on the map.
    plan->clearPlan();
    QTest::qWait(300);
    shot(QStringLiteral("planmap_cleared"));
    QCOMPARE(shown(places, grab(m_map), emptyPanned, &offMap), QStringList());
    QVERIFY2(offMap.isEmpty(), qPrintable(offMap.join(QStringLiteral(", "))));
}

int main(int argc, char *argv[])
{
    InProcessStation::prepareDisplay(&g_noDisplay);
    QApplication app(argc, argv);
    PlanMapE2E test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_planmap_e2e.moc"
