/*
 * Turns flight actions such as arm, take off, land, pause and mode change into MAVLink frames for
 * the vehicle. Actions end in sendCommandLong or sendSetMode, which send through the link channel
 * of one shared sequence table; a changed target position goes out as a mission item instead. Mode
 * numbers differ between copters and planes, so vehicleKind and modeFor pick them, and -1 stands
 * for "no such mode" and stops the frame in sendSetMode. The methods return without reading a
 * reply, so a caller can't conclude from a return that the vehicle obeyed. Beside the frames, two
 * small JSON files in the plan's folder are cleared, and a copter's default speed is kept as a
 * parameter.
 */
#include "link/flightflyplanning.h"
#include "base/plantype.h"
#include "base/savefile.h"
#include "link/linklogging.h"

#include "base/clampedint.h"
#include "base/localtext.h"
#include "base/plandefaults.h"
#include "base/stationunits.h"
#include "base/units.h"
#include "link/linkplanhooks.h"
#include "link/linkplaninputs.h"
#include "link/mavlinkadapter.h"
#include "link/mavlinksend.h"
#include "link/myserialport.h"
#include "link/operatornotices.h"
#include "link/uiupdater.h"
#include "link/vehicletypemanager.h"
#include "mavlink.h"

#include <QDebug>
#include <QFile>
#include <QTimer>
#include <climits>
#include <cmath>
#include <cstring>

namespace {

// The class's own sequence table, shared by all its instances.
MavlinkSequenceTable s_flightTable;

// MAVLink command numbers as they go on the wire in COMMAND_LONG; they are fixed by the protocol.
constexpr uint16_t kCmdArmDisarm = 400;
constexpr uint16_t kCmdReturnToLaunch = 20;
constexpr uint16_t kCmdPauseContinue = 193;
constexpr uint16_t kCmdChangeSpeed = 178;
// Goes into param2 of the arm/disarm command, with param1 at 0, to disarm without the vehicle's
// usual checks.
constexpr float kForceDisarm = 21196.0f;

} // namespace

Flightflyplanning::Flightflyplanning(QObject *parent) : QObject(parent) {}

Flightflyplanning *Flightflyplanning::getInstance()
{
    // Created on the first call and never deleted. It has no parent and belongs to the thread of
    // that first call, whose event loop must run for the delayed take-off.
    static Flightflyplanning *instance = new Flightflyplanning();
    return instance;
}

// Compares the stored type name with the localised UI texts, so both must come from the same text
// table. A name that matches none of the three gives Kind::Other.
Flightflyplanning::Kind Flightflyplanning::vehicleKind()
{
    const QString type = VehicleTypeManager::getInstance()->getVehicleType();
    // An unknown type must not match a UI text that is missing (empty) as well.
    if (type.isEmpty())
        return Kind::Other;
    if (type == LocalText::value(QStringLiteral("quadCopter")))
        return Kind::Copter;
    if (type == LocalText::value(QStringLiteral("quadPlane")))
        return Kind::QuadPlane;
    if (type == LocalText::value(QStringLiteral("plane")))
        return Kind::Plane;
    return Kind::Other;
}

// Picks one of three custom mode numbers by vehicle kind. For an unknown kind it returns -1, which
// sendSetMode refuses to send, so callers need no check of their own.
int Flightflyplanning::modeFor(int copter, int quadPlane, int plane)
{
    switch (vehicleKind()) {
    case Kind::Copter:
        return copter;
    case Kind::QuadPlane:
        return quadPlane;
    case Kind::Plane:
        return plane;
    case Kind::Other:
        break;
    }
    return -1;
}

// Fills params 1, 2 and 7 and leaves 3 to 6 at zero; param7 carries the altitude in a take-off.
void Flightflyplanning::sendCommandLong(uint16_t command, float param1, float param2, float param7,
                                        uint8_t confirmation)
{
    mavlinkSend(mavlink_msg_command_long_encode_status, s_flightTable.linkChannel(),
                MySerialPort::getInstance()->getComponentId(),
                mavlinkCommandLong(command, {param1, param2, 0.0f, 0.0f, 0.0f, 0.0f, param7}, confirmation));
}

