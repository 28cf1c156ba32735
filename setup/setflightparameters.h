#ifndef SETFLIGHTPARAMETERS_H
#define SETFLIGHTPARAMETERS_H

#include "setup/readdatabase.h"

#include <QObject>
#include <QStringList>
#include <QVariantList>

#include <optional>

// Write side of the serial-port, optical-flow, landing and fence pages: each operation writes one vehicle
// parameter (two for the proximity sensor). List positions of the serial pages go through the tables
// below in both directions.
class SetFlightParameters : public QObject
{
    Q_OBJECT
public:
    explicit SetFlightParameters(QObject *parent = nullptr);

    Q_INVOKABLE void setFlowEnable(float value);
    Q_INVOKABLE void setFlowXscaler(float value);
    Q_INVOKABLE void setFlowYscaler(float value);
    Q_INVOKABLE void setFlowOrientedYaw(float value);
    Q_INVOKABLE void setLandSpeed(float value);
    Q_INVOKABLE void setLandSpeedHigh(float value);
    Q_INVOKABLE void setFenceAction(float value);
    Q_INVOKABLE void setFenceMaximumAltitude(float value);
    Q_INVOKABLE void setFenceEnableDisable(int value);
    Q_INVOKABLE void setFenceMargin(float value);
    Q_INVOKABLE void setFenceTotal(float value);
    Q_INVOKABLE void setFenceRadius(float value);
    Q_INVOKABLE void setFenceType(int maxAltitude, int circle, int polygon);

    Q_INVOKABLE void setSerialZeroBaudRate(int position);
    Q_INVOKABLE void setSerialOneBaudRate(int position);
    Q_INVOKABLE void setSerialTwoBaudRate(int position);
    Q_INVOKABLE void setSerialThreeBaudRate(int position);
    Q_INVOKABLE void setSerialFourBaudRate(int position);
    Q_INVOKABLE void setSerialFiveBaudRate(int position);
    Q_INVOKABLE void setSerialSixBaudRate(int position);
    Q_INVOKABLE void setSerialZeroProtocol(int position);
    Q_INVOKABLE void setSerialOneProtocol(int position);
    Q_INVOKABLE void setSerialTwoProtocol(int position);
    Q_INVOKABLE void setSerialThreeProtocol(int position);
    Q_INVOKABLE void setSerialFourProtocol(int position);
    Q_INVOKABLE void setSerialFiveProtocol(int position);
    Q_INVOKABLE void setSerialSixProtocol(int position);
    Q_INVOKABLE void setLidarSettings(int type, int orientation);

    // The serial page's update: baud then protocol for ports 0 to 6 from the chosen positions (seven of
    // each), then the 360-degree lidar on serial port 1 when it is chosen there at 115200 baud.
    Q_INVOKABLE void applySerialPortSettings(const QVariantList &baudPositions, const QVariantList &protocolPositions);

    // FENCE_TYPE: bit 0 maximum altitude, bit 1 circle, bit 2 polygon; any non-zero switch counts as set.
    static int fenceTypeMask(int maxAltitude, int circle, int polygon);

    // The serial page's lists (labels by position) and the position showing a cached code, -1 for a code
    // without one. The setters take the positions and send the codes.
    Q_INVOKABLE QStringList serialBaudLabels() const;
    Q_INVOKABLE int serialBaudPosition(int code) const;
    Q_INVOKABLE QStringList serialConsoleProtocolLabels() const;
    Q_INVOKABLE int serialConsoleProtocolPosition(int code) const;
    Q_INVOKABLE QStringList serialProtocolLabels(int port) const;
    Q_INVOKABLE int serialProtocolPosition(int code) const;

    // List positions of the lidar case on serial port 1.
    static constexpr int kLidarProtocolPosition = 10;
    static constexpr int kLidarBaudPosition = 8;

private:
    void write(const QString &name, float value);
    void setSerial(std::optional<int> &member, std::optional<int> code, int port, const char *suffix, int position);
    void setSerialBaud(int port, int position);
    void setSerialProtocol(int port, int position);

    // Codes last chosen per port; a port never given a valid position has none and writes nothing.
    std::optional<int> m_serialBaud[7];
    std::optional<int> m_serialProtocol[7];
    ReadDatabase m_readDatabase;
};

#endif // SETFLIGHTPARAMETERS_H
