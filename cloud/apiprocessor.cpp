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

QNetworkAccessManager *APIProcessor::newRequestManager()
{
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
