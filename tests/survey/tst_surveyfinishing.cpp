// Plan finishing: arrangement around the fence and obstacles, shortest ways round a polygon,
// dropped straight-on points and leg types, the fallback point, and the lane-end moves.

#include "app/mainwindowglobalcontext.h"
#include "app/settingshandler.h"
#include "survey/rungeointersection.h"
#include "survey/surveygeo.h"
#include "survey/surveypatterncontroller.h"
#include "survey/surveypatterncreator.h"
#include "surveyfixture.h"

#include <QtTest>

using SurveyFixture::distance;
using SurveyFixture::offset;

namespace {
// Fields, lanes and obstacles in metres are laid out from this point with offset(point, north,
// east), so -40, -40 means 40 m south and 40 m west of it.
const QGeoCoordinate kCentre(12.97, 77.59);

// Returns a reference to the obstacle store in the global context. Creators constructed locally in
// the tests see these obstacles too, so whatever a test puts here affects later plans until it is
// cleared.
ObstaclePolygon &obstacles()
{
    return MainWindowGlobalContext::getInstance()->m_obstaclePolygon;
}

// The tolerance of 0.6e-7 degrees is about 7 mm of latitude. It accepts a value that agrees with a
// literal written to seven decimals, whose rounding alone can be off by 0.5e-7.
bool near7(const QGeoCoordinate &c, double lat, double lon)
{
    return qAbs(c.latitude() - lat) < 0.6e-7 && qAbs(c.longitude() - lon) < 0.6e-7;
}

// Prints eight decimals, one more than the expected literals have, so a failure message shows a
// difference near the limit of near7.
QString text(const QGeoCoordinate &c)
{
    return QString::number(c.latitude(), 'f', 8) + QLatin1Char(',') + QString::number(c.longitude(), 'f', 8);
}

// Lane angle 0 bearings for the leg-type rules, through a one-lane generation on a square.
void useNorthSouthLanes(SurveyPatternCreator &creator)
{
    // The fence, centroid and outer rectangle are set up through the shared objects, not through
    // the creator passed in. Tests that call this helper therefore also replace the shared fence.
    SurveyFixture::setFence(SurveyFixture::rectangle(kCentre, 100, 100));
    SurveyPatternController::getInstance()->calcCentroidOfSurveyPolygon();
    SurveyPatternCreator::getInstance()->calcOuterFencePolygonWaypoints(0, 0);
    MainWindowGlobalContext::getInstance()->m_pathController.drawOuterFenceRectangle();
    // A locally constructed creator has not worked out the outer fence itself, so it takes the
    // rows from the shared one. This has to follow the outer fence calculation and drawing above,
    // or it would copy rows from an earlier field.
    creator.setFenceRowList(SurveyPatternCreator::getInstance()->fenceRowList());
    // The first value is the lane spacing; its 30 m matches the 30 m steps east between the lanes
    // in the tests that use this helper.
    creator.setImageFootprint(30, 20);
    creator.calcFencePolygonAreaWithTurnaroundDist(0, 0);
}
} // namespace

// Tests feed hand-made points straight into single finishing steps instead of generating a whole
// plan. Many use their own SurveyPatternCreator so that its lists start fresh, but plan type,
// fence and obstacles live in shared objects and outlast a test.
class TestSurveyFinishing : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void uShapedFenceDetoursAlongTheNotch();
    void legTypes_data();
    void legTypes();
    void shortestWayRoundAPolygon();
    void detourGoesRoundTheObstacleOutsideIt();
    void fallbackPoint_data();
    void fallbackPoint();
    void obstacleOutsideTheFenceLeavesTheFallback();
    void greedyChainingAndSampling();
    void turnDistanceOfASurvey();
    void turnDistanceOfSpraying();
    void overshootAndLeadIn();
};

// Qt Test calls this before each test function and before each data row. It puts back the plan
// type that the spraying test changes to 2 and removes obstacles left by earlier tests. The fence
// is not reset, so a test that depends on one has to set it.
void TestSurveyFinishing::init()
{
    SettingsHandler::getInstance()->setMissionPlanType(1);
    obstacles().clearObstacleData();
    obstacles().clearPolygonData();
    SurveyPatternCreator::getInstance()->overshootLeadInClear();
}

