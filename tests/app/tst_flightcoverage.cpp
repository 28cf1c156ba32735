// The ground a flight covers, as the fly view's presenter feeds it: the figure the generator keeps
// for the sprayed stretches or the camera shots, the bands the map draws for them, the start of a
// flight that resets both, and the hand-over to the map only on the display tick.

#include "app/flightcoverage.h"
#include "app/settingshandler.h"
#include "base/plantype.h"
#include "mission/missionstatistics.h"
#include "survey/surveypatterncreator.h"
#include "surveyfixture.h"

#include <QSignalSpy>
#include <QtTest>

#include <cmath>

namespace {

const QGeoCoordinate kOrigin(47.40, 8.55);

constexpr double kRadius = 6371000.0;
constexpr double kRad = M_PI / 180.0;

// E metres east and N metres north of the origin on the local flat map, so an east-west lane keeps
// its latitude.
QGeoCoordinate at(double east, double north)
{
    return QGeoCoordinate(kOrigin.latitude() + north / kRadius / kRad,
                          kOrigin.longitude() + east / (kRadius * std::cos(kOrigin.latitude() * kRad)) / kRad);
}

// A flight as the vehicle reports it, ";"-separated: "begin" (armed), "on" / "off" (the sprayer,
// at the last position), "p E N" (a position E metres east and N metres north of the origin),
// "lane E1 N1 E2 N2 STEP" (positions from one point to the other at that step), "shot E N",
// "shots E1 N1 E2 N2 STEP".
void fly(FlightCoverage &coverage, int planType, const QString &script)
{
    const QStringList steps = script.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    QGeoCoordinate last;
    for (const QString &step : steps) {
        const QStringList w = step.simplified().split(QLatin1Char(' '));
        const QString verb = w.value(0);
        auto number = [&](int i) { return w.value(i).toDouble(); };
        auto position = [&](double east, double north) {
            last = at(east, north);
            coverage.addPosition(last);
        };
        if (verb == QLatin1String("begin")) {
            coverage.beginFlight(planType);
        } else if (verb == QLatin1String("on") || verb == QLatin1String("off")) {
            coverage.setSpraying(verb == QLatin1String("on"), last);
        } else if (verb == QLatin1String("p")) {
            position(number(1), number(2));
        } else if (verb == QLatin1String("shot")) {
            coverage.addCameraShot(at(number(1), number(2)));
        } else if (verb == QLatin1String("lane") || verb == QLatin1String("shots")) {
            const double e1 = number(1), n1 = number(2), e2 = number(3), n2 = number(4);
            const double length = std::hypot(e2 - e1, n2 - n1);
            const int count = qRound(length / number(5));
            for (int i = 0; i <= count; ++i) {
                const double e = e1 + (e2 - e1) * i / count, n = n1 + (n2 - n1) * i / count;
                if (verb == QLatin1String("lane"))
                    position(e, n);
                else
                    coverage.addCameraShot(at(e, n));
            }
        } else {
            QFAIL(qPrintable(QStringLiteral("unknown step ") + step));
        }
    }
}

// Where a point lies from the origin, whole metres east and north.
QString place(const QGeoCoordinate &c)
{
    const double north = (c.latitude() - kOrigin.latitude()) * kRad * kRadius;
    const double east = (c.longitude() - kOrigin.longitude()) * kRad * kRadius * std::cos(kOrigin.latitude() * kRad);
    return QStringLiteral("%1,%2").arg(qRound(east)).arg(qRound(north));
}

// A spraying plan of that line spacing, in metres and square metres.
void sprayingPlan(double spacing)
{
    SurveyFixture::useUnits(QStringLiteral("Meters"));
    SettingsHandler::getInstance()->setMissionPlanType(PlanType::Spraying);
    SurveyPatternCreator::getInstance()->setImageFootprint(spacing, 2);
}

// Each band as "E,N>E,N", its first and last point.
QString bands(const FlightCoverage &coverage)
{
    QStringList out;
    for (int i = 0; i < coverage.runCount(); ++i) {
        const QList<QGeoCoordinate> run = coverage.run(i);
        out.append(place(run.first()) + QLatin1Char('>') + place(run.last()));
    }
    return out.join(QLatin1Char(' '));
}

} // namespace

