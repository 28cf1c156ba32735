#ifndef LIVEDRONETRACKER_H
#define LIVEDRONETRACKER_H

#include <QNetworkRequest>
#include <QObject>
#include <QString>

class QNetworkReply;
class StreamTarget;

// The cloud's REST side of live tracking: a live session of the current drone (stream key,
// stream address, topic), a tracking topic, its deletion, and the pilot flight-data posts. Every
// request goes on the cloud request path and only the slot of the latest request handles
// replies, earlier ones still in flight included.
class LiveDroneTracker : public QObject
{
    Q_OBJECT
public:
    static LiveDroneTracker *getInstance();

    // Where a session's stream address and key go; null hands them nowhere.
    void setStreamTarget(StreamTarget *target) { m_streamTarget = target; }

public slots:
    void getNewSession();
    void getTopicLocation(QString data);
    // Also the answer to a dropped vehicle link (wired by the application).
    void deleteTopicLocation();
    void publishLocation(QString jsondata);
    void publishFlightLog(QString msg);
    QString getLiveTrackingAllowedStatus() const { return m_liveTrackingMessage; }

    void handleGetNewSessionResponse(QNetworkReply *reply);
    void handleGetTopicResponse(QNetworkReply *reply);
    void handleAPIPublishResponse(QNetworkReply *reply);

signals:
    void topicReceived(QString topic);
    void getNewSessionResponse(QString msg);

private:
    explicit LiveDroneTracker(QObject *parent = nullptr);
    Q_DISABLE_COPY(LiveDroneTracker)

    using ReplySlot = void (LiveDroneTracker::*)(QNetworkReply *);
    // Points every reply still to come at `slot` (none for a null one) and builds the request.
    QNetworkRequest prepare(const QString &url, ReplySlot slot);
    // Hands the reply to the slot of the latest request when it finishes, then releases it.
    void watch(QNetworkReply *reply);

    const QString m_messageKey = QStringLiteral("message");
    const QString m_newTopicKey = QStringLiteral("newTopic");
    const QString m_upstreamTopicKey = QStringLiteral("upstream_topic");
    const QString m_streamKeyKey = QStringLiteral("streamKey");
    const QString m_streamUriKey = QStringLiteral("stream_uri");

    QString m_streamKey;
    QString m_streamUri;
    QString m_upstreamTopic;
    QString m_currentTopic;
    QString m_liveTrackingMessage;

    ReplySlot m_replySlot = nullptr;
    StreamTarget *m_streamTarget = nullptr;
};

#endif // LIVEDRONETRACKER_H
