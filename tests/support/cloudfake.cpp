/*
 * Plays the servers the station talks to, all on the loopback address: a scripted HTTP or HTTPS
 * server, a WebSocket server, and a TLS endpoint that can end its session while the client's TCP
 * connection stays open. Bytes of an HTTP connection go through that connection's own parser; a
 * finished request is matched against the routes, then the blob store, then the default reply, and
 * is recorded for the test to inspect. A listen call has to come before port() or url() is useful.
 * Everything runs on the event loop, so the waiting functions keep it turning. A process-wide
 * proxy factory records and diverts requests to other hosts.
 */
#include "cloudfake.h"

#include "ziparchive.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QMutexLocker>
#include <QNetworkProxy>
#include <QProcess>
#include <QSettings>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTcpSocket>
#include <QTimer>
#include <QUrlQuery>
#include <QWebSocket>
#include <QWebSocketServer>

#include <zlib.h>

namespace {

// Names match without regard to case and the first match wins. A missing header gives an empty
// array, the same to a caller as a header with no value.
QByteArray headerOf(const HttpHeaders &headers, const QByteArray &name)
{
    for (const auto &h : headers) {
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    }
    return QByteArray();
}

// The value of `key` in a Content-Disposition such as: form-data; name="a"; filename="b".
QByteArray dispositionValue(const QByteArray &disposition, const QByteArray &key)
{
    const QList<QByteArray> pieces = disposition.split(';');
    for (const QByteArray &raw : pieces) {
        const QByteArray piece = raw.trimmed();
        // The piece has to begin with the key, so looking for name does not stop at filename="b".
        if (!piece.startsWith(key + '='))
            continue;
        QByteArray v = piece.mid(key.size() + 1);
        // Quotes are optional, as in boundary=abc. The size check keeps a single quote character,
        // which both starts and ends with a quote, from being cut as a pair.
        if (v.size() >= 2 && v.startsWith('"') && v.endsWith('"'))
            v = v.mid(1, v.size() - 2);
        return v;
    }
    return QByteArray();
}

// Lines come from a split at line feeds, so a carriage return may still end each one. The start
// index lets a request skip its request line while a multipart part starts at 0.
HttpHeaders parseHeaderLines(const QList<QByteArray> &lines, int from)
{
    HttpHeaders out;
    for (int i = from; i < lines.size(); ++i) {
        QByteArray line = lines.at(i);
        if (line.endsWith('\r'))
            line.chop(1);
        const int colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        out.append(qMakePair(line.left(colon).trimmed(), line.mid(colon + 1).trimmed()));
    }
    return out;
}

const char *reasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 202: return "Accepted";
    case 204: return "No Content";
    case 302: return "Found";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 409: return "Conflict";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    // Codes not listed still give a well-formed status line; the blob store's 405 goes out as "405
    // Status".
    default: return "Status";
    }
}

bool isLoopbackHost(const QString &host)
{
    if (host.isEmpty())
        return true; // a local socket or a query with no host at all
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    QHostAddress address;
    // setAddress() takes literal addresses and does no name lookup, so a host name other than
    // localhost counts as remote even if it would resolve to this machine.
    return address.setAddress(host) && address.isLoopback();
}

