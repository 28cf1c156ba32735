#ifndef VANTRELLOGIN_H
#define VANTRELLOGIN_H

#include <QJsonArray>
#include <QObject>
#include <QString>

// The station's local record of login steps ("VantrelLoginData.json") and the system password
// ("VantrelPassword.json"). Token records and the password are kept protected by SecretStore.
class VantrelLogin : public QObject
{
    Q_OBJECT
public:
    static VantrelLogin *getInstance();

    static const QString loginDataFileName;
    static const QString passwordFileName;

    Q_INVOKABLE void addVantrelLoginProcessLogs(QString loginType, QString loginTextLogs);
    Q_INVOKABLE QString readVantrelLoginProcessLogs();
    Q_INVOKABLE bool checkPreviousLoginCredentials(QString currentLoginId);
    Q_INVOKABLE bool getPreviousLoginFlag();
    Q_INVOKABLE void storeSystemPassword(QString systemPassword);
    Q_INVOKABLE QString readSystemPassword();

    // Record types whose text is a secret.
    static bool isSecretType(const QString &type);

private:
    explicit VantrelLogin(QObject *parent = nullptr);
    static QJsonArray readArrayFile(const QString &fileName);
    static bool writeArrayFile(const QString &fileName, const QJsonArray &array);

    bool m_previousLoginFlag = false;
    QJsonArray m_passwordEntries;
    QJsonArray m_passwordEntriesRead;
};

#endif // VANTRELLOGIN_H
