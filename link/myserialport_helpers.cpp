// Link-side helpers: the communication-lost time-out setting, mission download result, terrain
// folder, drone id request and the documents folder. (Firmware version and the status text relay
// live with their receive handlers.)

#include "base/buildfeatures.h"
#include "base/savefile.h"
#include "link/linklogging.h"
#include "link/linksettings.h"
#include "link/myserialport.h"
#include "link/npnthooks.h"

#include "base/localtext.h"
#include "link/filemanager.h"
#include "link/mavlinkadapter.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QStandardPaths>

void MySerialPort::setTelemTimeOut(int telemTimeout)
{
    // Takes effect at the next restart of the communication-lost timer.
    m_commLostSeconds = telemTimeout;
    LinkSettings::current()->storeDisconnectTime(telemTimeout);
}

int MySerialPort::getTelemTimeOut()
{
    m_commLostSeconds = LinkSettings::current()->storedDisconnectTime().value_or(5000);
    return m_commLostSeconds;
}

void MySerialPort::storeWaypointsInFile()
{
    qCDebug(lcLink) << "Waypoints Donwloaded from slot";
    QString error;
    if (!saveFileAtomically(QStringLiteral("MissionWaypoints.json"),
                            QJsonDocument(m_waypointArray).toJson(QJsonDocument::Indented), &error))
        qCDebug(lcLink) << "MySerialPort: MissionWaypoints.json not written:" << error;
    MavlinkAdapter::getInstance()->sendMissionAck();
}

void MySerialPort::checkDirectory()
{
    qCDebug(lcLink) << "isDirCreated :" << isDirCreated;
    if (isDirCreated)
        return;
    FileManager *ftp = FileManager::getInstance();
    const bool directoryAvailable = ftp->getListEntries().contains(QStringLiteral("DTERRAIN"));
    qCDebug(lcLink) << "directoryAvailable :" << directoryAvailable;
    if (!directoryAvailable) {
        qCDebug(lcLink) << "creating terrain directory";
        ftp->makeDirectory(QStringLiteral("APM/TERRAIN"));
    }
    // Set without waiting for the reply: the folder is checked once per process.
    isDirCreated = true;
}

void MySerialPort::callAfterParameterDownload()
{
    if (BuildFeatures::current()->getNPNTFlagStatus() != 1)
        return;
    qCDebug(lcLink) << "Drone Id Request Sent";
    NpntHooks::current()->requestDroneId();
}

QString MySerialPort::getAndroidFolderPath()
{
    const QString name = LocalText::value(QStringLiteral("gcs_title"));
    const QString path =
        QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + QLatin1Char('/') + name;
    QDir dir(path);
    if (!dir.exists()) {
        qWarning() << "creating new folder";
        dir.mkpath(QStringLiteral("."));
    }
    return dir.absolutePath();
}
