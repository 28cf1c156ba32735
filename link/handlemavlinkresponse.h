#ifndef HANDLEMAVLINKRESPONSE_H
#define HANDLEMAVLINKRESPONSE_H

#include <QObject>
#include <QString>
#include <QStringList>

// Interprets the vehicle's STATUSTEXT and COMMAND_ACK answers for the flight screen: results of the
// last flight commands, spoken safety texts, signals for known texts and the session's message list.
class HandleMavlinkResponse : public QObject
{
    Q_OBJECT
public:
    explicit HandleMavlinkResponse(QObject *parent = nullptr);
    static HandleMavlinkResponse *getInstance();

    // What is kept for the session is bounded, so a long flight does not make each text dearer.
    static constexpr int kMaxErrorMessages = 200;
    static constexpr int kMaxJoinedTextLength = 1024;

    Q_INVOKABLE QString getErrorMessage() const { return m_statusText; }
    Q_INVOKABLE void clearErrorMessage();
    Q_INVOKABLE QStringList errorMessages();
    // An entry of the station's own (link lost, ...) at the top of the message list.
    void addStationMessage(const QString &text);
    Q_INVOKABLE int getCommand() const { return m_command; }
    Q_INVOKABLE int getResult() const { return m_result; }
    Q_INVOKABLE QString getArmingResult() const;
    Q_INVOKABLE QString getTakeOffResult() const;
    Q_INVOKABLE QString getLandResult() const;
    Q_INVOKABLE int getPauseCommandResult() const;
    Q_INVOKABLE int getRTLCommandResult() const;
    Q_INVOKABLE bool identifyWaypoint(QString message);

signals:
    void armingPropertyChanged();
    void takeOffPropertyChanged();
    void landPropertyChanged();
    void flightPlanRecived();
    void preArmError(QString msg);
    void pauseResumePropertyChanged();
    void resumePropertyChanged();
    void rtlPropertyChanged();
    void firmwareUpgradeMsg(QString msg);
    void firmwareChecksum(QString msg);
    void camTrriger();
    void getRTLStatus();
    void optimizeSpraying();

private slots:
    void handleStatusTextMessageNew(int severity, QString text);
    void handleMissionCommands(int command, int result);

private:
    void appendToJoinedText(const QString &text);

    QString m_statusText;
    QString m_previousStatusText;
    QString originalMessageText;
    QString m_checksumText;
    bool m_checksumPending = false;
    QStringList m_errorMessages;
    int m_command = 0;
    int m_result = 0;
    int m_takeOffResult = 1;
    int m_landResult = 1;
    int m_armingResult = 1;
    int m_pauseResult = 1;
    int m_rtlResult = 1;
};

#endif // HANDLEMAVLINKRESPONSE_H
