#ifndef GENERALCALCULATION_H
#define GENERALCALCULATION_H

#include <QObject>
#include <QVariant>

// Creatable QML helper with the unit-conversion selectors of the settings object.
class GeneralCalculation : public QObject
{
    Q_OBJECT
public:
    explicit GeneralCalculation(QObject *parent = nullptr);

    Q_INVOKABLE double metersToFeet(QVariant meters);
    Q_INVOKABLE double setFromUserDistance(double meter);
    double setFromUserArea(double squaremeter);
    double setFromUserSpeed(double meterpersecond);
    double setFromUserTemperature(double celsius);

    // Nothing in the station sets these; a selector outside a table returns the argument.
    void setConversionSelector(int selector);
    void setStoredValues(double temperature, double speed, double area, double distance);

    // The selector tables, shared with the settings object.
    static double areaBySelector(int selector, double storedArea, double squaremeter);
    static double speedBySelector(int selector, double storedSpeed, double meterpersecond);
    static double temperatureBySelector(int selector, double storedTemperature, double celsius);

private:
    double feetToMeters(double feet);

    int m_selector = -1;
    double m_temperature = 0.0;
    double m_speed = 0.0;
    double m_area = 0.0;
    double m_distance = 0.0;
};

#endif // GENERALCALCULATION_H
