// The survey generator's containment family: fence and obstacle tests, 2 m segment probes,
// lane point filters and the nearest reachable fence vertex.

#include "app/mainwindowglobalcontext.h"
#include "survey/surveypatterncreator.h"
#include "surveyfixture.h"

#include <QtTest>

using SurveyFixture::offset;

namespace {
// Test shapes are placed around this point with offset(), which takes metres north and then metres
// east, so offset(kCentre, 0, -40) lies 40 m to the west.
const QGeoCoordinate kCentre(12.97, 77.59);

// The obstacles live on the global context, so what one test draws would stay for the next if
// init() did not clear it.
ObstaclePolygon &obstacles()
{
    return MainWindowGlobalContext::getInstance()->m_obstaclePolygon;
}

void drawObstacle(const QList<QGeoCoordinate> &vertices)
{
    // Clearing first makes each call replace the drawing; otherwise the new vertices would join
    // those of the previous obstacle.
    obstacles().clearPolygonData();
    for (const QGeoCoordinate &v : vertices)
        obstacles().addPolygonAsset(v, QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("poly"));
}

// Works on a copy, so the caller's ring stays open. The ring needs at least one vertex, because
// first() must not be called on an empty list.
QList<QGeoCoordinate> closed(QList<QGeoCoordinate> ring)
{
    ring.append(ring.first());
    return ring;
}

// A 100 m square fence on the shared model and as the generator's fence copy.
void useSquareFence(SurveyPatternCreator &creator)
{
    const QList<QGeoCoordinate> fence = SurveyFixture::rectangle(kCentre, 100, 100);
    SurveyFixture::setFence(fence);
    QList<GeofenceData> rows = MainWindowGlobalContext::getInstance()->m_geoFencePolygon.rows();
    // The row copy is closed by repeating its first row, while the coordinate list set below stays
    // open.
    rows.append(rows.first());
    creator.setFenceRowList(rows);
    creator.setFenceCoordinateList(fence);
}
} // namespace

class TestSurveyContainment : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void obstaclesInsideTheFence_data();
    void obstaclesInsideTheFence();
    void drawnObstacleVertices();
    void segmentProbes_data();
    void segmentProbes();
    void lanePointFilters();
    void nearestReachableVertex();
};

// Qt Test runs this before every test function and, for a data-driven one, before every row.
// Obstacles come in two forms, whole rings and vertices drawn one by one, and both have to go.
void TestSurveyContainment::init()
{
    obstacles().clearObstacleData();
    obstacles().clearPolygonData();
}

void TestSurveyContainment::obstaclesInsideTheFence_data()
{
    QTest::addColumn<bool>("withFence");
    QTest::addColumn<QList<QList<QGeoCoordinate>>>("rings");
    QTest::addColumn<bool>("inside");
    const QList<QGeoCoordinate> inner = closed(SurveyFixture::rectangle(kCentre, 20, 20));
    QList<QGeoCoordinate> poking = inner;
    // The fence reaches 50 m from the centre, so a corner 60 m north is outside. Index 2 is
    // neither the first vertex nor its closing repeat, so the ring stays closed.
    poking[2] = offset(kCentre, 60, 10);
    QTest::newRow("no obstacle, no fence") << false << QList<QList<QGeoCoordinate>>{} << true;
    QTest::newRow("no obstacle") << true << QList<QList<QGeoCoordinate>>{} << true;
    // Without a fence nothing counts as inside, so an obstacle fails, while the row with no
    // obstacle at all passes.
    QTest::newRow("obstacle, no fence") << false << QList<QList<QGeoCoordinate>>{inner} << false;
    QTest::newRow("obstacle inside") << true << QList<QList<QGeoCoordinate>>{inner} << true;
    // The first ring passes, so the check has to go on to the second to find the vertex outside.
    QTest::newRow("one vertex outside") << true << QList<QList<QGeoCoordinate>>{inner, poking} << false;
    QTest::newRow("empty ring") << true << QList<QList<QGeoCoordinate>>{{}} << true;
}

