/*
 * Declares the holder for one reply's uuid, drone id and username, with the HTTP status beside
 * them. handleAPIResponse replaces them together before dataReady is emitted, so a listener that
 * reads the getters from its slot sees values of the same reply.
 */
#ifndef ASSIGNNEWUUIDPROCESSOR_H
#define ASSIGNNEWUUIDPROCESSOR_H

#include "cloud/apiprocessor.h"

#include <QObject>
#include <QString>

// Reply of the assignment of a UUID to a drone; announced with an empty name.
class AssignNewUUIDProcessor : public QObject, public APIProcessor
{
    Q_OBJECT
public:
    AssignNewUUIDProcessor();
    ~AssignNewUUIDProcessor() override;

    QString getUuid() const { return m_uuid; }
    void setUuid(const QString &value) { m_uuid = value; }
    QString getDroneId() const { return m_droneId; }
    void setDroneId(const QString &value) { m_droneId = value; }
    QString getUsername() const { return m_username; }
    void setUsername(const QString &value) { m_username = value; }
    int getStatusCode() const { return m_statusCode; }
    void setStatusCode(int value) { m_statusCode = value; }

signals:
    void dataReady(QString apiString) override;

public slots:
    void handleAPIResponse(QNetworkReply *reply) override;

private:
    QString m_uuidKey;
    QString m_droneIdKey;
    QString m_usernameKey;
    QString m_droneId;
    QString m_username;
    QString m_uuid;
    // 0 before the first reply, and again after a reply that carries no HTTP status.
    int m_statusCode = 0;
};

#endif // ASSIGNNEWUUIDPROCESSOR_H
