// Flight commands and mode changes against the fake vehicle over a TCP loopback link: every frame
// compared byte for byte with one built independently by the test kit, plus the mode menu, the
// mission speed, the delayed take-off and the two plan files.

#include "fakespeechengine.h"
#include "linkfixture.h"
#include "fakevehicle.h"
#include "mavframes.h"

#include "app/audiomodule.h"
#include "app/settingshandler.h"
#include "camera/camtriggerlocation.h"
#include "link/flightflyplanning.h"
#include "link/flightmodes.h"
#include "link/flightmodescontroller.h"
#include "link/myserialport.h"
#include "link/uiupdater.h"
#include "link/vehicletypemanager.h"
#include "mission/selectplanbackend.h"
#include "link/readdatabase.h"

#include <QDir>
#include <QFile>
#include <QTimer>
#include <QtTest>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

namespace {

using Frame = FakeVehicle::Frame;
using Action = std::function<void()>;

// One frame the vehicle must receive. `source` groups frames that share one sequence counter:
// 0 the class under test, 1 the parameter send facade.
struct Expected
{
    uint32_t msgid = 0;
    uint8_t compid = 190;
    QByteArray record;   // the full payload record; the kit's builder drops trailing zeros itself
    int wireLength = -1; // payload length on the wire, when the row pins it
    int source = 0;
};
using ExpectedList = QList<Expected>;

// Copies the object's memory as it stands, so it fits only plain packed records such as the
// MAVLink structs. The builders below zero the struct first, which keeps fields they do not set
// from carrying stack garbage into the comparison.
template <typename Record>
QByteArray recordBytes(const Record &r)
{
    return QByteArray(reinterpret_cast<const char *>(&r), int(sizeof r));
}

// Parameters 3 to 6 have no argument and stay zero, so a row also fails if the station puts
// something in them. The length is given only where a row is about the cut of trailing zeros.
Expected commandLong(uint16_t command, float p1, float p2, float p7, uint8_t confirmation, int wireLength = -1)
{
    mavlink_command_long_t c;
    std::memset(&c, 0, sizeof c);
    c.command = command;
    c.param1 = p1;
    c.param2 = p2;
    c.param7 = p7;
    c.target_system = 1;
    c.target_component = 1;
    c.confirmation = confirmation;
    return {MAVLINK_MSG_ID_COMMAND_LONG, 190, recordBytes(c), wireLength, 0};
}

// The sender's component and the target system are arguments because a few rows differ from the
// usual 190 and 1: the QRTL change comes from component 1, and FlightModes addresses system 5.
Expected setMode(uint32_t customMode, uint8_t baseMode, uint8_t compid = 190, int wireLength = -1,
                 uint8_t targetSystem = 1)
{
    mavlink_set_mode_t m;
    std::memset(&m, 0, sizeof m);
    m.custom_mode = customMode;
    m.target_system = targetSystem;
    m.base_mode = baseMode;
    return {MAVLINK_MSG_ID_SET_MODE, compid, recordBytes(m), wireLength, 0};
}

// Target system, target component and parameter type stay zero, so the rows expect the facade to
// send them as zero. Source 1 keeps these frames out of the sequence check of the flight commands.
Expected paramSet(const char *name, float value)
{
    mavlink_param_set_t p;
    std::memset(&p, 0, sizeof p);
    // strncpy fills the rest of the 16 bytes with zeros. A name of exactly 16 characters would
    // have no terminator, which the MAVLink field allows.
    std::strncpy(p.param_id, name, sizeof p.param_id);
    p.param_value = value;
    return {MAVLINK_MSG_ID_PARAM_SET, 190, recordBytes(p), -1, 1};
}

// Only the position and altitude vary. x and y are degrees times 10^7, as the message defines
// them, so 12.5 degrees is 125000000.
Expected missionItem(int32_t x, int32_t y, float z)
{
    mavlink_mission_item_int_t i;
    std::memset(&i, 0, sizeof i);
    i.x = x;
    i.y = y;
    i.z = z;
    i.seq = 1;
    i.command = 16;
    i.target_system = 1;
    i.target_component = 1;
    i.frame = 3;
    i.current = 1;
    i.autocontinue = 1;
    i.mission_type = 0;
    return {MAVLINK_MSG_ID_MISSION_ITEM_INT, 190, recordBytes(i), -1, 0};
}

// Keeps the four message types these tests count and drops the station's other traffic, such as
// heartbeats or requests, which may fall between two commands at any moment and would upset the
// frame counts.
bool isCommandFrame(const Frame &f)
{
    // 255 is the station's own system id. The sentinel has another id and is dropped here too.
    if (f.sysid != 255)
        return false;
    switch (f.msgid) {
    case MAVLINK_MSG_ID_COMMAND_LONG:
    case MAVLINK_MSG_ID_SET_MODE:
    case MAVLINK_MSG_ID_MISSION_ITEM_INT:
    case MAVLINK_MSG_ID_PARAM_SET:
        return true;
    default:
        return false;
    }
}

// Must differ from the station's 255, or a frame of the station's could be taken for the end
// marker in capture().
constexpr uint8_t kSentinelSystem = 77;

} // namespace

// QtTest keeps table cells as QVariant, so addColumn and QFETCH need both types registered. The
// declarations must come before the first use and outside the unnamed namespace.
Q_DECLARE_METATYPE(Action)
Q_DECLARE_METATYPE(ExpectedList)

class TestFlightflyplanning : public QObject
{
    Q_OBJECT
private slots:
    // QtTest calls initTestCase once before the tests, init before each test function and each of
    // its rows, and cleanupTestCase once at the end. A slot ending in _data fills the table for
    // the slot of the same name.
    void initTestCase();
    void init();
    void cleanupTestCase();

