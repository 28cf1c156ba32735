#ifndef POWERSETUPMODEL_H
#define POWERSETUPMODEL_H

#include <QObject>
#include <QString>

class PowerSetup;

// What the power setup page shows. The list positions and field texts are the page's: an operator's
// edit is written back, and every reload puts the vehicle's values back (as PowerSetup reloads them
// from the parameter cache), so a page shown again drops what was never sent. Beside them the
// vehicle's values as last reloaded, typed, and its battery readings with their display texts.
// Capacity in mAh, voltages in volts, currents in amperes.
class PowerSetupModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int monitorPosition READ monitorPosition WRITE setMonitorPosition NOTIFY monitorPositionChanged)
    Q_PROPERTY(int sensorPosition READ sensorPosition WRITE setSensorPosition NOTIFY sensorPositionChanged)
    Q_PROPERTY(int currentPinPosition READ currentPinPosition WRITE setCurrentPinPosition
                   NOTIFY currentPinPositionChanged)
    Q_PROPERTY(int voltagePinPosition READ voltagePinPosition WRITE setVoltagePinPosition
                   NOTIFY voltagePinPositionChanged)
    Q_PROPERTY(QString capacityText READ capacityText WRITE setCapacityText NOTIFY capacityTextChanged)
    Q_PROPERTY(QString armingVoltageText READ armingVoltageText WRITE setArmingVoltageText
                   NOTIFY armingVoltageTextChanged)
    Q_PROPERTY(QString voltageMultiplierText READ voltageMultiplierText WRITE setVoltageMultiplierText
                   NOTIFY voltageMultiplierTextChanged)
    Q_PROPERTY(QString ampsPerVoltText READ ampsPerVoltText WRITE setAmpsPerVoltText NOTIFY ampsPerVoltTextChanged)
    Q_PROPERTY(QString ampsOffsetText READ ampsOffsetText WRITE setAmpsOffsetText NOTIFY ampsOffsetTextChanged)

    Q_PROPERTY(int capacityMah READ capacityMah NOTIFY capacityMahChanged)
    Q_PROPERTY(double armingVoltageVolts READ armingVoltageVolts NOTIFY armingVoltageVoltsChanged)
    Q_PROPERTY(double voltageMultiplier READ voltageMultiplier NOTIFY voltageMultiplierChanged)
    Q_PROPERTY(double ampsPerVolt READ ampsPerVolt NOTIFY ampsPerVoltChanged)
    Q_PROPERTY(double ampsOffsetVolts READ ampsOffsetVolts NOTIFY ampsOffsetVoltsChanged)

    // -1 A: the vehicle measures no current.
    Q_PROPERTY(double vehicleVoltageVolts READ vehicleVoltageVolts NOTIFY vehicleVoltageChanged)
    Q_PROPERTY(double vehicleCurrentAmps READ vehicleCurrentAmps NOTIFY vehicleCurrentChanged)
    Q_PROPERTY(QString vehicleVoltageText READ vehicleVoltageText NOTIFY vehicleVoltageChanged)
    Q_PROPERTY(QString vehicleCurrentText READ vehicleCurrentText NOTIFY vehicleCurrentChanged)

public:
    // The program's PowerSetup.
    explicit PowerSetupModel(QObject *parent = nullptr);
    // Another controller (a test's); the caller keeps ownership.
    explicit PowerSetupModel(PowerSetup &power, QObject *parent = nullptr);

    // The vehicle's values from the parameter cache into the controller and onto the page.
    Q_INVOKABLE void reload();
    // A preset shows what it will set before it is sent; "Other" (no preset) changes nothing.
    Q_INVOKABLE void showPreset(int sensorPosition);
    // The vehicle's battery readings as it reports them now.
    Q_INVOKABLE void refreshReadings();

    int monitorPosition() const { return m_monitorPosition; }
    int sensorPosition() const { return m_sensorPosition; }
    int currentPinPosition() const { return m_currentPinPosition; }
    int voltagePinPosition() const { return m_voltagePinPosition; }
    QString capacityText() const { return m_capacityText; }
    QString armingVoltageText() const { return m_armingVoltageText; }
    QString voltageMultiplierText() const { return m_voltageMultiplierText; }
    QString ampsPerVoltText() const { return m_ampsPerVoltText; }
    QString ampsOffsetText() const { return m_ampsOffsetText; }
    void setMonitorPosition(int position);
    void setSensorPosition(int position);
    void setCurrentPinPosition(int position);
    void setVoltagePinPosition(int position);
    void setCapacityText(const QString &text);
    void setArmingVoltageText(const QString &text);
    void setVoltageMultiplierText(const QString &text);
    void setAmpsPerVoltText(const QString &text);
    void setAmpsOffsetText(const QString &text);

    int capacityMah() const { return m_capacityMah; }
    double armingVoltageVolts() const { return m_armingVoltageVolts; }
    double voltageMultiplier() const { return m_voltageMultiplier; }
    double ampsPerVolt() const { return m_ampsPerVolt; }
    double ampsOffsetVolts() const { return m_ampsOffsetVolts; }

    double vehicleVoltageVolts() const { return m_vehicleVoltageVolts; }
    double vehicleCurrentAmps() const { return m_vehicleCurrentAmps; }
    QString vehicleVoltageText() const;
    QString vehicleCurrentText() const;

signals:
    void monitorPositionChanged();
    void sensorPositionChanged();
    void currentPinPositionChanged();
    void voltagePinPositionChanged();
    void capacityTextChanged();
    void armingVoltageTextChanged();
    void voltageMultiplierTextChanged();
    void ampsPerVoltTextChanged();
    void ampsOffsetTextChanged();
    void capacityMahChanged();
    void armingVoltageVoltsChanged();
    void voltageMultiplierChanged();
    void ampsPerVoltChanged();
    void ampsOffsetVoltsChanged();
    void vehicleVoltageChanged();
    void vehicleCurrentChanged();

private:
    PowerSetup &m_power;
    int m_monitorPosition = 0;
    int m_sensorPosition = 0;
    int m_currentPinPosition = 0;
    int m_voltagePinPosition = 0;
    QString m_capacityText;
    QString m_armingVoltageText;
    QString m_voltageMultiplierText;
    QString m_ampsPerVoltText;
    QString m_ampsOffsetText;
    int m_capacityMah = 0;
    double m_armingVoltageVolts = 0.0;
    double m_voltageMultiplier = 0.0;
    double m_ampsPerVolt = 0.0;
    double m_ampsOffsetVolts = 0.0;
    double m_vehicleVoltageVolts = 0.0;
    double m_vehicleCurrentAmps = -1.0;
};

#endif // POWERSETUPMODEL_H
