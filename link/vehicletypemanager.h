#ifndef VEHICLETYPEMANAGER_H
#define VEHICLETYPEMANAGER_H

#include "link/readdatabase.h"

#include <QGeoCoordinate>
#include <QObject>
#include <QString>
#include <cstdint>

// Knows whether the station flies a copter, a plane or a quad-plane: the firmware kind comes from
// the vehicle's start-up banner, the type is settled when the parameter download completes, or is
// taken from a saved plan or the flight-type page.
class VehicleTypeManager : public QObject
{
    Q_OBJECT
public:
    explicit VehicleTypeManager(QObject *parent = nullptr);

    static VehicleTypeManager *getInstance();

    Q_INVOKABLE void setVTOLEnableParam(int paramValue);
    Q_INVOKABLE void setVehicleType(QString text);
    Q_INVOKABLE void setVehicleTypeFromMissionStat(QString vehicleType);
    Q_INVOKABLE void setVehicleType();
    Q_INVOKABLE void setWPRadiusParam(double paramValue);
    Q_INVOKABLE void sendWPRadius();
    Q_INVOKABLE double getWPRadius();
    Q_INVOKABLE QString getVehicleType() const { return m_vehicleType; }
    Q_INVOKABLE uint16_t vehicleTakeOffCommand();
    Q_INVOKABLE uint16_t vehicleLandCommand();
    Q_INVOKABLE void setRTLModeValue(int paramValue);
    Q_INVOKABLE void setPlaneSpeed();
    Q_INVOKABLE void setVehicleTypeFromUI(int index);
    Q_INVOKABLE void setInitialIndex(int index) { m_initialIndex = index; }
    Q_INVOKABLE int getInitialIndex() const { return m_initialIndex; }
    // The landing proposed for the plan: 50 m due north of its last point (the last point the
    // mission flies); the stored one when the plan has no points.
    Q_INVOKABLE QGeoCoordinate calcLandAltCoord();

    // The type stored with a plan that is opened. It is taken only while the vehicle on the link has
    // not told its own (an identified vehicle keeps its type) and never when the plan names none.
    void takeVehicleTypeOfPlan(const QString &vehicleType);
    // Whether the type held is the one the vehicle's own heartbeat tells.
    bool identifiedFromVehicle() const;
    // Planes and quad-planes end their missions with a landing; other types return to launch.
    static bool isPlaneClass(const QString &vehicleType);

    // The vehicle's own HEARTBEAT, which outranks a banner, a plan or the flight-type page: a
    // heartbeat that does not fit the type the station holds (no type yet, another vehicle on the
    // link, a plan made for another kind) starts the identity afresh from it. An ArduPilot heartbeat
    // names the firmware and the type: copter types "QuadCopter", fixed wing "Plane", VTOL types
    // "QuadPlane"; a fixed-wing heartbeat fits a quad-plane, as older quad-planes report fixed wing.
    // Any other autopilot or vehicle type leaves the type unknown.
    void noteHeartbeat(uint8_t mavType, uint8_t autopilot);

    // Why take-off, land and mode changes are not offered: empty when the type is known.
    Q_INVOKABLE QString unknownTypeReason() const;

    // The firmware kind named by the last banner: the text of "arduCopter" or "arduPlane", or empty.
    QString getFirmwareKind() const { return m_firmwareKind; }

    // The type text that getVehicleType gives for a text id ("quadCopter", "plane", "quadPlane"),
    // for callers that may not reach the texts themselves.
    static QString typeText(const QString &textId);

signals:
    void vehicleTypeNotSupported();
    void vehicleTypeChanged();
    // A heartbeat of another type or autopilot than the previous one: another vehicle on the link.
    void anotherVehicle();

private:
    // PARAM_SET to the vehicle, then the same value into the local parameter table.
    void writeParameter(const QString &name, float value);
    bool isPlaneFirmware() const;
    bool isCopterFirmware() const;

    enum class Kind { Copter, FixedWing, Vtol, Unknown };
    static Kind kindOfMavType(int mavType);
    // Firmware kind and type from a heartbeat; both empty when it names nothing the station flies.
    void identifyFromHeartbeat(Kind kind, uint8_t autopilot);
    bool fitsHeartbeat(Kind kind, uint8_t autopilot) const;

    QString m_firmwareKind;
    // The last vehicle heartbeat's type and autopilot, for the reason text; -1 before the first one.
    int m_heartbeatType = -1;
    int m_heartbeatAutopilot = -1;
    QString m_vehicleType;
    uint16_t m_takeOffCommand = 0;
    uint16_t m_landCommand = 0;
    double m_wpRadius = 0.0;
    int m_initialIndex = 0;
    QGeoCoordinate m_landCoordinate;
    ReadDatabase m_readDatabase;
};

#endif // VEHICLETYPEMANAGER_H
