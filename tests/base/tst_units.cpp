// The one table of display-unit factors: each conversion at figures the pages show, the way there
// and back in every unit, and an index the table does not hold, which leaves the value alone.
#include "base/units.h"

#include <QtTest>

#include <climits>
#include <cmath>

namespace {

// The order is a contract: an enumerator's value indexes both kOpNames and the pastEnd array, and
// the loop over all ops runs from the first enumerator to the last. A new op needs an entry at the
// same position in each, and a case in apply().
enum Op {
    DistanceToMeters,
    MetersToDistance,
    SpeedToMps,
    MpsToSpeed,
    SpeedByDisplayFactor,
    WholeSpeed,
    SquareMetersToArea,
    AreaToSquareMeters,
};

// Puts every conversion behind one signature, so a table row can name its conversion by an int
// column and a round trip can chain two of them.
double apply(int op, double value, int unit)
{
    switch (op) {
    case DistanceToMeters: return Units::distanceToMeters(value, unit);
    case MetersToDistance: return Units::metersToDistance(value, unit);
    case SpeedToMps: return Units::speedToMetersPerSecond(value, unit);
    case MpsToSpeed: return Units::metersPerSecondToSpeed(value, unit);
    case SpeedByDisplayFactor: return Units::speedByDisplayFactor(value, unit);
    case WholeSpeed: return Units::wholeSpeedFromMetersPerSecond(value, unit);
    case SquareMetersToArea: return Units::squareMetersToArea(value, unit);
    case AreaToSquareMeters: return Units::areaToSquareMeters(value, unit);
    }
    // NaN fails both the comparison in figures() and the <= in roundTrip(), so an op without a
    // case cannot pass unnoticed.
    return std::nan("");
}

const char *const kOpNames[] = {"distance to m", "m to distance", "speed to m/s", "m/s to speed",
                                "m/s by display factor", "whole speed", "m2 to area", "area to m2"};

} // namespace

class TestUnits : public QObject
{
    Q_OBJECT
private slots:
    void figures_data();
    void figures();
    void roundTrip_data();
    void roundTrip();
    void unknownUnitLeavesTheValue_data();
    void unknownUnitLeavesTheValue();
    void temperature_data();
    void temperature();
    void namesAndDecimals();
};

// The expected figures pin the factors' own rounding, not textbook values, so a more precise
// factor makes rows fail.
void TestUnits::figures_data()
{
    QTest::addColumn<int>("op");
    QTest::addColumn<int>("unit");
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("expected");
    // The casts are needed because QtTest checks each streamed value against the column's type,
    // and a bare enumerator is not an int.
    QTest::newRow("10 ft") << int(DistanceToMeters) << int(Units::Feet) << 10.0 << 3.048;
    QTest::newRow("10 m stays") << int(DistanceToMeters) << int(Units::Meters) << 10.0 << 10.0;
    // Shown by the exact inverse, not the labels' 3.281: 30.48 m is 100 ft again.
    QTest::newRow("30.48 m in ft") << int(MetersToDistance) << int(Units::Feet) << 30.48 << 100.0;
    // The stored factor has six figures: 36 x 0.277778 = 10.000008, where the exact answer is 10.
    QTest::newRow("36 km/h") << int(SpeedToMps) << int(Units::KilometersPerHour) << 36.0 << 10.000008;
    QTest::newRow("10 mph") << int(SpeedToMps) << int(Units::MilesPerHour) << 10.0 << 4.4704;
    QTest::newRow("10 kn") << int(SpeedToMps) << int(Units::Knots) << 10.0 << 5.14444;
    QTest::newRow("5.14444 m/s in kn") << int(MpsToSpeed) << int(Units::Knots) << 5.14444 << 10.0;
    QTest::newRow("10 m/s by ft/s factor") << int(SpeedByDisplayFactor) << int(Units::FeetPerSecond) << 10.0 << 32.8084;
    // The display factor is the round 3.6, separate from the stored 0.277778, so this direction
    // gives exactly 36.
    QTest::newRow("10 m/s by km/h factor") << int(SpeedByDisplayFactor) << int(Units::KilometersPerHour) << 10.0 << 36.0;
    QTest::newRow("10 m/s by mph factor") << int(SpeedByDisplayFactor) << int(Units::MilesPerHour) << 10.0 << 22.3694;
    QTest::newRow("10 m/s by kn factor") << int(SpeedByDisplayFactor) << int(Units::Knots) << 10.0 << 19.4384;
    QTest::newRow("m/s by its own factor") << int(SpeedByDisplayFactor) << int(Units::MetersPerSecond) << 7.25 << 7.25;
    // 1.25 x 3.6 = 4.5, which goes up to 5.
    QTest::newRow("whole km/h, half up") << int(WholeSpeed) << int(Units::KilometersPerHour) << 1.25 << 5.0;
    // Halves go towards plus infinity: -4.5 becomes -4. Rounding away from zero, as std::round
    // does, would give -5.
    QTest::newRow("whole km/h, negative half up") << int(WholeSpeed) << int(Units::KilometersPerHour) << -1.25 << -4.0;
    QTest::newRow("whole m/s unrounded") << int(WholeSpeed) << int(Units::MetersPerSecond) << 2.6 << 2.6;
    QTest::newRow("10 m2 in ft2") << int(SquareMetersToArea) << int(Units::SquareFeet) << 10.0 << 107.639;
    QTest::newRow("1 ha") << int(SquareMetersToArea) << int(Units::Hectares) << 10000.0 << 1.0;
    QTest::newRow("2.5 km2") << int(SquareMetersToArea) << int(Units::SquareKilometers) << 2500000.0 << 2.5;
    QTest::newRow("1 ha in acres") << int(SquareMetersToArea) << int(Units::Acres) << 10000.0 << 2.47105;
    QTest::newRow("1 km2 in mi2") << int(SquareMetersToArea) << int(Units::SquareMiles) << 1000000.0 << 0.386102;
    QTest::newRow("m2 stays") << int(SquareMetersToArea) << int(Units::SquareMeters) << 12.5 << 12.5;
    // Back from square feet the factor is 0.0929, not the inverse of the 10.7639 used above, hence
    // 9.29 and not 9.2903.
    QTest::newRow("100 ft2, rounded factor") << int(AreaToSquareMeters) << int(Units::SquareFeet) << 100.0 << 9.29;
    QTest::newRow("2 acres") << int(AreaToSquareMeters) << int(Units::Acres) << 2.0 << 8093.72;
    QTest::newRow("1 mi2") << int(AreaToSquareMeters) << int(Units::SquareMiles) << 1.0 << 2589988.110336;
    QTest::newRow("1.5 km2") << int(AreaToSquareMeters) << int(Units::SquareKilometers) << 1.5 << 1500000.0;
    QTest::newRow("1 ha back") << int(AreaToSquareMeters) << int(Units::Hectares) << 1.0 << 10000.0;
}

