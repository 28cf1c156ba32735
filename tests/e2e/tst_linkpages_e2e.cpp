// The link's pages in a whole station inside this process, on an X server of its own, against the
// fake vehicle over TCP (with its FTP server) and the cloud fake's terrain service, through the
// pages' own controls: the instrument panel's load, sensor health, vibration and battery advice;
// Home position and the sprayer; the main window's notices; a broken-off survey continued from the
// fly view's offer and a saved one offered in the plan view; the vehicle's mission speed; a terrain
// file the vehicle refuses and a cancelled transfer; Reset all on the parameter page. Each step is
// pictured under testoutput/linkpages.

#include "mission/planlists.h"
#include "app/planviewpresenter.h"
#include "cloudfake.h"
#include "fakeftpserver.h"
#include "fakevehicle.h"
#include "inprocessstation.h"
#include "link/mavlinkadapter.h"
#include "link/myserialport.h"
#include "link/uiupdater.h"
#include "linkfixture.h"
#include "planviewfixture.h"

#include <QApplication>
#include <QDir>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

#include <cmath>
#include <cstring>

// A step that must hold; when it does not, the screen is kept beside the output.
#define STEP(condition)                                                                                                \
    do {                                                                                                               \
        if (!(condition)) {                                                                                            \
            shot(QStringLiteral("failure-%1").arg(__LINE__));                                                           \
            QFAIL(#condition);                                                                                         \
        }                                                                                                              \
    } while (false)

namespace {

// Filled in by main() before the application object exists. When it is not empty, initTestCase
// skips the run and gives this text as the reason.
QByteArray g_noDisplay;
// MAVLink base mode bits: 209 is 81 plus 128, the safety-armed flag, so the two values differ only
// in arming. Both keep bit 1, which says that the custom mode number counts.
constexpr uint8_t kDisarmed = 81;
constexpr uint8_t kArmed = 209;
// Custom mode numbers as ArduPilot's copter counts them. They go with the quadrotor and ArduPilot
// types in initTestCase's heartbeat; for another vehicle type the same numbers mean other modes.
constexpr uint32_t kAuto = 3;
constexpr uint32_t kLoiter = 5;
constexpr uint32_t kRtl = 6;
constexpr uint32_t kLand = 9;

// The message id is tested first, so only a real COMMAND_LONG is decoded as one. A command sent as
// COMMAND_INT would not match.
bool isCommand(const FakeVehicle::Frame &f, int command)
{
    return f.msgid == MAVLINK_MSG_ID_COMMAND_LONG && f.decode<mavlink_command_long_t>().command == command;
}

} // namespace

// Qt Test runs the private slots in the order they are declared, here against one station, one
// link and one fake vehicle, so whatever a test leaves behind meets the next one. That is why
// tests that arm the vehicle, drain the battery or shorten the time-out set these again at their
// end. A failed STEP returns at once and skips that, so a later failure may only follow from an
// earlier one.
class LinkPagesE2E : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void instrumentsAndSingleCommands();
    void linkNotices();
    void continuationOffers();
    void missionSpeedRow();
    void terrainRefusalAndCancel();
    void parameterReset();
    void cleanupTestCase();

private:
    // STEP calls this by name and then QFAIL, which returns without a value, so STEP works only
    // inside void methods of this class.
    void shot(const QString &name) const { m_station.shot(m_outputDir, name); }
    bool fly(uint8_t baseMode, uint32_t mode) { return showVehicleState(m_vehicle, baseMode, mode); }
    // Clicks the shown item of that name (hidden pages keep theirs).
    bool clickNamed(const QString &name)
    {
        // The wait's condition stores the item it finds. The && then clicks only if the wait
        // succeeded, so click() is not given a null item after the 5 s run out.
        QQuickItem *target = nullptr;
        return QTest::qWaitFor([&] { return (target = m_station.visibleItem(name)) != nullptr; }, 5000)
               && m_station.click(target);
    }
    bool waitForText(const QString &name, const QString &expected, int timeoutMs = 10000) const
    {
        // The station runs in this process and needs its event loop. qWaitFor keeps events going
        // between the checks, where a plain sleep would freeze the page being watched. A part of
        // the text is enough for a match.
        return QTest::qWaitFor([&] { return m_station.textOf(name).contains(expected); }, timeoutMs);
    }
    PlanViewPresenter *planPresenter() const;

    InProcessStation m_station;
    CloudFake m_cloud;
    FakeVehicle m_vehicle;
    FakeFtpServer *m_ftp = nullptr;
    QString m_outputDir;
    // Handle of the periodic telemetry; -1 until initTestCase has started it.
    int m_telemetry = -1;
    // Battery voltage in volts, read anew by the telemetry callback on each round. A test changes
    // what the vehicle reports just by writing here.
    double m_voltage = 12.6;
};