void TestSurveyFinishing::uShapedFenceDetoursAlongTheNotch()
{
    // A U open to the north: the notch lies between longitudes 20.001 and 20.002 and reaches down
    // to latitude 10.001. A lane at latitude 10.002 therefore crosses both arms and the gap
    // between them.
    const QList<QGeoCoordinate> fence{{10, 20},         {10, 20.003},    {10.003, 20.003}, {10.003, 20.002},
                                      {10.001, 20.002}, {10.001, 20.001}, {10.003, 20.001}, {10.003, 20}};
    SurveyPatternCreator *creator = SurveyPatternCreator::getInstance();
    creator->setFenceCoordinateList(fence);
    // The line starts and ends outside the fence, so it crosses four edges, at longitudes 20,
    // 20.001, 20.002 and 20.003.
    const QList<QGeoCoordinate> lane =
        RunGeoIntersection::getInstance()->geoIntersectionPoint(fence, QGeoCoordinate(10.002, 19.999), QGeoCoordinate(10.002, 20.004));
    QCOMPARE(lane.size(), 4);
    // Each crossing is moved about 0.5 m into the arm it belongs to: 0.0000046 degrees of
    // longitude is roughly 0.5 m at this latitude. The first moves east from 20, the second west
    // from 20.001.
    const double longitudes[] = {20.0000046, 20.0009954, 20.0020046, 20.0029954};
    for (int i = 0; i < 4; ++i)
        QVERIFY2(near7(lane.at(i), 10.002, longitudes[i]), qPrintable(text(lane.at(i))));
    creator->setLanePointList(lane);
    creator->arrangeWaypoints();
    const QList<QGeoCoordinate> plan = creator->surveyWaypointList();
    QCOMPARE(plan.size(), 6);
    // Type 1 marks the lane points and type 0 the two points inserted to get from one arm to the
    // other. Both inserted points lie 0.5 m south of the notch floor, which keeps the link inside
    // the fence.
    QCOMPARE(creator->arrangedCoordTypeList(), (QList<int>{1, 1, 0, 0, 1, 1}));
    QVERIFY2(near7(plan.at(2), 10.0009955, 20.0009954), qPrintable(text(plan.at(2))));
    QVERIFY2(near7(plan.at(3), 10.0009955, 20.0020046), qPrintable(text(plan.at(3))));
    QCOMPARE(plan.at(0), lane.at(0));
    QCOMPARE(plan.at(5), lane.at(3));
}

void TestSurveyFinishing::legTypes_data()
{
    QTest::addColumn<QList<QGeoCoordinate>>("list");
    // Holds indices into the list column, not coordinates. The types column has one entry for each
    // kept index, not for each input point.
    QTest::addColumn<QList<int>>("kept");
    QTest::addColumn<QList<int>>("types");
    const QGeoCoordinate b0 = offset(kCentre, -40, -40);
    // Three 80 m lanes, north, south and north again, joined by 30 m links east. A lane start gets
    // type 1 and a lane end type 0, which gives the alternating types expected below.
    const QList<QGeoCoordinate> serpentine{b0,
                                           offset(b0, 80, 0),
                                           offset(b0, 80, 30),
                                           offset(b0, 0, 30),
                                           offset(b0, 0, 60),
                                           offset(b0, 80, 60)};
    QTest::newRow("three lanes") << serpentine << QList<int>{0, 1, 2, 3, 4, 5} << QList<int>{1, 0, 1, 0, 1, 0};
    // The middle point lies on the straight line between its neighbours, so it is dropped and the
    // two 40 m legs become one 80 m leg.
    QTest::newRow("straight on") << QList<QGeoCoordinate>{b0, offset(b0, 40, 0), offset(b0, 80, 0)}
                                 << QList<int>{0, 2} << QList<int>{1, 0};
    // A lone point starts no leg, so its type is 0 and the spot count comes out as 0.
    QTest::newRow("one point") << QList<QGeoCoordinate>{b0} << QList<int>{0} << QList<int>{0};
    QTest::newRow("two points keep both") << QList<QGeoCoordinate>{b0, offset(b0, 80, 0)} << QList<int>{0, 1}
                                          << QList<int>{1, 0};
    // A slanted link between lanes: only the point reached along a lane ends one.
    QTest::newRow("slanted link")
        << QList<QGeoCoordinate>{b0, offset(b0, 80, 0), offset(b0, 90, 15), offset(b0, 80, 30), offset(b0, 0, 30)}
        << QList<int>{0, 1, 2, 3, 4} << QList<int>{1, 0, 1, 1, 0};
}

