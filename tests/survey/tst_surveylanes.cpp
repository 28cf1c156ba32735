// Outer square, lanes across it, the entry-corner reordering, the cross-grid pass and the drawing
// of the generated squares and pattern.

#include "app/mainwindowglobalcontext.h"
#include "app/settingshandler.h"
#include "survey/crossgridsurvey.h"
#include "survey/surveypatterncontroller.h"
#include "survey/surveypatterncreator.h"
#include "surveyfixture.h"

#include <QtTest>

using SurveyFixture::distance;
using SurveyFixture::offset;

namespace {
// Midpoint of the test field, and the origin from which the bearings and metre offsets below are
// measured.
const QGeoCoordinate kCentre(12.97, 77.59);

// Returns a reference, so drawing calls and later reads of the record lists act on the one
// controller held by the global context.
PathController &paths()
{
    return MainWindowGlobalContext::getInstance()->m_pathController;
}

MissionHelper *geo()
{
    return MissionHelper::getInstance();
}

// The first steps of a generation: centroid, outer square, its records, fence copy, lanes.
void generateLanes(int angle, double spacing, int startPt = 1)
{
    // The steps hand results to one another through the shared singletons, not through return
    // values, so their order matters. The centroid comes first because the square is placed around
    // it, and the square must exist before its records are drawn and lanes are laid across it.
    // Tests read the outcome back from the creator and the path controller.
    SurveyPatternController::getInstance()->calcCentroidOfSurveyPolygon();
    SurveyPatternCreator *creator = SurveyPatternCreator::getInstance();
    // The spacing reaches the lane step only through this stored footprint, since the lane call
    // itself takes just the angle and the entry corner.
    creator->setImageFootprint(spacing, 20);
    creator->calcOuterFencePolygonWaypoints(angle, 0);
    paths().drawOuterFenceRectangle();
    creator->calcFencePolygonAreaWithTurnaroundDist(0, 0);
    creator->calcOuterFencePolygonSurveyPatternWaypoints(angle, startPt);
}

// East and north offsets of a point from the centre, in metres (good to centimetres here).
QPointF metres(const QGeoCoordinate &p)
{
    // 111194.9266 m is one degree of arc on a sphere of radius 6371 km. A degree of longitude
    // shrinks with the cosine of the latitude, here about 0.9745, giving roughly 108.4 km. The
    // flat approximation holds because the field is only 100 m wide.
    const double north = (p.latitude() - kCentre.latitude()) * 111194.9266;
    const double east = (p.longitude() - kCentre.longitude()) * 111194.9266 * std::cos(kCentre.latitude() * M_PI / 180);
    return QPointF(east, north);
}

QList<QGeoCoordinate> points(int n)
{
    QList<QGeoCoordinate> list;
    // The points differ only in latitude, 0.001 degrees apart, so a comparison by value also
    // identifies the position a point had in the original list.
    for (int i = 0; i < n; ++i)
        list.append(QGeoCoordinate(10 + i * 0.001, 20));
    return list;
}
} // namespace

// The objects under test are mostly singletons that outlive a test function, so results can carry
// over from one function to the next. Qt Test pairs a slot with the slot of the same name ending
// in _data and runs it once for each row of that table.
class TestSurveyLanes : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void outerSquare();
    void lanesAcrossASquareField_data();
    void lanesAcrossASquareField();
    void noSpacingLaysNoLanes_data();
    void noSpacingLaysNoLanes();
    void oneVertexKeepsThePreviousSquare();
    void reordering_data();
    void reordering();
    void entryCornerOfAGeneratedField_data();
    void entryCornerOfAGeneratedField();
    void crossGridOverTheSameField();
    void crossGridSwitchedOff_data();
    void crossGridSwitchedOff();
    void drawnPattern();
};

// Qt Test calls this before every test function and again before each data row, so the rows start
// from the same settings and the same 100 m by 100 m field.
void TestSurveyLanes::init()
{
    SettingsHandler::getInstance()->setMissionPlanType(1);
    // Needed because the cross-grid tests leave the flag at 1 or 2. With a leftover 1, a
    // generation would append a second set of lanes and the counts of 8 and 20 would no longer
    // hold.
    CrossGridSurvey::getInstance()->setCrossGridSurveyFlag(0);
    MainWindowGlobalContext::getInstance()->m_obstaclePolygon.clearObstacleData();
    MainWindowGlobalContext::getInstance()->m_obstaclePolygon.clearPolygonData();
    SurveyFixture::setFence(SurveyFixture::rectangle(kCentre, 100, 100));
}

