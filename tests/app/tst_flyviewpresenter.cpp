// The fly view's rules, and what it shows when the link or a command goes wrong, against the fake
// vehicle over TCP.

#include "app/audiomodule.h"
#include "app/connectionpresenter.h"
#include "app/flyviewpresenter.h"
#include "app/settingshandler.h"
#include "link/mavlinkadapter.h"
#include "app/speechengine.h"
#include "fakespeechengine.h"
#include "fakevehicle.h"
#include "link/flightflyplanning.h"
#include "link/handlemavlinkresponse.h"
#include "link/myserialport.h"
#include "link/uiupdater.h"
#include "link/vehicletypemanager.h"
#include "linkfixture.h"
#include "mission/planlists.h"

#include <QElapsedTimer>
#include <QGeoCoordinate>
#include <QPointer>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QtTest>
#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Base mode of a disarmed vehicle: 81 is 0x51, which leaves the safety-armed bit 0x80 clear.
// kArmed is the same byte with that bit added, 81 + 128 = 209 (0xD1), so switching between the two
// changes nothing but arming.
constexpr uint8_t kDisarmed = 81;
constexpr uint8_t kArmed = 209;
// Copter numbers in the heartbeat's custom mode, 5 for LOITER and 4 for GUIDED. The number has a
// meaning only together with the vehicle type: on a plane 5 names another mode.
constexpr uint32_t kLoiter = 5;
constexpr uint32_t kGuided = 4;

} // namespace

// One open TCP link and one fake vehicle serve the whole run, and the station's store, log and
// type manager are singletons, so what a test sends stays behind for the next. init() puts back
// the heartbeat, arming and command answers; trail, altitude, log and mission progress are not
// reset there, so tests read a starting value first, clear what they check, or send what they
// need. Data sent by the vehicle arrives through the event loop, hence a wait on the store before
// the presenter is refreshed and read.
class TestFlyViewPresenter : public QObject
{
    Q_OBJECT
private slots:
    // QtTest calls initTestCase() once before everything, init() before each test function and
    // again before each data row, and cleanupTestCase() once at the end. The remaining slots run
    // in the order they are declared here, and a slot ending in _data supplies the rows of the
    // test it is named after.
    void initTestCase();
    void init();
    void cleanupTestCase();

    void validCoordinate_data();
    void validCoordinate();
    void batteryValues();
    void answerText_data();
    void answerText();
    void selectableModes();

    void mapPluginParameters_data();
    void mapPluginParameters();
    void scaleBar_data();
    void scaleBar();
    void mapFollowsWhenTheVehicleLeavesTheMiddle_data();
    void mapFollowsWhenTheVehicleLeavesTheMiddle();
    void trailFollowsTheVehicle();
    void modeTableFollowsHeartbeatType();
    void vehicleStateFromHeartbeat_data();
    void vehicleStateFromHeartbeat();
    void unidentifiedVehicleSendsNoPlaceholder();
    void anotherVehicleStartsIdentityAfresh();
    void commandAnswer_data();
    void commandAnswer();
    void gatingFollowsArming();
    void newFlightStartsTheMissionProgressAfresh();
    void asksBeforeEndingAFlight();
    void silentLinkIsStaleThenRecovers();
    void telemetryIsCoalescedToTheDisplayRate();
    void hiddenPageIsBroughtUpToDateWhenShown();
    void sessionEndsOnlyWithTheOperatorsDisconnect_data();
    void sessionEndsOnlyWithTheOperatorsDisconnect();
    void loadHealthAndVibration_data();
    void loadHealthAndVibration();
    // The one test here that sends BATTERY_STATUS. It runs after batteryValues(), which needs the
    // store to hold no battery report yet, so keep that order when slots are moved.
    void batteryReturnAdvice();

private:
    // Switches the fake vehicle to another type, autopilot and base mode, and returns true once
    // the store holds all three, false after 3 s without them.
    bool vehicleIs(uint8_t type, uint8_t autopilot, uint8_t baseMode);
    // Index of the station's marker command (change speed) at the fake vehicle, sent after `from`.
    int sendMarker(int from);
    // One round of the instrument messages whose values all depend on n.
    void sendRound(int n);
    // A GPS position at that latitude, stored by the station.
    bool positionAt(double latitude);

    // Points at the station's singleton and is not owned by the test.
    MySerialPort *m_link = nullptr;
    FakeVehicle m_vehicle;
    // A QPointer turns null when the engine is destroyed. Tests that merely tidy up check it
    // first; tests that need the spoken words verify it.
    QPointer<FakeSpeechEngine> m_speech;
};

void TestFlyViewPresenter::initTestCase()
{
    // Passes the address of m_speech, which nothing else in this class assigns, and comes before
    // the audio module is first asked for here.
    useFakeSpeech(&m_speech);
    // Speech has to be on, because later tests look for phrases such as "Drone Disconnected" among
    // the spoken ones.
    AudioModule::getInstance()->turnAudioOnOff(true);
    m_link = MySerialPort::getInstance();
    // Set before the link opens, so the first heartbeat the station can see is already that of a
    // disarmed quadrotor (type 2) on ArduPilot (autopilot 3) in LOITER, the same state init()
    // restores.
    m_vehicle.setHeartbeat({2, 3, kDisarmed, kLoiter, 3, 3});
    // An empty string means the link is open; otherwise the text says what failed and becomes the
    // failure message of the run.
    const QString failure = openTcpLink(m_link, m_vehicle, 200);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    // An open connection is not enough: the tests rely on vehicle state, so the run begins only
    // once a heartbeat has come through.
    QTRY_VERIFY(m_link->hasVehicleHeartbeat());
}

// Restores the common starting point: a disarmed ArduPilot quadrotor in LOITER that accepts
// commands. A failure here makes QtTest skip the test body, so no test runs on the state of the
// one before.
void TestFlyViewPresenter::init()
{
    m_vehicle.setHeartbeat({MAV_TYPE_QUADROTOR, MAV_AUTOPILOT_ARDUPILOTMEGA, kDisarmed, kLoiter, 3, 3});
    // commandAnswer() sets a result for one command; without this call a denied or silent arm
    // command would carry over into later tests.
    m_vehicle.clearCommandResults();
    m_vehicle.setDefaultCommandResult(MAV_RESULT_ACCEPTED);
    // Waits until the station has taken over the state. Without the wait a presenter built first
    // thing in a test could still read the previous test's armed flag or mode.
    QVERIFY(showVehicleState(m_vehicle, kDisarmed, kLoiter));
}

// The order matters: the reconnect timer is stopped before the port is closed so that it cannot
// reopen the link, and the fake vehicle goes last, when the station's side is closed already.
void TestFlyViewPresenter::cleanupTestCase()
{
    m_vehicle.stopHeartbeat();
    m_link->stopReconnectTimer();
    m_link->closeSerialPort(0);
    m_vehicle.stop();
}

bool TestFlyViewPresenter::vehicleIs(uint8_t type, uint8_t autopilot, uint8_t baseMode)
{
    // Works on a copy of the current heartbeat, so the fields not named here keep their values.
    FakeVehicle::Heartbeat hb = m_vehicle.heartbeat();
    hb.type = type;
    hb.autopilot = autopilot;
    hb.baseMode = baseMode;
    // Mode 5 is sent for each type and is not part of the wait below. A test that cares about the
    // mode name sets its own number, as modeTableFollowsHeartbeatType() does.
    hb.customMode = kLoiter;
    m_vehicle.setHeartbeat(hb);
    // Sends one heartbeat at once instead of waiting for the next periodic one.
    m_vehicle.sendHeartbeat();
    UIUpdater *store = UIUpdater::getInstance();
    // The three values are compared together, since a change of type alone may leave the base mode
    // as it was. When the store already matches, this returns true immediately.
    return QTest::qWaitFor([&] { return store->getBaseModeValue() == baseMode && store->getTypeValue() == type
                                        && store->getAutoPilotValue() == autopilot; }, 3000);
}

// Makes it possible to prove that something was not sent. Frames on one TCP connection arrive in
// the order they were sent, so once the marker is at the vehicle, whatever the station sent before
// it is there too, and the frames between `from` and the returned index are the complete list. The
// result is negative when no marker comes within 3 s.
int TestFlyViewPresenter::sendMarker(int from)
{
    // The speed value is not looked at; the command number alone identifies the marker. A test
    // that itself changes the speed cannot use this helper as it stands.
    Flightflyplanning::getInstance()->changedMissionWaypointsSpeed(2.5, 0);
    return m_vehicle.waitForFrame([](const FakeVehicle::Frame &f) {
        return f.msg.msgid == MAVLINK_MSG_ID_COMMAND_LONG
               && f.decode<mavlink_command_long_t>().command == MAV_CMD_DO_CHANGE_SPEED;
    }, 3000, from);
}

