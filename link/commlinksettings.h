#ifndef COMMLINKSETTINGS_H
#define COMMLINKSETTINGS_H

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

struct SerialPortDescription;

// The serial ports of the computer for the link pages, and the serial parameters the operator
// picked; the link copies them at each serial open.
class CommLinkSettings : public QObject
{
    Q_OBJECT
public:
    // Values as the serial port library's enumerations (QSerialPort::BaudRate, DataBits, ...).
    struct SerialSettings
    {
        QString portName;
        int baudRate = 0;
        int dataBits = 0;
        int parity = 0;
        int stopBits = 0;
        int flowControl = 0;
    };

    struct PortDetails
    {
        QString portName;
        QList<int> standardBaudRates;
        QString serialNumber;
        QString description;
        QString manufacturer;
        QString systemLocation;
    };

    // The process-wide object the link pages share. QML may also create objects of its own.
    static CommLinkSettings *getInstance();
    explicit CommLinkSettings(QObject *parent = nullptr);

    // Copies for the link.
    SerialSettings getSerialSettings() const { return m_serialSettings; }
    PortDetails getPortDetails() const { return m_portDetails; }

    // One entry per reported port: its name, plus " (description)" when it has one.
    Q_INVOKABLE QStringList getSerialPort();
    Q_INVOKABLE void connectSerialPort(QString portName, int baudRate, int dataBits, int parity,
                                       int flowControl);
    Q_INVOKABLE void setDTRBitValue(int bitValue);
    Q_INVOKABLE int getDTRBitValue();

private:
    void refreshPortDetails(const QList<SerialPortDescription> &ports);

    int m_dtrValue = 0;
    SerialSettings m_serialSettings;
    PortDetails m_portDetails;
};

#endif // COMMLINKSETTINGS_H
