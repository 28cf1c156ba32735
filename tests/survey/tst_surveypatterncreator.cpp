// Survey generator data: counters, entry corner text, camera footprint, areas, plan distance,
// image count, flight time and the in-flight figures.

#include "app/settingshandler.h"
#include "mission/missionstatistics.h"
#include "survey/surveypatterncreator.h"
#include "surveyfixture.h"

#include <QtTest>

using SurveyFixture::offset;

// Drives SurveyPatternCreator with figures worked out by hand. Each test builds its own creator,
// but units, plan type and flight speed come from SettingsHandler, and some results go on to
// MissionStatistics; both are shared by the whole run. So the settings are put in place first,
// then the creator gets a footprint and waypoints, then a calc call runs, and the getters that
// read what it stored come last. Functions ending in _data supply the rows for the test of the
// same name.
class TestSurveyPatternCreator : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void countersAreNeverZero();
    void entryPointText_data();
    void entryPointText();
    void clearKeepsParametersAndDistances();
    void footprint_data();
    void footprint();
    void areaInEveryUnit_data();
    void areaInEveryUnit();
    void polygonAreaOfAKnownField();
    void planDistanceImagesAndTime_data();
    void planDistanceImagesAndTime();
    void zeroTriggerDistanceAndSpeedGiveNothing();
    void sprayingAreaAndSpots();
    void inFlightFigures();
};

// QtTest runs this before every test function and every data row, so a row that switches to feet
// or to spraying does not carry over into the next one.
void TestSurveyPatternCreator::init()
{
    SurveyFixture::useUnits(QStringLiteral("Meters"));
    SettingsHandler::getInstance()->setMissionPlanType(1);
}

void TestSurveyPatternCreator::countersAreNeverZero()
{
    SurveyPatternCreator creator;
    // Has to come before getImageCountFromPolygon, which is no plain getter: without a plan it
    // returns 1 and leaves that 1 behind as the image count.
    QCOMPARE(creator.getImageCount(), 0);
    QCOMPARE(creator.getImageCountFromPolygon(), 1);
    QCOMPARE(creator.getImageCount(), 1);
    creator.clearSurveyPattern();
    // With no inside polygon the count still reads 1, while the waypoint count is a true 0.
    QCOMPARE(creator.getInsidePolygonListCount(), 1);
    QCOMPARE(creator.getSurveyWaypointCount(), 0);
    // No plan yet: no home either.
    QVERIFY(!creator.getHomeLocationCoord().isValid());
    creator.setSurveyWaypointList({QGeoCoordinate(10, 20), QGeoCoordinate(10.1, 20)});
    QCOMPARE(creator.getHomeLocationCoord(), QGeoCoordinate(10, 20));
}

void TestSurveyPatternCreator::entryPointText_data()
{
    QTest::addColumn<QString>("text");
    // The stored number: 0 top left, 1 bottom left, 2 top right, 3 bottom right. Matching is
    // exact, so a text in another case or with a leading blank gives 0, as a null text does.
    QTest::addColumn<int>("entry");
    QTest::addColumn<QString>("shown");
    QTest::newRow("initial value") << QString() << 0 << "TOP_LEFT";
    QTest::newRow("bottom right") << "BOTTOM_RIGHT" << 3 << "BOTTOM_RIGHT";
    QTest::newRow("bottom left") << "BOTTOM_LEFT" << 1 << "BOTTOM_LEFT";
    QTest::newRow("top right") << "TOP_RIGHT" << 2 << "TOP_RIGHT";
    QTest::newRow("lower case is no name") << "bottom_right" << 0 << "TOP_LEFT";
    QTest::newRow("padded is no name") << " BOTTOM_LEFT" << 0 << "TOP_LEFT";
}

void TestSurveyPatternCreator::entryPointText()
{
    QFETCH(QString, text);
    QFETCH(int, entry);
    QFETCH(QString, shown);
    SurveyPatternCreator creator;
    creator.setEntryPointFromString(text);
    QCOMPARE(creator.getEntryPoint(), entry);
    QCOMPARE(creator.getEntryPointString(), shown);
}

