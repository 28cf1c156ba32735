// Great-circle crossings, distance ordering, insets of the survey fence and the obstacle outlines.

#include "app/mainwindowglobalcontext.h"
#include "mission/missionhelper.h"
#include "survey/rungeointersection.h"
#include "surveyfixture.h"

#include <QtTest>

using namespace GeoVector;

namespace {
// Corners run counter-clockwise from the south-west and the ring is left open, with no repeat of
// the first point. It is about 111 m north to south and slightly less east to west.
const QList<QGeoCoordinate> kSquare{QGeoCoordinate(10, 20), QGeoCoordinate(10, 20.001), QGeoCoordinate(10.001, 20.001),
                                    QGeoCoordinate(10.001, 20)};

// The tolerance of 0.6e-7 degrees is about 7 mm of latitude. It covers the rounding of expected
// values written to seven decimals (up to 0.5e-7) plus a little slack.
bool near7(const QGeoCoordinate &c, double lat, double lon)
{
    return qAbs(c.latitude() - lat) < 0.6e-7 && qAbs(c.longitude() - lon) < 0.6e-7;
}

// Prints eight decimals, one more than near7 resolves, so a failure message shows how far off the
// point was.
QString text(const QGeoCoordinate &c)
{
    return QString::number(c.latitude(), 'f', 8) + QLatin1Char(',') + QString::number(c.longitude(), 'f', 8);
}

// This list belongs to the global context, not to the test object, so whatever a test stores here
// stays until clearObstacleData() runs.
ObstaclePolygon &obstacles()
{
    return MainWindowGlobalContext::getInstance()->m_obstaclePolygon;
}

// The ring is taken by value, so the caller's list keeps its open form. It must not be empty,
// because first() needs an element.
QList<QGeoCoordinate> closed(QList<QGeoCoordinate> ring)
{
    ring.append(ring.first());
    return ring;
}
} // namespace

class TestRunGeoIntersection : public QObject
{
    Q_OBJECT
private slots:
    // Keep this slot first. Qt Test runs slots in declaration order, and the later tests hand
    // polygons to the same RunGeoIntersection singleton, after which the "no polygon yet" state is
    // gone.
    void nothingIsInsideBeforeAnyPolygon();
    void init();
    void vectors();
    void arcCrossings_data();
    void arcCrossings();
    void sortingByTrueDistance_data();
    void sortingByTrueDistance();
    void insetOfTheSquare();
    void degenerateInputsGiveNothing();
    void segmentCrossingsInBothDirections();
    void changingThePolygonGivesItsOwnCrossings();
    void obstacleInsetMovesEveryVertexInward();
    void obstacleCrossingsInsertedAlongTheLegs();
};

void TestRunGeoIntersection::nothingIsInsideBeforeAnyPolygon()
{
    RunGeoIntersection *geo = RunGeoIntersection::getInstance();
    QVERIFY(!geo->checkWaypointsPresentInPolygon(QGeoCoordinate(10.0005, 20.0005)));
    QVERIFY(!geo->checkWaypointsPresentInPolygon(QGeoCoordinate(0, 0)));
}

void TestRunGeoIntersection::init()
{
    // Only the obstacles are reset between tests. The polygon last given to the RunGeoIntersection
    // singleton carries over, so a test that asks about a polygon has to supply its own first.
    obstacles().clearObstacleData();
}

