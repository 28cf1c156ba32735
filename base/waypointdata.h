#ifndef WAYPOINTDATA_H
#define WAYPOINTDATA_H

#include <QGeoCoordinate>
#include <QList>
#include <QString>

#include <cmath>
#include <limits>

// One waypoint row. The position is kept in degrees, the altitude and speed that fly in metres and
// m/s, the hover time in seconds; the texts the pages and files read are made from them here. The
// altitude and speed also keep the text the operator typed, in the display unit of the row.
class WaypointData
{
public:
    WaypointData() = default;

    // Degrees; NaN until a position is set (its text is then empty).
    double latitude() const { return m_latitudeDegrees; }
    double longitude() const { return m_longitudeDegrees; }
    bool hasPosition() const { return std::isfinite(m_latitudeDegrees) && std::isfinite(m_longitudeDegrees); }
    void setPosition(double latitudeDegrees, double longitudeDegrees);
    void setPosition(const QGeoCoordinate &coordinate) { setPosition(coordinate.latitude(), coordinate.longitude()); }
    QGeoCoordinate position() const { return QGeoCoordinate(m_latitudeDegrees, m_longitudeDegrees); }

    // The position as text: fixed, with the decimals of the text it was given (15 for a value);
    // a text that is not a number leaves no position and reads empty.
    QString getLatitude() const { return degreesText(m_latitudeDegrees, m_latitudeDecimals); }
    void setLatitude(const QString &v) { m_latitudeDegrees = degreesFromText(v, &m_latitudeDecimals); }
    QString getLongitude() const { return degreesText(m_longitudeDegrees, m_longitudeDecimals); }
    void setLongitude(const QString &v) { m_longitudeDegrees = degreesFromText(v, &m_longitudeDecimals); }
    static QString degreesText(double degrees, int decimals = kDegreesDecimals);
    QString getIndex() const { return m_index; }
    void setIndex(const QString &v) { m_index = v; }

    // Altitude as entered; `distanceUnit` 0 metres, 1 feet fills the metric copy.
    QString getAltitude() const { return m_altitude; }
    void setAltitude(const QString &text, int distanceUnit);
    QString getAltitudeInMeters() const { return m_altitudeInMeters; }
    // An altitude known in metres (a plan file, a generator): the entered text is its display form.
    void setAltitudeMeters(double meters, int distanceUnit);
    // Both forms known (a plan default held in SI and shown as typed): neither is derived.
    void setAltitudeShown(const QString &text, double meters, int distanceUnit);
    // What flies: the entered altitude in metres, unrounded (0 until an altitude is set).
    double altitudeMeters() const { return m_altitudeMeters; }

    // Speed as entered; `speedUnit` 0 m/s, 1 ft/s, 2 mph, 3 km/h, 4 knots fills the metric copy.
    QString getSpeed() const { return m_speed; }
    void setSpeed(const QString &text, int speedUnit);
    QString getSpeedInMetersPerSecond() const { return m_speedInMetersPerSecond; }
    void setSpeedMps(double metersPerSecond, int speedUnit);
    void setSpeedShown(const QString &text, double metersPerSecond, int speedUnit);
    double speedMps() const { return m_speedMps; }

    QString getGimbalPitch() const { return m_gimbalPitch; }
    void setGimbalPitch(const QString &v) { m_gimbalPitch = v; }
    QString getGimbalYaw() const { return m_gimbalYaw; }
    void setGimbalYaw(const QString &v) { m_gimbalYaw = v; }
    QString getGimbalRoll() const { return m_gimbalRoll; }
    void setGimbalRoll(const QString &v) { m_gimbalRoll = v; }
    QString getDoConditionalDelay() const { return m_doConditionalDelay; }
    void setDoConditionalDelay(const QString &v);
    // The hover time in seconds (0 when none was set or the text is not a number).
    double delaySeconds() const { return m_delaySeconds; }
    QString getCameraAction() const { return m_cameraAction; }
    void setCameraAction(const QString &v) { m_cameraAction = v; }
    QString getRadius() const { return m_radius; }
    void setRadius(const QString &v) { m_radius = v; }
    QString getObstacleRadius() const { return m_obstacleRadius; }
    void setObstacleRadius(const QString &v) { m_obstacleRadius = v; }
    QString getCoordType() const { return m_coordType; }
    void setCoordType(const QString &v) { m_coordType = v; }

    QList<QGeoCoordinate> getCoordinateList() const { return m_coordinateList; }
    void setCoordinateList(const QList<QGeoCoordinate> &v) { m_coordinateList = v; }

    // The altitude and speed shown again in other display units: the texts are made from what flies,
    // which stays as it was. A row without an altitude or speed text keeps it empty.
    void showInUnits(int distanceUnit, int speedUnit);

    // The entered texts as the view edits them; the metric copies follow in the units of the row's
    // last converting setter.
    void setAltitudeText(const QString &v) { setAltitude(v, m_distanceUnit); }
    void setSpeedText(const QString &v) { setSpeed(v, m_speedUnit); }

private:
    static constexpr int kDegreesDecimals = 15;
    static double degreesFromText(const QString &text, int *decimals);

    double m_latitudeDegrees = std::numeric_limits<double>::quiet_NaN();
    double m_longitudeDegrees = std::numeric_limits<double>::quiet_NaN();
    int m_latitudeDecimals = kDegreesDecimals;
    int m_longitudeDecimals = kDegreesDecimals;
    double m_delaySeconds = 0.0;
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
    double m_altitudeMeters = 0.0;
    double m_speedMps = 0.0;
    int m_distanceUnit = 0;
    int m_speedUnit = 0;
};

#endif // WAYPOINTDATA_H
