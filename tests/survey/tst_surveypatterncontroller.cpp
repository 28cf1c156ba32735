// Survey driver's own shapes: centroid and 20 m offset polygon of the fence, mid-point handles,
// the spraying heading lock and the line optimisation check.

#include "app/mainwindowglobalcontext.h"
#include "app/settingshandler.h"
#include "setup/sprayingconfiguration.h"
#include "survey/surveypatterncontroller.h"
#include "survey/surveypatterncreator.h"
#include "surveyfixture.h"

#include <QtTest>

using SurveyFixture::distance;
using SurveyFixture::offset;

// The controller, creator and settings are shared singletons, so a function that depends on a plan
// type, fence or waypoint list sets it itself before it calls the code under test.
class TestSurveyPatternController : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void centroidOfASmallField_data();
    void centroidOfASmallField();
    void noCentroidWithoutAField_data();
    void noCentroidWithoutAField();
    void offsetOfARectangle();
    void offsetOfAnLShapedField();
    void corridorOffset();
    void midpointHandles();
    void headingLock();
    void optimiseSprayingLines_data();
    void optimiseSprayingLines();
    void compareByPrecision();
};

// Runs before every function and every data row. Several functions switch to another plan type,
// and this puts it back to 1, a type for which a centroid is computed.
void TestSurveyPatternController::init()
{
    SettingsHandler::getInstance()->setMissionPlanType(1);
    SurveyPatternController::getInstance()->clearSurveyPatternList();
}

void TestSurveyPatternController::centroidOfASmallField_data()
{
    QTest::addColumn<QGeoCoordinate>("centre");
    QTest::addColumn<bool>("clockwise");
    QTest::newRow("Bengaluru") << QGeoCoordinate(12.97, 77.59) << false;
    QTest::newRow("Bengaluru, clockwise") << QGeoCoordinate(12.97, 77.59) << true;
    // Ten metres is only about 0.00009 degrees, while the longitude here is near 170. Multiplying
    // such large values and subtracting the products loses the digits that describe the field, so
    // this row shows whether the centroid survives that.
    QTest::newRow("far from the origin") << QGeoCoordinate(-45.123456, 169.987654) << false;
    // At this latitude a degree of longitude is only about a fifth as long as a degree of
    // latitude, so an error in scaling the two axes would show.
    QTest::newRow("near the pole") << QGeoCoordinate(78.2, 15.6) << true;
}

void TestSurveyPatternController::centroidOfASmallField()
{
    QFETCH(QGeoCoordinate, centre);
    QFETCH(bool, clockwise);
    // A 10 m field with an irregular fifth vertex: its centroid is not a vertex mean.
    QList<QGeoCoordinate> field{offset(centre, -5, -5), offset(centre, 5, -5), offset(centre, 5, 5),
                                offset(centre, -5, 5)};
    // Reversing the vertices flips the winding and with it the sign of a signed area. The centroid
    // must come out the same either way.
    if (clockwise)
        std::reverse(field.begin(), field.end());
    SurveyFixture::setFence(field);
    SurveyPatternController *controller = SurveyPatternController::getInstance();
    const QGeoCoordinate c = controller->calcCentroidOfSurveyPolygon();
    QVERIFY2(distance(c, centre) < 0.1, qPrintable(QString::number(distance(c, centre), 'f', 4)));
    // The result is both returned and stored, and the later steps read the stored one.
    QCOMPARE(controller->getCentroidOfSurveyPolygon(), c);
    // Four vertices plus the first again. The closing point saves code that walks the sides from
    // handling the last one separately.
    QCOMPARE(controller->closedFenceList().size(), 5);
    QCOMPARE(controller->closedFenceList().last(), controller->closedFenceList().first());
}

void TestSurveyPatternController::noCentroidWithoutAField_data()
{
    QTest::addColumn<int>("planType");
    QTest::addColumn<int>("vertices");
    // The first two rows have a full fence and fail on the plan type, while the last two have a
    // suitable plan type but fewer than the three vertices an area needs.
    QTest::newRow("waypoint plan") << 0 << 4;
    QTest::newRow("circular plan") << 6 << 4;
    QTest::newRow("two vertices") << 1 << 2;
    QTest::newRow("no vertex") << 2 << 0;
}