    void frames_data();
    void frames();
    void ownSequenceAcrossSenders();
    void modeMenu_data();
    void modeMenu();
    void popupIndex_data();
    void popupIndex();
    void defaultSpeed_data();
    void defaultSpeed();
    void setSpeedStoresLocally();
    void delayedTakeOff();
    void delayedTakeOffUsesLastAltitude();
    void delayedTakeOffRefusesBadDelay();
    void surveyTakeOffResetsTriggerFile_data();
    void surveyTakeOffResetsTriggerFile();
    void resumeFileIsEmptied();
    void noPlanTouchesNoFile();

private:
    // Runs the action, then writes a sentinel frame straight to the link; everything the action sent
    // is on the wire before it. Returns the station's command frames in between.
    QList<Frame> capture(const Action &action);
    // Puts the station in a known state for one row. The type may be empty, which stands for a
    // vehicle the station has no modes for.
    void setVehicle(const QString &type, int currentBaseMode);
    void setSpeedUnit(const QString &name);

    MySerialPort *m_link = nullptr;
    FakeVehicle m_vehicle;
    // Filled through the address given to useFakeSpeech, and checked once audio has been turned
    // on. popupIndex() reads the spoken phrases from it.
    FakeSpeechEngine *m_speech = nullptr;
    // A relative path, so the plan files land under the working directory of the test run.
    QString m_planDir;
};

void TestFlightflyplanning::initTestCase()
{
    // A headless machine has no speech daemon: the module never builds the real engine.
    useFakeSpeech(&m_speech);
    // Must follow useFakeSpeech: turning audio on is the step after which the engine is expected
    // to exist.
    AudioModule::getInstance()->turnAudioOnOff(true);
    QVERIFY(m_speech);
    m_link = MySerialPort::getInstance();
    // Automatic replies are off so that no acknowledgement or parameter echo changes the station's
    // state behind a test. setSpeedStoresLocally depends on this: the value it reads back can only
    // have been stored by the station itself.
    m_vehicle.setParamAutoReply(false);
    m_vehicle.setCommandAutoReply(false);
    m_vehicle.setMissionAutoReply(false);
    // The helper returns an empty string on success and otherwise the reason, which becomes the
    // failure message.
    const QString failure = openTcpLink(m_link, m_vehicle);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    // Waiting for the parameter request first makes sure the opening traffic has begun. Draining
    // earlier could leave that request to arrive during the first test.
    QVERIFY(m_vehicle.waitForMessage(MAVLINK_MSG_ID_PARAM_REQUEST_LIST) >= 0);
    capture([] {}); // drains whatever the link sent on opening

    SettingsHandler::getInstance()->createDefaultGeneralSettingsData();
    m_planDir = QStringLiteral("VantrelWorkspace/project/plan");
    // QFile creates a file but not its folder, so the folder has to exist before the plan file
    // tests write into it.
    QVERIFY(QDir().mkpath(m_planDir));
}

void TestFlightflyplanning::init()
{
    // The plan name and plan type live in singletons and outlast a test. Without this reset a
    // take-off in a later test could act on the plan of an earlier one, and noPlanTouchesNoFile
    // relies on the name being empty here.
    SelectPlanBackend::getInstance()->setPlanName(QString());
    SettingsHandler::getInstance()->setMissionPlanType(0);
}

void TestFlightflyplanning::cleanupTestCase()
{
    // The heartbeat stops first so that nothing new reaches the station while its link closes. The
    // vehicle itself goes last.
    m_vehicle.stopHeartbeat();
    m_link->closeSerialPort(0);
    m_vehicle.stop();
}

// TCP keeps the order of bytes, so once the sentinel has arrived, whatever the action wrote before
// it has arrived too. This lets a test prove that nothing was sent without waiting out a fixed
// time.
QList<Frame> TestFlightflyplanning::capture(const Action &action)
{
    // Taken before the action runs, so frames of earlier captures are left out.
    const int from = m_vehicle.frameCount();
    action();
    MavFrames::Options opt;
    opt.sysid = kSentinelSystem;
    const QByteArray sentinel = MavFrames::statusText(6, QStringLiteral("sentinel"), opt);
    m_link->writeBytes(sentinel.constData(), sentinel.size());
    // The search starts at `from`, because the sentinels of earlier captures are still in the
    // vehicle's list and would match at once.
    const int at = m_vehicle.waitForFrame([](const Frame &f) { return f.sysid == kSentinelSystem; }, 5000, from);
    if (at < 0)
        qWarning("sentinel frame did not arrive");
    QList<Frame> out;
    // If the sentinel is missing, the loop takes what has arrived so far, and the caller's own
    // comparison then reports on those frames next to the warning.
    for (int i = from; i < (at < 0 ? m_vehicle.frameCount() : at); ++i) {
        if (isCommandFrame(m_vehicle.frame(i)))
            out.append(m_vehicle.frame(i));
    }
    return out;
}

