// The tools pages in a whole station run inside this process (the program's own start-up, the
// same registrations and root documents) on an X server of its own, so that the station's
// serial port provider can be swapped and an SDL virtual joystick seen. Through the pages' own
// controls: a log downloaded from the fake vehicle over UDP, a virtual joystick calibrated and
// enabled, a local ".apj" flashed to the fake bootloader on a pty, the maker's firmware downloaded
// from a loopback firmware service, its signature sent to the vehicle and flashed, the recorded
// flights of a plan listed, analysed and exported, and a station log opened in a log window. A
// screenshot of each page is kept under testoutput/tools.

#include "app/mainwindowglobalcontext.h"
#include "app/stationstartup.h"
#include "cloud/serverconfiguration.h"
#include "fakebootloader.h"
#include "inprocessstation.h"
#include "firmware/firmbootloaderhlpr.h"
#include "localhttpserver.h"
#include "lockedserialportprovider.h"
#include "testfiles.h"
#include "logs/logdownloadcontroller.h"
#include "logs/onboardlogentry.h"
#include "mission/selectplanbackend.h"
#include "joystick/joystick.h"
#include "joystick/joystickconfigcontroller.h"
#include "telemetryscript.h"
#include "virtualjoysticks.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

#include <cmath>

namespace {

QByteArray g_noDisplay;

} // namespace

class ToolsE2E : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void downloadsALog();
    void calibratesAJoystick();
    void flashesALocalApj();
    void vehicleTilesAskForTheBoard();
    void makerFirmwareVerifiedAndFlashed();
    void flightLogsAnalysedAndExported();
    void stationLogInALogWindow();

private:
    // Moves one axis of the virtual joystick and waits until the wizard reaches `step`.
    bool moveTo(JoystickConfigController *wizard, int axis, int value, int step);

    QQuickWindow *mainWindow() const;
    // The item of that object name anywhere in the main window (popups included); null if none.
    QQuickItem *item(const QString &name) const;
    QQuickItem *visibleItem(const QString &name) const;
    QQuickItem *waitForItem(const QString &name, int timeoutMs = 5000) const;
    // A left click in the middle of a visible, enabled item.
    bool click(QQuickItem *target);
    bool openFromDrawer(const QString &textId, const QString &pageName);
    void shot(const QString &name);
    // The top item shown by the page's own stack view.
    QQuickItem *stackTop(const QString &stackName) const;

    InProcessStation m_station;
    // The station's engine, owned by m_station.
    QQmlApplicationEngine *m_engine = nullptr;
    TelemetryScript m_vehicle;
    VirtualJoysticks m_devices;
    // The station's serial ports: a fake bootloader's pty once the board is "plugged in".
    LockedSerialPortProvider m_ports;
    int m_stick = -1;
    QString m_outputDir;
    // The maker's firmware service.
    CloudFake m_cloud;
};

QQuickWindow *ToolsE2E::mainWindow() const { return m_station.mainWindow(); }
QQuickItem *ToolsE2E::item(const QString &name) const { return m_station.item(name); }
QQuickItem *ToolsE2E::visibleItem(const QString &name) const { return m_station.visibleItem(name); }
QQuickItem *ToolsE2E::waitForItem(const QString &name, int timeoutMs) const { return m_station.waitForItem(name, timeoutMs); }
bool ToolsE2E::click(QQuickItem *target) { return m_station.click(target); }
bool ToolsE2E::openFromDrawer(const QString &textId, const QString &pageName)
{
    return m_station.openFromDrawer(textId, pageName);
}
void ToolsE2E::shot(const QString &name) { m_station.shot(m_outputDir, name); }

QQuickItem *ToolsE2E::stackTop(const QString &stackName) const
{
    QQuickItem *stack = visibleItem(stackName);
    return stack ? stack->property("currentItem").value<QQuickItem *>() : nullptr;
}