void TestRunGeoIntersection::vectors()
{
    // Vectors are in kilometres on a 6371 km sphere: x points to latitude 0, longitude 0, y to 90
    // degrees east and z to the north pole. Components that should be zero get an absolute
    // tolerance, since the cosine of 90 degrees is not exactly zero in floating point.
    const Vector3 origin = geoToVector(0, 0);
    QCOMPARE(origin.x, 6371.0);
    QVERIFY(qAbs(origin.y) < 1e-9 && qAbs(origin.z) < 1e-9);
    const Vector3 east = geoToVector(0, 90);
    QVERIFY(qAbs(east.x) < 1e-9 && qAbs(east.y - 6371) < 1e-9 && qAbs(east.z) < 1e-9);
    const Vector3 pole = geoToVector(90, 0);
    QVERIFY(qAbs(pole.x) < 1e-9 && qAbs(pole.y) < 1e-9 && qAbs(pole.z - 6371) < 1e-9);
    const LatLonPair back = vectorToGeo(geoToVector(12.5, -77.25));
    QVERIFY(qAbs(back.latitude - 12.5) < 1e-12 && qAbs(back.longitude + 77.25) < 1e-12);
}

void TestRunGeoIntersection::arcCrossings_data()
{
    QTest::addColumn<QList<double>>("arcs"); // a1 lat, lon, a2 lat, lon, b1 lat, lon, b2 lat, lon
    QTest::addColumn<bool>("cross");
    QTest::addColumn<double>("lat");
    QTest::addColumn<double>("lon");
    QTest::newRow("equator and meridian") << QList<double>{0, -1, 0, 1, -1, 0.5, 1, 0.5} << true << 0.0 << 0.5;
    // The crossing is at 10.50120 and not at 10.5, because great circles bow towards the pole
    // compared with straight lines on a latitude/longitude grid.
    QTest::newRow("diagonals") << QList<double>{10, 20, 11, 21, 10, 21, 11, 20} << true << 10.50120 << 20.5;
    QTest::newRow("reversed first arc") << QList<double>{11, 21, 10, 20, 10, 21, 11, 20} << true << 10.50120 << 20.5;
    // Arcs that merely touch at an end point do not count as crossing.
    QTest::newRow("shared end point") << QList<double>{10, 20, 11, 21, 11, 21, 12, 20} << false << 0.0 << 0.0;
    // These arcs overlap between longitudes 1 and 2, but two arcs in one plane have no single
    // crossing point, so the answer is no.
    QTest::newRow("same great circle") << QList<double>{0, 0, 0, 2, 0, 1, 0, 3} << false << 0.0 << 0.0;
    // The second arc meets the equator at longitude 2, past the first arc's end at 1. The full
    // circles cross here, the arcs do not.
    QTest::newRow("apart") << QList<double>{0, 0, 0, 1, 1, 2, -1, 2} << false << 0.0 << 0.0;
    // The point lies on the other arc, yet a zero-length arc defines no great circle and so
    // crosses nothing.
    QTest::newRow("zero length") << QList<double>{0, 0.5, 0, 0.5, -1, 0.5, 1, 0.5} << false << 0.0 << 0.0;
}

void TestRunGeoIntersection::arcCrossings()
{
    QFETCH(QList<double>, arcs);
    QFETCH(bool, cross);
    QFETCH(double, lat);
    QFETCH(double, lon);
    const GeoArc a = makeArc({arcs[0], arcs[1]}, {arcs[2], arcs[3]});
    const GeoArc b = makeArc({arcs[4], arcs[5]}, {arcs[6], arcs[7]});
    QCOMPARE(arcsIntersect(a, b), cross);
    // Swapping the arcs must not change the answer.
    QCOMPARE(arcsIntersect(b, a), cross);
    // Rows without a crossing carry 0, 0 as a filler, so the point is compared only when a
    // crossing is expected. The tolerance of 0.5e-5 degrees, about half a metre, matches the five
    // decimals in the table.
    if (cross) {
        const LatLonPair p = arcIntersectionPoint(a, b);
        QVERIFY2(qAbs(p.latitude - lat) < 0.5e-5 && qAbs(p.longitude - lon) < 0.5e-5,
                 qPrintable(QString::number(p.latitude, 'f', 6) + "," + QString::number(p.longitude, 'f', 6)));
    }
}

