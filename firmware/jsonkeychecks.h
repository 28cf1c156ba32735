#ifndef JSONKEYCHECKS_H
#define JSONKEYCHECKS_H

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

// One expected key of a JSON object.
struct KeyCheckInfo
{
    QString key;
    QJsonValue::Type type;
    bool required;
};

// True when the object holds every key; else false with errorString naming the missing ones.
bool checkRequiredKeys(const QJsonObject &object, const QStringList &keys, QString &errorString);
// True when every present key has the type in the same position (Null passes for Double).
bool checkKeyTypes(const QJsonObject &object, const QStringList &keys, const QList<QJsonValue::Type> &types,
                   QString &errorString);
// The required keys first, then the types of all listed keys.
bool checkKeys(const QJsonObject &object, const QList<KeyCheckInfo> &keyInfo, QString &errorString);
// "fileType" must equal fileType, "version" lie within [minSupportedVersion, maxSupportedVersion].
bool checkFileTypeAndVersion(const QJsonObject &object, const QString &fileType, int minSupportedVersion,
                             int maxSupportedVersion, int &version, QString &errorString);

#endif // JSONKEYCHECKS_H