void ToolsE2E::initTestCase()
{
    if (!g_noDisplay.isEmpty())
        QSKIP(g_noDisplay.constData());
    m_outputDir = QStringLiteral(TESTOUTPUT_DIR "/tools");
    QVERIFY(QDir().mkpath(m_outputDir));
    NetworkTripwire::install();
    QVERIFY(m_cloud.listen());
    // The maker's firmware service and the cloud at the loopback fake, before the configuration is
    // first built.
    CloudFake::pointStationAt(m_cloud.port(), 0,
                              {{QStringLiteral("manufacturerScheme"), QStringLiteral("http://")},
                               {QStringLiteral("manufacturerHost"), QStringLiteral("127.0.0.1")},
                               {QStringLiteral("manufacturerPort"), m_cloud.port()},
                               {QStringLiteral("firmwareIdentifier"), QStringLiteral("VT-0042")}});

    // The firmware list is fetched from a loopback port nothing listens on: the resource copy is used
    // and no request leaves the machine.
    {
        QSettings s(QStringLiteral("zorv"), QCoreApplication::applicationName());
        s.setValue("FirmwareServers/ardupilotScheme", "http");
        s.setValue("FirmwareServers/ardupilotHost", "127.0.0.1");
        s.setValue("FirmwareServers/ardupilotPort", LocalHttpServer::closedPort());
        s.setValue("FirmwareServers/px4Scheme", "http");
        s.setValue("FirmwareServers/px4Host", "127.0.0.1");
        s.setValue("FirmwareServers/px4Port", LocalHttpServer::closedPort());
        // The maps draw without tiles from the network.
        s.setValue("FlyView/mapPlugin", "itemsoverlay");
        s.setValue("FlyView/mapPluginParameters", QString());
    }
    FirmBootloaderHlpr::setTimeoutScale(0.1);
    QVERIFY2(m_station.start(), qPrintable(m_station.why()));
    m_engine = m_station.engine();

    // Connected over UDP through the connection page, as an operator does.
    const int port = m_vehicle.startDisarmedCopterOverUdp();
    QVERIFY2(port > 0, "the fake vehicle could not start over UDP");
    QVERIFY2(openFromDrawer(QStringLiteral("navbarSerialPortTitle"), QStringLiteral("myserilPort")),
             "the connection page did not open");
    QQuickItem *transport = item(QStringLiteral("transportBox"));
    QVERIFY(transport);
    transport->forceActiveFocus();
    QTest::keyClick(mainWindow(), Qt::Key_Up);
    QTest::keyClick(mainWindow(), Qt::Key_Up);
    QTest::keyClick(mainWindow(), Qt::Key_Up);
    QTest::keyClick(mainWindow(), Qt::Key_Down);
    QTest::keyClick(mainWindow(), Qt::Key_Down);
    QQuickItem *portField = waitForItem(QStringLiteral("udpPortField"));
    QVERIFY2(portField, "the UDP port field is not shown");
    // The keyboard walks there (Tab) as an operator's does.
    QTest::keyClick(mainWindow(), Qt::Key_Tab);
    QVERIFY2(portField->hasActiveFocus(), "Tab does not lead to the UDP port field");
    QTest::keyClick(mainWindow(), Qt::Key_A, Qt::ControlModifier);
    for (const QChar digit : QString::number(port))
        QTest::keyClick(mainWindow(), digit.toLatin1());
    shot(QStringLiteral("connection"));
    QTest::keyClick(mainWindow(), Qt::Key_Tab);
    QVERIFY2(item(QStringLiteral("connectButton"))->hasActiveFocus(), "Tab does not lead to the connect button");
    QTest::keyClick(mainWindow(), Qt::Key_Space);
    QVERIFY2(m_vehicle.vehicle()->waitForMessage(MAVLINK_MSG_ID_HEARTBEAT, 10000) >= 0, "no heartbeat from the station");
    m_vehicle.sendCopterIdentity();
    QTest::qWait(1500); // the parameter download settles
}

void ToolsE2E::cleanupTestCase()
{
    // Nothing of the run left the machine.
    QCOMPARE(NetworkTripwire::hits(), QStringList());
    m_vehicle.stop();
    m_devices.detachAll();
    m_station.stop();
    m_engine = nullptr;
}

