/*
 * Copies the notification store from the working directory into a chosen folder. Both entry
 * points, setFilePath for a plain path and exportTo for a dialog's URL, end in copyInto, which
 * checks the folder, writes the copy and emits fileSaved on success. exportTo also turns the
 * outcome into a text for the operator.
 */
#include "sync/notificationdownload.h"
#include "base/localtext.h"
#include "base/pathname.h"
#include "base/savefile.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

namespace {
// A relative name, so it is looked up in the process's current working directory; the copy gets
// the same name.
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
    // The result is dropped here, so a caller learns of success only through fileSaved.
    copyInto(path);
}

QString NotificationDownload::exportTo(const QString &folderUrl)
{
    // Asked before the folder is looked at, so that a missing store gets its own text instead of
    // the general failure.
    if (!getIsLogsPresent())
        return LocalText::value(QStringLiteral("noNotificationsToSave"));
    // A URL of any other scheme names no local folder.
    const QUrl parsed(folderUrl.trimmed());
    // A text without a scheme counts as a plain path. An "http" URL leaves the folder empty, which
    // copyInto refuses.
    const bool local = parsed.isLocalFile() || parsed.scheme().isEmpty();
    const QString folder = local ? localPathFromUrlText(folderUrl) : QString();
    qDebug() << "download path selected is:" << folder + QLatin1Char('/');
    if (!copyInto(folder.isEmpty() ? folder : QDir::cleanPath(folder)))
        return LocalText::value(QStringLiteral("notificationSaveFailed"));
    return LocalText::value(QStringLiteral("fileDownloadedSuccess"));
}

bool NotificationDownload::copyInto(const QString &folder)
{
    if (!QFile::exists(kStoreFile))
        return false;
    if (folder.isEmpty()) {
        qDebug() << "NotificationDownload: no folder chosen";
        return false;
    }
    const QFileInfo target(folder);
    if (!target.isDir()) {
        qDebug() << "NotificationDownload: not a folder:" << folder;
        return false;
    }
    // The working directory holds the store itself, which a copy there would replace.
    if (target.canonicalFilePath() == QFileInfo(kStoreFile).canonicalPath()) {
        qDebug() << "NotificationDownload: the store's own folder";
        return false;
    }

    // Stays false when the store cannot be opened, so that case is reported like a failed write.
    bool copied = false;
    QFile in(kStoreFile);
    if (in.open(QIODevice::ReadOnly)) {
        // Written through a save file, so a failed copy leaves an earlier copy at the destination intact.
        copied = saveFileAtomically(folder + QLatin1Char('/') + kStoreFile, in.readAll());
    }
    qDebug() << "is file copied: " << (copied ? "true" : "false");
    if (copied)
        emit fileSaved();
    return copied;
}
