#ifndef COMPASSPARAMETER_H
#define COMPASSPARAMETER_H

#include <QObject>

// Compass-related parameter writes offered to the pages.
class CompassParameter : public QObject
{
    Q_OBJECT
public:
    explicit CompassParameter(QObject *parent = nullptr);

    // BATT_MONITOR = 2 on the vehicle; the station's parameter copy is left to the vehicle's echo.
    Q_INVOKABLE void setParam();
};

#endif // COMPASSPARAMETER_H
