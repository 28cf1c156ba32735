#ifndef CLOUDFAKE_H
#define CLOUDFAKE_H

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QNetworkProxyFactory>
#include <QObject>
#include <QSettings>
#include <QPair>
#include <QPointer>
#include <QSslCertificate>
#include <QSslKey>
#include <QStringList>
#include <QTcpServer>
#include <QUrl>
#include <QVariantMap>

#include <functional>
#include <memory>

class QSslSocket;
class QTcpSocket;
class QWebSocket;
class QWebSocketServer;

using HttpHeaders = QList<QPair<QByteArray, QByteArray>>;

// One part of a multipart/form-data body, raw headers kept as sent.
struct MultipartPart {
    HttpHeaders headers;
    QByteArray body;       // up to the parser's store limit
    qint64 size = 0;       // every byte of the part, stored or only counted
    QByteArray header(const QByteArray &name) const;
    QByteArray name() const;     // the Content-Disposition name
    QByteArray fileName() const; // the Content-Disposition filename, empty when none
};

// Incremental multipart parser: bytes may arrive in any split; parts above `storeLimit` bytes
// are counted, not kept.
class MultipartParser
{
public:
    MultipartParser(const QByteArray &boundary, qint64 storeLimit = -1);
    static QByteArray boundaryOf(const QByteArray &contentType);
    void feed(const QByteArray &bytes);
    bool finished() const { return m_state == Done; }
    bool malformed() const { return m_malformed; }
    QList<MultipartPart> parts() const { return m_parts; }

private:
    void appendBody(const char *data, qint64 n);
    enum State { Preamble, Headers, Body, Done };
    QByteArray m_delimiter; // "\r\n--" + boundary
    qint64 m_storeLimit;
    State m_state = Preamble;
    QByteArray m_buffer;
    QList<MultipartPart> m_parts;
    bool m_malformed = false;
};

// A request as the fake received it.
struct HttpRequest {
    QByteArray method;
    QByteArray target; // path and query as sent
    QByteArray path;   // raw (not decoded) path
    QByteArray query;  // raw query, without "?"
    QByteArray version;
    HttpHeaders headers;
    QByteArray body;   // up to the body store limit
    qint64 bodySize = 0;
    bool chunked = false;
    QStringList captures; // "{name}" segments of the matched route, percent-decoded
    QList<MultipartPart> parts;
    bool tls = false;
    QByteArray header(const QByteArray &name) const;
    QString decodedPath() const;
    QString queryValue(const QString &key) const;
};

// What the fake answers.
struct HttpReply {
    // Hold: the request is read and never answered. StallMidBody: the status line, the headers
    // and half of the body are sent, then nothing more, the connection left open.
    enum Mode { Answer, Hold, CloseAfterHeaders, CloseMidBody, StallMidBody };
    int status = 200;
    HttpHeaders headers;
    QByteArray body;
    Mode mode = Answer;
    bool chunked = false;
    static HttpReply typed(int status, const QByteArray &body, const QByteArray &contentType);
    static HttpReply json(int status, const QByteArray &body);
    static HttpReply text(int status, const QByteArray &body);
    static HttpReply hold();
    static HttpReply close(Mode mode, int status = 200, const QByteArray &body = QByteArray());
};

// Incremental HTTP/1.1 request parser (Content-Length, chunked, keep-alive pipelines).
class HttpRequestParser
{
public:
    explicit HttpRequestParser(qint64 bodyStoreLimit = -1, qint64 partStoreLimit = -1);
    // Feeds bytes; returns the requests completed by them, in order.
    QList<HttpRequest> feed(const QByteArray &bytes);
    bool failed() const { return m_failed; }

private:
    bool parseHead(const QByteArray &head);
    void takeBody(const char *data, qint64 n);
    void finishRequest(QList<HttpRequest> &out);
    enum State { Head, FixedBody, ChunkSize, ChunkData, ChunkDataEnd, Trailer };
    qint64 m_bodyStoreLimit;
    qint64 m_partStoreLimit;
    State m_state = Head;
    QByteArray m_buffer;
    HttpRequest m_current;
    qint64 m_remaining = 0;
    std::unique_ptr<MultipartParser> m_multipart;
    bool m_failed = false;
};

// Made with the openssl command at test time: a CA and a server certificate for 127.0.0.1 and
// localhost signed by it.
struct TestCertificates {
    QSslCertificate ca;
    QSslCertificate server;
    QSslKey serverKey;
    QString error;
    // Writes its files into `dir` (created when missing).
    static TestCertificates create(const QString &dir);
    bool isValid() const { return error.isEmpty() && !ca.isNull() && !server.isNull() && !serverKey.isNull(); }
    // The station trusts exactly these CAs (and nothing of the system) from now on.
    static void trustOnly(const QList<QSslCertificate> &cas);
};

