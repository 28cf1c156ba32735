/*
 * Runs the accelerometer, compass, level-horizon and pressure calibrations for the user interface.
 * A calibrate method connects to the link's signals and asks the vehicle to start; the vehicle's
 * status texts and command acknowledgements, or the station's own compass worker, then move the
 * run along through the handlers. m_calType says which run is on, and the handlers use it to pick
 * the messages that concern them. finishCalibration is the shared end: it reports the outcome and
 * sets the type back to CalTypeNone, so whatever needs the type must happen before that.
 */
#include "setup/sensorscomponentcontroller.h"

#include "link/mavlinkadapter.h"
#include "link/mavlinksend.h"
#include "link/myserialport.h"
#include "link/uiupdater.h"
#include "setup/manualrebootflag.h"
#include "setup/sensorscomponent.h"

#include <QDebug>

namespace {

// One table for every controller, apart from UAS's and every other sender's.
MavlinkSequenceTable s_sensorsTable;

constexpr uint16_t kCancelMagCal = 42426;  // MAV_CMD_DO_CANCEL_MAG_CAL
constexpr uint16_t kStartMagCal = 42424;   // MAV_CMD_DO_START_MAG_CAL
constexpr uint16_t kRebootShutdown = 246;  // MAV_CMD_PREFLIGHT_REBOOT_SHUTDOWN
constexpr int kPreflightCalibration = 241; // MAV_CMD_PREFLIGHT_CALIBRATION


// A prompt for one side also means that the side before it is finished, so a row carries both
// changes. No row marks SideUpsideDown done, as it is the last; resetOrientationSides does that
// when the run succeeds.
struct SidePrompt
{
    // Start of the prompt after "place vehicle ", in lower case because it is compared with
    // lowered text.
    const char *rest;
    int done;       // side that becomes done, -1 none
    int inProgress; // side that becomes in progress
};

// The vehicle asks for the six positions in this order.
const SidePrompt kSidePrompts[] = {
    {"level", -1, SensorsComponentController::SideDown},
    {"on its left", SensorsComponentController::SideDown, SensorsComponentController::SideLeft},
    {"on its right", SensorsComponentController::SideLeft, SensorsComponentController::SideRight},
    {"nose down", SensorsComponentController::SideRight, SensorsComponentController::SideNoseDown},
    {"nose up", SensorsComponentController::SideNoseDown, SensorsComponentController::SideTailDown},
    {"on its back", SensorsComponentController::SideTailDown, SensorsComponentController::SideUpsideDown},
};

} // namespace

// The log and the two buttons start out on placeholder items, so the pointers are usable from the
// start. The placeholders are also kept in m_placeholderItems, so the destructor deletes exactly
// those, whatever the three pointers hold by then.
SensorsComponentController::SensorsComponentController(QObject *parent)
    : QObject(parent), m_link(MySerialPort::getInstance()), m_sensorsComponent(new SensorsComponent())
{
    for (QQuickItem *&item : m_placeholderItems)
        item = new QQuickItem();
    m_statusLog = m_placeholderItems[0];
    m_nextButton = m_placeholderItems[1];
    m_cancelButton = m_placeholderItems[2];
    // These three connections last as long as the controller, unlike the link's, which come and go
    // with a run. Their handlers therefore check m_calType themselves.
    connect(&m_compassCal, &CompassCal::vehicleTextCompassMessage, this,
            &SensorsComponentController::handleCompassCalText);
    connect(&m_compassCal, &CompassCal::calibrationFinished, this,
            &SensorsComponentController::handleCompassCalFinished);
    connect(UIUpdater::getInstance(), &UIUpdater::magCalProgressStored, this,
            &SensorsComponentController::handleMagCalProgress);
}

SensorsComponentController::~SensorsComponentController()
{
    for (QQuickItem *item : m_placeholderItems)
        delete item;
    delete m_sensorsComponent;
}

bool SensorsComponentController::compassSetupNeeded() const
{
    return m_sensorsComponent->compassSetupNeeded();
}

bool SensorsComponentController::accelSetupNeeded() const
{
    return m_sensorsComponent->accelSetupNeeded();
}