void TestSurveyLanes::outerSquare()
{
    generateLanes(0, 30);
    const QList<QGeoCoordinate> square = SurveyPatternCreator::getInstance()->outerFenceList();
    QCOMPARE(square.size(), 5);
    QCOMPARE(square.last(), square.first());
    const int bearings[] = {45, 135, 225, 315};
    // The vertices run clockwise from the north-east. The field's corners are 70.71 m from the
    // centre, which is also half the side of this square, since 100 m times the cosine of 45
    // degrees is 70.71 m. A lane at any angle therefore spans the field from corner to corner.
    for (int i = 0; i < 4; ++i) {
        QVERIFY(qAbs(distance(kCentre, square.at(i)) - 100) < 0.05);
        QVERIFY(qAbs(geo()->calcHeadingBetweenTwoGeocoordinates(kCentre, square.at(i)) - bearings[i]) < 0.01);
    }
    // Vertices 2 and 3 are the south-west and north-west ones, so this is the left side, from
    // which the lane positions are counted. Its length is 100 m times the square root of two.
    QVERIFY(qAbs(distance(square.at(2), square.at(3)) - 141.42) < 0.05);
    const QList<GeofenceData> records = paths().outerFenceRectangleList();
    // The closing vertex gets a record of its own with the running index 4 rather than the index
    // of vertex 0, which it repeats.
    QCOMPARE(records.size(), 5);
    QCOMPARE(records.at(4).getIndex(), QStringLiteral("4"));
    // Fifteen decimals keep the text form close to the computed double, so the records do not
    // shift the square.
    QCOMPARE(records.at(1).getLatitude(), QString::number(square.at(1).latitude(), 'f', 15));
    QVERIFY(records.at(0).getAltitude().isEmpty() && records.at(0).getSpeed().isEmpty());
    // The fence copy holds the vertices and vertex 0 again in six decimals.
    const QList<GeofenceData> fenceRows = SurveyPatternCreator::getInstance()->fenceRowList();
    QCOMPARE(fenceRows.size(), 5);
    QCOMPARE(fenceRows.last().getLatitude(), QString::number(fenceRows.first().getLatitude().toDouble(), 'f', 6));
    // The coordinate list stays open with four vertices, while the row list above repeats the
    // first one. Code that walks the sides has to know which of the two it holds.
    QCOMPARE(SurveyPatternCreator::getInstance()->fenceCoordinateList().size(), 4);
}

// The crossings column counts points, two for each lane that meets the field.
void TestSurveyLanes::lanesAcrossASquareField_data()
{
    QTest::addColumn<int>("angle");
    QTest::addColumn<double>("spacing");
    QTest::addColumn<int>("crossings");
    // Lanes 30, 60, 90, 120 and 150 m from the square's left side (-70.7 m): four meet the field.
    QTest::newRow("angle 0, 30 m") << 0 << 30.0 << 8;
    QTest::newRow("angle 90, 30 m") << 90 << 30.0 << 8;
    // With 10 m the first two lanes, at -60.7 m and -50.7 m, miss the field, whose edge is at -50
    // m. The lanes from -40.7 m to 49.3 m cross it, which makes ten lanes and twenty points.
    QTest::newRow("angle 0, 10 m") << 0 << 10.0 << 20;
    // Every second lane runs against the lane angle; the square is the same.
    QTest::newRow("angle 180, 30 m") << 180 << 30.0 << 8;
}

