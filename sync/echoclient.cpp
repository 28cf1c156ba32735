#include "sync/echoclient.h"

#include <QDebug>
#include <QSslConfiguration>
#include <QUrl>
#include <QWebSocketProtocol>

EchoClient *EchoClient::getInstance()
{
    static EchoClient *instance = new EchoClient();
    return instance;
}

EchoClient::EchoClient(QObject *parent)
    : QObject(parent), m_webSocket(QString(), QWebSocketProtocol::Version13, this)
{
    // No certificate authorities are compiled in: the socket trusts the system's list (which the
    // application may extend), and the peer must verify against it.
    m_trusted = QSslConfiguration::defaultConfiguration().caCertificates();
    // Wired once; every notification reaches its handler exactly once however often we reopen.
    connect(&m_webSocket, &QWebSocket::connected, this, &EchoClient::onConnected);
    connect(&m_webSocket, &QWebSocket::disconnected, this, &EchoClient::closed);
    connect(&m_webSocket, QOverload<const QList<QSslError> &>::of(&QWebSocket::sslErrors), this,
            &EchoClient::onSslErrors);
}

void EchoClient::openWebSocket(QString url)
{
    QSslConfiguration tls = m_webSocket.sslConfiguration();
    tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
    if (!m_trusted.isEmpty())
        tls.setCaCertificates(m_trusted);
    m_webSocket.setSslConfiguration(tls);
    // The URL carries the access token: it is never written to the log.
    m_webSocket.open(QUrl(url, QUrl::TolerantMode));
    m_lastUrl = url;
}

void EchoClient::onConnected()
{
    qDebug() << "EchoClient::onConnected()";
    emit socConnected();
}

void EchoClient::onSslErrors(const QList<QSslError> &errors)
{
    // Never ignored: a server that does not verify is not connected.
    qDebug() << "EchoClient TLS errors:" << errors;
}

void EchoClient::sendDataOnSoc(QString m_logMsg)
{
    if (m_webSocket.state() == QAbstractSocket::ConnectedState && m_webSocket.sendTextMessage(m_logMsg) > 0)
        return;
    const QString error = m_webSocket.errorString();
    qDebug() << "error sending message m_webSocket : " << error;
    if (error == QLatin1String("The TLS/SSL connection has been closed"))
        return;
    m_webSocket.close(QWebSocketProtocol::CloseCodeNormal, QString());
    if (!m_lastUrl.isEmpty())
        openWebSocket(m_lastUrl);
}

void EchoClient::close_socket()
{
    m_webSocket.close(QWebSocketProtocol::CloseCodeNormal, QString());
}