// QCOMPARE on doubles allows a relative difference of about 1e-12, enough to absorb last-bit noise
// while still telling 10.000008 from 10.
void TestUnits::figures()
{
    QFETCH(int, op);
    QFETCH(int, unit);
    QFETCH(double, value);
    QFETCH(double, expected);
    QCOMPARE(apply(op, value, unit), expected);
}

void TestUnits::roundTrip_data()
{
    QTest::addColumn<int>("there");
    QTest::addColumn<int>("back");
    QTest::addColumn<int>("unit");
    QTest::addColumn<double>("relativeError"); // of the factors' rounding; 0 where they are inverses
    // This and the loops below step through the unit values as ints, so each family's enumerators
    // must stay consecutive with the named ones at its ends.
    for (int u = Units::Meters; u <= Units::Feet; ++u)
        QTest::addRow("distance %d", u) << int(DistanceToMeters) << int(MetersToDistance) << u << 0.0;
    for (int u = Units::MetersPerSecond; u <= Units::Knots; ++u)
        QTest::addRow("speed %d", u) << int(SpeedToMps) << int(MpsToSpeed) << u << 0.0;
    // The display factors against the stored ones: rounded to six figures, they part by up to 3.2e-6.
    const double displayError[] = {0.0, 1e-7, 2e-6, 1e-6, 4e-6};
    // The bounds are indexed by the unit's own value, so they follow the enum's order. For knots,
    // 0.514444 x 1.94384 = 0.9999968, which is 3.2e-6 short and within the 4e-6 allowed.
    for (int u = Units::FeetPerSecond; u <= Units::Knots; ++u)
        QTest::addRow("speed display factor %d", u) << int(SpeedToMps) << int(SpeedByDisplayFactor) << u
                                                    << displayError[u];
    // The square foot's 0.0929 against 10.7639 is off by 3.4e-5, acres and square miles by < 1e-6.
    const double areaError[] = {4e-5, 0.0, 0.0, 0.0, 1e-6, 1e-6};
    for (int u = Units::SquareFeet; u <= Units::SquareMiles; ++u)
        QTest::addRow("area %d", u) << int(AreaToSquareMeters) << int(SquareMetersToArea) << u << areaError[u];
}

