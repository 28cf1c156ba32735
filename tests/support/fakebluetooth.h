#ifndef FAKEBLUETOOTH_H
#define FAKEBLUETOOTH_H

#include "link/bluetoothbackend.h"

#include <QList>
#include <QPointer>

class BluetoothConfiguration;
class BluetoothLink;

// A discovery agent that finds what the test tells it to.
class FakeDiscoveryAgent : public BluetoothDiscoveryAgent
{
    Q_OBJECT
public:
    explicit FakeDiscoveryAgent(QObject *parent);

    void setInquiryType(QBluetoothDeviceDiscoveryAgent::InquiryType type) override;
    void start() override;
    void stop() override;

    // Test side.
    void discover(const QString &name, const QString &address);
    void discover(const QBluetoothDeviceInfo &info);
    void finish();

    int starts() const { return m_starts; }
    int stops() const { return m_stops; }
    bool running() const { return m_running; }
    QBluetoothDeviceDiscoveryAgent::InquiryType inquiryType() const { return m_inquiryType; }
    // Like Qt Bluetooth without an adapter: the scan ends inside start().
    bool finishOnStart = false;

private:
    int m_starts = 0;
    int m_stops = 0;
    bool m_running = false;
    QBluetoothDeviceDiscoveryAgent::InquiryType m_inquiryType = QBluetoothDeviceDiscoveryAgent::LimitedInquiry;
};

// An RFCOMM socket whose far end is the test: it accepts or refuses the connection, sends bytes
// to the station and reads what the station wrote.
class FakeBluetoothSocket : public BluetoothSocket
{
    Q_OBJECT
public:
    enum class OnConnect { Wait, AcceptAtOnce, RefuseAtOnce };

    explicit FakeBluetoothSocket(QObject *parent);
    ~FakeBluetoothSocket() override;

    void connectToService(const QBluetoothAddress &address, const QBluetoothUuid &uuid,
                          QIODevice::OpenMode mode) override;
    qint64 bytesAvailable() const override;
    QByteArray read(qint64 maxSize) override;
    qint64 write(const char *data, qint64 len) override;
    void abort() override;
    QString errorString() const override { return m_errorString; }

    // Test side (the device).
    void accept();
    void refuse(QBluetoothSocket::SocketError error, const QString &text);
    // Queues bytes for the station; readyRead unless `notify` is false.
    void peerSend(const QByteArray &bytes, bool notify = true);
    void hangUp();
    QByteArray takeWritten();

    // What the station asked for.
    int connectCalls() const { return m_connectCalls; }
    QBluetoothAddress address() const { return m_address; }
    QBluetoothUuid uuid() const { return m_uuid; }
    QIODevice::OpenMode openMode() const { return m_mode; }
    bool aborted() const { return m_aborted; }
    bool isPeerConnected() const { return m_peerConnected; }

    OnConnect onConnect = OnConnect::Wait;
    // Every write returns failedWriteResult while set.
    bool writeFails = false;
    qint64 failedWriteResult = -1;
    // Caps what bytesAvailable() reports, as a socket that got the bytes in several reads; 0: no cap.
    qint64 availableCap = 0;

    // Sockets destroyed while one of their own signals was being delivered (must stay 0).
    static int deletedWhileSignalling;

private:
    // Emits through `emitter` and tracks whether this socket is destroyed meanwhile.
    template <typename F>
    void signalling(F emitter);

    int m_signalling = 0;
    int m_connectCalls = 0;
    QBluetoothAddress m_address;
    QBluetoothUuid m_uuid;
    QIODevice::OpenMode m_mode = QIODevice::NotOpen;
    bool m_aborted = false;
    bool m_peerConnected = false;
    QString m_errorString = QStringLiteral("Unknown error");
    QByteArray m_inbound;
    QByteArray m_written;
};

// Installs itself as the Bluetooth backend while it lives.
class FakeBluetoothBackend : public BluetoothBackend
{
public:
    FakeBluetoothBackend();
    ~FakeBluetoothBackend() override;

    BluetoothDiscoveryAgent *createDiscoveryAgent(QObject *parent) override;
    BluetoothSocket *createRfcommSocket(QObject *parent) override;
    bool isAdapterAvailable() override { return adapterAvailable; }

    // A scan that finds just this device, then its selection.
    void selectDevice(BluetoothConfiguration *config, const QString &name, const QString &address);
    // Starts the link's connection and lets the device accept it; the new socket.
    FakeBluetoothSocket *connectAndAccept(BluetoothLink *link);

    // The newest object made, or null once it is gone.
    FakeDiscoveryAgent *lastAgent() const { return m_agents.isEmpty() ? nullptr : m_agents.last().data(); }
    FakeBluetoothSocket *lastSocket() const { return m_sockets.isEmpty() ? nullptr : m_sockets.last().data(); }
    int agentsCreated() const { return m_agents.size(); }
    int socketsCreated() const { return m_sockets.size(); }

    bool adapterAvailable = true;
    // Given to each new object.
    bool agentFinishesOnStart = false;
    FakeBluetoothSocket::OnConnect socketOnConnect = FakeBluetoothSocket::OnConnect::Wait;

private:
    QList<QPointer<FakeDiscoveryAgent>> m_agents;
    QList<QPointer<FakeBluetoothSocket>> m_sockets;
};

#endif // FAKEBLUETOOTH_H
