#ifndef READERTHREAD_H
#define READERTHREAD_H

#include "link/myserialport.h"

#include <QAtomicInt>
#include <QString>
#include <QThread>

// Looks up vehicle parameter records in the local database "readVantrel4.db" (table "Parameters").
// Each instance has a connection of its own; the look-ups run on the thread that made it.
class ReaderThread : public QThread
{
    Q_OBJECT
public:
    explicit ReaderThread(QObject *parent = nullptr);
    ~ReaderThread() override;

    void run() override;

    Q_INVOKABLE void connectToDatabase();
    // The newest record of that parameter name.
    Q_INVOKABLE void readFromDatabase(QString param_ID);
    // The records of that index; the last one read stays.
    Q_INVOKABLE void readSerialPortFromDatabase(QString PARAM_INDEX);
    Q_INVOKABLE QString getParamId() const { return m_paramId; }
    Q_INVOKABLE int getParamIndex() const { return m_paramIndex; }
    Q_INVOKABLE float getParamValue() const { return m_paramValue; }
    Q_INVOKABLE int getParamCount() const { return m_paramCount; }
    Q_INVOKABLE int getParamType() const { return m_paramType; }

    QString connectionName() const { return m_connectionName; }

public slots:
    float updateProgressBarValue() { return m_progressValue; }

signals:
    void mavlinkRawImu(mavlink_message_t msg);
    void mavlinkScaledImu1(mavlink_message_t msg);
    void mavlinkScaledImu2(mavlink_message_t msg);
    void mavlinkScaledImu3(mavlink_message_t msg);
    void mavlinkStatusText(int vehicleId, int compId, int severity, QString text);
    void setupCompleteChanged(bool setupComplete);
    void handleMissionItem();
    void handleMissionUploadItems();
    void attitudeSignal(mavlink_message_t message);
    void vfrSignal(mavlink_message_t message);
    void progressBarHandler();

private:
    bool ensureOpen();

    QString m_connectionName;
    QAtomicInt m_open;
    QString m_paramId;
    int m_paramIndex = 0;
    float m_paramValue = 0;
    int m_paramCount = 0;
    int m_paramType = 0;
    float m_progressValue = 0.0001f;
};

#endif // READERTHREAD_H
