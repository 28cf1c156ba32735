#ifndef LINKFIXTURE_H
#define LINKFIXTURE_H

#include "fakevehicle.h"
#include "link/myserialport.h"
#include "link/uiupdater.h"

#include <QString>
#include <QTest>

// Aims the station's link at a listening fake vehicle over TCP on loopback.
inline void aimLinkAtTcp(MySerialPort *link, const FakeVehicle &vehicle)
{
    link->setInterFace(INTERFACE_TCP);
    link->setHostAddr(QStringLiteral("127.0.0.1"));
    link->setHostPort(vehicle.tcpPort());
}

// Opens the link to the fake vehicle and starts its heartbeats so the link's timers stay quiet.
// Returns an empty text on success, otherwise what went wrong (for QVERIFY2).
inline QString openTcpLink(MySerialPort *link, FakeVehicle &vehicle, int heartbeatMs = 500)
{
    if (vehicle.tcpPort() == 0 && !vehicle.listenTcp())
        return QStringLiteral("fake vehicle cannot listen: ") + vehicle.errorString();
    aimLinkAtTcp(link, vehicle);
    link->openSerialPort();
    if (!link->isSerialPortOpen())
        return QStringLiteral("link did not open");
    if (!vehicle.waitForTcpClient())
        return QStringLiteral("station never connected");
    vehicle.startHeartbeat(heartbeatMs);
    return QString();
}

// The same open through a relay on loopback listening at relayPort (for example a LossyProxy that
// forwards to the vehicle's TCP port).
inline QString openTcpLinkVia(MySerialPort *link, FakeVehicle &vehicle, quint16 relayPort, int heartbeatMs = 500)
{
    link->setInterFace(INTERFACE_TCP);
    link->setHostAddr(QStringLiteral("127.0.0.1"));
    link->setHostPort(relayPort);
    link->openSerialPort();
    if (!link->isSerialPortOpen())
        return QStringLiteral("link did not open");
    if (!vehicle.waitForTcpClient())
        return QStringLiteral("station never reached the vehicle");
    vehicle.startHeartbeat(heartbeatMs);
    return QString();
}

// Sends a heartbeat with `baseMode` (and `customMode` when not negative; else the vehicle's own)
// and waits until the station shows it.
inline bool showVehicleState(FakeVehicle &vehicle, uint8_t baseMode, qint64 customMode = -1)
{
    FakeVehicle::Heartbeat hb = vehicle.heartbeat();
    hb.baseMode = baseMode;
    if (customMode >= 0)
        hb.customMode = uint32_t(customMode);
    vehicle.setHeartbeat(hb);
    vehicle.sendHeartbeat();
    UIUpdater *store = UIUpdater::getInstance();
    return QTest::qWaitFor([&] { return store->getBaseModeValue() == baseMode
                                        && (customMode < 0 || store->getCustomModeValue() == int(uint32_t(customMode))); }, 3000);
}

#endif // LINKFIXTURE_H