// The order matters: first the heartbeat over the link, then the type, then the base mode. A
// heartbeat handled after the type was set could replace it.
void TestFlightflyplanning::setVehicle(const QString &type, int currentBaseMode)
{
    VehicleTypeManager *types = VehicleTypeManager::getInstance();
    // The vehicle's heartbeat names the same kind, or it would set the type afresh; no known type is
    // an autopilot whose modes the station does not know.
    FakeVehicle::Heartbeat hb = m_vehicle.heartbeat();
    hb.baseMode = uint8_t(currentBaseMode);
    hb.autopilot = type.isEmpty() ? MAV_AUTOPILOT_PX4 : MAV_AUTOPILOT_ARDUPILOTMEGA;
    // The unknown type also reports a quadrotor here. Only its autopilot tells it apart from a
    // copter.
    hb.type = type == QLatin1String("Plane") ? MAV_TYPE_FIXED_WING
              : type == QLatin1String("QuadPlane") ? MAV_TYPE_VTOL_TILTROTOR : MAV_TYPE_QUADROTOR;
    m_vehicle.setHeartbeat(hb);
    m_vehicle.sendHeartbeat();
    // Runs the event loop for up to three seconds. It looks at autopilot and type only, so it ends
    // at once when the previous row had the same vehicle. The base mode is therefore not awaited
    // here but set directly at the end.
    const bool arrived = QTest::qWaitFor([&] { return UIUpdater::getInstance()->getAutoPilotValue() == hb.autopilot
                                 && UIUpdater::getInstance()->getTypeValue() == hb.type; }, 3000);
    if (!arrived)
        qWarning("the vehicle's heartbeat did not arrive");
    // The firmware banner decides the take-off and land command numbers.
    types->setVehicleType(type == QLatin1String("QuadCopter") ? QStringLiteral("ArduCopter V4.3.7")
                                                               : QStringLiteral("ArduPlane V4.3.7"));
    // Called after the banner so that the name from the row is the one in force. The banner alone
    // could not tell a plane from a quadplane, since both get the same text.
    types->setVehicleTypeFromMissionStat(type);
    // Sets the current base mode without a round trip. The modes the station sends next are worked
    // out from this value.
    UIUpdater::getInstance()->setHeartbeatValues(hb.type, hb.autopilot, uint8_t(currentBaseMode), 0, 3, 3);
}

// Only the speed unit varies; the other settings are fixed fillers. The setting is shared, so
// callers switch back to metres per second when they are done.
void TestFlightflyplanning::setSpeedUnit(const QString &name)
{
    SettingsHandler *settings = SettingsHandler::getInstance();
    settings->saveGeneralSettingsData("Meters", "Acres", name, "Celsius", "digest", "pilot", "id", "mail");
    // The save is followed by a read so that the settings object holds the new unit before a speed
    // is converted.
    settings->readGeneralSettingsData();
}

