#include "cloud/getpublickkeysignedprocessor.h"

#include <QDebug>
#include <QNetworkReply>

GetPublickKeySignedProcessor::GetPublickKeySignedProcessor() : m_pgpCertificateKey(QStringLiteral("pgpCertificate")) {}

GetPublickKeySignedProcessor::~GetPublickKeySignedProcessor() = default;

void GetPublickKeySignedProcessor::handleAPIResponse(QNetworkReply *reply)
{
    const QByteArray body = reply->readAll();
    qDebug() << "GetPublickKeySignedProcessor: reply of" << body.size() << "bytes";
    m_pgpCertificate = jsonText(replyObject(body).value(m_pgpCertificateKey));
    qDebug() << "PGP Certificate :" << m_pgpCertificate;
    m_statusCode = httpStatus(reply);
    qDebug() << "Status code :" << m_statusCode;
    if (m_statusCode == 302)
        return;
    emit dataReady(QStringLiteral("getPublickKeySignedProcessor"));
    qDebug() << "From GET PUB KEY SIGNED PROCESSOR";
}
