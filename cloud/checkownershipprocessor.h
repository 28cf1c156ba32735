/*
 * Declares the holder for the answer to an ownership check. handleAPIResponse takes the ownership
 * flag from the top level of the JSON, and the vehicle number and name from the drone object
 * nested in it. The status is stored last, before dataReady tells listeners to read the getters.
 */
#ifndef CHECKOWNERSHIPPROCESSOR_H
#define CHECKOWNERSHIPPROCESSOR_H

#include "cloud/apiprocessor.h"

#include <QObject>
#include <QString>

// Reply of the ownership check of a drone: whether the signed-in user owns it, its vehicle number and name.
class CheckOwnerShipProcessor : public QObject, public APIProcessor
{
    Q_OBJECT
public:
    CheckOwnerShipProcessor();
    ~CheckOwnerShipProcessor() override;

    int getOwnership() const { return m_ownership; }
    void setOwnership(int value) { m_ownership = value; }
    QString getVehicleNumber() const { return m_vehicleNumber; }
    void setVehicleNumber(const QString &value) { m_vehicleNumber = value; }
    QString getDroneName() const { return m_droneName; }
    void setDroneName(const QString &value) { m_droneName = value; }
    int getStatusCode() const { return m_statusCode; }
    void setStatusCode(int value) { m_statusCode = value; }

signals:
    void dataReady(QString apiString) override;

public slots:
    void handleAPIResponse(QNetworkReply *reply) override;

private:
    QString m_ownershipKey;
    QString m_droneKey;
    QString m_vehicleNumberKey;
    QString m_droneNameKey;
    // The number as the server's text gives it, not reduced to 0 or 1: "1" is stored as 1 and "2"
    // as 2.
    int m_ownership = 0;
    QString m_vehicleNumber;
    QString m_droneName;
    int m_statusCode = 0;
};

#endif // CHECKOWNERSHIPPROCESSOR_H
