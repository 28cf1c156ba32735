/*
 * Checks unit handling from two sides: plain conversions with fixed factors, and the way stored
 * unit names turn into an index, a short label and a long name. Conversions are mostly called by
 * name through Qt's meta-object system, with rows naming the method, the argument and the expected
 * number. For the names, a settings file is written and read back by the handler. The handler is
 * one shared object whose unit indexes and conversion inputs persist between rows, so cases set
 * what they depend on first.
 */
#include "app/generalcalculation.h"
#include "app/settingshandler.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

namespace {

// Writes a complete settings file with the given names. Nothing changes in the handler until
// readGeneralSettingsData() is called.
void storeUnits(const QString &distance, const QString &area, const QString &speed,
                const QString &temperature)
{
    QJsonObject values{{"Distance", distance}, {"Area", area}, {"Speed", speed},
                       {"Temperature", temperature}, {"VantrelPassword", ""},
                       {"PilotName", ""}, {"PilotId", ""}, {"PilotEmailID", ""}};
    // Starting from the default document keeps the other positions valid; only the entry at
    // position 0 is swapped.
    QJsonArray array = SettingsHandler::defaultGeneralSettingsDocument();
    array.replace(0, QJsonObject{{"generalSettings", values}});
    QFile file(SettingsHandler::generalSettingsFileName());
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(QJsonDocument(array).toJson());
}

// Calls a conversion by its name, which also proves that it is reachable through the meta-object
// system. NaN stands for a call that could not be made.
double callDouble(const char *name, const QVariant &argument)
{
    double result = qQNaN();
    SettingsHandler *settings = SettingsHandler::getInstance();
    // The argument type must fit the method's signature, or the lookup fails. The two methods
    // named here take a double, the others a QVariant. qstrcmp() gives 0 for equal strings, hence
    // the comparison with 0.
    const bool asVariant = qstrcmp(name, "metersToFeet") != 0 && qstrcmp(name, "convertFeetsIntoMeters") != 0;
    bool invoked = asVariant
        ? QMetaObject::invokeMethod(settings, name, Q_RETURN_ARG(double, result), Q_ARG(QVariant, argument))
        : QMetaObject::invokeMethod(settings, name, Q_RETURN_ARG(double, result),
                                    Q_ARG(double, argument.toDouble()));
    // A failed call must not look like a result: 0.0 is a valid expectation in some rows, NaN in
    // none.
    return invoked ? result : qQNaN();
}

} // namespace

class TestSettingsUnits : public QObject
{
    Q_OBJECT

private slots:
    void lengthConversions_data();
    void lengthConversions();
    void areaConversions_data();
    void areaConversions();
    void speedConversions_data();
    void speedConversions();
    void roundedSpeedConversions_data();
    void roundedSpeedConversions();
    void temperatureConversions_data();
    void temperatureConversions();
    void unitResolution_data();
    void unitResolution();
    void unmatchedNameKeepsTheIndex();
    void longNamesCanBeSetDirectly();
    void selectors_data();
    void selectors();
    void generalCalculationSelectors();

private:
    // Not slots, so Qt Test does not run these two as cases. They hold the columns and the check
    // shared by the length, area, speed and temperature tests.
    void addConversionColumns();
    void checkConversion();
};

void TestSettingsUnits::addConversionColumns()
{
    QTest::addColumn<QByteArray>("operation");
    QTest::addColumn<QVariant>("argument");
    QTest::addColumn<double>("expected");
}

void TestSettingsUnits::checkConversion()
{
    QFETCH(QByteArray, operation);
    QFETCH(QVariant, argument);
    QFETCH(double, expected);
    const double result = callDouble(operation.constData(), argument);
    // Separates a misspelled or unreachable method from a wrong number and names the method in the
    // failure.
    QVERIFY2(!qIsNaN(result), operation.constData());
    // For doubles QCOMPARE allows a relative difference of about 1e-12, enough for rounding noise
    // but far too little to confuse 3.281 with 3.28084. An expected 0.0 has to be met exactly.
    QCOMPARE(result, expected);
}