void TestSurveyFinishing::legTypes()
{
    QFETCH(QList<QGeoCoordinate>, list);
    QFETCH(QList<int>, kept);
    QFETCH(QList<int>, types);
    // A new creator for each row, so no points or types carry over from the row before.
    SurveyPatternCreator creator;
    useNorthSouthLanes(creator);
    creator.calcOuterFencePolygonSurveyPatternWaypoints(0, 1);
    // No fence edge between the points: the arrangement keeps them all as pattern points.
    creator.setFenceCoordinateList({});
    creator.setLanePointList(list);
    creator.arrangeWaypoints();
    // Arranging gives every point type 1, whatever its place in a lane. Dropping points and
    // telling starts from ends happens only in calculateArrowsCoord below.
    QCOMPARE(creator.arrangedCoordTypeList(), QVector<int>(list.size(), 1).toList());
    creator.calculateArrowsCoord(list);
    QList<QGeoCoordinate> expected;
    for (int i : kept)
        expected.append(list.at(i));
    QCOMPARE(creator.surveyWaypointList(), expected);
    QCOMPARE(creator.coordTypeList(), types);
    // The spot count equals the number of type 1 points: 3 for the three lanes, 1 for the straight
    // run.
    QCOMPARE(creator.calcSprayinSpots(), int(types.count(1)));
}

void TestSurveyFinishing::shortestWayRoundAPolygon()
{
    SurveyPatternCreator creator;
    QList<QGeoCoordinate> pentagon;
    // Vertices 50 m from the centre, 72 degrees apart, make five equal sides of about 58.8 m, so
    // the shorter way is the one with fewer sides.
    for (int i = 0; i < 5; ++i)
        pentagon.append(SurveyGeo::destination(kCentre, 50, i * 72.0));
    QCOMPARE(creator.shortestPathFinderAlongObs(pentagon, 2, 2), QList<QGeoCoordinate>{pentagon.at(2)});
    // Forward from 0 to 2 is two sides, about 118 m; backward is three, about 176 m. From 0 to 3
    // it is the reverse, so that path runs backward through vertex 4.
    QCOMPARE(creator.shortestPathFinderAlongObs(pentagon, 0, 2),
             (QList<QGeoCoordinate>{pentagon.at(0), pentagon.at(1), pentagon.at(2)}));
    QCOMPARE(creator.shortestPathFinderAlongObs(pentagon, 0, 3),
             (QList<QGeoCoordinate>{pentagon.at(0), pentagon.at(4), pentagon.at(3)}));
    // Equal ways round a rhombus symmetric about the line through vertices 0 and 2: the backward one.
    const QList<QGeoCoordinate> rhombus{offset(kCentre, -30, 0), offset(kCentre, 0, 20), offset(kCentre, 30, 0),
                                        offset(kCentre, 0, -20)};
    QCOMPARE(creator.shortestPathFinderAlongObs(rhombus, 0, 2),
             (QList<QGeoCoordinate>{rhombus.at(0), rhombus.at(3), rhombus.at(2)}));
    // Index 5 is one past the last vertex. An index out of range gives an empty path, as does an
    // empty polygon, even when both indices are equal.
    QCOMPARE(creator.shortestPathFinderAlongObs(pentagon, 0, 5), QList<QGeoCoordinate>{});
    QCOMPARE(creator.shortestPathFinderAlongObs({}, 0, 0), QList<QGeoCoordinate>{});
    creator.setFenceCoordinateList(pentagon);
    // The same search on the creator's own fence list. The path from 4 to 1 wraps past the end of
    // the list through vertex 0.
    QCOMPARE(creator.shortestPathFinderAlongPolyCoord(4, 1),
             (QList<QGeoCoordinate>{pentagon.at(4), pentagon.at(0), pentagon.at(1)}));
}