void TestFlightflyplanning::frames_data()
{
    QTest::addColumn<QString>("vehicleType");
    QTest::addColumn<int>("currentBaseMode");
    QTest::addColumn<Action>("action");
    QTest::addColumn<ExpectedList>("expected");

    // The lambdas run later, in frames(), after this function has returned. They therefore capture
    // these pointers by value; a reference to the locals would dangle.
    Flightflyplanning *p = Flightflyplanning::getInstance();
    FlightModesController *c = FlightModesController::getInstance();
    const QString copter = QStringLiteral("QuadCopter");
    const QString plane = QStringLiteral("Plane");
    const QString quadPlane = QStringLiteral("QuadPlane");

    // A command record has 33 bytes and the confirmation is the last. MAVLink 2 cuts trailing
    // zeros, so a zero confirmation leaves 32. In the base modes of these rows 128 is the armed
    // bit and 8 the guided bit: 81 is disarmed, 209 is 81 + 128, and 217 is 209 + 8.
    QTest::newRow("arm: 32 bytes, zero confirmation cut") << copter << 81 << Action([=] { p->setFlightArmed(); })
        << ExpectedList{commandLong(400, 1, 0, 0, 0, 32)};
    QTest::newRow("disarm") << copter << 209 << Action([=] { p->setFlightDisarmed(); })
        << ExpectedList{commandLong(400, 0, 0, 0, 0, 32)};
    // The same command as a plain disarm; only the second parameter sets the two apart.
    QTest::newRow("emergency stop forces the disarm") << copter << 209 << Action([=] { p->emergencyStop(); })
        << ExpectedList{commandLong(400, 0, 21196, 0, 0, 32)};
    // A confirmation of 1 is not zero, so the last byte stays and the frame keeps its full 33
    // bytes.
    QTest::newRow("pause: 33 bytes") << copter << 217 << Action([=] { p->setMissionToPauseState(); })
        << ExpectedList{commandLong(193, 0, 0, 100, 1, 33)};
    QTest::newRow("continue") << copter << 217 << Action([=] { p->setMissionToContinueState(); })
        << ExpectedList{commandLong(193, 1, 0, 100, 1, 33)};
    QTest::newRow("speed change ignores the index") << copter << 217
        << Action([=] { p->changedMissionWaypointsSpeed(3.5, 7); })
        << ExpectedList{commandLong(178, 1, 3.5f, 100, 1)};
    // The altitude travels in parameter 7. A copter takes off with command 22, a plane with 84.
    QTest::newRow("copter take-off") << copter << 209 << Action([=] { p->sendTakeOff(30); })
        << ExpectedList{commandLong(22, 0, 0, 30, 1)};
    QTest::newRow("plane take-off") << plane << 209 << Action([=] { p->sendTakeOff(45); })
        << ExpectedList{commandLong(84, 0, 0, 45, 1)};
    // Two frames in a fixed order. Both count as source 0, so frames() also checks that their
    // sequence numbers follow each other.
    QTest::newRow("copter land: mode then command, consecutive") << copter << 217 << Action([=] { p->flightLand(); })
        << ExpectedList{setMode(9, 209), commandLong(21, 0, 0, 0, 1)};
    QTest::newRow("quadplane land") << quadPlane << 217 << Action([=] { p->flightLand(); })
        << ExpectedList{setMode(20, 209), commandLong(85, 0, 0, 0, 1)};
    QTest::newRow("copter RTL") << copter << 217 << Action([=] { p->setMissionReturnToLaunch(); })
        << ExpectedList{commandLong(20, 0, 0, 0, 1)};
    QTest::newRow("plane RTL is a command") << plane << 217 << Action([=] { p->setMissionReturnToLaunch(); })
        << ExpectedList{commandLong(20, 0, 0, 0, 1)};
    // Unlike the copter and the plane, the quadplane gets a mode change instead of command 20. Its
    // base mode is 89, without the armed bit, although the vehicle is at 217.
    QTest::newRow("quadplane RTL: QRTL from component 1") << quadPlane << 217
        << Action([=] { p->setMissionReturnToLaunch(); }) << ExpectedList{setMode(21, 89, 1)};
    // The base mode is the last byte of the 6-byte record, so a zero there is cut and 5 bytes
    // remain.
    QTest::newRow("guided(0) on a copter: 5 bytes") << copter << 217 << Action([=] { p->setGuidedFlightMode(0); })
        << ExpectedList{setMode(4, 0, 190, 5)};
    // 300 does not fit the one-byte field: 300 - 256 = 44.
    QTest::newRow("guided(base) keeps the low 8 bits") << plane << 217
        << Action([=] { p->setGuidedFlightMode(300); }) << ExpectedList{setMode(15, 44)};
    // Without an argument the base mode is 217, with armed and guided both set, even though the
    // vehicle reports 81.
    QTest::newRow("guided() copter") << copter << 81 << Action([=] { p->setGuidedFlightMode(); })
        << ExpectedList{setMode(4, 217, 190, 6)};
    QTest::newRow("guided() unknown type: no guessed mode") << QString() << 81
        << Action([=] { p->setGuidedFlightMode(); }) << ExpectedList{};
    QTest::newRow("land unknown type: nothing") << QString() << 209 << Action([=] { p->flightLand(); })
        << ExpectedList{};
    // The current base mode is 81, so the 209 in the frame can only come from the argument.
    QTest::newRow("auto sends its argument as base mode") << plane << 81
        << Action([=] { p->setAutoFlightMode(209); }) << ExpectedList{setMode(10, 209)};
    // The argument acts as a switch: 1 and 5 both ask for brake and 0 for auto. The custom mode
    // number depends on the type, 17 on a copter and 18 on a quadplane.
    QTest::newRow("brake copter") << copter << 81 << Action([=] { p->setBrakeFlightMode(1); })
        << ExpectedList{setMode(17, 217)};
    QTest::newRow("brake quadplane") << quadPlane << 81 << Action([=] { p->setBrakeFlightMode(5); })
        << ExpectedList{setMode(18, 217)};
    QTest::newRow("brake 0 is auto") << copter << 81 << Action([=] { p->setBrakeFlightMode(0); })
        << ExpectedList{setMode(3, 217)};
    QTest::newRow("take-off mode on any type") << copter << 81 << Action([=] { p->setMissionTakeOffMode(81); })
        << ExpectedList{setMode(13, 81)};
    QTest::newRow("land mode plane") << plane << 81 << Action([=] { p->setLandFlightMode(); })
        << ExpectedList{setMode(20, 209)};
    // Menu entry 6 on a copter sets the guided bit and keeps the armed state: 217 and 209 both
    // give 217, and 81 gives 89.
    QTest::newRow("menu 6 copter armed") << copter << 217 << Action([=] { p->changeFlightMode(6); })
        << ExpectedList{setMode(6, 217)};
    QTest::newRow("menu 6 copter armed, not guided") << copter << 209 << Action([=] { p->changeFlightMode(6); })
        << ExpectedList{setMode(6, 217)};
    QTest::newRow("menu 6 copter not armed") << copter << 81 << Action([=] { p->changeFlightMode(6); })
        << ExpectedList{setMode(6, 89)};
    // The menu index is not always the mode number: entry 22 of the plane table stands for mode
    // 23.
    QTest::newRow("menu 22 plane is 23") << plane << 209 << Action([=] { p->changeFlightMode(22); })
        << ExpectedList{setMode(23, 81)};
    QTest::newRow("menu 9 plane names no mode: nothing") << plane << 209 << Action([=] { p->changeFlightMode(9); })
        << ExpectedList{};
    QTest::newRow("new target: vehicle, mission type 0") << copter << 217
        << Action([=] { p->changedMissionAltitude(12.5f, -45.25f, 50.0f); })
        << ExpectedList{missionItem(125000000, -452500000, 50.0f)};
    // Scaled by 10^7 the inputs are about -1.5 and 9.5. Truncation gives -1 and 9, where rounding
    // would give -2 and 10.
    QTest::newRow("new target truncates toward zero") << copter << 217
        << Action([=] { p->changedMissionAltitude(-0.00000015f, 0.00000095f, 7.5f); })
        << ExpectedList{missionItem(-1, 9, 7.5f)};
    // Neither value fits a 32-bit integer after scaling, and C++ leaves such a conversion
    // undefined, so the item must be refused before it is converted.
    QTest::newRow("new target off the globe sends nothing") << copter << 217
        << Action([=] { p->changedMissionAltitude(1e9f, std::numeric_limits<float>::quiet_NaN(), 1.0f); })
        << ExpectedList{};
    // The parameter is in centimetres per second, so 10 m/s is sent as 1000. The speed goes out
    // before the radius.
    QTest::newRow("mission speed 10 m/s on a copter") << copter << 217
        << Action([=] {
               // The radius is set inside the action, when the row runs. Set while the table is
               // built, the last value would hold for the whole table.
               VehicleTypeManager::getInstance()->setWPRadiusParam(2);
               p->setDefaultSpeedToMission(10);
           })
        << ExpectedList{paramSet("WPNAV_SPEED", 1000.0f), paramSet("WP_RADIUS", 2.0f)};
    QTest::newRow("mission speed on a plane: radius only") << plane << 217
        << Action([=] {
               VehicleTypeManager::getInstance()->setWPRadiusParam(2);
               p->setDefaultSpeedToMission(10);
           })
        << ExpectedList{paramSet("WP_RADIUS", 2.0f)};
    // A radius never chosen is not written as 0.
    QTest::newRow("mission speed, no radius chosen") << copter << 217
        << Action([=] {
               VehicleTypeManager::getInstance()->setWPRadiusParam(0);
               p->setDefaultSpeedToMission(10);
           })
        << ExpectedList{paramSet("WPNAV_SPEED", 1000.0f)};
    QTest::newRow("mission speed unknown type: nothing") << QString() << 217
        << Action([=] { p->setDefaultSpeedToMission(10); }) << ExpectedList{};

    // The index is a position in the copter's mode list, not a mode number. The list skips unused
    // numbers, so index 8 is mode 9, index 10 is mode 13 and index 21 is mode 24.
    QTest::newRow("slot 3 index 8 is Land (9)") << copter << 81 << Action([=] { c->setFlightMode3(8); })
        << ExpectedList{paramSet("FLTMODE3", 9)};
    QTest::newRow("slot 3 index 10 is Sport (13)") << copter << 81 << Action([=] { c->setFlightMode3(10); })
        << ExpectedList{paramSet("FLTMODE3", 13)};
    QTest::newRow("slot 3 index 21 is 24") << copter << 81 << Action([=] { c->setFlightMode3(21); })
        << ExpectedList{paramSet("FLTMODE3", 24)};
    // A change by name repeats the vehicle's current base mode. On a plane at 81, QRTL is
    // therefore sent with 81, whereas menu entry 21 sends 89.
    QTest::newRow("mode by name LOITER") << copter << 209 << Action([=] { c->setFlightMode("LOITER"); })
        << ExpectedList{setMode(5, 209)};
    QTest::newRow("mode by name is case-sensitive") << copter << 209 << Action([=] { c->setFlightMode("Loiter"); })
        << ExpectedList{};
    QTest::newRow("mode by name on a plane") << plane << 81 << Action([=] { c->setFlightMode("QRTL"); })
        << ExpectedList{setMode(21, 81)};
    QTest::newRow("VTOL transition to fixed wing") << quadPlane << 81 << Action([=] { c->sendVtolTransition(true); })
        << ExpectedList{commandLong(3000, 4, 0, 0, 1)};
    QTest::newRow("VTOL transition to multicopter") << quadPlane << 81 << Action([=] { c->sendVtolTransition(false); })
        << ExpectedList{commandLong(3000, 3, 0, 0, 1)};
    // The frame holds only the target system besides zeros. The zero base mode at the end is cut,
    // which leaves 5 bytes.
    QTest::newRow("FlightModes mode change: system 5, all zero") << copter << 217
        << Action([] { FlightModes modes; modes.setFlightMode("AUTO"); })
        << ExpectedList{setMode(0, 0, 190, 5, 5)};
}

