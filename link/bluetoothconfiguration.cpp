/*
 * Runs Bluetooth scans and holds the device the operator picked. startScan takes an agent from
 * BluetoothBackend; each device it reports passes through deviceDiscovered into two lists that
 * grow together, nameList for display and m_devices with the addresses. A pick by name or index
 * ends in selectDevice, which publishes the name and address that the link reads when it connects.
 * A non-null m_agent is what "scanning" means, so scanningChanged follows the agent's creation and
 * release.
 */
#include "link/bluetoothconfiguration.h"
#include "link/linklogging.h"

#include "link/bluetoothbackend.h"

#include <QDebug>

// Built on first use and never deleted, so pointers to it stay valid until the process ends.
BluetoothConfiguration *BluetoothConfiguration::getInstance()
{
    static BluetoothConfiguration *instance = new BluetoothConfiguration();
    return instance;
}

BluetoothConfiguration::BluetoothConfiguration(QObject *parent) : QObject(parent)
{
    // Lets the type travel by value through queued signal connections, which need it registered by
    // name.
    qRegisterMetaType<QBluetoothDeviceInfo>("QBluetoothDeviceInfo");
}

void BluetoothConfiguration::startScan()
{
    qCDebug(lcLink) << "Start scanning";
    // A running agent is reused.
    if (m_agent)
        m_agent->stop();
    // Read only after stop(): if stop() reports the end at once, doneScanning has already released
    // the agent and a new one is needed.
    BluetoothDiscoveryAgent *agent = m_agent;
    if (!agent) {
        agent = BluetoothBackend::instance()->createDiscoveryAgent(this);
        connect(agent, &BluetoothDiscoveryAgent::deviceDiscovered, this, &BluetoothConfiguration::deviceDiscovered);
        connect(agent, &BluetoothDiscoveryAgent::finished, this, &BluetoothConfiguration::doneScanning);
        m_agent = agent;
        emit scanningChanged();
    }
    qCDebug(lcLink) << "Clear list";
    // Both lists are cleared together because they run in parallel. The picked devName and address
    // survive a new scan.
    nameList.clear();
    m_devices.clear();
    emit nameListChanged();
    agent->setInquiryType(QBluetoothDeviceDiscoveryAgent::GeneralUnlimitedInquiry);
    // May report the end of the scan before it returns; the agent is not touched afterwards.
    agent->start();
}

void BluetoothConfiguration::stopScan()
{
    if (!m_agent)
        return;
    qCDebug(lcLink) << "Stop scanning";
    BluetoothDiscoveryAgent *agent = m_agent;
    // Released before stop(), so an end reported from inside stop() does not reach doneScanning
    // and scanningChanged goes out once. The deletion is deferred, which keeps the local pointer
    // usable.
    releaseAgent();
    agent->stop();
    emit scanningChanged();
}

void BluetoothConfiguration::doneScanning()
{
    if (!m_agent)
        return;
    releaseAgent();
    emit scanningChanged();
}

// Needs a non-null m_agent; the callers check it.
void BluetoothConfiguration::releaseAgent()
{
    disconnect(m_agent, nullptr, this, nullptr);
    // Never deleted inside its own notification.
    m_agent->deleteLater();
    m_agent = nullptr;
}

bool BluetoothConfiguration::isBluetoothAvailable()
{
    return BluetoothBackend::instance()->isAdapterAvailable();
}

QString BluetoothConfiguration::getDeviceNameAt(int m_index)
{
    if (m_index < 0 || m_index >= nameList.size()) {
        qCDebug(lcLink) << "BluetoothConfiguration: no device at index" << m_index;
        return QString();
    }
    return nameList.at(m_index);
}

void BluetoothConfiguration::deviceDiscovered(QBluetoothDeviceInfo info)
{
    const QString name = info.name();
    if (name.isEmpty() || !info.isValid())
        return;
    const QString addressText = info.address().toString();
    // A device counts as known only when name and address both match, so two units with the same
    // name and different addresses are both listed.
    for (const DeviceRecord &record : qAsConst(m_devices)) {
        if (record.name == name && record.address == addressText)
            return;
    }
    m_devices.append({name, addressText});
    nameList.append(name);
    emit nameListChanged();
}

void BluetoothConfiguration::setDevName(QString name)
{
    qCDebug(lcLink) << "Bluetooth Device name : " << name;
    selectDevice(name);
}

// An unknown name leaves the previous selection in place and signals nothing. Both fields are set
// before the first signal, so a receiver reads a matching pair.
void BluetoothConfiguration::selectDevice(const QString &name)
{
    for (const DeviceRecord &record : qAsConst(m_devices)) {
        if (record.name == name) {
            devName = record.name;
            address = record.address;
            emit devNameChanged();
            emit addressChanged();
            return;
        }
    }
}

// An index outside nameList leaves the selection unchanged.
void BluetoothConfiguration::setDevName(int currIndex)
{
    qCDebug(lcLink) << "Bluetooth Device currIndex : " << currIndex;
    if (currIndex < 0 || currIndex >= nameList.size()) {
        qCDebug(lcLink) << "BluetoothConfiguration: no device at index" << currIndex;
        return;
    }
    selectDevice(nameList.at(currIndex));
}
