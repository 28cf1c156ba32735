#ifndef COMMANDANSWER_H
#define COMMANDANSWER_H

#include <QObject>
#include <QString>
#include <QTimer>

// Waits for the vehicle's COMMAND_ACK to one command sent by any sender, for at most a deadline. A
// progress report is not the answer; the deadline still runs.
class CommandAnswer : public QObject
{
    Q_OBJECT
public:
    static constexpr int NoAnswer = -1;

    explicit CommandAnswer(QObject *parent = nullptr);

    // Starts waiting for `command` (a new wait replaces the one before).
    void expect(int command, int timeoutMs);
    bool waiting() const { return m_command >= 0; }
    int command() const { return m_command; }

    // Why a command was not accepted, in a few words ("denied", "unsupported" …); empty when accepted.
    static QString reasonText(int result);

signals:
    // The vehicle answered the command waited for, or NoAnswer when the deadline passed.
    void answered(int command, int result);

private:
    void commandResult(int command, int result);
    void finish(int result);

    int m_command = -1;
    QTimer m_deadline;
};

#endif // COMMANDANSWER_H