// Fails and records every network request of this process that is not for the loopback host.
class NetworkTripwire : public QNetworkProxyFactory
{
public:
    static void install();
    static QStringList hits();
    static void clearHits();
    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery &query) override;
};

// The cloud as the station's tests see it: an HTTP/1.1 server on 127.0.0.1 (optionally TLS) with a
// route table of scripted replies, a blob store, terrain and NPNT artefact-server routes, and a
// record of every request. Unrouted requests get the default reply (setResponse; 404 at first).
class CloudFake : public QObject
{
    Q_OBJECT
public:
    using Handler = std::function<HttpReply(const HttpRequest &)>;
    using Request = HttpRequest;

    explicit CloudFake(QObject *parent = nullptr);
    ~CloudFake() override;

    bool listen();                                    // plain http, port 0
    bool listenTls(const TestCertificates &certs);    // https, port 0
    // Plain http again on a port it listened on before (a server that went away and came back).
    bool listenAt(quint16 port);
    // The server goes away: no new connection is taken, the open ones are dropped.
    void stopListening();
    quint16 port() const;
    QString host() const { return QStringLiteral("127.0.0.1"); }
    QString scheme() const { return m_tls ? QStringLiteral("https") : QStringLiteral("http"); }
    QUrl url(const QString &path = QStringLiteral("/")) const;

    // Routes: `pattern` is an exact path ("/a/b"), a prefix ("/a/*"), or holds "{name}" segments
    // that capture one path segment each. The method "*" matches any. Queued replies are used in
    // order and the last one stays; a handler answers every request.
    void route(const QByteArray &method, const QString &pattern, const HttpReply &reply);
    void route(const QByteArray &method, const QString &pattern, const Handler &handler);
    void clearRoutes();
    // The reply for requests no route takes.
    void setResponse(int status, const QByteArray &body,
                     const QByteArray &contentType = QByteArrayLiteral("application/json"));
    void setDefaultReply(const HttpReply &reply) { m_default = reply; }
    void setSilent(bool silent); // default reply holds (never answers)
    // Every reply from now on, routed or not, goes out in `mode` (Hold: never answered,
    // StallMidBody: stops half way through its body); Answer gives each reply its own mode back.
    void setReplyMode(HttpReply::Mode mode) { m_replyMode = mode; }
    // While holding, requests are recorded and left unanswered until releaseHeld() answers them
    // with the replies of that moment (so a test decides the order replies arrive in).
    void setHolding(bool holding) { m_holding = holding; }
    void releaseHeld();
    int heldCount() const { return m_held.size(); }
    void setBodyStoreLimit(qint64 bytes) { m_bodyStoreLimit = bytes; }
    void setPartStoreLimit(qint64 bytes) { m_partStoreLimit = bytes; }

    QList<HttpRequest> requests() const { return m_requests; }
    int requestCount() const { return m_requests.size(); }
    QList<HttpRequest> requestsTo(const QString &pathPrefix) const;
    bool waitForRequests(int count, int timeoutMs = 5000);
    void clearRequests() { m_requests.clear(); }
    int connectionCount() const { return m_connections; }
    // Drops every open connection (a held request's client sees the remote close).
    void dropConnections();

    // Blob storage under "/<container>/...": PUT needs a SAS query ("sig=") and "x-ms-blob-type"
    // (201), GET 200/404, DELETE 202/404; "x-ms-meta-*" headers are kept.
    struct Blob {
        QByteArray data;
        QMap<QByteArray, QByteArray> meta;
        QByteArray blobType;
    };
    void enableBlobStore(const QString &container);
    QMap<QString, Blob> blobs() const { return m_blobs; } // key: path below the container, decoded
    void putBlob(const QString &path, const QByteArray &data);
    void clearBlobs() { m_blobs.clear(); }

    // Terrain service: POST /generate answers `link` (a path on this server) that serves `zip`.
    void serveTerrain(const QByteArray &zip, const QString &link = QStringLiteral("/terrain/terrain_test.zip"));

    // NPNT artefact server: generate answers `testId`, bundle serves `bundleZip`, verify answers
    // {"success": verifySuccess}, report serves `reportPdf`.
    void serveNpnt(const QString &testId, const QByteArray &bundleZip, bool verifySuccess,
                   const QByteArray &reportPdf);