// Two logs on the vehicle over a paced line: the first chosen and downloading when the operator
// chooses the second (three runs, the last one short) and presses OK again. The first is
// cancelled and its file removed; the second lands in ~/Downloads with its bytes, and the page
// names the folder. Then the first again from a vehicle that goes quiet: "Error" and the reason.
void ToolsE2E::downloadsALog()
{
    const int sizes[] = {400000, 2 * 46080 + 1234};
    m_vehicle.setOnboardLogSizes({sizes[0], sizes[1]});
    m_vehicle.vehicle()->setLogLinePace(115200);
    QVERIFY2(openFromDrawer(QStringLiteral("logdwnld"), QStringLiteral("logListBinFile")),
             "the log page did not open from the drawer");
    QVERIFY(click(item(QStringLiteral("logRefreshButton"))));
    QQuickItem *row = waitForItem(QStringLiteral("logRow_1"), 10000);
    if (!row)
        shot(QStringLiteral("logdownload_failed"));
    QVERIFY2(row, "the listing shows no second row");
    OnboardLogEntry *first = LogDownloadController::getInstance()->model()->get(0);
    OnboardLogEntry *entry = LogDownloadController::getInstance()->model()->get(1);
    QVERIFY(first && entry);
    QTRY_COMPARE_WITH_TIMEOUT(entry->property("status").toString(), QStringLiteral("Available"), 5000);
    QVERIFY(click(item(QStringLiteral("logRow_0"))));
    QVERIFY(first->property("selected").toBool());
    shot(QStringLiteral("logdownload_listed"));
    QVERIFY(click(item(QStringLiteral("logOkButton"))));
    QTRY_VERIFY_WITH_TIMEOUT(first->property("status").toString().contains(QStringLiteral("kB (")), 10000);
    const QString folder = QDir::homePath() + QStringLiteral("/Downloads");
    QVERIFY(QFileInfo::exists(folder + QStringLiteral("/0_log.bin")));
    shot(QStringLiteral("logdownload_running"));

    QVERIFY(click(row));
    QVERIFY(entry->property("selected").toBool());
    QVERIFY(click(item(QStringLiteral("logOkButton"))));
    QCOMPARE(first->property("status").toString(), QStringLiteral("Canceled"));
    QVERIFY2(!QFileInfo::exists(folder + QStringLiteral("/0_log.bin")), "the cancelled log's file stays");
    QTRY_COMPARE_WITH_TIMEOUT(entry->property("status").toString(), QStringLiteral("Downloaded"), 30000);

    QVERIFY2(m_vehicle.fileMatchesOnboardLog(folder + QStringLiteral("/1_log.bin"), 1),
             "the downloaded file differs from the vehicle's log");
    QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{QStringLiteral("1_log.bin")});
    QCOMPARE(first->property("status").toString(), QStringLiteral("Canceled"));
    QQuickItem *message = item(QStringLiteral("logMessage"));
    QVERIFY(message);
    QTRY_COMPARE(message->property("text").toString(), QStringLiteral("File is saved: ") + folder);
    shot(QStringLiteral("logdownload"));

    // The vehicle goes quiet during the next download: the row reads "Error", the page says why,
    // and no partial file stays.
    m_vehicle.vehicle()->setLogDataLimit(200);
    QVERIFY(click(item(QStringLiteral("logRow_0"))));
    QVERIFY(click(item(QStringLiteral("logOkButton"))));
    QTRY_COMPARE_WITH_TIMEOUT(first->property("status").toString(), QStringLiteral("Error"), 10000);
    QTRY_VERIFY(message->property("text").toString().contains(QStringLiteral("stopped sending")));
    QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{QStringLiteral("1_log.bin")});
    shot(QStringLiteral("logdownload_quiet"));
    m_vehicle.vehicle()->setLogDataLimit(-1);
    m_vehicle.vehicle()->setLogLinePace(0);
}

bool ToolsE2E::moveTo(JoystickConfigController *wizard, int axis, int value, int step)
{
    if (!m_devices.setAxis(m_stick, axis, value))
        return false;
    return QTest::qWaitFor([wizard, step] { return wizard->currentStep() == step; }, 4000);
}