class TestFlightCoverage : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();
    void coveredAreaOfAFlight_data();
    void coveredAreaOfAFlight();
    void longFlightStaysBounded();
    void mapIsToldOnlyOnPublish();
    void bandWidthOnTheMap_data();
    void bandWidthOnTheMap();
};

void TestFlightCoverage::cleanup()
{
    MissionStatistics::getInstance()->setImageFootprint(0, 0);
    SurveyPatternCreator::getInstance()->setImageFootprint(0, 0);
}

void TestFlightCoverage::coveredAreaOfAFlight_data()
{
    QTest::addColumn<int>("planType");
    QTest::addColumn<QString>("areaUnit");
    // The generator's lane spacing and trigger distance, and the footprint the plan's statistics hold.
    QTest::addColumn<double>("laneSpacing");
    QTest::addColumn<double>("triggerDistance");
    QTest::addColumn<double>("statsAlong");
    QTest::addColumn<double>("statsAcross");
    QTest::addColumn<QString>("script");
    QTest::addColumn<double>("area");
    QTest::addColumn<double>("bandWidth");
    QTest::addColumn<QString>("bands");
    QTest::addColumn<QString>("text");

    // Sprayed lanes run east-west: the generator measures a stretch in single precision, which
    // rounds latitudes to some 0.4 m but keeps longitude steps whole.
    const QString m2 = QStringLiteral("Square Meters");
    QTest::newRow("a lane sprayed")
        << int(PlanType::Spraying) << m2 << 5.0 << 2.0 << 0.0 << 0.0
        << "p 0 0; begin; on; lane 0 0 100 0 0.4; off" << 500.0 << 5.0 << "0,0>100,0" << "Sprayed area: 500.00 m²";
    QTest::newRow("the sprayer off in between; shots do not count")
        << int(PlanType::Spraying) << m2 << 5.0 << 2.0 << 0.0 << 0.0
        << "p 0 0; begin; on; lane 0 0 40 0 1.5; off; lane 41 0 100 0 1.5; shot 60 0; on; lane 100 0 120 0 1.5; off"
        << 300.0 << 5.0 << "0,0>40,0 100,0>120,0" << "Sprayed area: 300.00 m²";
    QTest::newRow("the last stretch before the sprayer stops counts")
        << int(PlanType::Spraying) << m2 << 5.0 << 2.0 << 0.0 << 0.0
        << "p 0 0; begin; on; p 10 0; p 10.6 0; off" << 53.0 << 5.0 << "0,0>11,0" << "Sprayed area: 53.00 m²";
    QTest::newRow("in hectares")
        << int(PlanType::Spraying) << QStringLiteral("Hecteres") << 5.0 << 2.0 << 0.0 << 0.0
        << "p 0 0; begin; on; lane 0 0 100 0 1.5; off" << 0.05 << 5.0 << "0,0>100,0" << "Sprayed area: 0.05 ha";
    QTest::newRow("in acres, a wider sprayer")
        << int(PlanType::Spraying) << QStringLiteral("Acres") << 12.0 << 2.0 << 0.0 << 0.0
        << "p 0 0; begin; on; lane 0 0 500 0 1.5; off" << 1.48 << 12.0 << "0,0>500,0" << "Sprayed area: 1.48 ac";
    QTest::newRow("a new flight starts from nothing")
        << int(PlanType::Spraying) << m2 << 5.0 << 2.0 << 0.0 << 0.0
        << "p 0 0; begin; on; lane 0 0 50 0 1.5; off; p 0 10; begin; on; lane 0 10 20 10 1.5; off" << 100.0 << 5.0
        << "0,10>20,10" << "Sprayed area: 100.00 m²";
    QTest::newRow("a jumped position is not sprayed ground")
        << int(PlanType::Spraying) << m2 << 5.0 << 2.0 << 0.0 << 0.0
        << "p 0 0; begin; on; lane 0 0 10 0 1.5; p 3000 0; lane 3000 0 3010 0 1.5; off" << 100.0 << 5.0
        << "0,0>10,0 3000,0>3010,0" << "Sprayed area: 100.00 m²";
    QTest::newRow("nothing before the flight starts")
        << int(PlanType::Spraying) << m2 << 5.0 << 2.0 << 0.0 << 0.0
        << "p 0 0; on; lane 0 0 30 0 1.5; off; begin" << 0.0 << 5.0 << "" << "Sprayed area: 0.00 m²";
    QTest::newRow("a camera lane")
        << int(PlanType::Survey) << m2 << 0.0 << 0.0 << 20.0 << 45.0
        << "begin; shots 0 0 0 80 20" << 4500.0 << 45.0 << "0,0>0,80" << "Covered area: 4500.00 m²";
    QTest::newRow("the turn to the next lane starts a band")
        << int(PlanType::Survey) << m2 << 0.0 << 0.0 << 20.0 << 25.0
        << "begin; shots 0 0 0 80 20; shots 25 80 25 0 20" << 5000.0 << 25.0 << "0,0>0,80 25,80>25,0"
        << "Covered area: 5000.00 m²";
    QTest::newRow("a pause in the shots starts a band")
        << int(PlanType::Corridor) << m2 << 0.0 << 0.0 << 20.0 << 45.0
        << "begin; shots 0 0 0 40 20; shots 0 100 0 140 20" << 5400.0 << 45.0 << "0,0>0,40 0,100>0,140"
        << "Covered area: 5400.00 m²";
    QTest::newRow("the generator's footprint while the plan holds none")
        << int(PlanType::Circular) << m2 << 30.0 << 10.0 << 0.0 << 0.0
        << "begin; shots 0 0 0 40 10" << 1500.0 << 30.0 << "0,0>0,40" << "Covered area: 1500.00 m²";
    QTest::newRow("a camera plan ignores the sprayer")
        << int(PlanType::Survey) << m2 << 0.0 << 0.0 << 20.0 << 45.0
        << "p 0 0; begin; on; lane 0 0 50 0 1.5; off" << 0.0 << 45.0 << "" << "Covered area: 0.00 m²";
    QTest::newRow("a waypoint plan covers nothing")
        << int(PlanType::Waypoints) << m2 << 5.0 << 2.0 << 20.0 << 45.0
        << "p 0 0; begin; on; lane 0 0 50 0 1.5; off; shots 0 0 0 40 20" << 0.0 << 0.0 << "" << "";
}

