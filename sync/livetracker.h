#ifndef LIVETRACKER_H
#define LIVETRACKER_H

#include <QFile>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>

class QNetworkReply;

// The cloud side of one flight: the messaging topic, the flight's registration and end report,
// the live messages over the EchoClient socket, and the flight's two CSV logs, which are kept
// whether or not the cloud is reachable.
class LiveTracker : public QObject
{
    Q_OBJECT
public:
    static LiveTracker *getInstance();

    // Figures kept by the application shell (covered distance, mission plan type).
    void setFlightFigures(std::function<double()> coveredDistance, std::function<int()> missionPlanType);
    // Telemetry and keep-alive periods in milliseconds.
    void setIntervals(int telemetryMs, int keepAliveMs);

    Q_INVOKABLE QString get_DroneID();
    Q_INVOKABLE QString get_currentTopic() const { return m_topic; }
    Q_INVOKABLE void getTopicLocation(QString data);
    Q_INVOKABLE void startSendingLiveData();
    Q_INVOKABLE void stopSendingLiveData();
    Q_INVOKABLE void flight_start();
    Q_INVOKABLE void flight_end();
    Q_INVOKABLE int getResCode() const { return m_flightStartStatus; }
    Q_INVOKABLE QString getFlighId() const { return m_flightId; }
    Q_INVOKABLE void sendFlightLog(QString text);
    Q_INVOKABLE QString getJsonFileName() const { return m_jsonFileName; }
    Q_INVOKABLE void setJsonFileName(QString name) { m_jsonFileName = name; }
    Q_INVOKABLE void setOfflineLogFlag(int offlineLogFlag) { m_offlineLogFlag = offlineLogFlag; }
    Q_INVOKABLE int getOfflineLogFlag() const { return m_offlineLogFlag; }
    Q_INVOKABLE void setCsvFileHeader();

    QString teleDataCsvPath() const { return m_teleDataCsv.fileName(); }
    QString flightDataCsvPath() const { return m_flightDataCsv.fileName(); }
    static QString flightLogType(const QString &text);
    // The station's service identifier sent with live messages and offline log uploads.
    static QString morvaneId();
    // The id of the team chosen for this station's work, empty outside team mode.
    static QString teamId();
    // The flight's CSV files may still grow (a flight is started or lines are being streamed).
    bool isWritingLogs() const { return m_flightStarted || m_teledataTimer.isActive(); }

signals:
    void topicRecd();
    void flightIdRecd();
    void offlineLog();

public slots:
    void handleGetTopicResponse(QNetworkReply *reply);
    void get_flightStartRes(QNetworkReply *reply);
    void get_flightEndRes(QNetworkReply *reply);
    void setLogs();
    void socketOpened();
    void teledataTimerSlot();
    void keepaliveTimerSlot();

private:
    explicit LiveTracker(QObject *parent = nullptr);
    Q_DISABLE_COPY(LiveTracker)

    bool signedIn() const;
    QJsonObject envelope(const QString &key, const QJsonObject &data) const;
    void send(const QJsonObject &message);
    void sendKeepAlive();
    void sendTelemetry();
    void writeTelemetryCsvLine();
    void writeFlightLogCsvLine(const QString &text);
    void newLogFileId();
    void emitFlightReady();
    void sendGet(const QString &url, void (LiveTracker::*slot)(QNetworkReply *));
    static void appendText(QFile &file, const QString &text);

    QTimer m_teledataTimer;
    QTimer m_keepaliveTimer;
    int m_telemetryMs = 1000;
    int m_keepAliveMs = 2000;
    std::function<double()> m_coveredDistance;
    std::function<int()> m_missionPlanType;

    int m_offlineLogFlag = 0;
    int m_flightStartStatus = 0;
    QString m_topic;
    QString m_flightId;
    QString m_jsonFileName;
    QString m_logFileId;
    QString m_startTime;
    QString m_endTime;
    bool m_startTimeFlag = false;
    bool m_footerFlag = false;
    QFile m_teleDataCsv;
    QFile m_flightDataCsv;
    bool m_flightStarted = false;
    bool m_socketOpen = false;
    QMetaObject::Connection m_statusTextConnection;
    QMetaObject::Connection m_socketConnection;
};

#endif // LIVETRACKER_H