// A fresh four-axis virtual joystick found by the page, calibrated through Start, Next and the
// stick moves the wizard asks for, then enabled: its sticks reach the vehicle as RC override.
void ToolsE2E::calibratesAJoystick()
{
    m_stick = m_devices.attach("Field Stick", 4, 4, 1);
    QVERIFY2(m_stick >= 0, SDL_GetError());
    QVERIFY2(openFromDrawer(QStringLiteral("joystickSettings"), QStringLiteral("herelinkSettings")),
             "the joystick page did not open from the drawer");
    auto *wizard = qobject_cast<JoystickConfigController *>(
        m_engine->rootContext()->contextProperty(QStringLiteral("joystickController")).value<QObject *>());
    QVERIFY2(wizard, "the start-up window shares no calibration wizard");
    QQuickItem *device = item(QStringLiteral("joystickDeviceBox"));
    QVERIFY(device);
    // The manager looks for new devices once a second.
    QTRY_COMPARE_WITH_TIMEOUT(device->property("displayText").toString(), QStringLiteral("Field Stick"), 5000);
    QQuickItem *enable = item(QStringLiteral("joystickEnableSwitch"));
    QVERIFY(enable);
    QVERIFY2(!enable->isEnabled(), "an uncalibrated joystick can be enabled");
    QQuickItem *status = item(QStringLiteral("joystickStatusText"));
    QQuickItem *next = item(QStringLiteral("joystickNextButton"));
    QVERIFY(status && next);
    QCOMPARE(next->property("text").toString(), QStringLiteral("Start"));

    QVERIFY(click(next));
    QVERIFY2(wizard->calibrating(), "Start did not begin the calibration");
    QCOMPARE(next->property("text").toString(), QStringLiteral("Next"));
    QCOMPARE(status->property("text").toString(),
             QStringLiteral("Allow all sticks to center as shown in diagram.\nClick Next to continue"));
    m_devices.setAxis(m_stick, 0, 40);
    QTest::qWait(200);
    QVERIFY(click(next));
    QCOMPARE(wizard->currentStep(), 1);
    QVERIFY2(!next->isEnabled(), "Next offered while the wizard waits for a stick");
    shot(QStringLiteral("joystick_wizard"));

    // Mode 2: throttle and yaw on the left stick, roll and pitch on the right.
    QVERIFY2(moveTo(wizard, 1, -32768, 2), "throttle up not detected");
    QVERIFY2(moveTo(wizard, 1, 32767, 3), "throttle down not detected");
    m_devices.setAxis(m_stick, 1, 0);
    QVERIFY2(moveTo(wizard, 0, 32767, 4), "yaw right not detected");
    QVERIFY2(moveTo(wizard, 0, -32768, 5), "yaw left not detected");
    m_devices.setAxis(m_stick, 0, 40);
    QVERIFY2(moveTo(wizard, 2, 32767, 6), "roll right not detected");
    QVERIFY2(moveTo(wizard, 2, -32768, 7), "roll left not detected");
    m_devices.setAxis(m_stick, 2, 0);
    QVERIFY2(moveTo(wizard, 3, -32768, 8), "pitch up not detected");
    QVERIFY2(moveTo(wizard, 3, 32767, 9), "pitch down not detected");
    QVERIFY2(moveTo(wizard, 3, 0, 10), "pitch centre not detected");
    QTRY_VERIFY(next->isEnabled());
    QCOMPARE(status->property("text").toString(),
             QStringLiteral("All settings have been captured.\nClick Next to enable the joystick."));
    QVERIFY(click(next));

    Joystick *joystick = qobject_cast<Joystick *>(
        m_engine->rootContext()->contextProperty(QStringLiteral("joystickManager")).value<QObject *>()
            ->property("activeJoystick").value<QObject *>());
    QVERIFY(joystick);
    QVERIFY(!wizard->calibrating());
    QVERIFY(joystick->calibrated());
    QTRY_VERIFY(enable->isEnabled());
    QVERIFY2(enable->property("checked").toBool(), "the calibrated joystick is not shown enabled");
    QCOMPARE(status->property("text").toString(), QStringLiteral("The joystick is calibrated."));

    const int from = m_vehicle.vehicle()->frameCount();
    m_devices.setAxis(m_stick, 0, 16384);  // yaw: left stick x
    m_devices.setAxis(m_stick, 1, 0);      // throttle: left stick y, reversed
    m_devices.setAxis(m_stick, 2, 32767);  // roll: right stick x
    m_devices.setAxis(m_stick, 3, -32768); // pitch: right stick y, reversed
    const auto sticks = [](const FakeVehicle::Frame &f) {
        if (f.msgid != MAVLINK_MSG_ID_RC_CHANNELS_OVERRIDE)
            return false;
        const auto rc = f.decode<mavlink_rc_channels_override_t>();
        return rc.chan1_raw == 1999 && rc.chan2_raw == 2000 && rc.chan3_raw == 1500 && rc.chan4_raw == 1750;
    };
    QVERIFY2(m_vehicle.vehicle()->waitForFrame(sticks, 5000, from) >= 0, "the sticks do not reach the vehicle");
    shot(QStringLiteral("joystick"));
    // Off again, so nothing flies the fake vehicle after the run.
    QVERIFY(click(enable));
    QTRY_VERIFY(!joystick->joystickEnabled());
}

