// Corridor geometry around a centre line: headings, turn angles, the widening table, the edges,
// the outline and its turn-around extension, the corridor fence, the default corridor and its
// handles.

#include "app/mainwindowglobalcontext.h"
#include "app/settingshandler.h"
#include "mission/missionhelper.h"
#include "survey/corridorsurveyplan.h"
#include "corridorfixture.h"

#include <QtTest>

namespace {

MissionHelper *geo() { return MissionHelper::getInstance(); }

double metres(const QGeoCoordinate &a, const QGeoCoordinate &b) { return geo()->calcDistanceBetweenTwoWaypoint(a, b); }
double bearingOf(const QGeoCoordinate &a, const QGeoCoordinate &b)
{
    return geo()->calcHeadingBetweenTwoGeocoordinates(a, b);
}
QGeoCoordinate moved(const QGeoCoordinate &from, double m, double bearing)
{
    return geo()->calcDestinationGeocoordFromHeading(from, m, bearing);
}

// Bearing difference folded into [0, 180].
double angleBetween(double a, double b)
{
    double d = std::fmod(std::fabs(a - b), 360.0);
    return d > 180 ? 360 - d : d;
}



// Camera values that give a lane spacing far beyond any width: geometry only, no lanes.
void generate(double width, double turnAround)
{
    CorridorSurveyPlan::getInstance()->generateSurveyCorridorArea(13.2, 8.8, 70, 60, 8.8, 100, width, turnAround,
                                                                  5472, 3648);
}

const QGeoCoordinate kNorth(12.001, 77.0);
const QGeoCoordinate kSouth(12.0, 77.0);

} // namespace

class TestCorridorGeometry : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void widenedOffsetTable_data();
    void widenedOffsetTable();
    void straightLineOutline();
    void extendedOutline();
    void fenceIgnoresTheWidth_data();
    void fenceIgnoresTheWidth();
    void rightAngleTurns_data();
    void rightAngleTurns();
    void nearlyStraightVertexTakesPerpendicular();
    void onePointLineIsRefused();
    void defaultCorridorRowsAndHandles();
    void dragHandleBehindTheStart();
};

void TestCorridorGeometry::init()
{
    CorridorFixture::resetPlan();
}

void TestCorridorGeometry::widenedOffsetTable_data()
{
    QTest::addColumn<double>("turnAngle");
    QTest::addColumn<double>("factor"); // result / width
    QTest::newRow("hairpin left 10") << 10.0 << 2.0;
    QTest::newRow("exactly 40") << 40.0 << 2.0;
    QTest::newRow("just above 40") << 40.001 << 0.5 + 1.0 / 3;
    QTest::newRow("exactly 90") << 90.0 << 0.5 + 1.0 / 3;
    QTest::newRow("just above 90") << 90.001 << 0.625;
    QTest::newRow("exactly 120") << 120.0 << 0.625;
    QTest::newRow("gentle left 150") << 150.0 << 0.5;
    QTest::newRow("straight 180") << 180.0 << 0.5;
    QTest::newRow("exactly 240") << 240.0 << 0.5;
    QTest::newRow("just above 240") << 240.001 << 0.625;
    QTest::newRow("just below 270") << 269.999 << 0.625;
    QTest::newRow("exactly 270") << 270.0 << 1.0;
    QTest::newRow("sharp right 300") << 300.0 << 1.0;
    QTest::newRow("exactly 315") << 315.0 << 2.0;
    QTest::newRow("hairpin right 350") << 350.0 << 2.0;
}

void TestCorridorGeometry::widenedOffsetTable()
{
    QFETCH(double, turnAngle);
    QFETCH(double, factor);
    QCOMPARE(CorridorSurveyPlan::widenedOffset(turnAngle, 48.0), factor * 48.0);
}

