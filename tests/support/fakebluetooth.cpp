/*
 * Replaces the Bluetooth layer so that a test can play the remote device. The backend installs
 * itself, hands out fake agents and sockets on request, and keeps guarded pointers through which
 * the test reaches the newest one. Test calls such as finish(), accept() or peerSend() update the
 * fake's state first and then emit the signal, so directly connected slots see the new state and
 * run before the call returns.
 */
#include "fakebluetooth.h"

#include "link/bluetoothconfiguration.h"
#include "link/bluetoothlink.h"

int FakeBluetoothSocket::deletedWhileSignalling = 0;

FakeDiscoveryAgent::FakeDiscoveryAgent(QObject *parent) : BluetoothDiscoveryAgent(parent) {}

void FakeDiscoveryAgent::setInquiryType(QBluetoothDeviceDiscoveryAgent::InquiryType type)
{
    m_inquiryType = type;
}

void FakeDiscoveryAgent::start()
{
    ++m_starts;
    m_running = true;
    if (finishOnStart)
        finish();
}

void FakeDiscoveryAgent::stop()
{
    ++m_stops;
    m_running = false;
}

void FakeDiscoveryAgent::discover(const QString &name, const QString &address)
{
    discover(QBluetoothDeviceInfo(QBluetoothAddress(address), name, 0));
}

void FakeDiscoveryAgent::discover(const QBluetoothDeviceInfo &info)
{
    emit deviceDiscovered(info);
}

void FakeDiscoveryAgent::finish()
{
    // Cleared before the signal, so that a slot which starts a new scan leaves it true.
    m_running = false;
    emit finished();
}

FakeBluetoothSocket::FakeBluetoothSocket(QObject *parent) : BluetoothSocket(parent) {}

FakeBluetoothSocket::~FakeBluetoothSocket()
{
    if (m_signalling > 0)
        ++deletedWhileSignalling;
}

// A slot may delete this socket during the emission, so the guarded pointer is checked before the
// counter is touched again. In that case the counter is still above zero when the destructor runs,
// which is how deletedWhileSignalling gets its count; deletion after the emission is not counted.
template <typename F>
void FakeBluetoothSocket::signalling(F emitter)
{
    QPointer<FakeBluetoothSocket> self(this);
    ++m_signalling;
    emitter();
    if (self)
        --m_signalling;
}

void FakeBluetoothSocket::connectToService(const QBluetoothAddress &address, const QBluetoothUuid &uuid,
                                           QIODevice::OpenMode mode)
{
    ++m_connectCalls;
    m_address = address;
    m_uuid = uuid;
    m_mode = mode;
    if (onConnect == OnConnect::AcceptAtOnce)
        accept();
    else if (onConnect == OnConnect::RefuseAtOnce)
        refuse(QBluetoothSocket::ServiceNotFoundError, QStringLiteral("Service cannot be found"));
}

qint64 FakeBluetoothSocket::bytesAvailable() const
{
    const qint64 n = m_inbound.size();
    // With 10 bytes queued and a cap of 4 this reports 4, but read() does not apply the cap.
    return availableCap > 0 && n > availableCap ? availableCap : n;
}

QByteArray FakeBluetoothSocket::read(qint64 maxSize)
{
    const QByteArray chunk = m_inbound.left(int(maxSize));
    m_inbound.remove(0, chunk.size());
    return chunk;
}

qint64 FakeBluetoothSocket::write(const char *data, qint64 len)
{
    if (writeFails)
        return failedWriteResult;
    if (!m_peerConnected)
        return -1;
    m_written.append(data, int(len));
    return len;
}

void FakeBluetoothSocket::abort()
{
    m_aborted = true;
    m_peerConnected = false;
    m_inbound.clear();
}

void FakeBluetoothSocket::accept()
{
    m_peerConnected = true;
    signalling([this] { emit connected(); });
}

void FakeBluetoothSocket::refuse(QBluetoothSocket::SocketError error, const QString &text)
{
    m_peerConnected = false;
    m_errorString = text;
    signalling([this, error] { emit errorOccurred(error); });
}

void FakeBluetoothSocket::peerSend(const QByteArray &bytes, bool notify)
{
    m_inbound.append(bytes);
    if (notify)
        signalling([this] { emit readyRead(); });
}

void FakeBluetoothSocket::hangUp()
{
    // Queued inbound bytes stay readable after a hang-up, unlike after abort().
    m_peerConnected = false;
    signalling([this] { emit disconnected(); });
}

QByteArray FakeBluetoothSocket::takeWritten()
{
    QByteArray bytes;
    bytes.swap(m_written);
    return bytes;
}

FakeBluetoothBackend::FakeBluetoothBackend()
{
    BluetoothBackend::setInstance(this);
}

FakeBluetoothBackend::~FakeBluetoothBackend()
{
    BluetoothBackend::setInstance(nullptr);
}

void FakeBluetoothBackend::selectDevice(BluetoothConfiguration *config, const QString &name,
                                        const QString &address)
{
    // startScan() must leave a live agent behind, since lastAgent() is used directly.
    config->startScan();
    lastAgent()->discover(name, address);
    lastAgent()->finish();
    config->setDevName(name);
}

FakeBluetoothSocket *FakeBluetoothBackend::connectAndAccept(BluetoothLink *link)
{
    // The socket has to be created inside _connect(); otherwise lastSocket() gives an older one or
    // null.
    link->_connect();
    FakeBluetoothSocket *socket = lastSocket();
    if (socket)
        socket->accept();
    return socket;
}

BluetoothDiscoveryAgent *FakeBluetoothBackend::createDiscoveryAgent(QObject *parent)
{
    auto *agent = new FakeDiscoveryAgent(parent);
    // Copied at creation, so changing agentFinishesOnStart later does not reach existing agents.
    agent->finishOnStart = agentFinishesOnStart;
    m_agents.append(agent);
    return agent;
}

BluetoothSocket *FakeBluetoothBackend::createRfcommSocket(QObject *parent)
{
    auto *socket = new FakeBluetoothSocket(parent);
    socket->onConnect = socketOnConnect;
    m_sockets.append(socket);
    return socket;
}
