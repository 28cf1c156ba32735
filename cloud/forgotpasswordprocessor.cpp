#include "cloud/forgotpasswordprocessor.h"

#include <QDebug>
#include <QNetworkReply>

ForgotPasswordProcessor::ForgotPasswordProcessor() : m_messageKey(QStringLiteral("message")) {}

ForgotPasswordProcessor::~ForgotPasswordProcessor() = default;

void ForgotPasswordProcessor::handleAPIResponse(QNetworkReply *reply)
{
    if (!readMessageReply(reply, m_messageKey, &m_message, &m_statusCode))
        return;
    emit dataReady(QStringLiteral("forgotPasswordProcessor"));
    qDebug() << "From Forgot password API PROCESSOR";
}
