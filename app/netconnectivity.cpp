#include "app/netconnectivity.h"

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
    m_networkAvailable = available;
}