// Sends six messages derived from n, so a test can work out what should be on show after round n.
// Most values wrap (roll at 500, yaw at 300, speed at 100), but position and relative altitude
// keep growing, which makes the altitude the value that tells one round from another.
void TestFlyViewPresenter::sendRound(int n)
{
    mavlink_attitude_t attitude{};
    attitude.roll = 0.001f * float(n % 500);
    attitude.pitch = -0.0005f * float(n % 500);
    attitude.yaw = 0.01f * float(n % 300);
    m_vehicle.send(MAVLINK_MSG_ID_ATTITUDE, attitude);
    mavlink_gps_raw_int_t gps{};
    // In units of 1e-7 degree, so each round moves the vehicle 1e-6 degree, about 0.11 m north.
    // Round 1009 gives 473987510, that is 47.398751 degrees.
    gps.lat = 473977420 + n * 10;
    gps.lon = 85455940 + n * 10;
    // 3 is a 3D fix, and eph 80 stands for a horizontal dilution of 0.80.
    gps.fix_type = 3;
    gps.satellites_visible = 12;
    gps.eph = 80;
    m_vehicle.send(MAVLINK_MSG_ID_GPS_RAW_INT, gps);
    mavlink_global_position_int_t position{};
    position.lat = gps.lat;
    position.lon = gps.lon;
    // In millimetres: round 1009 sends 1509, which the presenter shows as 1.509 m.
    position.relative_alt = 500 + n;
    m_vehicle.send(MAVLINK_MSG_ID_GLOBAL_POSITION_INT, position);
    mavlink_vfr_hud_t hud{};
    hud.groundspeed = 0.1f * float(n % 100);
    hud.heading = int16_t(n % 360);
    m_vehicle.send(MAVLINK_MSG_ID_VFR_HUD, hud);
    mavlink_sys_status_t status{};
    // In tenths of a percent: round 115 sends 115, which reads as 11.5 %.
    status.load = uint16_t(n % 1000);
    status.voltage_battery = 12600;
    status.battery_remaining = 80;
    m_vehicle.send(MAVLINK_MSG_ID_SYS_STATUS, status);
    mavlink_vibration_t vibration{};
    // Only the x axis follows n. The fixed y and z let the coalescing test expect a text that goes
    // on with " / 2.0 / 3.0".
    vibration.vibration_x = 0.1f * float(n % 400);
    vibration.vibration_y = 2.0f;
    vibration.vibration_z = 3.0f;
    m_vehicle.send(MAVLINK_MSG_ID_VIBRATION, vibration);
}

// The limits are inclusive, so 90.0 passes and 90.0001 does not. Exactly 0/0 is refused as a
// receiver without a fix, but a single zero is an ordinary place, as the equator and pole rows
// show. NaN needs a row of its own because each ordered comparison with it is false.
void TestFlyViewPresenter::validCoordinate_data()
{
    QTest::addColumn<double>("latitude");
    QTest::addColumn<double>("longitude");
    QTest::addColumn<bool>("valid");
    const double nan = std::numeric_limits<double>::quiet_NaN();
    QTest::newRow("Zurich") << 47.397742 << 8.545594 << true;
    QTest::newRow("south-west") << -33.9 << -70.6 << true;
    QTest::newRow("no fix 0/0") << 0.0 << 0.0 << false;
    QTest::newRow("on the equator") << 0.0 << 12.5 << true;
    QTest::newRow("pole") << 90.0 << 0.0 << true;
    QTest::newRow("latitude beyond") << 90.0001 << 8.0 << false;
    QTest::newRow("longitude beyond") << 47.0 << -180.5 << false;
    QTest::newRow("NaN") << nan << 8.0 << false;
}

void TestFlyViewPresenter::validCoordinate()
{
    QFETCH(double, latitude);
    QFETCH(double, longitude);
    QFETCH(bool, valid);
    QCOMPARE(FlyViewPresenter::isValidCoordinate(latitude, longitude), valid);
}

// Checks the rules for unknown values directly, then the same rules on data that came over the
// link. A percentage counts as known from 0 to 100, and everything else becomes -1.
void TestFlyViewPresenter::batteryValues()
{
    QCOMPARE(FlyViewPresenter::knownPercent(76), 76);
    QCOMPARE(FlyViewPresenter::knownPercent(0), 0);
    QCOMPARE(FlyViewPresenter::knownPercent(-1), -1);
    QCOMPARE(FlyViewPresenter::knownPercent(65535), -1); // -1 widened to 16 bits
    QCOMPARE(FlyViewPresenter::knownPercent(101), -1);
    QVERIFY(FlyViewPresenter::knownVoltage(12.6));
    QVERIFY(!FlyViewPresenter::knownVoltage(0.0));
    QVERIFY(!FlyViewPresenter::knownVoltage(65.535)); // UINT16_MAX mV: not measured

    // SYS_STATUS without voltage, no battery report either: not a 0.00 V battery.
    FlyViewPresenter presenter;
    // A voltage of UINT16_MAX and a remaining charge of -1 are MAVLink's way of saying that the
    // vehicle does not measure them.
    mavlink_sys_status_t status{};
    status.voltage_battery = UINT16_MAX;
    status.battery_remaining = -1;
    m_vehicle.send(MAVLINK_MSG_ID_SYS_STATUS, status);
    // The store keeps the raw value, -1 widened to 65535, and the presenter turns it back into -1
    // and "NA". Waiting for the raw value shows that the message has arrived before the presenter
    // is read.
    QTRY_COMPARE(UIUpdater::getInstance()->getSystemBatteryRemaining(), 65535.0);
    // Takes the store's values over at once, so the checks that follow do not depend on the
    // presenter's own display timer.
    presenter.refresh();
    QCOMPARE(presenter.batteryVoltageText(), QStringLiteral("NA"));
    QCOMPARE(presenter.batteryRemainingText(), QStringLiteral("NA"));
    QCOMPARE(presenter.batteryRemaining(), -1);

    // The same presenter has to leave "NA" again when real values come: 12340 mV reads as 12.34 V.
    status.voltage_battery = 12340;
    status.battery_remaining = 76;
    m_vehicle.send(MAVLINK_MSG_ID_SYS_STATUS, status);
    QTRY_COMPARE(UIUpdater::getInstance()->getSystemBatteryRemaining(), 76.0);
    presenter.refresh();
    QCOMPARE(presenter.batteryVoltageText(), QStringLiteral("12.34 V"));
    QCOMPARE(presenter.batteryRemainingText(), QStringLiteral("76%"));
}

// The texts are compared letter for letter, and commandAnswer() expects some of them again, so a
// change of wording in the presenter has to be made in both tables.
void TestFlyViewPresenter::answerText_data()
{
    using P = FlyViewPresenter;
    QTest::addColumn<int>("action");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("text");
    QTest::newRow("arm accepted") << int(P::Arm) << int(MAV_RESULT_ACCEPTED) << "Arm/Disarm succesful";
    // Arm and disarm share one wording; only a failure names which of the two it was, in brackets.
    QTest::newRow("arm denied") << int(P::Arm) << int(MAV_RESULT_DENIED) << "Arm/Disarm failed (Arm): denied";
    QTest::newRow("disarm failed") << int(P::Disarm) << int(MAV_RESULT_FAILED) << "Arm/Disarm failed (Disarm): failed";
    QTest::newRow("take-off accepted") << int(P::TakeOff) << int(MAV_RESULT_ACCEPTED) << "TakeOff command Sucess";
    QTest::newRow("take-off later") << int(P::TakeOff) << int(MAV_RESULT_TEMPORARILY_REJECTED)
                                    << "Take off command failed: temporarily rejected";
    QTest::newRow("land unsupported") << int(P::Land) << int(MAV_RESULT_UNSUPPORTED) << "land Failed: unsupported";
    QTest::newRow("rtl accepted") << int(P::ReturnToLaunch) << int(MAV_RESULT_ACCEPTED) << "Return to launch accepted";
    QTest::newRow("mode refused") << int(P::ModeChange) << int(MAV_RESULT_DENIED) << "Mode change refused: denied";
    // 42 has no name among the results the station knows, so the number itself is shown instead of
    // a guess.
    QTest::newRow("pause unknown code") << int(P::Pause) << 42 << "Pause refused: result 42";
    // NoAnswer is the presenter's own result for a deadline that passed. It is not sent by a
    // vehicle.
    QTest::newRow("no answer") << int(P::Land) << int(P::NoAnswer) << "Land: no answer from the vehicle";
}

void TestFlyViewPresenter::answerText()
{
    QFETCH(int, action);
    QFETCH(int, result);
    QFETCH(QString, text);
    QCOMPARE(FlyViewPresenter::answerText(FlyViewPresenter::Action(action), result), text);
}

// The menu is the mode table without the entries an operator cannot choose.
void TestFlyViewPresenter::selectableModes()
{
    const QStringList copter = FlyViewPresenter::selectableModes(UIUpdater::copterModeTable());
    QVERIFY(!copter.contains("RESERVED 12"));
    QVERIFY(copter.contains("LOITER"));
    // The count guards against hiding too much: exactly two copter entries may be missing. Another
    // hidden entry in the copter table means changing this number.
    QCOMPARE(copter.size(), UIUpdater::copterModeTable().size() - 2);
    const QStringList plane = FlyViewPresenter::selectableModes(UIUpdater::planeModeTable());
    for (const char *hidden : {"RESEVED", "INITIALISING", "AVOID_ADSB"})
        QVERIFY2(!plane.contains(hidden), hidden);
    // The quad-plane modes are part of the plane table and have to stay on the menu.
    QVERIFY(plane.contains("QRTL"));
}

