#ifndef BATTERYSAFERTL_H
#define BATTERYSAFERTL_H

#include <QList>
#include <QObject>

// Estimates from the battery voltages sampled during a flight the voltage needed to fly home, and
// logs whether the present voltage is still above it.
class BatterySafeRTL : public QObject
{
    Q_OBJECT
public:
    explicit BatterySafeRTL(QObject *parent = nullptr);

    static BatterySafeRTL *getInstance();

    Q_INVOKABLE void calcBatteryDrainVoltage();
    Q_INVOKABLE void getCurrentBatteryVoltageData(int timeInterval);
    Q_INVOKABLE double calcTimeToReachHome();

    // The last estimate and verdict, for callers that want more than the debug log.
    double getVoltageDropToReturn() const { return m_voltageDropToReturn; }
    bool isBatterySafe() const { return m_batterySafe; }
    QList<double> getSamples() const { return m_currentBatteryStatus; }

private:
    QList<double> m_currentBatteryStatus;
    int m_timeInterval = 0;
    int m_sampleCount = 0;
    bool m_firstSampleTaken = false;
    // Kept so that a zero speed or interval leaves the figure as it was instead of inf/NaN.
    double m_timeToReachHome = 0.0;
    double m_drainTerm = 0.0;
    double m_voltageDropToReturn = 0.0;
    bool m_batterySafe = false;
};

#endif // BATTERYSAFERTL_H