// Runs the event loop until `done` holds or the time is up; returns whether it holds.
bool waitUntil(const std::function<bool()> &done, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    // The condition is tested before the first wait, so something already true returns at once.
    // Each turn runs the loop for about 10 ms, which lets sockets served by this same thread make
    // progress.
    while (!done() && clock.elapsed() < timeoutMs) {
        QEventLoop loop;
        QTimer::singleShot(10, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return done();
}

// Guards tripwireHitList(), because Qt may ask a proxy factory from a thread other than the
// test's. Being a local static, it is made on first use.
QMutex &tripwireMutex()
{
    static QMutex mutex;
    return mutex;
}

// Hands out the list itself, so a caller has to hold tripwireMutex() while using it.
QStringList &tripwireHitList()
{
    static QStringList hits;
    return hits;
}

} // namespace

// ---------------------------------------------------------------- multipart

QByteArray MultipartPart::header(const QByteArray &name) const
{
    return headerOf(headers, name);
}

QByteArray MultipartPart::name() const
{
    return dispositionValue(header("Content-Disposition"), "name");
}

QByteArray MultipartPart::fileName() const
{
    return dispositionValue(header("Content-Disposition"), "filename");
}

// With a storeLimit of 0 or more, each part keeps at most that many body bytes while its size
// still counts all of them; a negative limit keeps everything.
MultipartParser::MultipartParser(const QByteArray &boundary, qint64 storeLimit)
    : m_delimiter("\r\n--" + boundary)
    , m_storeLimit(storeLimit)
{
    // The first delimiter has no line break before it; supplying one makes every delimiter alike.
    m_buffer = "\r\n";
    // Without a boundary the delimiter would be just a line break and two dashes, which ordinary
    // data can contain, so feed() takes nothing in this state.
    if (boundary.isEmpty())
        m_malformed = true;
}

QByteArray MultipartParser::boundaryOf(const QByteArray &contentType)
{
    // Only a lower-cased copy is compared. The boundary is read from the original text because its
    // case matters.
    if (!contentType.trimmed().toLower().startsWith("multipart/"))
        return QByteArray();
    return dispositionValue(contentType, "boundary");
}

void MultipartParser::appendBody(const char *data, qint64 n)
{
    MultipartPart &part = m_parts.last();
    part.size += n;
    qint64 room = n;
    // With a limit of 10, 8 bytes stored and 5 arriving, room is 2; once the limit is reached it
    // stays 0.
    if (m_storeLimit >= 0)
        room = qBound<qint64>(0, m_storeLimit - part.body.size(), n);
    if (room > 0)
        part.body.append(data, int(room));
}

// Accepts the body cut at arbitrary places. The state and the unread rest in m_buffer carry over
// between calls, and the loop goes on until it needs more bytes, meets the closing delimiter or
// finds malformed input.
void MultipartParser::feed(const QByteArray &bytes)
{
    if (m_malformed || m_state == Done)
        return;
    m_buffer.append(bytes);
    // The end of the buffer may be the start of a delimiter whose rest has not arrived, so this
    // many bytes are held back. For the boundary "b" the delimiter has 5 bytes and 6 are kept; of
    // 100 bytes without a delimiter, 94 are passed on.
    const int keep = m_delimiter.size() + 1;
    for (;;) {
        if (m_state == Preamble || m_state == Body) {
            const int at = m_buffer.indexOf(m_delimiter);
            if (at < 0) {
                const int safe = m_buffer.size() - keep;
                if (safe > 0) {
                    if (m_state == Body)
                        appendBody(m_buffer.constData(), safe);
                    m_buffer.remove(0, safe);
                }
                return;
            }
            // The delimiter is followed by "--" (the end) or a line break (another part).
            if (m_buffer.size() < at + m_delimiter.size() + 2)
                return;
            // What stands before the delimiter belongs to the current part; in the preamble it is
            // dropped.
            if (m_state == Body)
                appendBody(m_buffer.constData(), at);
            const QByteArray after = m_buffer.mid(at + m_delimiter.size(), 2);
            m_buffer.remove(0, at + m_delimiter.size() + 2);
            // Nothing after the closing delimiter is of interest, and later calls return at once.
            if (after == "--") {
                m_state = Done;
                m_buffer.clear();
                return;
            }
            if (after != "\r\n") {
                m_malformed = true;
                return;
            }
            // The part is added before its headers are known, so the later steps can work on
            // m_parts.last().
            m_parts.append(MultipartPart());
            m_state = Headers;
        } else if (m_state == Headers) {
            if (m_buffer.startsWith("\r\n")) { // a part without headers
                m_buffer.remove(0, 2);
                m_state = Body;
                continue;
            }
            const int end = m_buffer.indexOf("\r\n\r\n");
            if (end < 0) {
                // Headers that do not end within 64 KiB count as malformed, which stops the buffer
                // from growing without end.
                if (m_buffer.size() > 64 * 1024)
                    m_malformed = true;
                return;
            }
            m_parts.last().headers = parseHeaderLines(m_buffer.left(end).split('\n'), 0);
            // The CRLF ending the blank line goes; an empty body leaves the delimiter's CRLF first.
            m_buffer.remove(0, end + 4);
            m_state = Body;
        } else {
            return;
        }
    }
}

// ---------------------------------------------------------------- requests and replies

QByteArray HttpRequest::header(const QByteArray &name) const
{
    return headerOf(headers, name);
}

// Undoes percent-encoding, while path itself stays as sent: "/a%20b" reads here as "/a b".
QString HttpRequest::decodedPath() const
{
    return QUrl::fromPercentEncoding(path);
}

QString HttpRequest::queryValue(const QString &key) const
{
    return QUrlQuery(QString::fromUtf8(query)).queryItemValue(key, QUrl::FullyDecoded);
}

HttpReply HttpReply::typed(int status, const QByteArray &body, const QByteArray &contentType)
{
    HttpReply r;
    r.status = status;
    r.body = body;
    r.headers.append(qMakePair(QByteArray("Content-Type"), contentType));
    return r;
}

HttpReply HttpReply::json(int status, const QByteArray &body)
{
    return typed(status, body, "application/json");
}

HttpReply HttpReply::text(int status, const QByteArray &body)
{
    return typed(status, body, "text/plain");
}

// writeReply() sends nothing for this mode and leaves the connection open, so the client sees a
// server that never answers.
HttpReply HttpReply::hold()
{
    HttpReply r;
    r.mode = Hold;
    return r;
}

HttpReply HttpReply::close(Mode mode, int status, const QByteArray &body)
{
    HttpReply r;
    r.mode = mode;
    r.status = status;
    r.body = body;
    return r;
}

// Limits how much of a body, and of each multipart part, is kept in memory. A negative value means
// no limit, and sizes are counted in full either way.
HttpRequestParser::HttpRequestParser(qint64 bodyStoreLimit, qint64 partStoreLimit)
    : m_bodyStoreLimit(bodyStoreLimit)
    , m_partStoreLimit(partStoreLimit)
{
}

bool HttpRequestParser::parseHead(const QByteArray &head)
{
    const QList<QByteArray> lines = head.split('\n');
    QByteArray first = lines.value(0);
    if (first.endsWith('\r'))
        first.chop(1);
    const QList<QByteArray> words = first.split(' ');
    // Exactly method, target and an HTTP/1.x version, separated by single spaces; anything else
    // makes feed() fail the connection.
    if (words.size() != 3 || !words.at(2).startsWith("HTTP/1."))
        return false;
    m_current = HttpRequest();
    m_current.method = words.at(0);
    m_current.target = words.at(1);
    m_current.version = words.at(2);
    // Split at the first question mark, and both halves stay percent-encoded. "/a?b=1?c" gives the
    // path "/a" and the query "b=1?c".
    const int q = m_current.target.indexOf('?');
    m_current.path = q < 0 ? m_current.target : m_current.target.left(q);
    m_current.query = q < 0 ? QByteArray() : m_current.target.mid(q + 1);
    m_current.headers = parseHeaderLines(lines, 1);
    const QByteArray boundary = MultipartParser::boundaryOf(m_current.header("Content-Type"));
    // Other content types get no multipart parser, and their parts list stays empty.
    m_multipart.reset(boundary.isEmpty() ? nullptr : new MultipartParser(boundary, m_partStoreLimit));
    return true;
}

void HttpRequestParser::takeBody(const char *data, qint64 n)
{
    m_current.bodySize += n;
    qint64 room = n;
    if (m_bodyStoreLimit >= 0)
        room = qBound<qint64>(0, m_bodyStoreLimit - m_current.body.size(), n);
    if (room > 0)
        m_current.body.append(data, int(room));
    // The wrapper does not own the bytes. They lie in m_buffer, and feed() of this class removes
    // them right after this call, so the multipart parser has to take what it needs before it
    // returns.
    if (m_multipart)
        m_multipart->feed(QByteArray::fromRawData(data, int(n)));
}

// Parts are taken over before their parser is dropped. Going back to Head lets the next request on
// the same connection start with what is left in m_buffer.
void HttpRequestParser::finishRequest(QList<HttpRequest> &out)
{
    if (m_multipart)
        m_current.parts = m_multipart->parts();
    m_multipart.reset();
    out.append(m_current);
    m_current = HttpRequest();
    m_state = Head;
}

// Returns the requests completed by these bytes, which may be none or several, and keeps the rest
// for the next call. Once input has failed, nothing more is read, since the start of a next
// request can no longer be told.
QList<HttpRequest> HttpRequestParser::feed(const QByteArray &bytes)
{
    QList<HttpRequest> out;
    if (m_failed)
        return out;
    m_buffer.append(bytes);
    for (;;) {
        switch (m_state) {
        case Head: {
            const int end = m_buffer.indexOf("\r\n\r\n");
            if (end < 0) {
                if (m_buffer.size() > 64 * 1024)
                    m_failed = true;
                return out;
            }
            if (!parseHead(m_buffer.left(end))) {
                m_failed = true;
                return out;
            }
            m_buffer.remove(0, end + 4);
            // Tested before Content-Length, so chunked framing wins when a request carries both.
            if (m_current.header("Transfer-Encoding").toLower().contains("chunked")) {
                m_current.chunked = true;
                m_state = ChunkSize;
            } else {
                bool ok = true;
                const QByteArray length = m_current.header("Content-Length");
                // No Content-Length means no body. The flag ok stays true in that case, as no
                // number is parsed.
                m_remaining = length.isEmpty() ? 0 : length.toLongLong(&ok);
                if (!ok || m_remaining < 0) {
                    m_failed = true;
                    return out;
                }
                // Has to be set before finishRequest(), which puts the state back to Head for the
                // next request.
                m_state = FixedBody;
                if (m_remaining == 0)
                    finishRequest(out);
            }
            break;
        }
        case FixedBody: {
            // With 10 bytes outstanding and 4 in the buffer, 4 are taken and 6 awaited. If the
            // buffer holds more than is outstanding, the surplus stays for the next request.
            const qint64 n = qMin<qint64>(m_remaining, m_buffer.size());
            takeBody(m_buffer.constData(), n);
            m_buffer.remove(0, int(n));
            m_remaining -= n;
            if (m_remaining > 0)
                return out;
            finishRequest(out);
            break;
        }
        case ChunkSize: {
            const int end = m_buffer.indexOf("\r\n");
            if (end < 0)
                return out;
            QByteArray line = m_buffer.left(end);
            // A chunk size may be followed by extensions after a semicolon; they are ignored.
            const int semi = line.indexOf(';');
            if (semi >= 0)
                line = line.left(semi);
            bool ok = false;
            // Chunk sizes are hexadecimal: "1a" announces 26 bytes.
            m_remaining = line.trimmed().toLongLong(&ok, 16);
            m_buffer.remove(0, end + 2);
            if (!ok || m_remaining < 0) {
                m_failed = true;
                return out;
            }
            // A size of 0 marks the last chunk; what follows is not data but optional trailer
            // lines.
            m_state = m_remaining == 0 ? Trailer : ChunkData;
            break;
        }
        case ChunkData: {
            const qint64 n = qMin<qint64>(m_remaining, m_buffer.size());
            takeBody(m_buffer.constData(), n);
            m_buffer.remove(0, int(n));
            m_remaining -= n;
            if (m_remaining > 0)
                return out;
            m_state = ChunkDataEnd;
            break;
        }
        case ChunkDataEnd:
            if (m_buffer.size() < 2)
                return out;
            // Each chunk's data ends with a line break that its size does not count. Something
            // else there means the sizes and the data no longer agree.
            if (!m_buffer.startsWith("\r\n")) {
                m_failed = true;
                return out;
            }
            m_buffer.remove(0, 2);
            m_state = ChunkSize;
            break;
        case Trailer: {
            const int end = m_buffer.indexOf("\r\n");
            if (end < 0)
                return out;
            m_buffer.remove(0, end + 2);
            // An empty line ends the request. Trailer lines before it are read and dropped.
            if (end == 0)
                finishRequest(out);
            break;
        }
        }
    }
}

// ---------------------------------------------------------------- certificates and tripwire

TestCertificates TestCertificates::create(const QString &dir)
{
    TestCertificates certs;
    QDir().mkpath(dir);
    // Does nothing once an error is recorded, so the commands below can stand in a row and the
    // first failure is the one reported.
    auto run = [&](const QStringList &args) {
        if (!certs.error.isEmpty())
            return;
        QProcess p;
        // The commands use bare file names, which therefore end up in dir.
        p.setWorkingDirectory(dir);
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QStringLiteral("openssl"), args);
        if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
            certs.error = QStringLiteral("openssl %1: %2").arg(args.join(QLatin1Char(' ')),
                                                                QString::fromLocal8Bit(p.readAll()));
    };
    // Has to be on disk and closed before the third command, which reads it as its extension file.
    QFile ext(dir + QStringLiteral("/server.ext"));
    if (!ext.open(QIODevice::WriteOnly)) {
        certs.error = QStringLiteral("cannot write ") + ext.fileName();
        return certs;
    }
    // A TLS client checks the host it dialled against these names, so the literal address has to
    // be listed along with localhost.
    ext.write("subjectAltName=IP:127.0.0.1,DNS:localhost\nbasicConstraints=CA:FALSE\n"
              "extendedKeyUsage=serverAuth\n");
    ext.close();
    run({"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", "ca.key", "-out", "ca.pem",
         "-days", "2", "-subj", "/CN=Vantrel Test CA", "-addext", "basicConstraints=critical,CA:TRUE",
         "-addext", "keyUsage=critical,keyCertSign,cRLSign"});
    // -nodes leaves the private key without a passphrase, so it can be loaded further down without
    // asking for one.
    run({"req", "-newkey", "rsa:2048", "-nodes", "-keyout", "server.key", "-out", "server.csr",
         "-subj", "/CN=127.0.0.1"});
    run({"x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key", "-CAcreateserial",
         "-out", "server.pem", "-days", "2", "-extfile", "server.ext"});
    if (!certs.error.isEmpty())
        return certs;
    // A file that cannot be opened gives empty bytes and so a null certificate or key.
    auto read = [&](const QString &name) {
        QFile f(dir + QLatin1Char('/') + name);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    certs.ca = QSslCertificate(read(QStringLiteral("ca.pem")), QSsl::Pem);
    certs.server = QSslCertificate(read(QStringLiteral("server.pem")), QSsl::Pem);
    certs.serverKey = QSslKey(read(QStringLiteral("server.key")), QSsl::Rsa, QSsl::Pem);
    if (!certs.isValid())
        certs.error = QStringLiteral("openssl output could not be read");
    return certs;
}

// Changes the default TLS configuration of the whole process. It applies to connections set up
// from the default afterwards, not to a socket that already has its own configuration.
void TestCertificates::trustOnly(const QList<QSslCertificate> &cas)
{
    QSslConfiguration conf = QSslConfiguration::defaultConfiguration();
    conf.setCaCertificates(cas); // also ends on-demand loading of the system's roots
    conf.setPeerVerifyMode(QSslSocket::VerifyPeer);
    QSslConfiguration::setDefaultConfiguration(conf);
}

// Qt takes ownership of the factory and asks it for the whole application. The flag makes further
// calls harmless, which matters because each fake calls this when constructed.
void NetworkTripwire::install()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    QNetworkProxyFactory::setApplicationProxyFactory(new NetworkTripwire);
}

