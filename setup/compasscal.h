#ifndef COMPASSCAL_H
#define COMPASSCAL_H

#include "mavlink.h"

#include <QMutex>
#include <QObject>

class MySerialPort;

// Station-side compass calibration. So far: the magnetometer feed. Between startCalibration() and
// stopCalibration() the link's RAW_IMU and SCALED_IMU2 messages reach the slots below, which keep
// the latest record of each under a mutex for the calibration worker.
class CompassCal : public QObject
{
    Q_OBJECT
public:
    explicit CompassCal(QObject *parent = nullptr);

    void startCalibration();
    void stopCalibration();

    // Copies of the latest records (zero until the first message of the kind).
    mavlink_raw_imu_t lastRawImu() const;
    mavlink_scaled_imu2_t lastScaledImu2() const;
    mavlink_scaled_imu3_t lastScaledImu3() const;

public slots:
    void handleMavlinkRawImu(mavlink_message_t message);
    void handleMavlinkScaledImu2(mavlink_message_t message);
    void handleMavlinkScaledImu3(mavlink_message_t message);

private:
    MySerialPort *m_link = nullptr;
    mutable QMutex m_imuMutex;
    mavlink_raw_imu_t m_rawImu{};
    mavlink_scaled_imu2_t m_scaledImu2{};
    mavlink_scaled_imu3_t m_scaledImu3{};
};

#endif // COMPASSCAL_H