void TestFlightCoverage::coveredAreaOfAFlight()
{
    QFETCH(int, planType);
    QFETCH(QString, areaUnit);
    QFETCH(double, laneSpacing);
    QFETCH(double, triggerDistance);
    QFETCH(double, statsAlong);
    QFETCH(double, statsAcross);
    QFETCH(QString, script);
    QFETCH(double, area);
    QFETCH(double, bandWidth);
    QFETCH(QString, bands);
    QFETCH(QString, text);

    SurveyFixture::useUnits(QStringLiteral("Meters"), areaUnit);
    SettingsHandler::getInstance()->setMissionPlanType(planType);
    SurveyPatternCreator::getInstance()->setImageFootprint(laneSpacing, triggerDistance);
    MissionStatistics::getInstance()->setImageFootprint(statsAlong, statsAcross);

    FlightCoverage coverage;
    fly(coverage, planType, script);
    coverage.publish();
    // The figure is the unit's rounded one.
    const double tolerance = 0.005;
    QVERIFY2(std::fabs(coverage.area() - area) <= tolerance, qPrintable(QString::number(coverage.area(), 'f', 4)));
    QCOMPARE(coverage.bandWidthMetres(), bandWidth);
    QCOMPARE(::bands(coverage), bands);
    QCOMPARE(coverage.areaText(), text);
    // What the map holds is what was flown.
    QCOMPARE(coverage.rowCount(), coverage.runCount());
}