void TestSettingsUnits::lengthConversions_data()
{
    addConversionColumns();
    // metersToFeet uses 3.281, the speed conversion 3.28084.
    QTest::newRow("metres to feet") << QByteArray("metersToFeet") << QVariant(100.0) << 328.1;
    QTest::newRow("feet to metres") << QByteArray("feetToMeters") << QVariant(10.0) << 3.048;
    // The argument travels as a QVariant, so text holding a number converts like the number
    // itself: "10" gives 10 × 0.3048 = 3.048.
    QTest::newRow("feet to metres, text number") << QByteArray("feetToMeters") << QVariant("10") << 3.048;
    // Text that is not a number counts as 0 and gives 0.0 rather than an error.
    QTest::newRow("feet to metres, not a number") << QByteArray("feetToMeters") << QVariant("ten") << 0.0;
    QTest::newRow("feets into metres") << QByteArray("convertFeetsIntoMeters") << QVariant(100.0) << 30.48;
}

void TestSettingsUnits::lengthConversions()
{
    checkConversion();
    SettingsHandler *settings = SettingsHandler::getInstance();
    // The label decides whether anything happens: "fts" multiplies by 3.281, while another label,
    // even "FTS" in capitals, returns the value as it came.
    QCOMPARE(settings->convertMetersIntoFeets(QStringLiteral("fts"), 100), 328.1);
    QCOMPARE(settings->convertMetersIntoFeets(QStringLiteral("FTS"), 10), 10.0);
    QCOMPARE(settings->convertMetersIntoFeets(QStringLiteral("m"), 10), 10.0);
}

void TestSettingsUnits::areaConversions_data()
{
    addConversionColumns();
    // Each pair of directions has its own rounded factor, so expected values are written out
    // instead of being derived from the opposite row.
    QTest::newRow("m2 to km2") << QByteArray("squareMetersToSquareKilometers") << QVariant(2500000.0) << 2.5;
    QTest::newRow("km2 to m2") << QByteArray("squareKilometersToSquareMeters") << QVariant(1.5) << 1500000.0;
    QTest::newRow("m2 to ha") << QByteArray("squareMetersToHectares") << QVariant(10000.0) << 1.0;
    QTest::newRow("ha to m2") << QByteArray("hectaresToSquareMeters") << QVariant(1.0) << 10000.0;
    QTest::newRow("m2 to ft2") << QByteArray("squareMetersToSquareFeet") << QVariant(10.0) << 107.639;
    // The factor is 0.0929, so 100 ft² give 9.29. Dividing by the 10.7639 of the row above would
    // give about 9.2903 and fail.
    QTest::newRow("ft2 to m2") << QByteArray("squareFeetToSquareMeters") << QVariant(100.0) << 9.29;
    QTest::newRow("m2 to acres") << QByteArray("squareMetersToAcres") << QVariant(10000.0) << 2.47105;
    // Two acres at 4046.86 m² each.
    QTest::newRow("acres to m2") << QByteArray("acresToSquareMeters") << QVariant(2.0) << 8093.72;
    QTest::newRow("m2 to mi2") << QByteArray("squareMetersToSquareMiles") << QVariant(1000000.0) << 0.386102;
    QTest::newRow("mi2 to m2") << QByteArray("squareMilesToSquareMeters") << QVariant(1.0) << 2589988.110336;
    // A list cannot be read as a number, so it is taken as 0, like unreadable text.
    QTest::newRow("not a number") << QByteArray("squareMetersToAcres") << QVariant(QStringList{"x"}) << 0.0;
}

void TestSettingsUnits::areaConversions()
{
    checkConversion();
}

void TestSettingsUnits::speedConversions_data()
{
    addConversionColumns();
    QTest::newRow("m/s to ft/s") << QByteArray("meterPerSecondToFeetPerSecond") << QVariant(100.0) << 328.084;
    QTest::newRow("ft/s to m/s") << QByteArray("feetPerSecondToMeterPerSecond") << QVariant(10.0) << 3.048;
    QTest::newRow("m/s to mph") << QByteArray("metersPerSecondToMilesPerHour") << QVariant(10.0) << 22.3694;
    QTest::newRow("mph to m/s") << QByteArray("milesPerHourToMetersPerSecond") << QVariant(10.0) << 4.4704;
    QTest::newRow("m/s to km/h") << QByteArray("metersPerSecondToKilometersPerHour") << QVariant(10.0) << 36.0;
    // The factor 0.277778 is a rounded 1/3.6, so 36 km/h give 10.000008 and not 10, although the
    // row above turns 10 m/s into exactly 36.
    QTest::newRow("km/h to m/s") << QByteArray("kilometersPerHourToMetersPerSecond") << QVariant(36.0) << 10.000008;
    QTest::newRow("m/s to kn") << QByteArray("metersPerSecondToKnots") << QVariant(10.0) << 19.4384;
    QTest::newRow("kn to m/s") << QByteArray("knotsToMetersPerSecond") << QVariant(10.0) << 5.14444;
}

