#include "logs/flightlogsdownload.h"

#include "mission/selectplanbackend.h"

#include <QDebug>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

FlightLogsDownload::FlightLogsDownload(QObject *parent) : QObject(parent) {}

FlightLogsDownload *FlightLogsDownload::getInstance()
{
    static FlightLogsDownload *instance = new FlightLogsDownload();
    return instance;
}

void FlightLogsDownload::setFilePath1(QString path, QString UUID)
{
    if (path.startsWith(QLatin1String("file:")))
        path = QUrl(path).toLocalFile();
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
    for (int i = 0; i < std::min<int>(2, hits.size()); ++i) {
        const QFileInfo source(hits.at(i));
        const QString name = source.fileName();
        const QString target = destination + name.left(name.indexOf(QLatin1Char('.'))) + QStringLiteral(".csv");
        if (QFileInfo::exists(target))
            QFile::remove(target);
        const bool ok = QFile::copy(source.absoluteFilePath(), target);
        qDebug() << "is file copied=" << (ok ? "true" : "false") << source.filePath();
        if (ok)
            ++copied;
    }
    if (copied == 2)
        emit fileLogsSaved();
}
