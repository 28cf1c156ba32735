#ifndef GETPUBLICKKEYSIGNEDPROCESSOR_H
#define GETPUBLICKKEYSIGNEDPROCESSOR_H

#include "cloud/apiprocessor.h"

#include <QObject>
#include <QString>

// Reply of the signing of a drone's public key: the PGP certificate.
class GetPublickKeySignedProcessor : public QObject, public APIProcessor
{
    Q_OBJECT
public:
    GetPublickKeySignedProcessor();
    ~GetPublickKeySignedProcessor() override;

    QString getPgpCertificate() const { return m_pgpCertificate; }
    void setPgpCertificate(const QString &value) { m_pgpCertificate = value; }
    int getStatusCode() const { return m_statusCode; }
    void setStatusCode(int value) { m_statusCode = value; }

signals:
    void dataReady(QString apiString) override;

public slots:
    void handleAPIResponse(QNetworkReply *reply) override;

private:
    QString m_pgpCertificateKey;
    QString m_pgpCertificate;
    int m_statusCode = 0;
};

#endif // GETPUBLICKKEYSIGNEDPROCESSOR_H
