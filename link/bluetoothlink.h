#ifndef BLUETOOTHLINK_H
#define BLUETOOTHLINK_H

#include "link/bluetoothconfiguration.h"

#include <QBluetoothSocket>
#include <QByteArray>
#include <QObject>
#include <QString>

class BluetoothSocket;

// The vehicle link over a classic Bluetooth RFCOMM connection to the serial-port service of the
// device selected in BluetoothConfiguration. The link singleton relays its bytes to the receive
// dispatcher and opens itself when the socket connects.
class BluetoothLink : public QObject
{
    Q_OBJECT
    Q_PROPERTY(BluetoothConfiguration *m_config READ getConfig NOTIFY configChanged)

public:
    static BluetoothLink *getInstance();

    // The RFCOMM socket is connected.
    bool isConnected() const { return m_connected; }

public slots:
    bool _connect();
    bool _hardwareConnect();
    void _restartConnection();
    void _disconnect();
    void _writeBytes(QByteArray bytes);
    void _writeBytes(const char *data, qlonglong len);
    void readBytes();
    void deviceConnected();
    void deviceDisconnected();
    void deviceError(QBluetoothSocket::SocketError error);
    BluetoothConfiguration *getConfig();

signals:
    void bytesReceived(QByteArray data);
    void connected();
    void disconnected();
    void communicationError(QString title, QString error);
    void configChanged();

private:
    explicit BluetoothLink(QObject *parent = nullptr);
    Q_DISABLE_COPY(BluetoothLink)
    // Cuts the socket loose and schedules its deletion: it may be inside one of its own signals.
    void releaseSocket();

    bool m_connected = false;
    BluetoothConfiguration *m_config = nullptr;
    BluetoothSocket *m_socket = nullptr;
};

#endif // BLUETOOTHLINK_H