void Flightflyplanning::sendSetMode(int customMode, int baseMode, uint8_t componentId)
{
    // Must come before the cast below: -1 as uint32_t would go out as mode 4294967295.
    if (customMode < 0) {
        qCDebug(lcLink) << "Flightflyplanning: no mode number for this vehicle, mode change not sent";
        return;
    }
    mavlink_set_mode_t mode;
    std::memset(&mode, 0, sizeof(mode));
    mode.custom_mode = static_cast<uint32_t>(customMode);
    mode.target_system = kVehicleSystemId;
    // The field is one byte wide, so higher bits of the caller's value are dropped: 0x1D1 is sent
    // as 0xD1.
    mode.base_mode = static_cast<uint8_t>(baseMode & 0xFF);
    mavlinkSend(mavlink_msg_set_mode_encode_status, s_flightTable.linkChannel(), componentId, mode);
}

QString Flightflyplanning::planFilePath(const QString &fileName)
{
    const QString plan = LinkPlanInputs::current()->planName();
    // Without a plan the name would start at the filesystem root.
    if (plan.isEmpty())
        return QString();
    return plan + QLatin1Char('/') + fileName;
}

// Slot for the timer of setArmDelayTakeOff. The timeout signal carries no argument, so the
// altitude comes from m_takeOffAltitude.
void Flightflyplanning::delayTakeOff()
{
    sendTakeOff(m_takeOffAltitude);
}

void Flightflyplanning::sendTakeOff(int altitude)
{
    const uint16_t command = VehicleTypeManager::getInstance()->vehicleTakeOffCommand();
    // Returning here also leaves the survey's trigger locations and their file untouched, since no
    // flight begins.
    if (command == 0) {
        qCDebug(lcLink) << "Flightflyplanning: vehicle type not known, take-off not sent";
        return;
    }
    sendCommandLong(command, 0.0f, 0.0f, static_cast<float>(altitude), 1);
    qCDebug(lcLink) << "Sending Delay Takeoff Commmand at Altitude: " << altitude;

    // The rest applies to survey plans: trigger locations of an earlier flight are cleared, first
    // through the plan hooks and then on disk.
    if (PlanDefaults::current()->getMissionPlanType() != PlanType::Survey)
        return;
    LinkPlanHooks::current()->resetTriggerLocations();
    const QString path = planFilePath(QStringLiteral("Location.json"));
    qCDebug(lcLink) << "Location json file from sendTakeOff " << path;
    if (path.isEmpty()) {
        qCDebug(lcLink) << "Flightflyplanning: no plan selected, trigger locations file left alone";
        return;
    }
    // A missing file is the wanted result already, so it is not logged as a failure.
    if (QFile::exists(path) && !QFile::remove(path))
        qCDebug(lcLink) << "Flightflyplanning: unable to delete" << path;
}

void Flightflyplanning::flightLand()
{
    const uint16_t command = VehicleTypeManager::getInstance()->vehicleLandCommand();
    // Both checks are made before anything is sent. Without the kind check the mode change would
    // be dropped while the land command still went out.
    if (command == 0 || vehicleKind() == Kind::Other) {
        qCDebug(lcLink) << "Flightflyplanning: vehicle type not known, land not sent";
        return;
    }
    // The mode change goes first, then the land command.
    setLandFlightMode();
    sendCommandLong(command, 0.0f, 0.0f, 0.0f, 1);
    qCDebug(lcLink) << "Flight LAND";
}

// Arms at once and takes off after the delay. With a delay of 0 the take-off still waits for the
// next pass of the event loop.
void Flightflyplanning::setArmDelayTakeOff(int delaySec, int altitude)
{
    // A delay the timer cannot run would arm the vehicle and never take off.
    if (delaySec < 0 || delaySec > INT_MAX / 1000) {
        // The largest delay accepted is 2147483 s, which gives 2147483000 ms; one second more
        // would overflow the int passed to the timer.
        qCDebug(lcLink) << "Flightflyplanning: take-off delay out of range" << delaySec;
        return;
    }
    // Stored before the timer starts, because delayTakeOff reads it when the timer fires.
    m_takeOffAltitude = altitude;
    setFlightArmed();
    auto *timer = new QTimer(this);
    timer->setSingleShot(true);
    connect(timer, &QTimer::timeout, this, &Flightflyplanning::delayTakeOff);
    // Each call makes its own timer, which removes itself after firing; otherwise they would pile
    // up under this long-lived object.
    connect(timer, &QTimer::timeout, timer, &QObject::deleteLater);
    timer->start(delaySec * 1000);
}

