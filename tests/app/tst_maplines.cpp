// The painted map lines against the map's own projection: the item covers the box of its lines as
// the Map puts their coordinates on the screen (panned, zoomed, turned), a circle is as wide as its
// radius on the ground, and what QML hands over is read only where it is a valid coordinate (a
// point, radius or list from a page or a stored plan can be anything).

#include "app/maplines.h"
#include "app/qmlregistry.h"
#include "app/scenegraphchoice.h"

#include <QGeoPath>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

#include <cmath>
#include <limits>
#include <memory>

namespace {

// The same coordinate as the centre written in the QML text of initTestCase(), so reset() brings
// the map back to where it started.
const QGeoCoordinate kCentre(47.3977, 8.5456);
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// A plain map with these two keys stands for a JS object from a page, in contrast to a real
// QGeoCoordinate.
QVariantMap point(double latitude, double longitude)
{
    return {{QStringLiteral("latitude"), latitude}, {QStringLiteral("longitude"), longitude}};
}

// The radius is a QVariant so that a row can also pass a text such as "wide".
QVariantMap circle(double latitude, double longitude, const QVariant &radius)
{
    QVariantMap c = point(latitude, longitude);
    c.insert(QStringLiteral("radius"), radius);
    return c;
}

} // namespace

// One window with one map serves all the tests that need the screen. initTestCase() builds it, and
// a test that draws calls reset() first, because lines and map position stay from the test or row
// before.
class TestMapLines : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void coversItsLinesOnTheMap_data();
    void coversItsLinesOnTheMap();
    void circleIsItsRadiusOnTheGround();
    void readsOnlyValidInput_data();
    void readsOnlyValidInput();
    void jsListsFromAPage();

private:
    // The item's rectangle in the map's coordinates, once laid out.
    QRectF laidOut() const;
    // Where the map itself puts a coordinate, in the map item's own pixels; the expected boxes are
    // built from this.
    QPointF onMap(const QGeoCoordinate &c) const;
    void reset();

    // Declared before m_root because members are destroyed in reverse order: the objects created
    // from QML go first, while their engine still exists.
    QQmlEngine m_engine;
    std::unique_ptr<QObject> m_root;
    // This pointer and the ones below belong to the object tree under m_root and are looked up by
    // objectName, so they are valid only as long as m_root is.
    QQuickItem *m_map = nullptr;
    MapLines *m_lines = nullptr;
    MapLine *m_ring = nullptr;
    MapLine *m_circles = nullptr;
    MapLine *m_fromPage = nullptr;
};

void TestMapLines::initTestCase()
{
    // Has to come before the component is created, as its text imports MapLinesLib.
    QmlRegistry::registerTypes();
    QQmlComponent component(&m_engine);
    // The itemsoverlay plugin draws an empty map, so no tiles are fetched and no network is
    // needed. The "fromPage" line is invisible and so adds nothing to the measured box; its third
    // path entry has a text as latitude, on purpose.
    component.setData("import QtQuick 2.15\nimport QtQuick.Window 2.15\nimport QtLocation 5.15\n"
                      "import QtPositioning 5.15\nimport MapLinesLib 1.0\n"
                      "Window { width: 800; height: 600; visible: true\n"
                      "  Map { objectName: \"map\"; anchors.fill: parent; plugin: Plugin { name: \"itemsoverlay\" }\n"
                      "    zoomLevel: 17; center: QtPositioning.coordinate(47.3977, 8.5456)\n"
                      "    MapLines { objectName: \"lines\"; map: parent\n"
                      "      MapLine { objectName: \"ring\"; closed: true; width: 4; color: \"red\" }\n"
                      "      MapLine { objectName: \"circles\"; closed: true; width: 2; color: \"blue\" }\n"
                      "      MapLine { objectName: \"fromPage\"; visible: false\n"
                      "        path: [{ latitude: 47.3977, longitude: 8.5456 }, QtPositioning.coordinate(47.398, 8.546),\n"
                      "               { latitude: 'north', longitude: 8.5 }]\n"
                      "        paths: [[QtPositioning.coordinate(47.397, 8.545), { latitude: 47.396, longitude: 8.544 }]]\n"
                      "        circles: [{ latitude: 47.3977, longitude: 8.5456, radius: 20 }] } } } }\n",
                      QUrl(QStringLiteral("qrc:/tst_maplines.qml")));
    m_root.reset(component.create());
    QVERIFY2(m_root, qPrintable(component.errorString()));
    m_map = m_root->findChild<QQuickItem *>(QStringLiteral("map"));
    m_lines = m_root->findChild<MapLines *>(QStringLiteral("lines"));
    m_ring = m_root->findChild<MapLine *>(QStringLiteral("ring"));
    m_circles = m_root->findChild<MapLine *>(QStringLiteral("circles"));
    m_fromPage = m_root->findChild<MapLine *>(QStringLiteral("fromPage"));
    // The other tests use these pointers without checking them, so a missing object has to stop
    // the run here.
    QVERIFY(m_map && m_lines && m_ring && m_circles && m_fromPage);
    // The map is set up asynchronously; the tests ask it for screen positions, which it can give
    // only once it is ready.
    QTRY_VERIFY(m_map->property("mapReady").toBool());
}

