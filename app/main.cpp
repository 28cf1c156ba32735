#include "app/programflags.h"
#include "app/stationstartup.h"

#include <QApplication>
#include <QDebug>
#include <QQmlApplicationEngine>

int main(int argc, char *argv[])
{
    StationStartup::prepareProcess(kProgramBuildFlags);
    QApplication app(argc, argv);
    QQmlApplicationEngine engine;
    if (!StationStartup::start(app, engine))
        return -1;
    qDebug() << "main: root window loaded, entering the event loop";
    return app.exec();
}