void LinkPagesE2E::initTestCase()
{
    if (!g_noDisplay.isEmpty())
        QSKIP(g_noDisplay.constData());
    m_outputDir = QStringLiteral(TESTOUTPUT_DIR "/linkpages");
    QVERIFY(QDir().mkpath(m_outputDir));
    QVERIFY(m_cloud.listen());
    // The cloud fake has to listen first, because its port goes into these settings, and the
    // settings have to be in place before the station starts.
    CloudFake::pointStationAt(m_cloud.port(), 0,
                              {{QStringLiteral("devServerHost"), QStringLiteral("127.0.0.1")},
                               {QStringLiteral("devServerPort"), m_cloud.port()}});
    QVERIFY2(m_station.start(), qPrintable(m_station.why()));

    m_ftp = new FakeFtpServer(&m_vehicle, this);
    m_ftp->addDirectory(QStringLiteral("APM/TERRAIN"));
    // WPNAV_SPEED is in centimetres per second: 500 is 5 m/s. missionSpeedRow later expects 750
    // for 7.5 m/s.
    m_vehicle.setParameters({{QStringLiteral("SPRAY_ENABLE"), 1, 2}, {QStringLiteral("WPNAV_SPEED"), 500, 9}});
    m_vehicle.setHeartbeat({MAV_TYPE_QUADROTOR, MAV_AUTOPILOT_ARDUPILOTMEGA, kDisarmed, kLoiter, 3, 3});
    QVERIFY2(openTcpLink(MySerialPort::getInstance(), m_vehicle, 250).isEmpty(), "link to the fake vehicle");
    // An open socket is not yet a vehicle: home position and telemetry are sent only after the
    // station has taken in a heartbeat.
    QTRY_VERIFY_WITH_TIMEOUT(MySerialPort::getInstance()->hasVehicleHeartbeat(), 10000);
    // A copter over the test field, 1 km north of its home, shaking a little, one compass failing.
    mavlink_home_position_t home{};
    // 1000 m over the earth's radius is an angle in radians; in degrees it is about 0.008993, or
    // 89932 of MAVLink's 1e-7 degree units, subtracted to put home south of the vehicle. lround
    // avoids the cut towards zero that a bare cast would make.
    home.latitude = int32_t(std::lround((kLat - 1000.0 / 6371000.0 * 180.0 / M_PI) * 1e7));
    home.longitude = int32_t(std::lround(kLon * 1e7));
    m_vehicle.send(MAVLINK_MSG_ID_HOME_POSITION, home);
    // Runs five times a second until cleanupTestCase stops it. It carries no position; the tests
    // send that themselves.
    m_telemetry = m_vehicle.startPeriodic(200, [this] {
        mavlink_sys_status_t status{};
        // SYS_STATUS counts load in tenths of a percent, so 372 must appear as 37.2 %.
        status.load = 372;
        const uint32_t sensors = MAV_SYS_STATUS_SENSOR_3D_GYRO | MAV_SYS_STATUS_SENSOR_3D_MAG | MAV_SYS_STATUS_SENSOR_GPS;
        status.onboard_control_sensors_present = sensors;
        status.onboard_control_sensors_enabled = sensors;
        // The compass is present and enabled but lacks its health bit, which makes it the one
        // failing sensor. Clearing it in the other two masks as well would describe a vehicle
        // without a compass.
        status.onboard_control_sensors_health = sensors & ~MAV_SYS_STATUS_SENSOR_3D_MAG;
        // Volts to millivolts: 12.6 becomes 12600. The remaining charge stays at 64 % throughout,
        // so a falling battery shows in the voltage alone.
        status.voltage_battery = uint16_t(std::lround(m_voltage * 1000));
        status.battery_remaining = 64;
        m_vehicle.send(MAVLINK_MSG_ID_SYS_STATUS, status);
        mavlink_battery_status_t battery{};
        battery.voltages[0] = status.voltage_battery;
        battery.battery_remaining = 64;
        m_vehicle.send(MAVLINK_MSG_ID_BATTERY_STATUS, battery);
        mavlink_vibration_t vibration{};
        vibration.vibration_x = 8.5f;
        vibration.vibration_y = 34.2f;
        vibration.vibration_z = 12.0f;
        vibration.clipping_0 = 2;
        m_vehicle.send(MAVLINK_MSG_ID_VIBRATION, vibration);
    });
}