void SensorsComponentController::setShowOrientationCalArea(bool show)
{
    // nextEnabled is computed from the type and this flag, so its value is taken before and after
    // the change and its signal goes out only when the two differ. During an accelerometer run,
    // showing the area turns it from false to true.
    const bool nextBefore = nextEnabled();
    m_showOrientationCalArea = show;
    emit showOrientationCalAreaChanged();
    if (nextEnabled() != nextBefore)
        emit nextEnabledChanged();
}

void SensorsComponentController::setCalType(CalType type)
{
    // Setting the same type again emits nothing, so callers may repeat it.
    if (m_calType == type)
        return;
    const bool nextBefore = nextEnabled();
    m_calType = type;
    emit calibrationTypeChanged();
    if (nextEnabled() != nextBefore)
        emit nextEnabledChanged();
}

bool SensorsComponentController::nextEnabled() const
{
    // The vehicle waits for the operator only while it shows an accelerometer side or levels the horizon.
    return (m_calType == CalTypeAccel && m_showOrientationCalArea) || m_calType == CalTypeLevelHorizon;
}

void SensorsComponentController::hideOrientationCalArea()
{
    setShowOrientationCalArea(false);
}

void SensorsComponentController::setCalibrationRunning(bool running)
{
    if (m_calibrationRunning == running)
        return;
    m_calibrationRunning = running;
    emit calibrationRunningChanged();
}

// Called before the start command goes out, so that an early answer finds its handler.
// Qt::UniqueConnection keeps a second call from doubling a connection, which would handle each
// message twice.
void SensorsComponentController::connectLinkSignals()
{
    setCalibrationRunning(true);
    connect(m_link, &MySerialPort::mavlinkStatusText, this, &SensorsComponentController::handleStatusTextMessage,
            Qt::UniqueConnection);
    connect(m_link, &MySerialPort::mavlinkCommandResult, this, &SensorsComponentController::mavlinkCommandResult,
            Qt::UniqueConnection);
    connect(m_link, &MySerialPort::mavlinkCommandResult, this,
            &SensorsComponentController::handleLevelHorizonMessage, Qt::UniqueConnection);
}

// Takes away the three link connections and marks the run as stopped. A connection that is already
// gone is no problem, which matters because mavlinkCommandResult removes its own. The connections
// to m_compassCal stay, so the worker can still report its end.
void SensorsComponentController::disconnectLinkSignals()
{
    setCalibrationRunning(false);
    disconnect(m_link, &MySerialPort::mavlinkStatusText, this, &SensorsComponentController::handleStatusTextMessage);
    disconnect(m_link, &MySerialPort::mavlinkCommandResult, this, &SensorsComponentController::mavlinkCommandResult);
    disconnect(m_link, &MySerialPort::mavlinkCommandResult, this,
               &SensorsComponentController::handleLevelHorizonMessage);
}

// Text that arrives while no calibration is selected is dropped, so callers must append before
// finishCalibration clears the type. The log item receives the whole accumulated text each time,
// not just the new line.
void SensorsComponentController::appendStatusText(const QString &text)
{
    if (m_calType == CalTypeNone)
        return;
    m_statusLogText += text + QLatin1Char('\n');
    if (m_statusLog)
        m_statusLog->setProperty("text", m_statusLogText + QLatin1Char('\n'));
    if (m_calType == CalTypeAccel)
        emit accelTextAppendSignal();
}

void SensorsComponentController::setCancelButtonEnabled(bool enabled)
{
    if (m_cancelButton)
        m_cancelButton->setEnabled(enabled);
}

// Call it after setCalType, because the cancel button follows the type. For an accelerometer run
// the button stays off until the first side prompt, when prepareOrientationUi turns it on.
void SensorsComponentController::prepareCalibrationUi()
{
    setShowOrientationCalArea(false);
    emit setAllCalButtonsEnabled(false);
    // A compass run goes on until the vehicle or the operator ends it, so it can always be cancelled.
    setCancelButtonEnabled(m_calType == CalTypeOnboardCompass || m_calType == CalTypeOffboardCompass);
}

// The resting state of a side is done, not in progress and not rotating. A starting accelerometer
// run has to clear the done flags afterwards; the visible flags are left alone.
void SensorsComponentController::resetOrientationSides()
{
    for (int s = 0; s < SideCount; ++s) {
        *m_done[s] = true;
        *m_inProgress[s] = false;
        *m_rotate[s] = false;
    }
    emit orientationCalSidesRotateChanged();
    emit orientationCalSidesDoneChanged();
    emit orientationCalSidesInProgressChanged();
}

