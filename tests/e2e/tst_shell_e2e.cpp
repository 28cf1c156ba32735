// The station's own pages in a whole station inside this process, on an X server of its own, as an
// operator uses them: the login page remembers nothing until asked and shows the password on
// request; the dashboard walks through the feature tour, shows the weather of a local weather
// service and the internet indicator of a local probe page, and finds the station's position; the
// general settings page switches to feet and knots, which the fly view of a connected fake vehicle
// and the plan view show at once, and takes a telemetry time-out; the survey panel's camera choice
// fills the sensor rows. A screenshot of each step is kept under testoutput/shell.

#include "app/gpsupdate.h"
#include "cloudfake.h"
#include "fakepositionsource.h"
#include "inprocessstation.h"
#include "link/myserialport.h"
#include "telemetryscript.h"

#include <QApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSettings>
#include <QtTest>

namespace {

// Filled by main() through prepareDisplay(). If it is not empty, it holds the reason that
// initTestCase() gives for skipping the run.
QByteArray g_noDisplay;

// The same body answers each weather request, so after a change of city only the page's title can
// show that the new city was taken.
QByteArray weatherAnswer()
{
    QJsonArray hourly;
    // Rounded down to a full hour: 1700000000 % 3600 is 800, so the first entry is at 1699999200
    // and the others follow 3600 s apart.
    const qint64 start = 1700000000 - 1700000000 % 3600;
    for (int i = 0; i < 7; ++i)
        hourly.append(QJsonObject{{"dt", double(start + i * 3600)}, {"temp", 24.0 + i}, {"pop", 0.2},
                                  {"weather", QJsonArray{QJsonObject{{"main", "Clear"}}}}});
    // The hourly temperatures are the whole degrees 24 to 30, so a 27.4 on the dashboard can only
    // come from the current weather.
    const QJsonObject current{{"temp", 27.4}, {"humidity", 58}, {"wind_speed", 4.2},
                              {"weather", QJsonArray{QJsonObject{{"main", "Clear"}}}}};
    return QJsonDocument(QJsonObject{{"current", current}, {"hourly", hourly}}).toJson(QJsonDocument::Compact);
}

} // namespace

// Qt Test runs the slots in the order they are declared, and here they share one running station.
// The login test opens the main window that the later tests use, the units test connects the
// vehicle and leaves the plan view open, and the camera test clicks a tool on that view. A slot
// run alone or moved would not find its starting state.
class ShellE2E : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void loginPageRemembersOnlyWhenAsked();
    void dashboardTourWeatherAndPosition();
    void unitsShowInTheFlyAndPlanViews();
    void cameraChoiceFillsTheSurveyRows();
    void cleanupTestCase();

private:
    // item() looks once and gives null if there is no such item; waitFor() gives a page or popup
    // time to appear. Use waitFor() after anything that opens something.
    QQuickItem *item(const QString &name) const { return m_station.item(name); }
    QQuickItem *waitFor(const QString &name) const { return m_station.waitForItem(name); }
    bool click(const QString &name) { return m_station.click(waitFor(name)); }
    void shot(const QString &name) { m_station.shot(m_outputDir, name); }
    // Opens a combo box and picks the entry `steps` below the current one with the keyboard.
    bool pick(const QString &box, int steps);
    bool connectOverUdp(int port);

    InProcessStation m_station;
    CloudFake m_services;
    TelemetryScript m_vehicle;
    // GPSUpdate receives a pointer to this factory, so the factory must live as long as the
    // station may ask for a position source.
    FakePositionSourceFactory m_positions;
    QString m_outputDir;
};

void ShellE2E::initTestCase()
{
    if (!g_noDisplay.isEmpty())
        QSKIP(g_noDisplay.constData());
    m_outputDir = QStringLiteral(TESTOUTPUT_DIR "/shell");
    QVERIFY(QDir().mkpath(m_outputDir));
    // The weather service and the probe page on this machine.
    QVERIFY(m_services.listen());
    m_services.route("GET", QStringLiteral("/data/2.5/onecall"), HttpReply::json(200, weatherAnswer()));
    m_services.route("GET", QStringLiteral("/probe"), HttpReply::text(200, "up"));
    {
        // Organisation and application name must be the ones under which the station reads its
        // settings. The values are written and synced before the station starts, so its first
        // weather and probe requests already go to the local service.
        QSettings s(QStringLiteral("zorv"), QCoreApplication::applicationName());
        s.setValue(QStringLiteral("WeatherForcast/baseUrl"), m_services.url().toString());
        s.setValue(QStringLiteral("NetConnectivity/probeUrl"), m_services.url(QStringLiteral("/probe")).toString());
        s.sync();
    }
    // A scripted source reports nothing by itself; the dashboard test delivers the position when
    // it wants one. The factory is set before the start, so that the station asks it for its
    // source.
    m_positions.setKind(FakePositionSourceFactory::Scripted);
    GPSUpdate::getInstance()->setPositionSourceFactory(&m_positions);
    // The main window is not open yet after this; the login test clicks its way to it.
    QVERIFY2(m_station.start(false), qPrintable(m_station.why()));
}

