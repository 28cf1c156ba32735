/*
 * Carries one waypoint row as plain, copyable data. Most setters store their text unchanged and
 * unchecked; setAltitude and setSpeed also derive a metric copy from the unit code they are given.
 * The metric copies have no setter of their own, so they change only through those two.
 */
#ifndef WAYPOINTDATA_H
#define WAYPOINTDATA_H

#include <QGeoCoordinate>
#include <QList>
#include <QString>

// One waypoint row: sixteen text fields (numbers kept as text) and a coordinate list.
class WaypointData
{
public:
    // A new row has empty texts, not zeros, and an empty coordinate list.
    WaypointData() = default;

    QString getLatitude() const { return m_latitude; }
    void setLatitude(const QString &v) { m_latitude = v; }
    QString getLongitude() const { return m_longitude; }
    void setLongitude(const QString &v) { m_longitude = v; }
    QString getIndex() const { return m_index; }
    void setIndex(const QString &v) { m_index = v; }

    // Altitude as entered; `distanceUnit` 0 metres, 1 feet fills the metric copy.
    QString getAltitude() const { return m_altitude; }
    // "100" in feet gives the metric text "30.48"; metres are copied as typed, without
    // reformatting.
    void setAltitude(const QString &text, int distanceUnit);
    QString getAltitudeInMeters() const { return m_altitudeInMeters; }

    // Speed as entered; `speedUnit` 0 m/s, 1 ft/s, 2 mph, 3 km/h, 4 knots fills the metric copy.
    QString getSpeed() const { return m_speed; }
    void setSpeed(const QString &text, int speedUnit);
    QString getSpeedInMetersPerSecond() const { return m_speedInMetersPerSecond; }

    // The values from here down are stored without a unit code, so callers have to agree on the
    // unit themselves.
    QString getGimbalPitch() const { return m_gimbalPitch; }
    void setGimbalPitch(const QString &v) { m_gimbalPitch = v; }
    QString getGimbalYaw() const { return m_gimbalYaw; }
    void setGimbalYaw(const QString &v) { m_gimbalYaw = v; }
    QString getGimbalRoll() const { return m_gimbalRoll; }
    void setGimbalRoll(const QString &v) { m_gimbalRoll = v; }
    QString getDoConditionalDelay() const { return m_doConditionalDelay; }
    void setDoConditionalDelay(const QString &v) { m_doConditionalDelay = v; }
    QString getCameraAction() const { return m_cameraAction; }
    void setCameraAction(const QString &v) { m_cameraAction = v; }
    QString getRadius() const { return m_radius; }
    void setRadius(const QString &v) { m_radius = v; }
    QString getObstacleRadius() const { return m_obstacleRadius; }
    void setObstacleRadius(const QString &v) { m_obstacleRadius = v; }
    QString getCoordType() const { return m_coordType; }
    void setCoordType(const QString &v) { m_coordType = v; }

    // Returns the list by value: changing the result does not change the row until it is handed
    // back to setCoordinateList.
    QList<QGeoCoordinate> getCoordinateList() const { return m_coordinateList; }
    void setCoordinateList(const QList<QGeoCoordinate> &v) { m_coordinateList = v; }

    // Plain setters for the entered texts only (the model's editing through the view).
    void setAltitudeText(const QString &v) { m_altitude = v; }
    // After setSpeed("10", 0), a call with "20" leaves "10" as the metric speed.
    void setSpeedText(const QString &v) { m_speed = v; }

private:
    QString m_latitude;
    QString m_longitude;
    QString m_index;
    QString m_altitude;
    QString m_speed;
    QString m_gimbalPitch;
    QString m_gimbalYaw;
    QString m_gimbalRoll;
    QString m_doConditionalDelay;
    QString m_cameraAction;
    QString m_radius;
    QString m_obstacleRadius;
    QString m_spare;
    QString m_altitudeInMeters;
    QString m_speedInMetersPerSecond;
    QString m_coordType;
    QList<QGeoCoordinate> m_coordinateList;
};

#endif // WAYPOINTDATA_H
