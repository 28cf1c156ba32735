#ifndef WAYPOINTDATA_H
#define WAYPOINTDATA_H

#include "base/units.h"

#include <QGeoCoordinate>
#include <QList>
#include <QString>

#include <cmath>
#include <limits>

// One waypoint row. Values are kept in SI with their unit in the name: the position in degrees,
// the altitude in metres, the speed in m/s, gimbal angles in degrees, the hover time in seconds,
// radii in metres. Each value has one setter that checks it (finite, in range) and refuses it
// otherwise, keeping what was there; the texts the pages and files read are made here, one
// function per value. The altitude and speed also keep the text the operator typed, in the display
// unit of the row. A gimbal angle or hover time never set reads empty and flies as 0.
class WaypointData
{
public:
    // What the vehicle does with its camera at the row.
    enum class CameraAction : int { None = 0, Photo = 1 };

    static constexpr double kMinGimbalPitchDegrees = -90;
    static constexpr double kMaxGimbalPitchDegrees = 90;
    static constexpr double kMaxGimbalYawDegrees = 360;
    static constexpr double kMaxGimbalRollDegrees = 90;
    static constexpr double kMaxHoverSeconds = 3600;
    static constexpr double kMaxRadiusMeters = 10000;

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

    // Altitude as entered in `unit`; the metric copy follows.
    QString getAltitude() const { return m_altitude; }
    void setAltitude(const QString &text, Units::Distance unit);
    QString getAltitudeInMeters() const { return m_altitudeInMeters; }
    // An altitude known in metres (typed and converted, a plan file, a generator), shown in `unit`;
    // refused (false, nothing changes) outside the world's altitudes.
    bool setAltitudeMeters(double meters, Units::Distance unit);
    // Both forms known (a plan default held in SI and shown as typed): neither is derived.
    void setAltitudeShown(const QString &text, double meters, Units::Distance unit);
    // What flies: the entered altitude in metres, unrounded (0 until an altitude is set).
    double altitudeMeters() const { return m_altitudeMeters; }

    // Speed as entered in `unit`; the metric copy follows.
    QString getSpeed() const { return m_speed; }
    void setSpeed(const QString &text, Units::Speed unit);
    QString getSpeedInMetersPerSecond() const { return m_speedInMetersPerSecond; }
    // Refused (false) unless finite and from 0 to the fastest speed a vehicle flies.
    bool setSpeedMps(double metersPerSecond, Units::Speed unit);
    void setSpeedShown(const QString &text, double metersPerSecond, Units::Speed unit);
    // No speed of its own: the row flies at the plan's speed.
    void clearSpeed();
    double speedMps() const { return m_speedMps; }

    // Gimbal angles in degrees: pitch -90..90, yaw -360..360, roll -90..90.
    double gimbalPitchDegrees() const { return orZero(m_gimbalPitchDegrees); }
    double gimbalYawDegrees() const { return orZero(m_gimbalYawDegrees); }
    double gimbalRollDegrees() const { return orZero(m_gimbalRollDegrees); }
    bool hasGimbalAngles() const;
    bool setGimbalPitchDegrees(double degrees);
    bool setGimbalYawDegrees(double degrees);
    bool setGimbalRollDegrees(double degrees);
    QString gimbalPitchText() const { return valueText(m_gimbalPitchDegrees); }
    QString gimbalYawText() const { return valueText(m_gimbalYawDegrees); }
    QString gimbalRollText() const { return valueText(m_gimbalRollDegrees); }

    // The time the vehicle hovers at the row, 0 to an hour.
    double hoverSeconds() const { return orZero(m_hoverSeconds); }
    bool setHoverSeconds(double seconds);
    QString hoverText() const { return valueText(m_hoverSeconds); }

    CameraAction cameraAction() const { return m_cameraAction; }
    void setCameraAction(CameraAction action) { m_cameraAction = action; }
    // A stored or sent code: any code but 0 takes a photo, as the mission always read it.
    static CameraAction cameraActionOf(double code) { return code != 0 && std::isfinite(code) ? CameraAction::Photo : CameraAction::None; }
    QString cameraActionText() const { return QString::number(int(m_cameraAction)); }

    // A circle row's radius, and the obstacle radius of an avoidance row: 0 to 10 km.
    double radiusMeters() const { return orZero(m_radiusMeters); }
    bool setRadiusMeters(double meters);
    QString radiusText() const { return valueText(m_radiusMeters); }
    double obstacleRadiusMeters() const { return orZero(m_obstacleRadiusMeters); }
    bool setObstacleRadiusMeters(double meters);
    QString obstacleRadiusText() const { return valueText(m_obstacleRadiusMeters); }

    QString getCoordType() const { return m_coordType; }
    void setCoordType(const QString &v) { m_coordType = v; }

    QList<QGeoCoordinate> getCoordinateList() const { return m_coordinateList; }
    void setCoordinateList(const QList<QGeoCoordinate> &v) { m_coordinateList = v; }

    // The altitude and speed shown again in other display units: the texts are made from what flies,
    // which stays as it was. A row without an altitude or speed text keeps it empty.
    void showInUnits(Units::Distance distanceUnit, Units::Speed speedUnit);

    // The entered texts as the view edits them; the metric copies follow in the units of the row's
    // last converting setter.
    void setAltitudeText(const QString &v) { setAltitude(v, m_distanceUnit); }
    void setSpeedText(const QString &v) { setSpeed(v, m_speedUnit); }

    // The one text form of a value kept in SI: six significant digits; empty for a value never set.
    static QString valueText(double value);

private:
    static constexpr int kDegreesDecimals = 15;
    static double degreesFromText(const QString &text, int *decimals);
    static double orZero(double value) { return std::isfinite(value) ? value : 0.0; }
    static bool setChecked(double *field, double value, double min, double max);

    static constexpr double kUnset = std::numeric_limits<double>::quiet_NaN();
    double m_latitudeDegrees = kUnset;
    double m_longitudeDegrees = kUnset;
    int m_latitudeDecimals = kDegreesDecimals;
    int m_longitudeDecimals = kDegreesDecimals;
    double m_gimbalPitchDegrees = kUnset;
    double m_gimbalYawDegrees = kUnset;
    double m_gimbalRollDegrees = kUnset;
    double m_hoverSeconds = kUnset;
    double m_radiusMeters = kUnset;
    double m_obstacleRadiusMeters = kUnset;
    CameraAction m_cameraAction = CameraAction::None;
    QString m_index;
    QString m_altitude;
    QString m_speed;
    QString m_altitudeInMeters;
    QString m_speedInMetersPerSecond;
    QString m_coordType;
    QList<QGeoCoordinate> m_coordinateList;
    double m_altitudeMeters = 0.0;
    double m_speedMps = 0.0;
    Units::Distance m_distanceUnit = Units::Meters;
    Units::Speed m_speedUnit = Units::MetersPerSecond;
};

#endif // WAYPOINTDATA_H
