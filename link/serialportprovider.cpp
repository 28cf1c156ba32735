/*
 * Hands out the serial port source in use and fills a port list from QSerialPortInfo. A provider
 * set from outside takes precedence over the built-in one, which a static local keeps for the
 * program's life. Listings are built anew at each call, as plain copies of what the library
 * reports.
 */
#include "link/serialportprovider.h"

#include <QSerialPortInfo>

namespace {
// Not owned: a provider must be unset with null before it is destroyed, or instance() would return
// a dangling pointer.
SerialPortProvider *s_provider = nullptr;
}

SerialPortProvider::~SerialPortProvider() = default;

SerialPortProvider *SerialPortProvider::instance()
{
    static QtSerialPortProvider platform;
    return s_provider ? s_provider : &platform;
}

void SerialPortProvider::setInstance(SerialPortProvider *provider)
{
    s_provider = provider;
}

QList<SerialPortDescription> QtSerialPortProvider::availablePorts() const
{
    QList<SerialPortDescription> ports;
    const QList<QSerialPortInfo> infos = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo &info : infos) {
        SerialPortDescription port;
        port.portName = info.portName();
        port.description = info.description();
        port.manufacturer = info.manufacturer();
        port.serialNumber = info.serialNumber();
        port.systemLocation = info.systemLocation();
        const QList<qint32> rates = info.standardBaudRates();
        for (qint32 rate : rates)
            port.standardBaudRates.append(int(rate));
        port.hasVendorIdentifier = info.hasVendorIdentifier();
        port.vendorIdentifier = info.vendorIdentifier();
        port.hasProductIdentifier = info.hasProductIdentifier();
        port.productIdentifier = info.productIdentifier();
        ports.append(port);
    }
    return ports;
}
