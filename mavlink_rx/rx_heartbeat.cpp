// HEARTBEAT: proof that the vehicle is there, arming detection and the restart of the link's
// communication-lost timer (the no-data timer is restarted by every frame of the vehicle).

#include "link/myserialport.h"
#include "link/linklogging.h"

#include "link/uiupdater.h"
#include "link/vehicletypemanager.h"

#include <QDebug>
#include <QTimer>

void MySerialPort::handleHeartbeat(const mavlink_message_t &message)
{
    // Only the supervised vehicle's autopilot proves the link alive.
    if (message.sysid != kVehicleSystemId || message.compid != kVehicleComponentId)
        return;

    emit heartbeatSignal(message);
    mavlink_msg_heartbeat_decode(&message, &m_heartbeat);

    m_commLostTimer->stop();

    if (m_commLossFlag == 1) {
        qCDebug(lcReceive) << "getSerialPortConnectFlag" << m_commLossFlag;
        emit resendheartbeatSignal();
        m_commLossFlag = 0;
    }

    serialPortIsOpenFlag = true;
    m_heartbeatSeen = true;
    m_heartbeatSinceOpen = true;

    if (!m_uiUpdater)
        m_uiUpdater = UIUpdater::getInstance();
    m_uiUpdater->setHeartbeatValues(m_heartbeat.type, m_heartbeat.autopilot, m_heartbeat.base_mode,
                                    static_cast<int>(m_heartbeat.custom_mode),
                                    m_heartbeat.system_status, m_heartbeat.mavlink_version);
    VehicleTypeManager::getInstance()->noteHeartbeat(m_heartbeat.type, m_heartbeat.autopilot);

    if (UIUpdater::armedInBaseMode(m_heartbeat.base_mode)) {
        if (m_vehicleArmedFlag == 0) {
            emit vehicleArmed();
            m_vehicleArmedFlag = 1;
        }
    } else {
        emit vehicleDisArmed();
        m_vehicleArmedFlag = 0;
    }

    // Setting the interval of the running timer restarts it: a full time-out from this heartbeat.
    m_commLostTimer->start();
    m_commLostTimer->setInterval(commLostIntervalMs());
}
