/*
 * Carries the text fields of one circle row as a plain copyable value, whose setters store any
 * text without checking that it is a number.
 */
#ifndef OBSTACLECIRCLEHELPER_H
#define OBSTACLECIRCLEHELPER_H

#include <QMetaType>
#include <QString>

// One obstacle circle: centre, radius, altitude and index as text.
class ObstacleCircleHelper
{
public:
    QString getLatitude() const { return m_latitude; }
    void setLatitude(const QString &v) { m_latitude = v; }
    QString getLongitude() const { return m_longitude; }
    void setLongitude(const QString &v) { m_longitude = v; }
    QString getRadius() const { return m_radius; }
    void setRadius(const QString &v) { m_radius = v; }
    QString getAltitude() const { return m_altitude; }
    void setAltitude(const QString &v) { m_altitude = v; }
    QString getIndex() const { return m_index; }
    void setIndex(const QString &v) { m_index = v; }

private:
    QString m_latitude;
    QString m_longitude;
    QString m_radius;
    QString m_altitude;
    QString m_index;
};

// Lets Qt hold the type in a QVariant; the macro has to stand at global scope, after the complete
// class.
Q_DECLARE_METATYPE(ObstacleCircleHelper)

#endif // OBSTACLECIRCLEHELPER_H
