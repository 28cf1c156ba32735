// Bluetooth branch, stored link settings and the serial settings copy of the link. The Bluetooth
// bodies and copySerialSettings are wired by the link settings work (BluetoothLink, CommLinkSettings);
// until then Bluetooth reports itself disconnected and writes nothing.

#include "link/myserialport.h"

#include <QSettings>

void MySerialPort::connectBluetoothLink() {}

bool MySerialPort::bluetoothIsConnected()
{
    return false;
}

void MySerialPort::bluetoothDisconnect() {}

void MySerialPort::bluetoothWrite(const char *, qint64) {}

void MySerialPort::bindBluetoothRead() {}

void MySerialPort::unbindBluetoothRead() {}

void MySerialPort::loadLinkSettings()
{
    QSettings settings;
    settings.beginGroup(QStringLiteral("CommLinkSettings"));
    m_interface = settings.value(QStringLiteral("interface"), 0).toInt();
    m_parity = settings.value(QStringLiteral("parity"), 0).toInt();
    m_baudRate = int(settings.value(QStringLiteral("baudRate"), 9600).toUInt());
    m_dataBits = settings.value(QStringLiteral("dataBits"), 8).toInt();
    m_flowControl = settings.value(QStringLiteral("flowControl"), 0).toInt();
    m_portName = settings.value(QStringLiteral("name"), QStringLiteral("Select Comm Port")).toString();
    m_stopBits = settings.value(QStringLiteral("stopBits"), 1).toInt();
    m_hostAddr = settings.value(QStringLiteral("hostAddress"), QStringLiteral("127.0.0.1")).toString();
    m_portNum = static_cast<quint16>(settings.value(QStringLiteral("hostPort"), 14550).toUInt());
    settings.endGroup();
}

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

void MySerialPort::copySerialSettings() {}
