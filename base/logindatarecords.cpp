/*
 * Keeps the login records as one JSON array in memory and mirrors it to a file. The single
 * instance loads the file when first asked for, append() adds to the array and can write it all
 * back, and reload() replaces it. Secret texts are protected on the way in and unprotected only in
 * textOf(), so both the array and the file hold the stored form.
 */
#include "base/logindatarecords.h"

#include "base/savefile.h"
#include "base/secretstore.h"

#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

const QString LoginDataRecords::fileName = QStringLiteral("VantrelLoginData.json");

LoginDataRecords *LoginDataRecords::getInstance()
{
    static LoginDataRecords *instance = new LoginDataRecords();
    return instance;
}

LoginDataRecords::LoginDataRecords()
{
    reload();
}

bool LoginDataRecords::isSecretType(const QString &type)
{
    return type == QLatin1String("LoginToken") || type == QLatin1String("SasToken");
}

QString LoginDataRecords::typeOf(const QJsonValue &element)
{
    // A missing key or a value of another kind yields an empty object or text at each step, so a
    // malformed element has the empty type.
    return element.toObject().value(QStringLiteral("LoginData")).toObject().value(QStringLiteral("Type")).toString();
}

QString LoginDataRecords::textOf(const QJsonValue &element)
{
    const QString stored =
        element.toObject().value(QStringLiteral("LoginData")).toObject().value(QStringLiteral("TextLog")).toString();
    return isSecretType(typeOf(element)) ? SecretStore::unprotect(stored) : stored;
}

LoginDataRecords::Result LoginDataRecords::append(const QString &type, const QString &text, bool write)
{
    const QString stored = isSecretType(type) ? SecretStore::protect(text) : text;
    // An empty result means protection failed; returning here leaves the list unchanged.
    if (isSecretType(type) && stored.isEmpty())
        return NotProtected;
    QJsonObject record;
    record.insert(QStringLiteral("Type"), type);
    record.insert(QStringLiteral("TextLog"), stored);
    record.insert(QStringLiteral("Date and Time"),
                  QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
    m_records.append(QJsonObject{{QStringLiteral("LoginData"), record}});
    // The parameter hides the method of the same name, hence this->.
    if (write && !this->write())
        return NotWritten;
    return Recorded;
}

bool LoginDataRecords::write()
{
    // The atomic writer keeps the permissions of the file it replaces, so a new file is first
    // made private.
    QFile file(fileName);
    if (!file.exists() && file.open(QIODevice::WriteOnly))
        file.close();
    // Applied to an existing file too, so its replacement takes over the narrowed permissions.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QString error;
    if (!saveFileAtomically(fileName, QJsonDocument(m_records).toJson(QJsonDocument::Indented), &error)) {
        qDebug() << "LoginDataRecords: cannot write" << fileName << error << "- the old file is kept";
        return false;
    }
    return true;
}

bool LoginDataRecords::reload(QJsonParseError *error)
{
    // Emptied first, so no early return below leaves old records behind.
    m_records = QJsonArray();
    QFile file(fileName);
    if (!file.exists() || !file.open(QIODevice::ReadOnly | QIODevice::Text))
        return true;
    const QByteArray content = file.readAll();
    file.close();
    // Start-up creates the file empty: no records yet, not a damaged file.
    if (content.trimmed().isEmpty()) {
        if (error)
            *error = QJsonParseError();
        return true;
    }
    QJsonParseError parse;
    const QJsonDocument doc = QJsonDocument::fromJson(content, &parse);
    if (error)
        *error = parse;
    // A null document, or one whose top level is an object, gives an empty array.
    m_records = doc.array();
    return !doc.isNull();
}

void LoginDataRecords::removeType(const QString &type)
{
    // Runs backwards because a removal shifts later elements down: after removing index 1 of
    // three, the old index 2 sits at 1 and has already been checked.
    for (int i = m_records.size() - 1; i >= 0; --i) {
        if (typeOf(m_records.at(i)) == type)
            m_records.removeAt(i);
    }
}