// The bar stands for the largest round distance that fits into the width. At 0.8 m per pixel 160
// px cover 128 m, so the bar is 100 m long and 100 / 0.8 = 125 px wide. At 1.25 the full 200 m fit
// exactly, so the limit is inclusive. At 40 they cover 6400 m, giving 5 km and 5000 / 40 = 125 px.
void TestFlyViewPresenter::scaleBar_data()
{
    QTest::addColumn<double>("metresPerPixel");
    QTest::addColumn<int>("pixels");
    QTest::addColumn<QString>("text");
    // 160 px at most.
    QTest::newRow("zoom 17") << 0.8 << 125 << "100 m";
    QTest::newRow("just fits 200") << 1.25 << 160 << "200 m";
    QTest::newRow("kilometres") << 40.0 << 125 << "5 km";
    QTest::newRow("close") << 0.01 << 100 << "1 m";
    // A scale of 0 means the map has none yet; there must be no division by it and no bar.
    QTest::newRow("unknown") << 0.0 << 0 << "";
}

void TestFlyViewPresenter::scaleBar()
{
    QFETCH(double, metresPerPixel);
    QFETCH(int, pixels);
    QFETCH(QString, text);
    FlyViewPresenter presenter;
    const QVariantMap bar = presenter.scaleBar(metresPerPixel, 160);
    // A key that is not in the map reads as 0 and as an empty text, which is what the unknown
    // scale expects.
    QCOMPARE(bar.value("pixels").toInt(), pixels);
    QCOMPARE(bar.value("text").toString(), text);
}

void TestFlyViewPresenter::trailFollowsTheVehicle()
{
    FlyViewPresenter presenter;
    // Reports a position and waits until the store has it. The tolerance of 1e-8 is a tenth of the
    // message's step of 1e-7 degree, so a neighbouring position does not pass for this one.
    auto at = [&](double latitude) {
        mavlink_gps_raw_int_t gps{};
        gps.lat = int32_t(latitude * 1e7);
        gps.lon = 85455940;
        gps.fix_type = 3;
        gps.satellites_visible = 10;
        m_vehicle.send(MAVLINK_MSG_ID_GPS_RAW_INT, gps);
        return QTest::qWaitFor([&] { return std::fabs(UIUpdater::getInstance()->getGPSLatitudeValue() - latitude) < 1e-8; }, 3000);
    };
    QVERIFY(at(47.39));
    presenter.refresh();
    // Counts from here instead of assuming an empty trail, since the points of earlier tests may
    // still be there.
    const int start = presenter.trail().size();
    QVERIFY(start >= 1);
    QVERIFY(at(47.390005)); // 0.56 m on: too close for a new point
    presenter.refresh();
    QCOMPARE(presenter.trail().size(), start);
    // The distance is measured from the last recorded point, 47.39, not from the skipped position
    // in between. The least distance for a new point therefore lies somewhere between 0.56 m and
    // 3.3 m.
    QVERIFY(at(47.39003)); // 3.3 m from the last point
    presenter.refresh();
    QCOMPARE(presenter.trail().size(), start + 1);
    QCOMPARE(presenter.trail().last().latitude(), 47.39003);
    // 11 km away at once: another vehicle or a replay, not a flight; its trail starts afresh.
    QVERIFY(at(47.49));
    presenter.refresh();
    QCOMPARE(presenter.trail().size(), 1);
    QCOMPARE(presenter.trail().first().latitude(), 47.49);
    // After the jump the trail grows again by the ordinary rule, 3.3 m from its new first point.
    QVERIFY(at(47.49003));
    presenter.refresh();
    QCOMPARE(presenter.trail().size(), 2);
    // Another vehicle on the link (a plane's heartbeat): the trail starts afresh, and the store's
    // position counts only once the new vehicle reports one.
    QSignalSpy trailChanged(&PlanLists::shared().pathController, &PathController::completedPathChanged);
    QVERIFY(vehicleIs(MAV_TYPE_FIXED_WING, MAV_AUTOPILOT_ARDUPILOTMEGA, kDisarmed));
    presenter.refresh();
    QVERIFY(trailChanged.count() >= 1);
    // The store still holds 47.49003 from the copter at this moment; if the presenter took it
    // over, the plane would begin with a point it never reported.
    QVERIFY(presenter.trail().isEmpty());
    // A latitude the store does not hold yet, so the wait ends on the plane's own report and not
    // on the old value.
    QVERIFY(at(47.49006));
    presenter.refresh();
    QCOMPARE(presenter.trail().size(), 1);
}

// Another vehicle on the same link: its heartbeat's type brings its own mode names.
void TestFlyViewPresenter::modeTableFollowsHeartbeatType()
{
    VehicleTypeManager *types = VehicleTypeManager::getInstance();
    // A plan made for a plane does not make the copter on the link a plane.
    types->setVehicleTypeFromMissionStat(QStringLiteral("Plane"));
    m_vehicle.sendHeartbeat();
    QTRY_COMPARE(types->getVehicleType(), QStringLiteral("QuadCopter"));
    FlyViewPresenter presenter;
    presenter.refresh();
    QCOMPARE(presenter.flightMode(), QStringLiteral("LOITER"));
    QVERIFY(presenter.modeList().contains("POS HOLD"));

    FakeVehicle::Heartbeat hb = m_vehicle.heartbeat();
    // Kept so that the way back to a copter can be checked at the end with the very heartbeat the
    // test began with.
    const FakeVehicle::Heartbeat copter = hb;
    hb.type = MAV_TYPE_FIXED_WING;
    // 0 is a valid number for both types with a different name in each table; reading MANUAL here
    // shows that the plane's table was used.
    hb.customMode = 0;
    m_vehicle.setHeartbeat(hb);
    m_vehicle.sendHeartbeat();
    QTRY_COMPARE(types->getVehicleType(), QStringLiteral("Plane"));
    // The comma expression refreshes the presenter on each poll. Without it the macro would go on
    // comparing the mode name from the last refresh.
    QTRY_COMPARE((presenter.refresh(), presenter.flightMode()), QStringLiteral("MANUAL"));
    QVERIFY(presenter.modeList().contains("FBW A"));
    QVERIFY(!presenter.modeList().contains("POS HOLD"));

    // A plane that reports VTOL is a quad-plane, with the same mode names.
    hb.type = MAV_TYPE_VTOL_TILTROTOR;
    m_vehicle.setHeartbeat(hb);
    m_vehicle.sendHeartbeat();
    QTRY_COMPARE(types->getVehicleType(), QStringLiteral("QuadPlane"));
    QTRY_VERIFY((presenter.refresh(), presenter.modeList().contains("QHOVER")));
    // Going back has to work too: the type follows the latest heartbeat and does not stick to the
    // first vehicle seen.
    m_vehicle.setHeartbeat(copter);
    m_vehicle.sendHeartbeat();
    QTRY_COMPARE(types->getVehicleType(), QStringLiteral("QuadCopter"));
    QTRY_COMPARE((presenter.refresh(), presenter.flightMode()), QStringLiteral("LOITER"));
}

// What the page shows and offers for a heartbeat: armed is the safety-armed bit whatever the other
// bits; take-off, land and modes need a type whose numbers the station knows.
void TestFlyViewPresenter::vehicleStateFromHeartbeat_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("autopilot");
    QTest::addColumn<int>("baseMode");
    QTest::addColumn<QString>("armedText");
    QTest::addColumn<QString>("aMode");     // a mode name on the menu; empty: no menu
    QTest::addColumn<QString>("actions");   // a: arm, d: disarm, t: take-off, l: land, r: RTL, m: modes
    const int ap = MAV_AUTOPILOT_ARDUPILOTMEGA;
    const int px4 = MAV_AUTOPILOT_PX4;
    QTest::newRow("copter disarmed 0x51") << 2 << ap << 0x51 << "DISARMED" << "POS HOLD" << "atm";
    // 0xD1 is 0x51 with 0x80 added. Take-off stays on offer while armed, since the vehicle may be
    // standing on the ground with its motors running; land and return to launch come only with
    // arming.
    QTest::newRow("copter armed 0xD1") << 2 << ap << 0xD1 << "ARMED" << "POS HOLD" << "dtlrm";
    QTest::newRow("copter armed guided 0xD9") << 2 << ap << 0xD9 << "ARMED" << "POS HOLD" << "dtlrm";
    // Type 13 is a hexarotor, which uses the same copter modes as the quadrotor.
    QTest::newRow("copter armed auto 0xDD") << 13 << ap << 0xDD << "ARMED" << "POS HOLD" << "dtlrm";
    // With no bit set at all the vehicle still counts as disarmed, not as unknown.
    QTest::newRow("copter disarmed nothing set 0x00") << 2 << ap << 0x00 << "DISARMED" << "POS HOLD" << "atm";
    QTest::newRow("plane armed 0x91") << 1 << ap << 0x91 << "ARMED" << "FBW A" << "dtlrm";
    QTest::newRow("plane armed 0x99") << 1 << ap << 0x99 << "ARMED" << "FBW A" << "dtlrm";
    QTest::newRow("plane armed 0xD5") << 1 << ap << 0xD5 << "ARMED" << "FBW A" << "dtlrm";
    QTest::newRow("plane disarmed 0x59") << 1 << ap << 0x59 << "DISARMED" << "FBW A" << "atm";
    QTest::newRow("quad-plane armed 0xC1") << int(MAV_TYPE_VTOL_TILTROTOR) << ap << 0xC1 << "ARMED" << "QHOVER" << "dtlrm";
    // Without a known mode table arming, disarming and return to launch remain, while take-off,
    // land and the mode menu are withheld.
    QTest::newRow("PX4 copter armed 0x9D") << 2 << px4 << 0x9D << "ARMED" << "" << "dr";
    QTest::newRow("PX4 copter disarmed 0x1D") << 2 << px4 << 0x1D << "DISARMED" << "" << "a";
    // The autopilot alone does not decide: a rover on ArduPilot gets no menu either.
    QTest::newRow("ArduPilot rover armed 0x81") << int(MAV_TYPE_GROUND_ROVER) << ap << 0x81 << "ARMED" << "" << "dr";
}

