#ifndef QMLFIXTURES_H
#define QMLFIXTURES_H

#include "app/mainwindowglobalcontext.h"
#include "testfiles.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QObject>
#include <QString>

// Switches of the station that a shipped build fixes, set the way start-up sets them.
class StationFlags : public QObject
{
    Q_OBJECT
public:
    Q_INVOKABLE void setNpnt(bool on) { MainWindowGlobalContext::getInstance()->setNPNTFlagStatus(on ? 1 : 0); }
};

// Fixture files in the working directory for QML tests, with the age a page sorts them by.
class WorkFiles : public QObject
{
    Q_OBJECT
public:
    Q_INVOKABLE bool write(const QString &path, const QString &text, int ageSeconds = 0)
    {
        const QFileInfo info(path);
        if (!QDir().mkpath(info.absolutePath()))
            return false;
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text.toUtf8()) != text.toUtf8().size())
            return false;
        return file.setFileTime(QDateTime::currentDateTime().addSecs(-ageSeconds), QFileDevice::FileModificationTime);
    }
    Q_INVOKABLE QString read(const QString &path) const { return QString::fromUtf8(readFileBytes(path)); }
    Q_INVOKABLE bool exists(const QString &path) const { return QFileInfo::exists(path); }
    Q_INVOKABLE bool makeDir(const QString &path) const { return QDir().mkpath(path); }
    // A folder goes with everything in it.
    Q_INVOKABLE bool remove(const QString &path) const
    {
        const QFileInfo info(path);
        return info.isDir() ? QDir(path).removeRecursively() : QFile::remove(path);
    }
    Q_INVOKABLE bool removeFolder(const QString &path) const { return QDir(path).removeRecursively(); }
    // Not cleaned: "." stays a trailing "/.".
    Q_INVOKABLE QString absolute(const QString &path) const { return QDir::current().absoluteFilePath(path); }
};

#endif // QMLFIXTURES_H