void TestRunGeoIntersection::sortingByTrueDistance_data()
{
    QTest::addColumn<QList<double>>("distances");
    // Holds input indexes in their expected output order: distances 300, 100, 2000 give 1, 0, 2.
    QTest::addColumn<QList<int>>("order");
    QTest::newRow("near ones first") << QList<double>{300, 100, 2000} << QList<int>{1, 0, 2};
    QTest::newRow("beyond a kilometre too") << QList<double>{1500, 1200} << QList<int>{1, 0};
    QTest::newRow("long lane") << QList<double>{5000, 3000, 4000, 100} << QList<int>{3, 1, 2, 0};
    QTest::newRow("ties keep input order") << QList<double>{50, 20, 50, 20} << QList<int>{1, 3, 0, 2};
    QTest::newRow("empty") << QList<double>{} << QList<int>{};
}

void TestRunGeoIntersection::sortingByTrueDistance()
{
    QFETCH(QList<double>, distances);
    QFETCH(QList<int>, order);
    const QGeoCoordinate source(12, 77);
    QList<QGeoCoordinate> points;
    // Ties are the same distance in different directions.
    for (int i = 0; i < distances.size(); ++i)
        points.append(SurveyFixture::offset(source, i % 2 ? distances[i] : 0, i % 2 ? 0 : distances[i]));
    const QList<QGeoCoordinate> sorted = RunGeoIntersection::getInstance()->waypointsSorting(points, source);
    QCOMPARE(sorted.size(), order.size());
    for (int i = 0; i < order.size(); ++i)
        QCOMPARE(sorted.at(i), points.at(order.at(i)));
}

void TestRunGeoIntersection::insetOfTheSquare()
{
    RunGeoIntersection *geo = RunGeoIntersection::getInstance();
    // The result is dropped on purpose. The zero-length segment crosses nothing, but the call
    // hands over kSquare as the polygon for the two inside checks at the end, which pass only a
    // point.
    geo->geoIntersectionPoint(kSquare, QGeoCoordinate(0, 0), QGeoCoordinate(0, 0));
    const QList<QGeoCoordinate> inset = geo->insetPolygon(kSquare);
    QCOMPARE(inset.size(), 4);
    // Each side moves in by 0.5 m: 0.0000045 degrees of latitude, and 0.0000046 of longitude
    // because meridians are closer together at 10 degrees north. A corner therefore shifts by 0.5
    // * sqrt(2) = 0.7071 m, which the loop below checks.
    QVERIFY2(near7(inset.at(0), 10.0000045, 20.0000046), qPrintable(text(inset.at(0))));
    QVERIFY2(near7(inset.at(1), 10.0000045, 20.0009954), qPrintable(text(inset.at(1))));
    QVERIFY2(near7(inset.at(2), 10.0009955, 20.0009954), qPrintable(text(inset.at(2))));
    QVERIFY2(near7(inset.at(3), 10.0009955, 20.0000046), qPrintable(text(inset.at(3))));
    for (int i = 0; i < 4; ++i)
        QVERIFY(qAbs(SurveyFixture::distance(inset.at(i), kSquare.at(i)) - 0.7071) < 0.002);
    QVERIFY(geo->checkWaypointsPresentInPolygon(QGeoCoordinate(10.0005, 20.0005)));
    QVERIFY(!geo->checkWaypointsPresentInPolygon(QGeoCoordinate(10.0005, 20.0015)));
}

