#ifndef UNITS_H
#define UNITS_H

#include <QString>

#include <cmath>

// The one place of the factors between the operator's display units and the SI values the code
// keeps. Distance unit indexes: 0 metres, 1 feet. Speed unit indexes: 0 m/s, 1 ft/s, 2 mph, 3 km/h,
// 4 knots. Area unit indexes: 0 square feet, 1 square metres, 2 square kilometres, 3 hectares,
// 4 acres, 5 square miles. Temperature unit indexes: 0 Celsius, 1 Fahrenheit. An unknown index
// leaves the value as it is.
namespace Units {

enum Distance : int { Meters = 0, Feet = 1 };
enum Speed : int { MetersPerSecond = 0, FeetPerSecond = 1, MilesPerHour = 2, KilometersPerHour = 3, Knots = 4 };
enum Area : int { SquareFeet = 0, SquareMeters = 1, SquareKilometers = 2, Hectares = 3, Acres = 4, SquareMiles = 5 };
enum Temperature : int { Celsius = 0, Fahrenheit = 1 };

// The distance units as the settings file names them.
constexpr const char *const kDistanceUnitNames[] = {"Meters", "Feets"};

// A unit index as the settings hold it; an index the station does not offer reads as the SI unit.
constexpr Distance distanceUnitOf(int index)
{
    return index == Feet ? Feet : Meters;
}

constexpr Speed speedUnitOf(int index)
{
    return index >= FeetPerSecond && index <= Knots ? Speed(index) : MetersPerSecond;
}

constexpr double kFeetToMeters = 0.3048;
// The labels' factor (3.281 rather than 1 / 0.3048), which the settings use for their figures.
constexpr double kMetersToFeet = 3.281;

constexpr double kSpeedToMps[] = {1.0, 0.3048, 0.44704, 0.277778, 0.514444};
// The display factors, rounded: 3.6 is not the inverse of 0.277778, nor 3.28084 that of 0.3048.
constexpr double kMpsToSpeed[] = {1.0, 3.28084, 2.23694, 3.6, 1.94384};

// Square metres into each area unit and back. The way back keeps the settings' own figures: the
// square foot rounded to 0.0929, the square mile exact, so neither is the inverse of its way there.
constexpr double kSquareMetersToArea[] = {10.7639, 1.0, 0.000001, 0.0001, 0.000247105, 0.000000386102};
constexpr double kAreaToSquareMeters[] = {0.0929, 1.0, 1000000.0, 10000.0, 4046.86, 2589988.110336};

// The index of a distance unit's name; -1 for a name the station does not know.
inline int distanceUnitNamed(const QString &name)
{
    for (int i = Meters; i <= Feet; ++i) {
        if (name == QLatin1String(kDistanceUnitNames[i]))
            return i;
    }
    return -1;
}

inline double distanceToMeters(double value, int distanceUnit)
{
    return distanceUnit == Feet ? value * kFeetToMeters : value;
}

// A value kept in SI is shown in the unit it was typed in by the exact inverse of the factor that
// stored it: the rounded display factors (3.281, 3.6 for 1 / 0.277778...) would show a typed 60 ft
// as 60.0029 ft after a reopen, and moved the plan each time that text was taken back.
inline double metersToDistance(double meters, int distanceUnit)
{
    return distanceUnit == Feet ? meters / kFeetToMeters : meters;
}

inline double speedToMetersPerSecond(double value, int speedUnit)
{
    return speedUnit >= MetersPerSecond && speedUnit <= Knots ? value * kSpeedToMps[speedUnit] : value;
}

inline double metersPerSecondToSpeed(double metersPerSecond, int speedUnit)
{
    return speedUnit >= MetersPerSecond && speedUnit <= Knots ? metersPerSecond / kSpeedToMps[speedUnit]
                                                              : metersPerSecond;
}

// A speed in m/s as the settings show it in another unit: a whole number by the display factor,
// halves upwards; m/s and an unknown unit give the value unrounded.
inline double wholeSpeedFromMetersPerSecond(double metersPerSecond, int speedUnit)
{
    if (speedUnit < FeetPerSecond || speedUnit > Knots)
        return metersPerSecond;
    return std::floor(metersPerSecond * kMpsToSpeed[speedUnit] + 0.5);
}

// A speed in m/s by the display factor, as the settings' conversions and the fly view's figures
// have it; not the exact inverse of speedToMetersPerSecond.
inline double speedByDisplayFactor(double metersPerSecond, int speedUnit)
{
    return speedUnit >= MetersPerSecond && speedUnit <= Knots ? metersPerSecond * kMpsToSpeed[speedUnit]
                                                              : metersPerSecond;
}

inline double squareMetersToArea(double squareMeters, int areaUnit)
{
    return areaUnit >= SquareFeet && areaUnit <= SquareMiles ? squareMeters * kSquareMetersToArea[areaUnit]
                                                             : squareMeters;
}

inline double areaToSquareMeters(double value, int areaUnit)
{
    return areaUnit >= SquareFeet && areaUnit <= SquareMiles ? value * kAreaToSquareMeters[areaUnit] : value;
}

// Decimals of an area as the pages show it: square miles need the third to show anything for a field.
inline int areaDecimals(int areaUnit)
{
    return areaUnit == SquareMiles ? 3 : 2;
}

inline double celsiusToFahrenheit(double celsius)
{
    return celsius * 1.8 + 32.0;
}

inline double fahrenheitToCelsius(double fahrenheit)
{
    return (fahrenheit - 32.0) * (5.0 / 9.0);
}

// The forecast's own form: nine fifths applied as * 9 / 5 rounds differently from * 1.8 in the
// last bit, and the forecast has always shown this one.
inline double celsiusToFahrenheitByNineFifths(double celsius)
{
    return celsius * 9 / 5 + 32;
}

// A flight time as "hh:mm:ss", rounded to the nearest second (a leg measured in single precision
// falls a hair short of its length); no time for a value that is not a positive finite number. The
// clock turns over at 24 hours.
inline QString flightTimeText(double seconds)
{
    long long whole = 0;
    if (std::isfinite(seconds) && seconds > 0 && seconds < 9.0e15)
        whole = std::llround(seconds) % 86400;
    const int h = int(whole / 3600), m = int(whole / 60 % 60), sec = int(whole % 60);
    return QStringLiteral("%1:%2:%3")
        .arg(h, 2, 10, QLatin1Char('0'))
        .arg(m, 2, 10, QLatin1Char('0'))
        .arg(sec, 2, 10, QLatin1Char('0'));
}

} // namespace Units

#endif // UNITS_H