QStringList NetworkTripwire::hits()
{
    QMutexLocker lock(&tripwireMutex());
    return tripwireHitList();
}

void NetworkTripwire::clearHits()
{
    QMutexLocker lock(&tripwireMutex());
    tripwireHitList().clear();
}

// Qt calls this before it opens a connection that uses application proxies. Loopback hosts connect
// directly; others are recorded and sent to a proxy address where the connection is refused.
QList<QNetworkProxy> NetworkTripwire::queryProxy(const QNetworkProxyQuery &query)
{
    QString host = query.peerHostName();
    // A query may carry its host only in the URL.
    if (host.isEmpty())
        host = query.url().host();
    if (isLoopbackHost(host))
        return {QNetworkProxy(QNetworkProxy::NoProxy)};
    {
        // The lock covers just the list and ends with this block, before the warning is printed.
        QMutexLocker lock(&tripwireMutex());
        // Query string and user info are left out of the record. A query without a usable URL is
        // written as host:port.
        tripwireHitList().append(query.url().isValid() && !query.url().isEmpty()
                                     ? query.url().toString(QUrl::RemoveQuery | QUrl::RemoveUserInfo)
                                     : host + QLatin1Char(':') + QString::number(query.peerPort()));
    }
    qWarning("NetworkTripwire: refused a request to %s", qPrintable(host));
    // A proxy nobody listens on: the request fails at once instead of leaving the machine.
    return {QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), CloudFake::closedPort())};
}

