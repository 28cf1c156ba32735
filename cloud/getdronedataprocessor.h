#ifndef GETDRONEDATAPROCESSOR_H
#define GETDRONEDATAPROCESSOR_H

#include "cloud/apiprocessor.h"

#include <QObject>
#include <QString>

// Reply of a drone's record: whether the cloud knows the drone, its UUID and the account it is mapped to.
class GetDroneDataProcessor : public QObject, public APIProcessor
{
    Q_OBJECT
public:
    GetDroneDataProcessor();
    ~GetDroneDataProcessor() override;

    int getStatus() const { return m_status; }
    void setStatus(int value) { m_status = value; }
    QString getDroneID() const { return m_droneID; }
    void setDroneID(const QString &value) { m_droneID = value; }
    QString getUuid() const { return m_uuid; }
    void setUuid(const QString &value) { m_uuid = value; }
    QString getUserName() const { return m_userName; }
    void setUserName(const QString &value) { m_userName = value; }
    int getStatusCode() const { return m_statusCode; }
    void setStatusCode(int value) { m_statusCode = value; }

signals:
    void dataReady(QString apiString) override;

public slots:
    void handleAPIResponse(QNetworkReply *reply) override;

private:
    QString m_statusKey;
    QString m_droneKey;
    QString m_uuidKey;
    QString m_droneIdKey;
    QString m_usernameKey;
    int m_status = 0;
    QString m_droneID;
    QString m_uuid;
    QString m_userName;
    int m_statusCode = 0;
};

#endif // GETDRONEDATAPROCESSOR_H
