#include "setup/compasscal.h"

#include "link/myserialport.h"

#include <QMutexLocker>

CompassCal::CompassCal(QObject *parent) : QObject(parent), m_link(MySerialPort::getInstance()) {}

void CompassCal::startCalibration()
{
    connect(m_link, &MySerialPort::mavlinkRawImu, this, &CompassCal::handleMavlinkRawImu,
            Qt::UniqueConnection);
    connect(m_link, &MySerialPort::mavlinkScaledImu2, this, &CompassCal::handleMavlinkScaledImu2,
            Qt::UniqueConnection);
}

void CompassCal::stopCalibration()
{
    disconnect(m_link, &MySerialPort::mavlinkRawImu, this, &CompassCal::handleMavlinkRawImu);
    disconnect(m_link, &MySerialPort::mavlinkScaledImu2, this, &CompassCal::handleMavlinkScaledImu2);
    disconnect(m_link, &MySerialPort::mavlinkScaledImu3, this, &CompassCal::handleMavlinkScaledImu3);
}

mavlink_raw_imu_t CompassCal::lastRawImu() const
{
    QMutexLocker lock(&m_imuMutex);
    return m_rawImu;
}

mavlink_scaled_imu2_t CompassCal::lastScaledImu2() const
{
    QMutexLocker lock(&m_imuMutex);
    return m_scaledImu2;
}

mavlink_scaled_imu3_t CompassCal::lastScaledImu3() const
{
    QMutexLocker lock(&m_imuMutex);
    return m_scaledImu3;
}

void CompassCal::handleMavlinkRawImu(mavlink_message_t message)
{
    mavlink_raw_imu_t record;
    mavlink_msg_raw_imu_decode(&message, &record);
    QMutexLocker lock(&m_imuMutex);
    m_rawImu = record;
}

void CompassCal::handleMavlinkScaledImu2(mavlink_message_t message)
{
    mavlink_scaled_imu2_t record;
    mavlink_msg_scaled_imu2_decode(&message, &record);
    QMutexLocker lock(&m_imuMutex);
    m_scaledImu2 = record;
}

void CompassCal::handleMavlinkScaledImu3(mavlink_message_t message)
{
    mavlink_scaled_imu3_t record;
    mavlink_msg_scaled_imu3_decode(&message, &record);
    QMutexLocker lock(&m_imuMutex);
    m_scaledImu3 = record;
}
