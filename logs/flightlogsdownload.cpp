/*
 * Finds the record files of a flight by its id and copies them as .csv files into a chosen folder.
 * Both public entries end in copyFlightFiles, which searches the current plan's Flight_Log tree.
 * Success means that two files were copied, and only then is fileLogsSaved emitted.
 */
#include "logs/flightlogsdownload.h"

#include "base/pathname.h"
#include "logs/flightlogs.h"
#include "mission/selectplanbackend.h"

#include <QDebug>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

FlightLogsDownload::FlightLogsDownload(QObject *parent) : QObject(parent) {}

FlightLogsDownload *FlightLogsDownload::getInstance()
{
    static FlightLogsDownload *instance = new FlightLogsDownload();
    return instance;
}

void FlightLogsDownload::setFilePath1(QString path, QString UUID)
{
    // The result is dropped here: a caller of this entry learns of success only through
    // fileLogsSaved.
    copyFlightFiles(path, UUID);
}

QString FlightLogsDownload::exportFlight(int row, const QString &folder)
{
    const FlightLogs *flights = FlightLogs::getInstance();
    // The row has to be checked before flightIdAt is asked for it, as the list may have changed
    // since the operator chose.
    if (row < 0 || row >= flights->entryCount())
        return QStringLiteral("Select a flight to export first.");
    const QString path = folder.trimmed();
    if (path.isEmpty())
        return QStringLiteral("Choose the folder to export to first.");
    if (!copyFlightFiles(path, flights->flightIdAt(row)))
        return QStringLiteral("The flight's files could not be exported to ") + path + QStringLiteral(".");
    return QString();
}

bool FlightLogsDownload::copyFlightFiles(QString path, const QString &UUID)
{
    path = localPathFromUrlText(path);
    const QString destination = path + QLatin1Char('/');
    SelectPlanBackend *plans = SelectPlanBackend::getInstance();
    const QString plan = plans->getPlanName();
    qDebug() << "Selected uuid" << UUID;
    qDebug() << "download path selected is:" << destination;
    qDebug() << "project name=" << plans->getProjectName();
    qDebug() << "plan name=" << plan;

    QStringList hits;
    // An empty id is in every name; it names no flight. Without a plan the walk would start at
    // the file system's root.
    if (!UUID.isEmpty() && !plan.isEmpty()) {
        QDirIterator it(plan + QStringLiteral("/Flight_Log/"), QDir::Files | QDir::Hidden,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            it.next();
            if (it.fileName().contains(UUID, Qt::CaseInsensitive))
                hits.append(it.filePath());
        }
    }
    qDebug() << "hitlist=" << hits;

    int copied = 0;
    // Takes the first two matches in the order the walk found them; further ones are ignored.
    for (int i = 0; i < std::min<int>(2, hits.size()); ++i) {
        const QFileInfo source(hits.at(i));
        const QString name = source.fileName();
        // The name is cut at its first dot, so "a.b.txt" becomes "a.csv"; a name without a dot is
        // kept whole.
        const QString target = destination + name.left(name.indexOf(QLatin1Char('.'))) + QStringLiteral(".csv");
        // QFile::copy does not overwrite, so an earlier export has to go first.
        if (QFileInfo::exists(target))
            QFile::remove(target);
        const bool ok = QFile::copy(source.absoluteFilePath(), target);
        qDebug() << "is file copied=" << (ok ? "true" : "false") << source.filePath();
        if (ok)
            ++copied;
    }
    // One copied file is not enough; it stays in the folder, but the export counts as failed.
    if (copied != 2)
        return false;
    emit fileLogsSaved();
    return true;
}