void SensorsComponentController::prepareOrientationUi()
{
    emit setAllCalButtonsEnabled(false);
    setCancelButtonEnabled(true);
    resetOrientationSides();
}

// Success leaves the orientation area as it is, with its sides marked done, while cancel and
// failure hide it. Link connections are not touched here; callers drop them with
// disconnectLinkSignals.
void SensorsComponentController::finishCalibration(Outcome outcome)
{
    setCalibrationRunning(false);
    emit setAllCalButtonsEnabled(true);
    switch (outcome) {
    case Outcome::Success:
        resetOrientationSides();
        // Sent after any successful run that ends here, the accelerometer and level horizon
        // included.
        MavlinkAdapter::getInstance()->sendMavlinkMessage(QStringLiteral("COMPASS_LEARN"), 0.0f, 0);
        m_waitingForCancel = false;
        emit waitingForCancelChanged();
        emit resetStatusTextArea();
        emit calibrationComplete(m_calType);
        if (m_calType == CalTypeOnboardCompass || m_calType == CalTypeOffboardCompass) {
            emit magCalSuccessfullSignal();
            appendStatusText(QStringLiteral("Compass calibrated requires reboot."));
        }
        break;
    case Outcome::Cancel:
        m_waitingForCancel = false;
        emit waitingForCancelChanged();
        emit resetStatusTextArea();
        setShowOrientationCalArea(false);
        break;
    case Outcome::Failure:
        m_waitingForCancel = false;
        emit waitingForCancelChanged();
        setShowOrientationCalArea(false);
        appendStatusText(QStringLiteral("Calibration failed"));
        break;
    }
    // Must stay last: calibrationComplete passes the type on, and appendStatusText drops its text
    // once the type is CalTypeNone.
    setCalType(CalTypeNone);
}

void SensorsComponentController::sendCommandLong(uint16_t command, std::initializer_list<float> params)
{
    const mavlink_command_long_t cmd = mavlinkCommandLong(command, params);
    mavlinkSend(mavlink_msg_command_long_encode_status, s_sensorsTable.linkChannel(), m_link->getComponentId(), cmd);
}

// The connection is renewed because mavlinkCommandResult removes itself after the first
// acknowledgement of this command. When a run is being started it usually exists already, and the
// unique connection then changes nothing.
void SensorsComponentController::sendCancelMagCal()
{
    sendCommandLong(kCancelMagCal, {});
    connect(m_link, &MySerialPort::mavlinkCommandResult, this, &SensorsComponentController::mavlinkCommandResult,
            Qt::UniqueConnection);
}

// The type is set before the interface is prepared, since the buttons depend on it. From here on
// the vehicle's prompts lead the run through handleStatusTextMessage.
void SensorsComponentController::calibrateAccel()
{
    connectLinkSignals();
    setCalType(CalTypeAccel);
    prepareCalibrationUi();
    m_uas.startCalibration(UAS::StartCalibrationAccel);
}

// Starts with a cancel command as a probe: its acknowledgement tells mavlinkCommandResult whether
// the vehicle can calibrate its own compasses. The type is not set until that answer comes.
void SensorsComponentController::calibrateCompass()
{
    connectLinkSignals();
    sendCancelMagCal();
}

void SensorsComponentController::calibratelevelHorizon()
{
    connectLinkSignals();
    setCalType(CalTypeLevelHorizon);
    prepareCalibrationUi();
    // Needs the type set above, or the text would be dropped.
    appendStatusText(tr("Hold the vehicle in its level flight position."));
    m_uas.startCalibration(UAS::StartCalibrationLevel);
}

void SensorsComponentController::calibratePressure()
{
    connectLinkSignals();
    setCalType(CalTypePressure);
    prepareCalibrationUi();
    appendStatusText(tr("Requesting pressure calibration..."));
    m_uas.startCalibration(UAS::StartCalibrationPressure);
}

