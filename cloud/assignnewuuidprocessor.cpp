/*
 * Copies three text fields and the status out of a reply, then signals listeners unless the status
 * is 302. Each reply overwrites all of them, so a field absent from the body ends up empty rather
 * than keeping its earlier value.
 */
#include "cloud/assignnewuuidprocessor.h"

#include <QDebug>
#include <QNetworkReply>

AssignNewUUIDProcessor::AssignNewUUIDProcessor()
    : m_uuidKey(QStringLiteral("uuid")), m_droneIdKey(QStringLiteral("droneID")), m_usernameKey(QStringLiteral("username"))
{
}

AssignNewUUIDProcessor::~AssignNewUUIDProcessor() = default;

void AssignNewUUIDProcessor::handleAPIResponse(QNetworkReply *reply)
{
    const QByteArray body = reply->readAll();
    qDebug() << "AssignNewUUIDProcessor: reply of" << body.size() << "bytes";
    const QJsonObject object = replyObject(body);
    m_uuid = jsonText(object.value(m_uuidKey));
    m_droneId = jsonText(object.value(m_droneIdKey));
    m_username = jsonText(object.value(m_usernameKey));
    m_statusCode = httpStatus(reply);
    qDebug() << "Status code :" << m_statusCode;
    // By now the members already hold this reply's values, 302 or not.
    if (m_statusCode == 302)
        return;
    // The enrolment moves on whatever the text, so the name stays empty.
    emit dataReady(QString());
    qDebug() << "From ASSIGN UUID PROCESSOR";
}
