/*
 * Stores an entered altitude or speed with its metric copy; an unknown unit code leaves the
 * previous metric copy in place.
 */
#include "mission/waypointdata.h"

void WaypointData::setAltitude(const QString &text, int distanceUnit)
{
    m_altitude = text;
    if (distanceUnit == 0)
        m_altitudeInMeters = text;
    else if (distanceUnit == 1)
        m_altitudeInMeters = QString::number(text.toDouble() * 0.3048, 'g', 6);
}

void WaypointData::setSpeed(const QString &text, int speedUnit)
{
    // Indexed by speedUnit: "10" with unit 4 is stored as "5.14444".
    static const double factors[] = {1.0, 0.3048, 0.44704, 0.277778, 0.514444};
    m_speed = text;
    if (speedUnit == 0)
        m_speedInMetersPerSecond = text;
    else if (speedUnit >= 1 && speedUnit <= 4)
        m_speedInMetersPerSecond = QString::number(text.toDouble() * factors[speedUnit], 'g', 6);
}