// ---------------------------------------------------------------- the HTTP fake

class CloudFake::Server : public QTcpServer
{
public:
    explicit Server(CloudFake *owner)
        : m_owner(owner)
    {
    }
    bool tls = false;
    TestCertificates certs;

protected:
    // For plain HTTP the base class does the work. For TLS the descriptor is wrapped in a
    // QSslSocket and queued by hand, so nextPendingConnection() serves both kinds alike.
    void incomingConnection(qintptr descriptor) override
    {
        if (!tls) {
            QTcpServer::incomingConnection(descriptor);
            return;
        }
        auto *socket = new QSslSocket(this);
        if (!socket->setSocketDescriptor(descriptor)) {
            delete socket;
            return;
        }
        socket->setLocalCertificate(certs.server);
        socket->setPrivateKey(certs.serverKey);
        // The client is not asked for a certificate.
        socket->setPeerVerifyMode(QSslSocket::VerifyNone);
        addPendingConnection(socket);
        // Only starts the handshake, which completes on the event loop; readyRead later delivers
        // decrypted bytes.
        socket->startServerEncryption();
    }

private:
    CloudFake *m_owner;
};

CloudFake::CloudFake(QObject *parent)
    : QObject(parent)
    , m_server(new Server(this))
{
    NetworkTripwire::install();
    m_default = HttpReply::json(404, QByteArrayLiteral("{\"message\":\"no route\"}"));
    connect(m_server.get(), &QTcpServer::newConnection, this, [this] {
        // One signal may stand for several waiting connections, hence the loop.
        while (QTcpSocket *socket = m_server->nextPendingConnection())
            onConnection(socket);
    });
}

CloudFake::~CloudFake()
{
    // Aborting here lets the disconnected handlers run while m_parsers still exists.
    for (const auto &s : qAsConst(m_sockets)) {
        if (s)
            s->abort();
    }
}

bool CloudFake::listen()
{
    m_tls = false;
    m_server->tls = false;
    // Port 0 lets the system choose a free one, which port() then tells.
    return m_server->listen(QHostAddress::LocalHost, 0);
}

bool CloudFake::listenTls(const TestCertificates &certs)
{
    if (!certs.isValid())
        return false;
    m_tls = true;
    m_server->tls = true;
    // Has to be in place before listening, because incomingConnection() reads it for each new
    // socket.
    m_server->certs = certs;
    return m_server->listen(QHostAddress::LocalHost, 0);
}

quint16 CloudFake::port() const
{
    return m_server->serverPort();
}

QUrl CloudFake::url(const QString &path) const
{
    QUrl u;
    u.setScheme(scheme());
    u.setHost(host());
    u.setPort(port());
    // The query is set apart from the path, since setPath() would encode the question mark as part
    // of the path.
    const int q = path.indexOf(QLatin1Char('?'));
    // Tolerant: a caller may pass a path that is already percent-encoded ("P%201").
    u.setPath(q < 0 ? path : path.left(q), QUrl::TolerantMode);
    if (q >= 0)
        u.setQuery(path.mid(q + 1), QUrl::TolerantMode);
    return u;
}

// Repeated calls for the same method and pattern line up replies. After a 503 and then a 200, the
// first request gets 503 and the later ones 200, because replyFor() never uses up the last reply.
// Routes with a handler are not extended.
void CloudFake::route(const QByteArray &method, const QString &pattern, const HttpReply &reply)
{
    for (Route &r : m_routes) {
        if (r.method == method && r.pattern == pattern && !r.handler) {
            r.queue.append(reply);
            return;
        }
    }
    Route r;
    r.method = method;
    r.pattern = pattern;
    r.queue.append(reply);
    // Appended, so where patterns of queued routes overlap, the one set first wins.
    m_routes.append(r);
}

void CloudFake::route(const QByteArray &method, const QString &pattern, const Handler &handler)
{
    Route r;
    r.method = method;
    r.pattern = pattern;
    r.handler = handler;
    m_routes.prepend(r); // a handler set later wins over earlier routes of the same pattern
}

void CloudFake::clearRoutes()
{
    m_routes.clear();
}

// Replaces the whole default reply, mode included, so it also ends a silence set by setSilent().
void CloudFake::setResponse(int status, const QByteArray &body, const QByteArray &contentType)
{
    m_default = HttpReply::typed(status, body, contentType);
}

// Affects just the default reply; requests that match a route are still answered. Turning it off
// changes a held reply back and leaves the other modes alone.
void CloudFake::setSilent(bool silent)
{
    if (silent)
        m_default.mode = HttpReply::Hold;
    else if (m_default.mode == HttpReply::Hold)
        m_default.mode = HttpReply::Answer;
}

