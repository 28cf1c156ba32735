#include "cloud/changepasswordprocessor.h"

#include <QDebug>
#include <QNetworkReply>

ChangePasswordProcessor::ChangePasswordProcessor() : m_messageKey(QStringLiteral("message")) {}

ChangePasswordProcessor::~ChangePasswordProcessor() = default;

void ChangePasswordProcessor::handleAPIResponse(QNetworkReply *reply)
{
    const QByteArray body = reply->readAll();
    const QString text = QString::fromUtf8(body);
    // The size only: the answer to a password change is no log text.
    qDebug() << "Str" << body.size() << "bytes";
    // The server's success answer, compared as text exactly as it sends it.
    m_changeStatus = text == QLatin1String("{\"status_code\":0}") ? 1 : 0;
    qDebug() << "From Change password API PROCESSOR";
    qDebug() << "statStr :" << jsonText(replyObject(text.toUtf8()).value(m_messageKey));
    m_statusCode = httpStatus(reply);
    qDebug() << "Status code :" << m_statusCode;
    if (m_statusCode == 302)
        return;
    emit dataReady(QStringLiteral("changePasswordProcessor"));
}