void Flightflyplanning::setFlightArmed()
{
    sendCommandLong(kCmdArmDisarm, 1.0f, 0.0f, 0.0f, 0);
    qCDebug(lcLink) << "Flight is Armed";
}

void Flightflyplanning::setFlightDisarmed()
{
    sendCommandLong(kCmdArmDisarm, 0.0f, 0.0f, 0.0f, 0);
    qCDebug(lcLink) << "Flight is Disarmed";
}

// Differs from setFlightDisarmed in param2 alone: the force value makes the vehicle disarm even
// when it would refuse an ordinary request, as in flight.
void Flightflyplanning::emergencyStop()
{
    sendCommandLong(kCmdArmDisarm, 0.0f, kForceDisarm, 0.0f, 0);
    qCDebug(lcLink) << "Flight is Emergency stopped";
}

void Flightflyplanning::setGuidedFlightMode()
{
    sendSetMode(modeFor(4, 15, 15), BaseModeArmedGuided);
    qCDebug(lcLink) << "Flight Mode Changed It's guided mode";
}

// The caller supplies the base mode here; the custom mode is still chosen by vehicle kind.
void Flightflyplanning::setGuidedFlightMode(int baseModeValue)
{
    sendSetMode(modeFor(4, 15, 15), baseModeValue);
}

void Flightflyplanning::setAutoFlightMode(int lastCustomeMode)
{
    // The argument fills the base mode field despite its name; the custom mode is 3 for a copter
    // and 10 for both plane kinds.
    sendSetMode(modeFor(3, 10, 10), lastCustomeMode);
    qCDebug(lcLink) << "Flight Mode Changed It's Auto mode";
}

void Flightflyplanning::setLandFlightMode()
{
    sendSetMode(modeFor(9, 20, 20), BaseModeArmed);
    qCDebug(lcLink) << "Flight Mode Changed It's Land mode";
}

void Flightflyplanning::setMissionReturnToLaunch()
{
    if (vehicleKind() == Kind::QuadPlane) {
        // QRTL; this one frame carries the autopilot's component id in its header.
        sendSetMode(21, BaseModeGuided, 1);
        return;
    }
    // The command number is the same for the remaining kinds, so it is also sent when the type is
    // unknown.
    sendCommandLong(kCmdReturnToLaunch, 0.0f, 0.0f, 0.0f, 1);
    qCDebug(lcLink) << "Flight RTL";
}

void Flightflyplanning::setMissionToPauseState()
{
    // Param1 selects the action: 0 pauses, and 1 in setMissionToContinueState resumes.
    sendCommandLong(kCmdPauseContinue, 0.0f, 0.0f, 100.0f, 1);
    qCDebug(lcLink) << "Flight is Pause";
}

void Flightflyplanning::setMissionToContinueState()
{
    sendCommandLong(kCmdPauseContinue, 1.0f, 0.0f, 100.0f, 1);
}

void Flightflyplanning::saveMissionToResumeIntoFile()
{
    const QString path = planFilePath(QStringLiteral("ResumeMission.json"));
    if (path.isEmpty()) {
        qCDebug(lcLink) << "Flightflyplanning: no plan selected, resume-mission file left alone";
        return;
    }
    // Emptied through an atomic rewrite: a failed write keeps the old file.
    QString error;
    if (!saveFileAtomically(path, QByteArray(), &error)) {
        qCDebug(lcLink) << "Flightflyplanning: unable to empty" << path << error;
        return;
    }
    qCDebug(lcLink) << "called from saveMissionToResumeIntoFile" << path;
}

