/*
 * Appends the raw body of a terrain reply to a file, records the status and signals listeners. A
 * failed write is logged and does not stop the signal, so dataReady tells that a reply was
 * handled, not that its bytes were stored.
 */
#include "cloud/downloadterrainprocessor.h"

#include <QDebug>
#include <QFile>
#include <QNetworkReply>

DownloadTerrainProcessor::DownloadTerrainProcessor() : m_messageKey(QStringLiteral("message")) {}

DownloadTerrainProcessor::~DownloadTerrainProcessor() = default;

void DownloadTerrainProcessor::handleAPIResponse(QNetworkReply *reply)
{
    // Logged before readAll(), which empties the buffer.
    qDebug() << "bytesAvailable :" << reply->bytesAvailable();
    const QByteArray body = reply->readAll();
    qDebug() << "bytes :" << body.size();
    qDebug() << "str length :" << QString::fromUtf8(body).length();
    // Every reply adds to the file; it is a growing record, not a document to rewrite.
    QFile file(QStringLiteral("terr1.DAT"));
    // The write is skipped when the open fails, and a short write counts as a failure too.
    if (!file.open(QIODevice::ReadWrite | QIODevice::Append) || file.write(body) != body.size())
        qDebug() << "DownloadTerrainProcessor: could not append to terr1.DAT:" << file.errorString();
    file.close();
    m_statusCode = httpStatus(reply);
    qDebug() << "Status code :" << m_statusCode;
    if (m_statusCode == 200)
        qDebug() << "downloading.................";
    if (m_statusCode == 302)
        return;
    emit dataReady(QStringLiteral("downloadTerrainProcessor"));
    qDebug() << "From DOWNLOAD TERRAIN API PROCESSOR";
}
