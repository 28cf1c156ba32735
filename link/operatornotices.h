#ifndef OPERATORNOTICES_H
#define OPERATORNOTICES_H

#include <QString>

// What the link tells the operator and the station's logs: spoken texts, the vehicle's warnings
// for the current flight's log and lines of the station's event log. Nothing is told until the
// station installs its own.
class OperatorNotices
{
public:
    virtual ~OperatorNotices() = default;

    // The installed one, or the defaults below.
    static OperatorNotices *current();
    // Null puts the defaults back; returns the one it replaces. The caller keeps ownership.
    static OperatorNotices *setCurrent(OperatorNotices *installed);

    // Spoken to the operator; `interrupt` cuts off what is being said.
    virtual void speak(const QString &text, bool interrupt)
    {
        Q_UNUSED(text)
        Q_UNUSED(interrupt)
    }
    // A vehicle warning for the current flight's log.
    virtual void warningNotice(const QString &text) { Q_UNUSED(text) }
    // A line of the station's own event log.
    virtual void stationLog(const QString &tag, const QString &value)
    {
        Q_UNUSED(tag)
        Q_UNUSED(value)
    }
};

#endif // OPERATORNOTICES_H