void TestSurveyLanes::lanesAcrossASquareField()
{
    QFETCH(int, angle);
    QFETCH(double, spacing);
    QFETCH(int, crossings);
    generateLanes(angle, spacing, SurveyPatternCreator::BOTTOM_LEFT);
    SurveyPatternCreator *creator = SurveyPatternCreator::getInstance();
    const QList<QGeoCoordinate> lanes = creator->lanePointList();
    QCOMPARE(lanes.size(), crossings);
    QCOMPARE(creator->getInsidePolygonListCount(), crossings);
    QCOMPARE(creator->getEntryPoint(), int(SurveyPatternCreator::BOTTOM_LEFT));
    // A bearing just short of north may come back as 359.999 instead of -0.001. The second
    // comparison accepts that for angle 0.
    QVERIFY(qAbs(creator->laneBearing() - angle) < 0.01 || qAbs(creator->laneBearing() - angle - 360) < 0.01);
    // Unit vectors along the lane angle and toward the right side of the square.
    const double a = angle * M_PI / 180;
    // The vectors are given as east and north parts. For angle 0, along is (0, 1) and right is (1,
    // 0); for angle 90, along points east and right points south. Projecting on them lets the same
    // checks serve every row.
    const QPointF along(std::sin(a), std::cos(a));
    const QPointF right(std::cos(a), -std::sin(a));
    const double leftSide = -70.7107;
    // Points 2k and 2k + 1 are the two ends of one lane, which holds because this field is convex
    // and a lane crosses its outline exactly twice.
    for (int k = 0; k < crossings / 2; ++k) {
        const QPointF start = metres(lanes.at(2 * k));
        const QPointF end = metres(lanes.at(2 * k + 1));
        const double across = QPointF::dotProduct(start, right);
        // Lane k lies (k + 1) spacings in from the left side; lanes beyond the field's left edge
        // meet nothing, so the first lane that crosses is found from the left side.
        const double laneIndex = (across - leftSide) / spacing - 1;
        // With 30 m spacing the first crossing lane lies at -40.7 m, so the index is 30 / 30 - 1 =
        // 0. With 10 m the same position gives 30 / 10 - 1 = 2, because lanes 0 and 1 missed the
        // field. A value that is not whole would mean a lane off the spacing grid.
        QVERIFY2(qAbs(laneIndex - qRound(laneIndex)) < 0.01, qPrintable(QString::number(laneIndex)));
        // Both ends have the same offset across, so the lane runs parallel to the lane angle.
        QVERIFY(qAbs(QPointF::dotProduct(end, right) - across) < 0.01);
        // Serpentine: odd lanes against the angle; the ends lie 0.5 m inside the fence sides.
        const double from = QPointF::dotProduct(start, along);
        const double to = QPointF::dotProduct(end, along);
        // The direction follows the lane's index from the side of the square, not its place among
        // the lanes that meet the field. Lanes that meet nothing still count in the alternation.
        const bool againstAngle = qRound(laneIndex) % 2 == 1;
        QCOMPARE(from > to, againstAngle);
        // The field reaches 50 m from the centre along either axis, so an inset of 0.5 m leaves
        // 49.5 m at both ends, whichever way the lane is flown.
        QVERIFY2(qAbs(qAbs(from) - 49.5) < 0.02 && qAbs(qAbs(to) - 49.5) < 0.02,
                 qPrintable(QString::number(from) + " " + QString::number(to)));
    }
}

void TestSurveyLanes::noSpacingLaysNoLanes_data()
{
    QTest::addColumn<double>("spacing");
    QTest::newRow("zero") << 0.0;
    QTest::newRow("negative") << -10.0;
    // NaN compares false with every number, so a plain test for spacing of zero or less would not
    // catch it. It therefore has a row of its own beside the negative one.
    QTest::newRow("not a number") << qQNaN();
    QTest::newRow("infinite") << qInf();
}

void TestSurveyLanes::noSpacingLaysNoLanes()
{
    QFETCH(double, spacing);
    generateLanes(0, spacing);
    // Lanes generated by an earlier function must not survive in the shared creator: an unusable
    // spacing has to give an empty list, not the previous one. The outer square does not depend on
    // the spacing and is still built.
    QVERIFY(SurveyPatternCreator::getInstance()->lanePointList().isEmpty());
    QCOMPARE(SurveyPatternCreator::getInstance()->outerFenceList().size(), 5);
}