void LinkPagesE2E::cleanupTestCase()
{
    // Qt Test calls this even when initTestCase skipped or failed early, and then no telemetry was
    // started. Otherwise the callback has to stop here, since it uses this object's members.
    if (m_telemetry >= 0)
        m_vehicle.stopPeriodic(m_telemetry);
    m_vehicle.stopHeartbeat();
    MySerialPort::getInstance()->closeSerialPort(0);
}

PlanViewPresenter *LinkPagesE2E::planPresenter() const
{
    // Null while the page does not exist or when its presenter is of another type, so callers
    // check the result before using it.
    QQuickItem *page = m_station.item(QStringLiteral("waypointsPage"));
    return page ? qobject_cast<PlanViewPresenter *>(page->property("presenter").value<QObject *>()) : nullptr;
}

void LinkPagesE2E::instrumentsAndSingleCommands()
{
    // The plan view, seen once, gives the plan its flight speed, at which the way home is timed.
    STEP(m_station.openFromDrawer(QStringLiteral("navbarPlanViewTitle"), QStringLiteral("waypointsPage")));
    STEP(m_station.openFromDrawer(QStringLiteral("navbarFLyViewTitle"), QStringLiteral("newFlyView")));
    // One message is enough to place the vehicle: it counts as being here, 1 km from home, until
    // continuationOffers sends another position.
    mavlink_gps_raw_int_t gps{};
    gps.lat = int32_t(std::lround(kLat * 1e7));
    gps.lon = int32_t(std::lround(kLon * 1e7));
    gps.fix_type = 3;
    gps.satellites_visible = 14;
    m_vehicle.send(MAVLINK_MSG_ID_GPS_RAW_INT, gps);
    STEP(waitForText(QStringLiteral("loadValue"), QStringLiteral("37.2 %")));
    STEP(waitForText(QStringLiteral("sensorHealthValue"), QStringLiteral("Unhealthy: compass")));
    // All three axes show one decimal. Only the first clipping counter was set; the other two are
    // zero from the message's initialisation.
    STEP(waitForText(QStringLiteral("vibrationValue"), QStringLiteral("8.5 / 34.2 / 12.0 m/s², clipping 2 / 0 / 0")));

    // In flight, the battery falls fast that far from home: the advice turns to a return.
    STEP(fly(kArmed, kLoiter));
    STEP(waitForText(QStringLiteral("batteryAdviceValue"), QStringLiteral("Battery holds the way home")));
    shot(QStringLiteral("01-instruments"));
    // Each turn takes 0.04 V off and waits 250 ms, longer than the 200 ms telemetry period, so
    // every step is reported at least once. At most 40 turns bring 12.6 V down to 11.0 V in about
    // 10 s; the loop ends as soon as the advice changes.
    for (int i = 0; i < 40 && !m_station.textOf(QStringLiteral("batteryAdviceValue")).startsWith(QLatin1String("Battery low")); ++i) {
        m_voltage -= 0.04;
        QTest::qWait(250);
    }
    QVERIFY2(waitForText(QStringLiteral("batteryAdviceValue"), QStringLiteral("Battery low: return to launch now")),
             qPrintable(m_station.textOf(QStringLiteral("batteryAdviceValue"))));
    shot(QStringLiteral("02-battery-advice"));

    // Frames are counted before the click and the search starts from there, so a command recorded
    // earlier cannot pass for the answer to this click. The other command checks do the same.
    int from = m_vehicle.frameCount();
    STEP(clickNamed(QStringLiteral("requestHomeButton")));
    QVERIFY(m_vehicle.waitForFrame([](const FakeVehicle::Frame &f) { return isCommand(f, MAV_CMD_GET_HOME_POSITION); },
                                   5000, from) >= 0);
    QObject *flyView = m_station.item(QStringLiteral("newFlyView"))->property("presenter").value<QObject *>();
    QTRY_COMPARE(flyView->property("commandText").toString(), QStringLiteral("Home position request accepted"));
    shot(QStringLiteral("03-home-position"));
    from = m_vehicle.frameCount();
    STEP(clickNamed(QStringLiteral("sprayOnButton")));
    const int spray = m_vehicle.waitForFrame([](const FakeVehicle::Frame &f) { return isCommand(f, MAV_CMD_DO_SPRAYER); },
                                             5000, from);
    STEP(spray >= 0);
    QCOMPARE(m_vehicle.frame(spray).decode<mavlink_command_long_t>().param1, 1.0f);
    QTest::qWait(300);
    shot(QStringLiteral("04-spray-on"));
    // The next telemetry round reports a full battery again, so the low-battery advice is not
    // carried into the later tests.
    m_voltage = 12.6;
    STEP(fly(kDisarmed, kLoiter));
}

