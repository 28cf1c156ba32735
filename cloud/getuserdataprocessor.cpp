#include "cloud/getuserdataprocessor.h"

#include <QDebug>
#include <QJsonArray>
#include <QNetworkReply>

GetUserDataProcessor::GetUserDataProcessor()
    : m_ownedDronesCountKey(QStringLiteral("ownedDronesCount")), m_dronesKey(QStringLiteral("drones")),
      m_uuidKey(QStringLiteral("uuid")), m_droneIdKey(QStringLiteral("droneid")), m_usernameKey(QStringLiteral("username"))
{
}

GetUserDataProcessor::~GetUserDataProcessor() = default;

void GetUserDataProcessor::handleAPIResponse(QNetworkReply *reply)
{
    const QByteArray body = reply->readAll();
    qDebug() << "GetUserDataProcessor: reply of" << body.size() << "bytes";
    const QJsonObject object = replyObject(body);
    m_ownedDronesCount = jsonInt(object.value(m_ownedDronesCountKey));
    const QJsonArray drones = object.value(m_dronesKey).toArray();
    for (int i = 0; i < drones.size(); ++i) {
        const QJsonObject drone = drones.at(i).toObject();
        qDebug() << "[" << i << "] unit_data_id    : " << jsonText(drone.value(m_uuidKey));
        qDebug() << "[" << i << "] unit_data_number: " << jsonText(drone.value(m_droneIdKey));
        qDebug() << "[" << i << "] unit_data_number: " << jsonText(drone.value(m_usernameKey));
    }
    qDebug() << "Drone Count : " << m_ownedDronesCount;
    m_statusCode = httpStatus(reply);
    qDebug() << "Status code :" << m_statusCode;
    if (m_statusCode == 302)
        return;
    emit dataReady(QStringLiteral("getUserDataProcessor"));
    qDebug() << "From GET USER DATA PROCESSOR";
}
