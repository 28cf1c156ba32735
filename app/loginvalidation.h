#ifndef LOGINVALIDATION_H
#define LOGINVALIDATION_H

#include <QObject>
#include <QString>

// E-mail and time checks for the login pages, the remembered login (password kept protected)
// and the password-visibility state of the pages' eye button.
class LoginValidation : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool passwordState READ getPasswordState WRITE setPasswordState NOTIFY passwordStateChange)
public:
    static LoginValidation *getInstance();

    Q_INVOKABLE bool isValid(QString mailId);
    Q_INVOKABLE bool isTimeValid(QString time);
    Q_INVOKABLE void setLoginCredentials(QString username, QString password);
    Q_INVOKABLE void loadLoginCredentials();
    Q_INVOKABLE QString getUserName();
    Q_INVOKABLE QString getPassword();
    Q_INVOKABLE void setPasswordState(bool passwordState);
    // After a sign-in: remembers the login when the operator asked for it, else forgets the one
    // remembered before.
    Q_INVOKABLE void keepLogin(bool remember, QString username, QString password);

    bool getPasswordState();

signals:
    void passwordStateChange(bool passwordState);
    // setLoginCredentials could not protect the password: nothing was stored, the login remembered
    // before is kept. The text is for the operator.
    void credentialsNotStored(QString message);

private:
    LoginValidation();

    QString m_username;
    QString m_password;
    bool m_passwordState = false;
};

#endif // LOGINVALIDATION_H