void LinkPagesE2E::linkNotices()
{
    MySerialPort *link = MySerialPort::getInstance();
    // Shortened so that the loss shows within the 6 s allowed below; a longer value is set once
    // the link is back.
    link->setTelemTimeOut(2);
    // The new time-out runs from the next heartbeat on.
    STEP(m_vehicle.waitForMessage(MAVLINK_MSG_ID_HEARTBEAT, 3000, m_vehicle.frameCount()) >= 0);
    QTest::qWait(300);
    // Only the heartbeat stops. SYS_STATUS and the other telemetry keep arriving, so the notice
    // must come from missing heartbeats and not from a silent link.
    m_vehicle.stopHeartbeat();
    STEP(waitForText(QStringLiteral("linkNoticeText"), QStringLiteral("Communication with the vehicle lost."), 6000));
    shot(QStringLiteral("05-communication-lost"));
    m_vehicle.startHeartbeat(250);
    STEP(waitForText(QStringLiteral("linkNoticeText"), QStringLiteral("Communication with the vehicle is back.")));
    shot(QStringLiteral("06-communication-back"));
    link->setTelemTimeOut(10);
    // One message in two status texts. The notice must show them joined with nothing put between,
    // which is why the second begins with a space.
    m_vehicle.sendStatusText(3, QStringLiteral("Bootloader checksum failed"));
    m_vehicle.sendStatusText(3, QStringLiteral(" at 0x0801F000"));
    STEP(waitForText(QStringLiteral("linkNoticeText"), QStringLiteral("Firmware checksum failed: Bootloader checksum failed at 0x0801F000")));
    shot(QStringLiteral("07-checksum-failed"));
    STEP(clickNamed(QStringLiteral("linkNoticeClose")));
    // Hidden items still exist in the page, so the check is that no visible banner is left, not
    // that the item is gone.
    QTRY_VERIFY(m_station.visibleItem(QStringLiteral("linkNoticeBanner")) == nullptr);
}