void TestFlightflyplanning::frames()
{
    QFETCH(QString, vehicleType);
    QFETCH(int, currentBaseMode);
    QFETCH(Action, action);
    QFETCH(ExpectedList, expected);

    setVehicle(vehicleType, currentBaseMode);
    const QList<Frame> got = capture(action);
    // Must come before the loop. A failed QCOMPARE leaves the function, so the loop can index both
    // lists by the same number.
    QCOMPARE(got.size(), expected.size());

    // Last sequence number seen for each source. The first frame of a source is only recorded,
    // because the counter runs on from row to row and its start is not known.
    QMap<int, int> lastSeq;
    for (int i = 0; i < got.size(); ++i) {
        const Frame &f = got.at(i);
        const Expected &e = expected.at(i);
        QCOMPARE(f.msgid, e.msgid);
        QCOMPARE(f.version, 2);
        QVERIFY(!f.isSigned);
        QCOMPARE(int(f.sysid), 255);
        QCOMPARE(int(f.compid), int(e.compid));
        if (e.wireLength >= 0)
            QCOMPARE(int(f.msg.len), e.wireLength);
        MavFrames::Options opt;
        opt.sysid = 255;
        opt.compid = e.compid;
        // The sequence number is taken from the received frame, since the checksum covers it and
        // the bytes could not match otherwise. Whether the number itself is right is checked
        // further down.
        opt.seq = f.seq;
        const QByteArray want = MavFrames::toBytes(
            MavFrames::message(e.msgid, e.record.constData(), e.record.size(), opt));
        QCOMPARE(f.bytes().toHex(' '), want.toHex(' '));
        // The counter is one byte, so 255 is followed by 0.
        if (lastSeq.contains(e.source))
            QCOMPARE(int(f.seq), (lastSeq.value(e.source) + 1) % 256);
        lastSeq[e.source] = f.seq;
    }
}

// The planner and the modes controller each keep their own counter. Pause is numbered one after
// arm although a mode change and a parameter frame lie between them; a single shared counter would
// put it three after.
void TestFlightflyplanning::ownSequenceAcrossSenders()
{
    setVehicle(QStringLiteral("QuadCopter"), 209);
    Flightflyplanning plain; // a private instance counts with the class's one sequence
    const QList<Frame> got = capture([&] {
        Flightflyplanning::getInstance()->setFlightArmed();
        FlightModesController::getInstance()->setFlightMode("AUTO");
        FlightModesController::getInstance()->setFlightMode1(0); // parameter facade frame
        plain.setMissionToPauseState();
        FlightModesController::getInstance()->setFlightMode("RTL");
        Flightflyplanning::getInstance()->setFlightDisarmed();
    });
    QCOMPARE(got.size(), 6);
    QCOMPARE(got[0].msgid, uint32_t(MAVLINK_MSG_ID_COMMAND_LONG));
    QCOMPARE(got[1].msgid, uint32_t(MAVLINK_MSG_ID_SET_MODE));
    QCOMPARE(got[2].msgid, uint32_t(MAVLINK_MSG_ID_PARAM_SET));
    QCOMPARE(int(got[3].seq), (got[0].seq + 1) % 256);
    QCOMPARE(int(got[5].seq), (got[0].seq + 2) % 256);
    QCOMPARE(int(got[4].seq), (got[1].seq + 1) % 256);
}

