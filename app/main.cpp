#include <QApplication>
#include <QQmlApplicationEngine>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QQmlApplicationEngine engine;
    engine.load(QUrl(QStringLiteral("qrc:/MainWindowStackView.qml")));
    if (engine.rootObjects().isEmpty())
        return -1;
    return app.exec();
}
