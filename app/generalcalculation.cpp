/*
 * Converts a stored quantity between units, with a selector that picks the direction or the target
 * unit. The setFromUser methods read m_inputs, which setConversionInputs replaces as a whole, and
 * fall back on their argument when the selector is outside their table. Area, speed and
 * temperature go through static tables that take the inputs as a parameter, so they need no
 * object; distance is switched in its member function.
 */
#include "app/generalcalculation.h"

#include "base/units.h"

#include <QDebug>

GeneralCalculation::GeneralCalculation(QObject *parent)
    : QObject(parent)
{
}

double GeneralCalculation::metersToFeet(QVariant meters)
{
    const double result = meters.toDouble() * Units::kMetersToFeet;
    qDebug() << "The converted value: " << result;
    return result;
}

double GeneralCalculation::feetToMeters(double feet)
{
    const double result = Units::distanceToMeters(feet, Units::Feet);
    qDebug() << "The converted value: " << result;
    return result;
}

double GeneralCalculation::setFromUserDistance(double meter)
{
    // Both conversions use the stored distance and leave meter aside. With the initial selector
    // -1, a meter of 12 comes back as 12.
    switch (m_inputs.selector) {
    case 0:
        qDebug() << "The converted value: " << m_inputs.distance;
        return feetToMeters(m_inputs.distance);
    case 1:
        return metersToFeet(m_inputs.distance);
    default:
        return meter;
    }
}

double GeneralCalculation::setFromUserArea(double squaremeter)
{
    return areaBySelector(m_inputs, squaremeter);
}

double GeneralCalculation::setFromUserSpeed(double meterpersecond)
{
    return speedBySelector(m_inputs, meterpersecond);
}

double GeneralCalculation::setFromUserTemperature(double celsius)
{
    return temperatureBySelector(m_inputs, celsius);
}

void GeneralCalculation::setConversionInputs(const ConversionInputs &inputs)
{
    m_inputs = inputs;
}

// Selector 1 is the way back from square feet; the others take square metres into the unit of
// their index.
double GeneralCalculation::areaBySelector(const ConversionInputs &inputs, double squaremeter)
{
    switch (inputs.selector) {
    case 1: return Units::areaToSquareMeters(inputs.area, Units::SquareFeet);
    case 0:
    case 2:
    case 3:
    case 4:
    // Listing the cases keeps an index outside 0 to 5 from reaching Units as a unit.
    case 5: return Units::squareMetersToArea(inputs.area, inputs.selector);
    default: return squaremeter;
    }
}

// Selector 1 is the way back from ft/s; the others take m/s into the unit of their index, 0 into ft/s.
double GeneralCalculation::speedBySelector(const ConversionInputs &inputs, double meterpersecond)
{
    switch (inputs.selector) {
    // Selectors 0 and 1 are the two directions of one unit, so the constant is named here instead
    // of passing the selector on.
    case 0: return Units::speedByDisplayFactor(inputs.speed, Units::FeetPerSecond);
    case 1: return Units::speedToMetersPerSecond(inputs.speed, Units::FeetPerSecond);
    case 2:
    case 3:
    case 4: return Units::speedByDisplayFactor(inputs.speed, inputs.selector);
    default: return meterpersecond;
    }
}

double GeneralCalculation::temperatureBySelector(const ConversionInputs &inputs, double celsius)
{
    // A stored 212 gives 100 with selector 0, and a stored 100 gives 212 with selector 1.
    switch (inputs.selector) {
    case 0: return Units::fahrenheitToCelsius(inputs.temperature);
    case 1: return Units::celsiusToFahrenheit(inputs.temperature);
    default: return celsius;
    }
}
