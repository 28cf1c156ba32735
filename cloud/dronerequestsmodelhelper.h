#ifndef DRONEREQUESTSMODELHELPER_H
#define DRONEREQUESTSMODELHELPER_H

#include <QByteArray>
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <array>

class QNetworkReply;
class StreamTarget;

// The pilot's side of the cloud's drone-service requests: the list of requests assigned to the
// signed-in user as a table of texts, the request the pilot selected, and the start, stop and
// drone registration calls for it. Every outcome is announced through droneRequestsStatus.
class DroneRequestsmodelHelper : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QVariant dataList READ getDataList NOTIFY dataListPropertyChanged)
    Q_PROPERTY(int completed READ getCompleted NOTIFY completedPropertyChanged)
    Q_PROPERTY(int active READ getActive NOTIFY activePropertyChanged)
    Q_PROPERTY(QString hours READ getHours NOTIFY hoursPropertyChanged)
    Q_PROPERTY(int warnings READ getWarnings NOTIFY warningPropertyChanged)
    // A request was started and not yet stopped (set before its outcome is announced).
    Q_PROPERTY(bool started READ isStarted NOTIFY startedChanged)

public:
    static DroneRequestsmodelHelper *getInstance();

    // The request fields in the order they are read, stored and served.
    enum Field {
        Id, Requester, Pilot, FlightId, Title, Description, Lat, Lon, Address, RequestCreatedTime,
        RequestAcceptedTime, RequestCompletedTime, InvoiceId, Slot, FirstName, LastName, Phone, Country,
        State, Username, FieldCount
    };
    // The JSON key of a field (the pilot's key has a leading blank, as the server sends it).
    static QString jsonKey(Field field);

    // Where a started request's stream key, base URL and flight id go; null hands them nowhere.
    void setStreamTarget(StreamTarget *target) { m_streamTarget = target; }

    QVariant getDataList() const;
    int getCompleted() const { return m_completed; }
    int getActive() const { return m_active; }
    QString getHours() const;
    int getWarnings() const { return m_warnings; }
    int rowCount() const { return m_fields[Id].size(); }

    Q_INVOKABLE QString getid(int index) const { return field(Id, index); }
    Q_INVOKABLE QString getrequester(int index) const { return field(Requester, index); }
    Q_INVOKABLE QString getpilot(int index) const { return field(Pilot, index); }
    Q_INVOKABLE QString getflight_id(int index) const { return field(FlightId, index); }
    Q_INVOKABLE QString gettitle(int index) const { return field(Title, index); }
    Q_INVOKABLE QString getdescription(int index) const { return field(Description, index); }
    Q_INVOKABLE QString getlat(int index) const { return field(Lat, index); }
    Q_INVOKABLE QString getlon(int index) const { return field(Lon, index); }
    Q_INVOKABLE QString getaddress(int index) const { return field(Address, index); }
    Q_INVOKABLE QString getrequest_created_time(int index) const { return field(RequestCreatedTime, index); }
    Q_INVOKABLE QString getrequest_accepted_time(int index) const { return field(RequestAcceptedTime, index); }
    Q_INVOKABLE QString getrequest_completed_time(int index) const { return field(RequestCompletedTime, index); }
    Q_INVOKABLE QString getinvoice_id(int index) const { return field(InvoiceId, index); }
    Q_INVOKABLE QString getslot(int index) const { return field(Slot, index); }
    Q_INVOKABLE QString getfirst_name(int index) const { return field(FirstName, index); }
    Q_INVOKABLE QString getlast_name(int index) const { return field(LastName, index); }
    Q_INVOKABLE QString getphone(int index) const { return field(Phone, index); }
    Q_INVOKABLE QString getcountry(int index) const { return field(Country, index); }
    Q_INVOKABLE QString getstate(int index) const { return field(State, index); }
    Q_INVOKABLE QString getusername(int index) const { return field(Username, index); }

    Q_INVOKABLE QVariant getDroneRequestIDList() const;
    Q_INVOKABLE QVariant getDroneRequestTitleList() const;
    Q_INVOKABLE int getCurrentDroneRequestIDIndex() const;
    Q_INVOKABLE QString getCurrentDroneRequestID() const { return m_currentDroneRequestID; }
    Q_INVOKABLE QString getCurrentFlightId() const { return m_currentFlightId; }
    Q_INVOKABLE QString getDate(QString str) const;
    Q_INVOKABLE QString getTime(QString str) const;
    // The HTTP status of the last reply (CloudRequest::TimedOutStatus when it timed out).
    Q_INVOKABLE int getLastReplyStatus() const { return m_lastReplyStatus; }

public slots:
    void getRequestList();
    void handlegetRequestListResponse(QNetworkReply *reply);
    void clearRequestList();
    // Appends one request, its twenty fields in the table order; emits nothing.
    void addNewRequestItem(QString pid, QString prequester, QString ppilot, QString pflight_id, QString ptitle,
                           QString pdescription, QString plat, QString plon, QString paddress,
                           QString prequest_created_time, QString prequest_accepted_time,
                           QString prequest_completed_time, QString pinvoice_id, QString pslot, QString first_name,
                           QString last_name, QString phone, QString country, QString state, QString username);
    void setCurrentDroneRequestIDIndex(int pId);
    void setSoftwareFlightStatus(int completed, int active, double minuts, int warnings);

    void startRequest(bool continueRequest, QString droneId);
    void handlegetStartRequestResponse(QNetworkReply *reply);
    void stopRequest();
    void handlegetStopRequestResponse(QNetworkReply *reply);
    bool isStarted() const { return m_started; }

    void getDroneRegistrationStatus(QString droneId, QString droneName);
    void handlegetgetDroneRegistrationStatusResponse(QNetworkReply *reply);
    // The pilot's Start with a drone of the registered-drone list: its registration is asked for
    // first, and the request is started only when the answer is "DroneHasBeenRegistered". Any
    // other answer is announced instead, "DroneRegistrationNotConfirmed" when the reply says
    // nothing the registration check knows.
    void startRequestForDrone(bool continueRequest, QString droneId);

signals:
    void dataListPropertyChanged();
    void completedPropertyChanged();
    void activePropertyChanged();
    void hoursPropertyChanged();
    void warningPropertyChanged();
    void droneRequestsStatus(QString msg);
    void startedChanged();

private:
    explicit DroneRequestsmodelHelper(QObject *parent = nullptr);
    Q_DISABLE_COPY(DroneRequestsmodelHelper)

    QString field(Field which, int index) const;
    // The request form every call shares: the URL, the JSON content type, the user's token, the
    // cloud request path. A null body sends a GET.
    void send(const QString &url, const QJsonObject *body, void (DroneRequestsmodelHelper::*slot)(QNetworkReply *));
    void setStarted(bool started);
    // Reads the whole body and the HTTP status (kept as the last one).
    QJsonObject readReply(QNetworkReply *reply, int *status);

    std::array<QStringList, FieldCount> m_fields;

    int m_currentRequestIndex = -1;
    QString m_currentDroneRequestID;
    QString m_currentFlightId;

    int m_completed = 0;
    int m_active = 0;
    double m_minutes = 0.0;
    int m_warnings = 0;
    bool m_started = false;
    int m_lastReplyStatus = 0;

    StreamTarget *m_streamTarget = nullptr;

    // The start that waits for the drone's registration status.
    struct PendingStart {
        bool waiting = false;
        bool continueRequest = false;
        QString droneId;
    } m_pendingStart;
};

#endif // DRONEREQUESTSMODELHELPER_H
