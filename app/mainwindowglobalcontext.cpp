/*
 * Holds what the user interface shares through one singleton: build flags, the engine pointer, the
 * theme number and the models. The order at start-up matters: setBuildFlags must come before the
 * first getInstance(), because the constructor copies the flags, and setQmlEngine before loadQml
 * or sharePageObject, which otherwise only log and give up. The theme is kept in the general
 * settings file, with a copy in a member.
 */
#include "app/mainwindowglobalcontext.h"

#include "app/settingshandler.h"
#include "cloud/serverconfiguration.h"

#include <QApplication>
#include <QDebug>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QTimer>
#include <QWindow>

namespace {
StationBuildFlags g_buildFlags;
bool g_contextBuilt = false;
} // namespace

MainWindowGlobalContext *MainWindowGlobalContext::getInstance()
{
    static MainWindowGlobalContext *instance = new MainWindowGlobalContext();
    return instance;
}

bool MainWindowGlobalContext::setBuildFlags(const StationBuildFlags &flags)
{
    if (g_contextBuilt) {
        qWarning() << "MainWindowGlobalContext: build flags given after the context was made; ignored";
        return false;
    }
    g_buildFlags = flags;
    return true;
}

MainWindowGlobalContext::MainWindowGlobalContext(QObject *parent)
    : QObject(parent)
    , m_npntFlag(g_buildFlags.npnt)
    , m_herelinkFlag(g_buildFlags.herelink)
    , m_skydroidFlag(g_buildFlags.skydroid)
    , m_androidFlag(g_buildFlags.android)
{
    // From here on setBuildFlags refuses new values, since the members above already hold their
    // copies.
    g_contextBuilt = true;
    // Only effective before the application object exists, which is how main calls us.
    if (!QCoreApplication::instance())
        QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling, true);

    // Created before the application object, the timer cannot start (no event dispatcher yet),
    // so uiUpdateLoop then runs only when QML calls it.
    m_uiTimer = new QTimer(this);
    // Once a second, in milliseconds.
    m_uiTimer->setInterval(1000);
    connect(m_uiTimer, &QTimer::timeout, this, &MainWindowGlobalContext::uiUpdateLoop);
    if (QCoreApplication::instance())
        m_uiTimer->start();
}

bool MainWindowGlobalContext::setApplication(QApplication *application)
{
    m_application = application;
    return true;
}

bool MainWindowGlobalContext::setQmlEngine(QQmlApplicationEngine *engine)
{
    m_qmlEngine = engine;
    return true;
}

QQmlApplicationEngine *MainWindowGlobalContext::getQmlEngine() const
{
    return m_qmlEngine;
}

QObject *MainWindowGlobalContext::getRootQmlObject() const
{
    return m_rootQmlObject;
}

void MainWindowGlobalContext::setRootQmlObject(QObject *object)
{
    m_rootQmlObject = object;
}

// Returns 0 on each path, so the result does not tell whether a document was loaded. A first root
// that is not a QWindow is remembered but not closed, because the cast gives null.
int MainWindowGlobalContext::loadQml(const QUrl &url)
{
    qDebug() << "----- load qml";
    if (!m_qmlEngine) {
        qDebug() << "MainWindowGlobalContext: no QML engine to load" << url;
        return 0;
    }
    const QList<QObject *> roots = m_qmlEngine->rootObjects();
    if (roots.isEmpty()) {
        qDebug() << "MainWindowGlobalContext: no root window to replace";
    } else {
        QObject *first = roots.first();
        qDebug() << first->objectName() << "\n";
        m_rootWindow = first;
        qDebug() << " Class Name =" << first->metaObject()->className();
        if (auto *window = qobject_cast<QWindow *>(m_rootWindow))
            window->close();
    }
    m_qmlEngine->load(url);
    return 0;
}

bool MainWindowGlobalContext::sharePageObject(const QString &name, QObject *object)
{
    if (!m_qmlEngine || name.isEmpty() || !object) {
        qWarning() << "MainWindowGlobalContext: cannot share" << name << "with the pages";
        return false;
    }
    // The context does not take ownership, so the object must outlive its use by the pages.
    // Sharing a second object under the same name replaces the first.
    m_qmlEngine->rootContext()->setContextProperty(name, object);
    return true;
}

void MainWindowGlobalContext::showMessageBox(const QString &title, const QString &text, QMessageBox::Icon icon)
{
    QMessageBox box;
    box.setWindowTitle(title);
    box.setInformativeText(text);
    box.setStandardButtons(QMessageBox::Ok);
    box.setDefaultButton(QMessageBox::Ok);
    box.setIcon(icon);
    // Blocks the caller until the box is closed, while a nested event loop keeps handling events.
    box.exec();
}

void MainWindowGlobalContext::uiUpdateLoop()
{
    // Pending events are handled inside this call, so other slots may run before it returns.
    QCoreApplication::processEvents();
}

int MainWindowGlobalContext::getNPNTFlagStatus()
{
    return m_npntFlag;
}

int MainWindowGlobalContext::getHerelinkFlagStatus()
{
    return m_herelinkFlag;
}

int MainWindowGlobalContext::getSkydroidFlagStatus()
{
    return m_skydroidFlag;
}

int MainWindowGlobalContext::getGCSTheme()
{
    // The two fallbacks differ: without the file the theme is 1, but with a file whose entry is
    // missing or is no whole number, toInt gives 0.
    if (!QFile::exists(SettingsHandler::generalSettingsFileName())) {
        qDebug() << "File does not exists setting light theme";
        m_themeFlag = 1;
        return 1;
    }
    const QJsonArray array = SettingsHandler::readGeneralSettingsDocument();
    const QJsonValue value = array.at(SettingsHandler::PositionThemeValue).toObject().value(QStringLiteral("themeValue"));
    qDebug() << "theme value=" << value;
    m_themeFlag = value.toInt(0);
    return m_themeFlag;
}

void MainWindowGlobalContext::setGCSTheme(int theme)
{
    qDebug() << "theme=" << theme;
    // The member changes before the file is written. As getGCSTheme reads the file again, a theme
    // that did not reach the file is not the one it returns.
    m_themeFlag = theme;
    qDebug() << "m_themeFlag=" << m_themeFlag;
    // Missing, short or unwritable files are reported there and left as they were.
    SettingsHandler::writeGeneralSettingsValue(SettingsHandler::PositionThemeValue, QStringLiteral("themeValue"),
                                               theme);
}

int MainWindowGlobalContext::getAndroidFlagStatus()
{
    return m_androidFlag;
}

QString MainWindowGlobalContext::getBuildType()
{
    // Every server type other than 0 and 1 counts as production.
    switch (ServerConfiguration::getInstance()->getServerType()) {
    case 1:
        return QStringLiteral("Test Server");
    case 0:
        return QStringLiteral("Dev Server");
    default:
        return QStringLiteral("Production");
    }
}