void LinkPagesE2E::continuationOffers()
{
    // The survey is planned in the plan view and uploaded with its Upload button.
    STEP(m_station.openFromDrawer(QStringLiteral("navbarPlanViewTitle"), QStringLiteral("waypointsPage")));
    PlanViewPresenter *p = planPresenter();
    STEP(p);
    STEP(drawField(*p));
    QVERIFY2(p->generateSurvey(p->defaultSurveyParameters()), qPrintable(p->message()));
    // Saving gives the plan a folder of its own, Farm/North, where the continuation file is looked
    // for at the end of this test.
    QVERIFY2(p->savePlan(QStringLiteral("Farm"), QStringLiteral("North")).contains(QStringLiteral("saved")),
             qPrintable(p->message()));
    const int before = m_vehicle.missionUploadsCompleted();
    STEP(clickNamed(QStringLiteral("uploadButton")));
    QTRY_COMPARE_WITH_TIMEOUT(m_vehicle.missionUploadsCompleted(), before + 1, 15000);
    // A copy, because the continuation's upload replaces the mission the vehicle holds and the two
    // are compared afterwards.
    const QList<mavlink_mission_item_int_t> flown = m_vehicle.mission(0);

    // Flown from the fly view and broken off after command 5: the offer, Continue.
    STEP(m_station.openFromDrawer(QStringLiteral("navbarFLyViewTitle"), QStringLiteral("newFlyView")));
    STEP(fly(kArmed, kAuto));
    const QList<WaypointData> rows = PlanLists::shared().listModel.missionUploadRows();
    mavlink_gps_raw_int_t gps{};
    // Row index 4 is the fifth row and goes with command 5: command numbers run one ahead of the
    // list index. The position is sent before the text, so the vehicle is already there when the
    // command is reported reached.
    gps.lat = int32_t(std::lround(rows.at(4).latitude() * 1e7));
    gps.lon = int32_t(std::lround(rows.at(4).longitude() * 1e7));
    gps.fix_type = 3;
    m_vehicle.send(MAVLINK_MSG_ID_GPS_RAW_INT, gps);
    m_vehicle.sendStatusText(6, QStringLiteral("Reached command #5"));
    // The station must have counted command 5 before the mode changes, or the mission would break
    // off at an earlier command.
    QTRY_COMPARE(MavlinkAdapter::getInstance()->getLatestCommandCount(), 5);
    STEP(fly(kArmed, kRtl));
    STEP(waitForText(QStringLiteral("continuationText"), QStringLiteral("Continue it from the resume point")));
    STEP(fly(kDisarmed, kLand));
    shot(QStringLiteral("08-flyview-continuation-offer"));
    const int uploads = m_vehicle.missionUploadsCompleted();
    STEP(clickNamed(QStringLiteral("continueMissionButton")));
    QTRY_COMPARE_WITH_TIMEOUT(m_vehicle.missionUploadsCompleted(), uploads + 1, 15000);
    STEP(waitForText(QStringLiteral("continuationText"), QStringLiteral("The vehicle holds the continuation")));
    const QList<mavlink_mission_item_int_t> continued = m_vehicle.mission(0);
    // The first six entries, 0 to 5, drop out and four others lead the continuation: 20 flown
    // entries would give 4 + 20 - 6 = 18.
    QCOMPARE(continued.size(), 4 + flown.size() - 6);
    QCOMPARE(continued.last().command, flown.last().command);
    shot(QStringLiteral("09-flyview-continued"));

    // Broken off again and put off: the plan view offers what the plan kept.
    STEP(fly(kArmed, kAuto));
    m_vehicle.sendStatusText(6, QStringLiteral("Reached command #6"));
    QTRY_COMPARE(MavlinkAdapter::getInstance()->getLatestCommandCount(), 6);
    // This time the break is a change to LOITER instead of a return, and it must bring up the same
    // offer.
    STEP(fly(kArmed, kLoiter));
    STEP(waitForText(QStringLiteral("continuationText"), QStringLiteral("Continue it from the resume point")));
    QTest::qWait(300); // the offer laid out afresh
    STEP(clickNamed(QStringLiteral("continueLaterButton")));
    STEP(waitForText(QStringLiteral("continuationText"), QStringLiteral("The mission is not continued now.")));
    STEP(fly(kDisarmed, kLoiter));
    STEP(m_station.openFromDrawer(QStringLiteral("navbarPlanViewTitle"), QStringLiteral("waypointsPage")));
    STEP(waitForText(QStringLiteral("continuationText"), QStringLiteral("This plan's mission was broken off")));
    QTest::qWait(300);
    shot(QStringLiteral("10-planview-saved-continuation"));
    STEP(clickNamed(QStringLiteral("discardContinuationButton")));
    STEP(waitForText(QStringLiteral("continuationText"), QStringLiteral("will not be continued")));
    // Discarding must also remove the stored file, or the plan would offer it again. The path is
    // relative to the working directory.
    STEP(!QFile::exists(QStringLiteral("VantrelWorkspace/Farm/North/ResumeMission.json")));
}

