/*
 * Offers a hand-written port list in place of the machine's serial ports, with a helper that fills
 * in a plausible description.
 */
#ifndef FAKESERIALPORTPROVIDER_H
#define FAKESERIALPORTPROVIDER_H

#include "link/serialportprovider.h"

// Reports the ports a test lists; installs itself as the provider while it lives.
class FakeSerialPortProvider : public SerialPortProvider
{
public:
    FakeSerialPortProvider() { SerialPortProvider::setInstance(this); }
    // Leaves no provider set and does not restore an earlier one, so two of these must not
    // overlap.
    ~FakeSerialPortProvider() override { SerialPortProvider::setInstance(nullptr); }

    QList<SerialPortDescription> availablePorts() const override { return ports; }

    static SerialPortDescription port(const QString &name, const QString &description = QString(),
                                      const QString &serialNumber = QString())
    {
        SerialPortDescription p;
        p.portName = name;
        p.description = description;
        p.serialNumber = serialNumber;
        // port("ttyS0", "GPS") gives location "/dev/ttyS0" and maker "Maker of ttyS0"; without a
        // description the maker stays empty.
        p.systemLocation = QStringLiteral("/dev/") + name;
        p.manufacturer = description.isEmpty() ? QString() : QStringLiteral("Maker of ") + name;
        p.standardBaudRates = {9600, 57600, 115200};
        return p;
    }

    QList<SerialPortDescription> ports;
};

#endif // FAKESERIALPORTPROVIDER_H
