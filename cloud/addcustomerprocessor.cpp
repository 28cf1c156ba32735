#include "cloud/addcustomerprocessor.h"

#include <QDebug>
#include <QNetworkReply>

addCustomerProcessor::addCustomerProcessor() : m_messageKey(QStringLiteral("message")) {}

addCustomerProcessor::~addCustomerProcessor() = default;

void addCustomerProcessor::handleAPIResponse(QNetworkReply *reply)
{
    const QByteArray body = reply->readAll();
    qDebug() << body;
    m_message = jsonText(replyObject(body).value(m_messageKey));
    qDebug() << "statStr :" << m_message;
    m_statusCode = httpStatus(reply);
    qDebug() << "Status code :" << m_statusCode;
    if (m_statusCode == 302)
        return;
    emit dataReady(QStringLiteral("addCustomerProcessor"));
    qDebug() << "From ADDCUSTOMER API PROCESSOR";
}
