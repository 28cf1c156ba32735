/*
 * Decides which firmware and vehicle type the station works with, and derives take-off and landing
 * commands and some parameter writes from that. Heartbeats enter through noteHeartbeat(), which
 * keeps a type that agrees with them and otherwise identifies the vehicle anew; plans, the UI and
 * firmware text can also set parts of this state. Firmware kind and vehicle type are separate
 * members holding display texts, and either may be empty while unknown. A type taken from
 * elsewhere lasts only until a heartbeat contradicts it.
 */
#include "link/vehicletypemanager.h"
#include "base/stationunits.h"
#include "link/linklogging.h"
#include "link/linksettings.h"

#include "base/localtext.h"
#include "base/planelanding.h"
#include "base/planrows.h"
#include "base/units.h"
#include "link/mavlinkadapter.h"
#include "mavlink.h"

#include <QDebug>
#include <cmath>

VehicleTypeManager::VehicleTypeManager(QObject *parent) : QObject(parent) {}

VehicleTypeManager *VehicleTypeManager::getInstance()
{
    static VehicleTypeManager *instance = new VehicleTypeManager();
    return instance;
}

// The parameter writes of this class all pass through here.
void VehicleTypeManager::writeParameter(const QString &name, float value)
{
    m_readDatabase.writeParameter(name, value);
}

// The empty check matters when the text id is missing: two empty strings are equal, and an
// unidentified vehicle would pass for a plane. The kind is stored as the looked-up text, so it
// matches only while the lookup gives the same text.
bool VehicleTypeManager::isPlaneFirmware() const
{
    const QString plane = LocalText::value("arduPlane");
    return !m_firmwareKind.isEmpty() && m_firmwareKind == plane;
}

bool VehicleTypeManager::isCopterFirmware() const
{
    const QString copter = LocalText::value("arduCopter");
    return !m_firmwareKind.isEmpty() && m_firmwareKind == copter;
}

void VehicleTypeManager::setVTOLEnableParam(int paramValue)
{
    writeParameter(QStringLiteral("Q_ENABLE"), static_cast<float>(paramValue));
}

// Sets the firmware kind only; the overload without arguments derives the vehicle type from it.
// The plane text is tried first and wins if both occur. A text with neither leaves the kind
// unchanged, so unrelated messages can be passed in.
void VehicleTypeManager::setVehicleType(QString text)
{
    const QString plane = LocalText::value("arduPlane");
    const QString copter = LocalText::value("arduCopter");
    // An empty word is contained in every text; a missing UI text must not name a firmware.
    if (!plane.isEmpty() && text.contains(plane, Qt::CaseSensitive))
        m_firmwareKind = plane;
    else if (!copter.isEmpty() && text.contains(copter, Qt::CaseSensitive))
        m_firmwareKind = copter;
}

// Types not listed, a ground rover for instance, end as Unknown; such a vehicle fits no stored
// type and is left without one.
VehicleTypeManager::Kind VehicleTypeManager::kindOfMavType(int mavType)
{
    switch (mavType) {
    case MAV_TYPE_QUADROTOR:
    case MAV_TYPE_COAXIAL:
    case MAV_TYPE_HELICOPTER:
    case MAV_TYPE_HEXAROTOR:
    case MAV_TYPE_OCTOROTOR:
    case MAV_TYPE_TRICOPTER:
    case MAV_TYPE_DODECAROTOR:
    case MAV_TYPE_DECAROTOR:
        return Kind::Copter;
    case MAV_TYPE_FIXED_WING:
        return Kind::FixedWing;
    case MAV_TYPE_VTOL_TAILSITTER_DUOROTOR:
    case MAV_TYPE_VTOL_TAILSITTER_QUADROTOR:
    case MAV_TYPE_VTOL_TILTROTOR:
    case MAV_TYPE_VTOL_FIXEDROTOR:
    case MAV_TYPE_VTOL_TAILSITTER:
    case MAV_TYPE_VTOL_TILTWING:
        return Kind::Vtol;
    default:
        break;
    }
    return Kind::Unknown;
}