void TestSettingsUnits::speedConversions()
{
    checkConversion();
}

// The expected values are whole numbers, and halves go upwards, towards positive infinity.
void TestSettingsUnits::roundedSpeedConversions_data()
{
    QTest::addColumn<QByteArray>("operation");
    QTest::addColumn<double>("metresPerSecond");
    QTest::addColumn<int>("expected");

    QTest::newRow("km/h 2.5") << QByteArray("convertMPSIntoKMPH") << 2.5 << 9;
    // 1.25 × 3.6 = 4.5, which becomes 5.
    QTest::newRow("km/h half rounds up") << QByteArray("convertMPSIntoKMPH") << 1.25 << 5;
    // -4.5 becomes -4, not -5. Rounding halves away from zero would pass the row above and fail
    // here.
    QTest::newRow("km/h negative half rounds up") << QByteArray("convertMPSIntoKMPH") << -1.25 << -4;
    QTest::newRow("ft/s -1") << QByteArray("convertMPSIntoFPS") << -1.0 << -3;
    QTest::newRow("ft/s 10") << QByteArray("convertMPSIntoFPS") << 10.0 << 33;
    QTest::newRow("mph 10") << QByteArray("convertMPSIntoMPH") << 10.0 << 22;
    // 1.118 × 2.23694 is about 2.5009, just past the half, so the result is 3.
    QTest::newRow("mph 1.118 rounds up") << QByteArray("convertMPSIntoMPH") << 1.118 << 3;
    QTest::newRow("kn 10") << QByteArray("convertMPSIntoKnots") << 10.0 << 19;
}

void TestSettingsUnits::roundedSpeedConversions()
{
    QFETCH(QByteArray, operation);
    QFETCH(double, metresPerSecond);
    QFETCH(int, expected);
    // A value that no row expects, so an untouched result cannot pass for a real one.
    int result = -999;
    QVERIFY(QMetaObject::invokeMethod(SettingsHandler::getInstance(), operation.constData(),
                                      Q_RETURN_ARG(int, result), Q_ARG(double, metresPerSecond)));
    QCOMPARE(result, expected);
}

void TestSettingsUnits::temperatureConversions_data()
{
    addConversionColumns();
    // Both scales meet at -40: -40 × 9/5 + 32 = -40. This checks the order of scaling and offset
    // with a negative value, in both directions.
    QTest::newRow("-40 C") << QByteArray("celsiusToFarenheit") << QVariant(-40.0) << -40.0;
    QTest::newRow("100 C") << QByteArray("celsiusToFarenheit") << QVariant(100.0) << 212.0;
    QTest::newRow("212 F") << QByteArray("farenheitToCelsius") << QVariant(212.0) << 100.0;
    QTest::newRow("-40 F") << QByteArray("farenheitToCelsius") << QVariant(-40.0) << -40.0;
    // (41 - 32) × 5/9 = 5, so the offset has to be taken off before scaling.
    QTest::newRow("41 F") << QByteArray("farenheitToCelsius") << QVariant(41.0) << 5.0;
}

void TestSettingsUnits::temperatureConversions()
{
    checkConversion();
}

void TestSettingsUnits::unitResolution_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("storedName");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("label");

    // Stored as int because the column is of type int; the test compares against the same
    // enumerators to choose its getters.
    const int distance = SettingsHandler::DISTANCE, area = SettingsHandler::AREA,
              speed = SettingsHandler::SPEED, temperature = SettingsHandler::TEMPERATURE;
    QTest::newRow("metres") << distance << "Meters" << 0 << "m";
    QTest::newRow("feet") << distance << "Feets" << 1 << "fts";
    // Index 0 of the area table is square feet, while for distance and speed index 0 is the metric
    // unit. Indexes therefore have no common meaning across the kinds.
    QTest::newRow("square feet") << area << "Square Feet" << 0 << "Sq. fts";
    QTest::newRow("square metres") << area << "Square Meters" << 1 << "Sq. m";
    QTest::newRow("square kilometres") << area << "Square Kilometers" << 2 << "Sq. Km.";
    // Stored names act as lookup keys and must be spelled exactly as in the settings file; the
    // label is a separate text.
    QTest::newRow("hectares") << area << "Hecteres" << 3 << "Hect.";
    QTest::newRow("acres") << area << "Acres" << 4 << "Acres";
    QTest::newRow("square miles") << area << "Square Miles" << 5 << "Sq. Miles";
    QTest::newRow("m/s") << speed << "Meters/Seconds" << 0 << "m/s";
    QTest::newRow("ft/s") << speed << "Feet/Seconds" << 1 << "ft/s";
    QTest::newRow("mph") << speed << "Miles/Hour" << 2 << "mph";
    QTest::newRow("km/h") << speed << "Kilometers/Hour" << 3 << "km/h";
    QTest::newRow("knots") << speed << "Knots" << 4 << "kn";
    QTest::newRow("celsius") << temperature << "Celsius" << 0 << "C";
    QTest::newRow("fahrenheit") << temperature << "Fahrenheit" << 1 << "F";
}