// An empty QVariant clears the path and the circles, so the next box measured comes only from what
// that test sets. The ring's visibility is not touched here; the test that hides it shows it again
// itself.
void TestMapLines::reset()
{
    m_ring->setPath(QVariant());
    m_circles->setCircles(QVariant());
    m_map->setProperty("bearing", 0.0);
    m_map->setProperty("zoomLevel", 17.0);
    m_map->setProperty("center", QVariant::fromValue(kCentre));
}

// The result is in the same coordinates as onMap(), so the two can be compared directly.
QRectF TestMapLines::laidOut() const
{
    // Laid out before the next frame.
    QTest::qWait(50);
    // The image is not used: grabbing renders a frame at once, and with it the pending layout is
    // carried out.
    m_lines->window()->grabWindow();
    return QRectF(m_lines->mapToItem(m_map, QPointF(0, 0)), m_lines->size());
}

QPointF TestMapLines::onMap(const QGeoCoordinate &c) const
{
    QPointF p;
    // The last argument turns off clipping to the viewport. Otherwise a point outside the visible
    // part would get no usable position, and lines may reach beyond the window after panning or
    // zooming.
    QMetaObject::invokeMethod(m_map, "fromCoordinate", Q_RETURN_ARG(QPointF, p), Q_ARG(QGeoCoordinate, c),
                              Q_ARG(bool, false));
    return p;
}

void TestMapLines::coversItsLinesOnTheMap_data()
{
    QTest::addColumn<double>("zoom");
    QTest::addColumn<double>("bearing");
    QTest::addColumn<double>("panEastMetres");
    QTest::newRow("north up") << 17.0 << 0.0 << 0.0;
    QTest::newRow("panned") << 17.0 << 0.0 << 60.0;
    QTest::newRow("zoomed in") << 18.5 << 0.0 << 0.0;
    QTest::newRow("turned") << 17.0 << 35.0 << 0.0;
    // A negative distance towards azimuth 90 goes west, so here the centre moves 150 m the other
    // way.
    QTest::newRow("turned and panned") << 16.0 << 300.0 << -150.0;
}

