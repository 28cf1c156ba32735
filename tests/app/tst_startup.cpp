// The start-up sequence of the program, run as a subprocess in a temporary working directory.
#include "app/vantrellogin.h"
#include "cloudfake.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include "testfiles.h"

#include <QtTest>

#include <csignal>
#include <sys/types.h>

#ifndef VANTREL_PROGRAM
#define VANTREL_PROGRAM ""
#endif
#ifndef VANTREL_NPNT_PROGRAM
#define VANTREL_NPNT_PROGRAM ""
#endif
// The NPNT feature the configured program was built with (the CMake option).
#ifndef VANTREL_PROGRAM_NPNT
#define VANTREL_PROGRAM_NPNT 0
#endif

#define VANTREL_STRINGIFY2(x) #x
#define VANTREL_STRINGIFY(x) VANTREL_STRINGIFY2(x)

namespace {
const QByteArray kReady("main: root window loaded, entering the event loop");

// A started program: its working directory and everything it printed on stderr.
struct Run {
    bool ready = false;
    bool stillRunning = false;
    int exitCode = 0;
    QByteArray err;
};
} // namespace

class TestStartup : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void emptyDirectory();
    void existingFilesStayAsTheyAre();
    void storedTokensStayUnreadable();
    void outdatedVersionResetsSettings();
    void secondThemeSelected();
    void freshMachinePrintsNoWarning();
    void endsCleanlyOnSignal_data();
    void endsCleanlyOnSignal();
    void buildFeaturesOfEachProgram_data();
    void buildFeaturesOfEachProgram();
    void cloudLoginStatusLogged_data();
    void cloudLoginStatusLogged();

private:
    void launch(QProcess &p, const QString &rules, bool softwareRenderer, const QString &program = QString());
    // Reads the program's output until it printed `line` (or ended); whether it did.
    bool waitForLine(QProcess &p, Run &run, const QByteArray &line);
    // `rules` is the QT_LOGGING_RULES of the run; the station is quiet without them. `program`
    // replaces the configured program.
    Run start(int settleMs = 300, const QString &rules = QStringLiteral("default.debug=true"),
              bool softwareRenderer = true, const QByteArray &readyLine = kReady, const QString &program = QString());
    QString path(const QString &name) const { return m_dir->filePath(name); }

    QString m_program;
    QScopedPointer<QTemporaryDir> m_dir;
};

void TestStartup::initTestCase()
{
    m_program = QString::fromLocal8Bit(VANTREL_PROGRAM);
    if (m_program.isEmpty())
        m_program = QCoreApplication::applicationDirPath() + QStringLiteral("/../quillmoor");
    QVERIFY2(QFileInfo(m_program).isExecutable(), qPrintable(m_program));
}

void TestStartup::init()
{
    m_dir.reset(new QTemporaryDir(QDir::currentPath() + QStringLiteral("/run-XXXXXX")));
    QVERIFY(m_dir->isValid());
    QVERIFY(QDir().mkpath(path(QStringLiteral("home/.config"))));
    QVERIFY(QDir().mkpath(path(QStringLiteral("runtime"))));
    QVERIFY(QFile::setPermissions(path(QStringLiteral("runtime")),
                                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    // The station's cloud requests (the start-up tracking call) go to a loopback port nothing
    // listens on.
    QSettings cloud(path(QStringLiteral("home/.config/zorv/quillmoor.conf")), QSettings::IniFormat);
    cloud.beginGroup(QStringLiteral("ServerConfiguration"));
    cloud.setValue(QStringLiteral("scheme"), QStringLiteral("http://"));
    cloud.setValue(QStringLiteral("apiHost"), QStringLiteral("127.0.0.1"));
    cloud.setValue(QStringLiteral("apiPort"), CloudFake::closedPort());
    cloud.endGroup();
    cloud.sync();
    QCOMPARE(cloud.status(), QSettings::NoError);
}

void TestStartup::launch(QProcess &p, const QString &rules, bool softwareRenderer, const QString &program)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    if (softwareRenderer)
        env.insert(QStringLiteral("QT_QUICK_BACKEND"), QStringLiteral("software"));
    else
        env.remove(QStringLiteral("QT_QUICK_BACKEND"));
    if (rules.isEmpty())
        env.remove(QStringLiteral("QT_LOGGING_RULES"));
    else
        env.insert(QStringLiteral("QT_LOGGING_RULES"), rules);
    // Every line says what it is, so a warning among the debug lines shows.
    env.insert(QStringLiteral("QT_MESSAGE_PATTERN"), QStringLiteral("%{type}| %{message}"));
    env.insert(QStringLiteral("HOME"), path(QStringLiteral("home")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), path(QStringLiteral("home/.config")));
    // As a desktop session provides it (private to the user).
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), path(QStringLiteral("runtime")));
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(m_dir->path());
    p.start(program.isEmpty() ? m_program : program, QStringList());
}