void TestRunGeoIntersection::degenerateInputsGiveNothing()
{
    RunGeoIntersection *geo = RunGeoIntersection::getInstance();
    QVERIFY(geo->insetPolygon({}).isEmpty());
    QVERIFY(geo->insetPolygon(kSquare.mid(0, 2)).isEmpty());
    QVERIFY(geo->insetObstacleOutline({}, 0).isEmpty());
    // Closing two points gives a list of three entries, but still only two distinct corners, so a
    // plain size check for three would let it through.
    QVERIFY(geo->insetObstacleOutline(closed(kSquare.mid(0, 2)), 0).isEmpty());
    QVERIFY(geo->geoIntersectionPoint({}, QGeoCoordinate(10.0005, 19.999), QGeoCoordinate(10.0005, 20.002)).isEmpty());
    QVERIFY(geo->geoIntersectionPoint(kSquare.mid(0, 2), QGeoCoordinate(10.0005, 19.999), QGeoCoordinate(10.0005, 20.002))
                .isEmpty());
    // init() has emptied the obstacle list, so index 0 is already out of range here. Both it and
    // -1 must answer "not inside" without reading the list.
    QVERIFY(!geo->checkPointInObstacleOutline(QGeoCoordinate(10.0005, 20.0005), obstacles().obstacleList(), 0));
    QVERIFY(!geo->checkPointInObstacleOutline(QGeoCoordinate(10.0005, 20.0005), obstacles().obstacleList(), -1));
    // A single waypoint has no leg to cross anything and comes back unchanged.
    const QList<QGeoCoordinate> one{QGeoCoordinate(10, 20)};
    QCOMPARE(geo->insertObstacleCrossings(one, obstacles().obstacleList()), one);
}

void TestRunGeoIntersection::segmentCrossingsInBothDirections()
{
    RunGeoIntersection *geo = RunGeoIntersection::getInstance();
    const QGeoCoordinate west(10.0005, 19.999), east(10.0005, 20.002);
    const QList<QGeoCoordinate> forward = geo->geoIntersectionPoint(kSquare, west, east);
    QCOMPARE(forward.size(), 2);
    // Crossings lie on the inset ring, half a metre inside the drawn sides, and are ordered from
    // the segment's start. That is why the reversed segment below returns the same two points
    // swapped.
    QVERIFY2(near7(forward.at(0), 10.0005, 20.0000046), qPrintable(text(forward.at(0))));
    QVERIFY2(near7(forward.at(1), 10.0005, 20.0009954), qPrintable(text(forward.at(1))));
    // The stored polygon is the one passed in, not its inset.
    QCOMPARE(geo->intersectionPolygon(), kSquare);
    const QList<QGeoCoordinate> backward = geo->geoIntersectionPoint(kSquare, east, west);
    QCOMPARE(backward.size(), 2);
    QVERIFY(near7(backward.at(0), 10.0005, 20.0009954));
    QVERIFY(near7(backward.at(1), 10.0005, 20.0000046));
    // A segment that starts inside crosses once; a zero-length one crosses nothing.
    QCOMPARE(geo->geoIntersectionPoint(kSquare, QGeoCoordinate(10.0005, 20.0005), east).size(), 1);
    QVERIFY(geo->geoIntersectionPoint(kSquare, west, west).isEmpty());
}

void TestRunGeoIntersection::changingThePolygonGivesItsOwnCrossings()
{
    RunGeoIntersection *geo = RunGeoIntersection::getInstance();
    const QGeoCoordinate west(10.0005, 19.999), east(10.0005, 20.004);
    QList<QGeoCoordinate> wide = kSquare;
    // Only the two eastern corners move, so both polygons have the same size and the same first
    // and last corners. Telling them apart takes a comparison of the corners in between; otherwise
    // the second crossing would stay at 20.0009954 instead of 20.0029954.
    wide[1] = QGeoCoordinate(10, 20.003);
    wide[2] = QGeoCoordinate(10.001, 20.003);
    QCOMPARE(geo->geoIntersectionPoint(kSquare, west, east).size(), 2);
    const QList<QGeoCoordinate> wideCrossings = geo->geoIntersectionPoint(wide, west, east);
    QCOMPARE(wideCrossings.size(), 2);
    QVERIFY2(near7(wideCrossings.at(1), 10.0005, 20.0029954), qPrintable(text(wideCrossings.at(1))));
    // Same contents in a new list are the same polygon.
    const QList<QGeoCoordinate> again = geo->geoIntersectionPoint(QList<QGeoCoordinate>(kSquare), west, east);
    QVERIFY(near7(again.at(1), 10.0005, 20.0009954));
}

