#ifndef GEOFENCEDATA_H
#define GEOFENCEDATA_H

#include <QList>
#include <QMetaType>
#include <QString>

// One vertex of a fence or plan polygon: five text fields. Numbers stay text; a consumer parses
// them itself (an empty or unparsable text counts as 0).
class GeofenceData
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

Q_DECLARE_METATYPE(GeofenceData)

#endif // GEOFENCEDATA_H
