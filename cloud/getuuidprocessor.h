#ifndef GETUUIDPROCESSOR_H
#define GETUUIDPROCESSOR_H

#include "cloud/apiprocessor.h"

#include <QObject>
#include <QString>

// Reply of the new-UUID request: the UUID the cloud made for a drone.
class GetUUIDProcessor : public QObject, public APIProcessor
{
    Q_OBJECT
public:
    GetUUIDProcessor();
    ~GetUUIDProcessor() override;

    QString getUuid() const { return m_uuid; }
    void setUuid(const QString &value) { m_uuid = value; }
    int getStatusCode() const { return m_statusCode; }
    void setStatusCode(int value) { m_statusCode = value; }

signals:
    void dataReady(QString apiString) override;

public slots:
    void handleAPIResponse(QNetworkReply *reply) override;

private:
    QString m_uuidKey;
    QString m_uuid;
    int m_statusCode = 0;
};

#endif // GETUUIDPROCESSOR_H
