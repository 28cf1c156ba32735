/*
 * Keeps the list of permission records of a plan as a JSON array in the plan's folder. Each
 * addition reads the stored array from disk, appends one record and writes the whole array back
 * through NpntFileStore. The object caches nothing, so the file is the only state. A list that can
 * be neither read nor set aside ends the call before the write.
 */
#include "npnt/planstructure.h"

#include "base/savefile.h"
#include "npnt/npntfilestore.h"

#include <QDebug>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

Planstructure::Planstructure(QObject *parent)
    : QObject(parent)
{
}

Planstructure *Planstructure::getInstance()
{
    static Planstructure *instance = new Planstructure();
    return instance;
}

QString Planstructure::getPAListFilePath(const QString &folder)
{
    return folder + QStringLiteral("/PermissionArtifactList.json");
}

bool Planstructure::addPAToPlan(QString planPAJsonFilePath, QString PAId, tm date_time)
{
    const QString path = getPAListFilePath(planPAJsonFilePath);
    qDebug() << "Adding PA id to file :" << path;
    QFile file(path);
    if (!file.exists())
        qDebug() << "File not Exist. " << path;

    // Zero padding keeps the width fixed: 9:05:00 becomes "090500".
    const QString time = QStringLiteral("%1%2%3")
                             .arg(date_time.tm_hour, 2, 10, QLatin1Char('0'))
                             .arg(date_time.tm_min, 2, 10, QLatin1Char('0'))
                             .arg(date_time.tm_sec, 2, 10, QLatin1Char('0'));
    // tm counts years from 1900 and months from 0, so tm_year 124, tm_mon 0, tm_mday 7 gives
    // "20240107".
    const QString date = QStringLiteral("%1%2%3")
                             .arg(date_time.tm_year + 1900, 4, 10, QLatin1Char('0'))
                             .arg(date_time.tm_mon + 1, 2, 10, QLatin1Char('0'))
                             .arg(date_time.tm_mday, 2, 10, QLatin1Char('0'));
    qDebug() << "currentTime from addToPlan : " << time;
    qDebug() << "current date from addToPaln : " << date;

    QJsonArray list;
    if (file.exists()) {
        // A list that cannot be read now is not replaced blindly.
        if (!file.open(QIODevice::ReadOnly)) {
            qWarning() << "Planstructure: cannot read" << path << file.errorString();
            return false;
        }
        const QByteArray bytes = file.readAll();
        file.close();
        const QJsonDocument stored = QJsonDocument::fromJson(bytes);
        // Valid JSON that is not an array, such as a single object, is treated as damaged just
        // like unparsable bytes; an empty or blank file simply counts as an empty list.
        if (stored.isArray()) {
            list = stored.array();
        } else if (!bytes.trimmed().isEmpty()) {
            // The list holds every permission obtained for the plan: a damaged one is kept aside
            // before a fresh list is started, or left alone when it cannot be.
            QString error;
            if (!keepDamagedFileAside(path, bytes, &error)) {
                qWarning() << "Planstructure: damaged list not kept aside, left as it is:" << path << error;
                return false;
            }
            qWarning() << "Planstructure: damaged list kept as" << path + QStringLiteral(".bad");
        }
    }
    QJsonObject record;
    record.insert(QStringLiteral("PAId"), PAId);
    record.insert(QStringLiteral("PA Time"), time);
    record.insert(QStringLiteral("PA Date"), date);
    QJsonObject element;
    element.insert(QStringLiteral("PermissionArtifactsData"), record);
    // PAId is not looked up first, so adding the same id twice leaves two records, in call order.
    list.append(element);
    return NpntFileStore::writeJsonFile(QJsonDocument(list), path);
}
