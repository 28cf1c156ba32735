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
    switch (m_selector) {
    case 0:
        qDebug() << "The converted value: " << m_distance;
        return feetToMeters(m_distance);
    case 1:
        return metersToFeet(m_distance);
    default:
        return meter;
    }
}

double GeneralCalculation::setFromUserArea(double squaremeter)
{
    return areaBySelector(m_selector, m_area, squaremeter);
}

double GeneralCalculation::setFromUserSpeed(double meterpersecond)
{
    return speedBySelector(m_selector, m_speed, meterpersecond);
}

double GeneralCalculation::setFromUserTemperature(double celsius)
{
    return temperatureBySelector(m_selector, m_temperature, celsius);
}

void GeneralCalculation::setConversionSelector(int selector)
{
    m_selector = selector;
}

void GeneralCalculation::setStoredValues(double temperature, double speed, double area,
                                         double distance)
{
    m_temperature = temperature;
    m_speed = speed;
    m_area = area;
    m_distance = distance;
}

double GeneralCalculation::areaBySelector(int selector, double storedArea, double squaremeter)
{
    switch (selector) {
    case 0: return storedArea * 10.7639;
    case 1: return storedArea * 0.0929;
    case 2: return storedArea * 0.000001;
    case 3: return storedArea * 0.0001;
    case 4: return storedArea * 0.000247105;
    case 5: return storedArea * 0.000000386102;
    default: return squaremeter;
    }
}

double GeneralCalculation::speedBySelector(int selector, double storedSpeed, double meterpersecond)
{
    switch (selector) {
    case 0: return storedSpeed * 3.28084;
    case 1: return storedSpeed * 0.3048;
    case 2: return storedSpeed * 2.23694;
    case 3: return storedSpeed * 3.6;
    case 4: return storedSpeed * 1.94384;
    default: return meterpersecond;
    }
}

double GeneralCalculation::temperatureBySelector(int selector, double storedTemperature,
                                                 double celsius)
{
    switch (selector) {
    case 0: return (storedTemperature - 32.0) * (5.0 / 9.0);
    case 1: return storedTemperature * 1.8 + 32.0;
    default: return celsius;
    }
}
