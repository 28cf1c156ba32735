/*
 * Takes in decoded telemetry through setters, keeps the latest values and derives what the panels
 * show: angles in degrees, HDOP, armed state, heading to home and the flight mode's name. Message
 * setters store their values first and signal afterwards; the RC setters emit nothing, so their
 * results have to be polled. RC mapping, gimbal forwarding and the default plan home go through
 * LinkServices, and the mode names follow the type VehicleTypeManager holds when they are asked
 * for.
 */
#include "link/uiupdater.h"
#include "link/linklogging.h"

#include "base/localtext.h"
#include "link/linkservices.h"
#include "link/vehicletypemanager.h"

#include <QtMath>
#include <cmath>
#include <cstring>

namespace {
constexpr double RadToDeg = 57.29577951308232;
}

// The default source asks LinkServices::current() each time it is called, not once here, so
// services exchanged later are the ones used.
UIUpdater::UIUpdater(QObject *parent) : QObject(parent)
{
    // The home of the plan being flown, as its statistics hold it.
    m_planHomeSource = [] { return LinkServices::current()->planHome(); };
}

// The shared object is created at the first call and not deleted here, so it stays valid while
// other statics are destroyed. An object made through the public constructor holds values of its
// own.
UIUpdater *UIUpdater::getInstance()
{
    static UIUpdater *instance = new UIUpdater();
    return instance;
}

void UIUpdater::setHeartbeatValues(uint8_t type, uint8_t autopilot, uint8_t base_mode, int custom_mode,
                                   uint8_t system_status, uint8_t mavlink_version)
{
    // Tells a received base mode of 0 from no heartbeat at all; the armed getters depend on it.
    m_heartbeatSeen = true;
    m_type = type;
    m_autopilot = autopilot;
    m_baseMode = base_mode;
    m_customMode = custom_mode;
    m_systemStatus = system_status;
    m_mavlinkVersion = mavlink_version;
    emit heartbeatStored();
}

// This battery voltage and charge are kept apart from those of setBatteryStatusValues(): neither
// message overwrites the other's, and each pair has its own getters.
void UIUpdater::setSysStatusValues(uint16_t load, int sensorsPresent, int sensorsEnabled,
                                   int sensorsHealth, double batteryVoltage, uint16_t batteryRemaining)
{
    m_load = load;
    m_sensorsPresent = sensorsPresent;
    m_sensorsEnabled = sensorsEnabled;
    m_sensorsHealth = sensorsHealth;
    m_sysBatteryVoltage = batteryVoltage;
    m_sysBatteryRemaining = batteryRemaining;
    emit valuesStored();
}

void UIUpdater::setGPSRawValues(double latitude, double longitude, double altitude, uint16_t velocity,
                                uint8_t satellitesVisible, uint16_t epv, double eph)
{
    m_gpsLatitude = latitude;
    m_gpsLongitude = longitude;
    m_gpsAltitude = altitude;
    m_gpsVelocity = velocity;
    m_gpsSatellites = satellitesVisible;
    m_gpsEpv = epv;
    // Arrives in hundredths: 121 is stored as 1.21. The vertical value stays raw and is scaled in
    // its getter instead.
    m_gpsHDOP = eph * 0.01;
    emit gpsDataChanged();
    emit positionStored();
}

// Property write, in final units with no scaling. An unchanged value emits nothing, which keeps a
// two-way QML binding from looping; setGPSRawValues() signals whether or not the value changed.
void UIUpdater::setGpsHDOP(double hdop)
{
    if (hdop == m_gpsHDOP)
        return;
    m_gpsHDOP = hdop;
    emit gpsDataChanged();
}

