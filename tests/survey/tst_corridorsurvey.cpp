// A generated corridor survey: its lanes, the image count that caps them, distance and time in
// the display units, the map output, and the 2 km corridor fence handed to the fence upload.

#include "app/mainwindowglobalcontext.h"
#include "app/settingshandler.h"
#include "mission/missionhelper.h"
#include "settingsunits.h"
#include "survey/corridorsurveyplan.h"
#include "corridorfixture.h"
#include "survey/surveypatterncreator.h"

#include <QtTest>

namespace {

MissionHelper *geo() { return MissionHelper::getInstance(); }
double metres(const QGeoCoordinate &a, const QGeoCoordinate &b) { return geo()->calcDistanceBetweenTwoWaypoint(a, b); }
QGeoCoordinate moved(const QGeoCoordinate &from, double m, double bearing)
{
    return geo()->calcDestinationGeocoordFromHeading(from, m, bearing);
}

const QGeoCoordinate kNorth(12.001, 77.0);
const QGeoCoordinate kSouth(12.0, 77.0);

struct Camera {
    double sensorWidth = 10;  // mm
    double sensorHeight = 1;  // mm
    double frontOverlap = 90; // %
    double sideOverlap = 50;  // %
    double focal = 25;        // mm
    double altitude = 100;    // m
};
// At 100 m: lanes 20 m apart (40 m footprint, half side overlap), a trigger every 0.4 m.


void generate(const Camera &c, double width, double turnAround)
{
    CorridorSurveyPlan::getInstance()->generateSurveyCorridorArea(c.sensorWidth, c.sensorHeight, c.frontOverlap,
                                                                  c.sideOverlap, c.focal, c.altitude, width,
                                                                  turnAround, 5472, 3648);
}

// Sensor height giving `images` images over the corridor's area at the camera's spacing.
double sensorHeightFor(double images, const Camera &c, double areaSquareMeters, double spacing)
{
    const double trigger = areaSquareMeters / (images * spacing);
    return trigger * c.focal / (c.altitude * (1 - c.frontOverlap / 100));
}


} // namespace

class TestCorridorSurvey : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void lanesOfAStraightCorridor();
    void spacingBeyondTheWidthGivesNoLanes();
    void noLaneOnTheBandsEdge_data();
    void noLaneOnTheBandsEdge();
    void imageCountCapsTheLanes_data();
    void imageCountCapsTheLanes();
    void imageCountIsInSquareMetres();
    void distanceInFeet();
    void lanesFollowATurn();
};

void TestCorridorSurvey::initTestCase()
{
    useDisplayUnits(QStringLiteral("Meters"), QStringLiteral("Meters/Seconds"));
}

void TestCorridorSurvey::init()
{
    CorridorFixture::resetPlan();
    SettingsHandler *s = SettingsHandler::getInstance();
    s->setFlightSpeed(5);
    s->getFlightSpeed();
}

// Due south, 50 m wide, lanes 20 m apart, 10 m turn-around: two lanes, 10 m and 30 m in from the
// western (right) edge, each running 10 m past both ends.
void TestCorridorSurvey::lanesOfAStraightCorridor()
{
    CorridorFixture::setCentreLine({kNorth, kSouth});
    generate(Camera(), 50, 10);
    CorridorSurveyPlan *plan = CorridorSurveyPlan::getInstance();
    QVERIFY_NEAR(plan->laneSpacing(), 20.0, 1e-9);
    QVERIFY_NEAR(plan->getCorridorImageHeight(), 0.4, 1e-9);
    QVERIFY(plan->imageCount() > 2);

    const QList<QGeoCoordinate> lanes = plan->corridorAreaSurveyPlan();
    const QList<QGeoCoordinate> expected{
        moved(moved(kNorth, 10, 0), 15, 270), moved(moved(kSouth, 10, 180), 15, 270),
        moved(moved(kSouth, 10, 180), 5, 90), moved(moved(kNorth, 10, 0), 5, 90)};
    QCOMPARE(lanes.size(), expected.size());
    for (int i = 0; i < lanes.size(); ++i)
        QVERIFY2(metres(lanes.at(i), expected.at(i)) < 0.01, qPrintable(QString::number(i)));

    // Legs: two lanes of the corridor's length plus both turn-arounds, and the 20 m step across
    // (plan lengths are summed in single precision, good to a few decimetres here).
    const double lane = metres(kNorth, kSouth) + 20;
    QVERIFY_NEAR(plan->getCorridorPlanDistance(), 2 * lane + 20, 0.5);
    QVERIFY_NEAR(plan->getCorridorPlanDistanceInMeters(), plan->getCorridorPlanDistance(), 0.0);
    // At 5 m/s.
    const int seconds = int((2 * lane + 20) / 5);
    QCOMPARE(plan->getCorridorPlanTime(), QTime(0, 0).addSecs(seconds).toString("hh:mm:ss"));

    // Drawn as the corridor line with one direction arrow per leg.
    MainWindowGlobalContext *c = MainWindowGlobalContext::getInstance();
    QCOMPARE(c->m_pathController.corridorPath().size(), 4);
    QCOMPARE(c->m_missionDirection.rowCount(), 3);
    QCOMPARE(plan->getCorridorAltitude(), 100.0);
    QCOMPARE(plan->getCorridorPlanCameraSensorWidth(), 10.0);
    QCOMPARE(plan->getCorridorImageSideOverlap(), 50.0);
    QCOMPARE(plan->getCorridorTurnAroundDistance(), 10.0);

    // The fence handed to the upload is the 100 m corridor fence, not the 50 m band.
    const QList<QGeoCoordinate> fence = plan->corridorFence();
    QCOMPARE(fence.size(), 5);
    QVERIFY_NEAR(metres(fence.at(0), fence.at(3)), 100.0, 1e-3);
}

