#ifndef QMLFIXTURES_H
#define QMLFIXTURES_H

#include "app/gpsupdate.h"
#include "app/mainwindowglobalcontext.h"
#include "fakepositionsource.h"
#include "testfiles.h"

#include <QColor>
#include <QDateTime>
#include <QImage>
#include <QPixmap>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>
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

// The computer's position service as the station sees it: none, or a test source that reports
// the fixes the test gives.
class StationPosition : public QObject
{
    Q_OBJECT
public:
    StationPosition() { GPSUpdate::getInstance()->setPositionSourceFactory(&m_factory); }
    ~StationPosition() override { GPSUpdate::getInstance()->setPositionSourceFactory(nullptr); }
    Q_INVOKABLE void setAvailable(bool available)
    {
        m_factory.setKind(available ? FakePositionSourceFactory::Scripted : FakePositionSourceFactory::None);
    }
    // False when the station is not listening to a test source.
    Q_INVOKABLE bool report(double latitude, double longitude, double altitude)
    {
        auto *source = qobject_cast<FakePositionSource *>(GPSUpdate::getInstance()->currentSource());
        if (!source || !source->isRunning())
            return false;
        source->deliver(QGeoCoordinate(latitude, longitude, altitude));
        return true;
    }

private:
    FakePositionSourceFactory m_factory;
};

// What the window shows, as the platform holds it (the picture an operator sees; Qt Quick's own
// grab gives nothing under the offscreen platform with the software renderer).
class ScreenProbe : public QObject
{
    Q_OBJECT
public:
    // The colour at a point of an item; invalid outside its window.
    Q_INVOKABLE QColor pixelAt(QQuickItem *item, qreal x, qreal y) const
    {
        if (!item || !item->window())
            return QColor();
        const QPointF at = item->mapToScene(QPointF(x, y));
        const QImage shot = grab(item->window());
        const qreal ratio = shot.devicePixelRatio();
        const QPoint p(qRound(at.x() * ratio), qRound(at.y() * ratio));
        return shot.valid(p) ? shot.pixelColor(p) : QColor();
    }
    // The window's picture as a PNG file; false when it could not be written.
    Q_INVOKABLE bool save(QQuickItem *item, const QString &path) const
    {
        return item && item->window() && grab(item->window()).save(path);
    }

private:
    static QImage grab(QQuickWindow *window)
    {
        return window->screen()->grabWindow(window->winId()).toImage();
    }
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
