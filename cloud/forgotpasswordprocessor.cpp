#include "cloud/forgotpasswordprocessor.h"

#include <QDebug>
#include <QNetworkReply>

ForgotPasswordProcessor::ForgotPasswordProcessor() : m_messageKey(QStringLiteral("message")) {}

ForgotPasswordProcessor::~ForgotPasswordProcessor() = default;

void ForgotPasswordProcessor::handleAPIResponse(QNetworkReply *reply)
{
    const QByteArray body = reply->readAll();
    qDebug() << body;
    m_message = jsonText(replyObject(body).value(m_messageKey));
    qDebug() << "statStr :" << m_message;
    m_statusCode = httpStatus(reply);
    qDebug() << "Status code :" << m_statusCode;
    if (m_statusCode == 302)
        return;
    emit dataReady(QStringLiteral("forgotPasswordProcessor"));
    qDebug() << "From Forgot password API PROCESSOR";
}