// Travelling south, the right edge is the western one; both headings point back north.
void TestCorridorGeometry::straightLineOutline()
{
    CorridorFixture::setCentreLine({kNorth, kSouth});
    generate(50, 0);
    CorridorSurveyPlan *plan = CorridorSurveyPlan::getInstance();
    QCOMPARE(plan->headings().size(), 2);
    QVERIFY_NEAR(plan->headings().at(0), 0.0, 1e-9);
    QVERIFY_NEAR(plan->headings().at(1), 0.0, 1e-9);
    QVERIFY(plan->turnAngles().isEmpty());
    QCOMPARE(plan->addOffsetIntoCorridorAreaWidthToCalculateCoord(1, 50), 25.0);

    const QList<QGeoCoordinate> outline = plan->outline();
    QCOMPARE(outline.size(), 5);
    const QList<QGeoCoordinate> centre{kNorth, kSouth, kSouth, kNorth, kNorth};
    const QList<double> side{270, 270, 90, 90, 270};
    for (int i = 0; i < 5; ++i) {
        QVERIFY_NEAR(metres(centre.at(i), outline.at(i)), 25.0, 1e-6);
        QVERIFY_NEAR(angleBetween(bearingOf(centre.at(i), outline.at(i)), side.at(i)), 0.0, 1e-6);
    }
    QCOMPARE(outline.last(), outline.first());

    // The band is also the plan's fence on the map: its four corners, not closed.
    GeoFencePolygon &fence = MainWindowGlobalContext::getInstance()->m_geoFencePolygon;
    QCOMPARE(fence.getGeoFenceListCount(), 4);
    QVERIFY_NEAR(fence.getFenceLatitudeFromList(2), outline.at(2).latitude(), 1e-12);
    QCOMPARE(fence.getGeoFenceListData().at(0).getAltitude(), QStringLiteral("0"));
    QCOMPARE(MainWindowGlobalContext::getInstance()->m_pathController.geofencePath().size(), 5);

    // Across the band, pointing left (east) at both vertices.
    QCOMPARE(plan->crossHeadings().size(), 2);
    QVERIFY_NEAR(angleBetween(plan->crossHeadings().at(0), 90), 0.0, 1e-3);
}

void TestCorridorGeometry::extendedOutline()
{
    CorridorFixture::setCentreLine({kNorth, kSouth});
    generate(50, 12);
    CorridorSurveyPlan *plan = CorridorSurveyPlan::getInstance();
    const QList<QGeoCoordinate> outline = plan->outline();
    const QList<QGeoCoordinate> ext = plan->extendedOutline();
    QCOMPARE(ext.size(), 4);
    // Start of the right edge and start of the left edge move back (north), the end of the right
    // edge forward (south), the end of the left edge stays.
    QVERIFY_NEAR(metres(outline.at(0), ext.at(0)), 12.0, 1e-6);
    QVERIFY_NEAR(angleBetween(bearingOf(outline.at(0), ext.at(0)), 0), 0.0, 1e-6);
    QVERIFY_NEAR(metres(outline.at(1), ext.at(1)), 12.0, 1e-6);
    QVERIFY_NEAR(angleBetween(bearingOf(outline.at(1), ext.at(1)), 180), 0.0, 1e-6);
    QCOMPARE(ext.at(2), outline.at(2));
    QVERIFY_NEAR(metres(outline.at(3), ext.at(3)), 12.0, 1e-6);
    QVERIFY_NEAR(angleBetween(bearingOf(outline.at(3), ext.at(3)), 0), 0.0, 1e-6);
}

void TestCorridorGeometry::fenceIgnoresTheWidth_data()
{
    QTest::addColumn<double>("width");
    QTest::newRow("narrow") << 10.0;
    QTest::newRow("wide") << 300.0;
}