// The base mode follows one of three patterns: a fixed value whatever the vehicle reports, the
// current value unchanged, or a value that depends on the armed bit. Rows that send nothing carry
// 0 as a filler, since modeMenu() returns before it reads it.
void TestFlightflyplanning::modeMenu_data()
{
    QTest::addColumn<QString>("vehicleType");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("currentBaseMode");
    QTest::addColumn<int>("customMode"); // -1: nothing is sent
    QTest::addColumn<int>("baseMode");

    const QString c = QStringLiteral("QuadCopter");
    QTest::newRow("C 0") << c << 0 << 217 << 0 << 81;
    QTest::newRow("C 2") << c << 2 << 209 << 2 << 81;
    QTest::newRow("C 3") << c << 3 << 81 << 3 << 89;
    QTest::newRow("C 5") << c << 5 << 209 << 5 << 89;
    QTest::newRow("C 8 keeps current") << c << 8 << 209 << 8 << 209;
    // Mode 9 drops the guided bit but respects the armed state: 217 and 209 both give 209, and 81
    // stays 81.
    QTest::newRow("C 9 armed") << c << 9 << 217 << 9 << 209;
    QTest::newRow("C 9 armed, not guided") << c << 9 << 209 << 9 << 209;
    QTest::newRow("C 9 not armed") << c << 9 << 81 << 9 << 81;
    QTest::newRow("C 13") << c << 13 << 89 << 13 << 81;
    QTest::newRow("C 17") << c << 17 << 81 << 17 << 89;
    QTest::newRow("C 21 keeps current") << c << 21 << 89 << 21 << 89;
    QTest::newRow("C 24") << c << 24 << 209 << 24 << 81;
    QTest::newRow("C 28 keeps current") << c << 28 << 81 << 28 << 81;
    QTest::newRow("C 29 out of table") << c << 29 << 217 << -1 << 0;
    QTest::newRow("C -1 out of table") << c << -1 << 89 << -1 << 0;
    const QString p = QStringLiteral("Plane");
    QTest::newRow("P 0") << p << 0 << 217 << 0 << 81;
    QTest::newRow("P 1") << p << 1 << 81 << 1 << 89;
    QTest::newRow("P 6 armed") << p << 6 << 217 << 6 << 217;
    // 0x91 is 145, which has the armed bit but not the rest of the usual pattern. Adding the
    // guided bit would give 153, so the 217 shows that a whole value is chosen by the armed bit.
    QTest::newRow("P 6 armed, not guided") << p << 6 << 0x91 << 6 << 217;
    QTest::newRow("P 6 not armed") << p << 6 << 81 << 6 << 81;
    // Index 9 lies inside the plane table but has no mode behind it, so it is refused just like an
    // index past the end.
    QTest::newRow("P 9 names no mode") << p << 9 << 89 << -1 << 0;
    QTest::newRow("P 10") << p << 10 << 81 << 10 << 89;
    QTest::newRow("P 16 names no mode") << p << 16 << 209 << -1 << 0;
    QTest::newRow("P 17") << p << 17 << 209 << 17 << 81;
    QTest::newRow("P 21") << p << 21 << 81 << 21 << 89;
    QTest::newRow("P 23 out of table") << p << 23 << 217 << -1 << 0;
    QTest::newRow("QuadPlane uses P") << QStringLiteral("QuadPlane") << 22 << 209 << 23 << 81;
    QTest::newRow("other type: no guessed mode") << QString() << 5 << 209 << -1 << 0;
}

void TestFlightflyplanning::modeMenu()
{
    QFETCH(QString, vehicleType);
    QFETCH(int, index);
    QFETCH(int, currentBaseMode);
    QFETCH(int, customMode);
    QFETCH(int, baseMode);
    setVehicle(vehicleType, currentBaseMode);
    const QList<Frame> got = capture([&] { Flightflyplanning::getInstance()->changeFlightMode(index); });
    if (customMode < 0) {
        QCOMPARE(got.size(), 0);
        return;
    }
    QCOMPARE(got.size(), 1);
    const auto mode = got[0].decode<mavlink_set_mode_t>();
    QCOMPARE(int(mode.custom_mode), customMode);
    QCOMPARE(int(mode.base_mode), baseMode);
    QCOMPARE(int(mode.target_system), 1);
}

// A name that is not found gives 0, and the match is case-sensitive. The same name can give
// different numbers: LOITER is 5 on a copter and 12 on a plane.
void TestFlightflyplanning::popupIndex_data()
{
    QTest::addColumn<QString>("vehicleType");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("index");
    QTest::newRow("copter LOITER") << "QuadCopter" << "LOITER" << 5;
    QTest::newRow("copter ZIGZAG") << "QuadCopter" << "ZIGZAG" << 24;
    QTest::newRow("copter lower case") << "QuadCopter" << "loiter" << 0;
    QTest::newRow("copter, plane name") << "QuadCopter" << "QRTL" << 0;
    QTest::newRow("plane QRTL") << "Plane" << "QRTL" << 21;
    QTest::newRow("plane LOITER") << "Plane" << "LOITER" << 12;
    QTest::newRow("plane THERMAL") << "Plane" << "THERMAL" << 24;
    QTest::newRow("quadplane QRTL") << "QuadPlane" << "QRTL" << 21;
    QTest::newRow("unknown type") << "" << "LOITER" << 0;
}

void TestFlightflyplanning::popupIndex()
{
    QFETCH(QString, vehicleType);
    QFETCH(QString, name);
    QFETCH(int, index);
    setVehicle(vehicleType, 81);
    // The fake engine keeps its phrases from earlier rows, and the comparison below expects
    // exactly one.
    m_speech->spoken.clear();
    QCOMPARE(Flightflyplanning::getInstance()->changeFlightModePopupIndex(name), index);
    // The announcement is also expected in the rows where the name is not found and the index is
    // 0.
    QCOMPARE(m_speech->spoken, QStringList{name + QStringLiteral("flight mode")});
}

