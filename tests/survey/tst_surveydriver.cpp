// The survey driver end to end: a square field per vehicle and plan type, checked against the
// points worked out here from the lane geometry; obstacles, short fences and the drawn result.

#include "app/mainwindowglobalcontext.h"
#include "app/settingshandler.h"
#include "setup/sprayingconfiguration.h"
#include "survey/crossgridsurvey.h"
#include "survey/surveypatterncontroller.h"
#include "survey/surveypatterncreator.h"
#include "surveyfixture.h"

#include <QtTest>

using SurveyFixture::distance;
using SurveyFixture::offset;

namespace {
const QGeoCoordinate kCentre(12.97, 77.59);

MainWindowGlobalContext *context()
{
    return MainWindowGlobalContext::getInstance();
}

// Lanes 30 m apart from the outer square's left side (70.71 m west of the centre), ends 0.5 m
// inside a 100 m square field.
double laneX(int k)
{
    return -100 * std::sqrt(0.5) + 30 * (k + 1);
}

void prepare(int planType, const QString &vehicle, const QString &distanceUnit = QStringLiteral("Meters"))
{
    SurveyFixture::useUnits(distanceUnit);
    SettingsHandler *settings = SettingsHandler::getInstance();
    settings->setMissionPlanType(planType);
    settings->setVehicleTypeFromMissionStat(vehicle);
    settings->setFlightSpeed(5);
    settings->getFlightSpeed();
    CrossGridSurvey::getInstance()->setCrossGridSurveyFlag(0);
    context()->m_obstaclePolygon.clearObstacleData();
    context()->m_obstaclePolygon.clearPolygonData();
    SurveyPatternController::getInstance()->clearSurveyPatternList();
    SurveyFixture::setFence(SurveyFixture::rectangle(kCentre, 100, 100));
    // Lane spacing 30 m and trigger distance 20 m for both kinds of plan.
    if (planType == 2)
        SurveyPatternCreator::getInstance()->calcImageFootprint(30, 20, 0, 0, 0, 0, 0, 0);
    else
        SurveyPatternCreator::getInstance()->calcImageFootprint(13.2, 8.8, 80, 80, 8.8, 100, 5472, 3648);
}

// Metres east and north of the centre (local plane, good to centimetres on this field).
QPointF metres(const QGeoCoordinate &p)
{
    const double north = (p.latitude() - kCentre.latitude()) * 111194.9266;
    const double east = (p.longitude() - kCentre.longitude()) * 111194.9266 * std::cos(kCentre.latitude() * M_PI / 180);
    return QPointF(east, north);
}

QString describe(const QList<QGeoCoordinate> &points)
{
    QStringList parts;
    for (const QGeoCoordinate &p : points)
        parts << QStringLiteral("(%1,%2)").arg(metres(p).x(), 0, 'f', 2).arg(metres(p).y(), 0, 'f', 2);
    return parts.join(QLatin1Char(' '));
}

// True when a 0.5 m sample of some leg lies inside the ring shrunk by `margin` metres.
bool legEntersObstacle(const QList<QGeoCoordinate> &plan, const QGeoCoordinate &centre, double halfSide)
{
    for (int i = 1; i < plan.size(); ++i) {
        const double length = distance(plan.at(i - 1), plan.at(i));
        const double bearing = MissionHelper::getInstance()->calcHeadingBetweenTwoGeocoordinates(plan.at(i - 1), plan.at(i));
        for (double s = 0; s <= length; s += 0.5) {
            const QPointF p = metres(MissionHelper::getInstance()->calcDestinationGeocoordFromHeading(plan.at(i - 1), s, bearing))
                              - metres(centre);
            if (qAbs(p.x()) < halfSide - 0.5 && qAbs(p.y()) < halfSide - 0.5)
                return true;
        }
    }
    return false;
}
} // namespace

class TestSurveyDriver : public QObject
{
    Q_OBJECT
private slots:
    void squareField_data();
    void squareField();
    void turnSignChangesNothing();
    void feetDistanceIsConvertedOnce();
    void shortFenceLeavesThePlan();
    void obstacleInTheField_data();
    void obstacleInTheField();
    void obstacleOutsideTheFieldGivesTheFallback();
    void crossGridSurvey();
};

