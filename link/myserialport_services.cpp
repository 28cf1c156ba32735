// Calls the link makes into other subsystems when it opens or loses the vehicle.

#include "link/myserialport.h"
#include "link/linklogging.h"

#include "base/stationcontext.h"
#include "link/filemanager.h"
#include "link/linkservices.h"
#include "link/mavlinkadapter.h"

#include <QDebug>

void MySerialPort::announceDroneIdAtOpen()
{
    // With the NPNT feature off the drone id is the serial number of the port.
    if (StationContext::current()->getNPNTFlagStatus() != 0)
        return;
    setDroneIdProperty(m_portSerialNumber);
    qCDebug(lcLink) << "setDroneIdProperty " << m_portSerialNumber;
}

void MySerialPort::connectMissionSignals()
{
    connect(this, &MySerialPort::handleWaypointDownloadFinish, this,
            &MySerialPort::storeWaypointsInFile, Qt::UniqueConnection);
    MavlinkAdapter *adapter = MavlinkAdapter::getInstance();
    connect(this, &MySerialPort::handleRequestNextWaypoint, adapter, &MavlinkAdapter::requestMissionItem,
            Qt::UniqueConnection);
    connect(this, &MySerialPort::handleMissionUploadItems, adapter, &MavlinkAdapter::writeMissionIatems,
            Qt::UniqueConnection);
    // Each arming starts a flight: the mission progress and continuation of the one before are done.
    connect(this, &MySerialPort::vehicleArmed, adapter, &MavlinkAdapter::startOfFlight, Qt::UniqueConnection);
}

void MySerialPort::openMissionAltitudeTable()
{
    m_altitudeSetup.connectToDatabase();
    m_altitudeSetup.createMissionAltitudeTable();
}

void MySerialPort::listVehicleFolder()
{
    FileManager::getInstance()->listDirectory(QStringLiteral("APM"));
}

void MySerialPort::connectFileManager()
{
    connect(FileManager::getInstance(), &FileManager::listCommandComplete, this,
            &MySerialPort::checkDirectory, Qt::UniqueConnection);
}

void MySerialPort::reportSerialDisconnect()
{
    if (LinkServices::current()->manualRebootPending())
        emit manualRebootSignal();
    else
        emit showMessageBoxSerialPortDisconnected();
    LinkServices::current()->stationLog(QStringLiteral("Serial Port Status"), QStringLiteral("Disconnected"));
}
