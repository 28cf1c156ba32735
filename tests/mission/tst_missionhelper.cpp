// Spherical geodesy: distances, bearings, destinations and midpoints on the 6371 km sphere.
#include "mission/missionhelper.h"

#include <QtTest>

// Checks the geodesy helper against values worked out for a sphere of radius 6371 km. Distances
// are in metres and bearings in degrees clockwise from north, except for the single-precision leg,
// which is in kilometres. Data tables cover distance with bearing, destination and midpoint, and
// further cases tie the functions together by comparing the static forms with the instance methods
// and by measuring a computed destination back. Coordinates go in and come out in degrees.
class TestMissionHelper : public QObject
{
    Q_OBJECT
private slots:
    void distanceAndBearing_data();
    void distanceAndBearing();
    void destination_data();
    void destination();
    void destinationIsNotWrappedAcrossTheAntimeridian();
    void midpoint_data();
    void midpoint();
    void altitudeNeverReachesTheResult();
    void staticAndInvokableFormsAgree();
    void destinationAndDistanceAreInverse();
    void singlePrecisionLeg();
};

void TestMissionHelper::distanceAndBearing_data()
{
    QTest::addColumn<QGeoCoordinate>("from");
    QTest::addColumn<QGeoCoordinate>("to");
    QTest::addColumn<double>("meters");
    QTest::addColumn<double>("bearing");

    // Two equal points have no direction between them; the agreed bearing is 0.
    QTest::newRow("same point") << QGeoCoordinate(18.5, 73.8) << QGeoCoordinate(18.5, 73.8) << 0.0 << 0.0;
    // One degree of a great circle is 6371000 * pi / 180, or 111194.93 m.
    QTest::newRow("one degree east on the equator") << QGeoCoordinate(0, 0) << QGeoCoordinate(0, 1) << 111194.93
                                                    << 90.0;
    QTest::newRow("one degree west") << QGeoCoordinate(0, 1) << QGeoCoordinate(0, 0) << 111194.93 << 270.0;
    QTest::newRow("due north") << QGeoCoordinate(10, 10) << QGeoCoordinate(11, 10) << 111194.93 << 0.0;
    QTest::newRow("due south") << QGeoCoordinate(11, 10) << QGeoCoordinate(10, 10) << 111194.93 << 180.0;
    // Quarter of a great circle.
    QTest::newRow("pole") << QGeoCoordinate(0, 0) << QGeoCoordinate(90, 0) << 10007543.40 << 0.0;
}

void TestMissionHelper::distanceAndBearing()
{
    QFETCH(QGeoCoordinate, from);
    QFETCH(QGeoCoordinate, to);
    QFETCH(double, meters);
    QFETCH(double, bearing);
    MissionHelper *helper = MissionHelper::getInstance();
    // The tolerance of 1 cm fits expected values written with two decimals.
    QVERIFY2(qAbs(helper->calcDistanceBetweenTwoWaypoint(from, to) - meters) < 0.01,
             qPrintable(QString::number(helper->calcDistanceBetweenTwoWaypoint(from, to), 'f', 4)));
    const double b = helper->calcHeadingBetweenTwoGeocoordinates(from, to);
    QVERIFY(b >= 0 && b <= 360);
    // A plain difference that does not wrap, so a due north result just below 360 would fail
    // against the expected 0 although it passes the range check above.
    QVERIFY2(qAbs(b - bearing) < 1e-9, qPrintable(QString::number(b, 'f', 12)));
}

void TestMissionHelper::destination_data()
{
    QTest::addColumn<QGeoCoordinate>("from");
    QTest::addColumn<double>("distance");
    QTest::addColumn<double>("bearing");
    QTest::addColumn<double>("latitude");
    QTest::addColumn<double>("longitude");

    QTest::newRow("zero distance") << QGeoCoordinate(10, 10) << 0.0 << 0.0 << 10.0 << 10.0;
    // 1000 m divided by 111194.93 m per degree is 0.008993216 degrees, which is added to latitude
    // 10.
    QTest::newRow("1 km north") << QGeoCoordinate(10, 10) << 1000.0 << 0.0 << 10.008993216 << 10.0;
    // A negative distance moves the other way; a bearing beyond 360 is taken as it comes.
    QTest::newRow("negative distance") << QGeoCoordinate(10, 10) << -1000.0 << 0.0 << 9.991006784 << 10.0;
    // 450 is 360 + 90, so the point moves one degree east.
    QTest::newRow("bearing 450 is east") << QGeoCoordinate(0, 0) << 111194.93 << 450.0 << 0.0 << 1.0;
}

void TestMissionHelper::destination()
{
    QFETCH(QGeoCoordinate, from);
    QFETCH(double, distance);
    QFETCH(double, bearing);
    QFETCH(double, latitude);
    QFETCH(double, longitude);
    const QGeoCoordinate c = MissionHelper::getInstance()->calcDestinationGeocoordFromHeading(from, distance, bearing);
    QVERIFY2(qAbs(c.latitude() - latitude) < 5e-10, qPrintable(QString::number(c.latitude(), 'f', 12)));
    // Looser than for latitude, because the 111194.93 m in the table is itself rounded and shifts
    // the result by some 3e-8 degrees.
    QVERIFY2(qAbs(c.longitude() - longitude) < 1e-6, qPrintable(QString::number(c.longitude(), 'f', 12)));
}