void TestFlightCoverage::longFlightStaysBounded()
{
    sprayingPlan(4);
    FlightCoverage coverage;
    coverage.beginFlight(PlanType::Spraying);
    coverage.setSpraying(true, at(0, 0));
    // 36 km sprayed in one go, a point every 1.5 m.
    const int positions = 24000;
    for (int i = 1; i <= positions; ++i)
        coverage.addPosition(at(1.5 * i, 0));
    coverage.setSpraying(false, at(1.5 * positions, 0));
    coverage.publish();
    // The figure counts it all; the map keeps only the newest stretch, in runs that join up.
    QVERIFY2(std::fabs(coverage.area() - 4 * 1.5 * positions) < 50, qPrintable(QString::number(coverage.area())));
    QVERIFY(coverage.pointCount() <= FlightCoverage::kMaxPoints);
    QVERIFY(coverage.pointCount() > FlightCoverage::kMaxPoints - FlightCoverage::kRunMaxPoints - 1);
    for (int i = 0; i < coverage.runCount(); ++i) {
        QVERIFY(coverage.run(i).size() <= FlightCoverage::kRunMaxPoints);
        if (i > 0)
            QCOMPARE(coverage.run(i).first(), coverage.run(i - 1).last());
    }
    QCOMPARE(place(coverage.run(coverage.runCount() - 1).last()), QStringLiteral("36000,0"));
    QCOMPARE(coverage.rowCount(), coverage.runCount());
}

void TestFlightCoverage::mapIsToldOnlyOnPublish()
{
    sprayingPlan(5);
    FlightCoverage coverage;
    coverage.beginFlight(PlanType::Spraying);
    QSignalSpy inserted(&coverage, &QAbstractItemModel::rowsInserted);
    QSignalSpy changed(&coverage, &QAbstractItemModel::dataChanged);
    QSignalSpy figures(&coverage, &FlightCoverage::figuresChanged);
    QSignalSpy pending(&coverage, &FlightCoverage::changePending);

    // Positions at telemetry rate, a tick's worth: nothing reaches the map yet.
    coverage.setSpraying(true, at(0, 0));
    for (int n = 1; n <= 20; ++n)
        coverage.addPosition(at(1.5 * n, 0));
    QVERIFY(pending.count() > 0);
    QVERIFY(coverage.pending());
    QCOMPARE(inserted.count(), 0);
    QCOMPARE(changed.count(), 0);
    QCOMPARE(figures.count(), 0);
    QCOMPARE(coverage.rowCount(), 0);
    // The tick: one new band, one figure.
    coverage.publish();
    QCOMPARE(inserted.count(), 1);
    QCOMPARE(coverage.rowCount(), 1);
    QCOMPARE(figures.count(), 1);
    QVERIFY(!coverage.pending());
    QCOMPARE(coverage.data(coverage.index(0), FlightCoverage::PathRole).toList().size(), 21);
    // The band grows: one change of that row on the next tick, none for a tick without news.
    for (int n = 21; n <= 40; ++n)
        coverage.addPosition(at(1.5 * n, 0));
    QCOMPARE(changed.count(), 0);
    coverage.publish();
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.first().at(0).toModelIndex().row(), 0);
    QCOMPARE(changed.first().at(1).toModelIndex().row(), 0);
    QCOMPARE(coverage.data(coverage.index(0), FlightCoverage::PathRole).toList().size(), 41);
    coverage.publish();
    QCOMPARE(changed.count(), 1);
    QCOMPARE(figures.count(), 2);
    // Standing still while spraying adds nothing to hand over.
    pending.clear();
    coverage.addPosition(at(60.3, 0));
    QCOMPARE(pending.count(), 0);
    QVERIFY(!coverage.pending());
}

void TestFlightCoverage::bandWidthOnTheMap_data()
{
    QTest::addColumn<double>("laneSpacing");
    QTest::addColumn<double>("metresPerPixel");
    QTest::addColumn<double>("pixels");
    QTest::newRow("close up") << 5.0 << 0.5 << 10.0;
    QTest::newRow("far out: still seen") << 5.0 << 20.0 << FlightCoverage::kMinBandPixels;
    QTest::newRow("no scale yet") << 5.0 << 0.0 << 0.0;
    QTest::newRow("scale not a number") << 5.0 << std::nan("") << 0.0;
    QTest::newRow("no width known") << 0.0 << 0.5 << 0.0;
}

void TestFlightCoverage::bandWidthOnTheMap()
{
    QFETCH(double, laneSpacing);
    QFETCH(double, metresPerPixel);
    QFETCH(double, pixels);
    SurveyPatternCreator::getInstance()->setImageFootprint(laneSpacing, 2);
    FlightCoverage coverage;
    coverage.beginFlight(PlanType::Spraying);
    QCOMPARE(coverage.bandPixels(metresPerPixel), pixels);
}

QTEST_MAIN(TestFlightCoverage)
#include "tst_flightcoverage.moc"