// A firmware file typed into the manual page, the board plugged in when the dialog asks for it,
// Flash: the bootloader on the pty holds the image (padded to four bytes) and the log says so.
void ToolsE2E::flashesALocalApj()
{
    QByteArray image(1001, '\0');
    for (int i = 0; i < image.size(); ++i)
        image[i] = char((i * 17 + 5) & 0xFF);
    const QJsonObject apj{{"board_id", 9}, {"image_size", image.size()},
                          {"image", QString::fromLatin1(qCompress(image).mid(4).toBase64())}};
    const QString path = QDir::current().absoluteFilePath(QStringLiteral("copter fw.apj"));
    QVERIFY(writeFileBytes(path, QJsonDocument(apj).toJson()));
    FakeBootloader bootloader;
    QVERIFY2(bootloader.start(), qPrintable(bootloader.errorString()));

    QVERIFY2(openFromDrawer(QStringLiteral("navDrawerFirmwareUpgradeText"), QStringLiteral("firmwareManual")),
             "the firmware page did not open from the drawer");
    // Upgrade without a file says why and opens nothing.
    QVERIFY(click(item(QStringLiteral("firmwareUpgradeButton"))));
    QCOMPARE(item(QStringLiteral("firmwareManualMessage"))->property("text").toString(),
             QStringLiteral("Choose a firmware file (*.apj) first."));
    QVERIFY(!item(QStringLiteral("firmwareUpgradeDialog")) || !item(QStringLiteral("firmwareUpgradeDialog"))->isVisible());

    // A broken file is refused when it is chosen, with the reason, and opens nothing.
    const QString broken = QDir::current().absoluteFilePath(QStringLiteral("broken fw.apj"));
    QVERIFY(writeFileBytes(broken, QJsonDocument(apj).toJson().left(40)));
    QVERIFY(click(item(QStringLiteral("firmwareFileField"))));
    for (const QChar c : broken)
        QTest::keyClick(mainWindow(), c.toLatin1());
    QVERIFY(click(item(QStringLiteral("firmwareUpgradeButton"))));
    QCOMPARE(item(QStringLiteral("firmwareManualMessage"))->property("text").toString(),
             QStringLiteral("broken fw.apj is no firmware this station can flash: Supplied file is not a valid JSON document"));
    QVERIFY(!item(QStringLiteral("firmwareUpgradeDialog")) || !item(QStringLiteral("firmwareUpgradeDialog"))->isVisible());
    shot(QStringLiteral("firmware_refused"));

    QVERIFY(click(item(QStringLiteral("firmwareFileField"))));
    QTest::keyClick(mainWindow(), Qt::Key_A, Qt::ControlModifier);
    for (const QChar c : path)
        QTest::keyClick(mainWindow(), c.toLatin1());
    QCOMPARE(item(QStringLiteral("firmwareFileField"))->property("text").toString(), path);
    QVERIFY(click(item(QStringLiteral("firmwareUpgradeButton"))));
    QQuickItem *state = waitForItem(QStringLiteral("firmwareState"));
    QVERIFY2(state, "the upgrade dialog did not open");
    QTRY_VERIFY_WITH_TIMEOUT(state->property("text").toString().startsWith(QStringLiteral("Plug in")), 5000);
    QQuickItem *flash = item(QStringLiteral("firmwareFlashButton"));
    QVERIFY(flash);
    QVERIFY2(!flash->isEnabled(), "Flash offered before a bootloader answered");

    m_ports.setPorts({LockedSerialPortProvider::usbBoard(bootloader.portPath(), 9900, 50)});
    QTRY_VERIFY_WITH_TIMEOUT(flash->isEnabled(), 15000);
    QVERIFY(state->property("text").toString().startsWith(QStringLiteral("Bootloader found")));
    QVERIFY(click(flash));
    QTRY_COMPARE_WITH_TIMEOUT(state->property("text").toString(), QStringLiteral("Upgrade complete."), 20000);
    QCOMPARE(bootloader.flash(), image + QByteArray(3, char(0xFF)));
    QVERIFY(item(QStringLiteral("firmwareStatusLog"))->property("text").toString().contains(QStringLiteral("Upgrade complete")));
    shot(QStringLiteral("firmware"));
    m_ports.setPorts({});
    QVERIFY(click(item(QStringLiteral("firmwareCancelButton"))));
    QTRY_VERIFY(!state->isVisible());
}

// From the manual page to the vehicle tiles; a tile opens the upgrade dialog, which waits for a
// board, and Cancel closes it again.
void ToolsE2E::vehicleTilesAskForTheBoard()
{
    QVERIFY(click(waitForItem(QStringLiteral("firmwareAutomaticLink"))));
    QQuickItem *quad = waitForItem(QStringLiteral("firmwareTile_Quad"));
    QVERIFY2(quad, "the vehicle tiles did not open");
    shot(QStringLiteral("firmware_tiles"));
    QVERIFY(click(quad));
    // Each firmware page has its own dialog; the one shown is the tiles' one.
    QQuickItem *state = nullptr;
    QVERIFY2(QTest::qWaitFor([&] { return (state = visibleItem(QStringLiteral("firmwareState"))) != nullptr; }, 5000),
             "no upgrade dialog opened");
    QTRY_VERIFY_WITH_TIMEOUT(state->property("text").toString().startsWith(QStringLiteral("Plug in")), 5000);
    QQuickItem *cancel = visibleItem(QStringLiteral("firmwareCancelButton"));
    QVERIFY(cancel);
    QVERIFY(click(cancel));
    QTRY_VERIFY(!state->isVisible());
}