void TestSurveyDriver::squareField_data()
{
    QTest::addColumn<int>("planType");
    QTest::addColumn<QString>("vehicle");
    QTest::addColumn<double>("dist");
    QTest::addColumn<int>("side");
    QTest::addColumn<QList<QPointF>>("points");
    QTest::addColumn<QList<int>>("types");
    const double x0 = laneX(0), x1 = laneX(1), x2 = laneX(2), x3 = laneX(3);
    const QList<int> serpentineTypes{1, 0, 1, 0, 1, 0, 1, 0};
    const QList<int> runUpTypes{0, 1, 0, 1, 0, 1, 0, 1, 0};
    // Copter survey: a 5 m run-up before the first point, every lane 10 m longer at both ends
    // except where the plan starts.
    QTest::newRow("survey, QuadCopter")
        << 1 << "QuadCopter" << 20.0 << 0
        << QList<QPointF>{{x0, -54.5}, {x0, -49.5}, {x0, 59.5}, {x1, 59.5}, {x1, -59.5},
                          {x2, -59.5}, {x2, 59.5},  {x3, 59.5}, {x3, -59.5}}
        << runUpTypes;
    // Plane survey with a 15 m overshoot at the top: a point 15 m before the first lane, whose
    // former start moves 15 m on; lanes flown north end 15 m beyond the top.
    QTest::newRow("survey, Plane, overshoot top")
        << 1 << "Plane" << 15.0 << 0
        << QList<QPointF>{{x0, -64.5}, {x0, -34.5}, {x0, 64.5},  {x1, 49.5}, {x1, -49.5},
                          {x2, -49.5}, {x2, 64.5},  {x3, 49.5}, {x3, -49.5}}
        << runUpTypes;
    QTest::newRow("survey, QuadPlane, overshoot bottom")
        << 1 << "QuadPlane" << 12.0 << 1
        << QList<QPointF>{{x0, -49.5}, {x0, 49.5}, {x1, 49.5}, {x1, -61.5}, {x2, -49.5},
                          {x2, 49.5},  {x3, 49.5}, {x3, -61.5}}
        << serpentineTypes;
    // The vehicle test is exact: lower case flies the plane sequence (no run-up).
    QTest::newRow("survey, lower-case quadcopter")
        << 1 << "quadcopter" << 20.0 << 4
        << QList<QPointF>{{x0, -49.5}, {x0, 49.5}, {x1, 49.5}, {x1, -49.5}, {x2, -49.5},
                          {x2, 49.5},  {x3, 49.5}, {x3, -49.5}}
        << serpentineTypes;
    // Copter spraying: every lane 4 m shorter at both ends.
    QTest::newRow("spraying, QuadCopter")
        << 2 << "QuadCopter" << 8.0 << 4
        << QList<QPointF>{{x0, -45.5}, {x0, 45.5}, {x1, 45.5}, {x1, -45.5}, {x2, -45.5},
                          {x2, 45.5},  {x3, 45.5}, {x3, -45.5}}
        << serpentineTypes;
    // Plane spraying with an 8 m lead-in at the bottom: northbound lanes after the first start
    // 8 m before the bottom side.
    QTest::newRow("spraying, Plane, lead-in bottom")
        << 2 << "Plane" << 8.0 << 3
        << QList<QPointF>{{x0, -49.5}, {x0, 49.5}, {x1, 49.5}, {x1, -49.5}, {x2, -57.5},
                          {x2, 49.5},  {x3, 49.5}, {x3, -49.5}}
        << serpentineTypes;
}