void TestCorridorGeometry::fenceIgnoresTheWidth()
{
    QFETCH(double, width);
    CorridorFixture::setCentreLine({kNorth, kSouth});
    generate(width, 0);
    const QList<QGeoCoordinate> fence = CorridorSurveyPlan::getInstance()->corridorFence();
    QCOMPARE(fence.size(), 5);
    QCOMPARE(fence.last(), fence.first());
    // 50 m either side of the line, 25 m beyond both ends: 100 m wide.
    const QList<QGeoCoordinate> beyond{moved(kNorth, 25, 0), moved(kSouth, 25, 180), moved(kSouth, 25, 180),
                                       moved(kNorth, 25, 0)};
    const QList<double> side{270, 270, 90, 90};
    for (int i = 0; i < 4; ++i) {
        QVERIFY_NEAR(metres(beyond.at(i), fence.at(i)), 50.0, 1e-3);
        QVERIFY_NEAR(angleBetween(bearingOf(beyond.at(i), fence.at(i)), side.at(i)), 0.0, 1e-3);
    }
    QVERIFY_NEAR(metres(fence.at(0), fence.at(3)), 100.0, 1e-3);
}

void TestCorridorGeometry::rightAngleTurns_data()
{
    QTest::addColumn<double>("nextLongitude");
    QTest::addColumn<double>("turnAngle");
    QTest::addColumn<bool>("rightTurn");
    // South along the meridian, then west (right) or east (left). The turn formula's 3.14159 for
    // pi stretches both turns slightly: right just below 270, left just above 90.
    QTest::newRow("right turn") << -0.001 << 270.0 - 90.0 * (3.141592653589793 / 3.14159 - 1) << true;
    QTest::newRow("left turn") << 0.001 << 90.0 + 90.0 * (3.141592653589793 / 3.14159 - 1) << false;
}

void TestCorridorGeometry::rightAngleTurns()
{
    QFETCH(double, nextLongitude);
    QFETCH(double, turnAngle);
    QFETCH(bool, rightTurn);
    const QGeoCoordinate p0(0.002, 0), p1(0, 0), p2(0, nextLongitude);
    CorridorFixture::setCentreLine({p0, p1, p2});
    const double width = 40;
    generate(width, 0);
    CorridorSurveyPlan *plan = CorridorSurveyPlan::getInstance();
    QCOMPARE(plan->turnAngles().size(), 1);
    QVERIFY_NEAR(plan->turnAngles().at(0), turnAngle, 1e-9);
    // Both lie in (90, 120] or (240, 270): r + x/8.
    const double offset = 0.625 * width;
    QCOMPARE(plan->addOffsetIntoCorridorAreaWidthToCalculateCoord(1, width), offset);

    const QList<QGeoCoordinate> left = plan->leftEdge(), right = plan->rightEdge();
    QCOMPARE(left.size(), 3);
    QCOMPARE(right.size(), 3);
    QVERIFY_NEAR(metres(p1, left.at(1)), offset, 1e-6);
    QVERIFY_NEAR(metres(p1, right.at(1)), offset, 1e-6);
    // The vertex lies between its two edge points, on the bisector of the turn: the inside edge
    // point is north-west (right turn) or north-east (left turn) of the vertex.
    const QGeoCoordinate inside = rightTurn ? right.at(1) : left.at(1);
    const QGeoCoordinate outside = rightTurn ? left.at(1) : right.at(1);
    const double insideBearing = rightTurn ? 315 : 45;
    QVERIFY_NEAR(angleBetween(bearingOf(p1, inside), insideBearing), 0.0, 0.01);
    QVERIFY_NEAR(angleBetween(bearingOf(p1, outside), insideBearing + 180), 0.0, 0.01);
    // End points stay half the width to the sides of their own legs.
    QVERIFY_NEAR(metres(p2, left.at(2)), width / 2, 1e-6);
    QVERIFY_NEAR(metres(p0, right.at(0)), width / 2, 1e-6);
    QCOMPARE(plan->outline().size(), 2 * 3 + 1);
}

void TestCorridorGeometry::nearlyStraightVertexTakesPerpendicular()
{
    // The middle vertex bends by far less than the 0.5 m the probe midpoint may stray.
    const QGeoCoordinate p0(0.002, 0), p1(0.001, 0.0000001), p2(0, 0);
    CorridorFixture::setCentreLine({p0, p1, p2});
    generate(60, 0);
    CorridorSurveyPlan *plan = CorridorSurveyPlan::getInstance();
    const double h1 = plan->headings().at(1);
    QVERIFY_NEAR(metres(p1, plan->leftEdge().at(1)), 30.0, 1e-6);
    QVERIFY_NEAR(angleBetween(bearingOf(p1, plan->leftEdge().at(1)), h1 + 90), 0.0, 1e-6);
    QVERIFY_NEAR(angleBetween(bearingOf(p1, plan->rightEdge().at(1)), h1 + 270), 0.0, 1e-6);
}

