/*
 * Follows an ESC calibration as a small state machine around m_running. start() arms the
 * controller and sets the flag, the controller's signals then arrive through step() for progress
 * or end() for the outcome, and cancel() ends the run from the page. Both step() and end() ignore
 * reports while no run is active. The current text and the log change together, and changed()
 * tells the page to read them again.
 */
#include "setup/esccalibration.h"

#include "link/readdatabase.h"

#include <QDebug>

namespace {
// ESC_CALIBRATION 3: the vehicle calibrates its ESCs by itself at its next power-up.
constexpr int kCalibrateAtPowerUp = 3;
} // namespace

// The connections are made once and last as long as this object, not one run. That is why the
// handlers depend on m_running to drop reports that do not belong to a run.
EscCalibration::EscCalibration(QObject *parent) : QObject(parent)
{
    m_stepText = QStringLiteral("Remove the propellers, then press Calibrate.");
    connect(&m_controller, &PowerComponentController::connectBattery, this,
            [this] { step(QStringLiteral("Connect the battery now.")); });
    connect(&m_controller, &PowerComponentController::batteryConnected, this,
            [this] { step(QStringLiteral("Battery connected. The ESCs are being calibrated: keep clear of the motors.")); });
    connect(&m_controller, &PowerComponentController::disconnectBattery, this,
            [this] { step(QStringLiteral("Disconnect the battery, then connect it again when asked.")); });
    connect(&m_controller, &PowerComponentController::incorrectFirmwareRevReporting, this, [this] {
        step(QStringLiteral("The vehicle reports the calibration in a form this station does not know; "
                            "follow the vehicle's tones."));
    });
    connect(&m_controller, &PowerComponentController::calibrationFailed, this, [this](const QString &reason) {
        end(false, QStringLiteral("ESC calibration failed: ") + reason.trimmed());
    });
    connect(&m_controller, &PowerComponentController::calibrationSuccess, this, [this](const QStringList &warnings) {
        QString text = QStringLiteral("ESC calibration completed.");
        for (const QString &w : warnings)
            text += QStringLiteral("\nWarning: ") + w;
        end(true, text);
    });
}

void EscCalibration::step(const QString &text)
{
    // Without this check a report arriving after cancel() or end() would replace the closing text.
    if (!m_running)
        return;
    m_stepText = text;
    m_log.append(text);
    emit changed();
}

// The flag is cleared before any signal goes out, so a slot on finished() already sees canStart()
// without the old run and may start another. A second outcome for the same run is ignored.
void EscCalibration::end(bool success, const QString &text)
{
    if (!m_running)
        return;
    m_running = false;
    m_stepText = text;
    m_log.append(text);
    qDebug() << "EscCalibration:" << text;
    emit changed();
    emit finished(success, text);
}

void EscCalibration::setPropellersRemoved(bool removed)
{
    // Writing the value already held emits nothing, so a bound control that writes back does not
    // cause another round of updates.
    if (m_propellersRemoved == removed)
        return;
    m_propellersRemoved = removed;
    emit changed();
}

// All refusals come before the first controller call, so a refused start sends nothing and leaves
// the text and log as they were.
QString EscCalibration::start()
{
    if (m_running)
        return QStringLiteral("An ESC calibration is already under way.");
    if (!m_propellersRemoved)
        return QStringLiteral("Remove the propellers first: the motors may spin at full throttle.");
    const int held = ReadDatabase::cachedIntOrZero(QStringLiteral("ESC_CALIBRATION"));
    // Only 0 and 3 may be replaced: a held 1, for example, is refused and named in the answer.
    if (held != 0 && held != kCalibrateAtPowerUp) {
        return QStringLiteral("Nothing was sent: ESC_CALIBRATION on the vehicle is %1. Set it to 0 in the parameter "
                              "editor, then press Calibrate again.")
            .arg(held);
    }
    // Exactly one text connection, whatever an earlier run left behind.
    m_controller.stopBusConfigureActuators();
    m_controller.busConfigureActuators();
    m_controller.calibrateEsc();
    m_running = true;
    // The previous run's log stays readable until a new run has been armed.
    m_log.clear();
    m_stepText = QStringLiteral("Disconnect the battery, then connect it again: the vehicle calibrates its ESCs as it "
                                "starts.");
    m_log.append(m_stepText);
    emit changed();
    qDebug() << "EscCalibration: started, ESC_CALIBRATION was" << held;
    // Only the answer differs here; the controller was armed the same way for a held 0.
    if (held == kCalibrateAtPowerUp)
        return QStringLiteral("The vehicle is already set to calibrate its ESCs at its next power-up. Disconnect the "
                              "battery, then connect it again.");
    return QStringLiteral("ESC calibration armed. Disconnect the battery, then connect it again: the vehicle "
                          "calibrates its ESCs as it starts.");
}

// Emits changed() but not finished(), which is kept for outcomes the controller reports. Does
// nothing when no run is active.
void EscCalibration::cancel()
{
    if (!m_running)
        return;
    m_controller.cancelEscCalibration();
    m_running = false;
    m_stepText = QStringLiteral("ESC calibration cancelled.");
    m_log.append(m_stepText);
    emit changed();
}
