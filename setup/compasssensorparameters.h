#ifndef COMPASSSENSORPARAMETERS_H
#define COMPASSSENSORPARAMETERS_H

#include "link/readdatabase.h"

#include <QObject>

// The compass settings pages' declination (COMPASS_DEC, radians) and calibration fitness (COMPASS_CAL_FIT),
// reloaded from the parameter cache and written to the vehicle.
class CompassSensorParameters : public QObject
{
    Q_OBJECT
public:
    explicit CompassSensorParameters(QObject *parent = nullptr);

    static CompassSensorParameters *getInstance();

    Q_INVOKABLE void getUpdatedCompassSensorParameters();
    Q_INVOKABLE double getCompassDeclinationAngle() const { return m_declination; }
    Q_INVOKABLE void setCompassDeclinationAngle(double declination);
    Q_INVOKABLE int getCompassFitnessIndex() const;
    Q_INVOKABLE void setCompassFitnessIndex(int index);
    // Why the compass page may not send the declination the operator typed (radians); empty when it may.
    Q_INVOKABLE static QString declinationProblem(const QString &declination);

    // The fitness behind each choice of the pages, index 0 to 3.
    static const int kFitnessChoices[4];

private:
    double m_declination = 0.0;
    int m_fitness = 0;
    ReadDatabase m_readDatabase;
};

#endif // COMPASSSENSORPARAMETERS_H