void LinkPagesE2E::missionSpeedRow()
{
    STEP(m_station.openFromDrawer(QStringLiteral("navbarPlanViewTitle"), QStringLiteral("waypointsPage")));
    STEP(clickNamed(QStringLiteral("toolWaypoints")));
    const int from = m_vehicle.frameCount();
    STEP(m_station.typeInto(m_station.waitForItem(QStringLiteral("missionSpeedField")), QStringLiteral("7.5")));
    STEP(clickNamed(QStringLiteral("missionSpeedButton")));
    const int set = m_vehicle.waitForFrame([](const FakeVehicle::Frame &f) {
        // param_id holds 16 characters and has no terminating zero when all are used, so the
        // comparison is limited to 16.
        return f.msgid == MAVLINK_MSG_ID_PARAM_SET && std::strncmp(f.decode<mavlink_param_set_t>().param_id, "WPNAV_SPEED", 16) == 0;
    }, 5000, from);
    STEP(set >= 0);
    // The field takes metres per second and the parameter centimetres: 7.5 becomes 750, which a
    // float holds exactly.
    QCOMPARE(m_vehicle.frame(set).decode<mavlink_param_set_t>().param_value, 750.0f);
    STEP(waitForText(QStringLiteral("planMessage"), QStringLiteral("Mission speed 7.5 m/s sent to the vehicle.")));
    shot(QStringLiteral("11-mission-speed"));
}

void LinkPagesE2E::terrainRefusalAndCancel()
{
    STEP(m_station.openFromDrawer(QStringLiteral("navbarPlanViewTitle"), QStringLiteral("waypointsPage")));
    STEP(clickNamed(QStringLiteral("planFilesButton")));
    STEP(clickNamed(QStringLiteral("terrainButton")));
    // A vehicle without its terrain folder refuses the file.
    m_ftp->removeAll();
    m_cloud.serveTerrain(CloudFake::makeZip({{"N47E008.DAT", QByteArray(3000, 't')}}), QStringLiteral("/terrain/refused.zip"));
    STEP(clickNamed(QStringLiteral("terrainGenerateButton")));
    QVERIFY(waitForText(QStringLiteral("terrainMessage"),
                        QStringLiteral("Terrain upload to the vehicle failed at N47E008.DAT: Nak received creating file"), 15000));
    QTest::qWait(300);
    shot(QStringLiteral("12-terrain-refused"));

    // A slow vehicle: Cancel in the middle of the transfer.
    m_ftp->addDirectory(QStringLiteral("APM/TERRAIN"));
    // MAVLink FTP carries at most 239 data bytes per message, so 6000 bytes take at least 26
    // writes. Slowed replies stretch that enough for Cancel to be clicked while the first file is
    // still under way.
    m_ftp->setReplyDelay(20);
    // The refused archive's route goes first, so the second request gets the new archive.
    m_cloud.clearRoutes();
    m_cloud.serveTerrain(CloudFake::makeZip({{"N48E008.DAT", QByteArray(6000, 'u')}, {"N48E009.DAT", QByteArray(6000, 'v')}}),
                         QStringLiteral("/terrain/cancelled.zip"));
    STEP(clickNamed(QStringLiteral("terrainGenerateButton")));
    STEP(waitForText(QStringLiteral("terrainMessage"), QStringLiteral("N48E008.DAT (1 of 2)"), 15000));
    QTest::qWait(400);
    shot(QStringLiteral("13-terrain-uploading"));
    STEP(clickNamed(QStringLiteral("terrainCancelButton")));
    STEP(waitForText(QStringLiteral("terrainMessage"), QStringLiteral("The transfer to the vehicle was cancelled")));
    m_ftp->setReplyDelay(0);
    // Cancelling during file 1 of 2 must also keep the second file from being started, not just
    // end the current one.
    STEP(!m_ftp->hasFile(QStringLiteral("APM/TERRAIN/N48E009.DAT")));
    QTest::qWait(300);
    shot(QStringLiteral("14-terrain-cancelled"));
    STEP(clickNamed(QStringLiteral("terrainCloseButton")));
}