void TestSurveyFinishing::detourGoesRoundTheObstacleOutsideIt()
{
    QList<QGeoCoordinate> ring = SurveyFixture::rectangle(kCentre, 20, 20);
    // The ring is closed by repeating its first corner, as are the other obstacles in these tests.
    ring.append(ring.first());
    obstacles().setObstacleList({ring});
    SurveyPatternCreator creator;
    // The fence sides are 100 m from the centre, far enough out that only the obstacle shapes the
    // detour.
    creator.setFenceCoordinateList(SurveyFixture::rectangle(kCentre, 200, 200));
    // A lane 4 m west of the obstacle's centre line: the west side is the shorter way round.
    const QGeoCoordinate south = offset(kCentre, -60, -4);
    // The lane meets the clearance ring 4 m west of centre. Going round the west side takes 7 + 22
    // + 7 = 36 m, round the east side 15 + 22 + 15 = 52 m.
    const QGeoCoordinate north = offset(kCentre, 60, -4);
    creator.setLanePointList({south, north});
    creator.arrangeWaypoints();
    const QList<QGeoCoordinate> plan = creator.surveyWaypointList();
    QCOMPARE(plan.size(), 6);
    // In at the clearance ring 1 m outside the sides, round the west side, out, on to the end.
    QCOMPARE(creator.arrangedCoordTypeList(), (QList<int>{1, 0, 0, 0, 1, 1}));
    QCOMPARE(plan.first(), south);
    QCOMPARE(plan.last(), north);
    const double clearance = 10 + 1;
    QVERIFY(distance(plan.at(2), offset(kCentre, -clearance, -clearance)) < 0.05);
    QVERIFY(distance(plan.at(3), offset(kCentre, clearance, -clearance)) < 0.05);
    QVERIFY(qAbs(distance(plan.at(1), offset(kCentre, -clearance, -4))) < 0.05);
    // The four points at the obstacle, plan indices 1 to 4, are recorded as detour points; the
    // lane's own ends are not.
    QCOMPARE(creator.obstacleDetourPoints().size(), 4);
    // The lane-end moves leave the points at the obstacle where they are.
    creator.setSurveyWaypointList(plan);
    // Types are set by hand here, with the last point as a lane end, because the arrangement alone
    // leaves it at 1.
    creator.setCoordTypeList({1, 0, 0, 0, 1, 0});
    creator.calcTurnDistance(20);
    const QList<QGeoCoordinate> moved = creator.surveyWaypointList();
    // The points are looked up by value because calcTurnDistance can insert a run-up point in
    // front and shift the indices.
    for (int i = 1; i <= 4; ++i)
        QVERIFY(moved.contains(plan.at(i)));
    QVERIFY(creator.detourAlongPolygon({}, kCentre, offset(kCentre, 10, 0)).isEmpty());
}

void TestSurveyFinishing::fallbackPoint_data()
{
    QTest::addColumn<int>("vertices");
    QTest::addColumn<double>("north");
    QTest::addColumn<double>("east");
    QTest::newRow("four corners: centre") << 4 << 0.0 << 0.0;
    // The first three corners are south-west, north-west and north-east. Their mean north is (-50
    // + 50 + 50) / 3 = 16.667 and their mean east is (-50 - 50 + 50) / 3 = -16.667.
    QTest::newRow("three corners: their mean") << 3 << 16.667 << -16.667;
    QTest::newRow("two corners: their mean") << 2 << 0.0 << -50.0;
}

void TestSurveyFinishing::fallbackPoint()
{
    QFETCH(int, vertices);
    QFETCH(double, north);
    QFETCH(double, east);
    SurveyFixture::setFence(SurveyFixture::rectangle(kCentre, 100, 100).mid(0, vertices));
    SurveyPatternCreator creator;
    creator.calcWaypointAtZeroImageCount();
    QCOMPARE(creator.surveyWaypointList().size(), 1);
    QVERIFY2(distance(creator.surveyWaypointList().first(), offset(kCentre, north, east)) < 0.05,
             qPrintable(QString::number(distance(creator.surveyWaypointList().first(), offset(kCentre, north, east)))));
    // The creator still holds the point from the call above, so this also shows that an empty
    // fence clears the old plan instead of leaving it.
    SurveyFixture::setFence({});
    creator.calcWaypointAtZeroImageCount();
    QVERIFY(creator.surveyWaypointList().isEmpty());
}

