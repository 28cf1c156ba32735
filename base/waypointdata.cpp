/*
 * Turns entered texts and numeric values into the fields of a waypoint row, and those fields back
 * into text. Gimbal angles, hover time and radii pass through one shared range check, with NaN
 * standing for unset. Altitude and speed each hold a number in SI, a text in the display unit, a
 * metric text and the unit itself, which their setters write together. A later change of display
 * unit starts from the SI number, so it needs no second parse of the shown text.
 */
#include "base/waypointdata.h"

#include "base/worldlimits.h"

namespace {

// An entered altitude or speed text that is not a number flies as 0, as it always did; the typed
// values reach the rows through the checked SI setters instead.
double number(const QString &text)
{
    bool ok = false;
    const double v = text.toDouble(&ok);
    return ok && std::isfinite(v) ? v : 0.0;
}

} // namespace

QString WaypointData::valueText(double value)
{
    // Large values turn to exponent form: 1234.567 gives "1234.57", but 1234567 gives
    // "1.23457e+06".
    return std::isfinite(value) ? QString::number(value, 'g', 6) : QString();
}

QString WaypointData::degreesText(double degrees, int decimals)
{
    return std::isfinite(degrees) ? QString::number(degrees, 'f', decimals) : QString();
}

double WaypointData::degreesFromText(const QString &text, int *decimals)
{
    bool ok = false;
    const double v = text.toDouble(&ok);
    // The decimals count is left as it was here; the NaN alone makes the text read empty.
    if (!ok || !std::isfinite(v))
        return std::numeric_limits<double>::quiet_NaN();
    // A typed "12.5" reads back as typed; an exponent form is shown in full.
    const QString trimmed = text.trimmed();
    const int point = trimmed.indexOf(QLatin1Char('.'));
    // "12.50" has size 5 and its point at 2, so 5 - 2 - 1 keeps 2 decimals; "12" keeps 0, and
    // "1e-3" takes 15.
    const bool plain = !trimmed.contains(QLatin1Char('e'), Qt::CaseInsensitive);
    *decimals = !plain ? kDegreesDecimals : point < 0 ? 0 : qMin(int(trimmed.size() - point - 1), kDegreesDecimals);
    return v;
}

void WaypointData::setPosition(double latitudeDegrees, double longitudeDegrees)
{
    m_latitudeDegrees = latitudeDegrees;
    m_longitudeDegrees = longitudeDegrees;
    // A count left from an earlier typed text would cut the new value: after "12.5", 47.123456
    // would read "47.1".
    m_latitudeDecimals = kDegreesDecimals;
    m_longitudeDecimals = kDegreesDecimals;
}

bool WaypointData::setChecked(double *field, double value, double min, double max)
{
    // NaN compares false with both limits, so without the isfinite test it would be stored. The
    // limits themselves are accepted.
    if (!std::isfinite(value) || value < min || value > max)
        return false;
    *field = value;
    return true;
}

bool WaypointData::hasGimbalAngles() const
{
    // One angle is enough; the getters give 0 for those still unset.
    return std::isfinite(m_gimbalPitchDegrees) || std::isfinite(m_gimbalYawDegrees)
        || std::isfinite(m_gimbalRollDegrees);
}

bool WaypointData::setGimbalPitchDegrees(double degrees)
{
    return setChecked(&m_gimbalPitchDegrees, degrees, kMinGimbalPitchDegrees, kMaxGimbalPitchDegrees);
}

bool WaypointData::setGimbalYawDegrees(double degrees)
{
    return setChecked(&m_gimbalYawDegrees, degrees, -kMaxGimbalYawDegrees, kMaxGimbalYawDegrees);
}

bool WaypointData::setGimbalRollDegrees(double degrees)
{
    return setChecked(&m_gimbalRollDegrees, degrees, -kMaxGimbalRollDegrees, kMaxGimbalRollDegrees);
}

bool WaypointData::setHoverSeconds(double seconds)
{
    // A hover of 0 counts as set and reads "0", unlike the empty text of a row never given one.
    return setChecked(&m_hoverSeconds, seconds, 0, kMaxHoverSeconds);
}

bool WaypointData::setRadiusMeters(double meters)
{
    return setChecked(&m_radiusMeters, meters, 0, kMaxRadiusMeters);
}

bool WaypointData::setObstacleRadiusMeters(double meters)
{
    return setChecked(&m_obstacleRadiusMeters, meters, 0, kMaxRadiusMeters);
}

void WaypointData::setAltitude(const QString &text, Units::Distance unit)
{
    m_altitude = text;
    m_distanceUnit = unit;
    m_altitudeMeters = Units::distanceToMeters(number(text), unit);
    // Text typed in metres is kept as it stands, so "12.50" keeps its last zero; other units get
    // the rounded form.
    m_altitudeInMeters = unit == Units::Meters ? text : valueText(m_altitudeMeters);
}

bool WaypointData::setAltitudeMeters(double meters, Units::Distance unit)
{
    // Tested before the first write, so a refusal leaves number, unit and both texts in agreement.
    if (!WorldLimits::validAltitudeMeters(meters))
        return false;
    m_distanceUnit = unit;
    m_altitudeMeters = meters;
    m_altitudeInMeters = valueText(meters);
    m_altitude = valueText(Units::metersToDistance(meters, unit));
    return true;
}

void WaypointData::setAltitudeShown(const QString &text, double meters, Units::Distance unit)
{
    // The call writes its own derived text first, so the given one must replace it afterwards.
    if (setAltitudeMeters(meters, unit))
        m_altitude = text;
}

void WaypointData::setSpeed(const QString &text, Units::Speed unit)
{
    m_speed = text;
    m_speedUnit = unit;
    m_speedMps = Units::speedToMetersPerSecond(number(text), unit);
    m_speedInMetersPerSecond = unit == Units::MetersPerSecond ? text : valueText(m_speedMps);
}

bool WaypointData::setSpeedMps(double metersPerSecond, Units::Speed unit)
{
    if (!std::isfinite(metersPerSecond) || metersPerSecond < 0
        || metersPerSecond > WorldLimits::kMaxSpeedMetersPerSecond)
        return false;
    m_speedUnit = unit;
    m_speedMps = metersPerSecond;
    m_speedInMetersPerSecond = valueText(metersPerSecond);
    m_speed = valueText(Units::metersPerSecondToSpeed(metersPerSecond, unit));
    return true;
}

void WaypointData::showInUnits(Units::Distance distanceUnit, Units::Speed speedUnit)
{
    // With the unit unchanged the typed text survives; a rewrite would turn "12.50" into "12.5".
    // Converting from the unrounded metres keeps repeated switches from adding up rounding errors.
    if (!m_altitude.isEmpty() && distanceUnit != m_distanceUnit)
        setAltitudeMeters(m_altitudeMeters, distanceUnit);
    if (!m_speed.isEmpty() && speedUnit != m_speedUnit)
        setSpeedMps(m_speedMps, speedUnit);
}

void WaypointData::setSpeedShown(const QString &text, double metersPerSecond, Units::Speed unit)
{
    if (setSpeedMps(metersPerSecond, unit))
        m_speed = text;
}

void WaypointData::clearSpeed()
{
    // The empty text is what sets this state apart from a speed of 0, and showInUnits skips the
    // row by it. The unit stays for the next setSpeedText.
    m_speed.clear();
    m_speedInMetersPerSecond.clear();
    m_speedMps = 0.0;
}
