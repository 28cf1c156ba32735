#ifndef FORGOTPASSWORDPROCESSOR_H
#define FORGOTPASSWORDPROCESSOR_H

#include "cloud/apiprocessor.h"

#include <QObject>
#include <QString>

// Reply of the password-reset link request: the server's message.
class ForgotPasswordProcessor : public QObject, public APIProcessor
{
    Q_OBJECT
public:
    ForgotPasswordProcessor();
    ~ForgotPasswordProcessor() override;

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

#endif // FORGOTPASSWORDPROCESSOR_H