void TestSurveyFinishing::obstacleOutsideTheFenceLeavesTheFallback()
{
    SurveyFixture::setFence(SurveyFixture::rectangle(kCentre, 100, 100));
    SurveyPatternCreator creator;
    useNorthSouthLanes(creator);
    creator.setLanePointList({offset(kCentre, -49, -20), offset(kCentre, 49, -20)});
    // The triangle reaches 80 m east while the fence ends at 50 m. It stays east of the centre and
    // never touches the lane 20 m to the west, so it is the part outside the fence that triggers
    // the fallback.
    obstacles().setObstacleList({{offset(kCentre, 0, 0), offset(kCentre, 0, 80), offset(kCentre, 10, 80), offset(kCentre, 0, 0)}});
    creator.automaticPlanGeneration();
    QCOMPARE(creator.surveyWaypointList().size(), 1);
    QVERIFY(distance(creator.surveyWaypointList().first(), kCentre) < 0.05);
    QVERIFY(creator.coordTypeList().isEmpty());
    obstacles().clearObstacleData();
    // Only the obstacles have changed since the first call. The same creator now gives the lane as
    // its plan, so the fallback is not a lasting state.
    creator.automaticPlanGeneration();
    QCOMPARE(creator.surveyWaypointList().size(), 2);
    QCOMPARE(creator.coordTypeList(), (QList<int>{1, 0}));
}

void TestSurveyFinishing::greedyChainingAndSampling()
{
    SurveyPatternCreator creator;
    creator.setFenceCoordinateList(SurveyFixture::rectangle(kCentre, 100, 100));
    creator.setImageFootprint(10, 5);
    const QGeoCoordinate a = offset(kCentre, 0, -30);
    // Within the 18 m reach of 1.8 lane spacings from one point to the next: all chained.
    const QList<QGeoCoordinate> near{a, offset(a, 0, 10), offset(a, 0, 15), offset(a, 0, 25), offset(a, 0, 40)};
    creator.arrangeUnvisitedWp(near);
    QCOMPARE(creator.workingList(), near);
    QVERIFY(creator.unvisitedList().isEmpty());
    // Still 1 after the next call as well: the accepted paths belong to one call and do not pile
    // up.
    QCOMPARE(creator.acceptedPathList().size(), 1);
    // A gap beyond reach rejects every later candidate of that start and ends the chaining.
    const QList<QGeoCoordinate> gap{a, offset(a, 0, 10), offset(a, 0, 40), offset(a, 0, 45)};
    creator.arrangeUnvisitedWp(gap);
    QCOMPARE(creator.workingList(), QList<QGeoCoordinate>{a});
    // The step from the second point to the third is 30 m, over the 18 m reach. The last two
    // points stay unvisited although they are only 5 m apart.
    QCOMPARE(creator.unvisitedList(), (QList<QGeoCoordinate>{gap.at(2), gap.at(3)}));
    QCOMPARE(creator.acceptedPathList().size(), 1);
    // A leg across the fence is no link either.
    const QList<QGeoCoordinate> across{a, offset(a, 0, -25)};
    creator.arrangeUnvisitedWp(across);
    QCOMPARE(creator.unvisitedList(), QList<QGeoCoordinate>{across.at(1)});

    // plotPointsBetweenCoord appends to the lane points, so the list is emptied first to make the
    // counts below exact.
    creator.setLanePointList({});
    creator.plotPointsBetweenCoord(a, offset(a, 0, 3.5));
    // Samples fall every metre from the start: 0, 1, 2 and 3 m. The end at 3.5 m is not added, and
    // a leg of zero length adds nothing at all.
    QCOMPARE(creator.lanePointList().size(), 4);
    QVERIFY(qAbs(distance(a, creator.lanePointList().at(3)) - 3) < 0.001);
    creator.plotPointsBetweenCoord(a, a);
    QCOMPARE(creator.lanePointList().size(), 4);
}

