#ifndef VEHICLETYPEMANAGER_H
#define VEHICLETYPEMANAGER_H

#include "setup/readdatabase.h"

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
    Q_INVOKABLE QGeoCoordinate calcLandAltCoord();

    // A HEARTBEAT's MAV_TYPE of another kind than the settled type (another vehicle on the same link)
    // switches the type: copter types to "QuadCopter", fixed wing to "Plane", VTOL types to
    // "QuadPlane". Plane and quad-plane share one mode table, so neither replaces the other here.
    void noteHeartbeatType(uint8_t mavType);

    // The firmware kind named by the last banner: the text of "arduCopter" or "arduPlane", or empty.
    QString getFirmwareKind() const { return m_firmwareKind; }

    // The type text that getVehicleType gives for a text id ("quadCopter", "plane", "quadPlane"),
    // for callers that may not reach the texts themselves.
    static QString typeText(const QString &textId);

signals:
    void vehicleTypeNotSupported();
    void vehicleTypeChanged();

private:
    // PARAM_SET to the vehicle, then the same value into the local parameter table.
    void writeParameter(const QString &name, float value);
    bool isPlaneFirmware() const;
    bool isCopterFirmware() const;

    QString m_firmwareKind;
    QString m_vehicleType;
    uint16_t m_takeOffCommand = 0;
    uint16_t m_landCommand = 0;
    double m_wpRadius = 0.0;
    int m_initialIndex = 0;
    QGeoCoordinate m_landCoordinate;
    ReadDatabase m_readDatabase;
};

#endif // VEHICLETYPEMANAGER_H
