// Qt Quick Test runner of the cloud pages: the program's own QML registrations, the station's
// cloud configuration pointed at a local fake ("cloud" in QML: queued replies by method and path,
// the requests it received), "files" for the working directory the pages read and write and
// "stationFlags" for the build-time flags a special build sets.

#include "app/mainwindowglobalcontext.h"
#include "app/qmlregistry.h"
#include "app/compositionroot.h"
#include "app/loginvalidation.h"
#include "cloud/restapihelper.h"
#include "cloud/talvoraaccounthandler.h"
#include "cloud/serverconfiguration.h"
#include "cloudfake.h"
#include "qmlfixtures.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QQmlContext>
#include <QQmlEngine>
#include <QSettings>
#include <QtQuickTest>

class CloudProbe : public QObject
{
    Q_OBJECT
public:
    explicit CloudProbe(CloudFake *fake)
        : m_fake(fake)
    {
    }

    // Replies to `method` `path` are queued in call order; the last one repeats.
    Q_INVOKABLE void reply(const QString &method, const QString &path, int status, const QString &body)
    {
        m_fake->route(method.toUtf8(), path, HttpReply::json(status, body.toUtf8()));
    }
    // Requests to `path` are answered by dropping the connection (no HTTP status).
    Q_INVOKABLE void drop(const QString &method, const QString &path)
    {
        m_fake->route(method.toUtf8(), path, HttpReply::close(HttpReply::CloseAfterHeaders, 0));
    }
    Q_INVOKABLE void reset()
    {
        m_fake->clearRoutes();
        m_fake->clearRequests();
        // The connectivity probe always finds the network.
        m_fake->route("GET", QStringLiteral("/probe"), HttpReply::text(200, "up"));
    }
    // The requests whose path starts with `prefix`, oldest first: {method, path, query, body, authorization}.
    Q_INVOKABLE QVariantList requests(const QString &prefix) const
    {
        QVariantList list;
        for (const HttpRequest &r : m_fake->requestsTo(prefix)) {
            list.append(QVariantMap{{QStringLiteral("method"), QString::fromUtf8(r.method)},
                                    {QStringLiteral("path"), r.decodedPath()},
                                    {QStringLiteral("query"), QString::fromUtf8(r.query)},
                                    {QStringLiteral("body"), QString::fromUtf8(r.body)},
                                    {QStringLiteral("authorization"), QString::fromUtf8(r.header("Authorization"))}});
        }
        return list;
    }

private:
    CloudFake *m_fake;
};

class Setup : public QObject
{
    Q_OBJECT
public slots:
    void applicationAvailable()
    {
        QCoreApplication::setOrganizationName(QStringLiteral("zorv"));
        if (!m_cloud.listen())
            qFatal("tst_cloudpages: the cloud fake does not listen");
        CloudFake::pointStationAt(m_cloud.port());
        QSettings s(QStringLiteral("zorv"), QCoreApplication::applicationName());
        s.setValue(QStringLiteral("NetConnectivity/probeUrl"), m_cloud.url(QStringLiteral("/probe")).toString());
        s.sync();
        m_probe.reset();
        QmlRegistry::registerTypes();
        CompositionRoot::joinTeams();
        // As the start-up does, without a main window to load.
        TalvoraAccountHandler::setEmailCheck([](const QString &mail) { return LoginValidation::getInstance()->isValid(mail); });
        RestApiHelper::setShellHooks([] { return MainWindowGlobalContext::getInstance()->getNPNTFlagStatus(); },
                                     [](const QUrl &) {});
    }

    void qmlEngineAvailable(QQmlEngine *engine)
    {
        QmlRegistry::publishContextProperties(engine->rootContext());
        engine->rootContext()->setContextProperty(QStringLiteral("cloud"), &m_probe);
        engine->rootContext()->setContextProperty(QStringLiteral("files"), &m_files);
        engine->rootContext()->setContextProperty(QStringLiteral("stationFlags"), &m_flags);
    }

private:
    CloudFake m_cloud;
    CloudProbe m_probe{&m_cloud};
    WorkFiles m_files;
    StationFlags m_flags;
};

QUICK_TEST_MAIN_WITH_SETUP(cloudpages, Setup)

#include "tst_cloudpages.moc"
