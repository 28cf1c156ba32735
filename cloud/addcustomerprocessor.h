/*
 * Declares a holder for the latest sign-up answer. handleAPIResponse fills the message and the
 * status, then dataReady tells listeners that the getters have new values. QObject has to stay the
 * first base, because Qt's meta-object compiler requires it.
 */
#ifndef ADDCUSTOMERPROCESSOR_H
#define ADDCUSTOMERPROCESSOR_H

#include "cloud/apiprocessor.h"

#include <QObject>
#include <QString>

// Reply of the sign-up: the server's message.
class addCustomerProcessor : public QObject, public APIProcessor
{
    Q_OBJECT
public:
    addCustomerProcessor();
    ~addCustomerProcessor() override;

    QString getMessage() const { return m_message; }
    void setMessage(const QString &value) { m_message = value; }
    int getStatusCode() const { return m_statusCode; }
    void setStatusCode(int value) { m_statusCode = value; }

signals:
    void dataReady(QString apiString) override;

public slots:
    void handleAPIResponse(QNetworkReply *reply) override;

private:
    QString m_messageKey;
    QString m_message;
    int m_statusCode = 0;
};

#endif // ADDCUSTOMERPROCESSOR_H
