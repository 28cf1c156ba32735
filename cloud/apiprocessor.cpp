/*
 * Turns a network reply into a status, a JSON object and typed fields for the concrete processors
 * to store. Parsing does not report errors: a malformed body, a missing key or a wrong type comes
 * out as an empty object, empty text or 0. A caller therefore can't tell a missing number from a
 * real 0.
 */
#include "cloud/apiprocessor.h"

#include <QDebug>

#include "base/cloudrequest.h"
#include "cloud/serverconfiguration.h"

#include <QJsonDocument>
#include <QNetworkReply>

#include <cmath>
#include <limits>

APIProcessor::APIProcessor() : m_serverConfig(ServerConfiguration::getInstance()) {}

APIProcessor::~APIProcessor() = default;

int APIProcessor::httpStatus(QNetworkReply *reply)
{
    return CloudRequest::status(reply);
}

int APIProcessor::completedHttpStatus(QNetworkReply *reply)
{
    if (CloudRequest::timedOut(reply))
        return CloudRequest::TimedOutStatus;
    // Network and proxy failures sit below the content errors; those, and the HTTP errors,
    // still come with a whole answer.
    const QNetworkReply::NetworkError error = reply->error();
    // A connection closed after a 200 status line thus gives 0, while a 404 keeps its number.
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
    // The range is tested before the cast, since converting a double that int cannot hold is
    // undefined. 12.0 gives 12; 12.5 and 3000000000 give 0.
    if (!std::isfinite(d) || d != std::floor(d) || d < std::numeric_limits<int>::min()
        || d > std::numeric_limits<int>::max())
        return 0;
    return int(d);
}

bool APIProcessor::readMessageReply(QNetworkReply *reply, const QString &key, QString *message, int *status)
{
    *message = jsonText(replyObject(reply->readAll()).value(key));
    qDebug() << "statStr :" << *message;
    *status = httpStatus(reply);
    qDebug() << "Status code :" << *status;
    return *status != 302;
}
