/*
 * Opens an RFCOMM socket to the address held by BluetoothConfiguration and passes bytes both ways.
 * Opening is asynchronous: _hardwareConnect creates and wires a socket, and the device slots later
 * turn its notifications into m_connected and the outgoing signals. At most one socket is current,
 * and releaseSocket is the single place that gives it up.
 */
#include "link/bluetoothlink.h"
#include "link/linklogging.h"

#include "link/bluetoothbackend.h"
#include "link/bluetoothconfiguration.h"

#include <QBluetoothAddress>
#include <QBluetoothUuid>
#include <QDebug>

BluetoothLink *BluetoothLink::getInstance()
{
    static BluetoothLink *instance = new BluetoothLink();
    return instance;
}

BluetoothLink::BluetoothLink(QObject *parent) : QObject(parent)
{
    // Needed for the error value to pass through a queued connection.
    qRegisterMetaType<QBluetoothSocket::SocketError>("QBluetoothSocket::SocketError");
    m_config = BluetoothConfiguration::getInstance();
}

BluetoothConfiguration *BluetoothLink::getConfig()
{
    return m_config;
}

// The result says only that an attempt was started; success is reported by connected(), failure by
// communicationError().
bool BluetoothLink::_connect()
{
    _hardwareConnect();
    return true;
}

bool BluetoothLink::_hardwareConnect()
{
    if (m_socket) {
        releaseSocket();
        // The flag described the socket just dropped.
        m_connected = false;
    }
    BluetoothSocket *socket = BluetoothBackend::instance()->createRfcommSocket(this);
    // Stored and wired before connectToService, because the slots may run inside that call and
    // deviceError reads m_socket.
    m_socket = socket;
    connect(socket, &BluetoothSocket::connected, this, &BluetoothLink::deviceConnected);
    connect(socket, &BluetoothSocket::readyRead, this, &BluetoothLink::readBytes);
    connect(socket, &BluetoothSocket::disconnected, this, &BluetoothLink::deviceDisconnected);
    connect(socket, &BluetoothSocket::errorOccurred, this, &BluetoothLink::deviceError);
    // The outcome arrives through the notifications, possibly before this call returns.
    socket->connectToService(QBluetoothAddress(m_config->getAddress()),
                             QBluetoothUuid(QBluetoothUuid::SerialPort), QIODevice::ReadWrite);
    return true;
}

// Does nothing unless connected. disconnected() goes out before the new attempt, and a socket that
// a receiver opens in response is replaced by _hardwareConnect.
void BluetoothLink::_restartConnection()
{
    if (!m_connected)
        return;
    _disconnect();
    _hardwareConnect();
}

void BluetoothLink::_disconnect()
{
    qCDebug(lcLink) << "Bluetooth disconnect called";
    const bool hadSocket = m_socket != nullptr;
    if (hadSocket)
        releaseSocket();
    // Cleared before the signal, so receivers already see isConnected() as false. Without a socket
    // nothing is emitted, so a repeated call stays silent.
    m_connected = false;
    if (hadSocket)
        emit disconnected();
}

void BluetoothLink::releaseSocket()
{
    BluetoothSocket *socket = m_socket;
    // Cleared first so that re-entrant calls find no socket. The signals are cut before abort(),
    // which keeps the drop from arriving as deviceDisconnected.
    m_socket = nullptr;
    disconnect(socket, nullptr, this, nullptr);
    socket->abort();
    socket->deleteLater();
}

void BluetoothLink::_writeBytes(QByteArray bytes)
{
    _writeBytes(bytes.constData(), bytes.size());
}

void BluetoothLink::_writeBytes(const char *data, qlonglong len)
{
    // Bytes written without a socket are dropped silently.
    if (!m_socket)
        return;
    if (m_socket->write(data, len) < 1)
        qCDebug(lcLink) << "Bluetooth write error";
}

void BluetoothLink::readBytes()
{
    // A receiver may close the link while handling a chunk.
    while (m_socket) {
        const qint64 available = m_socket->bytesAvailable();
        if (available <= 0)
            break;
        const QByteArray data = m_socket->read(available);
        // Stops the loop when bytes are announced but none can be read; otherwise it would spin.
        if (data.isEmpty())
            break;
        emit bytesReceived(data);
    }
}

void BluetoothLink::deviceConnected()
{
    m_connected = true;
    emit connected();
    qCDebug(lcLink) << "Bluetooth connected";
}

// The socket object is kept here; the next _hardwareConnect or _disconnect releases it.
void BluetoothLink::deviceDisconnected()
{
    m_connected = false;
    emit disconnected();
    qCDebug(lcLink) << "Bluetooth disconnected";
}

void BluetoothLink::deviceError(QBluetoothSocket::SocketError error)
{
    // Every socket error counts as loss of the connection, whatever its kind.
    m_connected = false;
    qCDebug(lcLink) << "Bluetooth error" << error;
    emit communicationError(tr("Bluetooth Link Error"), m_socket ? m_socket->errorString() : QString());
}
