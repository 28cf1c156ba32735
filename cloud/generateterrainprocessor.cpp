#include "cloud/generateterrainprocessor.h"

#include <QDebug>
#include <QNetworkReply>

GenerateTerrainProcessor::GenerateTerrainProcessor() : m_messageKey(QStringLiteral("message")) {}

GenerateTerrainProcessor::~GenerateTerrainProcessor() = default;

void GenerateTerrainProcessor::handleAPIResponse(QNetworkReply *reply)
{
    const QString text = QString::fromUtf8(reply->readAll());
    qDebug() << "str :" << text;
    m_statusCode = httpStatus(reply);
    qDebug() << "Status code :" << m_statusCode;
    // A failed generation must not leave an older link marked as fresh.
    m_linkReceived = false;
    if (m_statusCode == 302)
        return;
    if (m_statusCode == 200) {
        m_link = QString(text).remove(QLatin1Char('\n'));
        qDebug() << "link received :" << m_link;
        m_linkReceived = true;
    }
    emit dataReady(QStringLiteral("generateTerrainProcessor"));
    qDebug() << "From GENERATE TERRAIN API PROCESSOR";
}
