/*
 * Runs a compass calibration from the station: link messages fill a mutex-guarded feed, a worker
 * thread works from that feed, and the worker's offsets go back to the vehicle as commands.
 * startCalibration() ends any earlier worker, raises the sensor rate, connects the link and
 * configures the worker before starting it. Each run has a number, and offsets or results carrying
 * another number are dropped. stopCalibration() only asks the worker to end, while a new start and
 * the destructor wait for it.
 */
#include "setup/compasscal.h"

#include "link/myserialport.h"

#include <QDebug>
#include <QMutexLocker>
#include <cstring>

namespace {

// Shared by every CompassCal; both kinds of message sent below take their channel from it.
MavlinkSequenceTable s_compassCalTable;

constexpr uint16_t kSetSensorOffsets = 242; // MAV_CMD_PREFLIGHT_SET_SENSOR_OFFSETS
// The command's sensor numbers of the first, second and third magnetometer.
constexpr float kMagSensor[3] = {2.0f, 5.0f, 6.0f};


} // namespace

// The feed exists from construction on, because the message handlers and the record getters lock
// its mutex even when no run was ever started.
CompassCal::CompassCal(QObject *parent)
    : QObject(parent), m_link(MySerialPort::getInstance()), m_feed(std::make_shared<CompassImuFeed>())
{
}

CompassCal::~CompassCal()
{
    // Blocks until the worker has ended, as destroying a QThread that still runs aborts the
    // program.
    endWorker();
}

void CompassCal::endWorker()
{
    // Null before the first run and also after a finished worker has deleted itself.
    if (!m_worker)
        return;
    // The request must precede the wait, or the wait would last until the run ended by itself.
    m_worker->requestStop();
    m_worker->wait();
    // A deleteLater() may still be pending for this worker; Qt drops that event with the object,
    // so it is not deleted twice.
    delete m_worker.data();
}

void CompassCal::startCalibration()
{
    // One run at a time: the previous worker ends before the next one reads the feed.
    endWorker();
    // Stream 1 is MAVLink's raw sensor stream, asked for at 10 messages a second;
    // stopCalibration() lowers it to 2.
    requestRawSensorStream(1, 10);
    // A restart without a stop finds these connections still in place; the unique flag keeps each
    // message from being handled twice.
    connect(m_link, &MySerialPort::mavlinkRawImu, this, &CompassCal::handleMavlinkRawImu, Qt::UniqueConnection);
    connect(m_link, &MySerialPort::mavlinkScaledImu2, this, &CompassCal::handleMavlinkScaledImu2,
            Qt::UniqueConnection);
    connect(m_link, &MySerialPort::mavlinkScaledImu3, this, &CompassCal::handleMavlinkScaledImu3,
            Qt::UniqueConnection);
    emitVehicleTextCompassMessage(QStringLiteral("[cal] calibration started: mag"));

    auto *worker = new CompassCalWorkerThread();
    m_worker = worker;
    // Signals of the ended worker may still be queued. They carry the old number, so after run 1 a
    // late report no longer matches 2.
    worker->setRunId(++m_runId);
    worker->setImuFeed(m_feed);
    worker->setTimeScale(m_timeScale);
    connect(worker, &CompassCalWorkerThread::vehicleTextThreadMessage, this, &CompassCal::vehicleTextCompassMessage);
    connect(worker, &CompassCalWorkerThread::compassOffsets, this, &CompassCal::sendCompassOffsets);
    connect(worker, &CompassCalWorkerThread::runFinished, this, &CompassCal::workerFinished);
    // A finished worker is released; the pointer above clears itself.
    connect(worker, &QThread::finished, worker, &QObject::deleteLater);

    static const char *const devIds[3] = {"COMPASS_DEV_ID", "COMPASS_DEV_ID2", "COMPASS_DEV_ID3"};
    static const char *const offsets[3][3] = {{"COMPASS_OFS_X", "COMPASS_OFS_Y", "COMPASS_OFS_Z"},
                                              {"COMPASS_OFS2_X", "COMPASS_OFS2_Y", "COMPASS_OFS2_Z"},
                                              {"COMPASS_OFS3_X", "COMPASS_OFS3_Y", "COMPASS_OFS3_Z"}};
    bool present[3];
    for (int k = 0; k < 3; ++k) {
        // A device id of zero means that no compass is fitted in that place.
        present[k] = ReadDatabase::cachedValueOrZero(QLatin1String(devIds[k])) > 0.0f;
        worker->setCompassPresent(k, present[k]);
    }
    for (int k = 0; k < 3; ++k) {
        if (!present[k])
            continue;
        m_offsetX = ReadDatabase::cachedValueOrZero(QLatin1String(offsets[k][0]));
        m_offsetY = ReadDatabase::cachedValueOrZero(QLatin1String(offsets[k][1]));
        m_offsetZ = ReadDatabase::cachedValueOrZero(QLatin1String(offsets[k][2]));
    }
    qDebug() << "Compass Offsets X :" << m_offsetX;
    qDebug() << "Compass Offsets Y :" << m_offsetY;
    qDebug() << "Compass Offsets Z :" << m_offsetZ;
    // Started last, so the worker has its feed, time scale and compass flags before its thread
    // runs.
    worker->start(QThread::InheritPriority);
}

