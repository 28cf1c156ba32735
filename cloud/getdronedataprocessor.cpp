#include "cloud/getdronedataprocessor.h"

#include <QDebug>
#include <QNetworkReply>

GetDroneDataProcessor::GetDroneDataProcessor()
    : m_statusKey(QStringLiteral("status")), m_droneKey(QStringLiteral("drone")), m_uuidKey(QStringLiteral("uuid")),
      m_droneIdKey(QStringLiteral("droneID")), m_usernameKey(QStringLiteral("username"))
{
}

GetDroneDataProcessor::~GetDroneDataProcessor() = default;

void GetDroneDataProcessor::handleAPIResponse(QNetworkReply *reply)
{
    const QJsonObject object = replyObject(reply->readAll());
    m_status = jsonInt(object.value(m_statusKey));
    const QJsonObject drone = object.value(m_droneKey).toObject();
    m_uuid = jsonText(drone.value(m_uuidKey));
    m_droneID = jsonText(drone.value(m_droneIdKey));
    m_userName = jsonText(drone.value(m_usernameKey));
    qDebug() << "Status code : " << m_status;
    qDebug() << "Drone ID : " << m_droneID;
    qDebug() << "UUID : " << m_uuid;
    qDebug() << "Username : " << m_userName;
    m_statusCode = httpStatus(reply);
    qDebug() << "Status code :" << m_statusCode;
    if (m_statusCode == 302)
        return;
    // The enrolment process reads the values; the dispatch by name has nothing to do for it.
    emit dataReady(QString());
    qDebug() << "From GET DRONE DATA PROCESSOR";
}