void TestCorridorSurvey::noLaneOnTheBandsEdge_data()
{
    QTest::addColumn<double>("sensorWidth");
    QTest::addColumn<double>("focal");
    QTest::addColumn<double>("altitude");
    QTest::addColumn<double>("sideOverlap");
    QTest::addColumn<double>("width");
    QTest::addColumn<int>("lanes");
    // 20 m spacing on a 50 m band: lanes 10 m and 30 m in; a third would lie on the edge.
    // The footprint's tan(atan()) form gave 19.999999999999996 for this camera.
    QTest::newRow("20 m, exact without the round trip") << 2.0 << 2.0 << 40.0 << 50.0 << 50.0 << 2;
    // 200 m x 1/2 x (1 - 0.8) is 19.999999999999996 in any form.
    QTest::newRow("20 m, short by rounding") << 1.0 << 2.0 << 200.0 << 80.0 << 50.0 << 2;
    QTest::newRow("a millimetre more band") << 2.0 << 2.0 << 40.0 << 50.0 << 50.001 << 3;
}

void TestCorridorSurvey::noLaneOnTheBandsEdge()
{
    QFETCH(double, sensorWidth);
    QFETCH(double, focal);
    QFETCH(double, altitude);
    QFETCH(double, sideOverlap);
    QFETCH(double, width);
    QFETCH(int, lanes);
    CorridorFixture::setCentreLine({kNorth, kSouth});
    Camera c;
    c.sensorWidth = sensorWidth;
    c.focal = focal;
    c.altitude = altitude;
    c.sideOverlap = sideOverlap;
    generate(c, width, 0);
    CorridorSurveyPlan *plan = CorridorSurveyPlan::getInstance();
    QVERIFY_NEAR(plan->laneSpacing(), 20.0, 1e-9);
    QCOMPARE(plan->corridorAreaSurveyPlan().size(), 2 * lanes);
}

void TestCorridorSurvey::spacingBeyondTheWidthGivesNoLanes()
{
    CorridorFixture::setCentreLine({kNorth, kSouth});
    generate(Camera(), 50, 10);
    QVERIFY(!CorridorSurveyPlan::getInstance()->corridorAreaSurveyPlan().isEmpty());
    // The first lane would lie half a spacing (10 m) in: not inside a 10 m band.
    generate(Camera(), 10, 10);
    CorridorSurveyPlan *plan = CorridorSurveyPlan::getInstance();
    QVERIFY(plan->corridorAreaSurveyPlan().isEmpty());
    QCOMPARE(plan->getCorridorPlanDistance(), 0.0);
    QCOMPARE(plan->getCorridorPlanTime(), QStringLiteral("00:00:00"));
    MainWindowGlobalContext *c = MainWindowGlobalContext::getInstance();
    QCOMPARE(c->m_pathController.corridorPath().size(), 0);
    QCOMPARE(c->m_missionDirection.rowCount(), 0);

    // A side overlap of 100 % makes the spacing 0: no lanes rather than an endless loop.
    Camera full;
    full.sideOverlap = 100;
    generate(full, 50, 10);
    QVERIFY(plan->corridorAreaSurveyPlan().isEmpty());
}

void TestCorridorSurvey::imageCountCapsTheLanes_data()
{
    QTest::addColumn<double>("images");
    QTest::addColumn<int>("lanes");
    QTest::newRow("0.9 images") << 0.9 << 1;
    QTest::newRow("1.5 images") << 1.5 << 2;
    QTest::newRow("2.5 images") << 2.5 << 3;
}