void TestSurveyPatternCreator::clearKeepsParametersAndDistances()
{
    SurveyPatternCreator creator;
    creator.calcImageFootprint(13.2, 8.8, 80, 70, 8.8, 100, 5472, 3648);
    creator.setSurveyWaypointList({QGeoCoordinate(10, 20), QGeoCoordinate(10.001, 20)});
    creator.setLanePointList({QGeoCoordinate(10, 20)});
    // Drops both point lists but leaves the camera figures, so a new pattern can be laid out
    // without another calcImageFootprint call.
    creator.clearSurveyPattern();
    QVERIFY(creator.surveyWaypointList().isEmpty());
    QVERIFY(creator.lanePointList().isEmpty());
    QCOMPARE(creator.getImageFootprintWidth(), 45.0);
    QCOMPARE(creator.getImageFootprintHeight(), 20.0);
    QCOMPARE(creator.getSurveyAltitude(), 100.0);
}

void TestSurveyPatternCreator::footprint_data()
{
    QTest::addColumn<int>("planType");
    QTest::addColumn<QString>("distanceUnit");
    QTest::addColumn<double>("altitude");
    QTest::addColumn<double>("sensorX");
    QTest::addColumn<double>("sensorY");
    QTest::addColumn<double>("spacing");
    QTest::addColumn<double>("trigger");
    QTest::addColumn<double>("altitudeMeters");
    QTest::addColumn<double>("gsd");
    // The sensor covers 13.2 x 100 / 8.8 = 150 m across and 8.8 x 100 / 8.8 = 100 m along the
    // ground. The side overlap of 70 % leaves 30 % of the width, 45 m between lanes; the front
    // overlap of 80 % leaves 20 % of the depth, 20 m between shots. The GSD is 15000 cm / 5472
    // pixels = 2.7412.
    QTest::newRow("survey") << 1 << "Meters" << 100.0 << 13.2 << 8.8 << 45.0 << 20.0 << 100.0 << 2.7412;
    QTest::newRow("corridor as survey") << 5 << "Meters" << 100.0 << 13.2 << 8.8 << 45.0 << 20.0 << 100.0 << 2.7412;
    // 328 ft x 0.3048 = 99.9744 m, and the lengths shrink in step: 45 x 0.999744 = 44.98848.
    // Results are in metres even when the altitude is given in feet.
    QTest::newRow("survey in feet") << 1 << "Feets" << 328.0 << 13.2 << 8.8 << 44.98848 << 19.99488 << 99.9744
                                    << 2.7405;
    // Neither projection nor overlap touches the two lengths here, yet the GSD still takes the
    // first argument as a sensor width: 5 x 100 x 100 / (8.8 x 5472) = 1.0383.
    QTest::newRow("spraying takes spacing and trigger as given")
        << 2 << "Meters" << 100.0 << 5.0 << 2.0 << 5.0 << 2.0 << 100.0 << 1.0383;
}

void TestSurveyPatternCreator::footprint()
{
    QFETCH(int, planType);
    QFETCH(QString, distanceUnit);
    QFETCH(double, altitude);
    QFETCH(double, sensorX);
    QFETCH(double, sensorY);
    QFETCH(double, spacing);
    QFETCH(double, trigger);
    QFETCH(double, altitudeMeters);
    QFETCH(double, gsd);
    // Unit and plan type must be set before calcImageFootprint: one decides how the altitude is
    // converted, the other which of the two ways the lengths are found.
    SurveyFixture::useUnits(distanceUnit);
    SettingsHandler::getInstance()->setMissionPlanType(planType);
    SurveyPatternCreator creator;
    creator.calcImageFootprint(sensorX, sensorY, 80, 70, 8.8, altitude, 5472, 3648);
    QVERIFY2(qAbs(creator.getImageFootprintWidth() - spacing) < 1e-9, qPrintable(QString::number(creator.getImageFootprintWidth(), 'g', 12)));
    QVERIFY2(qAbs(creator.getImageFootprintHeight() - trigger) < 1e-9, qPrintable(QString::number(creator.getImageFootprintHeight(), 'g', 12)));
    QVERIFY(qAbs(creator.getSurveyAltitude() - altitudeMeters) < 1e-9);
    // The table holds four decimals, so the GSD is rounded to four before it is compared.
    QCOMPARE(qRound(creator.getFlightGSD() * 10000) / 10000.0, gsd);
    QCOMPARE(MissionStatistics::getInstance()->getSurveyCamTriggDist(), creator.getImageFootprintHeight());
    // The third and fourth arguments are front, then side overlap. Swapped, they would change both
    // lengths as well as these two values.
    QCOMPARE(creator.getImageFrontOverLap(), 80.0);
    QCOMPARE(creator.getImageSideOverLap(), 70.0);
    QCOMPARE(creator.getImageWidth(), 5472.0);
    QCOMPARE(creator.getImageHeight(), 3648.0);
}