void TestFlyViewPresenter::vehicleStateFromHeartbeat()
{
    QFETCH(int, type);
    QFETCH(int, autopilot);
    QFETCH(int, baseMode);
    QFETCH(QString, armedText);
    QFETCH(QString, aMode);
    QFETCH(QString, actions);
    QVERIFY(vehicleIs(uint8_t(type), uint8_t(autopilot), uint8_t(baseMode)));
    FlyViewPresenter presenter;
    presenter.refresh();
    QCOMPARE(presenter.armedText(), armedText);
    QCOMPARE(presenter.armed(), armedText == QLatin1String("ARMED"));
    // An empty name in the row stands for an unknown type: no menu, no mode name, and a reason the
    // page can show in their place.
    if (aMode.isEmpty()) {
        QVERIFY(presenter.modeList().isEmpty());
        QVERIFY(presenter.flightMode().isEmpty());
        QVERIFY(!presenter.typeReason().isEmpty());
    } else {
        QVERIFY2(presenter.modeList().contains(aMode), qPrintable(presenter.modeList().join(',')));
        QCOMPARE(presenter.typeReason(), QString());
    }
    // Collects what is offered into one string, so a single comparison catches a missing action as
    // well as one too many.
    QString offered;
    if (presenter.canArm()) offered += 'a';
    if (presenter.canDisarm()) offered += 'd';
    if (presenter.canTakeOff()) offered += 't';
    if (presenter.canLand()) offered += 'l';
    if (presenter.canReturnToLaunch()) offered += 'r';
    if (presenter.canChangeMode()) offered += 'm';
    QCOMPARE(offered, actions);
}

// A vehicle whose mode numbers the station does not know gets none: no guessed take-off, land or
// mode number leaves the station, whichever way it is asked for.
void TestFlyViewPresenter::unidentifiedVehicleSendsNoPlaceholder()
{
    // Armed on purpose of the check: land is withheld from a disarmed vehicle anyway, so only an
    // armed one shows that the unknown autopilot is what withholds it.
    QVERIFY(vehicleIs(MAV_TYPE_QUADROTOR, MAV_AUTOPILOT_PX4, 0xD1));
    QCOMPARE(VehicleTypeManager::getInstance()->getVehicleType(), QString());
    QCOMPARE(VehicleTypeManager::getInstance()->unknownTypeReason(),
             QStringLiteral("Flight modes of autopilot 12 are not known"));
    FlyViewPresenter presenter;
    presenter.refresh();
    QVERIFY(!presenter.canTakeOff());
    QVERIFY(!presenter.canLand());
    // Taken before the first call; frames from earlier tests lie below this index and are not
    // searched.
    const int from = m_vehicle.frameCount();
    // First through the presenter, although it offers none of these actions now.
    presenter.takeOff(10, 0);
    presenter.land();
    presenter.selectModeAt(0);
    Flightflyplanning *flight = Flightflyplanning::getInstance();
    // Then one layer down, past the presenter's checks, so the sender itself has to refuse when it
    // knows no mode numbers.
    flight->sendTakeOff(10);
    flight->flightLand();
    flight->changeFlightMode(5);
    flight->setGuidedFlightMode();
    flight->setLandFlightMode();
    flight->setBrakeFlightMode(1);
    const int marker = sendMarker(from);
    QVERIFY(marker >= 0);
    // The marker is a COMMAND_LONG too, so the loop has to stop before it. Other messages of the
    // station may pass; a mode change or a command may not.
    for (int i = from; i < marker; ++i) {
        const FakeVehicle::Frame &f = m_vehicle.frame(i);
        QVERIFY2(f.msg.msgid != MAVLINK_MSG_ID_SET_MODE && f.msg.msgid != MAVLINK_MSG_ID_COMMAND_LONG,
                 qPrintable(QStringLiteral("message %1 sent").arg(f.msg.msgid)));
    }
}

// After a plane (its banner and heartbeat), a copter on the same link is a copter: its take-off is
// the copter's, not the plane's VTOL take-off.
void TestFlyViewPresenter::anotherVehicleStartsIdentityAfresh()
{
    VehicleTypeManager *types = VehicleTypeManager::getInstance();
    QVERIFY(vehicleIs(MAV_TYPE_FIXED_WING, MAV_AUTOPILOT_ARDUPILOTMEGA, 0x51));
    // The banner gives the station a second source for the identity, the firmware name, which must
    // not outlive the plane.
    m_vehicle.sendStatusText(6, "ArduPlane V4.3.0 (a1b2c3d4)");
    QTRY_COMPARE(types->getFirmwareKind(), QStringLiteral("ArduPlane"));
    QCOMPARE(types->getVehicleType(), QStringLiteral("Plane"));
    QCOMPARE(int(types->vehicleTakeOffCommand()), int(MAV_CMD_NAV_VTOL_TAKEOFF));

    // No copter banner is sent, so the heartbeat alone has to do away with the plane's firmware
    // identity. The vehicle is armed and of a known type, so take-off can go ahead.
    QVERIFY(vehicleIs(MAV_TYPE_QUADROTOR, MAV_AUTOPILOT_ARDUPILOTMEGA, 0xD1));
    QCOMPARE(types->getVehicleType(), QStringLiteral("QuadCopter"));
    FlyViewPresenter presenter;
    presenter.refresh();
    QVERIFY(presenter.modeList().contains("POS HOLD"));
    const int from = m_vehicle.frameCount();
    presenter.takeOff(12, 0);
    // Skips a possible arm command and takes the first other command. It is not narrowed to
    // NAV_TAKEOFF, so that a wrong take-off command is found and reported by the comparison below.
    const int takeOff = m_vehicle.waitForFrame([](const FakeVehicle::Frame &f) {
        return f.msg.msgid == MAVLINK_MSG_ID_COMMAND_LONG
               && f.decode<mavlink_command_long_t>().command != MAV_CMD_COMPONENT_ARM_DISARM;
    }, 3000, from);
    QVERIFY(takeOff >= 0);
    const auto command = m_vehicle.frame(takeOff).decode<mavlink_command_long_t>();
    QCOMPARE(int(command.command), int(MAV_CMD_NAV_TAKEOFF));
    // Parameter 7 of the take-off command is the altitude, here the 12 passed to takeOff().
    QCOMPARE(command.param7, 12.0f);
    // Read without another wait, so the change to GUIDED has to reach the vehicle no later than
    // the take-off command.
    const QList<FakeVehicle::Frame> modes = m_vehicle.framesOf(MAVLINK_MSG_ID_SET_MODE);
    QVERIFY(!modes.isEmpty());
    QCOMPARE(int(modes.last().decode<mavlink_set_mode_t>().custom_mode), 4); // copter GUIDED
}

void TestFlyViewPresenter::commandAnswer_data()
{
    QTest::addColumn<int>("vehicleResult"); // -1: the vehicle stays silent
    QTest::addColumn<QString>("shown");
    QTest::newRow("accepted") << int(MAV_RESULT_ACCEPTED) << "Arm/Disarm succesful";
    QTest::newRow("denied") << int(MAV_RESULT_DENIED) << "Arm/Disarm failed (Arm): denied";
    QTest::newRow("no answer") << -1 << "Arm: no answer from the vehicle";
}

