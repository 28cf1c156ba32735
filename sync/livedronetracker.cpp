/*
 * Talks to the cloud's REST service about live tracking and turns its replies into stored state
 * and signals. Each request passes through prepare(), which records the reply slot and builds the
 * request, then through watch(), which runs that slot when the transfer finishes. The session and
 * topic replies set m_currentTopic, which deletion puts in its URL and the publish replies
 * announce again. A good session reply may also pass the stream address and key to the
 * StreamTarget, so that has to be set beforehand.
 */
#include "sync/livedronetracker.h"

#include "base/cloudrequest.h"
#include "base/streamtarget.h"
#include "cloud/apiprocessor.h"
#include "cloud/dronedetailshelper.h"
#include "cloud/serverconfiguration.h"

#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QUrl>

namespace {
// A 201 whose transfer completed.
bool isCreated(QNetworkReply *reply)
{
    // The status arrives with the headers, so a reply can carry 201 and still break off in its
    // body; both tests are needed. A plain 200 does not count either.
    return APIProcessor::httpStatus(reply) == 201 && reply->error() == QNetworkReply::NoError;
}
} // namespace

LiveDroneTracker *LiveDroneTracker::getInstance()
{
    static LiveDroneTracker *instance = new LiveDroneTracker();
    return instance;
}

LiveDroneTracker::LiveDroneTracker(QObject *parent) : QObject(parent) {}

QNetworkRequest LiveDroneTracker::prepare(const QString &url, ReplySlot slot)
{
    // Kept as a member, not bound to one reply: if deleteTopicLocation() runs while a publish is
    // in flight, the publish reply finds null here and emits nothing.
    m_replySlot = slot;
    QNetworkRequest request = ServerConfiguration::getInstance()->cloudRequest(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    return request;
}

void LiveDroneTracker::watch(QNetworkReply *reply)
{
    // Every reply is released, whichever slot (if any) reads it.
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        if (m_replySlot)
            (this->*m_replySlot)(reply);
    });
    // Connected after the lambda, so it runs second; deleteLater also waits for the event loop,
    // which keeps the reply valid while the slot reads it.
    connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
}

void LiveDroneTracker::getNewSession()
{
    const QJsonObject body{{QStringLiteral("droneID"), DroneDetailsHelper::getInstance()->getCurrentDroneID()}};
    const QNetworkRequest request = prepare(ServerConfiguration::getInstance()->getCreateNewGcsSessionUrl(),
                                            &LiveDroneTracker::handleGetNewSessionResponse);
    watch(CloudRequest::manager()->post(request, QJsonDocument(body).toJson(QJsonDocument::Indented)));
}

void LiveDroneTracker::getTopicLocation(QString data)
{
    watch(CloudRequest::manager()->get(prepare(ServerConfiguration::getInstance()->getNewTopicUrl(data),
                                               &LiveDroneTracker::handleGetTopicResponse)));
}

void LiveDroneTracker::deleteTopicLocation()
{
    qDebug() << "LiveDroneTracker: deleting topic" << m_currentTopic;
    // With a null slot the outcome goes unread, and m_currentTopic keeps its value.
    watch(CloudRequest::manager()->deleteResource(
        prepare(ServerConfiguration::getInstance()->getTopicsUrl(m_currentTopic), nullptr)));
}

void LiveDroneTracker::publishLocation(QString jsondata)
{
    watch(CloudRequest::manager()->post(prepare(ServerConfiguration::getInstance()->getPilotFlightAllDataUrl(),
                                                &LiveDroneTracker::handleAPIPublishResponse),
                                        jsondata.toUtf8()));
}

void LiveDroneTracker::publishFlightLog(QString msg)
{
    watch(CloudRequest::manager()->post(prepare(ServerConfiguration::getInstance()->getPilotFlightAllDataUrl(),
                                                &LiveDroneTracker::handleAPIPublishResponse),
                                        msg.toUtf8()));
}

void LiveDroneTracker::handleGetNewSessionResponse(QNetworkReply *reply)
{
    const QJsonObject object = APIProcessor::replyObject(reply->readAll());
    const int status = APIProcessor::httpStatus(reply);
    // These three fields are replaced before the status is checked, so a failed reply overwrites
    // them too; m_currentTopic changes only after the check.
    m_streamKey = APIProcessor::jsonText(object.value(m_streamKeyKey));
    m_upstreamTopic = APIProcessor::jsonText(object.value(m_upstreamTopicKey));
    // Drops a literal "{}" placeholder, so "live/{}" becomes "live/".
    m_streamUri = APIProcessor::jsonText(object.value(m_streamUriKey)).remove(QStringLiteral("{}"));
    // The key is a credential of the stream: only whether one came is logged.
    qDebug() << "LiveDroneTracker: session reply" << status << "topic" << m_upstreamTopic << "stream address"
             << m_streamUri << "stream key" << (m_streamKey.isEmpty() ? "none" : "received");
    if (!APIProcessor::isGoodReply(reply)) {
        emit getNewSessionResponse(QStringLiteral("FailedToGetNewSession"));
        return;
    }
    // A good reply without a topic leaves the earlier one in use.
    if (!m_upstreamTopic.isEmpty())
        m_currentTopic = m_upstreamTopic;
    if (!m_streamKey.isEmpty()) {
        if (!StreamTarget::isStreamingBaseUrl(m_streamUri))
            qDebug() << "LiveDroneTracker: the session's stream address is no RTMP address; the camera keeps its own";
        else if (!m_streamTarget)
            qDebug() << "LiveDroneTracker: no stream target, the stream key is not handed on";
        else {
            m_streamTarget->setStreamingBaseUrl(m_streamUri);
            m_streamTarget->setStreamKey(m_streamKey);
        }
    }
    // Sent for every good reply, even when no key came or it was not handed on.
    emit getNewSessionResponse(QStringLiteral("ReceivedNewSession"));
}

void LiveDroneTracker::handleGetTopicResponse(QNetworkReply *reply)
{
    const QJsonObject object = APIProcessor::replyObject(reply->readAll());
    const int status = APIProcessor::httpStatus(reply);
    // Stored whatever the status; only the signal waits for a completed 201.
    m_currentTopic = APIProcessor::jsonText(object.value(m_newTopicKey));
    m_liveTrackingMessage = APIProcessor::jsonText(object.value(m_messageKey));
    qDebug() << "LiveDroneTracker: topic reply" << status << m_currentTopic << m_liveTrackingMessage;
    if (isCreated(reply))
        emit topicReceived(m_currentTopic);
}

void LiveDroneTracker::handleAPIPublishResponse(QNetworkReply *reply)
{
    qDebug() << "LiveDroneTracker: publish reply" << APIProcessor::httpStatus(reply);
    // Repeats the topic already held; the publish reply's body is not read.
    if (isCreated(reply))
        emit topicReceived(m_currentTopic);
}
