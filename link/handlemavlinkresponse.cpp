/*
 * Turns status texts and command results from the serial link into signals, spoken notices and a
 * message list. The constructor makes the connections, so nothing is received until getInstance
 * has been called once. Each text is stored, added to a bounded joined text and run through an
 * ordered chain of tests. Command results are stored first and then announced by a signal without
 * a value, so listeners fetch them through the getters. The message list works by polling:
 * errorMessages adds the current text when it differs from the one seen at the previous call.
 */
#include "link/handlemavlinkresponse.h"
#include "link/linklogging.h"

#include "link/myserialport.h"
#include "link/operatornotices.h"

#include <QDateTime>
#include <QDebug>

HandleMavlinkResponse::HandleMavlinkResponse(QObject *parent) : QObject(parent)
{
    MySerialPort *link = MySerialPort::getInstance();
    connect(link, &MySerialPort::mavlinkStatusText, this, &HandleMavlinkResponse::handleStatusTextMessageNew);
    connect(link, &MySerialPort::mavlinkCommandResult, this, &HandleMavlinkResponse::handleMissionCommands);
}

HandleMavlinkResponse *HandleMavlinkResponse::getInstance()
{
    static HandleMavlinkResponse *instance = new HandleMavlinkResponse();
    return instance;
}

void HandleMavlinkResponse::appendToJoinedText(const QString &text)
{
    originalMessageText += text;
    // Only the tail matters for the multi-text markers; the head of an endless run of unmatched texts
    // is dropped so each new text costs the same.
    if (originalMessageText.size() > kMaxJoinedTextLength)
        originalMessageText.remove(0, originalMessageText.size() - kMaxJoinedTextLength);
}

// The order of the tests matters: a matching branch usually clears the joined text and returns, so
// later tests never see that text. A text that matches nothing stays in the joined text, where a
// marker split over several messages can still be found.
void HandleMavlinkResponse::handleStatusTextMessageNew(int severity, QString text)
{
    Q_UNUSED(severity)
    appendToJoinedText(text);
    m_statusText = text;
    // Goes out for every text, before any sorting.
    emit preArmError(m_statusText);

    if (text.contains(QLatin1String("Failsafe")) || text.contains(QLatin1String("failsafe")))
        OperatorNotices::current()->speak(m_statusText, true);

    // These are substring tests, so PreArm and Disarming match as well.
    if (text.contains(QLatin1String("Arm")) || text.contains(QLatin1String("arm"))
        || text.contains(QLatin1String("Mode change to")) || text.contains(QLatin1String("Breached"))) {
        OperatorNotices::current()->speak(m_statusText, true);
        originalMessageText.clear();
        return;
    }
    if (m_statusText.contains(QLatin1String("WP"))) {
        emit optimizeSpraying();
        originalMessageText.clear();
        return;
    }
    if (m_statusText.contains(QLatin1String("SetCamTrigDst"))) {
        emit camTrriger();
        originalMessageText.clear();
        return;
    }
    // Searches the joined text, so the phrase is found even when it arrives in pieces. A match is
    // logged and dropped without a signal.
    const int failedAt = originalMessageText.indexOf(QLatin1String("Firmware checksum verification failed"));
    if (failedAt >= 0) {
        qCDebug(lcLink) << "originalMessageText.indexOf(Firmware checksum verification failed..." << failedAt;
        originalMessageText.clear();
        return;
    }
    // A checksum report spans two texts. The first is kept here, and the flag makes the next text
    // that reaches the end of the chain its second half; texts caught by an earlier branch leave
    // the flag set.
    if (originalMessageText.contains(QLatin1String("checksum failed"))) {
        m_checksumText = text;
        originalMessageText.clear();
        m_checksumPending = true;
        return;
    }
    if (originalMessageText.contains(QLatin1String("Firmware signature:"))) {
        // Sends the whole joined text, including unmatched texts that came before the signature.
        emit firmwareUpgradeMsg(originalMessageText);
        originalMessageText.clear();
        return;
    }
    if (text == QLatin1String("Flight plan received")) {
        emit flightPlanRecived();
        originalMessageText.clear();
        return;
    }
    if (m_checksumPending) {
        m_checksumPending = false;
        // The marker was found in the joined text, while only the latest single text was kept, so
        // the kept part is tested again before it is reported.
        if (m_checksumText.contains(QLatin1String("checksum failed"))) {
            m_checksumText += text;
            emit firmwareChecksum(m_checksumText);
            originalMessageText.clear();
            m_checksumText.clear();
        }
    }
}

