#ifndef CONNECTIONPRESENTER_H
#define CONNECTIONPRESENTER_H

#include "link/myserialport.h"

#include <QObject>
#include <QString>
#include <QStringList>

// The connection page's rules: which input opens which transport, the open sequence of each
// transport, the one link state the page shows, and when the page may go on to the fly view (a TCP
// link only once its connection is made; a refused one keeps the operator here with the reason).
class ConnectionPresenter : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool linkOpen READ linkOpen NOTIFY stateChanged)
    Q_PROPERTY(bool connecting READ connecting NOTIFY stateChanged)
    Q_PROPERTY(bool reconnecting READ reconnecting NOTIFY stateChanged)
    Q_PROPERTY(QString stateText READ stateText NOTIFY stateChanged)
    Q_PROPERTY(QString message READ message NOTIFY stateChanged)

public:
    enum Transport {
        Serial = INTERFACE_SERIAL,
        Tcp = INTERFACE_TCP,
        Udp = INTERFACE_UDP,
        Bluetooth = INTERFACE_BLUETOOTH
    };
    Q_ENUM(Transport)

    explicit ConnectionPresenter(QObject *parent = nullptr);

    // A port is listed as its name, followed by " (description)" when it has one.
    Q_INVOKABLE static QString portNameOf(const QString &entry);
    // Index of the entry naming `portName` in `entries`; -1 when none does.
    Q_INVOKABLE static int indexOfPort(const QStringList &entries, const QString &portName);
    Q_INVOKABLE static bool validHost(const QString &host);
    Q_INVOKABLE static bool validPort(const QString &port);
    Q_INVOKABLE static bool inputValid(int transport, const QString &portEntry, const QString &host,
                                       const QString &tcpPort, const QString &udpPort,
                                       const QString &bluetoothDevice);

    // ---- Open sequences; each starts a fresh open (parameter check and reboot handling too) ----
    Q_INVOKABLE void openSerial(const QString &portEntry, int baudRate, int dataBits, int parity, int stopBits,
                                int flowControl, bool resetOnConnect, const QString &parityText,
                                const QString &flowControlText);
    Q_INVOKABLE void openTcp(const QString &host, const QString &port);
    Q_INVOKABLE void openUdp(const QString &port);
    // The Bluetooth link opens the vehicle link itself once its socket has connected.
    Q_INVOKABLE void openBluetooth();
    // The operator's Disconnect: also ends any reconnect attempts.
    Q_INVOKABLE void disconnectLink();
    Q_INVOKABLE void refresh();

    bool linkOpen() const { return m_linkOpen; }
    bool connecting() const { return m_connecting; }
    bool reconnecting() const { return m_reconnecting; }
    QString stateText() const { return m_stateText; }
    QString message() const { return m_message; }

signals:
    void stateChanged();
    // The link is up: the page may show the fly view.
    void connected();
    void failed(const QString &reason);
    // The vehicle's link went away without the operator's Disconnect (a serial radio unplugged).
    void linkDropped();

private:
    void beginOpen();
    void opened();
    void openFailed();
    static QString text(const char *id);

    bool m_linkOpen = false;
    bool m_connecting = false;
    bool m_reconnecting = false;
    bool m_waitingForTransport = false;
    bool m_disconnecting = false;
    QString m_stateText;
    QString m_message;
};

#endif // CONNECTIONPRESENTER_H