void TestSurveyPatternCreator::areaInEveryUnit_data()
{
    QTest::addColumn<QString>("unit");
    QTest::addColumn<double>("shown");
    QTest::newRow("square feet") << "Square Feet" << 13288.76;
    QTest::newRow("square metres") << "Square Meters" << 1234.57;
    // 0.0012 km2 rounds away. QCOMPARE compares doubles relative to their size, so an expected 0.0
    // accepts no tiny remainder: the result must really be rounded.
    QTest::newRow("square kilometres") << "Square Kilometers" << 0.0;
    QTest::newRow("hectares") << "Hecteres" << 0.12;
    QTest::newRow("acres") << "Acres" << 0.31;
    QTest::newRow("square miles") << "Square Miles" << 0.0;
}

void TestSurveyPatternCreator::areaInEveryUnit()
{
    QFETCH(QString, unit);
    QFETCH(double, shown);
    SurveyFixture::useUnits(QStringLiteral("Meters"), unit);
    SurveyPatternCreator creator;
    QCOMPARE(creator.convertAreaAsPerUnit(1234.5678), shown);
    // Square miles keep three decimals: a large field shows them.
    if (unit == QLatin1String("Square Miles"))
        QCOMPARE(creator.convertAreaAsPerUnit(5000000), 1.931);
}

void TestSurveyPatternCreator::polygonAreaOfAKnownField()
{
    SurveyFixture::useUnits(QStringLiteral("Meters"), QStringLiteral("Square Meters"));
    SurveyPatternCreator creator;
    // 200 m x 100 m; the area formula works on the 6378137 m sphere, the positions on 6371000 m.
    QList<QGeoCoordinate> ring = SurveyFixture::rectangle(QGeoCoordinate(0.0, 0.0), 200, 100);
    ring.append(ring.first());
    // Area grows with the square of the radius, so the field measures 20000 x 1.00224, about 20045
    // m2. Against a plain 20000 the first check would miss its tolerance of 5.
    const double scale = (6378137.0 / 6371000.0) * (6378137.0 / 6371000.0);
    QVERIFY(qAbs(creator.calcOuterFencePolygonArea(ring) - 20000 * scale) < 5);
    // Vertices rounded to six decimals (about 0.1 m) move the area by a few square metres.
    QVERIFY(qAbs(creator.calcSurveyPolygonArea(ring) - 20000 * scale) < 30);
    // Reads the area stored by the calcSurveyPolygonArea call just above, so it has to follow it.
    QVERIFY(qAbs(creator.getSurveyArea() - 20000 * scale) < 30);
    SurveyFixture::useUnits(QStringLiteral("Meters"), QStringLiteral("Acres"));
    // 20045 / 4046.86 = 4.953, shown as 4.95. The allowance is one step of the second decimal,
    // since the rounded vertices may tip the last digit, plus a hair for binary fractions.
    QVERIFY(qAbs(creator.calcSurveyPolygonArea(ring) - 4.95) <= 0.0100001);
    // Fewer than three points enclose nothing.
    QCOMPARE(creator.calcOuterFencePolygonArea(ring.mid(0, 2)), 0.0);
}

