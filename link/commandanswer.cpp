/*
 * Matches command results relayed by MySerialPort against one awaited command number. expect()
 * arms the wait and a timer; a final result or the time-out, whichever comes first, goes through
 * finish(), which emits answered() once.
 */
#include "link/commandanswer.h"

#include "link/myserialport.h"
#include "mavlink.h"

CommandAnswer::CommandAnswer(QObject *parent) : QObject(parent)
{
    m_deadline.setSingleShot(true);
    connect(&m_deadline, &QTimer::timeout, this, [this] { finish(NoAnswer); });
    connect(MySerialPort::getInstance(), &MySerialPort::mavlinkCommandResult, this, &CommandAnswer::commandResult);
}

void CommandAnswer::expect(int command, int timeoutMs)
{
    m_command = command;
    m_deadline.start(timeoutMs);
}

void CommandAnswer::commandResult(int command, int result)
{
    // Results for other commands are ignored, so several waiters can listen to the same source.
    if (command != m_command || result == MAV_RESULT_IN_PROGRESS)
        return;
    finish(result);
}

void CommandAnswer::finish(int result)
{
    const int command = m_command;
    // The wait is closed before the signal, so a receiver may call expect() again from its slot
    // without finish() undoing it.
    m_command = -1;
    m_deadline.stop();
    emit answered(command, result);
}

QString CommandAnswer::reasonText(int result)
{
    switch (result) {
    case MAV_RESULT_ACCEPTED: return QString();
    // NoAnswer is -1 and cannot collide with a MAV_RESULT value, as those start at 0.
    case NoAnswer: return tr("no answer from the vehicle");
    case MAV_RESULT_TEMPORARILY_REJECTED: return tr("temporarily rejected");
    case MAV_RESULT_DENIED: return tr("denied");
    case MAV_RESULT_UNSUPPORTED: return tr("unsupported");
    case MAV_RESULT_FAILED: return tr("failed");
    case MAV_RESULT_IN_PROGRESS: return tr("in progress");
    case MAV_RESULT_CANCELLED: return tr("cancelled");
    default: return tr("result %1").arg(result);
    }
}
