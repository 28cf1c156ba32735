#ifndef LOCALHTTPSERVER_H
#define LOCALHTTPSERVER_H

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QTcpServer>
#include <QUrl>

class QTcpSocket;

// A small HTTP/1.1 server on 127.0.0.1 for tests: it records every request and answers each
// with the configured status and body, or stays silent (accepts and reads but never answers).
class LocalHttpServer : public QObject
{
    Q_OBJECT
public:
    struct Request {
        QByteArray method;
        QByteArray target; // path and query as sent
        QList<QPair<QByteArray, QByteArray>> headers;
        QByteArray body;
        QByteArray header(const QByteArray &name) const;
    };

    explicit LocalHttpServer(QObject *parent = nullptr);
    ~LocalHttpServer() override;

    bool listen();
    quint16 port() const;
    QUrl url(const QString &path = QStringLiteral("/")) const;

    void setResponse(int status, const QByteArray &body,
                     const QByteArray &contentType = QByteArrayLiteral("application/json"));
    void setSilent(bool silent);
    // While holding, requests are recorded and left unanswered until releaseHeld() answers them
    // with the response set at that moment (so a test decides the order replies arrive in).
    void setHolding(bool holding);
    void releaseHeld();
    int heldCount() const;

    QList<Request> requests() const { return m_requests; }
    int requestCount() const { return m_requests.size(); }
    // Runs the event loop until `count` requests in all have arrived or the time is up.
    bool waitForRequests(int count, int timeoutMs = 5000);

    // A loopback port that nothing listens on (bound briefly, then released).
    static quint16 closedPort();

signals:
    void requestReceived();

private:
    void onNewConnection();
    void onReadyRead(QTcpSocket *socket);
    void answer(QTcpSocket *socket);

    QTcpServer m_server;
    QList<Request> m_requests;
    int m_status = 200;
    QByteArray m_body;
    QByteArray m_contentType;
    bool m_silent = false;
    bool m_holding = false;
    QList<QTcpSocket *> m_held;
};

#endif // LOCALHTTPSERVER_H