void TestSurveyContainment::obstaclesInsideTheFence()
{
    QFETCH(bool, withFence);
    QFETCH(QList<QList<QGeoCoordinate>>, rings);
    QFETCH(bool, inside);
    SurveyPatternCreator creator;
    creator.setFenceCoordinateList(withFence ? SurveyFixture::rectangle(kCentre, 100, 100) : QList<QGeoCoordinate>{});
    obstacles().setObstacleList(rings);
    QCOMPARE(creator.checkObstaclePresentInPolygon(), inside);
}

void TestSurveyContainment::drawnObstacleVertices()
{
    SurveyPatternCreator creator;
    useSquareFence(creator);
    QVERIFY(creator.vertexInObstacle());
    // With no rows drawn, index 0 is already out of range and gives false.
    QVERIFY(!creator.checkObsPresentOutsideSurvey(0));
    drawObstacle({offset(kCentre, -10, -10), offset(kCentre, 10, -10), offset(kCentre, 10, 10)});
    // Despite the method's name, true here means that the row's vertex lies inside the fence.
    QVERIFY(creator.checkObsPresentOutsideSurvey(0));
    QVERIFY(creator.vertexInObstacle());
    // An index beyond the rows is refused instead of read.
    QVERIFY(!creator.checkObsPresentOutsideSurvey(3));
    QVERIFY(!creator.checkObsPresentOutsideSurvey(-1));
    // Now row 3 exists, but it lies 80 m north of the centre, beyond the fence edge at 50 m. That
    // single vertex also turns vertexInObstacle() false.
    obstacles().addPolygonAsset(offset(kCentre, 80, 0), "0", "0", "poly");
    QVERIFY(!creator.checkObsPresentOutsideSurvey(3));
    QVERIFY(!creator.vertexInObstacle());
    creator.obsPolygonCoords();
    creator.obsPolygonCoords();
    // The list grows with each call instead of starting afresh: four rows read twice make eight
    // entries.
    QCOMPARE(creator.obstacleCoordList().size(), 8);
}

void TestSurveyContainment::segmentProbes_data()
{
    QTest::addColumn<double>("length");
    QTest::addColumn<double>("fenceAt"); // metres from the start where the segment leaves the fence
    QTest::addColumn<bool>("inFence");
    QTest::addColumn<int>("samples");
    // Samples lie at 0, 2, 4 m and so on, short of the segment's end. A segment without length
    // therefore has none, and nothing can fail the fence test.
    QTest::newRow("no length") << 0.0 << 100.0 << true << 0;
    QTest::newRow("shorter than a step") << 1.5 << 100.0 << true << 1;
    // The samples of a 9 m segment are at 0, 2, 4, 6 and 8 m. The last is still inside a fence
    // ending at 8.5 m, so the end point outside goes unnoticed; in the next row 8 m is past 7.5 m.
    QTest::newRow("leaves after the last sample") << 9.0 << 8.5 << true << 5;
    QTest::newRow("leaves before the last sample") << 9.0 << 7.5 << false << 5;
    QTest::newRow("wholly inside") << 40.0 << 100.0 << true << 20;
}

void TestSurveyContainment::segmentProbes()
{
    QFETCH(double, length);
    QFETCH(double, fenceAt);
    QFETCH(bool, inFence);
    QFETCH(int, samples);
    SurveyPatternCreator creator;
    // The segment runs east from 10 m inside the west side of a 200 m square.
    const QGeoCoordinate source = offset(kCentre, 0, -40);
    const QGeoCoordinate west = offset(source, 0, -10);
    // The corners run south-west, north-west, north-east, south-east. Only the east side moves
    // from row to row.
    creator.setFenceCoordinateList({offset(west, -100, 0), offset(west, 100, 0), offset(source, 100, fenceAt),
                                    offset(source, -100, fenceAt)});
    const QGeoCoordinate dest = offset(source, 0, length);
    QCOMPARE(creator.isPointInActualPolygon(source, dest), inFence);
    QCOMPARE(creator.sampleList().size(), samples);
    for (int i = 0; i < creator.sampleList().size(); ++i)
        QVERIFY(qAbs(SurveyFixture::distance(source, creator.sampleList().at(i)) - 2 * i) < 0.01);

    // Against the drawn obstacle: any sample inside counts.
    QVERIFY(!creator.isPointInObstacle(source, dest));
    drawObstacle({offset(source, -5, 3), offset(source, 5, 3), offset(source, 5, 5), offset(source, -5, 5)});
    // The obstacle spans 3 to 5 m east of the start, so only the third sample, at 4 m, can fall in
    // it. The 1.5 m segment has one sample and misses it.
    QCOMPARE(creator.isPointInObstacle(source, dest), samples >= 3);
    QVERIFY(!creator.isPointInObstacle(source, source));
}

