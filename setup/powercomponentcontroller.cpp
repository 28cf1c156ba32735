/*
 * Turns the vehicle's "[cal] " status texts into signals and drives the start of an ESC
 * calibration. calibrateEsc() raises the running flag and writes the start parameters; while the
 * flag is up, each command acknowledgement tries the start again. A failure or completion text
 * goes through endCalibration(), which drops the flag and the status text connection before the
 * result is signalled. Warnings met on the way collect in m_warningMessages and leave with the
 * success signal.
 */
#include "setup/powercomponentcontroller.h"

#include "link/mavlinkadapter.h"
#include "link/myserialport.h"
#include "setup/powersetup.h"

#include <QDebug>

namespace {

// The text after a prefix, as the parser takes it: the last (length - prefix length) characters.
QString remainder(const QString &text, const QString &prefix)
{
    // Callers check the prefix first; a text that is nothing but its prefix leaves an empty
    // string.
    return text.right(text.size() - prefix.size());
}

} // namespace

PowerComponentController::PowerComponentController(QObject *parent)
    : QObject(parent), m_link(MySerialPort::getInstance())
{
    connect(m_link, &MySerialPort::mavlinkStatusText, this, &PowerComponentController::handleUASTextMessage);
    connect(m_link, &MySerialPort::mavlinkCommandResult, this, &PowerComponentController::mavlinkCommandResult);
}

void PowerComponentController::calibrateEsc()
{
    m_warningMessages.clear();
    // Raised before the writes, so an acknowledgement that answers them already counts as part of
    // this calibration.
    m_escCalibrationRunning = true;
    // A quad-plane calibrates its lift motors' ESCs through Q_ESC_CAL.
    MavlinkAdapter::getInstance()->sendMavlinkMessage(QStringLiteral("Q_ESC_CAL"), 1.0f, 0);
    startEscCalibrationIfIdle();
}

void PowerComponentController::busConfigureActuators()
{
    m_warningMessages.clear();
    connect(m_link, &MySerialPort::mavlinkStatusText, this, &PowerComponentController::handleUASTextMessage);
}

void PowerComponentController::stopBusConfigureActuators()
{
    // Removes every connection of this signal to this slot, the constructor's included.
    disconnect(m_link, &MySerialPort::mavlinkStatusText, this, &PowerComponentController::handleUASTextMessage);
}

void PowerComponentController::endCalibration()
{
    m_escCalibrationRunning = false;
    stopBusConfigureActuators();
}

void PowerComponentController::mavlinkCommandResult(int command, int result)
{
    Q_UNUSED(command)
    Q_UNUSED(result)
    // Outside a calibration the operator started, an acknowledgement must not arm one.
    if (m_escCalibrationRunning)
        startEscCalibrationIfIdle();
}

void PowerComponentController::handleUASTextMessage(int severity, QString text)
{
    Q_UNUSED(severity)
    const QString cal = QStringLiteral("[cal] ");
    if (!text.startsWith(cal))
        return;
    text = remainder(text, cal);

    const QString started = QStringLiteral("calibration started: ");
    if (text.startsWith(started)) {
        text = remainder(text, started);
        // What follows the prefix must be two words with one space between them: "7 esc" passes,
        // while "esc" alone is reported as an incorrect firmware revision and goes no further.
        if (text.split(QLatin1Char(' ')).size() != 2) {
            emit incorrectFirmwareRevReporting();
            return;
        }
    }

    const QString failed = QStringLiteral("calibration failed: ");
    const QString warning = QStringLiteral("config warning: ");
    const QString busFail = QStringLiteral("bus conf fail:");
    const QString busWarn = QStringLiteral("bus conf warn: ");
    if (text == QLatin1String("Connect battery now")) {
        emit connectBattery();
    } else if (text == QLatin1String("Battery connected")) {
        emit batteryConnected();
    } else if (text.startsWith(failed)) {
        const QString reason = remainder(text, failed);
        // A request to the operator, not an end: the flag and the connection stay, so later texts
        // are still followed.
        if (reason.startsWith(QLatin1String("Disconnect battery"))) {
            emit disconnectBattery();
        } else {
            endCalibration();
            emit calibrationFailed(reason);
        }
    } else if (text.startsWith(QLatin1String("calibration done:"))) {
        endCalibration();
        emit calibrationSuccess(m_warningMessages);
    } else {
        // Warnings are just collected here, while a bus failure ends the run like a failed
        // calibration.
        if (text.startsWith(warning))
            m_warningMessages.append(remainder(text, warning));
        if (text.startsWith(busFail)) {
            endCalibration();
            emit calibrationFailed(remainder(text, busFail));
        } else if (text.startsWith(busWarn)) {
            m_warningMessages.append(remainder(text, busWarn));
        }
    }
}
