/*
 * Turns the operator's connection input into calls on the link objects, and their signals into the
 * state, message and events a connection page shows. An open call checks its input, clears what
 * the last attempt left, configures the link and starts it; the result arrives later through
 * opened() or openFailed(), or through the Bluetooth signals. Three flags carry an attempt across
 * those signals: connecting, waiting for the transport, and disconnecting on request. Every path
 * ends in refresh(), which works out the visible state from the link and these flags.
 */
#include "app/connectionpresenter.h"

#include "app/localstrings.h"
#include "app/settingshandler.h"
#include "link/commlinksettings.h"
#include "link/serialportsettings.h"
#include "link/bluetoothlink.h"

#include <QLoggingCategory>
#include <QRegularExpression>

Q_LOGGING_CATEGORY(lcConnectionPage, "vantrel.connection")

ConnectionPresenter::ConnectionPresenter(QObject *parent) : QObject(parent)
{
    MySerialPort *link = MySerialPort::getInstance();
    connect(link, &MySerialPort::showMessageBoxToConnectSerialPort, this, &ConnectionPresenter::opened);
    connect(link, &MySerialPort::transportConnected, this, [this] {
        // The signal counts only when opened() has found the transport not yet up. Otherwise it
        // would announce the connection, and emit connected(), a second time.
        if (!m_waitingForTransport)
            return;
        m_waitingForTransport = false;
        opened();
    });
    connect(link, &MySerialPort::showMessageBoxUnableToConnectSeralPort, this, &ConnectionPresenter::openFailed);
    connect(link, &MySerialPort::showMessageBoxSerialPortDisconnected, this, [this] {
        m_message = text("portDisconnected");
        refresh();
        // The operator's own Disconnect is no alarm.
        if (!m_disconnecting)
            emit linkDropped();
    });
    BluetoothLink *bluetooth = BluetoothLink::getInstance();
    // A Bluetooth error reaches the page as a message and a state change; failed() is not emitted
    // for it.
    connect(bluetooth, &BluetoothLink::communicationError, this, [this](const QString &title, const QString &error) {
        m_connecting = false;
        m_message = title + QStringLiteral(": ") + error;
        refresh();
    });
    connect(bluetooth, &BluetoothLink::disconnected, this, [this] {
        m_connecting = false;
        refresh();
    });
    connect(link, &MySerialPort::commLinkError, this, [this] {
        m_message = text("emptyParameters");
        refresh();
    });
    // Gives the state fields real values before any link signal has arrived.
    refresh();
}

QString ConnectionPresenter::text(const char *id)
{
    return LocalStrings::getInstance()->getLocalTextValue(QString::fromLatin1(id));
}

// Cuts a list entry at the first " (": "COM3 (USB Serial)" gives "COM3", and an entry without that
// suffix comes back whole.
QString ConnectionPresenter::portNameOf(const QString &entry)
{
    const int cut = entry.indexOf(QStringLiteral(" ("));
    return cut >= 0 ? entry.left(cut) : entry;
}

// Compares bare names, so a port is still found when its description has changed. Returns the
// first match, or -1 for an empty or unlisted name.
int ConnectionPresenter::indexOfPort(const QStringList &entries, const QString &portName)
{
    if (portName.isEmpty())
        return -1;
    for (int i = 0; i < entries.size(); ++i) {
        if (portNameOf(entries.at(i)) == portName)
            return i;
    }
    return -1;
}

bool ConnectionPresenter::validHost(const QString &host)
{
    // Checks characters and length only, not whether the host exists. After trimming,
    // "ground-1.local " passes, while "ground 1" fails on the inner space and an empty text on the
    // minimum length.
    static const QRegularExpression pattern(QStringLiteral("^[0-9A-Za-z.:\\-]{1,253}$"));
    return pattern.match(host.trimmed()).hasMatch();
}

// " 14550 " passes because it is trimmed first; "0" and "65536" fail the range, and "abc" or an
// empty text fails the conversion.
bool ConnectionPresenter::validPort(const QString &port)
{
    bool ok = false;
    const int value = port.trimmed().toInt(&ok);
    return ok && value >= 1 && value <= 65535;
}

// Looks only at the fields of the chosen transport, so a bad TCP port does not block a serial
// connection. An unknown transport is invalid.
bool ConnectionPresenter::inputValid(int transport, const QString &portEntry, const QString &host,
                                     const QString &tcpPort, const QString &udpPort,
                                     const QString &bluetoothDevice)
{
    switch (transport) {
    case Serial: return !portNameOf(portEntry).isEmpty();
    case Tcp: return validHost(host) && validPort(tcpPort);
    case Udp: return validPort(udpPort);
    case Bluetooth: return !bluetoothDevice.isEmpty();
    default: return false;
    }
}

// Shared start of every open. Clearing the wait flag matters when an earlier TCP attempt is still
// pending: its leftover flag would otherwise affect the new one.
void ConnectionPresenter::beginOpen()
{
    SettingsHandler::getInstance()->setManualRebootFlag(0);
    MySerialPort::getInstance()->setSerialPortParamFlag(0);
    m_message.clear();
    m_waitingForTransport = false;
}

