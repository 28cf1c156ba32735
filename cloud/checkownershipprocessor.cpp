#include "cloud/checkownershipprocessor.h"

#include <QDebug>
#include <QNetworkReply>

CheckOwnerShipProcessor::CheckOwnerShipProcessor()
    : m_ownershipKey(QStringLiteral("ownership")), m_droneKey(QStringLiteral("drone")),
      m_vehicleNumberKey(QStringLiteral("vehicle_number")), m_droneNameKey(QStringLiteral("drone_name"))
{
}

CheckOwnerShipProcessor::~CheckOwnerShipProcessor() = default;

void CheckOwnerShipProcessor::handleAPIResponse(QNetworkReply *reply)
{
    const QByteArray body = reply->readAll();
    // The drone record is the owner's data: its size and the fields read here only.
    qDebug() << "CheckOwnerShipProcessor: reply of" << body.size() << "bytes";
    const QJsonObject object = replyObject(body);
    const QJsonObject drone = object.value(m_droneKey).toObject();
    m_droneName = jsonText(drone.value(m_droneNameKey));
    // The server sends the flag as decimal text; a number or other text reads as not owned.
    bool ok = false;
    const int ownership = jsonText(object.value(m_ownershipKey)).toInt(&ok, 10);
    m_ownership = ok ? ownership : 0;
    m_vehicleNumber = jsonText(drone.value(m_vehicleNumberKey));
    m_statusCode = httpStatus(reply);
    qDebug() << "Vehicle number :" << m_vehicleNumber;
    qDebug() << "Drone Name from Server :" << m_droneName;
    qDebug() << "Status code :" << m_statusCode;
    if (m_statusCode == 302)
        return;
    emit dataReady(QStringLiteral("checkOwnershipProcessor"));
    qDebug() << "From CHECKOWNERSHIP API PROCESSOR";
}