void TestSettingsUnits::unitResolution()
{
    QFETCH(int, kind);
    QFETCH(QString, storedName);
    QFETCH(int, index);
    QFETCH(QString, label);
    SettingsHandler *settings = SettingsHandler::getInstance();
    // Only the kind under test takes the row's name. The other three get names the tables know, so
    // they resolve too and carry nothing over from an earlier row.
    storeUnits(kind == SettingsHandler::DISTANCE ? storedName : "Meters",
               kind == SettingsHandler::AREA ? storedName : "Square Meters",
               kind == SettingsHandler::SPEED ? storedName : "Meters/Seconds",
               kind == SettingsHandler::TEMPERATURE ? storedName : "Celsius");
    settings->readGeneralSettingsData();
    // For the chosen kind the three views of one unit must agree: the index, the short label and
    // the long name.
    switch (kind) {
    case SettingsHandler::DISTANCE:
        QCOMPARE(settings->getDistanceUnit(), index);
        QCOMPARE(settings->getUnitDistance(), label);
        QCOMPARE(settings->getDUnit(), storedName);
        break;
    case SettingsHandler::AREA:
        QCOMPARE(settings->getAreaUnit(), index);
        QCOMPARE(settings->getUnitArea(), label);
        QCOMPARE(settings->getAUnit(), storedName);
        break;
    case SettingsHandler::SPEED:
        QCOMPARE(settings->getSpeedUnit(), index);
        QCOMPARE(settings->getUnitSpeed(), label);
        QCOMPARE(settings->getSUnit(), storedName);
        break;
    default:
        QCOMPARE(settings->getTemperatureUnit(), index);
        QCOMPARE(settings->getUnitTemperature(), label);
        QCOMPARE(settings->getTUnit(), storedName);
        break;
    }
}

// The lookup is case-sensitive, and a name it does not find changes nothing: the unit resolved
// before stays in force.
void TestSettingsUnits::unmatchedNameKeepsTheIndex()
{
    SettingsHandler *settings = SettingsHandler::getInstance();
    // Sets all four indexes to something other than 0, so that a silent return to 0 in the second
    // read would be noticed.
    storeUnits("Feets", "Acres", "Knots", "Fahrenheit");
    settings->readGeneralSettingsData();
    // Lower-case names and an empty one, none of which matches a table entry.
    storeUnits("meters", "square meters", "", "celsius");
    settings->readGeneralSettingsData();
    // Still 1 for feet, although the file now says "meters"; the labels stay with the old unit as
    // well.
    QCOMPARE(settings->getDistanceUnit(), 1);
    QCOMPARE(settings->getUnitDistance(), QStringLiteral("fts"));
    QCOMPARE(settings->getAreaUnit(), 4);
    QCOMPARE(settings->getSpeedUnit(), 4);
    QCOMPARE(settings->getUnitSpeed(), QStringLiteral("kn"));
    QCOMPARE(settings->getTemperatureUnit(), 1);
}

void TestSettingsUnits::longNamesCanBeSetDirectly()
{
    SettingsHandler *settings = SettingsHandler::getInstance();
    // The setters take text that is in no unit table and the getters hand it back unchanged.
    settings->setDUnit(QStringLiteral("Leagues"));
    settings->setAUnit(QStringLiteral("Fields"));
    settings->setSUnit(QStringLiteral("Mach"));
    settings->setTUnit(QStringLiteral("Kelvin"));
    QCOMPARE(settings->getDUnit(), QStringLiteral("Leagues"));
    QCOMPARE(settings->getAUnit(), QStringLiteral("Fields"));
    QCOMPARE(settings->getSUnit(), QStringLiteral("Mach"));
    QCOMPARE(settings->getTUnit(), QStringLiteral("Kelvin"));
    // Resolving the stored names applies the table's long names again.
    storeUnits("Meters", "Acres", "Knots", "Celsius");
    settings->readGeneralSettingsData();
    // The invented names are gone: a read that finds the stored name in the table overwrites what
    // was set directly.
    QCOMPARE(settings->getDUnit(), QStringLiteral("Meters"));
    QCOMPARE(settings->getSUnit(), QStringLiteral("Knots"));
}

