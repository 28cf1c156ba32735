#ifndef STATISTICSFILE_H
#define STATISTICSFILE_H

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

// The plan folder of the plan-statistics tests and the first entry of its "MissionStatistics.json".
namespace StatisticsFile {

inline const QString kFolder = QStringLiteral("VantrelWorkspace/p/q");

inline QString path()
{
    return kFolder + QStringLiteral("/MissionStatistics.json");
}

inline QJsonObject writtenEntry()
{
    QFile f(path());
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QJsonObject root = QJsonDocument::fromJson(f.readAll()).object();
    return root.value("missionStatistics").toArray().at(0).toObject();
}

} // namespace StatisticsFile

#endif // STATISTICSFILE_H
