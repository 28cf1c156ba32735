/*
 * Builds the base URL of each firmware server from settings read at every call. The helper checks
 * scheme, host and port separately, so one unusable value does not discard the others; the public
 * methods supply the setting names and defaults.
 */
#include "firmware/firmwareservers.h"

#include <QCoreApplication>
#include <QDebug>
#include <QSettings>
#include <QUrl>

namespace {

QString base(const char *name, const QString &defaultScheme, const QString &defaultHost)
{
    QSettings s(QStringLiteral("zorv"), QCoreApplication::applicationName());
    s.beginGroup(QStringLiteral("FirmwareServers"));
    const QString prefix = QString::fromLatin1(name);
    QString scheme = s.value(prefix + QStringLiteral("Scheme"), defaultScheme).toString().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) {
        qDebug() << "FirmwareServers: ignoring the scheme setting of" << prefix;
        scheme = defaultScheme;
    }
    QString host = s.value(prefix + QStringLiteral("Host"), defaultHost).toString().trimmed();
    QUrl url;
    url.setScheme(scheme);
    // Strict parsing refuses a host with characters such as a space or "/", which leaves the host
    // empty and leads to the default below.
    url.setHost(host, QUrl::StrictMode);
    if (host.isEmpty() || !url.isValid() || url.host().isEmpty()) {
        qDebug() << "FirmwareServers: ignoring the host setting of" << prefix;
        url.setHost(defaultHost);
    }
    bool ok = false;
    // An unset port reads as 0 and is left out of the URL, as are text that is no number and
    // values such as 70000.
    const uint port = s.value(prefix + QStringLiteral("Port"), 0).toUInt(&ok);
    if (ok && port > 0 && port <= 65535)
        url.setPort(int(port));
    // No path was set, so the result has no trailing "/" and callers add their own.
    return url.toString(QUrl::FullyEncoded);
}

} // namespace

QString FirmwareServers::ardupilotBase()
{
    return base("ardupilot", QStringLiteral("https"), QStringLiteral("firmware.ardupilot.org"));
}

QString FirmwareServers::px4Base()
{
    return base("px4", QStringLiteral("http"), QStringLiteral("px4-travis.s3.amazonaws.com"));
}

QString FirmwareServers::vendorBase()
{
    return base("vendor", QStringLiteral("http"), QStringLiteral("firmware.board98-vendor.example"));
}

// A "/" in the setting comes out as "%2F", so the name cannot add another path level.
QString FirmwareServers::vendorTarget()
{
    QSettings s(QStringLiteral("zorv"), QCoreApplication::applicationName());
    const QString target = s.value(QStringLiteral("FirmwareServers/vendorTarget"), QStringLiteral("fmu_default"))
                               .toString();
    // The name becomes a path segment of the URL.
    return QString::fromLatin1(QUrl::toPercentEncoding(target));
}
