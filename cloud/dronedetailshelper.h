#ifndef DRONEDETAILSHELPER_H
#define DRONEDETAILSHELPER_H

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

class QNetworkReply;
class ZORV_COMMANDER;

struct DroneDetailsRecord {
    QString droneId;
    QString droneName;
};

// The drones registered from this station ("droneDetails.zorv" in the working directory), the
// current drone, and the cloud drone-registration endpoint (POST registers, GET lists the
// account's drones).
class DroneDetailsHelper : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString droneNameProperty READ getDroneNameProperty WRITE setDroneNameProperty NOTIFY droneNamePropertyChanged)

public:
    static DroneDetailsHelper *getInstance();
    ~DroneDetailsHelper() override;

    static const QString fileName;
    static const quint32 magic = 0xA0B0C0D0u;

    enum class LoadResult { Loaded, Created, KeptAside, Unreadable };
    // Loads the store at `path` into *records. A missing file is created holding the magic only; a
    // file that does not load (wrong magic, damaged list) is renamed to "<path>.bad" (a numbered
    // name when that is taken) and the store starts afresh. An unreadable file is left alone.
    static LoadResult loadStore(const QString &path, QList<DroneDetailsRecord> *records);
    // Magic, count and records in the file's stream layout.
    static QByteArray encodeStore(const QList<DroneDetailsRecord> &records);

    QString getDroneNameProperty() const { return m_droneNameProperty; }
    void setDroneNameProperty(QString value);

    Q_INVOKABLE int getCurrentDroneRegisteredStatus();
    Q_INVOKABLE int getDroneRegisteredStatus(QString m_droneID);
    Q_INVOKABLE int getDroneNameRegisteredStatus(QString m_droneName) const;
    Q_INVOKABLE QStringList readDronesIDsFromFile() const;
    Q_INVOKABLE QStringList readDroneNamesFromFile() const;
    // The stored drone names without blanks or repeats, in the order first stored.
    Q_INVOKABLE QStringList uniqueDroneNames() const;
    Q_INVOKABLE void addDroneIDToFile(QString m_droneID, QString droneName);
    Q_INVOKABLE QString getCurrentDroneID() const { return m_currentDroneId; }
    Q_INVOKABLE QString getCurrentDroneName() const { return m_currentDroneName; }
    Q_INVOKABLE void setCurrentDroneID(QString droneId, QString droneName);
    Q_INVOKABLE void setCurrentDroneID(QString m_droneId);
    Q_INVOKABLE void replaceDroneName(QString droneId, QString droneName);
    Q_INVOKABLE int getRespoceCode() const { return m_responseCode; }
    Q_INVOKABLE QString getResCodeString() const { return m_responseText; }
    Q_INVOKABLE bool getDroneIDStatus() const;
    // A registration reply that registered the drone: a success status whose body is not the
    // refused ownership check (which the server answers with a success status).
    static bool registrationSucceeded(int httpStatus, const QString &body);

public slots:
    void registerdrone();
    void registerdroneProcess(QString droneId, QString droneName);
    void callDroneRegAPI(QString droneID, QString DroneName);
    void callGetDroneRegStatus();
    void handle_droneRegRes(QNetworkReply *reply);
    void handle_droneStatusRes(QNetworkReply *reply);

signals:
    void droneNamePropertyChanged(QString val);
    void resReceived();
    void getDroneStatus();

private:
    DroneDetailsHelper();
    void writeStore();

    // Taken so the NPNT command service exists once drones are handled; not used here.
    ZORV_COMMANDER *m_zorvCommander;

    QList<DroneDetailsRecord> m_records;
    // False when the file exists but could not be read: writing would destroy what it holds.
    bool m_storeWritable = true;
    QStringList m_cloudDroneIds;
    QString m_currentDroneId;
    QString m_currentDroneName;
    int m_responseCode = 0;
    QString m_responseText;
    // The drone of the registration in flight, stored once the reply registers it.
    QString m_pendingId;
    QString m_pendingName;
    QString m_droneNameProperty;
};

#endif // DRONEDETAILSHELPER_H
