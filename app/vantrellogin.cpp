/*
 * Keeps the login steps and the system password in two JSON files in the working directory and
 * reads them back. Login records are appended through LoginDataRecords; the two methods that scan
 * them unprotect the secret types with SecretStore, one to hand the stored tokens to
 * ServerConfiguration and to see whether initialisation was completed, the other to look for a
 * known login id. The password goes its own way, through an array in memory that is written out as
 * a whole.
 */
#include "app/vantrellogin.h"

#include "base/jsonfile.h"
#include "base/logindatarecords.h"
#include "base/savefile.h"

#include "app/localstrings.h"
#include "base/secretstore.h"
#include "cloud/serverconfiguration.h"

#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

const QString VantrelLogin::loginDataFileName = QStringLiteral("VantrelLoginData.json");
const QString VantrelLogin::passwordFileName = QStringLiteral("VantrelPassword.json");

namespace {
// Local time without a zone, used as the time stamp of a password entry.
QString now()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}
} // namespace

VantrelLogin::VantrelLogin(QObject *parent)
    : QObject(parent)
{
}

VantrelLogin *VantrelLogin::getInstance()
{
    // Created on the first call and never deleted, so the pointer stays valid until the process
    // ends.
    static VantrelLogin *instance = new VantrelLogin();
    return instance;
}

// The rule lives in LoginDataRecords; both scans below ask it before they unprotect a text.
bool VantrelLogin::isSecretType(const QString &type)
{
    return LoginDataRecords::isSecretType(type);
}

// A file that is missing, unreadable or not valid JSON gives an empty array, and so does JSON
// whose top level is not an array. Callers therefore cannot tell these cases from an empty list.
QJsonArray VantrelLogin::readArrayFile(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return QJsonArray();
    const QByteArray content = file.readAll();
    file.close();
    const QJsonDocument doc = parseJsonDocument(content);
    if (doc.isNull()) {
        return QJsonArray();
    }
    return doc.array();
}

bool VantrelLogin::writeArrayFile(const QString &fileName, const QJsonArray &array)
{
    if (!saveFileAtomically(fileName, QJsonDocument(array).toJson(QJsonDocument::Indented))) {
        qDebug() << "VantrelLogin: cannot write" << fileName << "- the old file is kept";
        return false;
    }
    return true;
}

void VantrelLogin::addVantrelLoginProcessLogs(QString loginType, QString loginTextLogs)
{
    // The list is shared with the cloud account's writers. An untyped record waits for the next
    // typed one to reach the file.
    const LoginDataRecords::Result result =
        LoginDataRecords::getInstance()->append(loginType, loginTextLogs, !loginType.isEmpty());
    // Only the type goes to the debug output, not the text, which may be a token.
    if (result == LoginDataRecords::NotProtected)
        qDebug() << "VantrelLogin: cannot protect the" << loginType << "record - the old file is kept";
    else if (result == LoginDataRecords::Recorded && !loginType.isEmpty())
        qDebug() << "Add Data from addVantrelLoginProcessLogs";
}

// Returns "Success" when some record's text equals the localised "initProcessCompleted" text,
// otherwise "Fail". On the way it passes the stored token, SAS token and container to
// ServerConfiguration.
QString VantrelLogin::readVantrelLoginProcessLogs()
{
    QString result = QStringLiteral("Fail");

    // The change log is copied out of the resources before the login file is looked for, so
    // CHANGELOG.txt is written even when there are no login records. A failed copy is logged and
    // does not affect the result.
    QFile changeLog(QStringLiteral(":assets/CHANGELOG"));
    if (changeLog.exists() && changeLog.open(QIODevice::ReadOnly)) {
        const QByteArray bytes = changeLog.readAll();
        changeLog.close();
        if (!saveFileAtomically(QStringLiteral("CHANGELOG.txt"), bytes))
            qDebug() << "VantrelLogin: cannot write CHANGELOG.txt";
    }

    if (!QFile::exists(loginDataFileName))
        return result;

    const QString initCompleted = LocalStrings::getInstance()->getLocalTextValue(QStringLiteral("initProcessCompleted"));
    ServerConfiguration *config = ServerConfiguration::getInstance();
    const QJsonArray records = readArrayFile(loginDataFileName);
    for (const QJsonValue &element : records) {
        // Missing keys or elements of another shape give empty strings here instead of an error,
        // and an empty type matches none of the settings below.
        const QJsonObject data = element.toObject().value(QStringLiteral("LoginData")).toObject();
        const QString type = data.value(QStringLiteral("Type")).toString();
        const QString stored = data.value(QStringLiteral("TextLog")).toString();
        const QString text = isSecretType(type) ? SecretStore::unprotect(stored) : stored;
        // The record texts are the operator's login data: only their types are logged.
        qDebug() << "VantrelLogin: record" << type;

        // Records are taken in file order, so of two "LoginToken" records the later one stays in
        // the configuration.
        if (type == QLatin1String("LoginToken"))
            config->setLoginToken(text);
        else if (type == QLatin1String("SasToken"))
            config->setSasToken(text);
        else if (type == QLatin1String("Container"))
            config->setContainer(text);

        // The loop goes on after a match, since records further down may still hold tokens.
        if (text == initCompleted)
            result = QStringLiteral("Success");
    }
    return result;
}

