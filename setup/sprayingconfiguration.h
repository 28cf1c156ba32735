#ifndef SPRAYINGCONFIGURATION_H
#define SPRAYINGCONFIGURATION_H

#include <QObject>

// The sprayer set-up of the vehicle and the spraying choices of the current plan.
class SprayingConfiguration : public QObject
{
    Q_OBJECT
public:
    static SprayingConfiguration *getInstance();

    Q_INVOKABLE double getSprayingPumpRate() { return m_pumpRate; }
    Q_INVOKABLE double getSprayingPumpSpeed() { return m_pumpSpeed; }
    // true: optimised spraying; false: continuous spraying.
    Q_INVOKABLE void setSprayingType(bool type) { m_sprayingType = type; }
    Q_INVOKABLE bool getSprayingType() { return m_sprayingType; }
    Q_INVOKABLE bool optimizeSprayingStatus() { return m_optimizeSprayingStatus; }
    Q_INVOKABLE void setOptimizeSprayingStatus(bool status);

private:
    explicit SprayingConfiguration(QObject *parent = nullptr);

    double m_pumpRate = 0;
    double m_pumpSpeed = 0;
    bool m_sprayingType = false;
    bool m_optimizeSprayingStatus = false;
};

#endif // SPRAYINGCONFIGURATION_H
