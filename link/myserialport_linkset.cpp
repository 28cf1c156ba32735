// Bluetooth branch and stored link settings of the link. The link settings work (BluetoothLink,
// CommLinkSettings) replaces these bodies; until then Bluetooth reports itself disconnected, writes
// nothing, and the link starts from its built-in defaults.

#include "link/myserialport.h"

void MySerialPort::connectBluetoothLink() {}

bool MySerialPort::bluetoothIsConnected()
{
    return false;
}

void MySerialPort::bluetoothDisconnect() {}

void MySerialPort::bluetoothWrite(const char *, qint64) {}

void MySerialPort::bindBluetoothRead() {}

void MySerialPort::unbindBluetoothRead() {}

void MySerialPort::loadLinkSettings() {}

void MySerialPort::saveLinkSettings() {}

void MySerialPort::copySerialSettings() {}
