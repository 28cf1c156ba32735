#ifndef GETUSERDATAPROCESSOR_H
#define GETUSERDATAPROCESSOR_H

#include "cloud/apiprocessor.h"

#include <QObject>
#include <QString>

// Reply of the user's drones: how many the user owns (the entries are only logged).
class GetUserDataProcessor : public QObject, public APIProcessor
{
    Q_OBJECT
public:
    GetUserDataProcessor();
    ~GetUserDataProcessor() override;

    int getOwnedDronesCount() const { return m_ownedDronesCount; }
    void setOwnedDronesCount(int value) { m_ownedDronesCount = value; }
    int getStatusCode() const { return m_statusCode; }
    void setStatusCode(int value) { m_statusCode = value; }

signals:
    void dataReady(QString apiString) override;

public slots:
    void handleAPIResponse(QNetworkReply *reply) override;

private:
    QString m_ownedDronesCountKey;
    QString m_dronesKey;
    QString m_uuidKey;
    QString m_droneIdKey;
    QString m_usernameKey;
    int m_ownedDronesCount = 0;
    int m_statusCode = 0;
};

#endif // GETUSERDATAPROCESSOR_H
