#include "cloud/loginprocessor.h"

#include "base/cloudrequest.h"
#include "cloud/serverconfiguration.h"
#include "npnt/npnt_data_helper.h"

#include <QDebug>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QUrl>

// Nothing here logs a body, a code or a token: login replies carry them.

loginprocessor::loginprocessor()
    : m_usernameKey(QStringLiteral("username")), m_accessTokenKey(QStringLiteral("access_token")),
      m_expiresKey(QStringLiteral("expires")), m_sasTokenKey(QStringLiteral("sas_token")),
      m_containerKey(QStringLiteral("container")), m_verificationKey(QStringLiteral("verification")),
      m_messageKey(QStringLiteral("messsage")) // the server's spelling
{
}

loginprocessor::~loginprocessor() = default;

QString loginprocessor::readReply(QNetworkReply *reply)
{
    const QString body = QString::fromUtf8(reply->readAll());
    // A reply cut off mid-body counts as no answer.
    m_statusCode = completedHttpStatus(reply);
    qDebug() << "loginprocessor: status" << m_statusCode;
    return body;
}

bool loginprocessor::redirectCode(const QString &body, QString *code)
{
    // The redirect's address ends "?code=XYZ&state=..."; a parameter after the code is no part of it.
    static const QRegularExpression parameter(QStringLiteral("(?:^|[?&;\\s])code=([^&#;\\s\"'<>]+)"));
    const QRegularExpressionMatch match = parameter.match(body);
    if (match.hasMatch()) {
        *code = match.captured(1);
        return true;
    }
    const QStringList pieces = body.split(QRegularExpression(QStringLiteral("[=]")), Qt::SkipEmptyParts);
    if (pieces.size() < 2)
        return false;
    *code = pieces.at(1).section(QLatin1Char('&'), 0, 0);
    return !code->isEmpty();
}

void loginprocessor::followRedirect(const QString &body)
{
    QString code;
    if (!redirectCode(body, &code)) {
        qDebug() << "loginprocessor: redirect without a code";
        emit dataReady(QStringLiteral("failed"));
        return;
    }
    requestAccessToken(code);
}

void loginprocessor::handleAPIResponse(QNetworkReply *reply)
{
    const QString body = readReply(reply);
    if (m_statusCode == 302 && !body.isEmpty()) {
        qDebug() << "loginprocessor: redirect, exchanging the code";
        followRedirect(body);
        return;
    }
    // An error status is never a sign-in, whatever its body holds: it reads as an empty answer.
    const QJsonObject object = isSuccessStatus(m_statusCode) ? replyObject(body.toUtf8()) : QJsonObject();
    const QString authCode = jsonText(object.value(QStringLiteral("authCode")));
    if (!authCode.isEmpty()) {
        qDebug() << "loginprocessor: authorization code received, exchanging it";
        requestAccessToken(authCode);
        return;
    }
    m_userName = jsonText(object.value(m_usernameKey));
    m_accessToken = jsonText(object.value(m_accessTokenKey));
    m_expires = jsonText(object.value(m_expiresKey));
    m_sasToken = jsonText(object.value(m_sasTokenKey));
    m_container = jsonText(object.value(m_containerKey));
    if (m_accessToken.isEmpty()) {
        qDebug() << "loginprocessor: no access token";
        emit dataReady(QStringLiteral("failed"));
        return;
    }
    qDebug() << "loginprocessor: signed in as" << m_userName;
    NPNT_Data_helper::getInstance()->setUserEmail(m_userName);
    m_serverConfig->setToken(m_userName, m_accessToken);
    m_serverConfig->setSasToken(m_sasToken);
    m_serverConfig->setContainer(m_container);
    emit dataReady(QStringLiteral("success"));
}

void loginprocessor::handleAPIResponse1(QNetworkReply *reply)
{
    const QString body = readReply(reply);
    if (m_statusCode == 302) {
        followRedirect(body);
        return;
    }
    const bool accepted = isSuccessStatus(m_statusCode) && jsonInt(replyObject(body.toUtf8()).value(m_verificationKey)) != 0;
    emit otpVerifys(accepted ? QStringLiteral("success") : QStringLiteral("failed"));
}

void loginprocessor::handleAPIResponse2(QNetworkReply *reply)
{
    const QString body = readReply(reply);
    if (m_statusCode == 302) {
        followRedirect(body);
        return;
    }
    const bool sent = isSuccessStatus(m_statusCode) && !jsonText(replyObject(body.toUtf8()).value(m_messageKey)).isEmpty();
    emit customerData(sent ? QStringLiteral("success") : QStringLiteral("failed"));
}

void loginprocessor::requestAccessToken(const QString &code)
{
    // '%' stays as it is so an already encoded code is not encoded twice; '&', '#', '=' and the
    // like cannot add query parts.
    const QString url = m_serverConfig->getTokenUrl() + QStringLiteral("?code=")
                        + QString::fromLatin1(QUrl::toPercentEncoding(code, QByteArrayLiteral("%")));
    QNetworkRequest request = CloudRequest::request(
        QUrl(url, QUrl::TolerantMode), ServerConfiguration::basicAuthorization(m_serverConfig->getServerCredentials()));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    CloudRequest::deliver(CloudRequest::manager()->get(request), this, &loginprocessor::handleAPIResponse);
}
