/*
 * Relays two TCP streams frame by frame, losing or delaying frames on the way. onNewConnection()
 * pairs the station's socket with a fresh one to the vehicle, and each side's bytes enter
 * onBytes(), which cuts out whole frames and draws for loss. Survivors go to forward(), which
 * writes them at once or, with pacing on, queues them for the pump() timer to release. Each
 * direction has its own Way, so its partial bytes, queue, random draws and counters are
 * independent of the other's.
 */
#include "lossyproxy.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace {

// Length of the frame at the start of `bytes`: 0 when more bytes are needed, -1 when the first
// byte starts no frame.
int frameLength(const QByteArray &bytes)
{
    // Only the start byte, the length and the signed flag are read, not the checksum, so a frame
    // with a wrong checksum is relayed like any other. With a 9-byte payload, a version 1 frame is
    // 8 + 9 = 17 bytes, a version 2 frame 12 + 9 = 21, and a signed one 34.
    if (bytes.isEmpty())
        return 0;
    const uint8_t magic = uint8_t(bytes.at(0));
    if (magic == 0xFD) {
        if (bytes.size() < 3)
            return 0;
        const int signature = (uint8_t(bytes.at(2)) & 0x01) ? 13 : 0;
        return 12 + uint8_t(bytes.at(1)) + signature;
    }
    if (magic == 0xFE) {
        if (bytes.size() < 2)
            return 0;
        return 8 + uint8_t(bytes.at(1));
    }
    return -1;
}

} // namespace

LossyProxy::LossyProxy(quint32 seed, QObject *parent) : QObject(parent)
{
    // Separate generators keep the amount of traffic one way from shifting the loss draws of the
    // other.
    m_dir[ToVehicle].random.seed(seed);
    m_dir[ToStation].random.seed(seed ^ 0x9E3779B9u);
    m_pump = new QTimer(this);
    m_pump->setInterval(1);
    connect(m_pump, &QTimer::timeout, this, &LossyProxy::pump);
    m_clock.start();
}

LossyProxy::~LossyProxy()
{
    dropConnection();
}

bool LossyProxy::listen(quint16 vehiclePort)
{
    m_vehiclePort = vehiclePort;
    if (!m_server) {
        m_server = new QTcpServer(this);
        connect(m_server, &QTcpServer::newConnection, this, &LossyProxy::onNewConnection);
    }
    // A repeated call keeps the listening port and changes only the vehicle port used for later
    // connections.
    return m_server->isListening() || m_server->listen(QHostAddress::LocalHost, 0);
}

quint16 LossyProxy::port() const
{
    return m_server && m_server->isListening() ? m_server->serverPort() : 0;
}

void LossyProxy::setLoss(double fraction)
{
    setLoss(ToVehicle, fraction);
    setLoss(ToStation, fraction);
}

void LossyProxy::setRadio(int baud, int bufferBytes)
{
    m_baud = baud;
    m_bufferBytes = bufferBytes;
    // Starts the time count afresh, so the span before this call does not turn into credit at the
    // first pump.
    m_lastPump = m_clock.elapsed();
    if (baud > 0)
        m_pump->start();
    else
        m_pump->stop();
}

void LossyProxy::resetCounters()
{
    // Loss settings, queues and generators stay as they are, so the random sequence carries on
    // from where it was.
    for (Way &w : m_dir) {
        w.passed = 0;
        w.lost = 0;
        w.overflowed = 0;
    }
}

void LossyProxy::dropConnection()
{
    if (m_station) {
        // Disconnected before abort(), whose disconnected signal would otherwise run the handler
        // that closes the other side.
        m_station->disconnect(this);
        m_station->abort();
        m_station->deleteLater();
    }
    if (m_vehicle) {
        m_vehicle->disconnect(this);
        m_vehicle->abort();
        m_vehicle->deleteLater();
    }
    // Half a frame or queued frames from the old pair must not leak into the next connection.
    // queuedBytes has to be cleared along with the queue whose size it tracks.
    for (Way &w : m_dir) {
        w.pending.clear();
        w.queue.clear();
        w.queuedBytes = 0;
        w.credit = 0;
    }
}

