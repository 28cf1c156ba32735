#include "app/generalcalculation.h"

#include <QDebug>

GeneralCalculation::GeneralCalculation(QObject *parent)
    : QObject(parent)
{
}

double GeneralCalculation::metersToFeet(QVariant meters)
{
    const double result = meters.toDouble() * 3.281;
    qDebug() << "The converted value: " << result;
    return result;
}

double GeneralCalculation::feetToMeters(double feet)
{
    const double result = feet * 0.3048;
    qDebug() << "The converted value: " << result;
    return result;
}

double GeneralCalculation::setFromUserDistance(double meter)
{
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

double GeneralCalculation::areaBySelector(const ConversionInputs &inputs, double squaremeter)
{
    switch (inputs.selector) {
    case 0: return inputs.area * 10.7639;
    case 1: return inputs.area * 0.0929;
    case 2: return inputs.area * 0.000001;
    case 3: return inputs.area * 0.0001;
    case 4: return inputs.area * 0.000247105;
    case 5: return inputs.area * 0.000000386102;
    default: return squaremeter;
    }
}

double GeneralCalculation::speedBySelector(const ConversionInputs &inputs, double meterpersecond)
{
    switch (inputs.selector) {
    case 0: return inputs.speed * 3.28084;
    case 1: return inputs.speed * 0.3048;
    case 2: return inputs.speed * 2.23694;
    case 3: return inputs.speed * 3.6;
    case 4: return inputs.speed * 1.94384;
    default: return meterpersecond;
    }
}

double GeneralCalculation::temperatureBySelector(const ConversionInputs &inputs, double celsius)
{
    switch (inputs.selector) {
    case 0: return (inputs.temperature - 32.0) * (5.0 / 9.0);
    case 1: return inputs.temperature * 1.8 + 32.0;
    default: return celsius;
    }
}