void LinkPagesE2E::parameterReset()
{
    STEP(m_station.openFromDrawer(QStringLiteral("navbarVehicleSetupTitle"), QStringLiteral("vehicleSetup")));
    QQuickItem *list = m_station.waitForItem(QStringLiteral("setupEntryList"));
    STEP(list);
    // The setup list's "Parameters" entry.
    const QVariantList entries = m_station.item(QStringLiteral("vehicleSetup"))->property("entries").toList();
    int index = -1;
    for (int i = 0; i < entries.size(); ++i) {
        // The entry is found by the page it opens, so a changed order or title does not matter.
        // Without a match index stays -1 and the next step fails.
        if (entries.at(i).toMap().value(QStringLiteral("page")).toString() == QLatin1String("qrc:/AdvanceSetting.qml"))
            index = i;
    }
    STEP(index >= 0);
    // A ListView creates delegates only around its visible part, so an entry further down has no
    // item to click until the list is scrolled to it.
    QMetaObject::invokeMethod(list, "positionViewAtIndex", Q_ARG(int, index), Q_ARG(int, 4 /* ListView.Contain */));
    STEP(clickNamed(QStringLiteral("setupEntry_%1").arg(index)));
    STEP(m_station.waitForItem(QStringLiteral("advanceSetting")));
    const int from = m_vehicle.frameCount();
    STEP(clickNamed(QStringLiteral("resetParametersButton")));
    // Asked first; Yes sends it.
    STEP(QTest::qWaitFor([this] { return m_station.visibleItem(QStringLiteral("yesButton")) != nullptr; }, 5000));
    QTest::qWait(300);
    shot(QStringLiteral("15-reset-question"));
    STEP(clickNamed(QStringLiteral("yesButton")));
    const int reset = m_vehicle.waitForFrame([](const FakeVehicle::Frame &f) { return isCommand(f, MAV_CMD_PREFLIGHT_STORAGE); },
                                             5000, from);
    STEP(reset >= 0);
    // In MAV_CMD_PREFLIGHT_STORAGE a param1 of 2 resets the parameters to their defaults, while 0
    // and 1 read and write the storage.
    QCOMPARE(m_vehicle.frame(reset).decode<mavlink_command_long_t>().param1, 2.0f);
    // The vehicle's answer in the page's message box.
    STEP(QTest::qWaitFor([this] { return m_station.visibleItem(QStringLiteral("okButton")) != nullptr; }, 8000));
    QTest::qWait(300);
    shot(QStringLiteral("16-reset-answered"));
    STEP(clickNamed(QStringLiteral("okButton")));
}

int main(int argc, char *argv[])
{
    // Must come before QApplication, which connects to the display in its constructor; a later
    // change of display would have no effect. This order is why the file has its own main. The
    // test object comes last and so is destroyed while the application still exists.
    InProcessStation::prepareDisplay(&g_noDisplay);
    QApplication app(argc, argv);
    LinkPagesE2E test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_linkpages_e2e.moc"