void TestSurveyDriver::squareField()
{
    QFETCH(int, planType);
    QFETCH(QString, vehicle);
    QFETCH(double, dist);
    QFETCH(int, side);
    QFETCH(QList<QPointF>, points);
    QFETCH(QList<int>, types);
    prepare(planType, vehicle);
    SprayingConfiguration::getInstance()->setSprayingType(true);
    SurveyPatternController::getInstance()->createSurveyPattern(0, dist, side, 0, SurveyPatternCreator::BOTTOM_LEFT);
    SurveyPatternCreator *creator = SurveyPatternCreator::getInstance();
    const QList<QGeoCoordinate> plan = creator->surveyWaypointList();
    QVERIFY2(plan.size() == points.size(), qPrintable(describe(plan)));
    for (int i = 0; i < points.size(); ++i) {
        const QPointF d = metres(plan.at(i)) - points.at(i);
        QVERIFY2(std::hypot(d.x(), d.y()) < 0.1, qPrintable(QString::number(i) + ": " + describe(plan)));
    }
    QCOMPARE(creator->coordTypeList(), types);
    QCOMPARE(creator->getEntryPoint(), int(SurveyPatternCreator::BOTTOM_LEFT));

    // The map shows every point, the waypoint list the two ends, the fence its four handles.
    QCOMPARE(context()->m_pathController.geoPath().path().size(), plan.size());
    QCOMPARE(PlanLists::shared().listModel.rowCount(), 2);
    QCOMPARE(context()->m_surveyPolygon.getSurveyListCount(), 4);
    QCOMPARE(SurveyPatternController::getInstance()->offsetPolygonList().size(), 5);
    // Figures of the plan as flown.
    double length = 0;
    for (int i = 1; i < plan.size(); ++i)
        length += distance(plan.at(i - 1), plan.at(i));
    QVERIFY(qAbs(creator->getTotalPlanDistanceInMeters() - length) < 0.5);
    QCOMPARE(creator->getImageCount(), int(creator->getTotalPlanDistanceInMeters() / 20));
    if (planType == 2) {
        // The first leg is a 91 m or longer lane, not one spacing: no optimised spraying.
        QVERIFY(!SprayingConfiguration::getInstance()->optimizeSprayingStatus());
        double sprayed = 0;
        for (int i = 0; i + 1 < plan.size(); ++i)
            if (types.at(i) == 1)
                sprayed += distance(plan.at(i), plan.at(i + 1));
        QVERIFY(qAbs(creator->calcSprayingArea() - sprayed * 30) < 1);
    }
}

void TestSurveyDriver::turnSignChangesNothing()
{
    prepare(1, QStringLiteral("QuadCopter"));
    SurveyPatternController::getInstance()->createSurveyPattern(30, 20, 0, 1, SurveyPatternCreator::TOP_RIGHT);
    const QList<QGeoCoordinate> first = SurveyPatternCreator::getInstance()->surveyWaypointList();
    QVERIFY(first.size() > 4);
    SurveyPatternController::getInstance()->createSurveyPattern(30, 20, 0, -7, SurveyPatternCreator::TOP_RIGHT);
    QCOMPARE(SurveyPatternCreator::getInstance()->surveyWaypointList(), first);
    QCOMPARE(SurveyPatternCreator::getInstance()->getEntryPoint(), int(SurveyPatternCreator::TOP_RIGHT));
}

void TestSurveyDriver::feetDistanceIsConvertedOnce()
{
    prepare(1, QStringLiteral("Plane"), QStringLiteral("Feets"));
    SurveyPatternController::getInstance()->createSurveyPattern(0, 10, 0, 0, SurveyPatternCreator::BOTTOM_LEFT);
    SurveyPatternCreator *creator = SurveyPatternCreator::getInstance();
    QCOMPARE(creator->getTurnAroundDistance(), 3.0);
    QVERIFY(qAbs(creator->getSurveyOvershootLeadIn(0) - 3.048) < 1e-9);
    // The top overshoot of 3.048 m on the first lane.
    QVERIFY(qAbs(metres(creator->surveyWaypointList().at(2)).y() - 49.5 - 3.048) < 0.05);
}

void TestSurveyDriver::shortFenceLeavesThePlan()
{
    prepare(1, QStringLiteral("QuadCopter"));
    SurveyPatternController::getInstance()->createSurveyPattern(0, 20, 0, 0, SurveyPatternCreator::BOTTOM_LEFT);
    const QList<QGeoCoordinate> plan = SurveyPatternCreator::getInstance()->surveyWaypointList();
    QVERIFY(!plan.isEmpty());
    SurveyFixture::setFence(SurveyFixture::rectangle(kCentre, 100, 100).mid(0, 2));
    SurveyPatternController::getInstance()->createSurveyPattern(45, 20, 0, 0, SurveyPatternCreator::TOP_LEFT);
    QCOMPARE(SurveyPatternCreator::getInstance()->surveyWaypointList(), plan);
    QCOMPARE(PlanLists::shared().listModel.rowCount(), 2);
}

