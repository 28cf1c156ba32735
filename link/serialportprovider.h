#ifndef SERIALPORTPROVIDER_H
#define SERIALPORTPROVIDER_H

#include <QList>
#include <QString>

// What the serial port library reports about one port.
struct SerialPortDescription
{
    QString portName;
    QString description;
    QString manufacturer;
    QString serialNumber;
    QString systemLocation;
    QList<int> standardBaudRates;
    // USB ids, when the port has them (0 and false otherwise).
    bool hasVendorIdentifier = false;
    quint16 vendorIdentifier = 0;
    bool hasProductIdentifier = false;
    quint16 productIdentifier = 0;
};

// Where the list of the computer's serial ports comes from: QSerialPortInfo in the program, a
// fixed list in tests (pseudo-terminals are never enumerated).
class SerialPortProvider
{
public:
    virtual ~SerialPortProvider();
    // The ports in the order the platform reports them.
    virtual QList<SerialPortDescription> availablePorts() const = 0;

    // The provider in use: the one set last, else the platform's.
    static SerialPortProvider *instance();
    // Not owned; null goes back to the platform's provider.
    static void setInstance(SerialPortProvider *provider);
};

// The platform's ports through QSerialPortInfo.
class QtSerialPortProvider : public SerialPortProvider
{
public:
    QList<SerialPortDescription> availablePorts() const override;
};

#endif // SERIALPORTPROVIDER_H