// Asks whether the stored type agrees with a heartbeat, not whether it is the one the heartbeat
// would give. An unknown firmware does not count against it, hence the negated tests.
bool VehicleTypeManager::fitsHeartbeat(Kind kind, uint8_t autopilot) const
{
    // The mode and command numbers the station sends are ArduPilot's.
    if (autopilot != MAV_AUTOPILOT_ARDUPILOTMEGA || kind == Kind::Unknown || m_vehicleType.isEmpty())
        return false;
    const bool copter = m_vehicleType == LocalText::value(QStringLiteral("quadCopter"));
    const bool quadPlane = m_vehicleType == LocalText::value(QStringLiteral("quadPlane"));
    const bool plane = m_vehicleType == LocalText::value(QStringLiteral("plane"));
    switch (kind) {
    case Kind::Copter:
        return copter && !isPlaneFirmware();
    case Kind::FixedWing:
        // A stored quadPlane survives a fixed-wing heartbeat, since the broader type does not rule
        // it out. The reverse does not hold: a VTOL heartbeat rejects a stored plane.
        return (plane || quadPlane) && !isCopterFirmware();
    case Kind::Vtol:
        return quadPlane && !isCopterFirmware();
    case Kind::Unknown:
        break;
    }
    return false;
}

void VehicleTypeManager::identifyFromHeartbeat(Kind kind, uint8_t autopilot)
{
    // Everything is cleared before the checks, so nothing of the previous vehicle remains when the
    // new one is unsupported. The commands are reset too, because their getters return the stored
    // value while the firmware is unknown.
    m_firmwareKind.clear();
    m_vehicleType.clear();
    m_takeOffCommand = 0;
    m_landCommand = 0;
    if (autopilot != MAV_AUTOPILOT_ARDUPILOTMEGA)
        return;
    switch (kind) {
    case Kind::Copter:
        m_firmwareKind = LocalText::value(QStringLiteral("arduCopter"));
        m_vehicleType = LocalText::value(QStringLiteral("quadCopter"));
        break;
    case Kind::FixedWing:
        m_firmwareKind = LocalText::value(QStringLiteral("arduPlane"));
        m_vehicleType = LocalText::value(QStringLiteral("plane"));
        break;
    case Kind::Vtol:
        m_firmwareKind = LocalText::value(QStringLiteral("arduPlane"));
        m_vehicleType = LocalText::value(QStringLiteral("quadPlane"));
        break;
    case Kind::Unknown:
        break;
    }
}

// Runs for every heartbeat but signals a type only when it changes. If a quadrotor is followed by
// a fixed wing, anotherVehicle() is emitted, the stored quadCopter no longer fits, the type
// becomes plane and vehicleTypeChanged() follows. Further heartbeats of that plane return early.
void VehicleTypeManager::noteHeartbeat(uint8_t mavType, uint8_t autopilot)
{
    // Must be worked out before the members are overwritten. A negative type means no heartbeat so
    // far, so the first one is not taken for a change of vehicle.
    const bool another = m_heartbeatType >= 0 && (m_heartbeatType != mavType || m_heartbeatAutopilot != autopilot);
    m_heartbeatType = mavType;
    m_heartbeatAutopilot = autopilot;
    // Emitted before the new identification: a directly connected slot still reads the old vehicle
    // type here.
    if (another)
        emit anotherVehicle();
    const Kind kind = kindOfMavType(mavType);
    if (fitsHeartbeat(kind, autopilot)) {
        // A type from a plan or the flight-type page names no firmware: the heartbeat does.
        if (m_firmwareKind.isEmpty())
            m_firmwareKind = LocalText::value(
                kind == Kind::Copter ? QStringLiteral("arduCopter") : QStringLiteral("arduPlane"));
        return;
    }
    // The type can come out the same when only the firmware kind disagreed, or stay empty for an
    // unsupported vehicle. Comparing avoids a signal per heartbeat in the second case.
    const QString before = m_vehicleType;
    identifyFromHeartbeat(kind, autopilot);
    if (m_vehicleType == before)
        return;
    qCDebug(lcLink) << "VehicleTypeManager: vehicle identified from its heartbeat, type" << mavType
                    << "autopilot" << autopilot << "->" << m_vehicleType;
    emit vehicleTypeChanged();
}

