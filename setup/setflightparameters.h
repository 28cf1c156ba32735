#ifndef SETFLIGHTPARAMETERS_H
#define SETFLIGHTPARAMETERS_H

#include "link/readdatabase.h"

#include <QObject>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

#include <optional>

// Write side of the serial-port, optical-flow, landing and fence pages: each operation writes one vehicle
// parameter (two for the proximity sensor). List positions of the serial pages go through the tables
// below in both directions.
class SetFlightParameters : public QObject
{
    Q_OBJECT
public:
    // The typed fields of the fence page that only some fence kinds use.
    enum FenceField { FenceMaximumAltitudeField, FenceRadiusField, FenceMarginField, FenceTotalField };
    Q_ENUM(FenceField)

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

    // ---- What the serial, optical-flow, landing and fence pages show, refuse and answer ----
    static const char *const kLinkClosedText;

    // The "Disable"/"Enable" lists (position = value) and the fence action list.
    Q_INVOKABLE static QStringList enableLabels();
    Q_INVOKABLE static QStringList fenceActionLabels();
    // A cached value as a page field shows it (six significant digits); empty when the vehicle never sent it.
    Q_INVOKABLE static QString heldText(const QString &name);
    // The list position of a cached value in a list of `count` choices that stand for 0, 1, ...; -1 when the
    // value is missing or not one of them.
    Q_INVOKABLE static int heldChoice(const QString &name, int count);
    // The cached FENCE_TYPE as the page's three switches: maximum altitude, circle, polygon.
    Q_INVOKABLE static QVariantList heldFenceSwitches();
    // What the landing, optical-flow and fence pages show, field by field, as heldText gives a
    // field and heldChoice a list of enableLabels or fenceActionLabels: "landSpeed",
    // "landSpeedHigh"; "enable", "xScaler", "yScaler", "yawAlignment"; "enable", "action",
    // "switches" (heldFenceSwitches), "maxAltitude", "radius", "margin", "total".
    Q_INVOKABLE static QVariantMap landingSettings();
    Q_INVOKABLE static QVariantMap opticalFlowSettings();
    Q_INVOKABLE static QVariantMap fenceSettings();
    // The list positions showing a port's cached SERIALn_BAUD and SERIALn_PROTOCOL; -1 when missing or
    // not in the port's list.
    Q_INVOKABLE static int heldSerialBaudPosition(int port);
    Q_INVOKABLE static int heldSerialProtocolPosition(int port);
    // Whether a fence field matters for the chosen fence kinds: the page greys the others out, and the
    // update neither checks nor writes them (the vehicle keeps its value).
    Q_INVOKABLE static bool fenceFieldUsed(int field, bool maxAltitude, bool circle, bool polygon);

    // The pages' updates. Each checks the link first and returns what the page shows: the link message, the
    // refusal naming the field and its range, or the confirmation. A list left without a choice (-1) is
    // not written.
    // All fourteen serial choices, then the lidar case.
    Q_INVOKABLE QString updateSerialPorts(const QVariantList &baudPositions, const QVariantList &protocolPositions);
    // Field by field in page order; each one is written once it passes, the first that fails stops the update.
    Q_INVOKABLE QString updateOpticalFlow(int enablePosition, const QString &xScaler, const QString &yScaler,
                                          const QString &yawAlignment);
    // Both speeds must pass before either is written.
    Q_INVOKABLE QString updateLanding(const QString &landSpeed, const QString &landSpeedHigh);
    // Field by field like the optical flow: enable, action, kinds, then the used typed fields.
    Q_INVOKABLE QString updateFence(int enablePosition, int actionPosition, bool maxAltitude, bool circle,
                                    bool polygon, const QString &maximumAltitude, const QString &radius,
                                    const QString &margin, const QString &total);

    // List positions of the lidar case on serial port 1.
    static constexpr int kLidarProtocolPosition = 10;
    static constexpr int kLidarBaudPosition = 8;

private:
    void write(const QString &name, float value);
    // Number of PARAM_SETs this object sent; the serial update tells whether it sent any.
    int m_writes = 0;
    void setSerial(std::optional<int> &member, std::optional<int> code, int port, const char *suffix, int position);
    void setSerialBaud(int port, int position);
    void setSerialProtocol(int port, int position);

    // Codes last chosen per port; a port never given a valid position has none and writes nothing.
    std::optional<int> m_serialBaud[7];
    std::optional<int> m_serialProtocol[7];
    ReadDatabase m_readDatabase;
};

#endif // SETFLIGHTPARAMETERS_H