bool ShellE2E::pick(const QString &box, int steps)
{
    QQuickItem *combo = waitFor(box);
    if (!m_station.click(combo))
        return false;
    // Gives the popup time to open, so that the key presses reach its list.
    QTest::qWait(300);
    // The steps count from the entry that is current when the box opens, so callers depend on the
    // earlier choice. With 0 steps, Return alone confirms the current entry, as the city search
    // does.
    for (int i = 0; i < steps; ++i)
        QTest::keyClick(combo->window(), Qt::Key_Down);
    QTest::keyClick(combo->window(), Qt::Key_Return);
    QTest::qWait(300);
    return true;
}

void ShellE2E::loginPageRemembersOnlyWhenAsked()
{
    QVERIFY(click(QStringLiteral("loginButton")));
    QVERIFY(waitFor(QStringLiteral("loginPage")));
    QQuickItem *stack = item(QStringLiteral("rootStackView"));
    // The stack view is busy while a page slides in; a click aimed at a moving field could miss
    // it.
    QVERIFY(QTest::qWaitFor([stack] { return !stack->property("busy").toBool(); }, 3000));
    QTest::qWait(100);
    QQuickItem *password = waitFor(QStringLiteral("loginPasswordField"));
    QVERIFY(password);
    QVERIFY(m_station.typeInto(waitFor(QStringLiteral("loginEmailField")), QStringLiteral("pilot@example.com")));
    QVERIFY(m_station.typeInto(password, QStringLiteral("s3cret")));
    QCOMPARE(password->property("echoMode").toInt(), 2); // TextInput.Password
    QVERIFY(click(QStringLiteral("showPasswordBox")));
    QCOMPARE(password->property("echoMode").toInt(), 0); // TextInput.Normal
    QVERIFY(!item(QStringLiteral("rememberLoginBox"))->property("checked").toBool());
    shot(QStringLiteral("login_password_shown"));
    QVERIFY(click(QStringLiteral("showPasswordBox")));
    QCOMPARE(password->property("echoMode").toInt(), 2);
    // Opening the page copied the change log out.
    QFile changeLog(QStringLiteral("CHANGELOG.txt"));
    // The file name is relative, so the copy is expected in the current directory of this process.
    QVERIFY(changeLog.open(QIODevice::ReadOnly));
    QVERIFY(changeLog.readAll().startsWith("Vantrel ground control station - change log"));

    // Back, and on without an account.
    QVERIFY(click(QStringLiteral("loginBackButton")));
    // Both conditions are needed: a depth of 1 means the login page is off the stack, and not busy
    // means the transition has ended.
    QVERIFY(QTest::qWaitFor([stack] { return !stack->property("busy").toBool() && stack->property("depth").toInt() == 1; }, 3000));
    QTest::qWait(100);
    QVERIFY(click(QStringLiteral("skipLoginButton")));
    QVERIFY(QTest::qWaitFor([this] { return m_station.mainWindow() != nullptr; }, 10000));
    // Activation is only a request to the window system, so the next line waits for it; key
    // presses need an active window.
    m_station.mainWindow()->requestActivate();
    QVERIFY(QTest::qWaitForWindowActive(m_station.mainWindow()));
    // Items move when the window is resized, so the clicks wait until it has grown past 640
    // pixels.
    QVERIFY(QTest::qWaitFor([this] { return m_station.mainWindow()->width() > 640; }, 5000));
    QTest::qWait(300);
}