void TestSurveyContainment::lanePointFilters()
{
    SurveyPatternCreator creator;
    useSquareFence(creator);
    const QGeoCoordinate a = offset(kCentre, -30, 0);
    const QGeoCoordinate b = offset(kCentre, 80, 0);
    const QGeoCoordinate c = offset(kCentre, 30, 0);
    creator.setLanePointList({a, b, c});
    QVERIFY(creator.removePointOutsideActualPolygon());
    QCOMPARE(creator.insidePolygonPointList(), (QList<QGeoCoordinate>{a, c}));
    // With b dropped only one point is left, and the result turns false; the cases here give true
    // when two or more points remain.
    creator.setLanePointList({a, b});
    QVERIFY(!creator.removePointOutsideActualPolygon());
    QCOMPARE(creator.insidePolygonPointList(), QList<QGeoCoordinate>{a});
    creator.setLanePointList({});
    QVERIFY(!creator.removePointOutsideActualPolygon());
    // A changed fence is tested as it is now.
    QVERIFY(creator.checkWaypointsPresentInPolygon(a));
    // This fence reaches only 20 m from the centre, so a, 30 m south, is now outside. A polygon
    // kept from the earlier fence would still accept it.
    creator.setFenceCoordinateList(SurveyFixture::rectangle(kCentre, 40, 40));
    QVERIFY(!creator.checkWaypointsPresentInPolygon(a));
    QVERIFY(creator.checkWaypointsPresentInPolygon(kCentre));
    useSquareFence(creator);

    creator.setLanePointList({a, kCentre, c});
    QVERIFY(creator.checkPointIsInsideObstaclePolygon());
    QCOMPARE(creator.outsideObstacleList(), (QList<QGeoCoordinate>{a, kCentre, c}));
    drawObstacle(SurveyFixture::rectangle(kCentre, 20, 20));
    QVERIFY(creator.checkPointIsInsideObstaclePolygon());
    // The obstacle reaches 10 m from the centre, so it takes out kCentre and leaves the two points
    // 30 m away.
    QCOMPARE(creator.outsideObstacleList(), (QList<QGeoCoordinate>{a, c}));
}

void TestSurveyContainment::nearestReachableVertex()
{
    SurveyPatternCreator creator;
    // Without a fence the result is 0, which is also the index of a real first vertex, so callers
    // cannot tell the two apart by it.
    QCOMPARE(creator.shortestCoordFinder(kCentre), 0);
    // Convex fence: the nearest vertex; the first of two equally near ones wins.
    useSquareFence(creator);
    QCOMPARE(creator.shortestCoordFinder(offset(kCentre, 30, 30)), 2);
    QList<QGeoCoordinate> doubled = SurveyFixture::rectangle(kCentre, 100, 100);
    // Vertices 2 and 3 now coincide, so a search that let a later equal distance win would return
    // 3.
    doubled.insert(3, doubled.at(2));
    creator.setFenceCoordinateList(doubled);
    QCOMPARE(creator.shortestCoordFinder(offset(kCentre, 30, 30)), 2);
    // U-shaped fence: the nearest vertex across the notch cannot be reached in a straight line.
    const QGeoCoordinate o = kCentre;
    creator.setFenceCoordinateList({o, offset(o, 0, 90), offset(o, 90, 90), offset(o, 90, 60), offset(o, 30, 60),
                                    offset(o, 30, 30), offset(o, 90, 30), offset(o, 90, 0)});
    const QGeoCoordinate inLeftArm = offset(o, 80, 20);
    // The point is 14 m from vertex 6 at (90, 30) and 22 m from vertex 7 at (90, 0), the other top
    // corner of its arm.
    QCOMPARE(creator.shortestCoordFinder(inLeftArm), 6);
    const QGeoCoordinate inRightArm = offset(o, 85, 65);
    QCOMPARE(creator.shortestCoordFinder(inRightArm), 3);
}

QTEST_MAIN(TestSurveyContainment)
#include "tst_surveycontainment.moc"
