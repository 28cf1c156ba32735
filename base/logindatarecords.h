#ifndef LOGINDATARECORDS_H
#define LOGINDATARECORDS_H

#include <QJsonArray>
#include <QJsonParseError>
#include <QString>

// The station's login-data records ("VantrelLoginData.json" in the working directory): one list
// for every writer, loaded from the file on first use, appended to and written back whole, so no
// writer drops another's records. Token records are kept protected by SecretStore; the file is
// readable by the user only.
class LoginDataRecords
{
public:
    static LoginDataRecords *getInstance();

    static const QString fileName;

    // {"LoginData": {"Type", "TextLog", "Date and Time"}} elements, token texts as stored.
    QJsonArray records() const { return m_records; }
    enum Result { Recorded, NotProtected, NotWritten };
    // Appends one record; with `write` the whole list is written to the file. A token that cannot
    // be protected is not recorded; after a failed write the record stays in the list and the old
    // file is kept.
    Result append(const QString &type, const QString &text, bool write = true);
    // Writes the whole list.
    bool write();
    // The list becomes the file's records (none when the file is missing or holds no array);
    // false when a present file did not parse (*error says why).
    bool reload(QJsonParseError *error = nullptr);
    void clear() { m_records = QJsonArray(); }
    // Drops every record of the type from the list (the file is not written).
    void removeType(const QString &type);

    // Record types whose text is a secret.
    static bool isSecretType(const QString &type);
    static QString typeOf(const QJsonValue &element);
    // The record's text, unprotected for the secret types (empty when it does not decrypt).
    static QString textOf(const QJsonValue &element);

private:
    LoginDataRecords();
    QJsonArray m_records;
};

#endif // LOGINDATARECORDS_H
