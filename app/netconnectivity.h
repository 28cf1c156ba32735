#ifndef NETCONNECTIVITY_H
#define NETCONNECTIVITY_H

#include <QObject>
#include <QUrl>

// Tells whether the station can reach the internet by fetching one web page.
class NetConnectivity : public QObject
{
    Q_OBJECT
public:
    static NetConnectivity *getInstance();

    Q_INVOKABLE bool checkConnectivity();
    Q_INVOKABLE bool getNetworkAvailableFlag();

    void setNetworkAvailableFlag(bool available);

    // The page fetched by the probe: per-user setting "NetConnectivity/probeUrl" (organisation
    // "zorv"), defaulting to defaultProbeUrl().
    static QUrl probeUrl();
    static QString defaultProbeUrl();
    static constexpr int probeTimeoutMs = 3000;

private:
    NetConnectivity();

    bool m_networkAvailable = false;
};

#endif // NETCONNECTIVITY_H