void TestMapLines::coversItsLinesOnTheMap()
{
    QFETCH(double, zoom);
    QFETCH(double, bearing);
    QFETCH(double, panEastMetres);
    reset();
    // A field of 150 m by 100 m, not square to the screen.
    const QList<QGeoCoordinate> ring = {kCentre.atDistanceAndAzimuth(60, 200), kCentre.atDistanceAndAzimuth(80, 80),
                                        kCentre.atDistanceAndAzimuth(70, 10), kCentre.atDistanceAndAzimuth(50, 300)};
    QVariantList path;
    for (const QGeoCoordinate &c : ring)
        path.append(QVariant::fromValue(c));
    m_ring->setPath(path);
    QCOMPARE(m_ring->shapeCount(), 1);
    // The map is moved only after the path is set, so the item has to follow the map by itself and
    // not just place its lines once.
    m_map->setProperty("zoomLevel", zoom);
    m_map->setProperty("bearing", bearing);
    m_map->setProperty("center", QVariant::fromValue(kCentre.atDistanceAndAzimuth(panEastMetres, 90)));
    const QRectF item = laidOut();
    QPolygonF expected;
    // Projected after laidOut(), under the same zoom, bearing and centre as the measured item.
    for (const QGeoCoordinate &c : ring)
        expected.append(onMap(c));
    // The pen's reach around the corners, to whole pixels.
    const double reach = 4.0 / 2 + 2;
    // Half of the ring's width of 4 and 2 more pixels make a reach of 4 on each side: lines
    // spanning 100 pixels need an item 108 wide.
    const QRectF box = expected.boundingRect().adjusted(-reach, -reach, reach, reach);
    // Each side is compared by itself, so a box of the right size in the wrong place fails too.
    // One pixel is allowed for rounding, and the 0.01 for floating-point error.
    for (const auto &side : {std::make_pair(item.left(), box.left()), std::make_pair(item.top(), box.top()),
                             std::make_pair(item.right(), box.right()), std::make_pair(item.bottom(), box.bottom())})
        QVERIFY2(std::fabs(side.first - side.second) <= 1.01,
                 qPrintable(QStringLiteral("item %1,%2 %3x%4, lines %5,%6 %7x%8")
                                .arg(item.x()).arg(item.y()).arg(item.width()).arg(item.height())
                                .arg(box.x()).arg(box.y()).arg(box.width()).arg(box.height())));

    // Hidden, the line takes no room.
    m_ring->setVisible(false);
    // The circles are cleared and "fromPage" is invisible, so without the ring nothing is left to
    // cover.
    QCOMPARE(laidOut().size(), QSizeF(0, 0));
    m_ring->setVisible(true);
    QVERIFY(!laidOut().isEmpty());
}

void TestMapLines::circleIsItsRadiusOnTheGround()
{
    reset();
    // Off the map's centre, so that a circle drawn around the middle of the map would be noticed.
    const QGeoCoordinate centre = kCentre.atDistanceAndAzimuth(30, 45);
    m_circles->setCircles(QVariantList{circle(centre.latitude(), centre.longitude(), 120)});
    QCOMPARE(m_circles->shapeCount(), 1);
    const QRectF item = laidOut();
    // The map's own distances: its points 120 m east and north of the centre.
    const QPointF middle = onMap(centre);
    const double east = onMap(centre.atDistanceAndAzimuth(120, 90)).x() - middle.x();
    // Screen y grows downwards, so the northern point has the smaller y and the difference is
    // taken the other way round than for east.
    const double north = middle.y() - onMap(centre.atDistanceAndAzimuth(120, 0)).y();
    const double reach = 2.0 / 2 + 2;
    // Guards against a projection that gave nothing: with all points at 0,0 the distance would be
    // 0.
    QVERIFY(east > 100);
    // The blue line is 2 wide, so its reach is 1 + 2 = 3. If 120 m were 150 pixels, the item
    // should be 2 * (150 + 3) = 306 wide, give or take one pixel per side.
    QVERIFY2(std::fabs(item.width() - 2 * (east + reach)) <= 2.01, qPrintable(QString::number(item.width())));
    QVERIFY2(std::fabs(item.height() - 2 * (north + reach)) <= 2.01, qPrintable(QString::number(item.height())));
    QVERIFY(std::fabs(item.center().x() - middle.x()) <= 1.01 && std::fabs(item.center().y() - middle.y()) <= 1.01);
}

