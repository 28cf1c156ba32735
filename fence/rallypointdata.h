#ifndef RALLYPOINTDATA_H
#define RALLYPOINTDATA_H

#include <QString>

// One rally point: five text fields, the same form as a fence vertex.
class RallyPointData
{
public:
    QString getLatitude() const { return m_latitude; }
    void setLatitude(const QString &v) { m_latitude = v; }
    QString getLongitude() const { return m_longitude; }
    void setLongitude(const QString &v) { m_longitude = v; }
    QString getIndex() const { return m_index; }
    void setIndex(const QString &v) { m_index = v; }
    QString getAltitude() const { return m_altitude; }
    void setAltitude(const QString &v) { m_altitude = v; }
    QString getSpeed() const { return m_speed; }
    void setSpeed(const QString &v) { m_speed = v; }

private:
    QString m_latitude;
    QString m_longitude;
    QString m_index;
    QString m_altitude;
    QString m_speed;
};

#endif // RALLYPOINTDATA_H