void TestSurveyPatternCreator::planDistanceImagesAndTime_data()
{
    QTest::addColumn<QString>("distanceUnit");
    QTest::addColumn<QString>("speedUnit");
    QTest::addColumn<double>("speed");
    QTest::addColumn<double>("shownDistance");
    QTest::addColumn<QString>("time");
    // 1501.5 m at 5 m/s take 300.3 s; the part of a second is not shown.
    QTest::newRow("metres, 5 m/s") << "Meters" << "Meters/Seconds" << 5.0 << 1501.5 << "00:05:00";
    QTest::newRow("feet, 5 m/s") << "Feets" << "Meters/Seconds" << 5.0 << 4926.4 << "00:05:00";
    // 18 km/h / 3.6 = 5 m/s, so the time equals that of the first row.
    QTest::newRow("metres, 18 km/h") << "Meters" << "Kilometers/Hour" << 18.0 << 1501.5 << "00:05:00";
    // 1501 whole seconds are 25 x 60 + 1.
    QTest::newRow("metres, 1 m/s") << "Meters" << "Meters/Seconds" << 1.0 << 1501.5 << "00:25:01";
}

void TestSurveyPatternCreator::planDistanceImagesAndTime()
{
    QFETCH(QString, distanceUnit);
    QFETCH(QString, speedUnit);
    QFETCH(double, speed);
    QFETCH(double, shownDistance);
    QFETCH(QString, time);
    SurveyFixture::useUnits(distanceUnit, QStringLiteral("Square Meters"), speedUnit);
    SettingsHandler *settings = SettingsHandler::getInstance();
    settings->setFlightSpeed(speed);
    settings->getFlightSpeed();
    SurveyPatternCreator creator;
    // Lane spacing and trigger distance set directly, without camera data.
    creator.setImageFootprint(45, 20);
    // Three legs of 500.5 m, measured in single precision: within centimetres of 1501.5 m.
    const QGeoCoordinate start(12.0, 77.0);
    const QGeoCoordinate north = offset(start, 500.5, 0);
    const QGeoCoordinate east = SurveyFixture::offset(north, 0, 500.5);
    creator.setSurveyWaypointList({start, north, east, offset(east, -500.5, 0)});
    // Must run before the getters below: it returns the length in the distance unit and stores the
    // image count and the length in metres. 1501.5 / 20 = 75.07 gives 75 images, the fraction
    // being dropped.
    const double distance = creator.calcTotalSurveyDistance();
    QVERIFY2(qAbs(distance - shownDistance) < shownDistance * 0.0005, qPrintable(QString::number(distance)));
    QCOMPARE(creator.getImageCount(), 75);
    QCOMPARE(MissionStatistics::getInstance()->getSurveyImageCount(), 75.0);
    // Stays in metres in the feet row too.
    QVERIFY(qAbs(creator.getTotalPlanDistanceInMeters() - 1501.5) < 1);
    QCOMPARE(creator.calcTotalSurveyFlightTime(), time);
}

void TestSurveyPatternCreator::zeroTriggerDistanceAndSpeedGiveNothing()
{
    SettingsHandler *settings = SettingsHandler::getInstance();
    settings->setFlightSpeed(0);
    settings->getFlightSpeed();
    SurveyPatternCreator creator;
    // The trigger distance would be the divisor for the image count and the speed the one for the
    // flight time; with both at 0 the results have to be zero, not infinite.
    creator.setImageFootprint(45, 0);
    const QGeoCoordinate start(12.0, 77.0);
    creator.setSurveyWaypointList({start, offset(start, 1000, 0)});
    QVERIFY(creator.calcTotalSurveyDistance() > 999);
    QCOMPARE(creator.getImageCount(), 0);
    QCOMPARE(creator.calcTotalSurveyFlightTime(), QStringLiteral("00:00:00"));
    // A single point has no length and stores nothing.
    creator.setSurveyWaypointList({start});
    QCOMPARE(creator.calcTotalSurveyDistance(), 0.0);
    // Still the 1000 m of the two-point plan.
    QVERIFY(creator.getTotalPlanDistanceInMeters() > 999);
    QCOMPARE(creator.calcTotalPlanDistance({start}), 0.0);
}