void TestSurveyPatternController::noCentroidWithoutAField()
{
    QFETCH(int, planType);
    QFETCH(int, vertices);
    const QGeoCoordinate centre(12.97, 77.59);
    // The fence is cut to the number of vertices in the row, so 4 keeps the whole rectangle and 0
    // leaves it empty.
    SurveyFixture::setFence(SurveyFixture::rectangle(centre, 100, 100).mid(0, vertices));
    SettingsHandler::getInstance()->setMissionPlanType(planType);
    SurveyPatternController *controller = SurveyPatternController::getInstance();
    // Zero latitude and longitude stand for no centroid. QGeoCoordinate regards that pair as
    // valid, so a caller cannot detect the case with isValid() and has to compare with it.
    QCOMPARE(controller->calcCentroidOfSurveyPolygon(), QGeoCoordinate(0, 0));
    QCOMPARE(controller->getCentroidOfSurveyPolygon(), QGeoCoordinate(0, 0));
}

void TestSurveyPatternController::offsetOfARectangle()
{
    const QGeoCoordinate centre(12.97, 77.59);
    const QList<QGeoCoordinate> field = SurveyFixture::rectangle(centre, 100, 100);
    // The creator holds the same field that is passed to the controller, so both work on one
    // outline.
    SurveyPatternCreator::getInstance()->setFenceCoordinateList(field);
    SurveyPatternController *controller = SurveyPatternController::getInstance();
    controller->GetPolygonWithOffset(field);
    const QList<QGeoCoordinate> ring = controller->offsetPolygonList();
    // The ring has the four moved corners in the order of the field and then the first again.
    QCOMPARE(ring.size(), 5);
    QCOMPARE(ring.last(), ring.first());
    for (int i = 0; i < 4; ++i) {
        // Each corner moves 20 m outward along the diagonal.
        QVERIFY(qAbs(distance(ring.at(i), field.at(i)) - 20) < 0.01);
        // The first check fixes how far a corner moves and this one the direction. A corner moved
        // 20 m inward would pass the first but end up nearer to the centre.
        QVERIFY(qAbs(distance(ring.at(i), centre) - distance(field.at(i), centre) - 20) < 0.05);
    }
    // So the sides lie about 14.1 m outside the fence sides.
    QVERIFY(qAbs(distance(ring.at(0), ring.at(1)) - (100 + 2 * 14.142)) < 0.1);
    // Two vertices enclose nothing. The ring from the call above must be emptied, not kept.
    controller->GetPolygonWithOffset(field.mid(0, 2));
    QVERIFY(controller->offsetPolygonList().isEmpty());
}

void TestSurveyPatternController::offsetOfAnLShapedField()
{
    const QGeoCoordinate o(12.97, 77.59);
    // L: 100 m x 100 m with the north-east 50 m x 50 m quarter cut away; vertex 3 is reflex.
    const QList<QGeoCoordinate> field{o, offset(o, 100, 0), offset(o, 100, 50), offset(o, 50, 50), offset(o, 50, 100),
                                      offset(o, 0, 100)};
    // The inside test used further down takes only a point, so the polygon it tests against has to
    // be stored in the creator first.
    SurveyPatternCreator::getInstance()->setFenceCoordinateList(field);
    SurveyPatternController *controller = SurveyPatternController::getInstance();
    controller->GetPolygonWithOffset(field);
    const QList<QGeoCoordinate> ring = controller->offsetPolygonList();
    QCOMPARE(ring.size(), 7);
    // Vertex 3 is at 50 m north and 50 m east, and the midpoint of its neighbours is at 75, 75.
    // Moving 20 m that way leads to about 64.1, 64.1, which is outside the L. At a convex corner
    // the same midpoint lies on the inner side, so those corners have to move away from it.
    const QGeoCoordinate reflex = ring.at(3);
    // Pushed 20 m toward the midpoint of its neighbours, into the cut-away quarter.
    QVERIFY(qAbs(distance(reflex, field.at(3)) - 20) < 0.01);
    QVERIFY(!SurveyPatternCreator::getInstance()->checkWaypointsPresentInPolygon(reflex));
    // The distance to 75, 75 drops from 35.4 m to about 15.4 m, which confirms the direction as
    // well as the length of the move.
    QVERIFY(distance(reflex, offset(o, 75, 75)) < distance(field.at(3), offset(o, 75, 75)));
    // The five convex corners must also end up outside the field. Index 6 is left out because it
    // repeats index 0.
    for (int i : {0, 1, 2, 4, 5})
        QVERIFY(!SurveyPatternCreator::getInstance()->checkWaypointsPresentInPolygon(ring.at(i)));
}

