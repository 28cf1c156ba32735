/*
 * Reads the sign-up reply with the shared message reader and announces it to listeners.
 */
#include "cloud/addcustomerprocessor.h"

#include <QDebug>
#include <QNetworkReply>

addCustomerProcessor::addCustomerProcessor() : m_messageKey(QStringLiteral("message")) {}

addCustomerProcessor::~addCustomerProcessor() = default;

void addCustomerProcessor::handleAPIResponse(QNetworkReply *reply)
{
    // Message and status are stored even when this returns early for a 302.
    if (!readMessageReply(reply, m_messageKey, &m_message, &m_statusCode))
        return;
    emit dataReady(QStringLiteral("addCustomerProcessor"));
    qDebug() << "From ADDCUSTOMER API PROCESSOR";
}