void TestSurveyLanes::oneVertexKeepsThePreviousSquare()
{
    generateLanes(0, 30);
    const QList<QGeoCoordinate> square = SurveyPatternCreator::getInstance()->outerFenceList();
    SurveyFixture::setFence({kCentre});
    // The angle differs from the 0 used before, so a square computed afresh would have other
    // vertices and the comparison below would notice it. The fence copy also keeps its five rows
    // from the larger field.
    SurveyPatternCreator::getInstance()->calcOuterFencePolygonWaypoints(45, 0);
    QCOMPARE(SurveyPatternCreator::getInstance()->outerFenceList(), square);
    QCOMPARE(SurveyPatternCreator::getInstance()->fenceRowList().size(), 5);
}

void TestSurveyLanes::reordering_data()
{
    QTest::addColumn<int>("entry");
    QTest::addColumn<int>("requested");
    // Entry i of the order column is the index in the input list of the point expected at place i
    // of the result.
    QTest::addColumn<QList<int>>("order");
    QTest::addColumn<int>("entryAfter");
    QTest::newRow("top left as it is") << 0 << 0 << QList<int>{0, 1, 2, 3, 4, 5} << 0;
    // Changing between top and bottom on the same side flips each lane but keeps the lanes in
    // sequence, so 0, 1 becomes 1, 0 and 2, 3 becomes 3, 2.
    QTest::newRow("top left to bottom left") << 0 << 1 << QList<int>{1, 0, 3, 2, 5, 4} << 1;
    QTest::newRow("bottom left to top left") << 1 << 0 << QList<int>{1, 0, 3, 2, 5, 4} << 0;
    QTest::newRow("bottom left as it is") << 1 << 1 << QList<int>{0, 1, 2, 3, 4, 5} << 1;
    // A corner number outside the known ones leaves both the list and the stored entry point as
    // they were.
    QTest::newRow("unknown corner") << 1 << 7 << QList<int>{0, 1, 2, 3, 4, 5} << 1;
    QTest::newRow("negative corner") << 0 << -1 << QList<int>{0, 1, 2, 3, 4, 5} << 0;
}

void TestSurveyLanes::reordering()
{
    QFETCH(int, entry);
    QFETCH(int, requested);
    QFETCH(QList<int>, order);
    QFETCH(int, entryAfter);
    // A local creator is used instead of the shared instance, so the starting corner of the row is
    // set explicitly.
    SurveyPatternCreator creator;
    creator.setEntryPointFromString(entry ? QStringLiteral("BOTTOM_LEFT") : QStringLiteral("TOP_LEFT"));
    const QList<QGeoCoordinate> lanes = points(6);
    const QList<QGeoCoordinate> result = creator.reorderLanesForEntryPoint(lanes, requested);
    QCOMPARE(result.size(), order.size());
    for (int i = 0; i < order.size(); ++i)
        QCOMPARE(result.at(i), lanes.at(order.at(i)));
    // The stored corner has to follow the list. If it kept the old value after a swap, a repeated
    // request would flip the lanes back.
    QCOMPARE(creator.getEntryPoint(), entryAfter);

    // With an odd count the last point has no partner and keeps its place. The checks from here on
    // use fixed input and do not depend on the row.
    QCOMPARE(SurveyPatternCreator::swapLanePairs(points(5)),
             (QList<QGeoCoordinate>{points(5)[1], points(5)[0], points(5)[3], points(5)[2], points(5)[4]}));
    QCOMPARE(SurveyPatternCreator::swapLanePairs(points(1)), points(1));
    QVERIFY(SurveyPatternCreator::swapLanePairs({}).isEmpty());
    QCOMPARE(SurveyPatternCreator::reverseCoordinateList(points(3)),
             (QList<QGeoCoordinate>{points(3)[2], points(3)[1], points(3)[0]}));
    // A lane over a notch (four points) is reversed whole, its pieces kept in order.
    const QList<QGeoCoordinate> six = points(6);
    // The runs 2 and 4 split the list into 0, 1 and 2, 3, 4, 5. Reversing each run gives 1, 0 and
    // 5, 4, 3, 2. Swapping pairs would give 3, 2, 5, 4 for the second lane, which flies each piece
    // backward but visits the pieces in the wrong order.
    QCOMPARE(SurveyPatternCreator::reverseEachLane(six, {2, 4}),
             (QList<QGeoCoordinate>{six[1], six[0], six[5], six[4], six[3], six[2]}));
    // Runs that do not add up to the list: pairs, as without them.
    QCOMPARE(SurveyPatternCreator::reverseEachLane(six, {2, 2}), SurveyPatternCreator::swapLanePairs(six));
}