double UIUpdater::wrapToPi(double angle)
{
    // The loops are bounded by the range test; outside it the remainder keeps the cost fixed.
    if (angle > -20.0 * M_PI && angle < 20.0 * M_PI) {
        // Takes at most ten rounds: 4.0 becomes about -2.283 after one subtraction. Exactly pi and
        // -pi are both left as they are.
        while (angle < -M_PI)
            angle += 2.0 * M_PI;
        while (angle > M_PI)
            angle -= 2.0 * M_PI;
    } else {
        angle = std::fmod(angle, M_PI);
    }
    return angle;
}

void UIUpdater::setAttitudeValues(float roll, float pitch, float yaw, float rollSpeed, float pitchSpeed,
                                  float yawSpeed)
{
    m_roll = roll;
    m_pitch = pitch;
    m_yaw = yaw;
    m_rollSpeed = rollSpeed;
    m_pitchSpeed = pitchSpeed;
    m_yawSpeed = yawSpeed;

    m_rollAngle = static_cast<float>(wrapToPi(roll) * RadToDeg);
    m_pitchAngle = static_cast<float>(wrapToPi(pitch) * RadToDeg);
    // The heading is shown without a sign, so 360 is added before the fraction is cut: -0.5 rad
    // gives -28.65, then 331.35, then 331. Cutting first would round negative angles the other
    // way, to 332. Roll and pitch keep sign and fraction.
    double yawDeg = wrapToPi(yaw) * RadToDeg;
    if (yawDeg < 0.0)
        yawDeg += 360.0;
    m_yawAngle = static_cast<float>(std::trunc(yawDeg));
    emit attitudeStored();
}

// Carries speeds and relative altitude only; the latitude and longitude used by getHeadingToHome()
// come from setGPSRawValues().
void UIUpdater::setGlobalPositionValues(int16_t vx, int16_t vy, int16_t vz, double relativeAltitude)
{
    m_vx = vx;
    m_vy = vy;
    m_vz = vz;
    m_relativeAltitude = relativeAltitude;
    emit valuesStored();
}

void UIUpdater::setVFRHUDValues(float airspeed, float groundspeed, float altitude, float climb,
                                int throttle, int heading)
{
    m_vfrAirspeed = airspeed;
    m_vfrGroundspeed = groundspeed;
    m_vfrAltitude = altitude;
    m_vfrClimb = climb;
    m_vfrThrottle = throttle;
    m_vfrHeading = heading;
    emit valuesStored();
}

void UIUpdater::setBatteryStatusValues(int16_t temperature, double voltage, int current, int remaining,
                                       int timeRemaining)
{
    m_batteryTemperature = temperature;
    m_batteryVoltage = voltage;
    m_batteryCurrent = current;
    m_batteryRemaining = remaining;
    m_batteryTimeRemaining = timeRemaining;
    emit valuesStored();
}

void UIUpdater::setVibrationValues(float vibrationX, float vibrationY, float vibrationZ, int clipping0,
                                   int clipping1, int clipping2)
{
    m_vibrationX = vibrationX;
    m_vibrationY = vibrationY;
    m_vibrationZ = vibrationZ;
    m_clipping0 = clipping0;
    m_clipping1 = clipping1;
    m_clipping2 = clipping2;
    emit vibrationStored();
}

void UIUpdater::setRCChannelPWMValues(const uint16_t *rcChannels)
{
    if (!rcChannels) {
        qCDebug(lcLink) << "UIUpdater: no RC channel values given";
        return;
    }
    // The size is that of the member array, so the caller must supply all eighteen values, even
    // when the vehicle uses fewer channels.
    std::memcpy(m_rcChannelsPWM, rcChannels, sizeof(m_rcChannelsPWM));
    // The count is the previous message's: the first RC_CHANNELS after start is not mirrored.
    if (m_rcChannelCount > 0)
        LinkServices::current()->gimbalRcChannels(m_rcChannelsPWM, RcChannelCount);
}

// Opens or closes the gimbal forwarding in setRCChannelPWMValues(): after a count of 0 the next
// set of pulse widths is stored but not forwarded.
void UIUpdater::setRCChannelCounts(uint8_t count)
{
    m_rcChannelCount = count;
}