// Follows one arm command from the click to its end, which is either the vehicle's acknowledgement
// or the deadline. Both ends must clear the waiting state, report once, set the text and leave a
// log entry.
void TestFlyViewPresenter::commandAnswer()
{
    QFETCH(int, vehicleResult);
    QFETCH(QString, shown);
    m_vehicle.setCommandResult(MAV_CMD_COMPONENT_ARM_DISARM, vehicleResult);
    FlyViewPresenter presenter;
    // Shortened so that the silent row reaches its deadline well within the 3 s wait below.
    presenter.setCommandTimeoutMs(400);
    presenter.refresh();
    QVERIFY(presenter.canArm());
    QSignalSpy answered(&presenter, &FlyViewPresenter::commandAnswered);
    presenter.arm();
    // The control shows the wait until the answer or the deadline.
    QVERIFY(presenter.isWaiting(FlyViewPresenter::Arm));
    QCOMPARE(presenter.waitingActions(), QVariantList{int(FlyViewPresenter::Arm)});
    QVERIFY(answered.wait(3000));
    QCOMPARE(answered.count(), 1);
    QVERIFY(!presenter.isWaiting(FlyViewPresenter::Arm));
    QVERIFY(presenter.waitingActions().isEmpty());
    // The outcome stays in the Status Log with its time.
    const QRegularExpression entry(QStringLiteral("^") + QRegularExpression::escape(shown)
                                   + QStringLiteral("_\\d\\d:\\d\\d:\\d\\d:\\d{3}$"));
    const QStringList log = HandleMavlinkResponse::getInstance()->errorMessages();
    // Searches the whole log, since entries of other tests can stand around this one.
    QVERIFY2(std::any_of(log.cbegin(), log.cend(), [&](const QString &e) { return entry.match(e).hasMatch(); }),
             qPrintable(log.join('\n')));
    QCOMPARE(answered.at(0).at(0).toInt(), int(FlyViewPresenter::Arm));
    // The row's -1 for a silent vehicle comes out as NoAnswer; any other result is passed on with
    // the vehicle's number.
    QCOMPARE(answered.at(0).at(1).toInt(), vehicleResult < 0 ? int(FlyViewPresenter::NoAnswer) : vehicleResult);
    QCOMPARE(presenter.commandText(), shown);
    // One answer per command: a late acknowledgement after the deadline changes nothing.
    if (vehicleResult < 0) {
        // The acknowledgement goes out first and the text second on the same stream. Once the text
        // is shown, the late acknowledgement has been handled, and the count can be checked
        // without a fixed delay.
        m_vehicle.sendCommandAck(MAV_CMD_COMPONENT_ARM_DISARM, MAV_RESULT_ACCEPTED);
        m_vehicle.sendStatusText(6, "barrier");
        QTRY_COMPARE(HandleMavlinkResponse::getInstance()->getErrorMessage(), QStringLiteral("barrier"));
        QCOMPARE(answered.count(), 1);
    }
}

// Walks one vehicle through disarmed, armed on the ground, paused, flying and back on the ground,
// checking at each stage which actions are offered.
void TestFlyViewPresenter::gatingFollowsArming()
{
    FlyViewPresenter presenter;
    presenter.refresh();
    QVERIFY(presenter.canArm());
    QVERIFY(!presenter.canDisarm());
    QVERIFY(!presenter.canLand());
    QVERIFY(presenter.canTakeOff());
    QVERIFY(showVehicleState(m_vehicle, kArmed, kLoiter));
    presenter.refresh();
    QVERIFY(!presenter.canArm());
    QVERIFY(presenter.canDisarm());
    QVERIFY(presenter.canPause());
    // Continue belongs to a paused mission; being armed is not enough for it.
    QVERIFY(!presenter.canContinue());
    presenter.pauseMission();
    // The pause shows as soon as it is asked for; nothing here waits for the vehicle's answer.
    QVERIFY(presenter.missionPaused());
    QVERIFY(presenter.canContinue());
    // Armed and 15 m up: flying, so no take-off.
    mavlink_global_position_int_t pos{};
    pos.lat = 473977420;
    pos.lon = 85455940;
    // Millimetres above home, so 15000 is 15 m.
    pos.relative_alt = 15000;
    m_vehicle.send(MAVLINK_MSG_ID_GLOBAL_POSITION_INT, pos);
    QTRY_VERIFY((presenter.refresh(), presenter.airborne()));
    QVERIFY(!presenter.canTakeOff());
    // Checks the way down and also puts the store back on the ground, where the tests that follow
    // begin.
    pos.relative_alt = 0;
    m_vehicle.send(MAVLINK_MSG_ID_GLOBAL_POSITION_INT, pos);
    QTRY_VERIFY((presenter.refresh(), !presenter.airborne()));
}

// The command reached in the flight before says nothing about the next one: arming starts it at 0.
void TestFlyViewPresenter::newFlightStartsTheMissionProgressAfresh()
{
    MavlinkAdapter *adapter = MavlinkAdapter::getInstance();
    FlyViewPresenter presenter;
    // The presenter must have seen the vehicle disarmed, because the change to armed is what marks
    // a new flight.
    presenter.refresh();
    QVERIFY(!presenter.armed());
    // The count is read out of the status text, so "Reached command #5" has to arrive as 5.
    // Without it the reset below would have nothing to clear.
    m_vehicle.sendStatusText(MAV_SEVERITY_INFO, QStringLiteral("Reached command #5"));
    QTRY_COMPARE(adapter->getLatestCommandCount(), 5);
    QVERIFY(showVehicleState(m_vehicle, kArmed, kLoiter));
    presenter.refresh();
    QVERIFY(presenter.armed());
    QCOMPARE(adapter->getLatestCommandCount(), 0);
    // In flight the vehicle's reports count again.
    m_vehicle.sendStatusText(MAV_SEVERITY_INFO, QStringLiteral("Reached command #1"));
    QTRY_COMPARE(adapter->getLatestCommandCount(), 1);
    // Another refresh while still armed must not clear the count; the reset belongs to the moment
    // of arming, not to the armed state.
    presenter.refresh();
    QCOMPARE(adapter->getLatestCommandCount(), 1);
}

// Disarm always asks; land and return to launch ask while the vehicle flies, not on the ground.
void TestFlyViewPresenter::asksBeforeEndingAFlight()
{
    QVERIFY(showVehicleState(m_vehicle, kArmed, kLoiter));
    FlyViewPresenter presenter;
    // Sets the height in millimetres and waits for the store, which keeps the same unit.
    auto altitude = [&](int millimetres) {
        mavlink_global_position_int_t pos{};
        pos.lat = 473977420;
        pos.lon = 85455940;
        pos.relative_alt = millimetres;
        m_vehicle.send(MAVLINK_MSG_ID_GLOBAL_POSITION_INT, pos);
        return QTest::qWaitFor([&] { return UIUpdater::getInstance()->getRelativeAltitudeValue() == millimetres; }, 3000);
    };
    // Sent explicitly, because the store may hold a height from an earlier test and "on the
    // ground" is judged by it.
    QVERIFY(altitude(0));
    presenter.refresh();
    QVERIFY(presenter.asksFirst(FlyViewPresenter::Disarm));
    QVERIFY(!presenter.asksFirst(FlyViewPresenter::Land));
    QVERIFY(!presenter.asksFirst(FlyViewPresenter::ReturnToLaunch));
    QVERIFY(altitude(20000));
    presenter.refresh();
    QVERIFY(presenter.airborne());
    QVERIFY(presenter.asksFirst(FlyViewPresenter::Disarm));
    QVERIFY(presenter.asksFirst(FlyViewPresenter::Land));
    QVERIFY(presenter.asksFirst(FlyViewPresenter::ReturnToLaunch));
    // A pause does not end the flight, so it goes out without a question even in the air.
    QVERIFY(!presenter.asksFirst(FlyViewPresenter::Pause));
    // Leaves the shared store on the ground for the next test.
    QVERIFY(altitude(0));
}

// A 4 s radio gap on TCP: the values go stale, the log and the speech say so; the working
// connection stays open, and the values come back on it with the vehicle.
void TestFlyViewPresenter::silentLinkIsStaleThenRecovers()
{
    FlyViewPresenter presenter;
    presenter.refresh();
    QVERIFY(presenter.vehicleSeen());
    QVERIFY(!presenter.stale());
    QSignalSpy lost(&presenter, &FlyViewPresenter::linkLost);
    QSignalSpy restored(&presenter, &FlyViewPresenter::linkRestored);
    // Phrases from earlier tests would otherwise satisfy the check for "Drone Disconnected" below.
    if (m_speech)
        m_speech->spoken.clear();
    // Compared again at the end: the same number means that the station never opened a second
    // connection.
    const int connections = m_vehicle.tcpConnectionCount();

    // The socket stays open and only the data stops, as in a radio gap. This is what sets the test
    // apart from a closed connection, where reconnecting is right.
    m_vehicle.stopHeartbeat();
    QVERIFY(lost.wait(6000));
    presenter.refresh();
    QVERIFY(presenter.stale());
    QVERIFY(presenter.staleSeconds() >= 2);
    QVERIFY(presenter.staleText().startsWith("no data for "));
    // Commands are withheld while the state on show is old, although it still reads DISARMED.
    QVERIFY(!presenter.canArm());
    // The values stay on show.
    QCOMPARE(presenter.armedText(), QStringLiteral("DISARMED"));
    const QStringList log = HandleMavlinkResponse::getInstance()->errorMessages();
    QVERIFY(std::any_of(log.cbegin(), log.cend(), [](const QString &e) { return e.startsWith("Link lost: no data for "); }));
    QVERIFY(m_speech);
    QVERIFY(m_speech->spoken.contains("Drone Disconnected"));
    // Checked during the gap as well as after it, since a reconnect would tear down a connection
    // that still works.
    QVERIFY(!m_link->isReconnecting());

    // Adds a second to the time-out already passed, so the link has been stale for a while before
    // the vehicle returns.
    QTest::qWait(1000);
    m_vehicle.startHeartbeat(200);
    // wait() sees only signals emitted after it starts; the count accepts one that came before.
    QVERIFY(restored.wait(5000) || restored.count() == 1);
    presenter.refresh();
    QVERIFY(!presenter.stale());
    QVERIFY(presenter.canArm());
    QVERIFY(!m_link->isReconnecting());
    // The whole gap is reported as one loss, not once for each check that finds the link silent.
    QCOMPARE(lost.count(), 1);
    QCOMPARE(m_vehicle.tcpConnectionCount(), connections);
}

