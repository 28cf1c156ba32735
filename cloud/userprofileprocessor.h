#ifndef USERPROFILEPROCESSOR_H
#define USERPROFILEPROCESSOR_H

#include "cloud/apiprocessor.h"

#include <QObject>
#include <QString>

// Reply of "/me": the signed-in user's profile, read by the REST client from the public texts.
class UserProfileProcessor : public QObject, public APIProcessor
{
    Q_OBJECT
public:
    UserProfileProcessor();
    ~UserProfileProcessor() override;

    int getStatusCode() const { return m_statusCode; }
    void setStatusCode(int value) { m_statusCode = value; }
    
    QString m_firstName;
    QString m_lastName;
    QString m_phoneNo;
    QString m_emailId;
    QString m_companyName;

signals:
    void dataReady(QString apiString) override;

public slots:
    void handleAPIResponse(QNetworkReply *reply) override;

private:
    int m_statusCode = 0;
};

#endif // USERPROFILEPROCESSOR_H