// From the vehicle tiles' dialog: Download asks the maker's service for this installation's
// firmware and saves it, Verify Signature hands its digest (of the file without the signature
// line) and signature to the vehicle, and Flash writes it to the board.
void ToolsE2E::makerFirmwareVerifiedAndFlashed()
{
    QByteArray image(777, '\0');
    for (int i = 0; i < image.size(); ++i)
        image[i] = char((i * 29 + 3) & 0xFF);
    QByteArray signature(256, '\0');
    for (int i = 0; i < signature.size(); ++i)
        signature[i] = char(255 - i);
    const QByteArray signatureLine = "    \"firmware_signature\": \"" + signature.toBase64() + "\",\n";
    const QByteArray rest = "    \"board_id\": 9,\n    \"image_size\": " + QByteArray::number(image.size())
                            + ",\n    \"image\": \"" + qCompress(image).mid(4).toBase64() + "\"\n}\n";
    const QByteArray apj = "{\n" + signatureLine + rest;
    const QString filePath = QStringLiteral("/files/copter/arducopter-4.5.7.apj");
    const QJsonObject active{{"url", m_cloud.url(filePath).toString()}, {"version", "4.5.7"},
                             {"build", "Copter-4.5.7"}, {"code_checksum", "c0de"}, {"data_checksum", "da7a"},
                             {"sha256_signature",
                              QString::fromLatin1(QCryptographicHash::hash(apj, QCryptographicHash::Sha256).toHex())}};
    m_cloud.route("GET", QStringLiteral("/Talvora/NPNT/Manufacturer/firmwares/firmware/v2/VT-0042"),
                  HttpReply::json(200, QJsonDocument(QJsonObject{{"activeFirmware", active}}).toJson()));
    m_cloud.route("GET", filePath, HttpReply::typed(200, apj, "application/octet-stream"));
    ServerConfiguration::getInstance()->setLoginToken(QStringLiteral("tok-e2e"));
    FakeBootloader bootloader;
    QVERIFY2(bootloader.start(), qPrintable(bootloader.errorString()));

    QQuickItem *quad = waitForItem(QStringLiteral("firmwareTile_Quad"));
    QVERIFY2(quad, "the vehicle tiles are not shown");
    QVERIFY(click(quad));
    QQuickItem *state = nullptr;
    QVERIFY2(QTest::qWaitFor([&] { return (state = visibleItem(QStringLiteral("firmwareState"))) != nullptr; }, 5000),
             "no upgrade dialog opened");
    QQuickItem *page = visibleItem(QStringLiteral("firmwareAutomatic"));
    QVERIFY(page);
    QObject *dialog = page->property("upgradeDialog").value<QObject *>();
    QVERIFY(dialog);
    QVERIFY(click(visibleItem(QStringLiteral("makerDownloadButton"))));
    QTRY_VERIFY_WITH_TIMEOUT(dialog->property("makerFirmwareReady").toBool(), 10000);
    QCOMPARE(readFileBytes(QStringLiteral("arducopter.apj")), apj);
    QCOMPARE(m_cloud.requestsTo(QStringLiteral("/Talvora/NPNT/Manufacturer/")).value(0).header("Authorization"),
             QByteArray("Bearer tok-e2e"));
    QQuickItem *log = visibleItem(QStringLiteral("firmwareStatusLog"));
    QVERIFY(log);
    const QString logText = log->property("text").toString();
    for (const QString &line : {QStringLiteral("Downloading firmware info from server."),
                                QStringLiteral("Downloading firmware file."), QStringLiteral("Firmware information received."),
                                QStringLiteral("Firmware parsing completede.")})
        QVERIFY2(logText.contains(line), qPrintable(line));

    const auto isKey = [](const FakeVehicle::Frame &f) { return f.msgid == MAVLINK_MSG_ID_NPNT_KEY_TRANSFER; };
    const int from = m_vehicle.vehicle()->frameCount();
    QVERIFY(click(visibleItem(QStringLiteral("verifySignatureButton"))));
    QVERIFY2(m_vehicle.vehicle()->waitForFrames(isKey, 3, 5000, from), "digest and signature do not reach the vehicle");
    QList<FakeVehicle::Frame> keys;
    const QList<FakeVehicle::Frame> frames = m_vehicle.vehicle()->frames();
    for (int i = from; i < frames.size(); ++i) {
        if (isKey(frames.at(i)))
            keys.append(frames.at(i));
    }
    QCOMPARE(keys.size(), 3);
    const auto hash = keys.at(0).decode<mavlink_npnt_key_transfer_t>();
    QCOMPARE(int(hash.type), 4);
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(hash.data), 32),
             QCryptographicHash::hash("{\n" + rest, QCryptographicHash::Sha256));
    for (int half = 0; half < 2; ++half) {
        const auto key = keys.at(1 + half).decode<mavlink_npnt_key_transfer_t>();
        QCOMPARE(int(key.type), 3);
        QCOMPARE(int(key.index), half);
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(key.data), 128), signature.mid(128 * half, 128));
    }
    shot(QStringLiteral("firmware_maker"));

    QQuickItem *flash = visibleItem(QStringLiteral("firmwareFlashButton"));
    QVERIFY(flash);
    m_ports.setPorts({LockedSerialPortProvider::usbBoard(bootloader.portPath(), 9900, 50)});
    QTRY_VERIFY_WITH_TIMEOUT(flash->isEnabled(), 15000);
    QVERIFY(click(flash));
    QTRY_COMPARE_WITH_TIMEOUT(state->property("text").toString(),
                              QStringLiteral("Upgrade complete. Firmware version 4.5.7."), 20000);
    QCOMPARE(bootloader.flash(), image + QByteArray(3, char(0xFF)));
    shot(QStringLiteral("firmware_maker_flashed"));
    m_ports.setPorts({});
    QVERIFY(click(visibleItem(QStringLiteral("firmwareCancelButton"))));
    QTRY_VERIFY(!state->isVisible());
}

