#ifndef SAFETYCONTROLLER_H
#define SAFETYCONTROLLER_H

#include "link/readdatabase.h"

#include <QObject>
#include <QStringList>
#include <QVariantMap>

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
    // What the return-to-launch page shows, as the vehicle reported it (six digits; empty when
    // never reported): "currentAltitude" (true when RTL_ALT is 0, the vehicle returns at the
    // altitude it has, and "altitude" is then empty), "altitude", "loiterTime", "landSpeed" and
    // "finalAltitude".
    Q_INVOKABLE static QVariantMap returnSettings();
    // What the safety page shows of the vehicle's failsafes: "secondBattery" (the vehicle reported
    // a second battery's failsafe), the list positions "gcs", "throttle" and "fenceAction" (-1 for
    // a value the list has no entry for) and the texts "throttlePwm", "fenceRadius" and
    // "fenceAltitude".
    Q_INVOKABLE static QVariantMap failsafeSettings();
    // Battery 1's or 2's failsafe fields: the positions "lowAction" and "criticalAction" and the
    // texts "lowVoltage", "criticalVoltage", "lowMah" and "criticalMah"; empty for another number.
    Q_INVOKABLE static QVariantMap batterySettings(int battery);
    // The RC channel of the throttle (RCMAP_THROTTLE), 3 until the vehicle reports it.
    Q_INVOKABLE static int throttleChannel();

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
    // The return-to-launch page offers "RTL Mode" (Q_RTL_MODE) for a plane or a quad-plane.
    Q_INVOKABLE static bool offersRtlMode();
    // Why the typed RTL mode may not be sent; empty when it may (a whole number from 0 to 3).
    Q_INVOKABLE static QString rtlModeProblem(const QString &mode);


    // The safety page's lists; a list position is the parameter value itself.
    Q_INVOKABLE static QStringList batteryActionLabels();
    Q_INVOKABLE static QStringList gcsFailsafeLabels();
    Q_INVOKABLE static QStringList throttleFailsafeLabels();
    Q_INVOKABLE static QStringList fenceActionLabels();
    // Why a battery's failsafe fields may not be sent; empty when they may. `battery` names the
    // battery in the answer ("Battery 1"). 0 switches a threshold off; two thresholds that are
    // both on must leave the critical one below the low one, or the autopilot refuses to arm.
    Q_INVOKABLE static QString batteryFailsafeProblem(const QString &battery, const QString &lowVoltage,
                                                      const QString &criticalVoltage, const QString &lowMah,
                                                      const QString &criticalMah);
    Q_INVOKABLE static QString failsafeTriggerProblem(const QString &pwmThreshold);
    Q_INVOKABLE static QString geoFenceProblem(const QString &radius, const QString &maxAltitude);
    // The answer of the safety page once it has written everything, from getSafetyStatus.
    Q_INVOKABLE static QString safetyAppliedText(int safetyStatus);

    // The guided throttle threshold: the throttle channel read with the transmitter off, then on.
    Q_INVOKABLE static QString rcOffPrompt();
    Q_INVOKABLE static QString rcOnPrompt(int offPwm);
    // The threshold proposed from the two readings: halfway between them, kept inside the
    // threshold's range, and at least 10 us from either reading so that neither noise on the
    // transmitter's low throttle nor the receiver's own failsafe output sits on it. -1 when the
    // readings leave no such gap.
    Q_INVOKABLE static int proposedThrottleThreshold(int offPwm, int onPwm);
    // What the page says after the second reading.
    Q_INVOKABLE static QString throttleThresholdAnswer(int offPwm, int onPwm);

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