// The result is stored before its signal is emitted, so a slot that calls the getter sees the new
// value. Commands outside the five cases change only m_command and m_result and raise no signal.
void HandleMavlinkResponse::handleMissionCommands(int command, int result)
{
    m_command = command;
    m_result = result;
    switch (command) {
    case MAV_CMD_NAV_RETURN_TO_LAUNCH:
        m_rtlResult = result;
        qCDebug(lcLink) << "handleMissionCommands : " << result;
        // Called for its log line; the returned value is not used.
        getRTLCommandResult();
        emit rtlPropertyChanged();
        break;
    case MAV_CMD_NAV_LAND:
        m_landResult = result;
        qCDebug(lcLink) << "handleMissionCommands : " << result;
        emit landPropertyChanged();
        break;
    case MAV_CMD_NAV_TAKEOFF:
        m_takeOffResult = result;
        emit takeOffPropertyChanged();
        break;
    case MAV_CMD_DO_PAUSE_CONTINUE:
        m_pauseResult = result;
        emit pauseResumePropertyChanged();
        break;
    case MAV_CMD_COMPONENT_ARM_DISARM:
        m_armingResult = result;
        emit armingPropertyChanged();
        break;
    default:
        break;
    }
}

// The last seen status text is kept, so a message already listed does not come back at the next
// errorMessages call.
void HandleMavlinkResponse::clearErrorMessage()
{
    m_errorMessages.clear();
}

QStringList HandleMavlinkResponse::errorMessages()
{
    if (MySerialPort::getInstance()->isSerialPortOpen()) {
        const QString time = QTime::currentTime().toString(QStringLiteral("hh:mm:ss:zzz"));
        // A text repeated without change is listed and shown once. New entries go to the front, so
        // trimming removes the oldest.
        if (m_statusText != m_previousStatusText) {
            OperatorNotices::current()->warningNotice(m_statusText);
            m_errorMessages.prepend(m_statusText + QLatin1Char('_') + time);
            while (m_errorMessages.size() > kMaxErrorMessages)
                m_errorMessages.removeLast();
        }
    }
    // Runs with the port closed too, so a text already seen in that state is not listed as new
    // after the port opens.
    m_previousStatusText = m_statusText;
    return m_errorMessages;
}

// Adds the text whether or not the port is open, without a duplicate test or a warning notice,
// under the same length limit as status texts.
void HandleMavlinkResponse::addStationMessage(const QString &text)
{
    m_errorMessages.prepend(text + QLatin1Char('_') + QTime::currentTime().toString(QStringLiteral("hh:mm:ss:zzz")));
    while (m_errorMessages.size() > kMaxErrorMessages)
        m_errorMessages.removeLast();
}

// Zero is MAVLink's accepted result, and every other value reads as failed; take-off and landing
// follow the same rule. Arming and disarming share one command, so the text cannot say which of
// them was answered.
QString HandleMavlinkResponse::getArmingResult() const
{
    return m_armingResult != 0 ? QStringLiteral("Arm/Disarm failed") : QStringLiteral("Arm/Disarm succesful");
}

QString HandleMavlinkResponse::getTakeOffResult() const
{
    return m_takeOffResult != 0 ? QStringLiteral("Take off command failed")
                                : QStringLiteral("TakeOff command Sucess");
}

QString HandleMavlinkResponse::getLandResult() const
{
    return m_landResult != 0 ? QStringLiteral("land Failed") : QStringLiteral("Landing succesful");
}

int HandleMavlinkResponse::getPauseCommandResult() const
{
    qCDebug(lcLink) << "Pause resume command result :" << m_pauseResult;
    return m_pauseResult;
}

int HandleMavlinkResponse::getRTLCommandResult() const
{
    qCDebug(lcLink) << "getRTLCommandResult from HandleMavlinkResponse :: " << m_rtlResult;
    return m_rtlResult;
}

// WP is tested first, so a message holding both WP and RTL returns true and emits nothing. RTL
// alone is reported through the signal, with false returned.
bool HandleMavlinkResponse::identifyWaypoint(QString message)
{
    if (message.contains(QLatin1String("WP")))
        return true;
    if (message.contains(QLatin1String("RTL")))
        emit getRTLStatus();
    return false;
}
