/*
 * Turns the profile reply into five plain text fields and then signals dataReady. The fields and
 * the status code are written before the signal, so a slot it calls directly can read them at
 * once, and each reply overwrites what the last one left.
 */
#include "cloud/userprofileprocessor.h"

#include <QDebug>
#include <QNetworkReply>

UserProfileProcessor::UserProfileProcessor() = default;

UserProfileProcessor::~UserProfileProcessor() = default;

void UserProfileProcessor::handleAPIResponse(QNetworkReply *reply)
{
    const QByteArray body = reply->readAll();
    const QString text = QString::fromUtf8(body);
    // The fields below, not the whole profile.
    qDebug() << "Bytes :" << body.size();
    // A body without a "user" object gives an empty object here, so the lookups below find
    // undefined values and do not fail.
    const QJsonObject user = replyObject(text.toUtf8()).value(QStringLiteral("user")).toObject();
    m_emailId = jsonText(user.value(QStringLiteral("username")));
    m_firstName = jsonText(user.value(QStringLiteral("first_name")));
    m_lastName = jsonText(user.value(QStringLiteral("last_name")));
    m_phoneNo = jsonText(user.value(QStringLiteral("phone")));
    m_companyName = jsonText(user.value(QStringLiteral("organization_name")));
    qDebug() << "email :" << m_emailId;
    qDebug() << "first name :" << m_firstName;
    qDebug() << "last name :" << m_lastName;
    qDebug() << "phone no :" << m_phoneNo;
    qDebug() << "company name :" << m_companyName;
    m_statusCode = httpStatus(reply);
    qDebug() << "Status code :" << m_statusCode;
    if (m_statusCode == 302)
        return;
    emit dataReady(QStringLiteral("userProfileProcessor"));
    qDebug() << "From USER PROFILE API PROCESSOR";
}
