#include "base/waypointdata.h"

#include "base/units.h"

namespace {

// A text that is not a number reads as 0, as everywhere in the rows.
double number(const QString &text)
{
    bool ok = false;
    const double v = text.toDouble(&ok);
    return ok ? v : 0.0;
}

QString metricText(double value)
{
    return QString::number(value, 'g', 6);
}

} // namespace

QString WaypointData::degreesText(double degrees, int decimals)
{
    return std::isfinite(degrees) ? QString::number(degrees, 'f', decimals) : QString();
}

double WaypointData::degreesFromText(const QString &text, int *decimals)
{
    bool ok = false;
    const double v = text.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return std::numeric_limits<double>::quiet_NaN();
    // A typed "12.5" reads back as typed; an exponent form is shown in full.
    const QString trimmed = text.trimmed();
    const int point = trimmed.indexOf(QLatin1Char('.'));
    const bool plain = !trimmed.contains(QLatin1Char('e'), Qt::CaseInsensitive);
    *decimals = !plain ? kDegreesDecimals : point < 0 ? 0 : qMin(int(trimmed.size() - point - 1), kDegreesDecimals);
    return v;
}

void WaypointData::setPosition(double latitudeDegrees, double longitudeDegrees)
{
    m_latitudeDegrees = latitudeDegrees;
    m_longitudeDegrees = longitudeDegrees;
    m_latitudeDecimals = kDegreesDecimals;
    m_longitudeDecimals = kDegreesDecimals;
}

void WaypointData::setDoConditionalDelay(const QString &v)
{
    m_doConditionalDelay = v;
    const double seconds = number(v);
    m_delaySeconds = std::isfinite(seconds) ? seconds : 0.0;
}

void WaypointData::setAltitude(const QString &text, int distanceUnit)
{
    m_altitude = text;
    if (distanceUnit != Units::Meters && distanceUnit != Units::Feet)
        return;
    m_distanceUnit = distanceUnit;
    m_altitudeMeters = Units::distanceToMeters(number(text), distanceUnit);
    m_altitudeInMeters = distanceUnit == Units::Meters ? text : metricText(m_altitudeMeters);
}

void WaypointData::setAltitudeMeters(double meters, int distanceUnit)
{
    const int unit = distanceUnit == Units::Feet ? Units::Feet : Units::Meters;
    m_distanceUnit = unit;
    m_altitudeMeters = meters;
    m_altitudeInMeters = metricText(meters);
    m_altitude = metricText(Units::metersToDistance(meters, unit));
}

void WaypointData::setAltitudeShown(const QString &text, double meters, int distanceUnit)
{
    setAltitudeMeters(meters, distanceUnit);
    m_altitude = text;
}

void WaypointData::setSpeed(const QString &text, int speedUnit)
{
    m_speed = text;
    if (speedUnit < Units::MetersPerSecond || speedUnit > Units::Knots)
        return;
    m_speedUnit = speedUnit;
    m_speedMps = Units::speedToMetersPerSecond(number(text), speedUnit);
    m_speedInMetersPerSecond = speedUnit == Units::MetersPerSecond ? text : metricText(m_speedMps);
}

void WaypointData::setSpeedMps(double metersPerSecond, int speedUnit)
{
    const int unit = speedUnit >= Units::MetersPerSecond && speedUnit <= Units::Knots ? speedUnit
                                                                                      : Units::MetersPerSecond;
    m_speedUnit = unit;
    m_speedMps = metersPerSecond;
    m_speedInMetersPerSecond = metricText(metersPerSecond);
    m_speed = metricText(Units::metersPerSecondToSpeed(metersPerSecond, unit));
}

void WaypointData::showInUnits(int distanceUnit, int speedUnit)
{
    if (!m_altitude.isEmpty() && distanceUnit != m_distanceUnit)
        setAltitudeMeters(m_altitudeMeters, distanceUnit);
    if (!m_speed.isEmpty() && speedUnit != m_speedUnit)
        setSpeedMps(m_speedMps, speedUnit);
}

void WaypointData::setSpeedShown(const QString &text, double metersPerSecond, int speedUnit)
{
    setSpeedMps(metersPerSecond, speedUnit);
    m_speed = text;
}