    // A loopback port that nothing listens on (bound briefly, then released).
    static quint16 closedPort();
    // Keeps a station run on this machine: the cloud API and the firmware catalogue at a closed
    // loopback port, maps without tiles from the network, the connectivity probe and the weather at the same port.
    // Keys the run set itself stay as they are.
    static void keepStationOffline(QSettings &settings);
    // Points the station's cloud settings (before the configuration is first built) at a fake on
    // 127.0.0.1: the API at `apiPort`, the messaging WebSocket at `messagingPort` when one is
    // given, and `extra` keys of the same settings group as given.
    static void pointStationAt(quint16 apiPort, quint16 messagingPort = 0, const QVariantMap &extra = {});

    // A minimal stored zip archive (no compression) of the given entries, names taken as given.
    static QByteArray makeZip(const QList<QPair<QByteArray, QByteArray>> &entries);

signals:
    void requestReceived();

private:
    class Server;
    void onConnection(QTcpSocket *socket);
    void onReadyRead(QTcpSocket *socket);
    void answer(QTcpSocket *socket, HttpRequest &request);
    void writeReply(QTcpSocket *socket, const HttpRequest &request, const HttpReply &reply);
    HttpReply replyFor(HttpRequest &request);
    HttpReply blobReply(const HttpRequest &request, const QString &rest);
    static bool matches(const QString &pattern, const QString &path, QStringList *captures);

    struct Route {
        QByteArray method;
        QString pattern;
        QList<HttpReply> queue;
        Handler handler;
    };
    std::unique_ptr<Server> m_server;
    bool m_tls = false;
    TestCertificates m_certs;
    QList<Route> m_routes;
    HttpReply m_default;
    QList<HttpRequest> m_requests;
    QHash<QTcpSocket *, std::shared_ptr<HttpRequestParser>> m_parsers;
    QList<QPointer<QTcpSocket>> m_sockets;
    qint64 m_bodyStoreLimit = -1;
    qint64 m_partStoreLimit = -1;
    int m_connections = 0;
    bool m_holding = false;
    HttpReply::Mode m_replyMode = HttpReply::Answer;
    QList<QPair<QPointer<QTcpSocket>, HttpRequest>> m_held;
    QString m_container;
    QMap<QString, Blob> m_blobs;
};

// The WebSocket side of the cloud: ws:// or wss:// on 127.0.0.1, recording handshake URLs and
// the messages each client sent.
class CloudFakeWebSocket : public QObject
{
    Q_OBJECT
public:
    explicit CloudFakeWebSocket(QObject *parent = nullptr);
    ~CloudFakeWebSocket() override;
    bool listen();
    bool listenTls(const TestCertificates &certs);
    quint16 port() const;
    QUrl url(const QString &pathAndQuery = QStringLiteral("/")) const;
    QList<QUrl> handshakeUrls() const { return m_handshakes; }
    QStringList messages() const { return m_messages; }
    int clientCount() const;
    bool waitForMessages(int count, int timeoutMs = 5000);
    bool waitForClients(int count, int timeoutMs = 5000);
    void sendToAll(const QString &text);
    void closeAll();
    void clear() { m_messages.clear(); m_handshakes.clear(); }
    // The JSON objects among `texts` whose "key" is `key`, in order.
    static QList<QJsonObject> messagesOfKind(const QStringList &texts, const QString &key);

signals:
    void messageReceived(const QString &text);
    void clientConnected();

private:
    void onNewConnection();
    std::unique_ptr<QWebSocketServer> m_server;
    bool m_tls = false;
    QList<QPointer<QWebSocket>> m_clients;
    QList<QUrl> m_handshakes;
    QStringList m_messages;
};

// A bare wss:// endpoint on 127.0.0.1 that completes the WebSocket opening handshake and can end
// the TLS session under a client without a WebSocket closing handshake: the client receives the
// TLS close alert while its TCP connection stays open, as behind a proxy that keeps the client's
// side. Messages from clients are not read.
class TlsSessionDropper : public QObject
{
    Q_OBJECT
public:
    explicit TlsSessionDropper(const TestCertificates &certs, QObject *parent = nullptr);
    ~TlsSessionDropper() override;
    bool listen();
    QUrl url(const QString &pathAndQuery = QStringLiteral("/")) const;
    QList<QByteArray> handshakeTargets() const { return m_targets; } // request targets as sent
    // Sends each session's TLS close alert.
    void endTlsSessions();
    // Closes every client connection.
    void dropConnections();

private:
    class Sessions;
    void onFrontConnection();
    void onSessionBytes(QSslSocket *socket);
    std::unique_ptr<QTcpServer> m_front;
    std::unique_ptr<Sessions> m_sessions;
    QList<QPointer<QTcpSocket>> m_clients;
    QList<QPointer<QSslSocket>> m_tls;
    QHash<QSslSocket *, QByteArray> m_pending; // bytes of an opening handshake not yet complete
    QList<QByteArray> m_targets;
};

#endif // CLOUDFAKE_H
