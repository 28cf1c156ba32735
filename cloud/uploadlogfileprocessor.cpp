#include "cloud/uploadlogfileprocessor.h"

#include <QNetworkReply>

uploadLogFileProcessor::uploadLogFileProcessor() = default;

uploadLogFileProcessor::~uploadLogFileProcessor() = default;

void uploadLogFileProcessor::handleAPIResponse(QNetworkReply *reply)
{
    // The body says nothing the station uses; it is read and dropped.
    reply->readAll();
    m_statusCode = httpStatus(reply);
    if (m_statusCode == 302)
        return;
    emit dataReady(QString());
}
