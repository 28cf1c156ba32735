#include "app/localstrings.h"
#include "app/mainwindowglobalcontext.h"
#include "app/compositionroot.h"
#include "app/generalsettingspresenter.h"
#include "app/qmlregistry.h"
#include "app/scenegraphchoice.h"
#include "app/stationstartup.h"
#include "app/settingshandler.h"
#include "app/splashscreenhelper.h"
#include "app/vantrellogin.h"
#include "app/vantrellogs.h"
#include "cloud/checkforuuid.h"
#include "cloud/serverconfiguration.h"
#include "cloud/talvoraaccounthandler.h"

#include <QApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QPixmap>
#include <QQmlApplicationEngine>
#include <QScreen>
#include <QWindow>

void StationStartup::prepareProcess(const StationBuildFlags &flags)
{
    qputenv("QT_AUTO_SCREEN_SCALE_FACTOR", "0");
    // Quiet by default: warnings only. QT_LOGGING_RULES (e.g. "vantrel.*=true" or "*.debug=true")
    // overrides these rules, so the debug lines come back when asked for.
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.info=false"));
    QCoreApplication::addLibraryPath(QStringLiteral("."));
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling, true);
    QCoreApplication::setAttribute(Qt::AA_UseHighDpiPixmaps, true);

    // The global context and its models exist before the application object.
    MainWindowGlobalContext::setBuildFlags(flags);
    MainWindowGlobalContext::getInstance();
}

bool StationStartup::start(QApplication &app, QQmlApplicationEngine &engine)
{
    // Before the first Qt Quick window: the backend cannot change once one exists.
    SceneGraphChoice::choose();
    MainWindowGlobalContext *context = MainWindowGlobalContext::getInstance();
    QCoreApplication::setOrganizationName(QStringLiteral("zorv"));
    QCoreApplication::setOrganizationDomain(ServerConfiguration::getInstance()->getApiHost());
    qDebug() << "Initialising Vantrel...........";
    qDebug().nospace() << "Build features: NPNT " << context->getNPNTFlagStatus() << ", Herelink "
                       << context->getHerelinkFlagStatus() << ", Skydroid " << context->getSkydroidFlagStatus();

    QmlRegistry::registerTypes();
    // The interfaces were installed when the application object was made; now the singletons.
    CompositionRoot::joinStation();
    context->setApplication(&app);
    QCoreApplication::processEvents();

    // Login-data file: it holds tokens, so only its presence and size are logged.
    QFile loginDataFile(VantrelLogin::loginDataFileName);
    if (loginDataFile.exists()) {
        qDebug() << " VantrelLoginData file already Exist";
        if (loginDataFile.open(QIODevice::ReadOnly)) {
            const QByteArray content = loginDataFile.readAll();
            loginDataFile.close();
            qDebug() << "VantrelLoginData file read " << content.size() << "bytes";
        }
    } else {
        qDebug() << "VantrelLoginData file is not present ";
        if (loginDataFile.open(QIODevice::WriteOnly))
            loginDataFile.close();
    }

    // First use of the settings object: it reads the stored general settings (units, pilot) or, when
    // there are none, writes the default file. This is where the station reads them at start-up.
    SettingsHandler *settings = SettingsHandler::getInstance();
    const QString storedVersion = settings->getSoftwareVersionFlag();
    const QString buildVersion = LocalStrings::getInstance()->getLocalTextValue(QStringLiteral("versionNo"));
    if (buildVersion == storedVersion) {
        qDebug() << "Current build number is same as previous" << buildVersion << storedVersion;
    } else {
        qDebug() << "Build number is updated" << buildVersion << storedVersion;
        settings->createDefaultGeneralSettingsData();
    }
    // The link's time-out as the general settings page stored it.
    GeneralSettingsPresenter::applyStoredTelemetryTimeout();

    QFile logFile(VantrelLogs::fileName);
    if (logFile.exists()) {
        qDebug() << "file already Exist";
    } else if (logFile.open(QIODevice::WriteOnly)) {
        logFile.close();
    }

    // Cloud login: creating the handler restores a stored sign-in.
    qDebug() << "Vantrel Login -------------" << TalvoraAccountHandler::getInstance()->getTalvoraLoginStatus();

    // The installation id, reported to the station tracking once per start.
    CheckForUUID *installation = CheckForUUID::getInstance();
    installation->callGCSTrackAPI(installation->getUID());

    const QString workspace = QStringLiteral("VantrelWorkspace");
    QDir current = QDir::current();
    if (current.exists(workspace)) {
        qDebug() << "Directory exits at " << QFileInfo(workspace).absoluteFilePath();
    } else {
        current.mkdir(workspace);
        if (current.exists(workspace))
            qDebug() << "root WorkSpace created at " << QFileInfo(workspace).absoluteFilePath();
    }

    LocalStrings *texts = LocalStrings::getInstance();
    if (context->getGCSTheme() == 1)
        texts->readGCSThemeFile();
    else
        texts->readVelkaGCSThemeFile();
    texts->setThemeData(QString());

    context->setQmlEngine(&engine);

    QmlRegistry::publishContextProperties(engine.rootContext());

    QPixmap splashImage(QStringLiteral(":assets/zorv_splashScreen.png"));
    if (splashImage.isNull())
        QMessageBox::warning(nullptr, QStringLiteral("Error"), QStringLiteral("Failed to load Splash Screen image!"),
                             QMessageBox::Ok);
    const QRect screen = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->geometry() : QRect();
    // Never deleted: its two splash widgets are closed and stay until the process ends.
    auto *splash = new SplashScreenHelper(&splashImage, screen.width() / 2, screen.height() / 2, QString(), QString(),
                                          QString(), QString());
    splash->showSplashScreens();

    engine.load(QUrl(QStringLiteral("qrc:/MainWindowStackView.qml")));
    if (engine.rootObjects().isEmpty())
        return false;

    if (auto *window = qobject_cast<QWindow *>(engine.rootObjects().last()))
        window->setFlags(Qt::Window | Qt::FramelessWindowHint);
    else
        qDebug() << "main: the root object is not a window; no frameless flag set";

    splash->closeSplashScreens();
    return true;
}
