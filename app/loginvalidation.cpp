/*
 * Checks what the login pages take in and keeps a remembered login in QSettings. Saving and
 * loading are separate paths: setLoginCredentials writes the protected password to the settings
 * only, and loadLoginCredentials fills the members that getUserName and getPassword return. The
 * getters therefore give empty texts until a load, and after a save they give the old pair until
 * the next load.
 */
#include "app/loginvalidation.h"

#include <QCoreApplication>
#include <QDebug>
#include <QRegularExpression>
#include <QSettings>

#include "base/secretstore.h"
#include "app/settingshandler.h"

namespace {
LoginValidation *s_instance = nullptr;

QString boolText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}
} // namespace

LoginValidation *LoginValidation::getInstance()
{
    if (!s_instance)
        s_instance = new LoginValidation();
    return s_instance;
}

LoginValidation::LoginValidation()
    : QObject(nullptr)
{
}

// Does more than check: an accepted address is also handed to SettingsHandler. The whole text must
// match, and the part after the last dot needs at least two letters.
bool LoginValidation::isValid(QString mailId)
{
    static const QRegularExpression mail(
        QRegularExpression::anchoredPattern(QStringLiteral("\\b[A-Z0-9._%+-]+@[A-Z0-9.-]+\\.[A-Z]{2,}\\b")),
        QRegularExpression::CaseInsensitiveOption);
    const bool valid = mail.match(mailId).hasMatch();
    qDebug() << "Email Validation " << boolText(valid);
    if (valid)
        SettingsHandler::getInstance()->setDGCAPilotEmialId(mailId);
    return valid;
}

// Wants two digits in each part on a 24-hour clock: 23:59:59 passes, 24:00:00 and 7:05:00 do not.
bool LoginValidation::isTimeValid(QString time)
{
    static const QRegularExpression clock(
        QRegularExpression::anchoredPattern(QStringLiteral("(?:[01][0-9]|2[0-3]):[0-5][0-9]:[0-5][0-9]")));
    const bool valid = clock.match(time).hasMatch();
    qDebug() << "Time Validation " << boolText(valid);
    return valid;
}

void LoginValidation::setLoginCredentials(QString username, QString password)
{
    qDebug() << "in LoginValidations setLoginCredentials";
    qDebug() << "username : " << username;
    const QString stored = SecretStore::protect(password);
    // An empty result counts as a failure only for a non-empty password, so the empty pair from
    // keepLogin gets through and overwrites the old login.
    if (stored.isEmpty() && !password.isEmpty()) {
        // Writing "" would forget the password remembered before; the pair stays as it was.
        qDebug() << "LoginValidation: the password could not be protected, the remembered login is kept";
        emit credentialsNotStored(tr("The login could not be remembered: the password could not be stored safely."));
        return;
    }
    QSettings settings(QStringLiteral("zorv"), QCoreApplication::applicationName());
    settings.beginGroup(QStringLiteral("Credentials"));
    settings.setValue(QStringLiteral("username"), username);
    settings.setValue(QStringLiteral("password"), stored);
    settings.endGroup();
}

void LoginValidation::loadLoginCredentials()
{
    qDebug() << "in LoginValidations loadLoginCredentials";
    // Organisation, application name, group and keys must equal those in setLoginCredentials, or
    // the saved pair is not found.
    QSettings settings(QStringLiteral("zorv"), QCoreApplication::applicationName());
    settings.beginGroup(QStringLiteral("Credentials"));
    m_username = settings.value(QStringLiteral("username")).toString();
    // A value without the protection prefix is clear text from an earlier installation.
    m_password = SecretStore::unprotect(settings.value(QStringLiteral("password")).toString());
    settings.endGroup();
    qDebug() << "m_username1 : " << m_username;
}

QString LoginValidation::getUserName()
{
    return m_username;
}

QString LoginValidation::getPassword()
{
    return m_password;
}

void LoginValidation::keepLogin(bool remember, QString username, QString password)
{
    if (remember)
        setLoginCredentials(username, password);
    else
        setLoginCredentials(QString(), QString());
}

void LoginValidation::setPasswordState(bool passwordState)
{
    m_passwordState = passwordState;
    qDebug() << "set password state :" << boolText(m_passwordState);
    // Sent on each call, also when the state stays the same.
    emit passwordStateChange(m_passwordState);
}

bool LoginValidation::getPasswordState()
{
    qDebug() << "returning state :" << boolText(m_passwordState);
    return m_passwordState;
}