// An empty answer means the type is known. The checks run from the most basic cause on: no
// heartbeat, then a foreign autopilot, then an unsupported type.
QString VehicleTypeManager::unknownTypeReason() const
{
    if (!m_vehicleType.isEmpty())
        return QString();
    if (m_heartbeatType < 0)
        return tr("Vehicle type not known yet");
    if (m_heartbeatAutopilot != MAV_AUTOPILOT_ARDUPILOTMEGA)
        return tr("Flight modes of autopilot %1 are not known").arg(m_heartbeatAutopilot);
    return tr("Vehicle type %1 is not supported").arg(m_heartbeatType);
}

// Replaces the type unconditionally and signals even if it is the same; takeVehicleTypeOfPlan() is
// the entry that lets the vehicle's own report win.
void VehicleTypeManager::setVehicleTypeFromMissionStat(QString vehicleType)
{
    m_vehicleType = vehicleType;
    emit vehicleTypeChanged();
}

// Tested against the present type at each call. If the type was just replaced by one that
// contradicts the last heartbeat, this is false until the next heartbeat identifies the vehicle
// again.
bool VehicleTypeManager::identifiedFromVehicle() const
{
    return m_heartbeatType >= 0
           && fitsHeartbeat(kindOfMavType(m_heartbeatType), uint8_t(m_heartbeatAutopilot));
}

void VehicleTypeManager::takeVehicleTypeOfPlan(const QString &vehicleType)
{
    // A plan stored without a type (older waypoint plans) says nothing about the vehicle.
    if (vehicleType.isEmpty()) {
        qCDebug(lcLink) << "VehicleTypeManager: the plan names no vehicle type; keeping" << m_vehicleType;
        return;
    }
    // The vehicle on the link told what it is: a plan made for another kind does not change it.
    if (identifiedFromVehicle()) {
        if (vehicleType != m_vehicleType)
            qCDebug(lcLink) << "VehicleTypeManager: plan made for" << vehicleType << "- the vehicle is"
                            << m_vehicleType;
        return;
    }
    setVehicleTypeFromMissionStat(vehicleType);
}

bool VehicleTypeManager::isPlaneClass(const QString &vehicleType)
{
    return !vehicleType.isEmpty()
           && (vehicleType == LocalText::value(QStringLiteral("plane"))
               || vehicleType == LocalText::value(QStringLiteral("quadPlane")));
}

// Q_ENABLE from the parameter database separates the two plane types; a value of 1 selects the
// quad plane. With the firmware unknown the type stays as it was, but the signal is still emitted.
void VehicleTypeManager::setVehicleType()
{
    if (isPlaneFirmware()) {
        const valueFromDB qEnable = m_readDatabase.readFromDatabaseSt(QStringLiteral("Q_ENABLE"));
        m_vehicleType = std::trunc(qEnable.paramValue) == 1.0f ? QStringLiteral("QuadPlane")
                                                                   : QStringLiteral("Plane");
    } else if (isCopterFirmware()) {
        m_vehicleType = QStringLiteral("QuadCopter");
    }
    emit vehicleTypeChanged();
}

// Only remembers the radius, in the station's distance unit; sendWPRadius() converts and writes
// it.
void VehicleTypeManager::setWPRadiusParam(double paramValue)
{
    qCDebug(lcLink) << "setWPRadiusParam : " << paramValue;
    m_wpRadius = paramValue;
}