// The two compass runs end differently. The onboard one is finished here at once, while the
// offboard one keeps its type until the worker reports back.
void SensorsComponentController::cancelCalibration()
{
    setCancelButtonEnabled(false);
    switch (m_calType) {
    case CalTypeOnboardCompass:
        // This sends the same command that starts a compass run. disconnectLinkSignals below
        // removes the handler again, so the acknowledgement of this cancel is not taken for the
        // go-ahead of a new run.
        sendCancelMagCal();
        emit magCalFailedSignal();
        // Appended before finishCalibration, which clears the type.
        appendStatusText(QStringLiteral("Compass calibration cancel"));
        finishCalibration(Outcome::Cancel);
        disconnectLinkSignals();
        break;
    case CalTypeLevelHorizon:
        m_waitingForCancel = true;
        appendStatusText(QStringLiteral("Level horizon calibration cancel"));
        finishCalibration(Outcome::Cancel);
        emit cancleLevelHorizonCalibrationSignal();
        disconnectLinkSignals();
        break;
    case CalTypeOffboardCompass:
        // The run ends at the worker's next look at its stop flag; its end finishes the cancel.
        m_waitingForCancel = true;
        emit waitingForCancelChanged();
        m_compassCal.cancelCalibration();
        // Drops the link's signals only; the worker's result still reaches
        // handleCompassCalFinished.
        disconnectLinkSignals();
        break;
    default:
        m_waitingForCancel = true;
        emit waitingForCancelChanged();
        m_uas.stopCalibration();
        disconnectLinkSignals();
        break;
    }
}

// The acknowledgement message stands for the key press the vehicle's prompts ask for. In an
// accelerometer run the next prompt then moves things on, whereas a level-horizon run is closed as
// a success by the click itself.
void SensorsComponentController::nextClicked()
{
    mavlink_command_ack_t ack{};
    ack.command = 0;
    ack.result = 1;
    mavlinkSend(mavlink_msg_command_ack_encode_status, s_sensorsTable.linkChannel(), m_link->getComponentId(), ack);
    if (m_calType == CalTypeLevelHorizon) {
        // Clears the type, so a later acknowledgement of the level calibration is ignored by
        // handleLevelHorizonMessage.
        finishCalibration(Outcome::Success);
        emit levelHorizonCompletedSignal();
    }
}

void SensorsComponentController::rebootVehicle()
{
    disconnectLinkSignals();
    // Set before the command goes out, so the flag is in place by the time the link drops.
    ManualRebootFlag::current()->setManualRebootFlag(1);
    // The 1 in the first parameter asks for a reboot of the autopilot.
    sendCommandLong(kRebootShutdown, {1.0f});
    m_link->startReconnectTimer();
}

// Decides who calibrates the compasses, from the answer to the cancel command sent by
// calibrateCompass. A result of 0 means the vehicle knows the command and does the work itself;
// anything else hands the job to m_compassCal.
void SensorsComponentController::mavlinkCommandResult(int command, int result)
{
    qDebug() << "SensorsComponentController: command result for" << command;
    if (command != kCancelMagCal)
        return;
    // One answer is enough: a repeated acknowledgement would start the calibration again. The
    // status text and level handlers stay connected.
    disconnect(m_link, &MySerialPort::mavlinkCommandResult, this, &SensorsComponentController::mavlinkCommandResult);
    if (result != 0) {
        // The vehicle does not calibrate its compasses itself: the station does.
        setCalType(CalTypeOffboardCompass);
        prepareCalibrationUi();
        m_compassCal.startCalibration();
        return;
    }
    setCalType(CalTypeOnboardCompass);
    prepareCalibrationUi();
    // A compass that is not in the store is not in use, whatever was looked up before it.
    const float devId1 = ReadDatabase::cachedValueOrZero(QLatin1String("COMPASS_DEV_ID"));
    const float use1 = ReadDatabase::cachedValueOrZero(QLatin1String("COMPASS_USE"));
    const float devId2 = ReadDatabase::cachedValueOrZero(QLatin1String("COMPASS_DEV_ID2"));
    const float use2 = ReadDatabase::cachedValueOrZero(QLatin1String("COMPASS_USE2"));
    const float devId3 = ReadDatabase::cachedValueOrZero(QLatin1String("COMPASS_DEV_ID3"));
    const float use3 = ReadDatabase::cachedValueOrZero(QLatin1String("COMPASS_USE3"));
    // One bit for each compass that has a device id and is in use. With the first and third in use
    // the mask is 1 + 4 = 5.
    int mask = 0;
    if (devId1 > 0.0f && use1 == 1.0f)
        mask |= 1;
    if (use2 == 1.0f && devId2 > 0.0f)
        mask |= 2;
    if (use3 == 1.0f && devId3 > 0.0f)
        mask |= 4;
    for (int k = 0; k < 3; ++k) {
        // -1 marks a compass that takes no part, and the progress methods skip it. For mask 5 the
        // percentages become 0, -1 and 0, and the second compass is entered as succeeded with
        // fitness 0.
        m_compassCalPercent[k] = (mask & (1 << k)) ? 0 : -1;
        if (!(mask & (1 << k))) {
            m_compassCalSucceeded[k] = true;
            m_compassCalFitness[k] = 0.0f;
        }
    }
    emit compassCalProgressChanged();
    // After the mask come no automatic retry, saving without a further confirmation, no delay and
    // no automatic reboot. Because of the third value no accept command has to follow.
    sendCommandLong(kStartMagCal, {static_cast<float>(mask), 0.0f, 1.0f, 0.0f, 0.0f});
}

