#include "app/programflags.h"
#include "app/quitsignals.h"
#include "app/stationstartup.h"

#include <QApplication>
#include <QDebug>
#include <QQmlApplicationEngine>

int main(int argc, char *argv[])
{
    StationStartup::prepareProcess(kProgramBuildFlags);
    QApplication app(argc, argv);
    // Before anything else installs handlers of its own (SDL is told to leave them alone).
    QuitSignals::install();
    QQmlApplicationEngine engine;
    if (!StationStartup::start(app, engine))
        return -1;
    qDebug() << "main: root window loaded, entering the event loop";
    const int result = app.exec();
    qDebug() << "main: event loop ended, closing the pages";
    return result;
}
