// Bluetooth branch, stored link settings and the serial settings copy of the link.

#include "link/myserialport.h"
#include "link/linklogging.h"

#include "link/bluetoothlink.h"
#include "link/commlinksettings.h"

#include <QDebug>
#include <QSettings>

// The RFCOMM link is started from the link pages; its socket connecting completes the open.
void MySerialPort::connectBluetoothLink()
{
    // The other Bluetooth methods here test this pointer and do nothing while it is null.
    m_bluetoothLink = BluetoothLink::getInstance();
    // The unique connection lets this run again without one connect signal calling openSerialPort
    // twice.
    connect(m_bluetoothLink, &BluetoothLink::connected, this, &MySerialPort::openSerialPort,
            Qt::UniqueConnection);
}

bool MySerialPort::bluetoothIsConnected()
{
    // False covers both cases: no link object yet, or a link whose socket is down.
    return m_bluetoothLink && m_bluetoothLink->isConnected();
}

void MySerialPort::bluetoothDisconnect()
{
    if (m_bluetoothLink)
        m_bluetoothLink->_disconnect();
}

void MySerialPort::bluetoothWrite(const char *data, qint64 len)
{
    // Without a link object the bytes are dropped and the caller gets no sign of it.
    if (m_bluetoothLink)
        m_bluetoothLink->_writeBytes(data, len);
}

void MySerialPort::bindBluetoothRead()
{
    // A second plain connection would hand the same bytes to readDataBluetooth twice.
    if (m_bluetoothLink)
        connect(m_bluetoothLink, &BluetoothLink::bytesReceived, this, &MySerialPort::readDataBluetooth,
                Qt::UniqueConnection);
}

void MySerialPort::unbindBluetoothRead()
{
    // Removes this one pairing; the connected signal still reaches openSerialPort, so a later
    // reconnect can open the link.
    if (m_bluetoothLink)
        disconnect(m_bluetoothLink, &BluetoothLink::bytesReceived, this, &MySerialPort::readDataBluetooth);
}

// Overwrites the members, so it has to run before copySerialSettings or the stored port replaces
// the picked one.
void MySerialPort::loadLinkSettings()
{
    QSettings settings;
    settings.beginGroup(QStringLiteral("CommLinkSettings"));
    m_interface = settings.value(QStringLiteral("interface"), 0).toInt();
    m_parity = settings.value(QStringLiteral("parity"), 0).toInt();
    // The default covers a missing key only; stored text that is no number gives 0.
    m_baudRate = int(settings.value(QStringLiteral("baudRate"), 9600).toUInt());
    m_dataBits = settings.value(QStringLiteral("dataBits"), 8).toInt();
    m_flowControl = settings.value(QStringLiteral("flowControl"), 0).toInt();
    m_portName = settings.value(QStringLiteral("name"), QStringLiteral("Select Comm Port")).toString();
    m_stopBits = settings.value(QStringLiteral("stopBits"), 1).toInt();
    m_hostAddr = settings.value(QStringLiteral("hostAddress"), QStringLiteral("127.0.0.1")).toString();
    // The cast keeps the low 16 bits: a stored 70000 would become port 4464.
    m_portNum = static_cast<quint16>(settings.value(QStringLiteral("hostPort"), 14550).toUInt());
    settings.endGroup();
}

// Group and key names must match those in loadLinkSettings, or a saved value comes back as its
// default.
void MySerialPort::saveLinkSettings()
{
    QSettings settings;
    settings.beginGroup(QStringLiteral("CommLinkSettings"));
    settings.setValue(QStringLiteral("interface"), m_interface);
    settings.setValue(QStringLiteral("parity"), m_parity);
    settings.setValue(QStringLiteral("baudRate"), uint(m_baudRate));
    settings.setValue(QStringLiteral("dataBits"), m_dataBits);
    settings.setValue(QStringLiteral("flowControl"), m_flowControl);
    settings.setValue(QStringLiteral("stopBits"), m_stopBits);
    settings.setValue(QStringLiteral("name"), m_portName);
    settings.setValue(QStringLiteral("hostAddress"), m_hostAddr);
    settings.setValue(QStringLiteral("hostPort"), uint(m_portNum));
    settings.endGroup();
}

// Nothing picked yet (no port name): the stored settings stay, rather than a port of baud rate 0.
void MySerialPort::copySerialSettings()
{
    const CommLinkSettings *settings = CommLinkSettings::getInstance();
    const CommLinkSettings::SerialSettings serial = settings->getSerialSettings();
    if (serial.portName.isEmpty()) {
        qCDebug(lcLink) << "MySerialPort: no serial port picked, using the stored settings";
    } else {
        // Changes the members only; saveLinkSettings has to follow for the choice to outlive the
        // process.
        m_portName = serial.portName;
        m_baudRate = serial.baudRate;
        m_dataBits = serial.dataBits;
        m_parity = serial.parity;
        // Nothing picks stop bits; an unset value would be stored as 0.
        if (serial.stopBits != 0)
            m_stopBits = serial.stopBits;
        // Copied even when 0, as parity is, since 0 is also the load default for both.
        m_flowControl = serial.flowControl;
    }
    // Taken even when no port was picked; announceDroneIdAtOpen may use it as the drone id, so
    // copy first.
    m_portSerialNumber = settings->getPortDetails().serialNumber;
}
