#include "npnt/planstructure.h"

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

    const QString time = QStringLiteral("%1%2%3")
                             .arg(date_time.tm_hour, 2, 10, QLatin1Char('0'))
                             .arg(date_time.tm_min, 2, 10, QLatin1Char('0'))
                             .arg(date_time.tm_sec, 2, 10, QLatin1Char('0'));
    const QString date = QStringLiteral("%1%2%3")
                             .arg(date_time.tm_year + 1900, 4, 10, QLatin1Char('0'))
                             .arg(date_time.tm_mon + 1, 2, 10, QLatin1Char('0'))
                             .arg(date_time.tm_mday, 2, 10, QLatin1Char('0'));
    qDebug() << "currentTime from addToPlan : " << time;
    qDebug() << "current date from addToPaln : " << date;

    QJsonArray list;
    if (file.open(QIODevice::ReadOnly)) {
        // An empty file, one that does not parse, or an object at the top starts a fresh list.
        list = QJsonDocument::fromJson(file.readAll()).array();
        file.close();
    }
    QJsonObject record;
    record.insert(QStringLiteral("PAId"), PAId);
    record.insert(QStringLiteral("PA Time"), time);
    record.insert(QStringLiteral("PA Date"), date);
    QJsonObject element;
    element.insert(QStringLiteral("PermissionArtifactsData"), record);
    list.append(element);
    return NpntFileStore::writeJsonFile(QJsonDocument(list), path);
}