// A vehicle streaming at 50 Hz: the page gets attitude and map at most 30 times a second and the
// instrument values at most 15, never two publishes of a group closer than its period; the last
// values sent are on show within one period of being stored; arming shows at once.
void TestFlyViewPresenter::telemetryIsCoalescedToTheDisplayRate()
{
    UIUpdater *store = UIUpdater::getInstance();
    FlyViewPresenter presenter;
    presenter.refresh();
    QElapsedTimer clock;
    clock.start();
    // Times of the publishes in nanoseconds, one list for each group, because the two groups have
    // different periods.
    QList<qint64> attitude, values;
    qint64 lastAttitudeStored = -1, lastValuesStored = -1;
    // The presenter's signals mark what reaches the page and the store's signals mark what
    // arrived; comparing their times gives the delay.
    connect(&presenter, &FlyViewPresenter::attitudeChanged, this, [&] { attitude << clock.nsecsElapsed(); });
    connect(&presenter, &FlyViewPresenter::valuesChanged, this, [&] { values << clock.nsecsElapsed(); });
    // The store lives on after this test, so these connections take the presenter as context and
    // end with it. The lambdas write to local variables and must not be called after the function
    // returns.
    connect(store, &UIUpdater::attitudeStored, &presenter, [&] { lastAttitudeStored = clock.nsecsElapsed(); });
    connect(store, &UIUpdater::valuesStored, &presenter, [&] { lastValuesStored = clock.nsecsElapsed(); });
    // Connected after the presenter's own handler: arming and the mode are on show when the
    // heartbeat is stored.
    bool stateAtOnce = false;
    connect(store, &UIUpdater::heartbeatStored, &presenter, [&] {
        // Skips the disarmed heartbeats before the change. The test is made inside the store's
        // signal, so waiting for the next display tick would be too late.
        if (store->getArmedStatus())
            stateAtOnce = presenter.armed() && presenter.canDisarm() && presenter.flightMode() == QLatin1String("GUIDED");
    });

    int n = 0;
    QTimer stream;
    // A coarse timer may be off by some percent, which would blur the 20 ms spacing of the rounds.
    stream.setTimerType(Qt::PreciseTimer);
    connect(&stream, &QTimer::timeout, this, [&] { sendRound(++n); });
    stream.start(20);
    QTest::qWait(300); // the stream settling
    // Both lists start empty with the measured time, so the publishes of the settling phase do not
    // count towards the rates.
    attitude.clear();
    values.clear();
    const qint64 from = clock.nsecsElapsed();
    QTest::qWait(1000);
    // Arming falls in the middle of the measured time, so the immediate change of state is checked
    // under full load.
    QVERIFY(showVehicleState(m_vehicle, kArmed, kGuided));
    QVERIFY(stateAtOnce);
    QTest::qWait(1000);
    const double seconds = double(clock.nsecsElapsed() - from) * 1e-9;
    stream.stop();
    // Read after the timer has stopped, so this is the number of the last round sent and the
    // expected values below can be derived from it.
    const int last = n;

    const double attitudeRate = attitude.size() / seconds;
    const double valuesRate = values.size() / seconds;
    // The upper limit is the display rate. The lower one is kept wide for a busy machine and
    // catches a presenter that has stopped publishing.
    QVERIFY2(attitudeRate <= 30 && attitudeRate >= 10,
             qPrintable(QStringLiteral("attitude %1/s").arg(attitudeRate)));
    QVERIFY2(valuesRate <= 15 && valuesRate >= 5,
             qPrintable(QStringLiteral("values %1/s").arg(valuesRate)));
    // Periods in ns (1/30 s and 1/15 s), less a millisecond for the clocks' rounding.
    const qint64 fastPeriod = 1000000000LL / 30 - 1000000;
    const qint64 valuesPeriod = 1000000000LL / 15 - 1000000;
    for (int i = 1; i < attitude.size(); ++i)
        QVERIFY2(attitude.at(i) - attitude.at(i - 1) >= fastPeriod, qPrintable(QString::number(attitude.at(i) - attitude.at(i - 1))));
    for (int i = 1; i < values.size(); ++i)
        QVERIFY2(values.at(i) - values.at(i - 1) >= valuesPeriod, qPrintable(QString::number(values.at(i) - values.at(i - 1))));

    // The last round arrives and is shown as sent, within one period of being stored.
    QTRY_COMPARE(store->getRelativeAltitudeValue(), double(500 + last));
    QTRY_COMPARE(presenter.altitude(), (500 + last) / 1000.0);
    QTRY_COMPARE(presenter.roll(), store->getRollAngleValue());
    // The raw roll is in radians as sent, while the presenter works with the store's angle value;
    // checking both ties the shown angle to this round.
    QCOMPARE(store->getRollValue(), 0.001f * float(last % 500));
    QCOMPARE(presenter.pitch(), store->getPitchAngleValue());
    QCOMPARE(presenter.heading(), store->getYawAngleValue());
    QCOMPARE(presenter.latitude(), (473977420 + last * 10) * 1e-7);
    QCOMPARE(presenter.groundSpeedText(), QString::number(0.1f * float(last % 100), 'f', 1) + QStringLiteral(" m/s"));
    QCOMPARE(presenter.loadText(), QString::number((last % 1000) / 10.0, 'f', 1) + QStringLiteral(" %"));
    // Compares the beginning only, because the unit and the clipping counts follow in the same
    // text.
    QVERIFY2(presenter.vibrationText().startsWith(QString::number(0.1f * float(last % 400), 'f', 1) + QStringLiteral(" / 2.0 / 3.0")),
             qPrintable(presenter.vibrationText()));
    QVERIFY(lastAttitudeStored > 0 && lastValuesStored > 0);
    // The last publish must come after the last store, otherwise the page would keep an older
    // attitude for good once the stream ends. The limit is one tick plus 20 ms for scheduling.
    QVERIFY2(attitude.last() >= lastAttitudeStored
                 && attitude.last() - lastAttitudeStored <= FlyViewPresenter::kTickMs * 1000000LL + 20000000,
             qPrintable(QString::number(attitude.last() - lastAttitudeStored)));
    // The same rule for the slower group, with its own period.
    QVERIFY2(values.last() >= lastValuesStored
                 && values.last() - lastValuesStored <= FlyViewPresenter::kValuesMs * 1000000LL + 20000000,
             qPrintable(QString::number(values.last() - lastValuesStored)));
    QVERIFY(showVehicleState(m_vehicle, kDisarmed, kLoiter));
}

// A hidden page is not redrawn for telemetry; shown again, it has the newest values at once.
void TestFlyViewPresenter::hiddenPageIsBroughtUpToDateWhenShown()
{
    FlyViewPresenter presenter;
    // Set before any round is sent, so nothing of the new data can be published while the page
    // still counts as shown.
    presenter.setActive(false);
    QSignalSpy attitude(&presenter, &FlyViewPresenter::attitudeChanged);
    QSignalSpy values(&presenter, &FlyViewPresenter::valuesChanged);
    // Rounds 1000 to 1009, so the last altitude is 500 + 1009 = 1509 mm. Waiting for it shows that
    // all ten altitudes have gone into the store.
    for (int n = 1000; n < 1010; ++n)
        sendRound(n);
    QTRY_COMPARE(UIUpdater::getInstance()->getRelativeAltitudeValue(), 1509.0);
    // Two full periods of the slower group give a publish that was still pending the time to
    // appear and fail the test.
    QTest::qWait(2 * FlyViewPresenter::kValuesMs);
    // Showing the page is the marker: nothing was published before it.
    QCOMPARE(attitude.count(), 0);
    QCOMPARE(values.count(), 0);
    presenter.setActive(true);
    // Read straight after setActive(), without the event loop: the page is brought up to date by
    // the call itself, with one publish for each group and not one for each round missed.
    QCOMPARE(attitude.count(), 1);
    QCOMPARE(values.count(), 1);
    QCOMPARE(presenter.altitude(), 1.509);
    QCOMPARE(presenter.roll(), UIUpdater::getInstance()->getRollAngleValue());
}