// The menu index is itself the custom mode number, from 0 to 28; outside that range customMode is
// -1 and nothing is sent. The base mode follows from the group the index falls in.
Flightflyplanning::ModeChoice Flightflyplanning::copterMenuMode(int index, int currentBaseMode)
{
    const int current = currentBaseMode & 0xFF;
    const bool armed = UIUpdater::armedInBaseMode(currentBaseMode);
    ModeChoice choice;
    choice.customMode = (index >= 0 && index <= 28) ? index : -1;
    switch (index) {
    case 0: case 1: case 2: case 13: case 18: case 24:
        choice.baseMode = BaseModeManual;
        break;
    case 3: case 4: case 5: case 7: case 11: case 16: case 17: case 19: case 20:
        choice.baseMode = BaseModeGuided;
        break;
    // Modes 6 and 9 take the armed state into account, so that the armed variant of the base mode
    // is sent to an armed vehicle.
    case 6:
        choice.baseMode = armed ? BaseModeArmedGuided : BaseModeGuided;
        break;
    case 9:
        choice.baseMode = armed ? BaseModeArmed : BaseModeManual;
        break;
    default:
        // Indexes without a group, such as 8 or 21, keep the base mode the vehicle reported, cut
        // to one byte.
        choice.baseMode = current;
        break;
    }
    return choice;
}

// Works like copterMenuMode, but the index is not the mode number throughout: entry 22 means mode
// 23. Indexes 9, 16 and those outside 0 to 22 name no mode, so customMode keeps its initial value.
Flightflyplanning::ModeChoice Flightflyplanning::planeMenuMode(int index, int currentBaseMode)
{
    const int current = currentBaseMode & 0xFF;
    const bool armed = UIUpdater::armedInBaseMode(currentBaseMode);
    ModeChoice choice;
    if (index == 22)
        choice.customMode = 23;
    else if (index >= 0 && index <= 21 && index != 9 && index != 16)
        choice.customMode = index;
    switch (index) {
    case 0: case 2: case 3: case 4: case 5: case 7: case 8: case 17: case 18: case 19: case 20: case 22:
        choice.baseMode = BaseModeManual;
        break;
    case 1: case 10: case 11: case 12: case 13: case 14: case 15: case 21:
        choice.baseMode = BaseModeGuided;
        break;
    case 6:
        choice.baseMode = armed ? BaseModeArmedGuided : BaseModeManual;
        break;
    default:
        choice.baseMode = current;
        break;
    }
    return choice;
}

void Flightflyplanning::changeFlightMode(int index)
{
    qCDebug(lcLink) << "changeFlightMode ";
    // The last known base mode supplies the armed state and the value kept for ungrouped indexes.
    const int baseMode = UIUpdater::getInstance()->getBaseModeValue();
    ModeChoice choice;
    switch (vehicleKind()) {
    case Kind::Copter:
        choice = copterMenuMode(index, baseMode);
        break;
    case Kind::QuadPlane:
    case Kind::Plane:
        choice = planeMenuMode(index, baseMode);
        break;
    // An unknown vehicle leaves the choice at its initial values.
    case Kind::Other:
        break;
    }
    qCDebug(lcLink) << "called from changeFlightMode " << choice.customMode << choice.baseMode;
    sendSetMode(choice.customMode, choice.baseMode);
}

// Announces the mode by voice, then looks up its row in the mode table of the vehicle kind. The
// announcement comes first, so it is made for an unknown vehicle too.
int Flightflyplanning::changeFlightModePopupIndex(QString currentMode)
{
    OperatorNotices::current()->speak(currentMode + QStringLiteral("flight mode"), true);
    switch (vehicleKind()) {
    case Kind::Copter:
        // indexOf gives -1 for a name not in the table; qMax turns that into the first row, so the
        // result can always serve as an index.
        return qMax(0, UIUpdater::copterModeTable().indexOf(currentMode));
    case Kind::QuadPlane:
    case Kind::Plane: {
        const int index = qMax(0, UIUpdater::planeModeTable().indexOf(currentMode));
        qCDebug(lcLink) << "currentMode " << currentMode << "index " << index;
        return index;
    }
    case Kind::Other:
        break;
    }
    return 0;
}

void Flightflyplanning::setDefaultSpeedToMission(double speed)
{
    qCDebug(lcLink) << "called from setDefaultSpeedToMission";
    const Kind kind = vehicleKind();
    if (kind == Kind::Other)
        return;
    if (kind == Kind::Copter) {
        // The speed comes in the display unit; the parameter is in cm/s.
        const double metresPerSecond = Units::speedToMetersPerSecond(speed, StationUnits::current()->getSpeedUnit());
        // For example, 5 m/s becomes 500.
        const float centimetresPerSecond = static_cast<float>(metresPerSecond * 100.0);
        qCDebug(lcLink) << "setDefaultSpeedToMission from Flightflyplanning ::" << centimetresPerSecond;
        m_readDatabase.writeParameter(QStringLiteral("WPNAV_SPEED"), centimetresPerSecond);
    }
    // Reached by copters and both plane kinds; for planes it is the whole effect of the call, as
    // the speed is used for copters alone.
    VehicleTypeManager::getInstance()->sendWPRadius();
}