void TestSurveyLanes::entryCornerOfAGeneratedField_data()
{
    QTest::addColumn<int>("corner");
    QTest::addColumn<double>("north"); // sign of the first point's offset along the lane angle
    QTest::addColumn<double>("east");  // sign of its offset toward the right side
    QTest::newRow("top left") << 0 << 1.0 << -1.0;
    QTest::newRow("bottom left") << 1 << -1.0 << -1.0;
    QTest::newRow("top right") << 2 << 1.0 << 1.0;
    QTest::newRow("bottom right") << 3 << -1.0 << 1.0;
}

void TestSurveyLanes::entryCornerOfAGeneratedField()
{
    QFETCH(int, corner);
    QFETCH(double, north);
    QFETCH(double, east);
    generateLanes(0, 30, corner);
    SurveyPatternCreator *creator = SurveyPatternCreator::getInstance();
    const QList<QGeoCoordinate> lanes = creator->lanePointList();
    QCOMPARE(lanes.size(), 8);
    QCOMPARE(creator->getEntryPoint(), corner);
    const QPointF first = metres(lanes.first());
    // The lanes lie at -40.7, -10.7, 19.3 and 49.3 m east, with ends 49.5 m north or south.
    // Multiplying by the expected sign turns the four corners into one check that the first point
    // is well out on the requested side.
    QVERIFY2(first.y() * north > 40 && first.x() * east > 10,
             qPrintable(QString::number(first.x()) + "," + QString::number(first.y())));
    // The list still flies lane by lane: the second point ends the first lane.
    QVERIFY(qAbs(metres(lanes.at(1)).x() - first.x()) < 0.01);
    // The two ends mirror each other about the centre, so their north offsets cancel. A list
    // reversed in the wrong way would pair ends of different lanes.
    QVERIFY(qAbs(metres(lanes.at(1)).y() + first.y()) < 0.05);
}

void TestSurveyLanes::crossGridOverTheSameField()
{
    CrossGridSurvey *crossGrid = CrossGridSurvey::getInstance();
    crossGrid->setCrossGridSurveyFlag(1);
    QCOMPARE(crossGrid->getCrossGridSurveyFlag(), 1);
    generateLanes(0, 30);
    const QList<QGeoCoordinate> square = crossGrid->crossGridOuterFenceList();
    QCOMPARE(square.size(), 5);
    // The square has the same outline as the first one but starts one vertex later, because the
    // cross pass works at the lane angle plus 90 degrees.
    const int bearings[] = {135, 225, 315, 45};
    for (int i = 0; i < 4; ++i)
        QVERIFY(qAbs(geo()->calcHeadingBetweenTwoGeocoordinates(kCentre, square.at(i)) - bearings[i]) < 0.01);
    QCOMPARE(paths().crossGridRectangleList().size(), 5);
    QCOMPARE(paths().crossGridRectangleList().at(3).getIndex(), QStringLiteral("3"));

    const QList<QGeoCoordinate> lanes = SurveyPatternCreator::getInstance()->lanePointList();
    QCOMPARE(lanes.size(), 16);
    // The first eight are the north-south lanes; then east-west lanes follow, the first along 90,
    // starting one spacing south of the square's northern side.
    for (int i = 8; i < 16; i += 2) {
        // The second pass is appended to the first, so its lanes start at index 8. They lie at
        // about 40.7, 10.7, -19.3 and -49.3 m north, again four that meet the field.
        const QPointF from = metres(lanes.at(i));
        const QPointF to = metres(lanes.at(i + 1));
        QVERIFY(qAbs(from.y() - to.y()) < 0.01);
        QVERIFY(qAbs(qAbs(from.x()) - 49.5) < 0.02);
        // The alternation starts anew with the second pass: i = 8 gives 0 and flies east, i = 10
        // gives 1 and flies west.
        QCOMPARE(from.x() < to.x(), (i / 2 - 4) % 2 == 0);
    }
    QVERIFY(qAbs(metres(lanes.at(8)).y() - (70.7107 - 30)) < 0.05);
    QCOMPARE(SurveyPatternCreator::getInstance()->getInsidePolygonListCount(), 16);

    // The turnaround fence is pushed out from the centroid.
    QCOMPARE(crossGrid->calcCorssGridPolygonAreaWithTurnaroundDist(10), 0.0);
    const QList<QGeoCoordinate> pushed = crossGrid->crossGridTurnaroundFenceList();
    QCOMPARE(pushed.size(), 4);
    // A fence corner is 70.71 m from the centre, so a 10 m turnaround distance puts it at 80.71 m.
    // The pushed list holds the four vertices without a closing one.
    QVERIFY(qAbs(distance(kCentre, pushed.at(0)) - 70.71 - 10) < 0.05);
}