void TestFlightflyplanning::defaultSpeed_data()
{
    QTest::addColumn<QString>("unit");
    QTest::addColumn<float>("stored");
    QTest::addColumn<double>("shown");
    QTest::newRow("m/s unrounded") << "Meters/Seconds" << 550.0f << 5.5;
    QTest::newRow("m/s") << "Meters/Seconds" << 500.0f << 5.0;
    QTest::newRow("km/h whole") << "Kilometers/Hour" << 500.0f << 18.0;
    QTest::newRow("ft/s whole") << "Feet/Seconds" << 500.0f << 16.0;
    QTest::newRow("mph whole") << "Miles/Hour" << 500.0f << 11.0;
    QTest::newRow("knots whole") << "Knots" << 500.0f << 10.0;
}

void TestFlightflyplanning::defaultSpeed()
{
    QFETCH(QString, unit);
    QFETCH(float, stored);
    QFETCH(double, shown);
    // A fresh parameter table, as after the vehicle's download, holding only the speed.
    m_link->paramIDMap.clear();
    m_link->m_paramValueMap.clear();
    m_link->m_paramCountMap.clear();
    m_link->m_paramTypeMap.clear();
    // The parameter is stored as text. Six significant digits are enough for the values used here,
    // so 550 becomes "550".
    ReadDatabase::storeVehicleParameter(400, QStringLiteral("WPNAV_SPEED"), QStringLiteral("9"),
                                        QStringLiteral("1000"), QString::number(double(stored), 'g', 6));
    setSpeedUnit(unit);
    QCOMPARE(Flightflyplanning::getInstance()->getDefaultSpeedToMission(), shown);
    setSpeedUnit(QStringLiteral("Meters/Seconds"));
}

// 36 km/h is 10 m/s and so 1000 cm/s, both in the frame and in the local table.
void TestFlightflyplanning::setSpeedStoresLocally()
{
    setVehicle(QStringLiteral("QuadCopter"), 209);
    setSpeedUnit(QStringLiteral("Kilometers/Hour"));
    const QList<Frame> got = capture([] { Flightflyplanning::getInstance()->setDefaultSpeedToMission(36); });
    // The unit goes back before the last check, which reads the stored speed as 10 m/s rather than
    // 36 km/h.
    setSpeedUnit(QStringLiteral("Meters/Seconds"));
    // Only the first frame is examined. A radius frame may follow, depending on the radius an
    // earlier test left behind.
    QVERIFY(!got.isEmpty());
    const auto set = got[0].decode<mavlink_param_set_t>();
    QCOMPARE(QByteArray(set.param_id), QByteArray("WPNAV_SPEED"));
    // The conversion from km/h goes through floating point, so a small tolerance replaces an exact
    // comparison.
    QVERIFY(std::fabs(set.param_value - 1000.0f) < 0.01f);
    ReadDatabase reader;
    QVERIFY(std::fabs(reader.readFromDatabaseSt(QStringLiteral("WPNAV_SPEED")).paramValue - 1000.0f) < 0.01f);
    QCOMPARE(Flightflyplanning::getInstance()->getDefaultSpeedToMission(), 10.0);
}

void TestFlightflyplanning::delayedTakeOff()
{
    setVehicle(QStringLiteral("QuadCopter"), 209);
    // A planner of its own, so that findChildren sees only the timers this test has started.
    Flightflyplanning planner;
    const QList<Frame> armed = capture([&] { planner.setArmDelayTakeOff(5, 20); });
    // Arming goes out at once. The take-off must not be among these frames, as it waits for the
    // timer.
    QCOMPARE(armed.size(), 1);
    QCOMPARE(armed[0].decode<mavlink_command_long_t>().command, uint16_t(400));
    QCOMPARE(armed[0].decode<mavlink_command_long_t>().param1, 1.0f);

    // The pending take-off is a child timer of the planner. The delay is given in seconds and the
    // timer counts milliseconds, hence 5000.
    const QList<QTimer *> timers = planner.findChildren<QTimer *>();
    QCOMPARE(timers.size(), 1);
    QVERIFY(timers[0]->isActive());
    QVERIFY(timers[0]->isSingleShot());
    QCOMPARE(timers[0]->interval(), 5000);

    // Run the pending timer out now rather than waiting five seconds.
    const QList<Frame> took = capture([&] {
        timers[0]->start(0);
        // Runs the event loop until the timer has fired and been deleted, so the take-off is
        // written before capture() sends its sentinel.
        QTRY_VERIFY(planner.findChildren<QTimer *>().isEmpty());
    });
    QCOMPARE(took.size(), 1);
    const auto cmd = took[0].decode<mavlink_command_long_t>();
    QCOMPARE(cmd.command, uint16_t(22));
    QCOMPARE(cmd.param7, 20.0f);
    QCOMPARE(int(cmd.confirmation), 1);
    QCOMPARE(int(took[0].seq), (armed[0].seq + 1) % 256);
}

