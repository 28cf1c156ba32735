#include "cloud/getuuidprocessor.h"

#include <QDebug>
#include <QNetworkReply>

GetUUIDProcessor::GetUUIDProcessor() : m_uuidKey(QStringLiteral("uuid")) {}

GetUUIDProcessor::~GetUUIDProcessor() = default;

void GetUUIDProcessor::handleAPIResponse(QNetworkReply *reply)
{
    m_uuid = jsonText(replyObject(reply->readAll()).value(m_uuidKey));
    qDebug() << "UUID :" << m_uuid;
    m_statusCode = httpStatus(reply);
    qDebug() << "Status code :" << m_statusCode;
    if (m_statusCode == 302)
        return;
    emit dataReady(QStringLiteral("getUUIDProcessor"));
    qDebug() << "From GET UUID PROCESSOR";
}
