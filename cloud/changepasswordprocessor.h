/*
 * Declares the holder for the outcome of a password change, stored by handleAPIResponse before
 * dataReady announces it. The outcome comes from the body text alone and the HTTP status is kept
 * separately.
 */
#ifndef CHANGEPASSWORDPROCESSOR_H
#define CHANGEPASSWORDPROCESSOR_H

#include "cloud/apiprocessor.h"

#include <QObject>
#include <QString>

// Reply of the password change: 1 when the body is exactly the success object.
class ChangePasswordProcessor : public QObject, public APIProcessor
{
    Q_OBJECT
public:
    ChangePasswordProcessor();
    ~ChangePasswordProcessor() override;

    int getChangeStatus() const { return m_changeStatus; }
    void setChangeStatus(int value) { m_changeStatus = value; }
    int getStatusCode() const { return m_statusCode; }
    void setStatusCode(int value) { m_statusCode = value; }

signals:
    void dataReady(QString apiString) override;

public slots:
    void handleAPIResponse(QNetworkReply *reply) override;

private:
    QString m_messageKey;
    // Stays 0 for equivalent JSON that differs in as little as one space.
    int m_changeStatus = 0;
    int m_statusCode = 0;
};

#endif // CHANGEPASSWORDPROCESSOR_H