// Compasses are numbered from 1 here but from 0 in the array. Percentages of 40, -1 and 0 give two
// entries: compass 1 at 40 and compass 3 at 0.
QVariantList SensorsComponentController::compassCalProgress() const
{
    QVariantList progress;
    for (int k = 0; k < 3; ++k) {
        if (m_compassCalPercent[k] >= 0)
            progress.append(QVariantMap{{QStringLiteral("compass"), k + 1},
                                        {QStringLiteral("percent"), m_compassCalPercent[k]}});
    }
    return progress;
}

// The signal carries no values, so the compass and its percentage are read from the store, which
// holds what was reported last.
void SensorsComponentController::handleMagCalProgress()
{
    if (m_calType != CalTypeOnboardCompass)
        return;
    const UIUpdater *store = UIUpdater::getInstance();
    const int compass = store->getMagId();
    // A compass this calibration did not start, or one the vehicle cannot have, is not shown.
    if (compass < 0 || compass > 2 || m_compassCalPercent[compass] < 0)
        return;
    // The vehicle's byte can say more than 100.
    const int percent = qBound(0, store->getMagCalPercentage(), 100);
    // Reports that leave the shown value unchanged emit nothing. After the limit above, 100
    // followed by 130 counts as unchanged.
    if (percent == m_compassCalPercent[compass])
        return;
    m_compassCalPercent[compass] = percent;
    emit compassCalProgressChanged();
}

void SensorsComponentController::handleLevelHorizonMessage(int command, int result)
{
    // Acknowledgements of other commands (a parameter write, a mode change) say nothing about the level.
    if (m_calType != CalTypeLevelHorizon || command != kPreflightCalibration)
        return;
    // Neither branch ends the run: the type and the connections stay, so nextClicked or
    // cancelCalibration can still act on it.
    if (result == 0) {
        appendStatusText(QStringLiteral("Level Horizon Completed"));
        emit levelHorizonCompletedSignal();
    } else {
        appendStatusText(QStringLiteral("Please hold the vehicle in its level flight position and click on Calibrate button"));
    }
}

void SensorsComponentController::handleCompassCalText(int severity, QString text)
{
    Q_UNUSED(severity)
    if (m_calType == CalTypeOffboardCompass)
        appendStatusText(text);
}

void SensorsComponentController::handleCompassCalFinished(int result)
{
    // A cancelled run still passes, because cancelCalibration leaves the offboard type in place
    // until this result arrives.
    if (m_calType != CalTypeOffboardCompass)
        return;
    if (result == CompassCalWorkerThread::Success) {
        finishCalibration(Outcome::Success);
    } else if (result == CompassCalWorkerThread::Cancelled) {
        finishCalibration(Outcome::Cancel);
    } else {
        // A result that is neither success nor cancel counts as a failure.
        emit magCalFailedSignal();
        finishCalibration(Outcome::Failure);
    }
    disconnectLinkSignals();
}

