#include "app/netconnectivity.h"

#include "base/cloudrequest.h"

#include <QCoreApplication>
#include <QDebug>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSettings>
#include <QTimer>

namespace {
NetConnectivity *s_instance = nullptr;
}

NetConnectivity *NetConnectivity::getInstance()
{
    if (!s_instance) {
        // Published before the first probe: the probe runs a nested event loop, and a handler
        // that asks for the instance meanwhile must get this one, not build a second.
        s_instance = new NetConnectivity();
        s_instance->checkConnectivity();
    }
    return s_instance;
}

NetConnectivity::NetConnectivity()
    : QObject(nullptr)
{
    // A probe still on its way when the application object goes takes its manager with it, not
    // at process exit.
    qAddPostRoutine([] {
        if (s_instance && s_instance->m_probeManager)
            delete s_instance->m_probeManager.data();
    });
}

QString NetConnectivity::defaultProbeUrl()
{
    return QStringLiteral("http://www.google.com/");
}

QUrl NetConnectivity::probeUrl()
{
    QSettings settings(QStringLiteral("zorv"), QCoreApplication::applicationName());
    return QUrl(settings.value(QStringLiteral("NetConnectivity/probeUrl"), defaultProbeUrl()).toString());
}

bool NetConnectivity::checkConnectivity()
{
    QNetworkAccessManager manager;
    QNetworkReply *reply = manager.get(QNetworkRequest(probeUrl()));

    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    // A coarse timer may fire up to 5 % early; the probe gives a silent server its full time.
    timer.setTimerType(Qt::PreciseTimer);
    timer.setInterval(probeTimeoutMs);
    connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit, Qt::UniqueConnection);
    connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit, Qt::UniqueConnection);
    timer.start();
    if (!reply->isFinished())
        loop.exec();

    // Any answer body counts, whatever its status: an error page still proves a route out.
    const bool reachable = reply->bytesAvailable() > 0;
    if (!reply->isFinished())
        reply->abort();
    delete reply;

    setNetworkAvailableFlag(reachable);
    qDebug() << "NetConnectivity: network available" << reachable;
    return reachable;
}

bool NetConnectivity::getNetworkAvailableFlag()
{
    return m_networkAvailable;
}

void NetConnectivity::setNetworkAvailableFlag(bool available)
{
    if (m_networkAvailable == available)
        return;
    m_networkAvailable = available;
    emit networkAvailableChanged(available);
}

void NetConnectivity::probe()
{
    if (m_probe)
        return;
    // A manager of its own per probe, as the waiting probe: no connection is kept from a route
    // that has gone since.
    auto *manager = new QNetworkAccessManager(this);
    m_probeManager = manager;
    m_probe = manager->get(QNetworkRequest(probeUrl()));
    connect(m_probe, &QNetworkReply::finished, this, &NetConnectivity::finishProbe);
    connect(m_probe, &QObject::destroyed, manager, &QObject::deleteLater);
    if (!m_probeTimer) {
        m_probeTimer = new QTimer(this);
        m_probeTimer->setSingleShot(true);
        m_probeTimer->setTimerType(Qt::PreciseTimer);
        m_probeTimer->setInterval(probeTimeoutMs);
        connect(m_probeTimer, &QTimer::timeout, this, &NetConnectivity::finishProbe);
    }
    m_probeTimer->start();
}

void NetConnectivity::finishProbe()
{
    QNetworkReply *reply = m_probe;
    if (!reply)
        return;
    m_probe = nullptr;
    m_probeTimer->stop();
    disconnect(reply, &QNetworkReply::finished, this, &NetConnectivity::finishProbe);
    // Any answer body counts, as for the waiting probe.
    const bool reachable = reply->bytesAvailable() > 0;
    if (!reply->isFinished())
        reply->abort();
    reply->deleteLater();
    qDebug() << "NetConnectivity: probe, network available" << reachable;
    setNetworkAvailableFlag(reachable);
    emit probeFinished(reachable);
}

void NetConnectivity::startPeriodicProbe(int intervalMs)
{
    if (!m_periodic) {
        m_periodic = new QTimer(this);
        connect(m_periodic, &QTimer::timeout, this, &NetConnectivity::probe);
        CloudRequest::setRequestObserver([this] { probe(); });
    }
    m_periodic->start(intervalMs);
}

int NetConnectivity::probeInterval() const
{
    return m_periodic && m_periodic->isActive() ? m_periodic->interval() : 0;
}
