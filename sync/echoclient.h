#ifndef ECHOCLIENT_H
#define ECHOCLIENT_H

#include <QList>
#include <QObject>
#include <QSslCertificate>
#include <QSslError>
#include <QString>
#include <QWebSocket>

// The program's single WebSocket to the cloud messaging server. It knows nothing of the messages:
// it opens on a URL, sends text, reopens the last URL after a failed send and closes on request.
class EchoClient : public QObject
{
    Q_OBJECT
public:
    static EchoClient *getInstance();

    Q_INVOKABLE void openWebSocket(QString url);
    Q_INVOKABLE void sendDataOnSoc(QString m_logMsg);
    Q_INVOKABLE void close_socket();

    QString lastUrl() const { return m_lastUrl; }
    QAbstractSocket::SocketState state() const { return m_webSocket.state(); }
    // The socket's last error text, which decides whether a failed send reopens it.
    QString errorString() const { return m_webSocket.errorString(); }

signals:
    void closed();
    void socConnected();

public slots:
    void onSslErrors(const QList<QSslError> &errors);
    void onConnected();

private:
    explicit EchoClient(QObject *parent = nullptr);
    Q_DISABLE_COPY(EchoClient)

    QString m_lastUrl;
    QList<QSslCertificate> m_trusted;
    QWebSocket m_webSocket;
};

#endif // ECHOCLIENT_H