void TestMissionHelper::destinationIsNotWrappedAcrossTheAntimeridian()
{
    const QGeoCoordinate c =
        MissionHelper::getInstance()->calcDestinationGeocoordFromHeading(QGeoCoordinate(0, 179.999), 1000, 90);
    // 179.999 plus 0.008993 gives 180.007993, where a wrapped value would be -179.992007. The
    // two-argument constructor of QGeoCoordinate sets nothing when a longitude is out of range, so
    // a result built that way would be NaN and fail here.
    QVERIFY2(c.longitude() > 180.0, qPrintable(QString::number(c.longitude(), 'f', 9)));
    QVERIFY(qAbs(c.longitude() - (179.999 + 1000 / 111194.93)) < 1e-7);
}

void TestMissionHelper::midpoint_data()
{
    QTest::addColumn<QGeoCoordinate>("a");
    QTest::addColumn<QGeoCoordinate>("b");
    QTest::addColumn<double>("latitude");
    QTest::addColumn<double>("longitude");
    QTest::addColumn<double>("tolerance");

    QTest::newRow("equator quarter") << QGeoCoordinate(0, 0) << QGeoCoordinate(0, 90) << 0.0 << 45.0 << 1e-12;
    // The midpoint lies on the great circle, so it is not the plain average (20, 30). The expected
    // values have three decimals, hence the wider tolerance.
    QTest::newRow("oblique") << QGeoCoordinate(10, 20) << QGeoCoordinate(30, 40) << 20.282 << 29.352 << 5e-4;
    QTest::newRow("same point") << QGeoCoordinate(-33.9, 151.2) << QGeoCoordinate(-33.9, 151.2) << -33.9 << 151.2
                                << 1e-12;
}

void TestMissionHelper::midpoint()
{
    QFETCH(QGeoCoordinate, a);
    QFETCH(QGeoCoordinate, b);
    QFETCH(double, latitude);
    QFETCH(double, longitude);
    QFETCH(double, tolerance);
    const QGeoCoordinate m = MissionHelper::getInstance()->calcMidpointGeocoordinate(a, b);
    QVERIFY2(qAbs(m.latitude() - latitude) < tolerance, qPrintable(QString::number(m.latitude(), 'f', 6)));
    QVERIFY2(qAbs(m.longitude() - longitude) < tolerance, qPrintable(QString::number(m.longitude(), 'f', 6)));
}

void TestMissionHelper::altitudeNeverReachesTheResult()
{
    MissionHelper *helper = MissionHelper::getInstance();
    const QGeoCoordinate high(10, 10, 500);
    const QGeoCoordinate low(10.5, 10.5, -20);
    // In Qt a NaN altitude marks a coordinate that has only latitude and longitude, so the 500 m
    // of the input must not be carried over.
    QVERIFY(qIsNaN(helper->calcDestinationGeocoordFromHeading(high, 100, 45).altitude()));
    QVERIFY(qIsNaN(helper->calcMidpointGeocoordinate(high, low).altitude()));
    // The 520 m difference in height adds nothing: this is distance along the sphere, not slant
    // range.
    QCOMPARE(helper->calcDistanceBetweenTwoWaypoint(high, low),
             helper->calcDistanceBetweenTwoWaypoint(QGeoCoordinate(10, 10), QGeoCoordinate(10.5, 10.5)));
}

void TestMissionHelper::staticAndInvokableFormsAgree()
{
    MissionHelper *helper = MissionHelper::getInstance();
    const QGeoCoordinate a(47.3977, 8.5456), b(47.4012, 8.5521);
    // The static forms take plain latitude and longitude pairs. Both forms must give the same
    // number, so a change to one formula has to reach the other.
    QCOMPARE(MissionHelper::distance({a.latitude(), a.longitude()}, {b.latitude(), b.longitude()}),
             helper->calcDistanceBetweenTwoWaypoint(a, b));
    QCOMPARE(MissionHelper::bearing({a.latitude(), a.longitude()}, {b.latitude(), b.longitude()}),
             helper->calcHeadingBetweenTwoGeocoordinates(a, b));
}

// Going d metres on bearing b and measuring back gives d and the reverse bearing.
void TestMissionHelper::destinationAndDistanceAreInverse()
{
    MissionHelper *helper = MissionHelper::getInstance();
    const QGeoCoordinate start(52.52, 13.405);
    // The bearings touch all four quadrants, with 0 and 359 on either side of north, where a
    // missing wrap from negative angles would show.
    for (double bearing : {0.0, 37.5, 135.0, 225.0, 359.0}) {
        const QGeoCoordinate end = helper->calcDestinationGeocoordFromHeading(start, 2500, bearing);
        QVERIFY(qAbs(helper->calcDistanceBetweenTwoWaypoint(start, end) - 2500) < 1e-6);
        // Measured from start to end, so the result is compared with the outgoing bearing itself.
        QVERIFY(qAbs(helper->calcHeadingBetweenTwoGeocoordinates(start, end) - bearing) < 1e-6);
    }
}

void TestMissionHelper::singlePrecisionLeg()
{
    const double km = MissionHelper::legKilometresSinglePrecision(0, 0, 0, 1);
    // Kilometres here, so the tolerance of 1e-4 is 10 cm, ten times wider than for the metre
    // version above.
    QVERIFY2(qAbs(km - 111.19493) < 1e-4, qPrintable(QString::number(km, 'f', 6)));
    // Comparing with 0.0 passes for zero only, so neither NaN nor a small rounding residue is
    // accepted for equal points.
    QCOMPARE(MissionHelper::legKilometresSinglePrecision(5, 5, 5, 5), 0.0);
}

QTEST_GUILESS_MAIN(TestMissionHelper)
#include "tst_missionhelper.moc"