// Rounds to the nearest 1e-7 degree, since a latitude times 1e7 can come out just below the whole
// number meant.
bool TestFlyViewPresenter::positionAt(double latitude)
{
    mavlink_gps_raw_int_t gps{};
    gps.lat = int32_t(std::lround(latitude * 1e7));
    gps.lon = 85455940;
    gps.fix_type = 3;
    gps.satellites_visible = 10;
    m_vehicle.send(MAVLINK_MSG_ID_GPS_RAW_INT, gps);
    return QTest::qWaitFor([&] { return std::fabs(UIUpdater::getInstance()->getGPSLatitudeValue() - latitude) < 1e-7; }, 3000);
}

// The operator's Disconnect ends the vehicle's session: no loss is reported, nothing reconnects,
// and the next Connect starts with no trail and no home. A connection that went away by itself is
// a lost link, reopened by the station, and the session (trail, home) goes on.
void TestFlyViewPresenter::sessionEndsOnlyWithTheOperatorsDisconnect_data()
{
    QTest::addColumn<bool>("byOperator");
    QTest::newRow("operator's Disconnect, then Connect") << true;
    QTest::newRow("connection dropped, reopened by the station") << false;
}

void TestFlyViewPresenter::sessionEndsOnlyWithTheOperatorsDisconnect()
{
    QFETCH(bool, byOperator);
    ConnectionPresenter connection;
    FlyViewPresenter presenter;
    // The two positions are 0.0001 degree apart, about 11 m, far enough for a trail point each.
    QVERIFY(positionAt(47.3901));
    presenter.refresh();
    QVERIFY(positionAt(47.3902));
    presenter.refresh();
    // The home is sent once and not again later in the test, so what each branch finds afterwards
    // was either kept or dropped by the station.
    mavlink_home_position_t home{};
    home.latitude = 473900000;
    home.longitude = 85455940;
    m_vehicle.send(MAVLINK_MSG_ID_HOME_POSITION, home);
    QVERIFY(QTest::qWaitFor([&] { presenter.refresh(); return presenter.homeValid(); }, 3000));
    const int trailBefore = presenter.trail().size();
    QVERIFY(trailBefore >= 2);
    QSignalSpy lost(&presenter, &FlyViewPresenter::linkLost);
    QSignalSpy dropped(&connection, &ConnectionPresenter::linkDropped);
    if (m_speech)
        m_speech->spoken.clear();
    HandleMavlinkResponse *log = HandleMavlinkResponse::getInstance();
    // Emptied so that the operator's branch can demand exactly one line in the log, its own
    // barrier.
    log->clearErrorMessage();
    const int connections = m_vehicle.tcpConnectionCount();

    if (byOperator) {
        connection.disconnectLink();
        // The port is closed by the time disconnectLink() returns; no wait is needed before the
        // session is checked.
        QVERIFY(!m_link->isSerialPortOpen());
        presenter.refresh();
        QVERIFY(presenter.trail().isEmpty());
        QVERIFY(!presenter.homeValid());
        // With the session gone the page shows no vehicle, which is different from a vehicle whose
        // data is stale.
        QVERIFY(!presenter.vehicleSeen());
        // Past the no-data time-out of the closed link (3 s for TCP), a marker in the log: nothing
        // before it says the link was lost, and no reconnect was started.
        QTest::qWait(3500);
        log->addStationMessage(QStringLiteral("barrier"));
        const QStringList lines = log->errorMessages();
        QVERIFY2(lines.size() == 1 && lines.first().startsWith(QStringLiteral("barrier")), qPrintable(lines.join('\n')));
        QCOMPARE(lost.count(), 0);
        QCOMPARE(dropped.count(), 0);
        QVERIFY(m_speech);
        // A silent vehicle after the operator's own Disconnect is expected, so it is not announced
        // as a loss.
        QVERIFY2(!m_speech->spoken.contains(QStringLiteral("Drone Disconnected")), qPrintable(m_speech->spoken.join(',')));
        QVERIFY(!m_link->isReconnecting());
        QCOMPARE(m_vehicle.tcpConnectionCount(), connections);

        // The operator connects again: a new session.
        connection.openTcp(QStringLiteral("127.0.0.1"), QString::number(m_vehicle.tcpPort()));
        QVERIFY(m_vehicle.waitForTcpClient());
        QTRY_VERIFY(m_link->hasVehicleHeartbeat());
        QVERIFY(positionAt(47.3903));
        presenter.refresh();
        // One point, the new position. A longer trail would mean that the old session had leaked
        // into the new one.
        QCOMPARE(presenter.trail().size(), 1);
        QCOMPARE(presenter.trail().first().latitude(), 47.3903);
        // The vehicle has not sent a home in this session, and the old one could be a different
        // place.
        QVERIFY(!presenter.homeValid());
    } else {
        // The vehicle's end closes the connection, so for the station the link went away without
        // the operator's doing.
        m_vehicle.disconnectLink();
        QVERIFY(lost.wait(8000));
        // A higher count than before shows that the station opened a new connection by itself; the
        // long time-out leaves room for its reconnect interval.
        QTRY_VERIFY_WITH_TIMEOUT(m_vehicle.tcpConnectionCount() > connections, 12000);
        QTRY_VERIFY(m_link->hasVehicleHeartbeat());
        QVERIFY(positionAt(47.3903));
        presenter.refresh();
        // The new position is about 11 m from the last one and is added to the old trail, so one
        // more point means both that the trail was kept and that it goes on growing.
        QCOMPARE(presenter.trail().size(), trailBefore + 1);
        QVERIFY(presenter.homeValid());
        const QStringList lines = log->errorMessages();
        QVERIFY(std::any_of(lines.cbegin(), lines.cend(), [](const QString &e) { return e.startsWith("Link lost: "); }));
    }
}

// A sensor is named as unhealthy when its bit is set in present and clear in health. In the second
// row the compass is present but missing from health, so it alone is named; in the third GPS and
// the pre-arm check are, joined by a comma. The vibration rows put 29.9 at good, 35 at high and 60
// at severe.
void TestFlyViewPresenter::loadHealthAndVibration_data()
{
    QTest::addColumn<int>("load");
    QTest::addColumn<uint>("present");
    QTest::addColumn<uint>("health");
    QTest::addColumn<float>("worstVibration");
    QTest::addColumn<QString>("loadText");
    QTest::addColumn<QString>("healthText");
    QTest::addColumn<int>("level");
    const uint gyro = MAV_SYS_STATUS_SENSOR_3D_GYRO;
    const uint mag = MAV_SYS_STATUS_SENSOR_3D_MAG;
    const uint gps = MAV_SYS_STATUS_SENSOR_GPS;
    const uint prearm = MAV_SYS_STATUS_PREARM_CHECK;
    // The load comes in tenths of a percent, so 453 reads as 45.3 %.
    QTest::newRow("all healthy, calm") << 453 << (gyro | mag | gps) << (gyro | mag | gps) << 12.0f << "45.3 %"
                                       << "All healthy" << int(FlyViewPresenter::VibrationGood);
    QTest::newRow("compass failing, shaking") << 801 << (gyro | mag | gps) << (gyro | gps) << 35.0f << "80.1 %"
                                              << "Unhealthy: compass" << int(FlyViewPresenter::VibrationHigh);
    QTest::newRow("GPS and pre-arm failing, severe") << 1000 << (gyro | gps | prearm) << gyro << 60.0f << "100.0 %"
                                                     << "Unhealthy: GPS, pre-arm check"
                                                     << int(FlyViewPresenter::VibrationSevere);
    // A sensor the vehicle does not have is not unhealthy for want of its health bit.
    QTest::newRow("absent sensor") << 0 << gyro << gyro << 29.9f << "0.0 %" << "All healthy"
                                   << int(FlyViewPresenter::VibrationGood);
}

// SYS_STATUS and VIBRATION from the vehicle reach the instrument panel's texts.
void TestFlyViewPresenter::loadHealthAndVibration()
{
    QFETCH(int, load);
    QFETCH(uint, present);
    QFETCH(uint, health);
    QFETCH(float, worstVibration);
    QFETCH(QString, loadText);
    QFETCH(QString, healthText);
    QFETCH(int, level);
    FlyViewPresenter presenter;
    presenter.refresh();
    mavlink_sys_status_t status{};
    status.load = uint16_t(load);
    status.onboard_control_sensors_present = present;
    status.onboard_control_sensors_enabled = present;
    status.onboard_control_sensors_health = health;
    status.voltage_battery = 12600;
    m_vehicle.send(MAVLINK_MSG_ID_SYS_STATUS, status);
    mavlink_vibration_t vibration{};
    // The row's value goes to the y axis and is larger than x and z in each row, so the level has
    // to follow the worst axis and not just the first.
    vibration.vibration_x = 4.0f;
    vibration.vibration_y = worstVibration;
    vibration.vibration_z = 6.5f;
    // Only the third counter is set, which shows that the three clipping counts keep their order
    // in the text.
    vibration.clipping_2 = 3;
    m_vehicle.send(MAVLINK_MSG_ID_VIBRATION, vibration);
    // No refresh() here: the values have to reach the texts by the presenter's own publishing. The
    // load differs from row to row, so its text also shows that this row's SYS_STATUS has arrived,
    // and the sensor health came in the same message.
    QTRY_COMPARE(presenter.loadText(), loadText);
    QTRY_COMPARE(presenter.vibrationLevel(), level);
    QCOMPARE(presenter.sensorHealthText(), healthText);
    QCOMPARE(presenter.sensorsHealthy(), health == present);
    QCOMPARE(presenter.vibrationText(), QStringLiteral("4.0 / %1 / 6.5 m/s², clipping 0 / 0 / 3")
                                            .arg(double(worstVibration), 0, 'f', 1));
}

