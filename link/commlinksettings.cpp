/*
 * Lists the serial ports for the pages and stores the chosen parameters until the link copies
 * them. Nothing is opened here. Both listing and choosing can refresh m_portDetails, the
 * description of one port picked by refreshPortDetails.
 */
#include "link/commlinksettings.h"

#include "base/buildfeatures.h"
#include "link/serialportprovider.h"

#include <QDebug>

CommLinkSettings *CommLinkSettings::getInstance()
{
    static CommLinkSettings *instance = new CommLinkSettings();
    return instance;
}

CommLinkSettings::CommLinkSettings(QObject *parent) : QObject(parent) {}

// Builds labels such as "COM3 (USB Serial)", or just "COM3" without a description. It also
// refreshes the port details, so a call has an effect beyond its result.
QStringList CommLinkSettings::getSerialPort()
{
    const QList<SerialPortDescription> ports = SerialPortProvider::instance()->availablePorts();
    QStringList list;
    for (const SerialPortDescription &port : ports) {
        QString entry = port.portName;
        if (!port.description.isEmpty())
            entry += QStringLiteral(" (") + port.description + QLatin1Char(')');
        list.append(entry);
    }
    refreshPortDetails(ports);
    return list;
}

// portName should be the bare name or the system location: a whole label from getSerialPort
// matches no port, and the details would then describe the last one.
void CommLinkSettings::connectSerialPort(QString portName, int baudRate, int dataBits, int parity,
                                         int flowControl)
{
    m_serialSettings.portName = portName;
    m_serialSettings.baudRate = baudRate;
    m_serialSettings.dataBits = dataBits;
    m_serialSettings.parity = parity;
    m_serialSettings.flowControl = flowControl;
    // With any other flag status the details stay as the last listing left them.
    if (BuildFeatures::current()->getNPNTFlagStatus() == 0)
        refreshPortDetails(SerialPortProvider::instance()->availablePorts());
}

void CommLinkSettings::setDTRBitValue(int bitValue)
{
    m_dtrValue = bitValue;
}

int CommLinkSettings::getDTRBitValue()
{
    return m_dtrValue;
}

// The link takes the drone id from these details, so they describe the chosen port when it is
// among the reported ones; otherwise the last port reported. No ports: previous contents stay.
void CommLinkSettings::refreshPortDetails(const QList<SerialPortDescription> &ports)
{
    if (ports.isEmpty())
        return;
    const QString chosen = m_serialSettings.portName;
    // Points into the caller's list, which outlives this use; the fields are copied below.
    const SerialPortDescription *picked = &ports.last();
    if (!chosen.isEmpty()) {
        for (const SerialPortDescription &port : ports) {
            // The same port may be given as ttyUSB0 or as /dev/ttyUSB0, so both forms are compared
            // and the first match wins.
            if (port.portName == chosen || port.systemLocation == chosen) {
                picked = &port;
                break;
            }
        }
    }
    m_portDetails.portName = picked->portName;
    m_portDetails.standardBaudRates = picked->standardBaudRates;
    m_portDetails.description = picked->description;
    m_portDetails.manufacturer = picked->manufacturer;
    m_portDetails.serialNumber = picked->serialNumber;
    m_portDetails.systemLocation = picked->systemLocation;
}