void TestCorridorSurvey::imageCountCapsTheLanes()
{
    QFETCH(double, images);
    QFETCH(int, lanes);
    CorridorFixture::setCentreLine({kNorth, kSouth});
    // 200 m wide: the width alone would allow ten lanes.
    generate(Camera(), 200, 0);
    CorridorSurveyPlan *plan = CorridorSurveyPlan::getInstance();
    QCOMPARE(plan->corridorAreaSurveyPlan().size(), 20);
    Camera c;
    c.sensorHeight = sensorHeightFor(images, c, plan->areaInSquareMeters(), plan->laneSpacing());
    generate(c, 200, 0);
    QVERIFY_NEAR(plan->imageCount(), images, 1e-9);
    QCOMPARE(plan->getCorridorImageCount(), int(images));
    QCOMPARE(plan->corridorAreaSurveyPlan().size(), 2 * lanes);
}

void TestCorridorSurvey::imageCountIsInSquareMetres()
{
    CorridorFixture::setCentreLine({kNorth, kSouth});
    generate(Camera(), 50, 0);
    CorridorSurveyPlan *plan = CorridorSurveyPlan::getInstance();
    const double squareMetres = plan->getCorridorArea();
    const int images = plan->getCorridorImageCount();
    // 50 m by the line's length (areas are taken on the 6378137 m sphere, hence the 1 %).
    QVERIFY_NEAR(plan->areaInSquareMeters(), 50 * metres(kNorth, kSouth), 0.01 * 50 * metres(kNorth, kSouth));
    QVERIFY_NEAR(squareMetres, plan->areaInSquareMeters(), 0.01); // shown rounded

    SettingsHandler *s = SettingsHandler::getInstance();
    s->saveGeneralSettingsData("Meters", "Hecteres", "Meters/Seconds", "Celsius", "", "", "", "");
    s->readGeneralSettingsData();
    generate(Camera(), 50, 0);
    QVERIFY_NEAR(plan->getCorridorArea(), plan->areaInSquareMeters() * 0.0001, 0.01);
    QCOMPARE(plan->getCorridorImageCount(), images);
    useDisplayUnits(QStringLiteral("Meters"), QStringLiteral("Meters/Seconds"));
}

void TestCorridorSurvey::distanceInFeet()
{
    CorridorFixture::setCentreLine({kNorth, kSouth});
    generate(Camera(), 50, 10);
    CorridorSurveyPlan *plan = CorridorSurveyPlan::getInstance();
    const double inMetres = plan->getCorridorPlanDistance();

    useDisplayUnits(QStringLiteral("Feets"), QStringLiteral("Meters/Seconds"));
    // The altitude arrives in feet: 328.1 ft is the same 100 m, so the lanes are the same.
    Camera c;
    c.altitude = 100 / 0.3048;
    generate(c, 50, 10);
    QVERIFY_NEAR(plan->laneSpacing(), 20.0, 1e-6);
    QVERIFY_NEAR(plan->getCorridorPlanDistance(), inMetres * 3.281, 0.2);
    QCOMPARE(plan->getCorridorPlanDistanceInMeters(), plan->getCorridorPlanDistance() * 0.3048);
    useDisplayUnits(QStringLiteral("Meters"), QStringLiteral("Meters/Seconds"));
}

// A right-angle turn: every lane point of the middle vertex lies on the bisector, inside lanes
// closer to the vertex than outside ones.
void TestCorridorSurvey::lanesFollowATurn()
{
    const QGeoCoordinate p0(0.002, 0), p1(0, 0), p2(0, -0.002);
    CorridorFixture::setCentreLine({p0, p1, p2});
    generate(Camera(), 80, 0);
    CorridorSurveyPlan *plan = CorridorSurveyPlan::getInstance();
    const QList<QGeoCoordinate> lanes = plan->corridorAreaSurveyPlan();
    // 80 m wide at 20 m spacing: four lanes of three points.
    QCOMPARE(lanes.size(), 12);
    // Lane 1 forwards, lane 2 backwards: the middle points are 1 and 4.
    const QGeoCoordinate mid1 = lanes.at(1), mid2 = lanes.at(4);
    QVERIFY(metres(mid1, p1) > 0);
    const double b1 = geo()->calcHeadingBetweenTwoGeocoordinates(p1, mid1);
    const double b2 = geo()->calcHeadingBetweenTwoGeocoordinates(p1, mid2);
    QVERIFY_NEAR(std::fabs(b1 - b2) < 180 ? std::fabs(b1 - b2) : 360 - std::fabs(b1 - b2), 0.0, 0.01);
    // Ends of the first lane: 10 m in from the right edge, i.e. 30 m right of the line's ends.
    QVERIFY_NEAR(metres(lanes.at(0), p0), 30.0, 1e-3);
    QVERIFY_NEAR(metres(lanes.at(2), p2), 30.0, 1e-3);
}

QTEST_MAIN(TestCorridorSurvey)
#include "tst_corridorsurvey.moc"
