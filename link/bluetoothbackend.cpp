/*
 * Puts Bluetooth discovery, RFCOMM sockets and the adapter check behind replaceable interfaces,
 * with Qt Bluetooth as the default. Callers get the backend from instance() and let it create
 * agents and sockets; the Qt versions forward each call to a Qt object they own and pass its
 * signals on as their own. A backend set with setInstance serves later calls of instance(), while
 * objects created before keep working on the old one.
 */
#include "link/bluetoothbackend.h"
#include "link/linklogging.h"

#include <QBluetoothLocalDevice>
#include <QBluetoothServiceInfo>
#include <QDebug>

namespace {
BluetoothBackend *s_backend = nullptr;
}

BluetoothBackend::~BluetoothBackend() = default;

BluetoothBackend *BluetoothBackend::instance()
{
    static QtBluetoothBackend platform;
    // The Qt backend is the answer as long as none has been set.
    return s_backend ? s_backend : &platform;
}

void BluetoothBackend::setInstance(BluetoothBackend *backend)
{
    // The pointer is not owned: the backend must live as long as it is set. Null brings the Qt
    // backend back.
    s_backend = backend;
}

BluetoothDiscoveryAgent *QtBluetoothBackend::createDiscoveryAgent(QObject *parent)
{
    return new QtBluetoothDiscoveryAgent(parent);
}

BluetoothSocket *QtBluetoothBackend::createRfcommSocket(QObject *parent)
{
    return new QtBluetoothSocket(parent);
}

bool QtBluetoothBackend::isAdapterAvailable()
{
    // Asks about the default adapter, afresh on each call.
    return QBluetoothLocalDevice().isValid();
}

QtBluetoothDiscoveryAgent::QtBluetoothDiscoveryAgent(QObject *parent)
    : BluetoothDiscoveryAgent(parent), m_agent(new QBluetoothDeviceDiscoveryAgent(this))
{
    connect(m_agent, &QBluetoothDeviceDiscoveryAgent::deviceDiscovered, this,
            &BluetoothDiscoveryAgent::deviceDiscovered);
    connect(m_agent, &QBluetoothDeviceDiscoveryAgent::finished, this, &BluetoothDiscoveryAgent::finished);
    // Without a usable adapter the agent reports an error and never finishes; the scan is over then.
    connect(m_agent, QOverload<QBluetoothDeviceDiscoveryAgent::Error>::of(&QBluetoothDeviceDiscoveryAgent::error),
            this, [this](QBluetoothDeviceDiscoveryAgent::Error error) {
                qCDebug(lcLink) << "QtBluetoothDiscoveryAgent: discovery error" << error << m_agent->errorString();
                // Listeners can wait for finished alone, whether the scan completed or failed; the
                // cause of a failure goes only to the log.
                emit finished();
            });
}

void QtBluetoothDiscoveryAgent::setInquiryType(QBluetoothDeviceDiscoveryAgent::InquiryType type)
{
    m_agent->setInquiryType(type);
}

void QtBluetoothDiscoveryAgent::start()
{
    m_agent->start();
}

void QtBluetoothDiscoveryAgent::stop()
{
    m_agent->stop();
}

QtBluetoothSocket::QtBluetoothSocket(QObject *parent)
    : BluetoothSocket(parent), m_socket(new QBluetoothSocket(QBluetoothServiceInfo::RfcommProtocol, this))
{
    connect(m_socket, &QBluetoothSocket::connected, this, &BluetoothSocket::connected);
    connect(m_socket, &QBluetoothSocket::disconnected, this, &BluetoothSocket::disconnected);
    connect(m_socket, &QBluetoothSocket::readyRead, this, &BluetoothSocket::readyRead);
    // In this Qt class error names both a getter and a signal, so the signal has to be picked by
    // its argument type.
    connect(m_socket, QOverload<QBluetoothSocket::SocketError>::of(&QBluetoothSocket::error), this,
            &BluetoothSocket::errorOccurred);
}

void QtBluetoothSocket::connectToService(const QBluetoothAddress &address, const QBluetoothUuid &uuid,
                                         QIODevice::OpenMode mode)
{
    // Returns before the connection stands; the outcome arrives later as connected or
    // errorOccurred.
    m_socket->connectToService(address, uuid, mode);
}

qint64 QtBluetoothSocket::bytesAvailable() const
{
    return m_socket->bytesAvailable();
}

QByteArray QtBluetoothSocket::read(qint64 maxSize)
{
    return m_socket->read(maxSize);
}

qint64 QtBluetoothSocket::write(const char *data, qint64 len)
{
    // May accept fewer bytes than len, and gives -1 on an error, so callers need to look at the
    // result.
    return m_socket->write(data, len);
}

void QtBluetoothSocket::abort()
{
    // Closes at once and discards data not yet sent.
    m_socket->abort();
}

QString QtBluetoothSocket::errorString() const
{
    return m_socket->errorString();
}