// A plan with two finished flights: the list counts them, the older one is analysed (summary,
// charts, events), its details shown, and its two files exported with the saved message.
void ToolsE2E::flightLogsAnalysedAndExported()
{
    const QString plan = QStringLiteral("VantrelWorkspace/Fields/North strip");
    const QString folder = plan + QStringLiteral("/Flight_Log/");
    QByteArray tele = "alt,bat,dir,lat,lon,mod,pit,rol,sat,vel,yaw,coveredDist,timestamp\n";
    QByteArray events = "time,type,message\n";
    const qint64 start = 1766822400; // 2025-12-27 08:00 UTC
    for (int i = 0; i < 120; ++i) {
        const double t = i / 119.0;
        tele += QByteArray::number(int(40 * std::sin(t * 3.14159)), 'f', 0) + ',' + QByteArray::number(100 - i / 3) + ",0,"
                + "12.97,77.59,4," + QByteArray::number(int(8 * std::sin(i / 7.0))) + ','
                + QByteArray::number(int(6 * std::cos(i / 9.0))) + ",12," + QByteArray::number(300 + (i % 30) * 10)
                + ',' + QByteArray::number((i * 37) % 360) + ',' + QByteArray::number(i * 4.5, 'f', 2) + ','
                + QByteArray::number(start + i) + '\n';
    }
    tele += "DroneId:,VT-0042\nFlightId:,5f1c90e2\nStartTime:," + QByteArray::number(start) + "\nEndTime:,"
            + QByteArray::number(start + 120) + "\n";
    events += QByteArray::number(start + 2) + ",Mode,AUTO\n" + QByteArray::number(start + 60)
              + ",Battery,Low battery, land soon\n" + QByteArray::number(start + 118) + ",Mode,LAND\n";
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(writeFileBytes(folder + QStringLiteral("teledata_5f1c90e2.csv"), tele));
    QVERIFY(writeFileBytes(folder + QStringLiteral("flightdata_5f1c90e2.csv"), events));
    QFile older(folder + QStringLiteral("teledata_5f1c90e2.csv"));
    QVERIFY(older.open(QIODevice::ReadWrite));
    QVERIFY(older.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
    older.close();
    QVERIFY(writeFileBytes(folder + QStringLiteral("offline_teledata_77b2d410.csv"),
                           "alt,bat,dir,lat,lon,mod,pit,rol,sat,vel,yaw,coveredDist,timestamp\n"
                           "5,99,0,12.97,77.59,4,0,0,12,0,0,0,1766826000\nDroneId:,VT-0042\nFlightId:,77b2d410\n"
                           "StartTime:,1766826000\nEndTime:,1766826030\n"));
    // The plan the operator has open.
    SelectPlanBackend::getInstance()->setPlanName(plan);

    QVERIFY2(openFromDrawer(QStringLiteral("flightLogs"), QStringLiteral("flightLogs")),
             "the flight-log page did not open from the drawer");
    QQuickItem *count = visibleItem(QStringLiteral("flightCountText"));
    QVERIFY(count);
    QCOMPARE(count->property("text").toString(), QStringLiteral("Total Flights: 2"));
    QQuickItem *row = waitForItem(QStringLiteral("flightRow_1"));
    QVERIFY2(row, "the older flight is not listed second");
    QVERIFY(click(row));
    shot(QStringLiteral("flightlogs"));

    QVERIFY(click(visibleItem(QStringLiteral("flightAnalyseButton"))));
    QQuickItem *analysis = nullptr;
    QVERIFY2(QTest::qWaitFor([&] {
        analysis = stackTop(QStringLiteral("flightLogsStack"));
        return analysis && analysis->objectName() == QLatin1String("flightLogsAnalysis");
    }, 5000), "the analysis did not open");
    QTRY_VERIFY_WITH_TIMEOUT(analysis->property("chartsFilled").toBool(), 5000);
    QCOMPARE(visibleItem(QStringLiteral("summaryValue_Duration"))->property("text").toString(),
             QStringLiteral("2 min,0 sec"));
    QQuickItem *eventRow = waitForItem(QStringLiteral("eventRow_1"));
    QVERIFY(eventRow);
    QCOMPARE(analysis->property("events").toList().value(1).toStringList().mid(1),
             (QStringList{QStringLiteral("Battery"), QStringLiteral("Low battery")}));
    QTest::qWait(200);
    shot(QStringLiteral("flightlogs_analysis"));

    QVERIFY(click(visibleItem(QStringLiteral("viewDetailsButton"))));
    QQuickItem *details = nullptr;
    QVERIFY2(QTest::qWaitFor([&] {
        details = stackTop(QStringLiteral("flightLogsStack"));
        return details && details->objectName() == QLatin1String("flightStatusLogs");
    }, 5000), "the details did not open");
    QTRY_VERIFY_WITH_TIMEOUT(details->property("chartsFilled").toBool(), 5000);
    QCOMPARE(details->property("rows").toList().size(), 120);
    QTest::qWait(200);
    shot(QStringLiteral("flightlogs_details"));
    QVERIFY(click(visibleItem(QStringLiteral("statusBackButton"))));
    QVERIFY(click(waitForItem(QStringLiteral("analysisBackButton"))));
    QVERIFY(waitForItem(QStringLiteral("flightExportButton")));

    // The export folder typed into its field, as an operator does.
    const QString target = QDir::current().absoluteFilePath(QStringLiteral("flight exports"));
    QVERIFY(QDir().mkpath(target));
    QVERIFY(click(waitForItem(QStringLiteral("flightRow_1"))));
    QQuickItem *field = visibleItem(QStringLiteral("flightExportFolder"));
    QVERIFY(click(field));
    QTest::keyClick(mainWindow(), Qt::Key_A, Qt::ControlModifier);
    for (const QChar c : target)
        QTest::keyClick(mainWindow(), c.toLatin1());
    QCOMPARE(field->property("text").toString(), target);
    QVERIFY(click(visibleItem(QStringLiteral("flightExportButton"))));
    // Every page's dialogs carry the same names; the one shown is the export's.
    QQuickItem *saved = nullptr;
    QVERIFY2(QTest::qWaitFor([&] { return (saved = visibleItem(QStringLiteral("dialogMessage"))) != nullptr; }, 5000),
             "no message after the export");
    QCOMPARE(saved->property("text").toString(), QStringLiteral("File downloaded successfully."));
    QCOMPARE(readFileBytes(target + QStringLiteral("/teledata_5f1c90e2.csv")), tele);
    QCOMPARE(readFileBytes(target + QStringLiteral("/flightdata_5f1c90e2.csv")), events);
    QCOMPARE(QDir(target).entryList(QDir::Files).size(), 2);
    shot(QStringLiteral("flightlogs_exported"));
    QVERIFY(click(visibleItem(QStringLiteral("okButton"))));
    QTRY_VERIFY(!saved->isVisible());
}

// The logs page lists the station's logs; LogFile shows the one picked in a "Log window".
void ToolsE2E::stationLogInALogWindow()
{
    const QByteArray npnt = "{\n    \"FlightId\": \"5f1c90e2\",\n    \"Signed\": true\n}\n";
    QVERIFY(writeFileBytes(QStringLiteral("logfile.json"), npnt));
    QVERIFY2(openFromDrawer(QStringLiteral("navDrawerRPALogText"), QStringLiteral("logUI")),
             "the logs page did not open from the drawer");
    QQuickItem *logs = visibleItem(QStringLiteral("logUI"));
    QVERIFY(logs);
    // Start-up has made the application log; the NPNT log is the one written above.
    QCOMPARE(logs->property("files").toStringList(),
             (QStringList{QStringLiteral("logfile.json"), QStringLiteral("VantrelLogs.txt")}));
    QVERIFY(click(waitForItem(QStringLiteral("logFileRow_0"))));
    shot(QStringLiteral("rpalogs"));
    QVERIFY(click(visibleItem(QStringLiteral("logFileButton"))));
    QQuickWindow *window = nullptr;
    QVERIFY2(QTest::qWaitFor([&] {
        window = qobject_cast<QQuickWindow *>(logs->property("logWindow").value<QObject *>());
        return window && window->isExposed();
    }, 5000), "no log window is shown");
    QCOMPARE(window->title(), QStringLiteral("Log window"));
    QQuickItem *text = InProcessStation::findItem(window->contentItem(), QStringLiteral("logWindowText"));
    QVERIFY(text);
    QCOMPARE(text->property("text").toString(), QString::fromUtf8(npnt));
    QTest::qWait(200);
    window->grabWindow().save(m_outputDir + QStringLiteral("/logwindow.png"));
    window->close();
    QTRY_VERIFY(logs->property("logWindow").value<QObject *>() == nullptr);
}

int main(int argc, char *argv[])
{
    VirtualJoysticks::onlyVirtualDevices();
    InProcessStation::prepareDisplay(&g_noDisplay);
    QApplication app(argc, argv);
    ToolsE2E test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_tools_e2e.moc"