QList<HttpRequest> CloudFake::requestsTo(const QString &pathPrefix) const
{
    QList<HttpRequest> out;
    for (const HttpRequest &r : m_requests) {
        if (r.decodedPath().startsWith(pathPrefix))
            out.append(r);
    }
    return out;
}

bool CloudFake::waitForRequests(int count, int timeoutMs)
{
    return waitUntil([&] { return m_requests.size() >= count; }, timeoutMs);
}

bool CloudFake::listenAt(quint16 port)
{
    m_tls = false;
    m_server->tls = false;
    return m_server->listen(QHostAddress::LocalHost, port);
}

void CloudFake::stopListening()
{
    // Closing the server only refuses new connections, so the open ones have to be dropped
    // separately.
    m_server->close();
    dropConnections();
}

void CloudFake::dropConnections()
{
    for (const auto &s : qAsConst(m_sockets)) {
        if (s)
            s->abort();
    }
}

// Lets the system pick a free port and gives it up again, so a connection to it is refused at that
// moment. Nothing keeps the port reserved afterwards. Port 1 is the fallback when no port can be
// opened.
quint16 CloudFake::closedPort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 1;
    const quint16 p = probe.serverPort();
    probe.close();
    return p;
}

bool CloudFake::matches(const QString &pattern, const QString &path, QStringList *captures)
{
    captures->clear();
    if (pattern.endsWith(QLatin1String("/*")))
        return path.startsWith(pattern.left(pattern.size() - 1)) || path == pattern.left(pattern.size() - 2);
    if (!pattern.contains(QLatin1Char('{')))
        return pattern == path;
    // With "/api/bundle/{id}" the path "/api/bundle/42" captures "42". The number of segments has
    // to agree, so a placeholder never spans a slash.
    const QStringList want = pattern.split(QLatin1Char('/'));
    const QStringList got = path.split(QLatin1Char('/'));
    if (want.size() != got.size())
        return false;
    for (int i = 0; i < want.size(); ++i) {
        const QString &w = want.at(i);
        if (w.startsWith(QLatin1Char('{')) && w.endsWith(QLatin1Char('}'))) {
            // Decoded after the split, so an encoded slash stays inside its segment. Literal
            // segments are compared in their encoded form.
            captures->append(QUrl::fromPercentEncoding(got.at(i).toUtf8()));
            continue;
        }
        if (w != got.at(i))
            return false;
    }
    return true;
}

// Not a pure lookup: it fills in the request's captures and may use up a queued reply, so it
// should run once for each reply sent.
HttpReply CloudFake::replyFor(HttpRequest &request)
{
    const QString path = QString::fromUtf8(request.path);
    for (Route &r : m_routes) {
        if (r.method != "*" && r.method != request.method)
            continue;
        QStringList captures;
        if (!matches(r.pattern, path, &captures))
            continue;
        request.captures = captures;
        if (r.handler)
            return r.handler(request);
        // The last reply stays in the queue and is repeated.
        if (r.queue.size() > 1)
            return r.queue.takeFirst();
        return r.queue.value(0);
    }
    // Comes after the routes, so a test can override a single blob path with a route, for example
    // to make one download fail.
    if (!m_container.isEmpty()) {
        const QString prefix = QLatin1Char('/') + m_container + QLatin1Char('/');
        // The prefix is measured in UTF-8 bytes because request.path is a byte array. With the
        // container "maps", "/maps/a%20b" looks up the blob "a b".
        if (path.startsWith(prefix))
            return blobReply(request, QUrl::fromPercentEncoding(request.path.mid(prefix.toUtf8().size())));
    }
    return m_default;
}

void CloudFake::onConnection(QTcpSocket *socket)
{
    ++m_connections;
    socket->setParent(this);
    m_sockets.append(socket);
    // The limits are read when the client connects, so changing them does not affect connections
    // already open.
    m_parsers.insert(socket, std::make_shared<HttpRequestParser>(m_bodyStoreLimit, m_partStoreLimit));
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
    connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
        m_parsers.remove(socket);
        // The socket is still emitting its signal here, so it may not be deleted directly.
        socket->deleteLater();
    });
}