void UIUpdater::storeMappedChannel(int channel, const uint16_t (&chans)[8], int *target)
{
    // Channel numbers start at 1, so channel 3 reads chans[2]. A number outside the range leaves
    // the target with its former value instead of clearing it.
    if (channel >= 1 && channel <= 8)
        *target = chans[channel - 1];
}

// The mapping is looked up at every call, so a changed assignment counts from the next message on.
// If throttle is mapped to channel 3, rcChan3 is stored. The roll, pitch and yaw setters work the
// same way.
void UIUpdater::setRCThrottlePWMValue(uint16_t rcChan1, uint16_t rcChan2, uint16_t rcChan3,
                                      uint16_t rcChan4, uint16_t rcChan5, uint16_t rcChan6,
                                      uint16_t rcChan7, uint16_t rcChan8)
{
    const uint16_t chans[8] = {rcChan1, rcChan2, rcChan3, rcChan4, rcChan5, rcChan6, rcChan7, rcChan8};
    storeMappedChannel(LinkServices::current()->rcChannel(LinkServices::RcFunction::Throttle), chans,
                       &m_rcThrottlePWM);
}

void UIUpdater::setRCRollPWMValue(uint16_t rcChan1, uint16_t rcChan2, uint16_t rcChan3,
                                  uint16_t rcChan4, uint16_t rcChan5, uint16_t rcChan6,
                                  uint16_t rcChan7, uint16_t rcChan8)
{
    const uint16_t chans[8] = {rcChan1, rcChan2, rcChan3, rcChan4, rcChan5, rcChan6, rcChan7, rcChan8};
    storeMappedChannel(LinkServices::current()->rcChannel(LinkServices::RcFunction::Roll), chans, &m_rcRollPWM);
}

void UIUpdater::setRCPitchPWMValue(uint16_t rcChan1, uint16_t rcChan2, uint16_t rcChan3,
                                   uint16_t rcChan4, uint16_t rcChan5, uint16_t rcChan6,
                                   uint16_t rcChan7, uint16_t rcChan8)
{
    const uint16_t chans[8] = {rcChan1, rcChan2, rcChan3, rcChan4, rcChan5, rcChan6, rcChan7, rcChan8};
    storeMappedChannel(LinkServices::current()->rcChannel(LinkServices::RcFunction::Pitch), chans,
                       &m_rcPitchPWM);
}

void UIUpdater::setRCYawPWMValue(uint16_t rcChan1, uint16_t rcChan2, uint16_t rcChan3,
                                 uint16_t rcChan4, uint16_t rcChan5, uint16_t rcChan6,
                                 uint16_t rcChan7, uint16_t rcChan8)
{
    const uint16_t chans[8] = {rcChan1, rcChan2, rcChan3, rcChan4, rcChan5, rcChan6, rcChan7, rcChan8};
    storeMappedChannel(LinkServices::current()->rcChannel(LinkServices::RcFunction::Yaw), chans, &m_rcYawPWM);
}

int UIUpdater::getRCPWMChannelValue(int channelNum) const
{
    Q_UNUSED(channelNum)
    return m_rcThrottlePWM;
}

void UIUpdater::setMagCalProgressValues(uint8_t compassId, uint8_t calStatus, uint8_t completionPct)
{
    m_magId = compassId;
    m_magStatus = calStatus;
    m_magCalPercentage = completionPct;
    emit magCalProgressStored();
}

// Tests one bit, so the rest of the mode does not matter: 209 (0xD1) is armed, 81 (0x51) is not.
bool UIUpdater::armedInBaseMode(int baseMode)
{
    // MAV_MODE_FLAG_SAFETY_ARMED; the other bits differ between autopilots and modes.
    return (baseMode & 0x80) != 0;
}

