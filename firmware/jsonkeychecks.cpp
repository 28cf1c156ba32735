/*
 * Checks the shape of a JSON object before its values are read and reports a failure as text.
 * checkFileTypeAndVersion() runs checkKeys() on its two keys, and checkKeys() combines the
 * presence check with the type check. errorString is written only on failure, so a caller must
 * look at the returned bool and not at the text.
 */
#include "firmware/jsonkeychecks.h"

namespace {

QString typeName(QJsonValue::Type type)
{
    switch (type) {
    case QJsonValue::Null:
        return QStringLiteral("NULL");
    case QJsonValue::Bool:
        return QStringLiteral("Bool");
    case QJsonValue::Double:
        return QStringLiteral("Double");
    case QJsonValue::String:
        return QStringLiteral("String");
    case QJsonValue::Array:
        return QStringLiteral("Array");
    case QJsonValue::Object:
        return QStringLiteral("Object");
    case QJsonValue::Undefined:
        return QStringLiteral("Undefined");
    }
    return QStringLiteral("Unknown type: %1").arg(int(type));
}

} // namespace

bool checkRequiredKeys(const QJsonObject &object, const QStringList &keys, QString &errorString)
{
    QStringList missing;
    for (const QString &key : keys) {
        if (!object.contains(key))
            missing.append(key);
    }
    if (missing.isEmpty())
        return true;
    errorString = QStringLiteral("The following required keys are missing: %1").arg(missing.join(QStringLiteral(", ")));
    return false;
}

// Pairs keys and types by position and stops at the end of the shorter list, so surplus keys go
// unchecked. A missing key is passed over, which lets optional keys be absent.
bool checkKeyTypes(const QJsonObject &object, const QStringList &keys, const QList<QJsonValue::Type> &types,
                   QString &errorString)
{
    for (int i = 0; i < types.size() && i < keys.size(); ++i) {
        const QString &key = keys.at(i);
        if (!object.contains(key))
            continue;
        const QJsonValue::Type actual = object.value(key).type();
        const QJsonValue::Type expected = types.at(i);
        // Null stands in for a number only; reading such a value with toInt() later gives 0.
        if (actual == expected || (actual == QJsonValue::Null && expected == QJsonValue::Double))
            continue;
        errorString = QStringLiteral("Incorrect value type - key:type:expected %1:%2:%3")
                          .arg(key, typeName(actual), typeName(expected));
        return false;
    }
    return true;
}

// Presence has to be tested as well because checkKeyTypes() skips absent keys; a missing required
// key would otherwise pass.
bool checkKeys(const QJsonObject &object, const QList<KeyCheckInfo> &keyInfo, QString &errorString)
{
    QStringList required;
    QStringList keys;
    QList<QJsonValue::Type> types;
    for (const KeyCheckInfo &info : keyInfo) {
        if (info.required)
            required.append(info.key);
        keys.append(info.key);
        types.append(info.type);
    }
    return checkRequiredKeys(object, required, errorString) && checkKeyTypes(object, keys, types, errorString);
}

bool checkFileTypeAndVersion(const QJsonObject &object, const QString &fileType, int minSupportedVersion,
                             int maxSupportedVersion, int &version, QString &errorString)
{
    const QList<KeyCheckInfo> keys{{QStringLiteral("fileType"), QJsonValue::String, true},
                                   {QStringLiteral("version"), QJsonValue::Double, true}};
    if (!checkKeys(object, keys, errorString))
        return false;
    const QString actualType = object.value(QStringLiteral("fileType")).toString();
    if (actualType != fileType) {
        errorString = QStringLiteral("Incorrect file type key expected:%1 actual:%2").arg(fileType, actualType);
        return false;
    }
    // toInt() gives 0 for null or a fraction such as 1.5, so with a minimum of 1 both are refused
    // as no longer supported. The caller's version is set before the range checks and keeps this
    // value even on refusal.
    version = object.value(QStringLiteral("version")).toInt();
    if (version < minSupportedVersion) {
        errorString = QStringLiteral("File version %1 is no longer supported").arg(version);
        return false;
    }
    if (version > maxSupportedVersion) {
        errorString = QStringLiteral("File version %1 is newer than current supported version %2")
                          .arg(version)
                          .arg(maxSupportedVersion);
        return false;
    }
    return true;
}
