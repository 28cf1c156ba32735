#ifndef GENERALCALCULATION_H
#define GENERALCALCULATION_H

#include <QObject>
#include <QVariant>

// Selector and stored values of the conversion selectors; nothing in the station sets them,
// and a selector outside a table makes each operation return its argument.
struct ConversionInputs {
    int selector = -1;
    double temperature = 0.0;
    double speed = 0.0;
    double area = 0.0;
    double distance = 0.0;
};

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

    void setConversionInputs(const ConversionInputs &inputs);

    // The selector tables, shared with the settings object.
    static double areaBySelector(const ConversionInputs &inputs, double squaremeter);
    static double speedBySelector(const ConversionInputs &inputs, double meterpersecond);
    static double temperatureBySelector(const ConversionInputs &inputs, double celsius);

private:
    double feetToMeters(double feet);

    ConversionInputs m_inputs;
};

#endif // GENERALCALCULATION_H
