#ifndef COMPASSCAL_H
#define COMPASSCAL_H

#include "link/mavlinksend.h"
#include "mavlink.h"
#include "setup/compasscalworkerthread.h"
#include "link/readdatabase.h"

#include <QObject>
#include <QPointer>

#include <memory>

class MySerialPort;

// Station-side compass calibration, for vehicles that do not calibrate their compasses themselves.
// Between startCalibration() and stopCalibration() the link's RAW_IMU, SCALED_IMU2 and SCALED_IMU3
// feed a worker thread that guides the operator through the six sides and fits the offsets; every
// "[cal]" text of the run comes out of vehicleTextCompassMessage on the GUI thread. The offsets of a
// successful run go to the vehicle with MAV_CMD_PREFLIGHT_SET_SENSOR_OFFSETS.
class CompassCal : public QObject
{
    Q_OBJECT
public:
    explicit CompassCal(QObject *parent = nullptr);
    ~CompassCal() override;

    void startCalibration();
    void cancelCalibration();
    void stopCalibration();

    // Multiplies every wait of later runs (1: the operator's pace); tests run faster with less.
    void setTimeScale(double scale) { m_timeScale = scale; }
    bool isRunning() const { return m_worker && m_worker->isRunning(); }

    // Copies of the latest records (zero until the first message of the kind).
    mavlink_raw_imu_t lastRawImu() const;
    mavlink_scaled_imu2_t lastScaledImu2() const;
    mavlink_scaled_imu3_t lastScaledImu3() const;

    void requestRawSensorStream(int streamId, int rate);

signals:
    void vehicleTextCompassMessage(int severity, QString text);
    // The current run ended: 0 success, 1 failure, 2 cancelled.
    void calibrationFinished(int result);

public slots:
    void handleMavlinkRawImu(mavlink_message_t message);
    void handleMavlinkScaledImu2(mavlink_message_t message);
    void handleMavlinkScaledImu3(mavlink_message_t message);

private slots:
    void emitVehicleTextCompassMessage(QString message);
    void sendCompassOffsets(int runId, int compass, float x, float y, float z);
    void workerFinished(int runId, int result);

private:
    void endWorker();

    MySerialPort *m_link = nullptr;
    ReadDatabase m_readDatabase;
    QPointer<CompassCalWorkerThread> m_worker;
    float m_offsetX = 0.0f;
    float m_offsetY = 0.0f;
    float m_offsetZ = 0.0f;
    std::shared_ptr<CompassImuFeed> m_feed;
    double m_timeScale = 1.0;
    int m_runId = 0;
};

#endif // COMPASSCAL_H
