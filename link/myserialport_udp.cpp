// UDP branch of the link: bind, drain with learned targets, one datagram per target, close.

#include "link/myserialport.h"
#include "link/linklogging.h"

#include <QDebug>
#include <QMutexLocker>
#include <QNetworkInterface>
#include <QNetworkProxy>
#include <QUdpSocket>

namespace {

// One drain stops once it holds more than this; the rest stays pending for the next readyRead.
constexpr int kDrainCap = 20480;
// A target on this port stops receiving once parameters have arrived (a second listener on the
// default port would otherwise get every frame twice).
constexpr quint16 kDefaultMavlinkPort = 14550;

} // namespace

bool MySerialPort::openUdpLocked()
{
    m_versionChecked = false;
    m_disconnectSeconds = 6;
    if (m_udpSocket) {
        m_udpSocket->close();
        delete m_udpSocket;
        m_udpSocket = nullptr;
    }
    m_udpTargets.clear();
    m_localAddresses.clear();

    qCDebug(lcLink) << "udp Host address :" << m_hostAddr;
    qCDebug(lcLink) << "udp port :" << m_portNum;
    m_lastSenderAddress = QHostAddress(m_hostAddr);
    m_lastSenderPort = m_portNum;
    m_localAddresses = QNetworkInterface::allAddresses();

    m_udpSocket = new QUdpSocket(this);
    m_udpSocket->setProxy(QNetworkProxy::NoProxy);
    if (!m_udpSocket->bind(QHostAddress::AnyIPv4, m_portNum,
                           QAbstractSocket::ShareAddress | QAbstractSocket::ReuseAddressHint)) {
        udpOpen = false;
        qCDebug(lcLink) << "Failed to open UDP socket !!!!"
                 << tr("Error binding UDP port: %1").arg(m_udpSocket->errorString());
        return false;
    }
    // A machine without multicast routes cannot join; the unicast link works all the same.
    if (!m_udpSocket->joinMulticastGroup(QHostAddress(QStringLiteral("224.0.0.1"))))
        qCDebug(lcLink) << "MySerialPort: multicast join failed:" << m_udpSocket->errorString();
    m_udpSocket->setSocketOption(QAbstractSocket::SendBufferSizeSocketOption, 64 * 1024);
    m_udpSocket->setSocketOption(QAbstractSocket::KeepAliveOption, 1);
    m_udpSocket->setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, 128 * 1024);
    void (MySerialPort::*entry)() = &MySerialPort::readData;
    connect(m_udpSocket, &QUdpSocket::readyRead, this, entry, Qt::UniqueConnection);
    qCDebug(lcLink) << "Success to open socket!!!!";
    udpOpen = true;
    return true;
}

void MySerialPort::closeUdp()
{
    udpOpen = false;
    QMutexLocker targetLocker(&m_targetMutex);
    if (m_udpSocket) {
        void (MySerialPort::*entry)() = &MySerialPort::readData;
        disconnect(m_udpSocket, &QUdpSocket::readyRead, this, entry);
        m_udpSocket->close();
        m_udpSocket->deleteLater();
        m_udpSocket = nullptr;
    }
    m_udpTargets.clear();
}

QByteArray MySerialPort::drainUdp()
{
    QMutexLocker targetLocker(&m_targetMutex);
    if (!m_udpSocket)
        return QByteArray();
    while (m_udpSocket->hasPendingDatagrams()) {
        const qint64 size = m_udpSocket->pendingDatagramSize();
        QByteArray datagram(int(qMax<qint64>(size, 0)), Qt::Uninitialized);
        const qint64 got = m_udpSocket->readDatagram(datagram.data(), datagram.size(),
                                                     &m_lastSenderAddress, &m_lastSenderPort);
        if (got < 0)
            break;
        datagram.resize(int(got));
        m_udpReceiveBuffer.append(datagram);
        if (m_udpReceiveBuffer.size() > kDrainCap)
            break;

        QHostAddress sender = m_lastSenderAddress;
        // Answers to one of our own addresses go to loopback.
        if (m_localAddresses.contains(sender))
            sender = QHostAddress(QStringLiteral("127.0.0.1"));
        bool known = false;
        for (const UdpTarget &target : qAsConst(m_udpTargets)) {
            if (target.address == sender && target.port == m_lastSenderPort) {
                known = true;
                break;
            }
        }
        if (!known) {
            qCDebug(lcLink) << "Adding target" << sender << m_lastSenderPort;
            m_udpTargets.append(UdpTarget{sender, m_lastSenderPort});
        }
    }
    QByteArray chunk;
    chunk.swap(m_udpReceiveBuffer);
    return chunk;
}

qint64 MySerialPort::writeUdpLocked(const char *data, qint64 len)
{
    // A socket closed by the no-data time-out is bound again while the link counts as open.
    if (!m_udpSocket && serialPortIsOpenFlag)
        openUdpLocked();
    if (!m_udpSocket)
        return 0;
    qint64 result = 0;
    for (const UdpTarget &target : qAsConst(m_udpTargets)) {
        if (m_serialPortParamFlag != 0 && target.port == kDefaultMavlinkPort)
            continue;
        result = m_udpSocket->writeDatagram(data, len, target.address, target.port);
        if (result < 0)
            qCDebug(lcLink) << "Error writing to count:" << result << target.address.toString() << ":"
                     << target.port;
        else
            qCDebug(lcLink) << "Data write Success count:" << result << target.address.toString() << ":"
                     << target.port;
    }
    return result;
}
