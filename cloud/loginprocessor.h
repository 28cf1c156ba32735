#ifndef LOGINPROCESSOR_H
#define LOGINPROCESSOR_H

#include "cloud/apiprocessor.h"

#include <QObject>
#include <QString>

// Replies of the cloud sign-in: the login (a redirect with the code, or "authCode"), the token
// exchange it starts itself, and the OTP verify and send requests.
class loginprocessor : public QObject, public APIProcessor
{
    Q_OBJECT
public:
    loginprocessor();
    ~loginprocessor() override;

    QString getUserName() const { return m_userName; }
    void setUserName(const QString &value) { m_userName = value; }
    int getStatusCode() const { return m_statusCode; }
    void setStatusCode(int value) { m_statusCode = value; }
    QString getAccessToken() const { return m_accessToken; }
    void setAccessToken(const QString &value) { m_accessToken = value; }
    QString getExpires() const { return m_expires; }
    void setExpires(const QString &value) { m_expires = value; }
    QString getSasToken() const { return m_sasToken; }
    void setSasToken(const QString &value) { m_sasToken = value; }
    QString getContainer() const { return m_container; }
    void setContainer(const QString &value) { m_container = value; }

    // Sends the token exchange for a one-time code; the reply comes back into handleAPIResponse.
    void requestAccessToken(const QString &code);

    // The code of a redirect body: the value of its "code" parameter alone (up to the next "&",
    // "#", quote or blank); a body without one gives the second piece between "=" signs, cut at
    // its first "&". False when there is none.
    static bool redirectCode(const QString &body, QString *code);

signals:
    void dataReady(QString apiString) override;
    void otpVerifys(QString status);
    void customerData(QString status);

public slots:
    void handleAPIResponse(QNetworkReply *reply) override;
    void handleAPIResponse1(QNetworkReply *reply);
    void handleAPIResponse2(QNetworkReply *reply);

private:
    QString readReply(QNetworkReply *reply);
    // A 302 of any of the three requests: the token exchange, or "failed" when no code came.
    void followRedirect(const QString &body);

    QString m_usernameKey;
    QString m_accessTokenKey;
    QString m_expiresKey;
    QString m_sasTokenKey;
    QString m_containerKey;
    QString m_verificationKey;
    QString m_messageKey;

    QString m_userName;
    int m_statusCode = 0;
    QString m_accessToken;
    QString m_expires;
    QString m_sasToken;
    QString m_container;
};

#endif // LOGINPROCESSOR_H
