#ifndef FLIGHTNOTIFICATIONS_H
#define FLIGHTNOTIFICATIONS_H

#include <QJsonArray>
#include <QObject>
#include <QString>
#include <functional>

// Log of flight notifications: appended to "FlightNotifications.json" (compact JSON, appended in
// place) and, while a plan is active, to the plan's text log; read back into FlightNotificationList.
class FlightNotifications : public QObject
{
    Q_OBJECT
public:
    explicit FlightNotifications(QObject *parent = nullptr);
    static FlightNotifications *getInstance();

    Q_INVOKABLE void addFlightLogs(QString droneId, QString droneName, QString flightType,
                                   QString flightId, QString flightTextLogs);
    void setPlanLogFilePath(QString path);

    Q_INVOKABLE void readFlightLogs();
    Q_INVOKABLE void getLogsAsPerDroneId(QString droneId);
    Q_INVOKABLE void getLogsAsPerDroneName(QString droneName);
    Q_INVOKABLE void getNPNTTypeNotification(QString droneName);
    Q_INVOKABLE void getFlightTypeNotification(QString droneName);
    Q_INVOKABLE void getFlightWarningsNotification(QString droneName);
    Q_INVOKABLE void getLogsAsPerDroneNameAndType(QString droneName, QString type);
    Q_INVOKABLE int getFlightWarningsCount();
    // The warnings in the store as it is on disk, read without listing them or writing the trace
    // file (the project home's figure).
    Q_INVOKABLE int storedWarningsCount() const;
    // Lists the records last read: all of them without a drone, else the drone's by the type
    // filter's index (0 every type, 1 "Flight", 2 "Warnings", 3 "NPNT").
    Q_INVOKABLE void applyFilter(const QString &drone, int type);

private:
    using RecordTest = std::function<bool(const QJsonObject &note, bool repeat)>;
    void fillList(const RecordTest &listed);
    bool appendToStore(const QByteArray &element);

    QString m_lastDroneId;
    QString m_lastDroneName;
    QString m_lastType;
    QString m_lastFlightId;
    QString m_lastText;
    QString m_lastTime;
    bool m_hasLast = false;
    QString m_planLogPath;
    QJsonArray m_loadedRecords;
    int m_warningsCount = 0;
};

#endif // FLIGHTNOTIFICATIONS_H