// Empty text means that no heartbeat has arrived, which getArmedStatus() cannot express: it
// answers false both then and for a disarmed vehicle.
QString UIUpdater::getFlightArmedDisArmedStatus() const
{
    if (!m_heartbeatSeen)
        return QString();
    return armedInBaseMode(m_baseMode) ? QStringLiteral("ARMED") : QStringLiteral("DISARMED");
}

bool UIUpdater::getArmedStatus() const
{
    return m_heartbeatSeen && armedInBaseMode(m_baseMode);
}

// Bearing from the vehicle to home in degrees clockwise from north; a home due east gives 90.
// Within one metre the direction would jump with GPS noise, so 0 is returned, as it is without a
// valid home. A caller cannot tell that 0 from due north.
float UIUpdater::getHeadingToHome() const
{
    const QGeoCoordinate home = m_planHomeSource ? m_planHomeSource() : QGeoCoordinate();
    const QGeoCoordinate vehicle(m_gpsLatitude, m_gpsLongitude);
    if (home.isValid() && vehicle.isValid() && vehicle.distanceTo(home) > 1.0)
        return static_cast<float>(vehicle.azimuthTo(home));
    return 0.0f;
}

void UIUpdater::setPlanHomeSource(HomeSource source)
{
    m_planHomeSource = std::move(source);
}

// The position in the list is the custom mode number, so entries must not be removed or reordered.
// "RESERVED 12" holds a place: without it SPORT would move from 13 to 12.
const QStringList &UIUpdater::copterModeTable()
{
    static const QStringList table = {
        "STABILIZE", "ACRO",       "ALT HOLD",    "AUTO",         "GUIDED",    "LOITER",   "RTL",
        "CIRCLE",    "POSITION",   "LAND",        "OF LOITER",    "DRIFT",     "RESERVED 12",
        "SPORT",     "FLIP",       "AUTOTUNE",    "POS HOLD",     "BRAKE",     "THROW",    "AVOID ADSB",
        "GUIDED NOGPS", "SMART_RTL", "FLOWHOLD",  "FOLLOW",       "ZIGZAG"};
    return table;
}

// Indexed like the copter table but with other meanings: mode 10 is AUTO here and OF LOITER there.
// The placeholder at 9 keeps AUTO at 10.
const QStringList &UIUpdater::planeModeTable()
{
    static const QStringList table = {
        "MANUAL",     "CIRCLE",       "STABILIZE", "TRAINING", "ACRO",    "FBW A",     "FBW B",
        "CRUISE",     "AUTOTUNE",     "RESEVED",   "AUTO",     "RTL",     "LOITER",    "TAKEOFF",
        "AVOID_ADSB", "GUIDED",       "INITIALISING", "QSTABILIZE", "QHOVER", "QLOITER", "QLAND",
        "QRTL",       "QAUTOTUNE",    "QACRO",     "THERMAL"};
    return table;
}

// Also refreshes m_modeList, which getModeList() returns as it was left by the last call here or
// to getCustomeMode().
QStringList UIUpdater::getCustomeModeList()
{
    const QString vehicleType = VehicleTypeManager::getInstance()->getVehicleType();
    // An empty type must not match a missing text id. A type no longer known (another vehicle) has
    // no mode names: the previous vehicle's would be wrong.
    if (vehicleType.isEmpty())
        m_modeList.clear();
    else if (vehicleType == LocalText::value("quadCopter"))
        m_modeList = copterModeTable();
    else if (vehicleType == LocalText::value("quadPlane")
             || vehicleType == LocalText::value("plane"))
        m_modeList = planeModeTable();
    else
        m_modeList.clear();
    return m_modeList;
}

// Rebuilds the list first, so that the number is read against the present vehicle type. A number
// outside the table, such as 30, keeps the last name found; an empty list clears it.
QString UIUpdater::getCustomeMode()
{
    getCustomeModeList();
    if (m_modeList.isEmpty())
        m_lastModeName.clear();
    else if (m_customMode >= 0 && m_customMode < m_modeList.size())
        m_lastModeName = m_modeList.at(m_customMode);
    return m_lastModeName;
}