void TestUnits::roundTrip()
{
    QFETCH(int, there);
    QFETCH(int, back);
    QFETCH(int, unit);
    QFETCH(double, relativeError);
    for (double value : {0.0, 1.0, 25.0, 60.0, 123.456, 9999.5, -40.0}) {
        const double again = apply(back, apply(there, value, unit), unit);
        // The 1e-15 floor leaves room for last-bit rounding where the factors are true inverses,
        // and the scale of at least 1 keeps the bound above zero for the value 0. For 60 kn the
        // bound is 4e-6 x 60 = 2.4e-4, against an actual loss of about 1.9e-4.
        const double allowed = std::max(relativeError, 1e-15) * std::max(1.0, std::fabs(value));
        // Seventeen significant digits tell any two doubles apart, so a failure message never
        // shows two equal numbers.
        QVERIFY2(std::fabs(again - value) <= allowed,
                 qPrintable(QStringLiteral("%1 came back as %2").arg(value, 0, 'g', 17).arg(again, 0, 'g', 17)));
    }
}

void TestUnits::unknownUnitLeavesTheValue_data()
{
    QTest::addColumn<int>("op");
    QTest::addColumn<int>("unit");
    // One past the last unit of the family each op takes, in Op order: two distance ops, four
    // speed ops, two area ops.
    const int pastEnd[] = {Units::Feet + 1,  Units::Feet + 1,  Units::Knots + 1,       Units::Knots + 1,
                           Units::Knots + 1, Units::Knots + 1, Units::SquareMiles + 1, Units::SquareMiles + 1};
    for (int op = DistanceToMeters; op <= AreaToSquareMeters; ++op) {
        // -1 tests the lower bound, the next index the exact upper end, and INT_MAX an index far
        // outside the table.
        QTest::addRow("%s, -1", kOpNames[op]) << op << -1;
        QTest::addRow("%s, past the end", kOpNames[op]) << op << pastEnd[op];
        QTest::addRow("%s, INT_MAX", kOpNames[op]) << op << INT_MAX;
    }
}

void TestUnits::unknownUnitLeavesTheValue()
{
    QFETCH(int, op);
    QFETCH(int, unit);
    // 2.6 matters for the whole-speed op: if it rounded before looking at the unit, 3 would come
    // back.
    for (double value : {0.0, 2.6, -1234.5678, 1e300})
        QCOMPARE(apply(op, value, unit), value);
}

void TestUnits::temperature_data()
{
    QTest::addColumn<double>("celsius");
    QTest::addColumn<double>("fahrenheit");
    QTest::addColumn<double>("byNineFifths");
    // At -40 both scales read the same, so an offset applied on the wrong side of the factor shows
    // here.
    QTest::newRow("-40") << -40.0 << -40.0 << -40.0;
    QTest::newRow("0") << 0.0 << 32.0 << 32.0;
    QTest::newRow("100") << 100.0 << 212.0 << 212.0;
    // Where the two forms part in the last bit: each keeps the figure its page has shown.
    QTest::newRow("49.95") << 49.95 << 49.95 * 1.8 + 32 << 49.95 * 9 / 5 + 32;
}

void TestUnits::temperature()
{
    QFETCH(double, celsius);
    QFETCH(double, fahrenheit);
    QFETCH(double, byNineFifths);
    QCOMPARE(Units::celsiusToFahrenheit(celsius), fahrenheit);
    QCOMPARE(Units::celsiusToFahrenheitByNineFifths(celsius), byNineFifths);
    // An absolute bound is used because a relative one has no room at 0 degrees.
    QVERIFY(std::fabs(Units::fahrenheitToCelsius(Units::celsiusToFahrenheit(celsius)) - celsius) < 1e-12);
    // The comparisons above tolerate more than a last-bit difference and would accept either form,
    // so only this exact != proves that the two functions compute differently.
    if (QByteArray(QTest::currentDataTag()) == "49.95")
        QVERIFY(Units::celsiusToFahrenheit(celsius) != Units::celsiusToFahrenheitByNineFifths(celsius));
}

void TestUnits::namesAndDecimals()
{
    // Names match whole and case-sensitively, with no trimming. Anything else gives -1, an index
    // the conversions answer by leaving the value alone.
    QCOMPARE(Units::distanceUnitNamed(QStringLiteral("Meters")), int(Units::Meters));
    QCOMPARE(Units::distanceUnitNamed(QStringLiteral("Feets")), int(Units::Feet));
    for (const char *other : {"Feet", "meters", "fts", "", "Meters "})
        QCOMPARE(Units::distanceUnitNamed(QString::fromLatin1(other)), -1);
    // A square mile is the largest of these units, so it alone gets a third decimal.
    for (int u = Units::SquareFeet; u <= Units::SquareMiles; ++u)
        QCOMPARE(Units::areaDecimals(u), u == Units::SquareMiles ? 3 : 2);
}

// No application object is created, which is enough because the tests call plain functions and
// need no event loop.
QTEST_APPLESS_MAIN(TestUnits)
#include "tst_units.moc"