void TestSurveyPatternController::corridorOffset()
{
    const QGeoCoordinate centre(12.97, 77.59);
    // The plan type is set before the centroid is computed, because that step gives no centroid
    // for some types.
    SettingsHandler::getInstance()->setMissionPlanType(5);
    const QList<QGeoCoordinate> field = SurveyFixture::rectangle(centre, 100, 100);
    SurveyFixture::setFence(field);
    SurveyPatternController *controller = SurveyPatternController::getInstance();
    // The corridor call takes only the polygon, so the centroid it moves the points away from must
    // already be stored by this step.
    const QGeoCoordinate c = controller->calcCentroidOfSurveyPolygon();
    controller->GetCorridorPolygonWithOffset(field);
    const QList<QGeoCoordinate> ring = controller->offsetPolygonList();
    QCOMPARE(ring.size(), 5);
    QCOMPARE(ring.last(), ring.first());
    // Without corridor turns every point moves half the 30 m width away from the centroid.
    for (int i = 0; i < 4; ++i)
        QVERIFY(qAbs(distance(c, ring.at(i)) - distance(c, field.at(i)) - 15) < 0.01);
    // An empty polygon clears the ring of the previous call.
    controller->GetCorridorPolygonWithOffset({});
    QVERIFY(controller->offsetPolygonList().isEmpty());
}

void TestSurveyPatternController::midpointHandles()
{
    // Taken by reference, so the checks see what the controller writes into the context after each
    // call.
    SurveyMultipointPolygon &handles = MainWindowGlobalContext::getInstance()->m_surveyPolygon;
    SurveyPatternController *controller = SurveyPatternController::getInstance();
    const QGeoCoordinate centre(12.97, 77.59);
    const QList<QGeoCoordinate> field = SurveyFixture::rectangle(centre, 100, 100);
    SurveyFixture::setFence(field);
    controller->calcMidpointsOfSurveyPolylines();
    // Four vertices give four handles, because the side from the last vertex back to the first has
    // one too.
    QCOMPARE(handles.getSurveyListCount(), 4);
    // Handle i lies between vertices i and i + 1. Handle 0 is on the west side, and handle 3
    // belongs to the closing side in the south.
    const QGeoCoordinate west(handles.getSurveyMidLatitudeFromList(0), handles.getSurveyMidLongitudeFromList(0));
    QVERIFY(distance(west, offset(centre, 0, -50)) < 0.01);
    const QGeoCoordinate closing(handles.getSurveyMidLatitudeFromList(3), handles.getSurveyMidLongitudeFromList(3));
    QVERIFY(distance(closing, offset(centre, -50, 0)) < 0.01);

    SurveyFixture::setFence(field.mid(0, 1));
    controller->calcMidpointsOfSurveyPolylines();
    // With a single vertex the closing side runs from the point to itself, so its midpoint is that
    // vertex. The count falls from 4 to 1, which shows that the handles are replaced and not added
    // to.
    QCOMPARE(handles.getSurveyListCount(), 1);
    QVERIFY(distance(QGeoCoordinate(handles.getSurveyMidLatitudeFromList(0), handles.getSurveyMidLongitudeFromList(0)),
                     field.first()) < 1e-6);
    SurveyFixture::setFence({});
    controller->calcMidpointsOfSurveyPolylines();
    // Without a fence the list still holds one entry, at zero latitude and longitude, so a count
    // of 1 does not prove that there is a vertex.
    QCOMPARE(handles.getSurveyListCount(), 1);
    QCOMPARE(handles.getSurveyMidLatitudeFromList(0), 0.0);
    QCOMPARE(handles.getSurveyMidLongitudeFromList(0), 0.0);
}