bool TestStartup::waitForLine(QProcess &p, Run &run, const QByteArray &line)
{
    // Guard against a hang only; nothing here measures speed.
    QDeadlineTimer guard(25000);
    while (!run.err.contains(line) && p.state() == QProcess::Running && !guard.hasExpired()) {
        p.waitForReadyRead(200);
        run.err += p.readAllStandardError();
    }
    return run.err.contains(line);
}

Run TestStartup::start(int settleMs, const QString &rules, bool softwareRenderer, const QByteArray &readyLine,
                       const QString &program)
{
    Run run;
    QProcess p;
    launch(p, rules, softwareRenderer, program);
    if (!p.waitForStarted(10000))
        return run;
    run.ready = waitForLine(p, run, readyLine);
    // Still alive in its event loop after it said it entered it.
    run.stillRunning = !p.waitForFinished(settleMs);
    run.err += p.readAllStandardError();
    if (run.stillRunning) {
        p.kill();
        p.waitForFinished(5000);
    } else {
        run.exitCode = p.exitCode();
    }
    return run;
}

void TestStartup::emptyDirectory()
{
    const Run run = start();
    QVERIFY2(run.ready, run.err.constData());
    QVERIFY(run.stillRunning);

    QVERIFY(QFileInfo(path("VantrelLoginData.json")).isFile());
    QCOMPARE(QFileInfo(path("VantrelLoginData.json")).size(), qint64(0));
    QVERIFY(QFileInfo(path("VantrelLogs.txt")).isFile());
    QCOMPARE(QFileInfo(path("VantrelLogs.txt")).size(), qint64(0));
    QVERIFY(QFileInfo(path("VantrelWorkspace")).isDir());
    const QJsonArray settings = QJsonDocument::fromJson(readFileBytes(path("generalSettings.json"))).array();
    QCOMPARE(settings.size(), 6);
    QCOMPARE(settings.at(5).toObject().value("versionNumber").toString(), QStringLiteral("V 2.3"));

    QVERIFY(run.err.contains("Initialising Vantrel..........."));
    QVERIFY(run.err.contains("VantrelLoginData file is not present "));
    QVERIFY(run.err.contains("Current build number is same as previous"));
    QVERIFY(run.err.contains("root WorkSpace created at  \"" + QFileInfo(path("VantrelWorkspace")).absoluteFilePath().toLocal8Bit()));
    QVERIFY(!run.err.contains("Failed to load Splash Screen image!"));
    // The root document loaded without QML errors.
    QVERIFY2(!run.err.contains("qrc:/MainWindowStackView.qml:"), run.err.constData());
    // Steps in their fixed order.
    QVERIFY(run.err.indexOf("Initialising") < run.err.indexOf("VantrelLoginData file is not present"));
    QVERIFY(run.err.indexOf("VantrelLoginData file is not present") < run.err.indexOf("Current build number"));
    QVERIFY(run.err.indexOf("Current build number") < run.err.indexOf("root WorkSpace created"));
    QVERIFY(run.err.indexOf("root WorkSpace created") < run.err.indexOf(kReady));
}

void TestStartup::existingFilesStayAsTheyAre()
{
    const QByteArray loginData("[\n    {\n        \"LoginData\": {\n            \"Type\": \"Pilot\"\n        }\n    }\n]\n");
    const QByteArray logs("\n2025-01-01 10:00:00 Serial Port Status Disconnected");
    QVERIFY(writeFileBytes(path("VantrelLoginData.json"), loginData));
    QVERIFY(writeFileBytes(path("VantrelLogs.txt"), logs));
    QVERIFY(QDir(m_dir->path()).mkdir("VantrelWorkspace"));
    QVERIFY(writeFileBytes(path("VantrelWorkspace/keep.txt"), "x"));

    const Run run = start();
    QVERIFY2(run.ready, run.err.constData());
    QCOMPARE(readFileBytes(path("VantrelLoginData.json")), loginData);
    QCOMPARE(readFileBytes(path("VantrelLogs.txt")), logs);
    QCOMPARE(readFileBytes(path("VantrelWorkspace/keep.txt")), QByteArray("x"));
    QVERIFY(run.err.contains(" VantrelLoginData file already Exist"));
    QVERIFY(run.err.contains("VantrelLoginData file read "));
    QVERIFY(run.err.contains("file already Exist"));
    QVERIFY(run.err.contains("Directory exits at "));
    // Only the size of the login data is logged, never its content.
    QVERIFY(!run.err.contains("Pilot"));
}