// A selector picks one conversion per quantity. It is applied to the stored input; the argument
// comes back only when that quantity has no conversion for the selector.
void TestSettingsUnits::selectors_data()
{
    QTest::addColumn<int>("selector");
    QTest::addColumn<double>("distance");
    QTest::addColumn<double>("area");
    QTest::addColumn<double>("speed");
    QTest::addColumn<double>("temperature");

    // Stored values: temperature 212, speed 10, area 10000, distance 100; arguments 1, 2, 3, 4.
    QTest::newRow("0") << 0 << 30.48 << 107639.0 << 32.8084 << 100.0;
    // Selector 1 takes 100 m to 328.1 ft, 10000 ft² to 929 m², 10 ft/s to 3.048 m/s, and 212 °C to
    // 212 × 9/5 + 32 = 413.6 °F.
    QTest::newRow("1") << 1 << 328.1 << 929.0 << 3.048 << 413.6;
    // Distance and temperature have conversions for selectors 0 and 1 only, so from here on they
    // return their arguments, 1 and 4.
    QTest::newRow("2") << 2 << 1.0 << 0.01 << 22.3694 << 4.0;
    // The two values of 1.0 have different origins: the distance is the argument returned, the
    // area is 10000 m² expressed as 1 hectare.
    QTest::newRow("3") << 3 << 1.0 << 1.0 << 36.0 << 4.0;
    QTest::newRow("4") << 4 << 1.0 << 2.47105 << 19.4384 << 4.0;
    // Speed has run out of conversions too and returns its argument 3, while area still converts,
    // to square miles.
    QTest::newRow("5") << 5 << 1.0 << 0.00386102 << 3.0 << 4.0;
    // With -1 no conversion applies, and all four arguments come back.
    QTest::newRow("outside") << -1 << 1.0 << 2.0 << 3.0 << 4.0;
}

void TestSettingsUnits::selectors()
{
    QFETCH(int, selector);
    QFETCH(double, distance);
    QFETCH(double, area);
    QFETCH(double, speed);
    QFETCH(double, temperature);
    SettingsHandler *settings = SettingsHandler::getInstance();
    ConversionInputs inputs;
    inputs.selector = selector;
    inputs.temperature = 212.0;
    inputs.speed = 10.0;
    inputs.area = 10000.0;
    inputs.distance = 100.0;
    // The inputs are stored in the handler first; the four calls after this take both selector and
    // value from there.
    settings->setConversionInputs(inputs);
    QCOMPARE(settings->setFromUserDistance(1.0), distance);
    QCOMPARE(settings->setFromUserArea(2.0), area);
    QCOMPARE(settings->setFromUserSpeed(3.0), speed);
    QCOMPARE(settings->setFromUserTemperature(4.0), temperature);

    // This class offers the same selectors on an object of its own, so it needs the inputs set
    // separately and must give the same numbers.
    GeneralCalculation calculation;
    calculation.setConversionInputs(inputs);
    QCOMPARE(calculation.setFromUserDistance(1.0), distance);
    QCOMPARE(calculation.setFromUserArea(2.0), area);
    QCOMPARE(calculation.setFromUserSpeed(3.0), speed);
    QCOMPARE(calculation.setFromUserTemperature(4.0), temperature);
    // Puts the shared handler back to default inputs, so the next row or case does not inherit
    // these.
    settings->setConversionInputs(ConversionInputs());
}

void TestSettingsUnits::generalCalculationSelectors()
{
    GeneralCalculation calculation;
    // A new object has no inputs set, and the argument is returned as it is.
    QCOMPARE(calculation.setFromUserDistance(5.0), 5.0);
    // The expected text has two blanks after the colon and must match exactly; 10 × 3.281 = 32.81.
    QTest::ignoreMessage(QtDebugMsg, "The converted value:  32.81");
    QCOMPARE(calculation.metersToFeet(QVariant(10)), 32.81);
    // As in the handler, text that is not a number converts to 0.0.
    QCOMPARE(calculation.metersToFeet(QVariant("x")), 0.0);
}

QTEST_GUILESS_MAIN(TestSettingsUnits)
#include "tst_settingsunits.moc"