void ConnectionPresenter::openSerial(const QString &portEntry, int baudRate, int dataBits, int parity,
                                     int stopBits, int flowControl, bool resetOnConnect,
                                     const QString &parityText, const QString &flowControlText)
{
    const QString name = portNameOf(portEntry);
    if (name.isEmpty())
        return;
    beginOpen();
    CommLinkSettings *settings = CommLinkSettings::getInstance();
    settings->connectSerialPort(name, baudRate, dataBits, parity, flowControl);
    settings->setDTRBitValue(resetOnConnect ? 1 : 0);
    SerialPortSettings record;
    record.readSettings(name, baudRate, QString::number(dataBits), parityText, QString::number(stopBits),
                        flowControlText);
    qCInfo(lcConnectionPage).noquote() << "ConnectionPresenter: connecting to serial port" << name << "at" << baudRate;
    MySerialPort *link = MySerialPort::getInstance();
    // openSerialPort() takes no arguments, so the interface and its parameters must be set before
    // it is called.
    link->setInterFace(INTERFACE_SERIAL);
    link->openSerialPort();
    refresh();
}

void ConnectionPresenter::openTcp(const QString &host, const QString &port)
{
    if (!validHost(host) || !validPort(port))
        return;
    beginOpen();
    qCInfo(lcConnectionPage).noquote() << "ConnectionPresenter: connecting over TCP to"
                                       << host.trimmed() + QLatin1Char(':') + port.trimmed();
    MySerialPort *link = MySerialPort::getInstance();
    link->setInterFace(INTERFACE_TCP);
    link->setHostAddr(host.trimmed());
    link->setHostPort(port.trimmed().toInt());
    // Set before the open call, because openFailed() may run inside it; set afterwards, it would
    // undo that reset and leave the page on "Connecting…".
    m_connecting = true;
    link->openSerialPort();
    refresh();
}

void ConnectionPresenter::openUdp(const QString &port)
{
    if (!validPort(port))
        return;
    beginOpen();
    qCInfo(lcConnectionPage) << "ConnectionPresenter: listening for UDP on port" << port.trimmed().toInt();
    MySerialPort *link = MySerialPort::getInstance();
    link->setInterFace(INTERFACE_UDP);
    // UDP listens on a local port, so no host is set.
    link->setHostPort(port.trimmed().toInt());
    link->openSerialPort();
    refresh();
}

void ConnectionPresenter::openBluetooth()
{
    beginOpen();
    qCInfo(lcConnectionPage) << "ConnectionPresenter: connecting over Bluetooth";
    // Bluetooth is started through BluetoothLink and not through openSerialPort(), but the
    // interface still has to be set on the port object.
    MySerialPort::getInstance()->setInterFace(INTERFACE_BLUETOOTH);
    m_connecting = true;
    BluetoothLink::getInstance()->_connect();
    refresh();
}

void ConnectionPresenter::disconnectLink()
{
    m_connecting = false;
    m_waitingForTransport = false;
    // Raised just around endSession(), so a disconnect signal delivered during that call does not
    // emit linkDropped(), while a later loss of the link still does.
    m_disconnecting = true;
    MySerialPort::getInstance()->endSession();
    m_disconnecting = false;
    qCInfo(lcConnectionPage) << "ConnectionPresenter: disconnected by the operator";
    refresh();
}

// May run twice for one attempt. With TCP the first run finds the transport down and only sets the
// wait flag; transportConnected then brings it back here, and the second run announces the
// connection.
void ConnectionPresenter::opened()
{
    MySerialPort *link = MySerialPort::getInstance();
    // A TCP open only starts the connection; it is made (or refused) a moment later.
    if (!link->isTransportConnected()) {
        m_waitingForTransport = true;
        refresh();
        return;
    }
    m_connecting = false;
    m_message = text("portConnected");
    qCInfo(lcConnectionPage).noquote() << "ConnectionPresenter:" << m_message;
    // Refreshed before connected() is emitted, so its receivers already read the new state.
    refresh();
    emit connected();
}

void ConnectionPresenter::openFailed()
{
    m_connecting = false;
    m_waitingForTransport = false;
    // A known reason is added in brackets after the general text, as in "… (Permission denied)";
    // an empty one leaves the general text alone.
    const QString reason = MySerialPort::getInstance()->lastOpenError();
    m_message = reason.isEmpty() ? text("unableToConnectPort")
                                 : text("unableToConnectPort") + QStringLiteral(" (") + reason + QLatin1Char(')');
    qCWarning(lcConnectionPage).noquote() << "ConnectionPresenter:" << m_message;
    refresh();
    emit failed(m_message);
}

void ConnectionPresenter::refresh()
{
    MySerialPort *link = MySerialPort::getInstance();
    // An open port alone is not enough: the transport must be up too, and no wait may be pending.
    const bool open = link->isSerialPortOpen() && !m_waitingForTransport && link->isTransportConnected();
    m_reconnecting = link->isReconnecting();
    // Once the link is open the attempt is over. Keeping the flag would make a later loss show as
    // "Connecting…".
    if (m_connecting && !m_waitingForTransport && open)
        m_connecting = false;
    // The first match wins: an open link hides the other states, and reconnecting goes before
    // connecting.
    QString state;
    if (open)
        state = text("connected");
    else if (m_reconnecting)
        state = tr("Link lost, reconnecting…");
    else if (m_connecting || m_waitingForTransport)
        state = tr("Connecting…");
    else if (link->getStatusSerialPort().trimmed() == QLatin1String("Disconnected"))
        state = text("deviceIsDisconnected");
    else
        state = text("deviceNotConnected");
    // The "connected" notice only stands while the link is up.
    if (!open && m_message == text("portConnected"))
        m_message.clear();
    // Emitted on each refresh, even when nothing changed, and only after all fields are set.
    m_linkOpen = open;
    m_stateText = state;
    emit stateChanged();
}
