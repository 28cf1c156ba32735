#ifndef STATIONTESTCASE_H
#define STATIONTESTCASE_H

#include "stationdisplay.h"

#include <QDir>
#include <QObject>
#include <QRegularExpression>
#include <QSettings>
#include <QString>
#include <QtTest>

// A step of an end-to-end run that must succeed; on failure a screenshot "<shot>.png" and the
// station's output are kept with the test output.
#define STATION_STEP(condition, shot, what)                                                              \
    do {                                                                                                 \
        if (!(condition)) {                                                                              \
            saveArtifacts(QStringLiteral(shot));                                                         \
            QFAIL(qPrintable(QString(what) + QStringLiteral("\n--- station output ---\n")       \
                             + stationOutput().right(4000)));                                            \
        }                                                                                                \
    } while (false)

// Starts the run's display in initTestCase; skips the run where the machine has none.
#define STATION_START_DISPLAY(outputDir)                                                                 \
    do {                                                                                                 \
        m_outputDir = (outputDir);                                                                       \
        QVERIFY(QDir().mkpath(m_outputDir));                                                             \
        const StationDisplay::Start started_ = m_x.start();                                              \
        if (started_ == StationDisplay::Start::Unavailable)                                              \
            QSKIP(qPrintable(m_x.why()));                                                                \
        QVERIFY2(started_ == StationDisplay::Start::Ready, qPrintable(m_x.why()));                       \
    } while (false)

// Base of the end-to-end test classes: the operator's keys, clicks and the station's output on
// one StationDisplay, screenshots under the run's output folder.
class StationTestCase : public QObject
{
protected:
    static constexpr const char *kWindowTitle = "Vantrel Ground Control Station";

    bool key(const QString &keys) { return m_x.key(keys); }
    bool type(const QString &text) { return m_x.type(text); }
    // A click at a point of the window.
    bool click(qulonglong window, int x, int y) { return m_x.click(window, x, y); }
    // A left click at a point of the screen (the station's pages fill the 1280x800 screen).
    bool click(int x, int y) { return m_x.clickScreen(x, y); }
    qulonglong focusStationWindow(qulonglong other, int timeoutMs)
    {
        return m_x.focusWindow(QString::fromLatin1(kWindowTitle), other, timeoutMs);
    }
    QString waitForOutput(const QRegularExpression &pattern, int timeoutMs) { return m_x.waitForOutput(pattern, timeoutMs); }
    QString stationOutput() const { return m_x.output(); }
    void saveArtifacts(const QString &name) { m_x.saveArtifacts(m_outputDir, name); }

    // Starts the station, skips the sign-in and connects over UDP to `port` through the connection
    // page, as an operator does. Empty when the fly view opened, otherwise what did not happen;
    // *window is the main window.
    QString startAndConnectOverUdp(const QString &program, int port, qulonglong *window)
    {
        const auto waited = [this](const char *pattern) {
            return !waitForOutput(QRegularExpression(QString::fromLatin1(pattern)), 10000).isEmpty();
        };
        if (!m_x.startStation(program))
            return m_x.why();
        if (waitForOutput(QRegularExpression(QStringLiteral("entering the event loop")), 20000).isEmpty())
            return QStringLiteral("the station did not start");
        const qulonglong welcome = focusStationWindow(0, 10000);
        if (welcome == 0)
            return QStringLiteral("no station window");
        if (!key(QStringLiteral("space")))
            return QStringLiteral("no key reached the welcome page");
        if (!waited("----- load qml"))
            return QStringLiteral("the main window was not loaded");
        *window = focusStationWindow(welcome, 10000);
        if (*window == 0)
            return QStringLiteral("no main window");
        if (!key(QStringLiteral("space")))
            return QStringLiteral("no key reached the main window");
        if (!waited("NavBar: menu opened"))
            return QStringLiteral("the navigation drawer did not open");
        if (!key(QStringLiteral("Down")) || !key(QStringLiteral("Return")))
            return QStringLiteral("no key reached the drawer");
        if (!waited("NavBar: showing qrc:/MyserilPort.qml"))
            return QStringLiteral("the connection page did not open");
        if (!key(QStringLiteral("Up Up Up Down Down")) || !key(QStringLiteral("Tab"))
            || !key(QStringLiteral("ctrl+a")) || !type(QString::number(port)) || !key(QStringLiteral("Tab"))
            || !key(QStringLiteral("space")))
            return QStringLiteral("the keys did not reach the connection page");
        if (!waited("NavBar: showing qrc:/NewFlyView.qml"))
            return QStringLiteral("the station did not connect");
        return QString();
    }

    // The station's maps draw no tiles and open over (latitude, longitude), where the operator last
    // looked. False when the settings could not be stored.
    static bool useTilelessMapAt(double latitude, double longitude)
    {
        QSettings settings(QStringLiteral("zorv"), QStringLiteral("quillmoor"));
        settings.setValue(QStringLiteral("FlyView/mapPlugin"), QStringLiteral("itemsoverlay"));
        settings.setValue(QStringLiteral("FlyView/mapPluginParameters"), QString());
        settings.setValue(QStringLiteral("FlyView/lastLatitude"), latitude);
        settings.setValue(QStringLiteral("FlyView/lastLongitude"), longitude);
        settings.sync();
        return settings.status() == QSettings::NoError;
    }

    // Opens the plan view, the drawer's last entry. Empty when it opened, otherwise what did not happen.
    QString openPlanView(qulonglong window)
    {
        if (!click(window, 25, 25))
            return QStringLiteral("no click reached the main window");
        if (waitForOutput(QRegularExpression(QStringLiteral("NavBar: menu opened")), 10000).isEmpty())
            return QStringLiteral("the drawer did not open again");
        if (!key(QStringLiteral("Up Up Up Up Up Down Down Down Down Return")))
            return QStringLiteral("no key reached the drawer");
        if (waitForOutput(QRegularExpression(QStringLiteral("NavBar: showing qrc:/Waypoints.qml")), 10000).isEmpty())
            return QStringLiteral("the plan view did not open");
        QTest::qWait(800);
        return QString();
    }

    StationDisplay m_x;
    QString m_outputDir;
};

#endif // STATIONTESTCASE_H