void TestStartup::storedTokensStayUnreadable()
{
    // Written by this process under the same per-user key the program will use.
    const QByteArray oldCwd = QDir::currentPath().toLocal8Bit();
    const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(path("home/.config")));
    QDir::setCurrent(m_dir->path());
    VantrelLogin::getInstance()->addVantrelLoginProcessLogs(QStringLiteral("Container"), QStringLiteral("box-1"));
    VantrelLogin::getInstance()->addVantrelLoginProcessLogs(QStringLiteral("LoginToken"), QStringLiteral("TOKEN-ABC-111"));
    VantrelLogin::getInstance()->addVantrelLoginProcessLogs(QStringLiteral("SasToken"), QStringLiteral("SAS-DEF-222"));
    QDir::setCurrent(QString::fromLocal8Bit(oldCwd));
    qputenv("XDG_CONFIG_HOME", oldConfig);

    const QByteArray stored = readFileBytes(path("VantrelLoginData.json"));
    QVERIFY(stored.contains("\"LoginToken\""));
    QVERIFY(!stored.contains("TOKEN-ABC-111"));
    QVERIFY(!stored.contains("SAS-DEF-222"));

    const Run run = start();
    QVERIFY2(run.ready, run.err.constData());
    QCOMPARE(readFileBytes(path("VantrelLoginData.json")), stored);
    QVERIFY(!run.err.contains("TOKEN-ABC-111"));
    QVERIFY(!run.err.contains("SAS-DEF-222"));
    QVERIFY(!run.err.contains("enc1:"));
}

void TestStartup::outdatedVersionResetsSettings()
{
    QJsonArray old;
    old.append(QJsonObject{{"generalSettings", QJsonObject{{"Distance", "Feets"}, {"PilotName", "Old Pilot"}}}});
    old.append(QJsonObject{{"themeValue", 0}});
    old.append(QJsonObject{{"defaultTeam", "team"}});
    old.append(QJsonObject{{"disconnectTime", 9000}});
    old.append(QJsonObject{{"initialSetupFlag", 1}});
    old.append(QJsonObject{{"versionNumber", "V 2.2"}});
    QVERIFY(writeFileBytes(path("generalSettings.json"), QJsonDocument(old).toJson()));

    const Run run = start();
    QVERIFY2(run.ready, run.err.constData());
    QVERIFY(run.err.contains("Build number is updated"));
    const QJsonArray now = QJsonDocument::fromJson(readFileBytes(path("generalSettings.json"))).array();
    QCOMPARE(now.size(), 6);
    QCOMPARE(now.at(1).toObject().value("themeValue").toInt(), 1);
    QCOMPARE(now.at(5).toObject().value("versionNumber").toString(), QStringLiteral("V 2.3"));
    QVERIFY(now.at(0).toObject().value("generalSettings").toObject().value("PilotName").toString() != "Old Pilot");
}

void TestStartup::secondThemeSelected()
{
    // Start once for the default file, then switch the stored theme.
    Run run = start(0);
    QVERIFY2(run.ready, run.err.constData());
    QJsonArray settings = QJsonDocument::fromJson(readFileBytes(path("generalSettings.json"))).array();
    QCOMPARE(settings.size(), 6);
    settings.replace(1, QJsonObject{{"themeValue", 0}});
    QVERIFY(writeFileBytes(path("generalSettings.json"), QJsonDocument(settings).toJson()));

    run = start();
    QVERIFY2(run.ready, run.err.constData());
    QVERIFY(run.err.contains("Current build number is same as previous"));
    QVERIFY(run.err.contains("theme value= QJsonValue(double, 0)"));
    // The stored choice is read, not rewritten.
    QCOMPARE(QJsonDocument::fromJson(readFileBytes(path("generalSettings.json"))).array().at(1).toObject().value("themeValue").toInt(), 0);
}

// A new user's first and second start: no renderer named, no OpenGL offscreen. The renderer is
// chosen before the root document loads, and neither start prints a warning.
void TestStartup::freshMachinePrintsNoWarning()
{
    const QString rules = QStringLiteral("default.debug=true\nvantrel.scenegraph.info=true");
    for (int round = 1; round <= 2; ++round) {
        const Run run = start(1000, rules, false);
        QVERIFY2(run.ready, run.err.constData());
        QVERIFY(run.stillRunning);
        QVERIFY2(!run.err.contains("Failed to create OpenGL context"), run.err.constData());
        const int choice = run.err.indexOf("SceneGraphChoice: OpenGL renderer (none) draws on the CPU");
        QVERIFY2(choice >= 0, run.err.constData());
        QVERIFY(choice < run.err.indexOf("Initialising Vantrel"));
        QCOMPARE(run.err.count("SceneGraphChoice:"), 1);
        for (const QByteArray &line : run.err.split('\n')) {
            QVERIFY2(!line.startsWith("warning|") && !line.startsWith("critical|"),
                     qPrintable(QStringLiteral("start %1: %2").arg(round).arg(QString::fromLocal8Bit(line))));
        }
    }
}