void CompassCal::stopCalibration()
{
    // Does not wait, so the caller's thread is not held up; the worker's own end is reported later
    // through workerFinished().
    if (m_worker)
        m_worker->requestStop();
    disconnect(m_link, &MySerialPort::mavlinkRawImu, this, &CompassCal::handleMavlinkRawImu);
    disconnect(m_link, &MySerialPort::mavlinkScaledImu2, this, &CompassCal::handleMavlinkScaledImu2);
    disconnect(m_link, &MySerialPort::mavlinkScaledImu3, this, &CompassCal::handleMavlinkScaledImu3);
    requestRawSensorStream(1, 2);
}

void CompassCal::cancelCalibration()
{
    stopCalibration();
    emitVehicleTextCompassMessage(QStringLiteral("[cal] calibration cancelled"));
}

// Severity 6 is MAVLink's informational level.
void CompassCal::emitVehicleTextCompassMessage(QString message)
{
    qDebug() << message;
    emit vehicleTextCompassMessage(6, message);
}

void CompassCal::sendCompassOffsets(int runId, int compass, float x, float y, float z)
{
    // A stopped run's late report and a compass that needs no correction change nothing.
    if (runId != m_runId || compass < 0 || compass > 2 || (x == 0.0f && y == 0.0f && z == 0.0f))
        return;
    // The compass index is mapped to the command's sensor number: index 1 goes out as sensor 5.
    const mavlink_command_long_t cmd = mavlinkCommandLong(kSetSensorOffsets, {kMagSensor[compass], x, y, z});
    mavlinkSend(mavlink_msg_command_long_encode_status, s_compassCalTable.linkChannel(), m_link->getComponentId(),
                cmd);
}

void CompassCal::workerFinished(int runId, int result)
{
    // The late end of an earlier run must not cut the stream and connections of the current one.
    if (runId != m_runId)
        return;
    // The run is over: the vehicle may go back to its usual sensor rate.
    if (result != CompassCalWorkerThread::Cancelled)
        stopCalibration();
    // Emitted last, so a listener that starts a new run at once does not have it stopped by the
    // call above.
    emit calibrationFinished(result);
}

void CompassCal::requestRawSensorStream(int streamId, int rate)
{
    mavlink_request_data_stream_t request;
    std::memset(&request, 0, sizeof(request));
    request.target_system = kVehicleSystemId;
    // Component 0 addresses all components of the vehicle.
    request.target_component = 0;
    request.req_stream_id = static_cast<uint8_t>(streamId);
    request.req_message_rate = static_cast<uint16_t>(rate);
    // Stays 1 for the lower rate too: the stream is slowed down, not switched off.
    request.start_stop = 1;
    mavlinkSend(mavlink_msg_request_data_stream_encode_status, s_compassCalTable.linkChannel(),
                m_link->getComponentId(), request);
}

mavlink_raw_imu_t CompassCal::lastRawImu() const
{
    // The returned copy is made before the lock is released, so a reader cannot get a half-written
    // record.
    QMutexLocker lock(&m_feed->mutex);
    return m_feed->rawImu;
}

mavlink_scaled_imu2_t CompassCal::lastScaledImu2() const
{
    QMutexLocker lock(&m_feed->mutex);
    return m_feed->records[1];
}

mavlink_scaled_imu3_t CompassCal::lastScaledImu3() const
{
    QMutexLocker lock(&m_feed->mutex);
    mavlink_scaled_imu3_t record;
    static_assert(sizeof(record) == sizeof(m_feed->records[2]), "SCALED_IMU2 and SCALED_IMU3 share a layout");
    // The feed keeps the third record in the SCALED_IMU2 type, so its bytes are copied into the
    // proper type; the size check above guards this.
    std::memcpy(&record, &m_feed->records[2], sizeof(record));
    return record;
}

void CompassCal::handleMavlinkRawImu(mavlink_message_t message)
{
    qDebug() << "Signal worked";
    // The generated decoders clear the record and copy at most the received payload.
    mavlink_raw_imu_t raw;
    mavlink_msg_raw_imu_decode(&message, &raw);
    // Decoding is done before locking, so the worker is held up only for the copying.
    QMutexLocker lock(&m_feed->mutex);
    m_feed->rawImu = raw;
    // RAW_IMU has another layout, so its axes are copied one by one into slot 0; the record's
    // other fields, such as its time, are left as they were.
    mavlink_scaled_imu2_t &record = m_feed->records[0];
    record.xacc = raw.xacc;
    record.yacc = raw.yacc;
    record.zacc = raw.zacc;
    record.xgyro = raw.xgyro;
    record.ygyro = raw.ygyro;
    record.zgyro = raw.zgyro;
    record.xmag = raw.xmag;
    record.ymag = raw.ymag;
    record.zmag = raw.zmag;
}

void CompassCal::handleMavlinkScaledImu2(mavlink_message_t message)
{
    mavlink_scaled_imu2_t record;
    mavlink_msg_scaled_imu2_decode(&message, &record);
    QMutexLocker lock(&m_feed->mutex);
    m_feed->records[1] = record;
}

void CompassCal::handleMavlinkScaledImu3(mavlink_message_t message)
{
    mavlink_scaled_imu3_t record;
    mavlink_msg_scaled_imu3_decode(&message, &record);
    QMutexLocker lock(&m_feed->mutex);
    // Relies on the same equal layout that lastScaledImu3() checks by size.
    std::memcpy(&m_feed->records[2], &record, sizeof(record));
}