// During a flight the battery is sampled every second; a fast drop far from home turns the advice
// to a return, said once in the Status Log and aloud.
void TestFlyViewPresenter::batteryReturnAdvice()
{
    // The advice depends on the time it takes to fly home, so the speed is fixed here: 1000 m at 5
    // m/s take 200 s.
    SettingsHandler::getInstance()->setFlightSpeed(5);
    FlyViewPresenter presenter;
    presenter.refresh();
    // The vehicle is disarmed, and advice is given during a flight only.
    QVERIFY(presenter.batteryAdvice().isEmpty());
    // Home, and the vehicle 1 km north of it: 200 s home at 5 m/s.
    mavlink_home_position_t home{};
    home.latitude = 473000000;
    home.longitude = 85000000;
    m_vehicle.send(MAVLINK_MSG_ID_HOME_POSITION, home);
    QTRY_VERIFY(presenter.homeValid());
    mavlink_gps_raw_int_t gps{};
    // Turns 1000 m into degrees on a sphere of 6371 km radius: about 0.0089932 degree, or 89932 in
    // the message's unit. With the longitude unchanged the distance is purely north.
    gps.lat = home.latitude + int32_t(std::lround(1000.0 / 6371000.0 * 180.0 / M_PI * 1e7));
    gps.lon = home.longitude;
    gps.fix_type = 3;
    m_vehicle.send(MAVLINK_MSG_ID_GPS_RAW_INT, gps);
    QTRY_VERIFY(presenter.vehicleValid());

    // The battery report falls by 0.05 V a second once the flight begins.
    QElapsedTimer clock;
    // The callback reads clock by reference, so it has to be stopped before clock goes out of
    // scope. The returned number is what stopPeriodic() needs.
    const int battery = m_vehicle.startPeriodic(100, [&] {
        mavlink_battery_status_t report{};
        // Until the clock runs the voltage stays at 12.6 V; 4 s into the flight it is 12.6 - 0.2 =
        // 12.4 V, sent as 12400 mV.
        const double volts = 12.6 - (clock.isValid() ? 0.05 * clock.elapsed() / 1000.0 : 0.0);
        report.voltages[0] = uint16_t(std::lround(volts * 1000));
        report.battery_remaining = 80;
        m_vehicle.send(MAVLINK_MSG_ID_BATTERY_STATUS, report);
    });
    // A full battery has to be in the store before the flight begins, so that the first sample is
    // not an old value from another test.
    QTRY_VERIFY(UIUpdater::getInstance()->getBatteryVoltageValue() > 12.5);
    m_speech->spoken.clear();
    // Started just before arming, so the drop begins with the flight and the first sample is still
    // close to 12.6 V.
    clock.start();
    QVERIFY(showVehicleState(m_vehicle, kArmed, kGuided));
    // The first sample alone: the bare threshold.
    QTRY_COMPARE_WITH_TIMEOUT(presenter.batteryAdvice(), QStringLiteral("Battery holds the way home (it needs 10.20 V)"),
                              3000);
    QVERIFY(!presenter.batteryReturnAdvised());
    // From the second sample on a rate is known. At 0.05 V a second the 200 s home would cost 10
    // V, far more than the 2.4 V between 12.6 V and the limit of 10.20 V, so the advice must turn
    // although the battery itself is still nearly full.
    QTRY_VERIFY_WITH_TIMEOUT(presenter.batteryReturnAdvised(), 8000);
    QVERIFY2(presenter.batteryAdvice().startsWith(QStringLiteral("Battery low: return to launch now")),
             qPrintable(presenter.batteryAdvice()));
    QTest::qWait(2 * FlyViewPresenter::kBatterySampleMs); // more low samples: still one entry
    const QStringList log = HandleMavlinkResponse::getInstance()->errorMessages();
    // Counted, not just looked for: the advice holds for each further sample, but it is logged
    // only when it turns.
    QCOMPARE(std::count_if(log.cbegin(), log.cend(),
                           [](const QString &e) { return e.startsWith(QLatin1String("Battery low: return to launch now")); }),
             1);
    QVERIFY(m_speech->spoken.contains(QStringLiteral("Battery low, return to launch")));
    m_vehicle.stopPeriodic(battery);

    // Landed and disarmed: no advice.
    QVERIFY(showVehicleState(m_vehicle, kDisarmed, kLoiter));
    // The advice goes with the end of the flight, even though the last voltage and its fall are
    // still known.
    QTRY_VERIFY(presenter.batteryAdvice().isEmpty());
}

// The middle is half the map in each direction, and its edges belong to it: 750 by 150 stays,
// while 751 or 149 moves the map. NaN stands for a vehicle that has no place on the map and must
// lead to a move, although comparisons with NaN are false.
void TestFlyViewPresenter::mapFollowsWhenTheVehicleLeavesTheMiddle_data()
{
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("y");
    QTest::addColumn<bool>("recentre");
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // A 1000 x 600 map: the middle is 250..750 by 150..450.
    QTest::newRow("centre") << 500.0 << 300.0 << false;
    QTest::newRow("inside the box edge") << 750.0 << 150.0 << false;
    QTest::newRow("right of the box") << 751.0 << 300.0 << true;
    QTest::newRow("above the box") << 500.0 << 149.0 << true;
    QTest::newRow("left, on the map") << 100.0 << 300.0 << true;
    QTest::newRow("off the map") << -40.0 << 700.0 << true;
    QTest::newRow("not on the map (NaN)") << nan << nan << true;
}

void TestFlyViewPresenter::mapFollowsWhenTheVehicleLeavesTheMiddle()
{
    QFETCH(double, x);
    QFETCH(double, y);
    QFETCH(bool, recentre);
    QCOMPARE(FlyViewPresenter::mustRecentre(x, y, 1000.0, 600.0), recentre);
    // A map not laid out yet is always moved.
    QVERIFY(FlyViewPresenter::mustRecentre(x, y, 0.0, 0.0));
}

// A JSON object supplies the parameters, and the folder is added under the offline directory's
// name unless the object names one itself. Anything that is not an object counts as no parameters,
// but the folder is still added, as the array row shows.
void TestFlyViewPresenter::mapPluginParameters_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QVariantMap>("expected");
    const QString offline = QStringLiteral("osm.mapping.offline.directory");
    QTest::newRow("none") << QString() << QString() << QVariantMap();
    QTest::newRow("object") << QStringLiteral(R"({"a": "1"})") << QString()
                            << QVariantMap{{QStringLiteral("a"), QStringLiteral("1")}};
    QTest::newRow("folder added") << QString() << QStringLiteral("/tiles")
                                  << QVariantMap{{offline, QStringLiteral("/tiles")}};
    QTest::newRow("folder named already") << QStringLiteral(R"({"osm.mapping.offline.directory": "/own"})")
                                          << QStringLiteral("/tiles")
                                          << QVariantMap{{offline, QStringLiteral("/own")}};
    QTest::newRow("not json") << QStringLiteral("not json") << QString() << QVariantMap();
    QTest::newRow("array") << QStringLiteral("[1, 2]") << QStringLiteral("/tiles")
                           << QVariantMap{{offline, QStringLiteral("/tiles")}};
}

void TestFlyViewPresenter::mapPluginParameters()
{
    QFETCH(QString, json);
    QFETCH(QString, folder);
    QFETCH(QVariantMap, expected);
    // Text that is present but not an object has to be reported. QtTest fails a test whose
    // announced message does not come, so this line demands the warning as well as keeping it out
    // of the output; an empty text must not warn.
    if (!json.isEmpty() && !json.startsWith(QLatin1Char('{')))
        QTest::ignoreMessage(QtWarningMsg, "Page: map plugin parameters are not a JSON object; none used");
    // The last argument is the name the warning begins with, "Page" here.
    QCOMPARE(FlyViewPresenter::mapPluginParameters(json, folder, QStringLiteral("Page")), expected);
}

// Supplies main() with an application object, whose event loop the timers, sockets and waits above
// need. The .moc file is included below because the class with Q_OBJECT is declared in this source
// file and not in a header.
QTEST_MAIN(TestFlyViewPresenter)
#include "tst_flyviewpresenter.moc"
