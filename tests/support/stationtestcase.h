#ifndef STATIONTESTCASE_H
#define STATIONTESTCASE_H

#include "fakevehicle.h"
#include "stationdisplay.h"
#include "telemetryscript.h"

#include <QDir>
#include <QFileInfo>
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

// Starts the run's display of width x height in initTestCase, once the station program is built;
// skips the run where the machine has no display.
#define STATION_START_DISPLAY_OF(outputDir, width, height)                                               \
    do {                                                                                                 \
        QVERIFY2(QFileInfo::exists(QStringLiteral(QUILLMOOR_PATH)), QUILLMOOR_PATH);                     \
        m_outputDir = (outputDir);                                                                       \
        QVERIFY(QDir().mkpath(m_outputDir));                                                             \
        const StationDisplay::Start started_ = m_x.start((width), (height));                             \
        if (started_ == StationDisplay::Start::Unavailable)                                              \
            QSKIP(qPrintable(m_x.why()));                                                                \
        QVERIFY2(started_ == StationDisplay::Start::Ready, qPrintable(m_x.why()));                       \
    } while (false)

// The same on the usual 1280x800 screen.
#define STATION_START_DISPLAY(outputDir) STATION_START_DISPLAY_OF(outputDir, 1280, 800)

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
    // Turns the mouse wheel down (towards the end of a page) over a point of the window.
    bool wheelDown(qulonglong window, int x, int y, int steps)
    {
        return m_x.tool(QStringLiteral("xdotool"),
                        {QStringLiteral("mousemove"), QStringLiteral("--window"), QString::number(window),
                         QString::number(x), QString::number(y), QStringLiteral("click"), QStringLiteral("--repeat"),
                         QString::number(steps), QStringLiteral("5")});
    }
    // Presses the left button at one point of the window, moves in steps to another and lets go.
    bool drag(qulonglong window, int fromX, int fromY, int toX, int toY, int steps = 8)
    {
        const QString w = QString::number(window);
        if (!m_x.tool(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("--window"), w,
                                                  QString::number(fromX), QString::number(fromY),
                                                  QStringLiteral("mousedown"), QStringLiteral("1")}))
            return false;
        for (int i = 1; i <= steps; ++i) {
            QTest::qWait(40);
            const int x = fromX + (toX - fromX) * i / steps;
            const int y = fromY + (toY - fromY) * i / steps;
            if (!m_x.tool(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("--window"), w,
                                                      QString::number(x), QString::number(y)}))
                return false;
        }
        QTest::qWait(80);
        return m_x.tool(QStringLiteral("xdotool"), {QStringLiteral("mouseup"), QStringLiteral("1")});
    }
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

    // The station's maps draw without tiles from the network; false when its settings cannot be written.
    static bool useOfflineMap()
    {
        QSettings settings(QStringLiteral("zorv"), QStringLiteral("quillmoor"));
        settings.setValue(QStringLiteral("FlyView/mapPlugin"), QStringLiteral("itemsoverlay"));
        settings.setValue(QStringLiteral("FlyView/mapPluginParameters"), QString());
        settings.sync();
        return settings.status() == QSettings::NoError;
    }

    // As useOfflineMap, and the maps open over (latitude, longitude), where the operator last looked.
    static bool useTilelessMapAt(double latitude, double longitude)
    {
        if (!useOfflineMap())
            return false;
        QSettings settings(QStringLiteral("zorv"), QStringLiteral("quillmoor"));
        settings.setValue(QStringLiteral("FlyView/lastLatitude"), latitude);
        settings.setValue(QStringLiteral("FlyView/lastLongitude"), longitude);
        settings.sync();
        return settings.status() == QSettings::NoError;
    }

    // Whether the station printed a line matching `pattern` within the time.
    bool waited(const QString &pattern, int timeoutMs = 10000)
    {
        return !waitForOutput(QRegularExpression(pattern), timeoutMs).isEmpty();
    }
    // Replaces the text of the field at (x, y) of the window and leaves it with Tab.
    bool retype(qulonglong window, int x, int y, const QString &text)
    {
        return click(window, x, y) && key(QStringLiteral("ctrl+a")) && type(text) && key(QStringLiteral("Tab"));
    }

    // Connects the station over UDP to the copter that `vehicle` plays at `port`, names the copter
    // once the station's heartbeat arrives and opens the plan view. Empty when the plan view opened,
    // otherwise what did not happen; *window is the main window.
    QString connectAndOpenPlanView(const QString &program, TelemetryScript &vehicle, int port, qulonglong *window)
    {
        const QString notConnected = startAndConnectOverUdp(program, port, window);
        if (!notConnected.isEmpty())
            return notConnected;
        if (vehicle.vehicle()->waitForMessage(MAVLINK_MSG_ID_HEARTBEAT, 10000) < 0)
            return QStringLiteral("no heartbeat from the station");
        vehicle.sendCopterIdentity();
        return openPlanView(*window);
    }

    // The field the plan runs draw on; the plan view opens over it.
    static constexpr double kFieldLatitude = 47.3970;
    static constexpr double kFieldLongitude = 8.5450;

    // A plan run's start: the maps over the field, a disarmed copter played by `vehicle` over UDP,
    // and the station connected to it with the plan view open. Empty when ready, otherwise what did
    // not happen; *window is the main window.
    QString startPlanRun(const QString &program, TelemetryScript &vehicle, qulonglong *window)
    {
        if (!useTilelessMapAt(kFieldLatitude, kFieldLongitude))
            return QStringLiteral("the station's map settings could not be written");
        const int port = vehicle.startDisarmedCopterOverUdp();
        if (port <= 0)
            return QStringLiteral("the fake vehicle could not start over UDP");
        return connectAndOpenPlanView(program, vehicle, port, window);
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

    // After the connect: the station's heartbeat, the firmware banner and the parameter download, until
    // the fly view shows the vehicle's mode. Empty when done, otherwise what did not happen.
    QString identifyCopter(FakeVehicle *vehicle, const QString &banner)
    {
        if (vehicle->waitForMessage(MAVLINK_MSG_ID_HEARTBEAT, 10000) < 0)
            return QStringLiteral("no heartbeat from the station");
        vehicle->sendStatusText(6, banner);
        vehicle->streamParameters();
        if (waitForOutput(QRegularExpression(QStringLiteral("NewFlyView: mode STABILIZE")), 20000).isEmpty())
            return QStringLiteral("the fly view shows nothing of the vehicle");
        QTest::qWait(1500); // the parameter download settles
        return QString();
    }

    // Opens the vehicle setup from the navigation drawer (the menu button in the window's top left
    // corner, the drawer's fourth entry) and puts the keyboard into its first page. Empty when done,
    // otherwise what did not happen.
    QString openVehicleSetup(qulonglong window)
    {
        if (!click(window, 25, 25))
            return QStringLiteral("no click reached the menu button");
        if (waitForOutput(QRegularExpression(QStringLiteral("NavBar: menu opened")), 10000).isEmpty())
            return QStringLiteral("the drawer did not open");
        if (!key(QStringLiteral("Up Up Up Up Down Down Down Return")))
            return QStringLiteral("no key reached the drawer");
        if (waitForOutput(QRegularExpression(QStringLiteral("NavBar: showing qrc:/VehicleSetup.qml")), 10000).isEmpty())
            return QStringLiteral("the setup page did not open");
        if (stationOutput().contains(QStringLiteral("VehicleSetup: cannot")))
            return QStringLiteral("a setup page did not load");
        if (!key(QStringLiteral("Tab")))
            return QStringLiteral("no key reached the first setup page");
        return QString();
    }

    // From inside a setup page, walks down the list of setup pages until `page` (its qrc file name) is
    // shown and has the keyboard; false when the list ends first.
    bool openSetupPage(const QString &page)
    {
        const QRegularExpression shown(QStringLiteral("VehicleSetup: showing qrc:/(\\S+)"));
        QString last;
        bool retried = false;
        for (int step = 0; step < 40; ++step) {
            if (!key(QStringLiteral("Escape Down Return")))
                return false;
            // A page that loads while the parameters still arrive can take seconds on a busy machine.
            const QString current = shown.match(waitForOutput(shown, 15000)).captured(1);
            if (current == page)
                return true;
            if (current.isEmpty() && step == 0 && !retried) {
                // On a loaded machine the first keys after the page opened can arrive before the
                // page has the keyboard; the walk starts once more.
                retried = true;
                --step;
                continue;
            }
            if (current.isEmpty() || current == last) {
                // Nothing shown, or the list's end (Down changed nothing): say where the walk got.
                qWarning().noquote() << "setup list walk ended at" << (current.isEmpty() ? last : current)
                                     << "looking for" << page;
                return false;
            }
            last = current;
        }
        return false;
    }

    StationDisplay m_x;
    QString m_outputDir;
};

#endif // STATIONTESTCASE_H
