#ifndef LOCKEDSERIALPORTPROVIDER_H
#define LOCKEDSERIALPORTPROVIDER_H

#include "link/serialportprovider.h"

#include <QMutex>
#include <QMutexLocker>

// A port list that a test changes while a worker thread enumerates it (a board plugged in or
// out); installs itself as the provider while it lives.
class LockedSerialPortProvider : public SerialPortProvider
{
public:
    LockedSerialPortProvider() { SerialPortProvider::setInstance(this); }
    ~LockedSerialPortProvider() override { SerialPortProvider::setInstance(nullptr); }

    QList<SerialPortDescription> availablePorts() const override
    {
        QMutexLocker lock(&m_mutex);
        return m_ports;
    }
    void setPorts(const QList<SerialPortDescription> &ports)
    {
        QMutexLocker lock(&m_mutex);
        m_ports = ports;
    }

    // A USB board at `path` with the given ids.
    static SerialPortDescription usbBoard(const QString &path, quint16 vendorId, quint16 productId,
                                          const QString &description = QStringLiteral("PX4 FMU v5.x"))
    {
        SerialPortDescription p;
        p.portName = path;
        p.systemLocation = path;
        p.description = description;
        p.manufacturer = QStringLiteral("3D Robotics");
        p.serialNumber = QStringLiteral("0");
        p.hasVendorIdentifier = true;
        p.vendorIdentifier = vendorId;
        p.hasProductIdentifier = true;
        p.productIdentifier = productId;
        p.standardBaudRates = {115200};
        return p;
    }

private:
    mutable QMutex m_mutex;
    QList<SerialPortDescription> m_ports;
};

#endif // LOCKEDSERIALPORTPROVIDER_H