void TestSurveyLanes::crossGridSwitchedOff_data()
{
    QTest::addColumn<int>("flag");
    QTest::newRow("off") << 0;
    QTest::newRow("two is not on") << 2;
}

void TestSurveyLanes::crossGridSwitchedOff()
{
    QFETCH(int, flag);
    CrossGridSurvey *crossGrid = CrossGridSurvey::getInstance();
    crossGrid->setCrossGridSurveyFlag(1);
    // Generating once with the flag on gives the cross-grid square a known content to compare with
    // later.
    generateLanes(0, 30);
    const QList<QGeoCoordinate> square = crossGrid->crossGridOuterFenceList();
    crossGrid->setCrossGridSurveyFlag(flag);
    // At 45 degrees a recomputed cross square would differ from the stored one. The stored square
    // survives, but its drawn records are gone, so the two lists do not always agree.
    generateLanes(45, 30);
    QCOMPARE(crossGrid->crossGridOuterFenceList(), square);
    QVERIFY(paths().crossGridRectangleList().isEmpty());
    const QList<QGeoCoordinate> lanes = SurveyPatternCreator::getInstance()->lanePointList();
    // Called directly while switched off, the cross pass returns 1.0 and appends no lanes to those
    // already laid.
    QCOMPARE(crossGrid->calcOuterFencePolygonCrossGridWaypoints(45), 1.0);
    QCOMPARE(SurveyPatternCreator::getInstance()->lanePointList(), lanes);
}

void TestSurveyLanes::drawnPattern()
{
    MainWindowGlobalContext *context = MainWindowGlobalContext::getInstance();
    SettingsHandler::getInstance()->setFlightAltitude(40);
    QList<QGeoCoordinate> pattern;
    // The condition gives -40, 40, 40, -40 for i = 0 to 3 and then repeats, so the points zigzag
    // north and south while each moves 2 m further east.
    for (int i = 0; i < 40; ++i)
        pattern.append(offset(kCentre, (i / 2) % 2 == (i % 2) ? -40 : 40, i * 2.0));
    SurveyPatternCreator::getInstance()->setSurveyWaypointList(pattern);
    paths().drawSurveyPatternWaypoints();
    QCOMPARE(paths().geoPath().path().size(), 40);
    // Forty points are joined by thirty-nine legs, and each leg has one direction entry.
    QCOMPARE(context->m_missionDirection.rowCount(), 39);
    // The drawn path holds the whole pattern, but the plan list receives just its first and last
    // point.
    QCOMPARE(PlanLists::shared().listModel.rowCount(), 2);
    const QList<WaypointData> rows = PlanLists::shared().listModel.rows();
    QCOMPARE(rows.first().getLatitude().toDouble(), pattern.first().latitude());
    QCOMPARE(rows.last().getLongitude().toDouble(), pattern.last().longitude());

    SurveyPatternCreator::getInstance()->setSurveyWaypointList(pattern.mid(0, 1));
    paths().drawSurveyPatternWaypoints();
    // When first and last are the same point, it is listed once and not twice.
    QCOMPARE(PlanLists::shared().listModel.rowCount(), 1);
    QCOMPARE(paths().geoPath().path().size(), 1);
}

// Provides main() and runs the private slots. The moc include below is needed because the Q_OBJECT
// class is defined in a source file, not in a header.
QTEST_MAIN(TestSurveyLanes)
#include "tst_surveylanes.moc"