void TestSurveyPatternCreator::sprayingAreaAndSpots()
{
    SurveyPatternCreator creator;
    creator.setImageFootprint(5, 2);
    const QGeoCoordinate b0(12.0, 77.0);
    const QList<QGeoCoordinate> points{b0,
                                       offset(b0, 100, 0),
                                       offset(b0, 100, 5),
                                       offset(b0, 0, 5),
                                       offset(b0, 0, 10),
                                       offset(b0, 100, 10)};
    creator.setSurveyWaypointList(points);
    // A 1 starts spraying on the leg to the next point and a 0 ends it: the three 100 m lanes
    // count, the 5 m crossings between them do not.
    creator.setCoordTypeList({1, 0, 1, 0, 1, 0});
    QCOMPARE(creator.calcSprayinSpots(), 3);
    // Three lanes of 100 m at 5 m spacing.
    QVERIFY(qAbs(creator.calcSprayingArea() - 1500) < 1);
    // Types missing for the later points count as no spraying.
    creator.setCoordTypeList({1});
    // Just the first lane is left: 100 m x 5 m = 500 m2. The list is shorter than the waypoints,
    // so the lookup must not run past its end.
    QVERIFY(qAbs(creator.calcSprayingArea() - 500) < 0.1);
    creator.setSurveyWaypointList({b0});
    QCOMPARE(creator.calcSprayingArea(), 0.0);
}

void TestSurveyPatternCreator::inFlightFigures()
{
    SettingsHandler *settings = SettingsHandler::getInstance();
    SurveyPatternCreator creator;
    creator.setImageFootprint(5, 2);
    settings->setMissionPlanType(2);
    creator.resetArea();
    creator.calcTotalCoveredArea(QGeoCoordinate(12, 77));
    QCOMPARE(creator.calcTotalCoveredArea(QGeoCoordinate(12, 77)), 40.0);

    settings->setMissionPlanType(1);
    // Without this reset the 40 of the spraying part would be carried into the survey figure.
    creator.resetArea();
    // The statistics hold no footprint, so the generator's own one counts.
    QCOMPARE(creator.calcTotalCoveredArea(QGeoCoordinate(12, 77)), 10.0);
    MissionStatistics::getInstance()->setImageFootprint(100, 150);
    // A running total: 10 from the call before plus 100 x 150. It grows although the position has
    // not changed.
    QCOMPARE(creator.calcTotalCoveredArea(QGeoCoordinate(12, 77)), 15010.0);
    // 1500 m from the last covered point at 100 m x 150 m per image: about 100 images.
    const QGeoCoordinate far = offset(QGeoCoordinate(12, 77), 1500, 0);
    QVERIFY(qAbs(creator.calcDistance(far) - 100) < 0.1);
    MissionStatistics::getInstance()->setImageFootprint(0, 0);
    // A zero footprint in the statistics gives 0 here; calcDistance does not fall back to the
    // creator's 5 m x 2 m as calcTotalCoveredArea does.
    QCOMPARE(creator.calcDistance(far), 0.0);

    creator.resetArea();
    // The 1500 m leg times the lane spacing of 5 m.
    QVERIFY(qAbs(creator.calcFlyviewSprayingArea(QGeoCoordinate(12, 77), far) - 7500) < 2);
    MissionStatistics::getInstance()->setImageFootprint(100, 150);
    creator.setSurveyWaypointList({QGeoCoordinate(12, 77), far});
    // Makes the last waypoint the reference point, so the distance is 0 at far and the full 100
    // back at the first waypoint.
    creator.setLastCoord();
    QVERIFY(qAbs(creator.calcDistance(far)) < 1e-9);
    QVERIFY(qAbs(creator.calcDistance(QGeoCoordinate(12, 77)) - 100) < 0.1);
    // The statistics outlive this creator and init sets no footprint there, so the zero is put
    // back; the fallback checked earlier in this test relies on it.
    MissionStatistics::getInstance()->setImageFootprint(0, 0);
}

QTEST_MAIN(TestSurveyPatternCreator)
#include "tst_surveypatterncreator.moc"