// Takes each status text in three steps: an accelerometer prompt updates the sides, the text goes
// to the log, and a closing message ends the run. The log step has to come before the last one,
// which may clear the type.
void SensorsComponentController::handleStatusTextMessage(int severity, QString text)
{
    Q_UNUSED(severity)
    qDebug() << "handleStatusTextMessage without filter :: " << text;
    // These messages are not about calibration and would only clutter the log. The match is
    // case-sensitive, while the comparisons further down use the lowered text.
    if (text.contains(QLatin1String("PreArm:")) || text.contains(QLatin1String("EKF")))
        return;
    qDebug() << "handleStatusTextMessage :: " << text;
    const QString lower = text.toLower();

    if (m_calType == CalTypeAccel) {
        // The first prompt of a run. It prepares the sides and then also passes through the table
        // below, whose "level" row puts SideDown in progress; the clearing must therefore come
        // first.
        if (lower == QLatin1String("place vehicle level and press any key.")) {
            prepareOrientationUi();
            // prepareOrientationUi has just marked the sides done, which is right for rest but not
            // for a run that is beginning.
            for (int s = 0; s < SideCount; ++s) {
                *m_done[s] = false;
                *m_inProgress[s] = false;
                *m_visible[s] = true;
            }
            setCalType(CalTypeAccel);
            emit orientationCalSidesDoneChanged();
            emit orientationCalSidesVisibleChanged();
            emit orientationCalSidesInProgressChanged();
            // Also makes nextEnabled true, as the vehicle is now waiting for the operator.
            setShowOrientationCalArea(true);
        }
        const QLatin1String prompt("place vehicle ");
        if (lower.startsWith(prompt)) {
            const QString rest = lower.mid(prompt.size());
            for (const SidePrompt &row : kSidePrompts) {
                // For "place vehicle on its left side and press any key." the rest begins with "on
                // its left", so SideDown becomes done and SideLeft goes in progress.
                if (!rest.startsWith(QLatin1String(row.rest)))
                    continue;
                // The level prompt has -1 here, as no side comes before it.
                if (row.done >= 0) {
                    *m_done[row.done] = true;
                    *m_inProgress[row.done] = false;
                }
                *m_inProgress[row.inProgress] = true;
                break;
            }
            emit orientationCalSidesDoneChanged();
            emit orientationCalSidesInProgressChanged();
            emit orientationCalSidesRotateChanged();
        }
    }

    // The operator presses the Next button rather than a key, so "press any key" is shown as
    // "press Next key". Only this copy changes; the comparisons below use the original wording in
    // lower case.
    QString shown = text;
    shown.replace(QLatin1String("any"), QLatin1String("Next"));
    appendStatusText(shown);

    // The successful, cancelled and failed texts are tested before the type, so they end whichever
    // run is on. The reboot note is appended first because finishCalibration clears the type.
    if (lower.contains(QLatin1String("calibration successful"))) {
        appendStatusText(QStringLiteral("Accels calibrated requires reboot."));
        finishCalibration(Outcome::Success);
        emit accelCalSuccessfullSignal();
        disconnectLinkSignals();
    } else if (lower.startsWith(QLatin1String("calibration cancelled"))) {
        // Only a cancel the operator asked for counts as one.
        finishCalibration(m_waitingForCancel ? Outcome::Cancel : Outcome::Failure);
        emit accelCalCancelSignal();
        disconnectLinkSignals();
    } else if (lower.startsWith(QLatin1String("calibration failed"))) {
        finishCalibration(Outcome::Failure);
        emit accelCalFailedSignal();
        disconnectLinkSignals();
    } else if (m_calType == CalTypePressure) {
        qDebug() << "Pressure Cal Text ::" << text;
        if (lower.startsWith(QLatin1String("barometer calibration complete"))) {
            qDebug() << "Pressure Cal message Inside loop ::" << text;
            emit pressureCalCompletedSignal();
            disconnectLinkSignals();
        }
    } else if (m_calType == CalTypeOnboardCompass) {
        qDebug() << "Compass Cal message :: " << text;
        // The vehicle counts its compasses from 0, so "mag(0)" is the one shown as compass 1.
        for (int k = 0; k < 3; ++k) {
            if (lower.startsWith(QStringLiteral("mag(%1) good orientation").arg(k))) {
                appendStatusText(lower);
                emit magCalSuccessfullSignal();
                appendStatusText(QStringLiteral("Compass Calibration requires reboot"));
                disconnectLinkSignals();
                break;
            }
        }
        for (int k = 0; k < 3; ++k) {
            if (lower.startsWith(QStringLiteral("mag(%1) internal bad orientation").arg(k))) {
                qDebug() << "Compass Cal message Inside loop ::" << text;
                // A bad orientation is reported as a failed calibration, and the link's signals
                // are dropped so that later texts are not handled.
                emit magCalFailedSignal();
                disconnectLinkSignals();
                break;
            }
        }
    }
}