void TestSurveyPatternController::headingLock()
{
    SurveyPatternController *controller = SurveyPatternController::getInstance();
    controller->setSprayingHeadingStatus(true);
    controller->setSprayingHeading(135);
    // Clearing the pattern must leave the lock and its heading alone, so that a new pattern can be
    // generated with the heading that was locked.
    controller->clearSurveyPatternList();
    QVERIFY(controller->getSprayingHeadingStatus());
    QCOMPARE(controller->getSprayingHeading(), 135);
    controller->setSprayingHeadingStatus(false);
    QVERIFY(!controller->getSprayingHeadingStatus());
}

void TestSurveyPatternController::optimiseSprayingLines_data()
{
    QTest::addColumn<int>("planType");
    QTest::addColumn<bool>("optimised");
    QTest::addColumn<double>("spacing");
    QTest::addColumn<double>("firstLeg");
    QTest::addColumn<bool>("status");
    // The first leg may differ from the spacing by up to 2 m either way. With 5 m, legs from 3 m
    // to 7 m are accepted, so 6.9 and 3.0 pass while 7.1 and 2.9 do not.
    QTest::newRow("6.9 m at 5 m") << 2 << true << 5.0 << 6.9 << true;
    QTest::newRow("7.1 m at 5 m") << 2 << true << 5.0 << 7.1 << false;
    QTest::newRow("3.0 m at 5 m") << 2 << true << 5.0 << 3.0 << true;
    QTest::newRow("2.9 m at 5 m") << 2 << true << 5.0 << 2.9 << false;
    // 5.004 and 5.009 differ only in the third decimal.
    QTest::newRow("same centimetre") << 2 << true << 5.004 << 5.009 << true;
    // The status is left as the previous row set it (here: the opposite of the legs).
    QTest::newRow("survey plan") << 1 << true << 5.0 << 5.0 << false;
    // Here and in the row above, the leg equals the spacing and would pass by length. The plan
    // type or the spraying type alone keeps the status at false.
    QTest::newRow("continuous spraying") << 2 << false << 5.0 << 5.0 << false;
}

void TestSurveyPatternController::optimiseSprayingLines()
{
    QFETCH(int, planType);
    QFETCH(bool, optimised);
    QFETCH(double, spacing);
    QFETCH(double, firstLeg);
    QFETCH(bool, status);
    SprayingConfiguration *spraying = SprayingConfiguration::getInstance();
    // Starting from false means that a true status afterwards must have been set by the check, not
    // left over from an earlier row.
    spraying->setOptimizeSprayingStatus(false);
    spraying->setSprayingType(optimised);
    SettingsHandler::getInstance()->setMissionPlanType(planType);
    SurveyPatternCreator *creator = SurveyPatternCreator::getInstance();
    creator->setImageFootprint(spacing, 2);
    const QGeoCoordinate start(12.97, 77.59);
    // The first leg is the short hop east from the start, and the second runs 100 m north. The
    // expected result follows the length of the hop, so the order of these points matters.
    creator->setSurveyWaypointList({start, offset(start, 0, firstLeg), offset(start, 100, firstLeg)});
    // The return value is 0 in every row, whether or not the lines qualify. The outcome is found
    // only in the spraying configuration.
    QCOMPARE(SurveyPatternController::getInstance()->checkOptimizeSprayingLines(), 0);
    QCOMPARE(spraying->optimizeSprayingStatus(), status);
    creator->setSurveyWaypointList({start});
    // One waypoint has no leg to measure. The status is set to the opposite of the row's result
    // first, so an unchanged value proves that the check did not write to it.
    spraying->setOptimizeSprayingStatus(!status);
    SurveyPatternController::getInstance()->checkOptimizeSprayingLines();
    QCOMPARE(spraying->optimizeSprayingStatus(), !status);
}

void TestSurveyPatternController::compareByPrecision()
{
    SurveyPatternController *controller = SurveyPatternController::getInstance();
    // Digits beyond the given number of decimals are cut off, not rounded. At three decimals both
    // values become 1.234, while rounding would make the second 1.235. At four decimals they
    // differ, as 1.2340 and 1.2349.
    QVERIFY(controller->compare(1.234, 1.2349, 3));
    QVERIFY(!controller->compare(1.234, 1.2349, 4));
    // Cutting goes toward zero for negative values too: -2.59 becomes -2.5. Rounding down would
    // give -2.6 and the two would not match.
    QVERIFY(controller->compare(-2.5, -2.59, 1));
}

QTEST_MAIN(TestSurveyPatternController)
#include "tst_surveypatterncontroller.moc"