// The altitude belongs to the planner, not to the timer. The second call replaces 20 with 35, and
// both pending timers then take off to 35. Each call still arms and starts a timer of its own.
void TestFlightflyplanning::delayedTakeOffUsesLastAltitude()
{
    setVehicle(QStringLiteral("QuadCopter"), 209);
    Flightflyplanning planner;
    const QList<Frame> armed = capture([&] {
        planner.setArmDelayTakeOff(5, 20);
        planner.setArmDelayTakeOff(7, 35);
    });
    QCOMPARE(armed.size(), 2);
    const QList<QTimer *> timers = planner.findChildren<QTimer *>();
    QCOMPARE(timers.size(), 2);
    const QList<Frame> took = capture([&] {
        // Restarting only schedules the timers. They fire later, in the event loop below, so no
        // pointer in the list goes stale during this loop.
        for (QTimer *t : timers)
            t->start(0);
        QTRY_VERIFY(planner.findChildren<QTimer *>().isEmpty());
    });
    QCOMPARE(took.size(), 2);
    for (const Frame &f : took)
        QCOMPARE(f.decode<mavlink_command_long_t>().param7, 35.0f);
}

// A negative delay has no meaning, and the largest int overflows when turned into milliseconds.
// The refusal must come before arming, or the vehicle would be armed with no take-off to follow.
void TestFlightflyplanning::delayedTakeOffRefusesBadDelay()
{
    setVehicle(QStringLiteral("QuadCopter"), 209);
    Flightflyplanning planner;
    const QList<Frame> got = capture([&] {
        planner.setArmDelayTakeOff(-1, 20);
        planner.setArmDelayTakeOff(std::numeric_limits<int>::max(), 20);
    });
    QVERIFY(got.isEmpty());
    QVERIFY(planner.findChildren<QTimer *>().isEmpty());
}

// Only plan type 1 resets the trigger data. The other two rows guard against a reset for plans of
// another type.
void TestFlightflyplanning::surveyTakeOffResetsTriggerFile_data()
{
    QTest::addColumn<int>("planType");
    QTest::addColumn<bool>("reset");
    QTest::newRow("survey") << 1 << true;
    QTest::newRow("waypoint plan") << 0 << false;
    QTest::newRow("corridor") << 5 << false;
}

void TestFlightflyplanning::surveyTakeOffResetsTriggerFile()
{
    QFETCH(int, planType);
    QFETCH(bool, reset);
    setVehicle(QStringLiteral("QuadCopter"), 209);
    const QString file = m_planDir + QStringLiteral("/Location.json");
    {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("{\"Locations\": []}");
    }
    SelectPlanBackend::getInstance()->setPlanName(m_planDir);
    SettingsHandler::getInstance()->setMissionPlanType(planType);
    // Set beforehand so that both outcomes can be seen: cleared with a reset, still true without
    // one.
    CamTriggerLocation::getInstance()->m_CameraTriggCoordFlag = true;
    const QList<Frame> got = capture([] { Flightflyplanning::getInstance()->sendTakeOff(15); });
    QCOMPARE(got.size(), 1); // the take-off goes out either way
    QCOMPARE(QFile::exists(file), !reset);
    QCOMPARE(CamTriggerLocation::getInstance()->m_CameraTriggCoordFlag, !reset);
}

// Covers three cases in turn: an existing file is cut to zero bytes, a missing file is created
// empty, and a missing folder stays missing.
void TestFlightflyplanning::resumeFileIsEmptied()
{
    const QString file = m_planDir + QStringLiteral("/ResumeMission.json");
    SelectPlanBackend::getInstance()->setPlanName(m_planDir);
    {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("{\"resume\": 4}");
    }
    Flightflyplanning::getInstance()->saveMissionToResumeIntoFile();
    QVERIFY(QFile::exists(file));
    QCOMPARE(QFileInfo(file).size(), qint64(0));

    // Removes the file left by the first case, so that its existence afterwards proves it was
    // created anew.
    QVERIFY(QFile::remove(file));
    Flightflyplanning::getInstance()->saveMissionToResumeIntoFile();
    QVERIFY(QFile::exists(file));
    QCOMPARE(QFileInfo(file).size(), qint64(0));

    // A plan folder that does not exist is not created.
    SelectPlanBackend::getInstance()->setPlanName(QStringLiteral("VantrelWorkspace/project/gone"));
    Flightflyplanning::getInstance()->saveMissionToResumeIntoFile();
    QVERIFY(!QFileInfo::exists(QStringLiteral("VantrelWorkspace/project/gone")));
}

void TestFlightflyplanning::noPlanTouchesNoFile()
{
    // With no plan the names would be "/Location.json" and "/ResumeMission.json".
    const bool rootLocation = QFile::exists(QStringLiteral("/Location.json"));
    const bool rootResume = QFile::exists(QStringLiteral("/ResumeMission.json"));
    // With such a file already present, the checks at the end could not tell it from one the test
    // had written.
    if (rootLocation || rootResume)
        QSKIP("the filesystem root already holds one of the plan files");
    setVehicle(QStringLiteral("QuadCopter"), 209);
    // Type 1 makes the take-off enter the branch that resets the trigger file, the one that would
    // build a path from the empty plan name.
    SettingsHandler::getInstance()->setMissionPlanType(1);
    CamTriggerLocation::getInstance()->m_CameraTriggCoordFlag = true;
    const QList<Frame> got = capture([] {
        Flightflyplanning::getInstance()->sendTakeOff(10);
        Flightflyplanning::getInstance()->saveMissionToResumeIntoFile();
    });
    QCOMPARE(got.size(), 1);
    // The flag is cleared even without a plan; only the file work is left out.
    QVERIFY(!CamTriggerLocation::getInstance()->m_CameraTriggCoordFlag);
    QVERIFY(!QFile::exists(QStringLiteral("/Location.json")));
    QVERIFY(!QFile::exists(QStringLiteral("/ResumeMission.json")));
    // An empty plan name must not fall back to the working directory either.
    QVERIFY(!QFile::exists(QStringLiteral("ResumeMission.json")));
}

// Builds a QCoreApplication, which provides the event loop for sockets and timers without needing
// a display. The moc include after it is needed because the test class is declared in a source
// file.
QTEST_GUILESS_MAIN(TestFlightflyplanning)
#include "tst_flightflyplanning.moc"
