/*
 * Declares the object that QML pages and the Bluetooth link share to scan and select. Pages call
 * the invokable methods and watch the notify signals, while the discovery agent drives
 * deviceDiscovered and doneScanning. The link reads only the resulting address.
 */
#ifndef BLUETOOTHCONFIGURATION_H
#define BLUETOOTHCONFIGURATION_H

#include <QBluetoothDeviceInfo>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

class BluetoothDiscoveryAgent;

// Discovers nearby Bluetooth devices and remembers the one the operator picks.
class BluetoothConfiguration : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString devName READ getDevName WRITE setDevName NOTIFY devNameChanged)
    Q_PROPERTY(QString address READ getAddress NOTIFY addressChanged)
    Q_PROPERTY(QStringList nameList READ getNameList NOTIFY nameListChanged)
    Q_PROPERTY(bool scanning READ isScanning NOTIFY scanningChanged)

public:
    // One scan result; the address is kept as text, the form in which it is compared and handed
    // on.
    struct DeviceRecord
    {
        QString name;
        QString address;
    };

    static BluetoothConfiguration *getInstance();

    QString getDevName() const { return devName; }
    QString getAddress() const { return address; }
    QStringList getNameList() const { return nameList; }
    // True from the creation of the agent until releaseAgent clears the pointer.
    bool isScanning() const { return m_agent != nullptr; }

    Q_INVOKABLE void startScan();
    Q_INVOKABLE void stopScan();
    Q_INVOKABLE bool isBluetoothAvailable();
    Q_INVOKABLE QString getDeviceNameAt(int m_index);

public slots:
    void setDevName(QString name);
    void setDevName(int currIndex);
    void deviceDiscovered(QBluetoothDeviceInfo info);
    void doneScanning();

signals:
    void devNameChanged();
    void addressChanged();
    void nameListChanged();
    void scanningChanged();
    void newDevice(QBluetoothDeviceInfo info);

private:
    explicit BluetoothConfiguration(QObject *parent = nullptr);
    Q_DISABLE_COPY(BluetoothConfiguration)
    // Cuts the agent loose: none of its later notifications reach this object.
    void releaseAgent();
    // The first device of that name, when there is one.
    void selectDevice(const QString &name);

    // Created as a child of this object; null when no scan runs.
    BluetoothDiscoveryAgent *m_agent = nullptr;
    // Set together with address in selectDevice; both stay empty until the first pick.
    QString devName;
    QString address;
    QStringList nameList;
    // Same order and length as nameList.
    QList<DeviceRecord> m_devices;
};

#endif // BLUETOOTHCONFIGURATION_H