void TestSurveyFinishing::turnDistanceOfASurvey()
{
    SurveyPatternCreator creator;
    useNorthSouthLanes(creator);
    creator.calcOuterFencePolygonSurveyPatternWaypoints(0, 1);
    // The lanes begin 0.5 m inside the south side and run 99 m, to 0.5 m inside the north side.
    const QGeoCoordinate b0 = offset(kCentre, -49.5, -30);
    const QList<QGeoCoordinate> lanes{b0, offset(b0, 99, 0), offset(b0, 99, 30), offset(b0, 0, 30), offset(b0, 0, 60),
                                      offset(b0, 99, 60)};
    creator.setSurveyWaypointList(lanes);
    creator.setCoordTypeList({1, 0, 1, 0, 1, 0});
    creator.calcTurnDistance(20);
    const QList<QGeoCoordinate> plan = creator.surveyWaypointList();
    // One run-up point 5 m behind the start; the one 10 m behind lies outside the fence.
    QCOMPARE(plan.size(), 7);
    // The run-up point goes in front with type 0, and the types of the lane points move along by
    // one place.
    QCOMPARE(creator.coordTypeList(), (QList<int>{0, 1, 0, 1, 0, 1, 0}));
    QVERIFY(distance(plan.at(0), offset(b0, -5, 0)) < 0.02);
    QVERIFY(distance(plan.at(1), b0) < 1e-6);
    // Each moved end shifts by half the distance, 20 / 2 = 10 m, so the northern ends go from 99
    // to 109 and the southern ones from 0 to -10. The plan's start keeps its place.
    QVERIFY(distance(plan.at(2), offset(b0, 109, 0)) < 0.02);
    QVERIFY(distance(plan.at(3), offset(b0, 109, 30)) < 0.02);
    QVERIFY(distance(plan.at(4), offset(b0, -10, 30)) < 0.02);
    // The last lane is lengthened at both ends too.
    QVERIFY(distance(plan.at(5), offset(b0, -10, 60)) < 0.02);
    QVERIFY(distance(plan.at(6), offset(b0, 109, 60)) < 0.02);

    // A distance of 0 moves and inserts nothing.
    creator.setSurveyWaypointList(lanes);
    creator.setCoordTypeList({1, 0, 1, 0, 1, 0});
    creator.calcTurnDistance(0);
    QCOMPARE(creator.surveyWaypointList(), lanes);
    QCOMPARE(creator.coordTypeList().size(), 6);
}

void TestSurveyFinishing::turnDistanceOfSpraying()
{
    // Plan type 2 makes calcTurnDistance shorten lanes instead of lengthening them. It then works
    // on the lane points, so input and result go through lanePointList here, not
    // surveyWaypointList.
    SettingsHandler::getInstance()->setMissionPlanType(2);
    SurveyPatternCreator creator;
    useNorthSouthLanes(creator);
    creator.calcOuterFencePolygonSurveyPatternWaypoints(0, 1);
    const QGeoCoordinate b0 = offset(kCentre, -49.5, -30);
    const QList<QGeoCoordinate> lanes{b0, offset(b0, 99, 0), offset(b0, 99, 30), offset(b0, 0, 30), offset(b0, 50, 6),
                                      offset(b0, 56, 6)};
    creator.setLanePointList(lanes);
    creator.calcTurnDistance(8);
    const QList<QGeoCoordinate> moved = creator.lanePointList();
    // No run-up point is added for spraying; the count stays as it was.
    QCOMPARE(moved.size(), 6);
    // Every lane, the first included, is pulled in by 4 m at both ends.
    QVERIFY(distance(moved.at(0), offset(b0, 4, 0)) < 0.02);
    QVERIFY(distance(moved.at(1), offset(b0, 95, 0)) < 0.02);
    QVERIFY(distance(moved.at(2), offset(b0, 95, 30)) < 0.02);
    QVERIFY(distance(moved.at(3), offset(b0, 4, 30)) < 0.02);
    // A lane shorter than the moves has its ends crossed.
    QVERIFY(distance(moved.at(5), offset(b0, 52, 6)) < 0.02);
    // The last lane is 6 m long, from 50 to 56. Moving both ends in by 4 m puts its start at 54
    // and its end at 52.
    QVERIFY(distance(moved.at(4), offset(b0, 54, 6)) < 0.02);
    // A move that would leave the fence is dropped with the rest of its leg.
    const QList<QGeoCoordinate> edge{offset(kCentre, -49.95, 0), offset(kCentre, -49.9, 0)};
    creator.setLanePointList(edge);
    creator.calcTurnDistance(8);
    // This lane is 5 cm long, next to the south side at -50. Its end would move to -53.9, outside
    // the fence. Its start would land inside, at -45.95, but stays put as well.
    QVERIFY(distance(creator.lanePointList().at(1), edge.at(1)) < 1e-6);
    QVERIFY(distance(creator.lanePointList().at(0), edge.at(0)) < 1e-6);
}