void TestSurveyDriver::obstacleInTheField_data()
{
    QTest::addColumn<int>("planType");
    QTest::addColumn<QString>("vehicle");
    QTest::newRow("survey, QuadCopter") << 1 << "QuadCopter";
    QTest::newRow("survey, Plane") << 1 << "Plane";
    QTest::newRow("spraying, QuadCopter") << 2 << "QuadCopter";
    QTest::newRow("spraying, Plane") << 2 << "Plane";
}

void TestSurveyDriver::obstacleInTheField()
{
    QFETCH(int, planType);
    QFETCH(QString, vehicle);
    prepare(planType, vehicle);
    QList<QGeoCoordinate> ring = SurveyFixture::rectangle(kCentre, 24, 24);
    ring.append(ring.first());
    context()->m_obstaclePolygon.setObstacleList({ring});
    SurveyPatternController::getInstance()->createSurveyPattern(0, 8, 4, 0, SurveyPatternCreator::BOTTOM_LEFT);
    SurveyPatternCreator *creator = SurveyPatternCreator::getInstance();
    const QList<QGeoCoordinate> plan = creator->surveyWaypointList();
    QVERIFY2(plan.size() > 8, qPrintable(describe(plan)));
    QCOMPARE(creator->coordTypeList().size(), plan.size());
    QVERIFY2(!legEntersObstacle(plan, kCentre, 12), qPrintable(describe(plan)));
    // The lane through the obstacle resumes after it as a working leg.
    QCOMPARE(creator->coordTypeList().count(1), 5);
    // The lanes either side of the obstacle are still flown.
    int lanePoints = 0;
    for (const QGeoCoordinate &p : plan)
        lanePoints += qAbs(qAbs(metres(p).y()) - 49.5) < 5 ? 1 : 0;
    QVERIFY2(lanePoints >= 8, qPrintable(describe(plan)));
}

void TestSurveyDriver::obstacleOutsideTheFieldGivesTheFallback()
{
    prepare(1, QStringLiteral("Plane"));
    QList<QGeoCoordinate> ring = SurveyFixture::rectangle(offset(kCentre, 0, 60), 30, 30);
    ring.append(ring.first());
    context()->m_obstaclePolygon.setObstacleList({ring});
    SurveyPatternController::getInstance()->createSurveyPattern(0, 0, 4, 0, SurveyPatternCreator::BOTTOM_LEFT);
    const QList<QGeoCoordinate> plan = SurveyPatternCreator::getInstance()->surveyWaypointList();
    QCOMPARE(plan.size(), 1);
    QVERIFY(distance(plan.first(), kCentre) < 0.05);
    QCOMPARE(PlanLists::shared().listModel.rowCount(), 1);
}

void TestSurveyDriver::crossGridSurvey()
{
    prepare(1, QStringLiteral("Plane"));
    CrossGridSurvey::getInstance()->setCrossGridSurveyFlag(1);
    SurveyPatternController::getInstance()->createSurveyPattern(0, 0, 4, 0, SurveyPatternCreator::BOTTOM_LEFT);
    const QList<QGeoCoordinate> plan = SurveyPatternCreator::getInstance()->surveyWaypointList();
    // Four north-south lanes, then four east-west lanes over the same field.
    QVERIFY2(plan.size() == 16, qPrintable(describe(plan)));
    for (int i = 8; i < 16; i += 2)
        QVERIFY(qAbs(metres(plan.at(i)).y() - metres(plan.at(i + 1)).y()) < 0.05);
    QCOMPARE(SurveyPatternCreator::getInstance()->coordTypeList().count(1), 8);
    CrossGridSurvey::getInstance()->setCrossGridSurveyFlag(0);
}

QTEST_MAIN(TestSurveyDriver)
#include "tst_surveydriver.moc"