void CloudFake::onReadyRead(QTcpSocket *socket)
{
    // This copy of the shared pointer keeps the parser alive: answering may disconnect the socket,
    // whose handler removes the map entry, and failed() is still read below.
    auto parser = m_parsers.value(socket);
    if (!parser)
        return;
    QList<HttpRequest> done = parser->feed(socket->readAll());
    for (HttpRequest &request : done) {
        request.tls = m_tls;
        answer(socket, request);
        // A reply that closes the connection drops the requests that came after it in the same
        // bytes.
        if (socket->state() != QAbstractSocket::ConnectedState)
            break;
    }
    // Requests completed before the malformed input have been answered by now; the 400 comes last.
    if (parser->failed()) {
        socket->write("HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        socket->disconnectFromHost();
    }
}

void CloudFake::answer(QTcpSocket *socket, HttpRequest &request)
{
    // The request is recorded but no reply is chosen yet, so no queued reply is used up while it
    // waits.
    if (m_holding) {
        m_requests.append(request);
        m_held.append(qMakePair(QPointer<QTcpSocket>(socket), request));
        emit requestReceived();
        return;
    }
    HttpReply reply = replyFor(request);
    // Forces a failure mode on whatever reply was chosen; Answer leaves the reply's own mode
    // alone.
    if (m_replyMode != HttpReply::Answer)
        reply.mode = m_replyMode;
    // Recorded after replyFor(), so that the stored copy includes the captures.
    m_requests.append(request);
    emit requestReceived();
    writeReply(socket, request, reply);
}

void CloudFake::releaseHeld()
{
    const auto held = m_held;
    // Emptied before the replies go out, so a request held during this loop waits for the next
    // release.
    m_held.clear();
    for (auto entry : held) {
        // The reply is chosen now, so routes set while the request waited count. A client that has
        // gone is skipped.
        if (entry.first)
            writeReply(entry.first, entry.second, replyFor(entry.second));
    }
}

void CloudFake::writeReply(QTcpSocket *socket, const HttpRequest &request, const HttpReply &reply)
{
    if (reply.mode == HttpReply::Hold)
        return;

    QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reasonPhrase(reply.status) + "\r\n";
    for (const auto &h : reply.headers)
        head += h.first + ": " + h.second + "\r\n";
    // The modes that cut a reply short also announce the close, since the connection cannot be
    // used for another request.
    const bool closeAfter = request.header("Connection").toLower() == "close"
        || request.version == "HTTP/1.0" || reply.mode != HttpReply::Answer;
    // The cut-off modes announce at least 64 bytes, even for an empty body, so the client is still
    // waiting for data when the reply breaks off. A normal reply announces its exact size.
    if (reply.chunked && reply.mode == HttpReply::Answer)
        head += "Transfer-Encoding: chunked\r\n";
    else
        head += "Content-Length: " + QByteArray::number(qMax(reply.body.size(), reply.mode == HttpReply::Answer ? 0 : 64)) + "\r\n";
    head += closeAfter ? "Connection: close\r\n\r\n" : "Connection: keep-alive\r\n\r\n";

    socket->write(head);
    if (reply.mode == HttpReply::CloseAfterHeaders) {
        socket->flush();
        socket->disconnectFromHost();
        return;
    }
    if (reply.mode == HttpReply::CloseMidBody) {
        // A 100-byte body is cut after 50 bytes. A 10-byte body is announced as 64 and cut after
        // 5.
        socket->write(reply.body.left(qMax(1, reply.body.size() / 2)));
        socket->flush();
        socket->disconnectFromHost();
        return;
    }
    if (reply.mode == HttpReply::StallMidBody) {
        // Half of the announced length (a short body is padded to it), then silence.
        socket->write(reply.body.leftJustified(64, ' ').left(qMax(64, int(reply.body.size())) / 2));
        socket->flush();
        // The socket stays open, so the client's own timeout has to end the wait.
        return;
    }
    if (reply.chunked) {
        // Several chunks, so the client really reassembles them.
        const int step = qMax(1, reply.body.size() / 3);
        // A body of 10 bytes has step 3 and goes out as chunks of 3, 3, 3 and 1. An empty body
        // sends just the closing chunk, because a chunk of size 0 would end the reply.
        for (int at = 0; at < reply.body.size(); at += step) {
            const QByteArray piece = reply.body.mid(at, step);
            socket->write(QByteArray::number(piece.size(), 16) + "\r\n" + piece + "\r\n");
        }
        socket->write("0\r\n\r\n");
    } else {
        socket->write(reply.body);
    }
    if (closeAfter)
        socket->disconnectFromHost();
}

// ---------------------------------------------------------------- blob store, terrain, NPNT

void CloudFake::enableBlobStore(const QString &container)
{
    // An empty name turns the blob store off.
    m_container = container;
}

// Stores directly, without the checks a PUT request goes through. The path is decoded and has no
// container name, as in the lookup for requests.
void CloudFake::putBlob(const QString &path, const QByteArray &data)
{
    Blob b;
    b.data = data;
    b.blobType = "BlockBlob";
    m_blobs.insert(path, b);
}

HttpReply CloudFake::blobReply(const HttpRequest &request, const QString &rest)
{
    // Only the presence of a sig parameter counts, not its value. PUT requires it; GET and DELETE
    // do not look at it.
    const bool signedRequest = QUrlQuery(QString::fromUtf8(request.query)).hasQueryItem(QStringLiteral("sig"));
    if (request.method == "PUT") {
        if (!signedRequest)
            return HttpReply::text(403, "AuthenticationFailed");
        const QByteArray type = request.header("x-ms-blob-type");
        if (type.isEmpty())
            return HttpReply::text(400, "MissingRequiredHeader");
        Blob b;
        // Holds what the parser kept, so with a body store limit a later GET returns the shortened
        // data.
        b.data = request.body;
        b.blobType = type;
        for (const auto &h : request.headers) {
            // Names are stored in lower case, and GET sends them back as reply headers.
            if (h.first.toLower().startsWith("x-ms-meta-"))
                b.meta.insert(h.first.toLower(), h.second);
        }
        m_blobs.insert(rest, b);
        return HttpReply::text(201, QByteArray());
    }
    if (request.method == "GET") {
        if (!m_blobs.contains(rest))
            return HttpReply::text(404, "BlobNotFound");
        const Blob b = m_blobs.value(rest);
        HttpReply r;
        r.status = 200;
        r.body = b.data;
        r.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/octet-stream")));
        r.headers.append(qMakePair(QByteArray("x-ms-blob-type"), b.blobType));
        for (auto it = b.meta.constBegin(); it != b.meta.constEnd(); ++it)
            r.headers.append(qMakePair(it.key(), it.value()));
        return r;
    }
    if (request.method == "DELETE") {
        if (m_blobs.remove(rest) == 0)
            return HttpReply::text(404, "BlobNotFound");
        return HttpReply::text(202, QByteArray());
    }
    return HttpReply::text(405, "UnsupportedHttpVerb");
}

// Serves two steps: the POST answers with the link as plain text and the client then fetches that
// link. Routes are matched on the path alone, so link has to be a path without host or query.
void CloudFake::serveTerrain(const QByteArray &zip, const QString &link)
{
    route("POST", QStringLiteral("/generate"), HttpReply::text(200, link.toUtf8()));
    route("GET", link, HttpReply::typed(200, zip, "application/zip"));
}

void CloudFake::serveNpnt(const QString &testId, const QByteArray &bundleZip, bool verifySuccess,
                          const QByteArray &reportPdf)
{
    QJsonObject generated;
    generated.insert(QStringLiteral("testId"), testId);
    route("POST", QStringLiteral("/api/generate"),
          HttpReply::json(200, QJsonDocument(generated).toJson(QJsonDocument::Compact)));
    // The id in the path is checked against the one handed out by generate, so a client that mixes
    // up its ids gets 404. The lambda holds its own copies of the id and the data.
    route("GET", QStringLiteral("/api/bundle/{id}"), [testId, bundleZip](const HttpRequest &r) {
        if (r.captures.value(0) != testId)
            return HttpReply::text(404, "unknown test");
        return HttpReply::typed(200, bundleZip, "application/zip");
    });
    QJsonObject verified;
    verified.insert(QStringLiteral("success"), verifySuccess);
    route("POST", QStringLiteral("/api/verify"),
          HttpReply::json(200, QJsonDocument(verified).toJson(QJsonDocument::Compact)));
    route("GET", QStringLiteral("/api/report/{id}"), [testId, reportPdf](const HttpRequest &r) {
        if (r.captures.value(0) != testId)
            return HttpReply::text(404, "unknown test");
        return HttpReply::typed(200, reportPdf, "application/pdf");
    });
}

QByteArray CloudFake::makeZip(const QList<QPair<QByteArray, QByteArray>> &entries)
{
    QList<ZipEntrySpec> specs;
    for (const auto &e : entries)
        specs.append({e.first, e.second});
    return makeZipArchive(specs);
}

// ---------------------------------------------------------------- WebSocket

CloudFakeWebSocket::CloudFakeWebSocket(QObject *parent)
    : QObject(parent)
{
    NetworkTripwire::install();
}

CloudFakeWebSocket::~CloudFakeWebSocket()
{
    closeAll();
}

bool CloudFakeWebSocket::listen()
{
    m_tls = false;
    // Plain or TLS mode is fixed when the server object is made, so each listen call makes a new
    // one and connects its signal again.
    m_server.reset(new QWebSocketServer(QStringLiteral("CloudFake"), QWebSocketServer::NonSecureMode));
    connect(m_server.get(), &QWebSocketServer::newConnection, this, &CloudFakeWebSocket::onNewConnection);
    return m_server->listen(QHostAddress::LocalHost, 0);
}

bool CloudFakeWebSocket::listenTls(const TestCertificates &certs)
{
    if (!certs.isValid())
        return false;
    m_tls = true;
    m_server.reset(new QWebSocketServer(QStringLiteral("CloudFake"), QWebSocketServer::SecureMode));
    QSslConfiguration conf = QSslConfiguration::defaultConfiguration();
    conf.setLocalCertificate(certs.server);
    conf.setPrivateKey(certs.serverKey);
    // The copied default may demand a certificate from the peer, as it does after trustOnly();
    // clients here have none to show.
    conf.setPeerVerifyMode(QSslSocket::VerifyNone);
    m_server->setSslConfiguration(conf);
    connect(m_server.get(), &QWebSocketServer::newConnection, this, &CloudFakeWebSocket::onNewConnection);
    return m_server->listen(QHostAddress::LocalHost, 0);
}

quint16 CloudFakeWebSocket::port() const
{
    return m_server ? m_server->serverPort() : 0;
}

QUrl CloudFakeWebSocket::url(const QString &pathAndQuery) const
{
    return QUrl(QStringLiteral("%1://127.0.0.1:%2%3")
                    .arg(m_tls ? QStringLiteral("wss") : QStringLiteral("ws"))
                    .arg(port())
                    .arg(pathAndQuery));
}

int CloudFakeWebSocket::clientCount() const
{
    int n = 0;
    // Clients that left stay in the list, so the state has to be checked.
    for (const auto &c : m_clients) {
        if (c && c->state() == QAbstractSocket::ConnectedState)
            ++n;
    }
    return n;
}

bool CloudFakeWebSocket::waitForMessages(int count, int timeoutMs)
{
    return waitUntil([&] { return m_messages.size() >= count; }, timeoutMs);
}

bool CloudFakeWebSocket::waitForClients(int count, int timeoutMs)
{
    // Counts completed handshakes, including those of clients that have since left, unlike
    // clientCount().
    return waitUntil([&] { return m_handshakes.size() >= count; }, timeoutMs);
}

void CloudFakeWebSocket::sendToAll(const QString &text)
{
    for (const auto &c : qAsConst(m_clients)) {
        if (c)
            c->sendTextMessage(text);
    }
}

void CloudFakeWebSocket::closeAll()
{
    for (const auto &c : qAsConst(m_clients)) {
        if (c)
            c->close();
    }
}

void CloudFakeWebSocket::onNewConnection()
{
    while (QWebSocket *socket = m_server->nextPendingConnection()) {
        socket->setParent(this);
        m_clients.append(socket);
        m_handshakes.append(socket->requestUrl());
        // Text messages are stored before the signal, so a slot already finds the new one in the
        // list. Binary messages are not recorded.
        connect(socket, &QWebSocket::textMessageReceived, this, [this](const QString &text) {
            m_messages.append(text);
            emit messageReceived(text);
        });
        connect(socket, &QWebSocket::disconnected, socket, &QObject::deleteLater);
        emit clientConnected();
    }
}

// The TLS side of the endpoint, reached through the front relay.
class TlsSessionDropper::Sessions : public QTcpServer
{
public:
    // Called without a check, so it has to be set before the server listens.
    std::function<void(qintptr)> onIncoming;

protected:
    void incomingConnection(qintptr descriptor) override { onIncoming(descriptor); }
};

// Two servers work in a row: clients connect to m_front, which relays raw bytes to the TLS server
// m_sessions. Since the client's TCP connection ends at the relay, the TLS session behind it can
// finish without closing that connection.
TlsSessionDropper::TlsSessionDropper(const TestCertificates &certs, QObject *parent)
    : QObject(parent)
    , m_front(new QTcpServer)
    , m_sessions(new Sessions)
{
    m_sessions->onIncoming = [this, certs](qintptr descriptor) {
        auto *socket = new QSslSocket(this);
        if (!socket->setSocketDescriptor(descriptor)) {
            delete socket;
            return;
        }
        socket->setLocalCertificate(certs.server);
        socket->setPrivateKey(certs.serverKey);
        socket->setPeerVerifyMode(QSslSocket::VerifyNone);
        m_tls.append(socket);
        // An entry in m_pending means the upgrade request is still being collected;
        // onSessionBytes() removes it after the reply.
        m_pending.insert(socket, QByteArray());
        connect(socket, &QSslSocket::readyRead, this, [this, socket] { onSessionBytes(socket); });
        connect(socket, &QSslSocket::disconnected, this, [this, socket] {
            m_pending.remove(socket);
            socket->deleteLater();
        });
        socket->startServerEncryption();
    };
    connect(m_front.get(), &QTcpServer::newConnection, this, &TlsSessionDropper::onFrontConnection);
}

TlsSessionDropper::~TlsSessionDropper() = default;

bool TlsSessionDropper::listen()
{
    // False if either server cannot listen.
    return m_sessions->listen(QHostAddress::LocalHost, 0) && m_front->listen(QHostAddress::LocalHost, 0);
}

QUrl TlsSessionDropper::url(const QString &pathAndQuery) const
{
    // Carries the relay's port; the TLS server's own port is used just by the relay.
    return QUrl(QStringLiteral("wss://127.0.0.1:%1%2").arg(m_front->serverPort()).arg(pathAndQuery));
}

void TlsSessionDropper::onFrontConnection()
{
    while (QTcpSocket *client = m_front->nextPendingConnection()) {
        client->setParent(this);
        auto *inner = new QTcpSocket(this);
        m_clients.append(client);
        // Bytes written while the inner connection opens are kept until it is up.
        inner->connectToHost(QHostAddress::LocalHost, m_sessions->serverPort());
        // The bytes pass through still encrypted. Using the other socket as context ends the relay
        // when that socket is deleted.
        connect(client, &QTcpSocket::readyRead, inner, [client, inner] { inner->write(client->readAll()); });
        connect(inner, &QTcpSocket::readyRead, client, [client, inner] { client->write(inner->readAll()); });
        // The inner side closing after its alert leaves the client's connection open.
        connect(client, &QTcpSocket::disconnected, inner, [client, inner] {
            // Closing works in this direction only: a client that leaves takes the inner
            // connection with it.
            inner->disconnectFromHost();
            inner->deleteLater();
            client->deleteLater();
        });
    }
}

// Sends the TLS closing alert and closes the inner connections; the relay passes the alert on
// while its own client connections stay up. dropConnections() is the counterpart that closes
// those.
void TlsSessionDropper::endTlsSessions()
{
    for (const auto &s : qAsConst(m_tls)) {
        if (s)
            s->disconnectFromHost();
    }
}

void TlsSessionDropper::dropConnections()
{
    for (const auto &c : qAsConst(m_clients)) {
        if (c)
            c->disconnectFromHost();
    }
}

// Answers the WebSocket upgrade by hand, just far enough for a client to consider itself
// connected. The request may arrive in pieces and is collected until its blank line.
void TlsSessionDropper::onSessionBytes(QSslSocket *socket)
{
    const QByteArray bytes = socket->readAll();
    if (!m_pending.contains(socket))
        return; // upgraded: frames are not read
    QByteArray &head = m_pending[socket];
    head += bytes;
    const int end = head.indexOf("\r\n\r\n");
    if (end < 0)
        return;
    const QList<QByteArray> lines = head.left(end).split('\n');
    QByteArray key;
    for (const QByteArray &line : lines) {
        const int colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed().toLower() == "sec-websocket-key")
            key = line.mid(colon + 1).trimmed();
    }
    // The request line "GET /ws?x=1 HTTP/1.1" records "/ws?x=1".
    m_targets.append(lines.value(0).trimmed().split(' ').value(1));
    // The WebSocket standard asks for the SHA-1 of the client's key joined with this fixed text,
    // in Base64; a client refuses the connection if it does not match.
    const QByteArray accept =
        QCryptographicHash::hash(key + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11", QCryptographicHash::Sha1).toBase64();
    socket->write("HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                  "Sec-WebSocket-Accept: " + accept + "\r\n\r\n");
    // Ends the handshake stage and also the life of the reference head, so this has to stay last.
    m_pending.remove(socket);
}

// Fills in just the settings that are missing, so servers a test has already configured stay as
// they are. The rest point at a closed loopback port, where requests fail quickly.
void CloudFake::keepStationOffline(QSettings &settings)
{
    const quint16 port = closedPort();
    if (!settings.contains(QStringLiteral("ServerConfiguration/apiHost"))) {
        // This setting includes the "://", unlike the firmware servers' Scheme below.
        settings.setValue(QStringLiteral("ServerConfiguration/scheme"), QStringLiteral("http://"));
        settings.setValue(QStringLiteral("ServerConfiguration/apiHost"), QStringLiteral("127.0.0.1"));
        settings.setValue(QStringLiteral("ServerConfiguration/apiPort"), port);
    }
    for (const char *server : {"ardupilot", "px4", "vendor"}) {
        const QString key = QStringLiteral("FirmwareServers/") + QLatin1String(server);
        if (!settings.contains(key + QStringLiteral("Host"))) {
            settings.setValue(key + QStringLiteral("Scheme"), QStringLiteral("http"));
            settings.setValue(key + QStringLiteral("Host"), QStringLiteral("127.0.0.1"));
            settings.setValue(key + QStringLiteral("Port"), port);
        }
    }
    // The dashboard's connectivity probe and weather request.
    if (!settings.contains(QStringLiteral("NetConnectivity/probeUrl")))
        settings.setValue(QStringLiteral("NetConnectivity/probeUrl"),
                          QStringLiteral("http://127.0.0.1:%1/").arg(port));
    if (!settings.contains(QStringLiteral("WeatherForcast/baseUrl")))
        settings.setValue(QStringLiteral("WeatherForcast/baseUrl"), QStringLiteral("http://127.0.0.1:%1").arg(port));
    if (!settings.contains(QStringLiteral("FlyView/mapPlugin"))) {
        // This Qt Location plugin shows overlay items without fetching map tiles.
        settings.setValue(QStringLiteral("FlyView/mapPlugin"), QStringLiteral("itemsoverlay"));
        settings.setValue(QStringLiteral("FlyView/mapPluginParameters"), QString());
    }
    settings.sync();
}

// Overwrites existing values, unlike keepStationOffline(). The settings file depends on the
// application name, so that has to be set before the call.
void CloudFake::pointStationAt(quint16 apiPort, quint16 messagingPort, const QVariantMap &extra)
{
    QSettings s(QStringLiteral("zorv"), QCoreApplication::applicationName());
    s.beginGroup(QStringLiteral("ServerConfiguration"));
    s.setValue(QStringLiteral("scheme"), QStringLiteral("http://"));
    s.setValue(QStringLiteral("apiHost"), QStringLiteral("127.0.0.1"));
    s.setValue(QStringLiteral("apiPort"), apiPort);
    // A messagingPort of 0 leaves the messaging settings untouched.
    if (messagingPort != 0) {
        s.setValue(QStringLiteral("webSocketScheme"), QStringLiteral("ws://"));
        s.setValue(QStringLiteral("messagingHost"), QStringLiteral("127.0.0.1"));
        s.setValue(QStringLiteral("messagingPort"), messagingPort);
    }
    // Written last and inside the group: keys in extra are relative to ServerConfiguration and win
    // over the values set above.
    for (auto it = extra.cbegin(); it != extra.cend(); ++it)
        s.setValue(it.key(), it.value());
    s.endGroup();
    s.sync();
}

QList<QJsonObject> CloudFakeWebSocket::messagesOfKind(const QStringList &texts, const QString &key)
{
    QList<QJsonObject> out;
    for (const QString &t : texts) {
        // Text that is not a JSON object reads as an empty object, whose key is empty, so it is
        // left out when a real key is asked for.
        const QJsonObject o = QJsonDocument::fromJson(t.toUtf8()).object();
        if (o.value(QStringLiteral("key")).toString() == key)
            out << o;
    }
    return out;
}
