#ifndef POWERCOMPONENTCONTROLLER_H
#define POWERCOMPONENTCONTROLLER_H

#include "link/readdatabase.h"
#include "setup/uas.h"

#include <QObject>
#include <QString>
#include <QStringList>

class MySerialPort;

// Follows an ESC calibration (or an actuator bus configuration) that the vehicle reports through
// "[cal] " status texts, and turns the reports into signals for a page. It arms nothing on its own:
// ESC_CALIBRATION and Q_ESC_CAL are written only once the operator started a calibration.
class PowerComponentController : public QObject
{
    Q_OBJECT
public:
    explicit PowerComponentController(QObject *parent = nullptr);

    Q_INVOKABLE void calibrateEsc();
    Q_INVOKABLE void busConfigureActuators();
    Q_INVOKABLE void stopBusConfigureActuators();
    // The operator gave up: texts are no longer followed and acknowledgements arm nothing more.
    Q_INVOKABLE void cancelEscCalibration() { endCalibration(); }

    bool escCalibrationRunning() const { return m_escCalibrationRunning; }
    QStringList warningMessages() const { return m_warningMessages; }

signals:
    void oldFirmware();
    void newerFirmware();
    void incorrectFirmwareRevReporting();
    void connectBattery();
    void disconnectBattery();
    void batteryConnected();
    void calibrationFailed(QString errorMessage);
    void calibrationSuccess(QStringList warningMessages);

private slots:
    void mavlinkCommandResult(int command, int result);
    void handleUASTextMessage(int severity, QString text);

private:
    void endCalibration();

    ReadDatabase m_readDatabase;
    QStringList m_warningMessages;
    UAS m_uas;
    MySerialPort *m_link = nullptr;
    bool m_escCalibrationRunning = false;
};

#endif // POWERCOMPONENTCONTROLLER_H
