/*
 * Accepts loopback connections, cuts what each one sends into HTTP requests, and records them for
 * a test to inspect. Bytes go from onNewConnection() to onReadyRead(), which keeps a partial
 * request on its own socket until the rest arrives. A complete request is then parked, left
 * without a reply or passed to answer(), depending on the holding and silent switches. The reply
 * is built from the status and body set at the time of sending, so setResponse() must come before
 * the request or before releaseHeld(). Everything runs on the event loop, and listen() has to
 * succeed before port() or url() is of use.
 */
#include "localhttpserver.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QHostAddress>
#include <QTcpSocket>
#include <QTimer>

namespace {
const char *reasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 204: return "No Content";
    case 301: return "Moved Permanently";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    default: return "Status";
    }
}
} // namespace

QByteArray LocalHttpServer::Request::header(const QByteArray &name) const
{
    // The first match wins when a header is repeated. A missing header and one with an empty value
    // both come back empty.
    for (const auto &h : headers) {
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    }
    return QByteArray();
}

LocalHttpServer::LocalHttpServer(QObject *parent)
    : QObject(parent)
{
    connect(&m_server, &QTcpServer::newConnection, this, &LocalHttpServer::onNewConnection);
}

LocalHttpServer::~LocalHttpServer() = default;

bool LocalHttpServer::listen()
{
    // Port 0 lets the system pick a free port, so servers running side by side do not collide.
    return m_server.listen(QHostAddress::LocalHost, 0);
}

quint16 LocalHttpServer::port() const
{
    return m_server.serverPort();
}

QUrl LocalHttpServer::url(const QString &path) const
{
    QUrl u;
    u.setScheme(QStringLiteral("http"));
    u.setHost(QStringLiteral("127.0.0.1"));
    u.setPort(port());
    u.setPath(path);
    return u;
}

void LocalHttpServer::setResponse(int status, const QByteArray &body, const QByteArray &contentType)
{
    m_status = status;
    m_body = body;
    m_contentType = contentType;
}

void LocalHttpServer::setSilent(bool silent)
{
    // Requests read while silent are recorded and used up; switching silence off later does not
    // answer them.
    m_silent = silent;
}

bool LocalHttpServer::waitForRequests(int count, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    // The short nested loops let the socket slots run and add to m_requests while the caller
    // waits. The count is looked at after each 20 ms slice, so the wait can overrun the timeout by
    // about one slice.
    while (m_requests.size() < count && clock.elapsed() < timeoutMs) {
        QEventLoop loop;
        QTimer::singleShot(20, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return m_requests.size() >= count;
}

quint16 LocalHttpServer::closedPort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 1;
    // The number is read before close(), as a server that no longer listens reports port 0.
    const quint16 p = probe.serverPort();
    probe.close();
    return p;
}

void LocalHttpServer::onNewConnection()
{
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        socket->setParent(this);
        // Each socket carries its own unparsed bytes, so requests arriving in pieces on several
        // connections do not mix.
        socket->setProperty("buffer", QByteArray());
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
}

void LocalHttpServer::answer(QTcpSocket *socket)
{
    QByteArray answer = "HTTP/1.1 " + QByteArray::number(m_status) + ' ' + reasonPhrase(m_status) + "\r\n";
    answer += "Content-Type: " + m_contentType + "\r\n";
    answer += "Content-Length: " + QByteArray::number(m_body.size()) + "\r\n";
    answer += "Connection: close\r\n\r\n";
    answer += m_body;
    socket->write(answer);
    // disconnectFromHost() lets the written bytes drain before it closes; abort() here would
    // discard them.
    socket->disconnectFromHost();
}

void LocalHttpServer::setHolding(bool holding)
{
    m_holding = holding;
}

void LocalHttpServer::releaseHeld()
{
    // The list is copied and cleared first, so heldCount() is already 0 while the replies go out.
    const QList<QTcpSocket *> held = m_held;
    m_held.clear();
    for (QTcpSocket *socket : held)
        answer(socket);
}

int LocalHttpServer::heldCount() const
{
    return m_held.size();
}

void LocalHttpServer::onReadyRead(QTcpSocket *socket)
{
    QByteArray buffer = socket->property("buffer").toByteArray() + socket->readAll();
    for (;;) {
        const int headerEnd = buffer.indexOf("\r\n\r\n");
        if (headerEnd < 0)
            break;
        // Splitting at the line feed leaves a carriage return on each line, which trimmed()
        // removes. value() gives an empty array for a missing part, so a malformed request line
        // yields empty fields.
        const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
        Request req;
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        req.method = first.value(0);
        req.target = first.value(1);
        int contentLength = 0;
        for (int i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines.at(i).trimmed();
            const int colon = line.indexOf(':');
            // Skips lines with no colon and lines with nothing before it.
            if (colon <= 0)
                continue;
            const QByteArray name = line.left(colon).trimmed();
            const QByteArray value = line.mid(colon + 1).trimmed();
            req.headers.append(qMakePair(name, value));
            if (name.compare("Content-Length", Qt::CaseInsensitive) == 0)
                contentLength = value.toInt();
        }
        // The 4 is the blank-line separator. For "POST /a HTTP/1.1" with only "Content-Length: 5",
        // headerEnd is 16 + 2 + 17 = 35 and total is 35 + 4 + 5 = 44.
        const int total = headerEnd + 4 + contentLength;
        // The body is still on its way: nothing has been removed, so the next readyRead parses the
        // same headers again with more bytes behind them.
        if (buffer.size() < total)
            break;
        req.body = buffer.mid(headerEnd + 4, contentLength);
        buffer.remove(0, total);
        m_requests.append(req);
        emit requestReceived();

        // Holding is tested before silence, so it wins when both are set.
        if (m_holding) {
            m_held.append(socket);
            // A client that hangs up while held has its socket deleted; taking it off the list
            // keeps releaseHeld() from using a dead pointer.
            connect(socket, &QObject::destroyed, this, [this, socket] { m_held.removeAll(socket); });
            break;
        }
        if (!m_silent) {
            answer(socket);
            break;
        }
    }
    socket->setProperty("buffer", buffer);
}
