#include "link/vehicletypemanager.h"
#include "link/linklogging.h"

#include "app/localstrings.h"
#include "app/mainwindowglobalcontext.h"
#include "app/settingshandler.h"
#include "link/mavlinkadapter.h"
#include "mavlink.h"
#include "mission/mylistmodel.h"

#include <QDebug>
#include <QtMath>
#include <cmath>

namespace {
constexpr double EarthRadiusMeters = 6371000.0;

// Point `distance` metres from `source` at bearing `heading` degrees on a sphere.
QGeoCoordinate destinationFromHeading(const QGeoCoordinate &source, double distance, double heading)
{
    const double lat1 = qDegreesToRadians(source.latitude());
    const double lon1 = qDegreesToRadians(source.longitude());
    const double bearing = qDegreesToRadians(heading);
    const double angular = distance / EarthRadiusMeters;
    const double lat2 = std::asin(std::sin(lat1) * std::cos(angular)
                                  + std::cos(lat1) * std::sin(angular) * std::cos(bearing));
    const double lon2 = lon1 + std::atan2(std::sin(bearing) * std::sin(angular) * std::cos(lat1),
                                          std::cos(angular) - std::sin(lat1) * std::sin(lat2));
    return QGeoCoordinate(qRadiansToDegrees(lat2), qRadiansToDegrees(lon2));
}
} // namespace

VehicleTypeManager::VehicleTypeManager(QObject *parent) : QObject(parent) {}

VehicleTypeManager *VehicleTypeManager::getInstance()
{
    static VehicleTypeManager *instance = new VehicleTypeManager();
    return instance;
}

void VehicleTypeManager::writeParameter(const QString &name, float value)
{
    MavlinkAdapter::getInstance()->sendMavlinkMessage(name, value, 0);
    m_readDatabase.updateValueInDatabase(name, value);
}

bool VehicleTypeManager::isPlaneFirmware() const
{
    const QString plane = LocalStrings::getInstance()->getLocalTextValue("arduPlane");
    return !m_firmwareKind.isEmpty() && m_firmwareKind == plane;
}

bool VehicleTypeManager::isCopterFirmware() const
{
    const QString copter = LocalStrings::getInstance()->getLocalTextValue("arduCopter");
    return !m_firmwareKind.isEmpty() && m_firmwareKind == copter;
}

void VehicleTypeManager::setVTOLEnableParam(int paramValue)
{
    writeParameter(QStringLiteral("Q_ENABLE"), static_cast<float>(paramValue));
}

void VehicleTypeManager::setVehicleType(QString text)
{
    LocalStrings *texts = LocalStrings::getInstance();
    const QString plane = texts->getLocalTextValue("arduPlane");
    const QString copter = texts->getLocalTextValue("arduCopter");
    // An empty word is contained in every text; a missing UI text must not name a firmware.
    if (!plane.isEmpty() && text.contains(plane, Qt::CaseSensitive))
        m_firmwareKind = plane;
    else if (!copter.isEmpty() && text.contains(copter, Qt::CaseSensitive))
        m_firmwareKind = copter;
}

