#ifndef POWERSETUP_H
#define POWERSETUP_H

#include "link/readdatabase.h"

#include <QObject>
#include <QStringList>
#include <QVariantMap>

// The power setup page's controller: writes and reloads the battery-monitor parameters (BATT_*),
// maps the page's list positions to parameter values, applies the power-sensor presets and
// recognises them, and starts an ESC calibration.
class PowerSetup : public QObject
{
    Q_OBJECT
public:
    explicit PowerSetup(QObject *parent = nullptr);

    static PowerSetup *getInstance();

    Q_INVOKABLE void setBatteryMonitor(int position);
    Q_INVOKABLE int getBatteryMonitorIndexInPowerSetup() const;
    Q_INVOKABLE void setBatteryCapacity(int capacity);
    Q_INVOKABLE int getBatteryCapacityInPowerSetup() const { return m_battaryCapacity; }
    Q_INVOKABLE void sendMinimumArmingVoltage(float voltage);
    Q_INVOKABLE double getBatteryMinArmingVoltageInPowerSetup() const { return m_minArmingVoltage; }
    Q_INVOKABLE void setCurrentPinInPowerSetup(int position);
    Q_INVOKABLE int getCurrentPinInPowerSetup() const;
    Q_INVOKABLE void setVoltagePinInPowerSetup(int position);
    Q_INVOKABLE int getVoltagePinInPowerSetup() const;
    Q_INVOKABLE void setAmpsOffsetInPowerSetup(double offset);
    Q_INVOKABLE void setVoltageMultiplierInPowerSetup(double multiplier);
    Q_INVOKABLE void setAmpsPerVoltsInPowerSetup(double ampsPerVolt);
    Q_INVOKABLE double getAmpsOffsetInPowerSetup() const { return m_ampsOffset; }
    Q_INVOKABLE double getVoltageMultiplierInPowerSetup() const { return m_voltageMultiplier; }
    Q_INVOKABLE double getAmpsPerVoltsInPowerSetup() const { return m_ampsPerVolts; }
    Q_INVOKABLE int getPowerSensorInPowerSetup() const { return m_powerSensorIndex; }
    Q_INVOKABLE void setPowerSensor(float position);
    Q_INVOKABLE void getUpdatedPowerSetupValues();
    // The last entry of the sensor list ("Other") has no preset: its pins and scales are typed.
    Q_INVOKABLE static bool isCustomSensor(int sensorPosition);
    // Writes the page's values: the monitor, the capacity and the arming voltage, then the
    // sensor's preset, or for a custom sensor the typed pins and scales. True when the monitor
    // differs from the one last loaded: the vehicle takes a new monitor only after a reboot.
    Q_INVOKABLE bool applySettings(int monitorPosition, int capacity, double armingVoltage, int sensorPosition,
                                   int currentPinPosition, int voltagePinPosition, double voltageMultiplier,
                                   double ampsPerVolt, double ampsOffset);
    Q_INVOKABLE void calibrateEsc();


    // The page's lists, in the order of their positions.
    Q_INVOKABLE static QStringList batteryMonitorLabels();
    Q_INVOKABLE static QStringList currentPinLabels();
    Q_INVOKABLE static QStringList voltagePinLabels();
    Q_INVOKABLE static QStringList powerSensorLabels();
    // What a power-sensor preset sets, for the page to show before it is sent: the pin list
    // positions ("voltagePin", "currentPin") and the three scales; empty for "Other".
    Q_INVOKABLE static QVariantMap powerSensorPreset(int position);
    // Why the page may not send what the operator typed; empty when it may. `monitorPosition` is the
    // battery-monitor list position, -1 when none is chosen.
    Q_INVOKABLE static QString settingsProblem(const QString &capacity, const QString &minimumArmingVoltage,
                                               const QString &voltageMultiplier, const QString &ampsPerVolt,
                                               const QString &ampsOffset, int monitorPosition = 0);

    // What the page shows of the vehicle's battery: the voltage of its status report, and the
    // current of its battery report in amperes (-1 when the vehicle measures none).
    Q_INVOKABLE static double vehicleVoltage();
    Q_INVOKABLE static double vehicleCurrent();
    // The two scale dialogs: from a measured value and what the vehicle reports with the scale it
    // holds now, the scale that makes the two agree; written at once. Returns the page's answer.
    Q_INVOKABLE QString calibrateVoltageMultiplier(const QString &measuredVoltage);
    Q_INVOKABLE QString calibrateAmpsPerVolt(const QString &measuredCurrent);

private:
    void writeParameter(const char *name, float value);

    ReadDatabase m_readDatabase;
    int m_battaryMonitor = 0;
    int m_battaryCapacity = 0;
    double m_minArmingVoltage = 0.0;
    int m_currentPin = 0;
    int m_voltagePin = 0;
    double m_ampsOffset = 0.0;
    double m_voltageMultiplier = 0.0;
    double m_ampsPerVolts = 0.0;
    int m_powerSensorIndex = 0;
    // The monitor's list position as last loaded from the vehicle.
    int m_loadedMonitorPosition = 0;
};

// ESC_CALIBRATION = 3 (calibrate at the next power-up) unless the vehicle already has a value set.
void startEscCalibrationIfIdle();

#endif // POWERSETUP_H