// Compares the id with the text of each record, whatever its type, and stops at the first match.
// The outcome is also kept for getPreviousLoginFlag().
bool VantrelLogin::checkPreviousLoginCredentials(QString currentLoginId)
{
    // Reset first, so that a missing file or a failed search does not leave the result of an
    // earlier check standing.
    m_previousLoginFlag = false;
    if (!QFile::exists(loginDataFileName)) {
        qDebug() << "file does not exists in checkPreviousLoginCredentials";
        return false;
    }
    qDebug() << "file exists in checkPreviousLoginCredentials";
    const QJsonArray records = readArrayFile(loginDataFileName);
    qDebug() << "jsonArray " << records.size();
    for (const QJsonValue &element : records) {
        const QJsonObject data = element.toObject().value(QStringLiteral("LoginData")).toObject();
        const QString type = data.value(QStringLiteral("Type")).toString();
        const bool secret = isSecretType(type);
        qDebug() << "temp " << type << data.value(QStringLiteral("Date and Time")).toString();
        const QString stored = data.value(QStringLiteral("TextLog")).toString();
        const QString text = secret ? SecretStore::unprotect(stored) : stored;
        if (text == currentLoginId) {
            qDebug() << "called from checkPreviousLoginCredentials" << type;
            m_previousLoginFlag = true;
            return true;
        }
    }
    return false;
}

// Reports the last checkPreviousLoginCredentials() without reading the file again; false before
// the first check.
bool VantrelLogin::getPreviousLoginFlag()
{
    qDebug() << "getPreviousLoginFlag Status : " << m_previousLoginFlag;
    return m_previousLoginFlag;
}

void VantrelLogin::storeSystemPassword(QString systemPassword)
{
    qDebug() << "storeSystemPassword";
    const QString stored = SecretStore::protect(systemPassword);
    // An empty result means that protecting failed. Returning here keeps the entry out of both the
    // array and the file, so the password is not stored in plain text.
    if (stored.isEmpty()) {
        qDebug() << "VantrelLogin: cannot protect the password - the old file is kept";
        return;
    }
    QJsonObject entry;
    entry.insert(QStringLiteral("Password"), stored);
    entry.insert(QStringLiteral("Date and Time"), now());
    QJsonObject wrapped;
    // readSystemPassword() looks for this same "Vantrel" wrapper and its "Password" key, so a
    // renamed key must change in both places.
    wrapped.insert(QStringLiteral("Vantrel"), entry);
    m_passwordEntries.append(wrapped);
    writeArrayFile(passwordFileName, m_passwordEntries);
}

// Returns an empty string when the file is absent or has no entries. It reads into an array of its
// own, so the entries that storeSystemPassword() writes stay as they are.
QString VantrelLogin::readSystemPassword()
{
    if (!QFile::exists(passwordFileName))
        return QString();
    m_passwordEntriesRead = readArrayFile(passwordFileName);
    if (m_passwordEntriesRead.isEmpty())
        return QString();
    const QJsonObject entry = m_passwordEntriesRead.at(0).toObject().value(QStringLiteral("Vantrel")).toObject();
    qDebug() << entry.value(QStringLiteral("Date and Time")).toString();
    return SecretStore::unprotect(entry.value(QStringLiteral("Password")).toString());
}
