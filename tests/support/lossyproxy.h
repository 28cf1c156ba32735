#pragma once

// A lossy MAVLink relay on 127.0.0.1 between the station and a fake vehicle over TCP. The station
// connects to the proxy's port; for each such connection the proxy connects to the vehicle's TCP
// server. Both byte streams are cut into MAVLink frames (1 and 2, signed or not) and each frame is
// lost with the direction's probability, drawn from a seeded generator so a run repeats exactly.
//
// Optionally each direction is paced like a serial radio: frames leave at baud / 10 bytes per
// second from a buffer of limited size, and a frame that does not fit in the buffer is lost, as on
// a radio without flow control.

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QRandomGenerator>

class QTcpServer;
class QTcpSocket;
class QTimer;

class LossyProxy : public QObject
{
    Q_OBJECT
public:
    enum Direction { ToVehicle = 0, ToStation = 1 };

    explicit LossyProxy(quint32 seed, QObject *parent = nullptr);
    ~LossyProxy() override;

    // Listens on 127.0.0.1 (ephemeral port) and relays to the vehicle's TCP port on 127.0.0.1.
    bool listen(quint16 vehiclePort);
    quint16 port() const;

    // Share of frames lost, 0..1, per direction or both.
    void setLoss(Direction direction, double fraction) { m_dir[direction].loss = fraction; }
    void setLoss(double fraction);
    // Paces both directions like a radio of this baud rate (10 bits a byte) with a buffer of
    // bufferBytes per direction; 0 turns the pacing off.
    void setRadio(int baud, int bufferBytes = 2048);

    int framesPassed(Direction direction) const { return m_dir[direction].passed; }
    int framesLost(Direction direction) const { return m_dir[direction].lost; }
    int framesOverflowed(Direction direction) const { return m_dir[direction].overflowed; }
    void resetCounters();

private:
    struct Way
    {
        double loss = 0;
        QRandomGenerator random;
        QByteArray pending;        // bytes not yet cut into a frame
        QList<QByteArray> queue;   // frames waiting for the radio
        int queuedBytes = 0;
        double credit = 0;
        int passed = 0;
        int lost = 0;
        int overflowed = 0;
    };

    void onNewConnection();
    void onBytes(Direction direction, const QByteArray &bytes);
    void forward(Direction direction, const QByteArray &frame);
    void write(Direction direction, const QByteArray &bytes);
    void pump();
    void dropConnection();

    quint16 m_vehiclePort = 0;
    QTcpServer *m_server = nullptr;
    QPointer<QTcpSocket> m_station;
    QPointer<QTcpSocket> m_vehicle;
    Way m_dir[2];
    int m_baud = 0;
    int m_bufferBytes = 2048;
    QTimer *m_pump = nullptr;
    QElapsedTimer m_clock;
    qint64 m_lastPump = 0;
};
