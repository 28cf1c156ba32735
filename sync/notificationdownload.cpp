#include "sync/notificationdownload.h"
#include "base/savefile.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>

namespace {
const QString kStoreFile = QStringLiteral("FlightNotifications.json");
}

NotificationDownload::NotificationDownload(QObject *parent) : QObject(parent) {}

NotificationDownload *NotificationDownload::getInstance()
{
    static NotificationDownload *instance = new NotificationDownload();
    return instance;
}

bool NotificationDownload::getIsLogsPresent() const
{
    return QFile::exists(kStoreFile);
}

void NotificationDownload::setFilePath(QString path)
{
    qDebug() << "download path selected is:" << path + QLatin1Char('/');
    const QString destination = path + QLatin1Char('/') + kStoreFile;
    if (!QFile::exists(kStoreFile))
        return;
    if (path.isEmpty()) {
        qDebug() << "NotificationDownload: no folder chosen";
        return;
    }

    const QFileInfo source(kStoreFile);
    const QFileInfo target(destination);
    // Saving into the working directory would replace the store with itself: nothing to copy.
    if (target.exists() && target.canonicalFilePath() == source.canonicalFilePath()) {
        qDebug() << "is file copied: " << "true";
        emit fileSaved();
        return;
    }

    bool copied = false;
    QFile in(kStoreFile);
    if (in.open(QIODevice::ReadOnly)) {
        // Written through a save file, so a failed copy leaves an earlier copy at the destination intact.
        copied = saveFileAtomically(destination, in.readAll());
    }
    qDebug() << "is file copied: " << (copied ? "true" : "false");
    if (copied)
        emit fileSaved();
}