// Ctrl+C in the terminal, a shutdown and a closed terminal end the station through its event loop:
// the pages close and the program exits normally with 0 (killed by the signal, nothing it kept open
// would have been saved).
void TestStartup::endsCleanlyOnSignal_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<QByteArray>("name");
    QTest::newRow("SIGINT") << int(SIGINT) << QByteArray("SIGINT");
    QTest::newRow("SIGTERM") << int(SIGTERM) << QByteArray("SIGTERM");
    QTest::newRow("SIGHUP") << int(SIGHUP) << QByteArray("SIGHUP");
}

void TestStartup::endsCleanlyOnSignal()
{
    QFETCH(int, number);
    QFETCH(QByteArray, name);
    Run run;
    QProcess p;
    launch(p, QStringLiteral("default.debug=true\ndefault.info=true"), true);
    QVERIFY(p.waitForStarted(10000));
    QVERIFY2(waitForLine(p, run, kReady), run.err.constData());
    // The joystick manager has started SDL by now (the welcome page is up and polling).
    QTest::qWait(500);
    QCOMPARE(::kill(pid_t(p.processId()), number), 0);
    const bool ended = p.waitForFinished(10000);
    run.err += p.readAllStandardError();
    if (!ended) {
        p.kill();
        p.waitForFinished(5000);
    }
    QVERIFY2(ended, qPrintable(QStringLiteral("still running 10 s after %1:\n").arg(QString::fromLatin1(name))
                               + QString::fromLocal8Bit(run.err)));
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), 0);
    QVERIFY2(run.err.contains("QuitSignals: " + name + " received, closing the station"), run.err.constData());
    QVERIFY(run.err.indexOf("received, closing") < run.err.indexOf("main: event loop ended"));
    QCOMPARE(run.err.count("received, closing"), 1);
}

// The CMake options reach the program: the NPNT station holds its feature from the start, the
// configured one holds what it was configured with.
void TestStartup::buildFeaturesOfEachProgram_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QByteArray>("features");
    QTest::newRow("configured station") << m_program
                                        << QByteArray("Build features: NPNT " VANTREL_STRINGIFY(VANTREL_PROGRAM_NPNT) ",");
    QTest::newRow("NPNT station") << QString::fromLocal8Bit(VANTREL_NPNT_PROGRAM) << QByteArray("Build features: NPNT 1,");
}

void TestStartup::buildFeaturesOfEachProgram()
{
    QFETCH(QString, program);
    QFETCH(QByteArray, features);
    QVERIFY2(QFileInfo(program).isExecutable(), qPrintable(program));
    const Run run = start(300, QStringLiteral("default.debug=true"), true, kReady, program);
    QVERIFY2(run.ready, run.err.constData());
    QVERIFY2(run.err.contains(features), run.err.constData());
}

QTEST_GUILESS_MAIN(TestStartup)
void TestStartup::cloudLoginStatusLogged_data()
{
    QTest::addColumn<QByteArray>("loginData"); // null: no file
    QTest::addColumn<QByteArray>("status");
    QTest::newRow("no file") << QByteArray() << QByteArray("false");
    QTest::newRow("stored sign-in")
        << QByteArray(R"([{"LoginData":{"Type":"TalvoraEmail","TextLog":"pilot@example.com"}},
                          {"LoginData":{"Type":"TalvoraStatusOk","TextLog":"Ok"}}])")
        << QByteArray("true");
    QTest::newRow("no status record")
        << QByteArray(R"([{"LoginData":{"Type":"TalvoraEmail","TextLog":"pilot@example.com"}}])") << QByteArray("false");
}

void TestStartup::cloudLoginStatusLogged()
{
    QFETCH(QByteArray, loginData);
    QFETCH(QByteArray, status);
    if (!loginData.isNull())
        QVERIFY(writeFileBytes(path("VantrelLoginData.json"), loginData));
    const Run run = start();
    QVERIFY2(run.ready, run.err.constData());
    QVERIFY2(run.err.contains("Vantrel Login ------------- " + status), run.err.constData());
    // After the log file step and before the workspace step.
    QVERIFY(run.err.indexOf("Vantrel Login") > run.err.indexOf("Current build number"));
    QVERIFY(run.err.indexOf("Vantrel Login") < run.err.indexOf(kReady));
    QVERIFY(!run.err.contains("pilot@example.com"));
}

#include "tst_startup.moc"