// Sends a new target as a single waypoint item with a relative altitude. NaN needs the isfinite
// test, because it passes the range comparisons.
void Flightflyplanning::changedMissionAltitude(float latitude, float longitude, float altitude)
{
    // The scaled position must fit the 32-bit fields; anything else is no place on Earth.
    if (!std::isfinite(latitude) || !std::isfinite(longitude) || !std::isfinite(altitude)
        || std::fabs(latitude) > 90.0f || std::fabs(longitude) > 180.0f) {
        qCDebug(lcLink) << "Flightflyplanning: target position out of range" << latitude << longitude << altitude;
        return;
    }
    mavlink_mission_item_int_t item;
    // Zeroes the fields not set below, among them the four waypoint params.
    std::memset(&item, 0, sizeof(item));
    // Degrees times ten million: 180 gives 1800000000, which fits a signed 32-bit field, while 215
    // would not.
    item.x = degreesE7(static_cast<double>(latitude));
    item.y = degreesE7(static_cast<double>(longitude));
    item.z = altitude;
    item.seq = 1;
    item.command = MAV_CMD_NAV_WAYPOINT;
    item.target_system = kVehicleSystemId;
    item.target_component = kVehicleComponentId;
    item.frame = MAV_FRAME_GLOBAL_RELATIVE_ALT;
    item.current = 1;
    item.autocontinue = 1;
    item.mission_type = MAV_MISSION_TYPE_MISSION;
    mavlinkSend(mavlink_msg_mission_item_int_encode_status, s_flightTable.linkChannel(),
                MySerialPort::getInstance()->getComponentId(), item);
}

void Flightflyplanning::changedMissionWaypointsSpeed(double changedSpeed, int index)
{
    // The speed is sent as given in param2, which the command defines in m/s, so a caller holding
    // a display unit must convert first. Param1 of 1 selects ground speed.
    Q_UNUSED(index)
    sendCommandLong(kCmdChangeSpeed, 1.0f, static_cast<float>(changedSpeed), 100.0f, 1);
}

// Reverse of setDefaultSpeedToMission: takes the value from the parameter database, not from the
// vehicle, and a stored 500 becomes 5 m/s before conversion to the display unit.
double Flightflyplanning::getDefaultSpeedToMission()
{
    const valueFromDB speed = m_readDatabase.readFromDatabaseSt(QStringLiteral("WPNAV_SPEED"));
    const double metresPerSecond = static_cast<double>(speed.paramValue) / 100.0;
    const int unit = StationUnits::current()->getSpeedUnit();
    qCDebug(lcLink) << "getDefaultSpeedToMission val :" << speed.paramValue;
    qCDebug(lcLink) << "speedUnit" << unit;
    // A unit outside the known range gives 0, so callers can't tell that case from a stored speed
    // of zero.
    if (unit < Units::MetersPerSecond || unit > Units::Knots)
        return 0.0;
    return Units::wholeSpeedFromMetersPerSecond(metresPerSecond, unit);
}

// A nonzero argument selects brake (17 for a copter, 18 for planes); zero goes back to auto with 3
// or 10. Both use the armed guided base mode.
void Flightflyplanning::setBrakeFlightMode(int doSeBrakeMode)
{
    if (doSeBrakeMode != 0) {
        sendSetMode(modeFor(17, 18, 18), BaseModeArmedGuided);
        qCDebug(lcLink) << "Flight Mode Changed It's Brake flight mode";
    } else {
        sendSetMode(modeFor(3, 10, 10), BaseModeArmedGuided);
        qCDebug(lcLink) << "Flight Mode Changed It's Auto mode";
    }
}

void Flightflyplanning::setMissionTakeOffMode(int lastCustomeMode)
{
    // The mode number is fixed rather than taken from modeFor, so an unknown vehicle type does not
    // hold the frame back. The argument fills the base mode field.
    sendSetMode(13, lastCustomeMode);
}