void LossyProxy::onNewConnection()
{
    while (QTcpSocket *incoming = m_server->nextPendingConnection()) {
        // One station at a time: a new connection replaces the old pair.
        dropConnection();
        m_station = incoming;
        // A radio passes each frame on as it comes; Nagle's coalescing would add delays of its own.
        m_station->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        m_vehicle = new QTcpSocket(this);
        // The option acts on an open socket, so it is set once the connection is up.
        connect(m_vehicle, &QTcpSocket::connected, this, [this] {
            if (m_vehicle)
                m_vehicle->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        });
        connect(m_station, &QTcpSocket::readyRead, this, [this] {
            if (m_station)
                onBytes(ToVehicle, m_station->readAll());
        });
        connect(m_vehicle, &QTcpSocket::readyRead, this, [this] {
            if (m_vehicle)
                onBytes(ToStation, m_vehicle->readAll());
        });
        // Either side closing closes the other, as a radio link that went away.
        connect(m_station, &QTcpSocket::disconnected, this, [this] {
            if (m_vehicle)
                m_vehicle->disconnectFromHost();
        });
        connect(m_vehicle, &QTcpSocket::disconnected, this, [this] {
            if (m_station)
                m_station->disconnectFromHost();
        });
        m_vehicle->connectToHost(QHostAddress::LocalHost, m_vehiclePort);
    }
}

void LossyProxy::onBytes(Direction direction, const QByteArray &bytes)
{
    Way &w = m_dir[direction];
    w.pending += bytes;
    for (;;) {
        const int n = frameLength(w.pending);
        // Such a byte goes straight to write(): it is not drawn for loss, paced or counted.
        if (n < 0) {
            // Not a frame start: the byte passes on as it is (noise stays noise).
            write(direction, w.pending.left(1));
            w.pending.remove(0, 1);
            continue;
        }
        // An incomplete frame stays in pending until more bytes come; this is also how the loop
        // ends once pending is empty.
        if (n == 0 || w.pending.size() < n)
            return;
        const QByteArray frame = w.pending.left(n);
        w.pending.remove(0, n);
        // generateDouble() is below 1, so a loss of 1 drops every frame. At a loss of 0 no number
        // is drawn.
        if (w.loss > 0 && w.random.generateDouble() < w.loss) {
            ++w.lost;
            continue;
        }
        forward(direction, frame);
    }
}

void LossyProxy::forward(Direction direction, const QByteArray &frame)
{
    Way &w = m_dir[direction];
    if (m_baud <= 0) {
        ++w.passed;
        write(direction, frame);
        return;
    }
    // A frame is queued whole or not at all. With 2048 bytes of buffer, 97 frames of 21 bytes fit
    // (2037), and the next would make 2058 and is dropped.
    if (w.queuedBytes + frame.size() > m_bufferBytes) {
        ++w.overflowed;
        return;
    }
    w.queue.append(frame);
    w.queuedBytes += frame.size();
}

void LossyProxy::pump()
{
    const qint64 now = m_clock.elapsed();
    // Ten bits a byte: 57600 baud gives 5.76 bytes per millisecond. Credit comes from the measured
    // time, so a late timer tick does not slow the radio.
    const double bytesPerMs = double(m_baud) / 10.0 / 1000.0;
    const double gained = double(now - m_lastPump) * bytesPerMs;
    m_lastPump = now;
    for (int d = 0; d < 2; ++d) {
        Way &w = m_dir[d];
        // An idle radio does not save up airtime.
        w.credit = w.queue.isEmpty() ? 0 : w.credit + gained;
        // A frame leaves only when its full length has been earned. At 5.76 bytes a tick, a
        // 21-byte frame goes on the fourth tick (23.04), and the 2.04 left over counts toward a
        // frame queued behind it.
        while (!w.queue.isEmpty() && w.credit >= w.queue.first().size()) {
            const QByteArray frame = w.queue.takeFirst();
            w.queuedBytes -= frame.size();
            w.credit -= frame.size();
            ++w.passed;
            write(Direction(d), frame);
        }
    }
}

void LossyProxy::write(Direction direction, const QByteArray &bytes)
{
    QTcpSocket *to = direction == ToVehicle ? m_vehicle.data() : m_station.data();
    if (to)
        to->write(bytes);
}
