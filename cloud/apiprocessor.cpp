#include "cloud/apiprocessor.h"

#include <QDebug>

#include "cloud/serverconfiguration.h"

#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <cmath>
#include <limits>

APIProcessor::APIProcessor() : m_serverConfig(ServerConfiguration::getInstance()) {}

APIProcessor::~APIProcessor() = default;

int APIProcessor::httpStatus(QNetworkReply *reply)
{
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    return status.isValid() ? status.toInt() : 0;
}

int APIProcessor::completedHttpStatus(QNetworkReply *reply)
{
    // Network and proxy failures sit below the content errors; those, and the HTTP errors,
    // still come with a whole answer.
    const QNetworkReply::NetworkError error = reply->error();
    if (error != QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied)
        return 0;
    return httpStatus(reply);
}

bool APIProcessor::isGoodReply(QNetworkReply *reply)
{
    const int status = completedHttpStatus(reply);
    return (status == 200 || status == 201) && reply->error() == QNetworkReply::NoError;
}

QJsonObject APIProcessor::replyObject(const QByteArray &body)
{
    return QJsonDocument::fromJson(body).object();
}

QString APIProcessor::jsonText(const QJsonValue &value)
{
    return value.isString() ? value.toString() : QString();
}

int APIProcessor::jsonInt(const QJsonValue &value)
{
    if (!value.isDouble())
        return 0;
    const double d = value.toDouble();
    if (!std::isfinite(d) || d != std::floor(d) || d < std::numeric_limits<int>::min()
        || d > std::numeric_limits<int>::max())
        return 0;
    return int(d);
}

QString APIProcessor::loggableBody(const QByteArray &body, const QStringList &secretKeys)
{
    const QJsonDocument document = QJsonDocument::fromJson(body);
    if (document.isObject()) {
        QJsonObject object = document.object();
        for (const QString &key : secretKeys) {
            if (object.contains(key))
                object.insert(key, QStringLiteral("<hidden>"));
        }
        return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
    }
    for (const QString &key : secretKeys) {
        if (body.contains(key.toUtf8()))
            return QStringLiteral("<%1 bytes>").arg(body.size());
    }
    return QString::fromUtf8(body);
}

namespace {
std::function<void()> &requestObserver()
{
    static std::function<void()> observer;
    return observer;
}
} // namespace

void APIProcessor::setRequestObserver(std::function<void()> observer)
{
    requestObserver() = std::move(observer);
}

QNetworkAccessManager *APIProcessor::newRequestManager()
{
    if (requestObserver())
        requestObserver()();
    auto *manager = new QNetworkAccessManager();
    // Connected first, but deleteLater waits for the event loop, so every later slot still sees
    // the reply.
    QObject::connect(manager, &QNetworkAccessManager::finished, manager, [manager](QNetworkReply *reply) {
        reply->deleteLater();
        manager->deleteLater();
    });
    return manager;
}

bool APIProcessor::readMessageReply(QNetworkReply *reply, const QString &key, QString *message, int *status)
{
    *message = jsonText(replyObject(reply->readAll()).value(key));
    qDebug() << "statStr :" << *message;
    *status = httpStatus(reply);
    qDebug() << "Status code :" << *status;
    return *status != 302;
}
