#ifndef APIPROCESSOR_H
#define APIPROCESSOR_H

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>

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

    // The HTTP status of the reply, 0 when it carries none (transport or TLS failure),
    // CloudRequest::TimedOutStatus when the server did not answer in time.
    static int httpStatus(QNetworkReply *reply);
    // The same for a reply that must have arrived whole: 0 when the transfer broke off, whatever
    // status line came before (CloudRequest::TimedOutStatus when it ran out of time).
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

    // A reply whose JSON carries the server's message under `key`: the message and the status.
    // False for a 302, which is never a result and is not announced.
    static bool readMessageReply(QNetworkReply *reply, const QString &key, QString *message, int *status);

protected:
    ServerConfiguration *m_serverConfig;
};

#endif // APIPROCESSOR_H