void ShellE2E::dashboardTourWeatherAndPosition()
{
    // A first start: the tour is on the home page, the menu stays usable.
    QQuickItem *tour = waitFor(QStringLiteral("featureTour"));
    QVERIFY(tour);
    QVERIFY(QTest::qWaitFor([this] { return m_station.textOf(QStringLiteral("networkText")) == "Internet connection"; }, 8000));
    QVERIFY(QTest::qWaitFor([this] { return m_station.textOf(QStringLiteral("weatherTemperature")) == QStringLiteral("27.4 °C"); }, 8000));
    QCOMPARE(m_station.textOf(QStringLiteral("weatherTitle")), QStringLiteral("Weather Today at Nasik"));
    shot(QStringLiteral("dashboard_tour"));
    // Four clicks lead from the first stop of the tour to the fifth, General Settings; the fifth
    // click, below, ends the tour.
    for (int step = 0; step < 4; ++step)
        QVERIFY(click(QStringLiteral("tourNext")));
    QCOMPARE(m_station.textOf(QStringLiteral("tourTitle")), QStringLiteral("General Settings"));
    QVERIFY(click(QStringLiteral("tourNext")));
    QVERIFY(QTest::qWaitFor([tour] { return !tour->isVisible(); }, 2000));

    // The city for the weather, searched by its first letters.
    QVERIFY(m_station.typeInto(waitFor(QStringLiteral("citySearchField")), QStringLiteral("Pu")));
    QTest::qWait(200);
    QVERIFY(pick(QStringLiteral("cityBox"), 0));
    QVERIFY(QTest::qWaitFor([this] { return m_station.textOf(QStringLiteral("weatherTitle")) == "Weather Today at Pune"; }, 8000));

    // The station's own position.
    QVERIFY(click(QStringLiteral("stationLocationButton")));
    // Compared without waiting: the message must be there as soon as the button is clicked, before
    // a position is known.
    QCOMPARE(m_station.textOf(QStringLiteral("stationLocationText")), QStringLiteral("Looking for the station's position..."));
    // The source most recently made by the factory is taken as the one now waiting for a position.
    auto *source = qobject_cast<FakePositionSource *>(m_positions.created().last().data());
    QVERIFY(source);
    // The page shows six decimals, so 18.5204 becomes 18.520400° N; the altitude of 560 does not
    // appear in that text.
    source->deliver(QGeoCoordinate(18.5204, 73.8567, 560));
    QVERIFY(QTest::qWaitFor([this] { return m_station.textOf(QStringLiteral("stationLocationText")) == "18.520400° N, 73.856700° E"; }, 3000));
    QVERIFY(click(QStringLiteral("useStationLocationButton")));
    shot(QStringLiteral("dashboard"));
}

// The vehicle must already be listening on the port. Returns false at the first step that fails,
// and true once the station's heartbeat has arrived, the vehicle has identified itself and a
// settling time has passed.
bool ShellE2E::connectOverUdp(int port)
{
    if (!m_station.openFromDrawer(QStringLiteral("navbarSerialPortTitle"), QStringLiteral("myserilPort")))
        return false;
    QQuickItem *transport = item(QStringLiteral("transportBox"));
    if (!transport)
        return false;
    QQuickWindow *window = m_station.mainWindow();
    transport->forceActiveFocus();
    // Three steps up reach the first entry from any of the first four, whatever was selected
    // before; two steps down then select the third, which brings up the UDP port field.
    for (Qt::Key key : {Qt::Key_Up, Qt::Key_Up, Qt::Key_Up, Qt::Key_Down, Qt::Key_Down})
        QTest::keyClick(window, key);
    QQuickItem *portField = waitFor(QStringLiteral("udpPortField"));
    if (!portField || !m_station.typeInto(portField, QString::number(port)))
        return false;
    if (!click(QStringLiteral("connectButton")))
        return false;
    if (m_vehicle.vehicle()->waitForMessage(MAVLINK_MSG_ID_HEARTBEAT, 10000) < 0)
        return false;
    m_vehicle.sendCopterIdentity();
    QTest::qWait(1500);
    return true;
}

