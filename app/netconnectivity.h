#ifndef NETCONNECTIVITY_H
#define NETCONNECTIVITY_H

#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QUrl>

class QTimer;

// Tells whether the station can reach the internet by fetching one web page. Besides the waiting
// probe of checkConnectivity, the indicator probes without waiting on a timer and before every
// cloud request, so a failed first probe does not stand for the whole run.
class NetConnectivity : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool networkAvailable READ getNetworkAvailableFlag NOTIFY networkAvailableChanged)
public:
    static NetConnectivity *getInstance();

    Q_INVOKABLE bool checkConnectivity();
    Q_INVOKABLE bool getNetworkAvailableFlag();

    void setNetworkAvailableFlag(bool available);

    // One probe without waiting; the answer comes as probeFinished. A probe already on its way is
    // not doubled.
    Q_INVOKABLE void probe();
    bool probing() const { return m_probe != nullptr; }
    // Probes every `intervalMs` from now on, and before every cloud request.
    void startPeriodicProbe(int intervalMs = kProbeIntervalMs);
    int probeInterval() const;
    static constexpr int kProbeIntervalMs = 20000;

    // The page fetched by the probe: per-user setting "NetConnectivity/probeUrl" (organisation
    // "zorv"), defaulting to defaultProbeUrl().
    static QUrl probeUrl();
    static QString defaultProbeUrl();
    static constexpr int probeTimeoutMs = 3000;

signals:
    void networkAvailableChanged(bool available);
    void probeFinished(bool available);

private:
    NetConnectivity();
    void finishProbe();

    bool m_networkAvailable = false;
    QPointer<QNetworkReply> m_probe;
    QPointer<QObject> m_probeManager;
    QTimer *m_probeTimer = nullptr;
    QTimer *m_periodic = nullptr;
};

#endif // NETCONNECTIVITY_H
