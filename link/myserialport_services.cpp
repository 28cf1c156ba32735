// Calls the link makes into other subsystems when it opens or loses the vehicle.

#include "link/myserialport.h"

#include "app/settingshandler.h"
#include "app/vantrellogs.h"

#include <QDebug>

void MySerialPort::announceDroneIdAtOpen()
{
    // Pending the global UI context: with the NPNT feature off the id is the serial number.
    setDroneIdProperty(m_portSerialNumber);
    qDebug() << "setDroneIdProperty " << m_portSerialNumber;
}

void MySerialPort::connectMissionSignals()
{
    connect(this, &MySerialPort::handleWaypointDownloadFinish, this,
            &MySerialPort::storeWaypointsInFile, Qt::UniqueConnection);
}

void MySerialPort::openMissionAltitudeTable() {}

void MySerialPort::listVehicleFolder() {}

void MySerialPort::reportSerialDisconnect()
{
    if (SettingsHandler::getInstance()->getManualRebootFlag() != 0)
        emit manualRebootSignal();
    else
        emit showMessageBoxSerialPortDisconnected();
    VantrelLogs::getInstance()->addVantrelLogsIntoFile(QStringLiteral("Serial Port Status"),
                                                       QStringLiteral("Disconnected"));
}