void VehicleTypeManager::noteHeartbeatType(uint8_t mavType)
{
    if (m_vehicleType.isEmpty())
        return;
    enum class Kind { Copter, FixedWing, Vtol, Unknown };
    Kind kind = Kind::Unknown;
    switch (mavType) {
    case MAV_TYPE_QUADROTOR:
    case MAV_TYPE_COAXIAL:
    case MAV_TYPE_HELICOPTER:
    case MAV_TYPE_HEXAROTOR:
    case MAV_TYPE_OCTOROTOR:
    case MAV_TYPE_TRICOPTER:
    case MAV_TYPE_DODECAROTOR:
    case MAV_TYPE_DECAROTOR:
        kind = Kind::Copter;
        break;
    case MAV_TYPE_FIXED_WING:
        kind = Kind::FixedWing;
        break;
    case MAV_TYPE_VTOL_TAILSITTER_DUOROTOR:
    case MAV_TYPE_VTOL_TAILSITTER_QUADROTOR:
    case MAV_TYPE_VTOL_TILTROTOR:
    case MAV_TYPE_VTOL_FIXEDROTOR:
    case MAV_TYPE_VTOL_TAILSITTER:
    case MAV_TYPE_VTOL_TILTWING:
        kind = Kind::Vtol;
        break;
    default:
        return;
    }
    LocalStrings *texts = LocalStrings::getInstance();
    const QString copter = texts->getLocalTextValue(QStringLiteral("quadCopter"));
    const bool isCopter = m_vehicleType == copter;
    QString type;
    if (kind == Kind::Copter && !isCopter)
        type = copter;
    else if (kind == Kind::FixedWing && isCopter)
        type = texts->getLocalTextValue(QStringLiteral("plane"));
    else if (kind == Kind::Vtol && isCopter)
        type = texts->getLocalTextValue(QStringLiteral("quadPlane"));
    if (type.isEmpty() || type == m_vehicleType)
        return;
    qCDebug(lcLink) << "VehicleTypeManager: heartbeat of another vehicle type, now" << type;
    m_vehicleType = type;
    emit vehicleTypeChanged();
}

void VehicleTypeManager::setVehicleTypeFromMissionStat(QString vehicleType)
{
    m_vehicleType = vehicleType;
    emit vehicleTypeChanged();
}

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

void VehicleTypeManager::setWPRadiusParam(double paramValue)
{
    qCDebug(lcLink) << "setWPRadiusParam : " << paramValue;
    m_wpRadius = paramValue;
}

void VehicleTypeManager::sendWPRadius()
{
    SettingsHandler *settings = SettingsHandler::getInstance();
    double radius = m_wpRadius;
    if (settings->getUnitDistance() == QLatin1String("fts"))
        radius = std::trunc(settings->convertFeetsIntoMeters(m_wpRadius));
    writeParameter(QStringLiteral("WP_RADIUS"), static_cast<float>(radius));
}

double VehicleTypeManager::getWPRadius()
{
    qCDebug(lcLink) << "getWPRadius " << m_wpRadius;
    return m_wpRadius;
}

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

void VehicleTypeManager::setPlaneSpeed()
{
    SettingsHandler *settings = SettingsHandler::getInstance();
    writeParameter(QStringLiteral("ARSPD_FBW_MIN"), static_cast<float>(settings->getPlaneFlightMinSpeed()));
    writeParameter(QStringLiteral("ARSPD_FBW_MAX"), static_cast<float>(settings->getPlaneFlightMaxSpeed()));
}

void VehicleTypeManager::setVehicleTypeFromUI(int index)
{
    static const char *const ids[] = {"quadCopter", "plane", "quadPlane"};
    if (index < 0 || index > 2) {
        qCDebug(lcLink) << "VehicleTypeManager: vehicle type index out of range" << index;
        return;
    }
    m_vehicleType = LocalStrings::getInstance()->getLocalTextValue(QLatin1String(ids[index]));
}

QGeoCoordinate VehicleTypeManager::calcLandAltCoord()
{
    MyListModel &list = MainWindowGlobalContext::getInstance()->m_listModel;
    const int rows = list.getListCount();
    if (rows <= 0)
        return m_landCoordinate;
    const QGeoCoordinate last(list.getLatitudeFromList(rows - 1), list.getLongitudeFromList(rows - 1));
    m_landCoordinate = destinationFromHeading(last, 50.0, 0.0);
    qCDebug(lcLink) << " called from calcLandAltCoord" << m_landCoordinate;
    m_initialIndex = 1;
    return m_landCoordinate;
}

QString VehicleTypeManager::typeText(const QString &textId)
{
    return LocalStrings::getInstance()->getLocalTextValue(textId);
}