// Each row gives the three inputs and the number of shapes left once unusable entries are dropped.
// A path needs two valid points to count as a shape, a circle a valid centre and a usable radius.
void TestMapLines::readsOnlyValidInput_data()
{
    QTest::addColumn<QVariant>("path");
    QTest::addColumn<QVariant>("paths");
    QTest::addColumn<QVariant>("circles");
    QTest::addColumn<int>("shapes");
    const QVariant none;
    const QVariantList two = {point(47.39, 8.54), point(47.40, 8.55)};
    QGeoPath geoPath;
    geoPath.addCoordinate(QGeoCoordinate(47.39, 8.54));
    geoPath.addCoordinate(QGeoCoordinate(47.40, 8.55));
    QTest::newRow("two points") << QVariant(two) << none << none << 1;
    QTest::newRow("coordinates")
        << QVariant(QVariantList{QVariant::fromValue(QGeoCoordinate(47.39, 8.54)),
                                 QVariant::fromValue(QGeoCoordinate(47.40, 8.55))})
        << none << none << 1;
    QTest::newRow("a path") << QVariant::fromValue(geoPath) << none << none << 1;
    QTest::newRow("one point is no line") << QVariant(QVariantList{point(47.39, 8.54)}) << none << none << 0;
    // Two of the three points are dropped, and the one left makes no line, hence 0 and not 1.
    QTest::newRow("not a number dropped")
        << QVariant(QVariantList{point(47.39, 8.54), point(kNaN, 8.55), point(47.40, kNaN)}) << none << none << 0;
    // Latitude ends at 90 and longitude at 180 degrees, so 91 and 181 are each just outside.
    QTest::newRow("off the globe dropped")
        << QVariant(QVariantList{point(47.39, 8.54), point(91, 8.55), point(47.40, 181)}) << none << none << 0;
    QTest::newRow("a text is no list") << QVariant(QStringLiteral("47.39,8.54;47.40,8.55")) << none << none << 0;
    // A text, a bare number and a map with the wrong key: none gives a coordinate, and none may
    // stop the reading.
    QTest::newRow("no coordinates in entries")
        << QVariant(QVariantList{QStringLiteral("47.39"), 8.54, QVariantMap{{QStringLiteral("lat"), 47.4}}}) << none
        << none << 0;
    // Each ring is judged on its own: the third has a single point and is dropped, the other two
    // count.
    QTest::newRow("several rings") << none << QVariant(QVariantList{two, two, QVariantList{point(47.39, 8.54)}})
                                   << none << 2;
    QTest::newRow("a path and rings") << QVariant(two) << QVariant(QVariantList{two}) << none << 2;
    QTest::newRow("circles")
        << none << none
        << QVariant(QVariantList{circle(47.39, 8.54, 30), circle(47.40, 8.55, 0.5)}) << 2;
    // Zero, negative, NaN, infinite, far too large, a text, no radius at all, and a good radius
    // around an invalid centre: all eight entries have to go.
    QTest::newRow("bad radii dropped")
        << none << none
        << QVariant(QVariantList{circle(47.39, 8.54, 0), circle(47.39, 8.54, -20), circle(47.39, 8.54, kNaN),
                                 circle(47.39, 8.54, std::numeric_limits<double>::infinity()),
                                 circle(47.39, 8.54, 5e6), circle(47.39, 8.54, QStringLiteral("wide")),
                                 point(47.39, 8.54), circle(kNaN, 8.54, 30)})
        << 0;
}

void TestMapLines::readsOnlyValidInput()
{
    QFETCH(QVariant, path);
    QFETCH(QVariant, paths);
    QFETCH(QVariant, circles);
    QFETCH(int, shapes);
    // Stands alone, without a map or a MapLines parent: reading the input must not depend on
    // either.
    MapLine line;
    QSignalSpy changed(&line, &MapLine::pathChanged);
    line.setPath(path);
    line.setPaths(paths);
    line.setCircles(circles);
    // The three setters share one signal, and each call emits it, also when it passes an empty
    // QVariant, as every row does at least once.
    QCOMPARE(changed.count(), 3);
    QCOMPARE(line.shapeCount(), shapes);
    // What was given is kept as given (a page reads it back).
    QCOMPARE(line.path(), path);
    QCOMPARE(line.circles(), circles);
}

// Here the lists were written in QML and come through the engine, unlike the lists built in C++
// above. The line is invisible, which does not change its count of shapes.
void TestMapLines::jsListsFromAPage()
{
    // A JS list of {latitude, longitude} and coordinates, with an entry that is neither: one line
    // of two points, one more line from `paths`, one circle.
    QCOMPARE(m_fromPage->shapeCount(), 3);
    // The path still holds all three entries as the page gave them; the one with 'north' as
    // latitude falls out only when coordinates are read from it.
    QCOMPARE(MapLine::coordinatesOf(m_fromPage->path()).size(), 2);
}

// The full application is needed here, as the tests open a window.
QTEST_MAIN(TestMapLines)
#include "tst_maplines.moc"