void VehicleTypeManager::sendWPRadius()
{
    // No radius chosen yet: writing 0 would make the vehicle's waypoints unreachable points.
    if (!(m_wpRadius > 0)) {
        qCDebug(lcLink) << "VehicleTypeManager: no waypoint radius chosen, WP_RADIUS not written";
        return;
    }
    const int unit = StationUnits::current()->getDistanceUnit();
    double radius = m_wpRadius;
    // Feet are converted and cut to whole metres: 100 feet are 30.48 m and are written as 30.
    // Other units pass through with their fraction.
    if (unit == Units::Feet)
        radius = std::trunc(Units::distanceToMeters(m_wpRadius, unit));
    writeParameter(QStringLiteral("WP_RADIUS"), static_cast<float>(radius));
}

double VehicleTypeManager::getWPRadius()
{
    qCDebug(lcLink) << "getWPRadius " << m_wpRadius;
    return m_wpRadius;
}

// The firmware kind decides, not the vehicle type. While it is unknown the last stored command is
// returned, which is 0 after identifyFromHeartbeat() has cleared it; vehicleLandCommand() behaves
// alike.
uint16_t VehicleTypeManager::vehicleTakeOffCommand()
{
    if (isCopterFirmware()) {
        m_takeOffCommand = 22; // MAV_CMD_NAV_TAKEOFF
        qCDebug(lcLink) << " vehicleTakeOffCommand Quad : " << m_takeOffCommand;
    } else if (isPlaneFirmware()) {
        m_takeOffCommand = 84; // MAV_CMD_NAV_VTOL_TAKEOFF
        qCDebug(lcLink) << " vehicleTakeOffCommand Plane : " << m_takeOffCommand;
    }
    return m_takeOffCommand;
}

uint16_t VehicleTypeManager::vehicleLandCommand()
{
    if (isCopterFirmware())
        m_landCommand = 21; // MAV_CMD_NAV_LAND
    else if (isPlaneFirmware())
        m_landCommand = 85; // MAV_CMD_NAV_VTOL_LAND
    return m_landCommand;
}

void VehicleTypeManager::setRTLModeValue(int paramValue)
{
    writeParameter(QStringLiteral("Q_RTL_MODE"), static_cast<float>(paramValue));
}

// Both limits are read from the settings at the moment of the call, so a later change there needs
// another call.
void VehicleTypeManager::setPlaneSpeed()
{
    writeParameter(QStringLiteral("ARSPD_FBW_MIN"), static_cast<float>(LinkSettings::current()->planeMinSpeed()));
    writeParameter(QStringLiteral("ARSPD_FBW_MAX"), static_cast<float>(LinkSettings::current()->planeMaxSpeed()));
}

// The index follows the order of ids: 0 quadCopter, 1 plane, 2 quadPlane. Only the type is set;
// the firmware kind stays, and vehicleTypeChanged() is not emitted.
void VehicleTypeManager::setVehicleTypeFromUI(int index)
{
    static const char *const ids[] = {"quadCopter", "plane", "quadPlane"};
    if (index < 0 || index > 2) {
        qCDebug(lcLink) << "VehicleTypeManager: vehicle type index out of range" << index;
        return;
    }
    m_vehicleType = LocalText::value(QLatin1String(ids[index]));
}

QGeoCoordinate VehicleTypeManager::calcLandAltCoord()
{
    // The last point the mission flies: of a generated pattern its last point, of a circle the
    // first one, where the ring closes.
    const QList<QGeoCoordinate> points = PlanRows::current()->flownPoints();
    // Without flown points the landing point computed last is returned and the index is left
    // alone.
    if (points.isEmpty())
        return m_landCoordinate;
    m_landCoordinate = PlaneLanding::proposedLanding(points.last());
    qCDebug(lcLink) << " called from calcLandAltCoord" << m_landCoordinate;
    m_initialIndex = 1;
    return m_landCoordinate;
}

// Heartbeats and the UI store these texts, not their ids, so a comparison with the vehicle type
// needs the text from here.
QString VehicleTypeManager::typeText(const QString &textId)
{
    return LocalText::value(textId);
}
