#ifndef APIPROCESSOR_H
#define APIPROCESSOR_H

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <functional>

class QNetworkAccessManager;
class QNetworkReply;
class ServerConfiguration;

// Second base (after QObject) of every cloud reply processor: a processor reads one kind of reply
// into its members and announces it with dataReady(its name).
class APIProcessor
{
public:
    APIProcessor();
    virtual ~APIProcessor();

    virtual void dataReady(QString apiString) = 0;
    virtual void handleAPIResponse(QNetworkReply *reply) = 0;

    // The HTTP status of the reply, 0 when it carries none (transport or TLS failure).
    static int httpStatus(QNetworkReply *reply);
    // The same for a reply that must have arrived whole: 0 when the transfer broke off, whatever
    // status line came before.
    static int completedHttpStatus(QNetworkReply *reply);
    // Status 200 or 201 and a transfer that completed (a connection lost after the headers
    // leaves a good status on a cut body).
    static bool isGoodReply(QNetworkReply *reply);
    // A 2xx status.
    static bool isSuccessStatus(int status) { return status >= 200 && status < 300; }
    // The top-level object of a JSON body; anything else gives an empty object.
    static QJsonObject replyObject(const QByteArray &body);
    // A JSON string, else an empty text.
    static QString jsonText(const QJsonValue &value);
    // A JSON number that is whole and fits an int, else 0 (a boolean, a string or a fraction is 0).
    static int jsonInt(const QJsonValue &value);
    // A reply body as the debug log may show it: the values of the top-level `secretKeys` of a
    // JSON object hidden; a body that is no JSON object but names one of them shows its size only.
    static QString loggableBody(const QByteArray &body, const QStringList &secretKeys);

    // A reply whose JSON carries the server's message under `key`: the message and the status.
    // False for a 302, which is never a result and is not announced.
    static bool readMessageReply(QNetworkReply *reply, const QString &key, QString *message, int *status);

    // A manager without parent for one request; it and its reply are released once the reply's
    // slots have run.
    static QNetworkAccessManager *newRequestManager();
    // Called as each cloud request's manager is made (the shell probes the network then); empty
    // for none.
    static void setRequestObserver(std::function<void()> observer);

protected:
    ServerConfiguration *m_serverConfig;
};

#endif // APIPROCESSOR_H
