#ifndef SAFETYCONTROLLER_H
#define SAFETYCONTROLLER_H

#include "setup/readdatabase.h"

#include <QObject>

// Writes the vehicle's failsafe and return-to-launch parameters from the safety pages and reloads
// the battery and RC/ground-station failsafe settings for display. Values go out in the parameters'
// own units, unscaled.
class SafetyController : public QObject
{
    Q_OBJECT
public:
    explicit SafetyController(QObject *parent = nullptr);

    Q_INVOKABLE void battery1FailSafeTriggers(int lowAction, int criticalAction, float lowVoltage,
                                              float criticalVoltage, float lowMah, float criticalMah);
    Q_INVOKABLE void battery2FailSafeTriggers(int lowAction, int criticalAction, float lowVoltage,
                                              float criticalVoltage, float lowMah, float criticalMah);
    Q_INVOKABLE void generalFailsafeTrigger(int gcsFailsafe, int index, float pwmValue);
    Q_INVOKABLE void geoFence(float action, float radius, float maxAltitude);
    Q_INVOKABLE void returnCurrentAltitude();
    Q_INVOKABLE void returnSpecificAltitude(float altitude);
    Q_INVOKABLE void loiterHomeAbove(float time);
    Q_INVOKABLE void landWithDescend(float speed);
    Q_INVOKABLE void finalLoiterAltitude(float altitude);

    Q_INVOKABLE void getUpdatedSafetyController();
    Q_INVOKABLE int getRcFailsafeTrottleValue() const { return m_rcFailsafeThrottleValue; }
    Q_INVOKABLE int getRcFailsafeEnableStatus() const { return m_rcFailsafeEnable; }
    Q_INVOKABLE int getGCSFailsafeEnableStatus() const { return m_gcsFailsafeEnable; }
    Q_INVOKABLE int getLowActionEnableStatus() const { return m_lowAction; }
    Q_INVOKABLE int getCriticalActionEnableStatus() const { return m_criticalAction; }
    Q_INVOKABLE double getLowActionThresholdValue() const { return m_lowVoltageThreshold; }
    Q_INVOKABLE double getCriticalActionThresholdValue() const { return m_criticalVoltageThreshold; }
    Q_INVOKABLE int getSafetyStatus() const;
    // Why the return-to-launch page may not send what the operator typed; empty when it may. The
    // specific altitude is not looked at when the vehicle returns at its current altitude.
    Q_INVOKABLE static QString returnSettingsProblem(bool currentAltitude, const QString &altitude,
                                                     const QString &loiterTime, const QString &landSpeed,
                                                     const QString &finalAltitude);

private:
    void writeParameter(const QString &name, float value);
    void batteryFailSafeTriggers(const QString &prefix, int lowAction, int criticalAction, float lowVoltage,
                                 float criticalVoltage, float lowMah, float criticalMah);

    ReadDatabase m_readDatabase;
    int m_rcFailsafeThrottleValue = 0;
    int m_rcFailsafeEnable = 0;
    int m_gcsFailsafeEnable = 0;
    int m_lowAction = 0;
    int m_criticalAction = 0;
    double m_lowVoltageThreshold = 0.0;
    double m_criticalVoltageThreshold = 0.0;
};

#endif // SAFETYCONTROLLER_H
