#ifndef SENSORSCOMPONENT_H
#define SENSORSCOMPONENT_H

#include <QObject>
#include <QStringList>

// Whether the compass and the accelerometer still need calibrating, worked out afresh from the
// parameter cache at every question.
class SensorsComponent : public QObject
{
    Q_OBJECT
public:
    explicit SensorsComponent(QObject *parent = nullptr);

    // True when none of the three compasses has a device id, its use flag and three offsets all
    // different from 0.
    Q_INVOKABLE bool compassSetupNeeded() const;
    // True when at least one accelerometer offset is exactly 0.
    Q_INVOKABLE bool accelSetupNeeded() const;
    bool setupComplete() const;
    QStringList setupParameterNames() const;
    bool setupRequired() const { return true; }
};

#endif // SENSORSCOMPONENT_H