void TestCorridorGeometry::onePointLineIsRefused()
{
    CorridorFixture::setCentreLine({kNorth, kSouth});
    generate(50, 0);
    GeoFencePolygon &fence = MainWindowGlobalContext::getInstance()->m_geoFencePolygon;
    QCOMPARE(fence.getGeoFenceListCount(), 4);
    CorridorFixture::setCentreLine({kNorth});
    generate(50, 0);
    CorridorSurveyPlan *plan = CorridorSurveyPlan::getInstance();
    QVERIFY(plan->centreLine().isEmpty());
    QVERIFY(plan->headings().isEmpty());
    QCOMPARE(fence.getGeoFenceListCount(), 0);
    QCOMPARE(plan->getCorridorPlanDragCoord(), QGeoCoordinate(0, 0));
}

void TestCorridorGeometry::defaultCorridorRowsAndHandles()
{
    MainWindowGlobalContext *c = MainWindowGlobalContext::getInstance();
    c->m_geoFencePolygon.addGeoFenceAsset(QGeoCoordinate(1, 1), "", "", "");
    SettingsHandler::getInstance()->setFlightAltitude(45);
    const QGeoCoordinate at(12.5, 77.5);
    CorridorSurveyPlan::getInstance()->calculateCorridorCoord(at);

    MyListModel &list = PlanLists::shared().listModel;
    QCOMPARE(list.getListCount(), 2);
    const QGeoCoordinate first(list.getLatitudeFromList(0), list.getLongitudeFromList(0));
    const QGeoCoordinate second(list.getLatitudeFromList(1), list.getLongitudeFromList(1));
    QVERIFY_NEAR(metres(at, first), 100.0, 1e-6);
    QVERIFY_NEAR(angleBetween(bearingOf(at, first), 0), 0.0, 1e-6);
    QVERIFY_NEAR(metres(at, second), 100.0, 1e-6);
    QVERIFY_NEAR(angleBetween(bearingOf(at, second), 180), 0.0, 1e-6);
    QVERIFY_NEAR(metres(first, second), 200.0, 1e-6);
    QCOMPARE(list.rows().at(0).getAltitude(), QStringLiteral("45"));
    QCOMPARE(c->m_pathController.missionCoordinates().size(), 2);
    QCOMPARE(c->m_geoFencePolygon.getGeoFenceListCount(), 0);
    QCOMPARE(CorridorSurveyPlan::getInstance()->getCorridorWidth(), 50.0);

    SurveyMultipointPolygon &handles = c->m_surveyPolygon;
    QCOMPARE(handles.getSurveyListCount(), 1);
    QCOMPARE(handles.data(handles.index(0, 0), SurveyMultipointPolygon::SurveyMidIndexRole).toString(),
             QStringLiteral("1"));
    const QGeoCoordinate handle(handles.getSurveyMidLatitudeFromList(0), handles.getSurveyMidLongitudeFromList(0));
    QVERIFY_NEAR(metres(handle, at), 0.0, 1e-6);
}

void TestCorridorGeometry::dragHandleBehindTheStart()
{
    // First leg due north: the handle lies 15 m due south of the first point.
    CorridorFixture::setCentreLine({kSouth, kNorth});
    generate(50, 0);
    const QGeoCoordinate handle = CorridorSurveyPlan::getInstance()->getCorridorPlanDragCoord();
    QVERIFY_NEAR(metres(kSouth, handle), 15.0, 1e-6);
    QVERIFY_NEAR(angleBetween(bearingOf(kSouth, handle), 180), 0.0, 1e-6);
}

QTEST_MAIN(TestCorridorGeometry)
#include "tst_corridorgeometry.moc"
