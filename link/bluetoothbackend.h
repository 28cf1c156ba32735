#ifndef BLUETOOTHBACKEND_H
#define BLUETOOTHBACKEND_H

#include <QBluetoothAddress>
#include <QBluetoothDeviceDiscoveryAgent>
#include <QBluetoothDeviceInfo>
#include <QBluetoothSocket>
#include <QBluetoothUuid>
#include <QByteArray>
#include <QIODevice>
#include <QObject>
#include <QString>

// Device discovery as the Bluetooth link pages need it.
class BluetoothDiscoveryAgent : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    ~BluetoothDiscoveryAgent() override = default;

    virtual void setInquiryType(QBluetoothDeviceDiscoveryAgent::InquiryType type) = 0;
    virtual void start() = 0;
    virtual void stop() = 0;

signals:
    void deviceDiscovered(const QBluetoothDeviceInfo &info);
    // The scan is over (also when it could not run at all).
    void finished();
};

// One RFCOMM client socket.
class BluetoothSocket : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    ~BluetoothSocket() override = default;

    virtual void connectToService(const QBluetoothAddress &address, const QBluetoothUuid &uuid,
                                  QIODevice::OpenMode mode) = 0;
    virtual qint64 bytesAvailable() const = 0;
    virtual QByteArray read(qint64 maxSize) = 0;
    virtual qint64 write(const char *data, qint64 len) = 0;
    // Drops the connection at once.
    virtual void abort() = 0;
    virtual QString errorString() const = 0;

signals:
    void connected();
    void disconnected();
    void readyRead();
    void errorOccurred(QBluetoothSocket::SocketError error);
};

// Creates the discovery agents and sockets: Qt Bluetooth in the program, fakes in tests (there is
// no adapter on a build machine).
class BluetoothBackend
{
public:
    virtual ~BluetoothBackend();
    virtual BluetoothDiscoveryAgent *createDiscoveryAgent(QObject *parent) = 0;
    virtual BluetoothSocket *createRfcommSocket(QObject *parent) = 0;
    // The computer has a usable adapter.
    virtual bool isAdapterAvailable() = 0;

    // The backend in use: the one set last, else Qt Bluetooth.
    static BluetoothBackend *instance();
    // Not owned; null goes back to Qt Bluetooth.
    static void setInstance(BluetoothBackend *backend);
};

class QtBluetoothDiscoveryAgent : public BluetoothDiscoveryAgent
{
    Q_OBJECT
public:
    explicit QtBluetoothDiscoveryAgent(QObject *parent);

    void setInquiryType(QBluetoothDeviceDiscoveryAgent::InquiryType type) override;
    void start() override;
    void stop() override;

private:
    QBluetoothDeviceDiscoveryAgent *m_agent;
};

class QtBluetoothSocket : public BluetoothSocket
{
    Q_OBJECT
public:
    explicit QtBluetoothSocket(QObject *parent);

    void connectToService(const QBluetoothAddress &address, const QBluetoothUuid &uuid,
                          QIODevice::OpenMode mode) override;
    qint64 bytesAvailable() const override;
    QByteArray read(qint64 maxSize) override;
    qint64 write(const char *data, qint64 len) override;
    void abort() override;
    QString errorString() const override;

private:
    QBluetoothSocket *m_socket;
};

class QtBluetoothBackend : public BluetoothBackend
{
public:
    BluetoothDiscoveryAgent *createDiscoveryAgent(QObject *parent) override;
    BluetoothSocket *createRfcommSocket(QObject *parent) override;
    bool isAdapterAvailable() override;
};

#endif // BLUETOOTHBACKEND_H