void ShellE2E::unitsShowInTheFlyAndPlanViews()
{
    const int port = m_vehicle.startDisarmedCopterOverUdp();
    QVERIFY(port > 0);
    QVERIFY2(connectOverUdp(port), "the connection page did not connect");
    QVERIFY(m_station.openFromDrawer(QStringLiteral("navbarFLyViewTitle"), QStringLiteral("newFlyView")));
    m_vehicle.sendTelemetryRound(18.5204, 73.8567, 50, 12.4, 80, 0);
    QVERIFY(QTest::qWaitFor([this] { return m_station.textOf(QStringLiteral("altitudeValue")) == "50.0 m"; }, 5000));
    QVERIFY(m_station.openFromDrawer(QStringLiteral("navbarPlanViewTitle"), QStringLiteral("waypointsPage")));
    QQuickItem *altitude = waitFor(QStringLiteral("defaultAltitudeField"));
    QVERIFY(altitude);
    QVERIFY(m_station.typeInto(altitude, QStringLiteral("60")));
    // Return commits the 60, still in metres here; the plan view is compared with it again after
    // the change to feet.
    QTest::keyClick(altitude->window(), Qt::Key_Return);

    // The settings page: feet and knots, a time-out of 20 s, speech on.
    QVERIFY(m_station.openFromDrawer(QStringLiteral("navbarGenSettingsTitle"), QStringLiteral("generalSettings")));
    // Both picks count from the current units: one entry down gives feet, four entries down give
    // knots.
    QVERIFY(pick(QStringLiteral("distanceUnitBox"), 1));
    QVERIFY(pick(QStringLiteral("speedUnitBox"), 4));
    QVERIFY(QTest::qWaitFor([this] { return m_station.textOf(QStringLiteral("generalSettingsMessage")).startsWith("Units: fts"); }, 3000));
    // 200 is above the limit of 180, so it must be refused with the range named; the 20 typed next
    // lies within it.
    QVERIFY(m_station.typeInto(waitFor(QStringLiteral("telemetryTimeoutField")), QStringLiteral("200")));
    QVERIFY(click(QStringLiteral("applyTimeoutButton")));
    QCOMPARE(m_station.textOf(QStringLiteral("generalSettingsMessage")),
             QStringLiteral("The time-out must be between 1 and 180 seconds."));
    shot(QStringLiteral("settings_refused_timeout"));
    QVERIFY(m_station.typeInto(waitFor(QStringLiteral("telemetryTimeoutField")), QStringLiteral("20")));
    QVERIFY(click(QStringLiteral("applyTimeoutButton")));
    QCOMPARE(m_station.textOf(QStringLiteral("generalSettingsMessage")),
             QStringLiteral("The link is marked lost after 20 s without a heartbeat."));
    QVERIFY(click(QStringLiteral("speechSwitch")));
    QVERIFY(item(QStringLiteral("speechSwitch"))->property("checked").toBool());
    shot(QStringLiteral("settings"));

    // Without a restart: the fly view in feet, the plan view's default in feet.
    QVERIFY(m_station.openFromDrawer(QStringLiteral("navbarFLyViewTitle"), QStringLiteral("newFlyView")));
    // The same values as in the first round, so a changed altitude text can only be due to the
    // unit.
    m_vehicle.sendTelemetryRound(18.5204, 73.8567, 50, 12.4, 80, 0);
    QVERIFY(QTest::qWaitFor([this] { return m_station.textOf(QStringLiteral("altitudeValue")) == "164.1 fts"; }, 5000));
    shot(QStringLiteral("flyview_feet"));
    QVERIFY(m_station.openFromDrawer(QStringLiteral("navbarPlanViewTitle"), QStringLiteral("waypointsPage")));
    // The 60 m entered earlier, in feet: 60 × 3.28084 = 196.8504, shown with two decimals.
    QCOMPARE(m_station.textOf(QStringLiteral("defaultAltitudeField")), QStringLiteral("196.85"));
    QCOMPARE(m_station.textOf(QStringLiteral("defaultSpeedField")).toDouble() > 0, true);
    shot(QStringLiteral("planview_feet"));
}

void ShellE2E::cameraChoiceFillsTheSurveyRows()
{
    QVERIFY(click(QStringLiteral("toolSurvey")));
    QVERIFY(waitFor(QStringLiteral("surveyCameraChoice")));
    // The sensor width before the choice; the 23.50 checked below must therefore come from the
    // chosen camera.
    QCOMPARE(m_station.textOf(QStringLiteral("surveyParam_sensorWidth")), QStringLiteral("13.2"));
    // The first catalogue camera, below "Custom Camera".
    QVERIFY(pick(QStringLiteral("surveyCameraChoice"), 1));
    QCOMPARE(m_station.textOf(QStringLiteral("surveyParam_sensorWidth")), QStringLiteral("23.50"));
    QCOMPARE(m_station.textOf(QStringLiteral("surveyParam_focalLength")), QStringLiteral("16.0"));
    QCOMPARE(item(QStringLiteral("surveyCameraChoice"))->property("currentText").toString(), QStringLiteral("Sony A6000"));
    shot(QStringLiteral("survey_camera"));
}

void ShellE2E::cleanupTestCase()
{
    QCOMPARE(NetworkTripwire::hits(), QStringList());
    m_vehicle.stop();
    // Stopped here, while the services, vehicle and position factory still exist. Members are
    // destroyed in reverse order of declaration, so m_station, declared first, would otherwise go
    // last.
    m_station.stop();
}

int main(int argc, char *argv[])
{
    // The display has to be ready before QApplication is constructed, because its constructor
    // connects to it. That is why this test has its own main() and not QTEST_MAIN.
    InProcessStation::prepareDisplay(&g_noDisplay);
    QApplication app(argc, argv);
    ShellE2E test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_shell_e2e.moc"