void TestSurveyFinishing::overshootAndLeadIn()
{
    SurveyPatternCreator creator;
    useNorthSouthLanes(creator);
    creator.calcOuterFencePolygonSurveyPatternWaypoints(0, 1);
    QCOMPARE(creator.getSurveyOvershootLeadIn(2), 0.0);
    // The call returns its second argument, yet leaves no trace in the four-entry list checked
    // below.
    QCOMPARE(creator.setSurveyOvershootLeadIn(7, 4), 4.0);
    const QGeoCoordinate b0 = offset(kCentre, -49.5, -30);
    const QList<QGeoCoordinate> lanes{b0, offset(b0, 99, 0), offset(b0, 99, 30), offset(b0, 0, 30)};
    creator.setSurveyWaypointList(lanes);
    creator.setCoordTypeList({1, 0, 1, 0});
    // Side 0 is the overshoot at the top. It acts on the lane flown north, whose end goes from 99
    // to 114; the lane flown south keeps both its ends.
    creator.overshootLeadIn(15, 0);
    QCOMPARE(creator.overshootLeadInList(), (QList<double>{15, 0, 0, 0}));
    QCOMPARE(creator.getSurveyOvershootLeadIn(0), 15.0);
    const QList<QGeoCoordinate> plan = creator.surveyWaypointList();
    QCOMPARE(plan.size(), 5);
    // The added point lies 15 m before the lane and has type 0. The old start moves 15 m forward
    // and keeps type 1.
    QCOMPARE(creator.coordTypeList(), (QList<int>{0, 1, 0, 1, 0}));
    QVERIFY(distance(plan.at(0), offset(b0, -15, 0)) < 0.02);
    QVERIFY(distance(plan.at(1), offset(b0, 15, 0)) < 0.02);
    QVERIFY(distance(plan.at(2), offset(b0, 114, 0)) < 0.02);
    QVERIFY(distance(plan.at(3), offset(b0, 99, 30)) < 0.02);
    QVERIFY(distance(plan.at(4), offset(b0, 0, 30)) < 0.02);

    // Lead-in at the top: the lane flown against the angle starts 10 m beyond the top side.
    creator.setSurveyWaypointList(lanes);
    creator.setCoordTypeList({1, 0, 1, 0});
    // Stored distances survive a new waypoint list, so the 15 m from above has to be set to 0
    // first. Otherwise it would still be in the list when the lead-in is applied.
    creator.overshootLeadIn(0, 0);
    creator.overshootLeadIn(10, 2);
    QCOMPARE(creator.overshootLeadInList(), (QList<double>{0, 0, 10, 0}));
    const QList<QGeoCoordinate> leadIn = creator.surveyWaypointList();
    // A lead-in at the top moves an existing lane start, from 99 to 109, and adds no point. The
    // first lane, flown north, keeps its start.
    QCOMPARE(leadIn.size(), 4);
    QVERIFY(distance(leadIn.at(2), offset(b0, 109, 30)) < 0.02);
    QVERIFY(distance(leadIn.at(0), b0) < 1e-6);

    creator.overshootLeadInClear();
    QCOMPARE(creator.getSurveyOvershootLeadIn(2), 0.0);
    // Fewer than two points: nothing is stored.
    creator.setSurveyWaypointList({b0});
    creator.overshootLeadIn(9, 1);
    QCOMPARE(creator.getSurveyOvershootLeadIn(1), 0.0);
}

QTEST_MAIN(TestSurveyFinishing)
#include "tst_surveyfinishing.moc"
