#ifndef SPRAYINGCONFIGURATION_H
#define SPRAYINGCONFIGURATION_H

#include "link/readdatabase.h"

#include <QObject>
#include <QString>
#include <QStringList>

// The vehicle's crop-sprayer set-up (enable, pump and spinner servo outputs, RC switch, PWM count)
// and the spraying choices of the current plan (pump speed and rate, continuous or optimised
// spraying), plus the direct messages and the optimise-spraying switch that drive the sprayer.
class SprayingConfiguration : public QObject
{
    Q_OBJECT
public:
    // The fields of the spraying configuration page, in the order the page writes them.
    enum Field {
        PwmCountField,
        EnableSprayingField,
        PumpFunctionField,
        PumpPwmMinField,
        PumpPwmMaxField,
        SpinnerFunctionField,
        SpinnerPwmMinField,
        SpinnerPwmMaxField,
        RcSwitchField,
        FieldCount
    };
    Q_ENUM(Field)

    explicit SprayingConfiguration(QObject *parent = nullptr);

    static SprayingConfiguration *getInstance();

    Q_INVOKABLE void setParamToEnableSpray(float value);
    Q_INVOKABLE void setServoAuxConnectedToSprayingPump(float value);
    Q_INVOKABLE void setServoAsPump(float value);
    Q_INVOKABLE void setServoAsSprayingPumpMinValue(float value);
    Q_INVOKABLE void setServoAsSprayingPumpMaxValue(float value);
    Q_INVOKABLE void setServoAsSprayingPumpTrimValue(float value);
    Q_INVOKABLE void setServoAux2ConnectedToSprayingPump(float value);
    Q_INVOKABLE void setServoAsSpinner(float value);
    Q_INVOKABLE void setServoAsSprayingSpinnerMinValue(float value);
    Q_INVOKABLE void setServoAsSprayingSpinnerMaxValue(float value);
    Q_INVOKABLE void setServoAsSprayingSpinnerTrimValue(float value);
    Q_INVOKABLE void setAuxSwitchToOnOffSprayingPump(float value);
    Q_INVOKABLE void setPWMCountParameter(float value);

    Q_INVOKABLE void setSprayingPumpSpeedValue(float value);
    Q_INVOKABLE void setSprayingPumpRate(float value);
    Q_INVOKABLE double getSprayingPumpSpeed() const { return m_pumpSpeed; }
    Q_INVOKABLE double getSprayingPumpRate() const { return m_pumpRate; }

    Q_INVOKABLE void setSprayingType(bool optimised) { m_sprayingType = optimised; }
    Q_INVOKABLE bool getSprayingType() const { return m_sprayingType; }
    Q_INVOKABLE bool optimizeSprayingStatus() const { return m_optimizeSprayingStatus; }
    Q_INVOKABLE void setOptimizeSprayingStatus(bool status);
    Q_INVOKABLE void updateOptimizeSprayingStatus();
    Q_INVOKABLE void enableOptimizeSpraying();

    Q_INVOKABLE void sendRCRawValue();
    Q_INVOKABLE void sendRCRawValue2();
    Q_INVOKABLE void sendSevroCommand();

    // Rules of the spraying configuration page.
    // Why a typed field may not be sent (its message), empty when it may; the enable list takes
    // any choice.
    Q_INVOKABLE static QString fieldProblem(int field, const QString &text);
    // What the vehicle holds for a field, as the page shows it (the enable list: its position,
    // "0" or "1"); empty while the vehicle has not reported the parameter.
    Q_INVOKABLE static QString fieldText(int field);
    Q_INVOKABLE static QStringList enableLabels() { return {QStringLiteral("Disable"), QStringLiteral("Enable")}; }
    // Why the channel-3 sprayer switch may not send its override now, empty when it may: on a
    // vehicle whose throttle is channel 3 the override would drive the motors.
    Q_INVOKABLE static QString sprayerSwitchProblem();
    // The page's optimise-spraying switch: the status set and the sprayer override sent
    // (enableOptimizeSpraying). Answers why nothing was sent and nothing changed, empty when it was sent.
    Q_INVOKABLE QString switchOptimizeSpraying(bool on);

    // The value last written to SERVO9_FUNCTION, truncated toward zero (-1 before the first write:
    // no pump output is known).
    int getPumpServoFunction() const { return m_pumpServoFunction; }

private:
    void writeParameter(const char *name, float value);
    void sendChannel3(uint16_t pwm);

    ReadDatabase m_readDatabase;
    // Until the plan sets them, the autopilot's own defaults (SPRAY_PUMP_RATE 10 %, SPRAY_SPEED_MIN 100 cm/s).
    double m_pumpRate = 10.0;
    double m_pumpSpeed = 100.0;
    int m_pumpServoFunction = -1;
    bool m_sprayingType = false;
    bool m_optimizeSprayingStatus = false;
};

#endif // SPRAYINGCONFIGURATION_H
