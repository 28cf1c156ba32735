#include "app/screengeometrysource.h"

#include <QGuiApplication>
#include <QScreen>

QRect QtScreenGeometrySource::desktopGeometry() const
{
    // Without an application object or screen there is no desktop to measure.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return QRect();
    QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return QRect();
    return screen->virtualGeometry();
}