void TestRunGeoIntersection::obstacleInsetMovesEveryVertexInward()
{
    const QGeoCoordinate centre(12, 77);
    const QList<QGeoCoordinate> ring = closed(SurveyFixture::rectangle(centre, 40, 40));
    obstacles().setObstacleList({ring});
    RunGeoIntersection *geo = RunGeoIntersection::getInstance();
    QVERIFY(geo->checkPointInObstacleOutline(centre, obstacles().obstacleList(), 0));
    QVERIFY(!geo->checkPointInObstacleOutline(SurveyFixture::offset(centre, 30, 0), obstacles().obstacleList(), 0));
    const QList<QGeoCoordinate> inset = geo->insetObstacleOutline(ring, 0);
    // A closed ring goes in and a closed ring comes out: four corners plus the repeated first one.
    QCOMPARE(inset.size(), 5);
    QCOMPARE(inset.last(), inset.first());
    // Every side moves 1 m in, so each corner moves 1 m along both sides: sqrt(2) m.
    for (int i = 0; i < 4; ++i) {
        // For this 40 m square the corner starts 20 * sqrt(2), about 28.28 m, from the centre and
        // ends near 26.87 m.
        const double before = SurveyFixture::distance(centre, ring.at(i));
        QVERIFY(qAbs(SurveyFixture::distance(centre, inset.at(i)) - (before - std::sqrt(2.0))) < 0.01);
        QVERIFY(geo->checkPointInObstacleOutline(inset.at(i), obstacles().obstacleList(), 0));
    }
}

void TestRunGeoIntersection::obstacleCrossingsInsertedAlongTheLegs()
{
    const QGeoCoordinate centre(12, 77);
    obstacles().setObstacleList({closed(SurveyFixture::rectangle(centre, 40, 40))});
    RunGeoIntersection *geo = RunGeoIntersection::getInstance();
    const QGeoCoordinate south = SurveyFixture::offset(centre, -100, 0);
    const QGeoCoordinate north = SurveyFixture::offset(centre, 100, 0);
    const QGeoCoordinate northEast = SurveyFixture::offset(centre, 100, 100);
    const QList<QGeoCoordinate> out = geo->insertObstacleCrossings({south, north, northEast}, obstacles().obstacleList());
    // Three waypoints plus two crossings, both on the first leg. The second leg runs east 100 m
    // north of the centre, 80 m clear of the obstacle, and adds none.
    QCOMPARE(out.size(), 5);
    QCOMPARE(out.at(0), south);
    // The sides come 1 m in; met from the south first.
    const double side = 20 - 1;
    QVERIFY(qAbs(SurveyFixture::distance(out.at(1), SurveyFixture::offset(centre, -side, 0))) < 0.05);
    QVERIFY(qAbs(SurveyFixture::distance(out.at(2), SurveyFixture::offset(centre, side, 0))) < 0.05);
    QCOMPARE(out.at(3), north);
    QCOMPARE(out.at(4), northEast);
    const QList<QGeoCoordinate> back = geo->insertObstacleCrossings({north, south}, obstacles().obstacleList());
    QCOMPARE(back.size(), 4);
    // Crossings follow the direction of travel, so flying south the northern side comes first.
    QVERIFY(SurveyFixture::distance(back.at(1), north) < SurveyFixture::distance(back.at(2), north));
    obstacles().clearObstacleData();
    // With no obstacles the path is returned as it was. The extra parentheses keep the comma in
    // the braced list from splitting the macro's arguments.
    QCOMPARE(geo->insertObstacleCrossings({south, north}, obstacles().obstacleList()), (QList<QGeoCoordinate>{south, north}));
}

QTEST_MAIN(TestRunGeoIntersection)
#include "tst_rungeointersection.moc"
