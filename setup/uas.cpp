#include "setup/uas.h"

#include "link/mavlinksend.h"
#include "link/myserialport.h"

#include <QDebug>

namespace {

// Shared by every UAS object and used by nothing else, so start and stop count one sequence.
MavlinkSequenceTable s_uasTable;

constexpr uint16_t kPreflightCalibration = 241; // MAV_CMD_PREFLIGHT_CALIBRATION
constexpr int kKinds = 11;

// One row per calibration kind: param1 .. param7.
constexpr int kParams[kKinds][7] = {
    {0, 0, 0, 1, 0, 0, 0}, // radio
    {1, 0, 0, 0, 0, 0, 0}, // gyroscope
    {0, 1, 0, 0, 0, 0, 0}, // magnetometer
    {0, 0, 0, 0, 0, 1, 0}, // param6 = 1
    {0, 0, 0, 0, 1, 0, 0}, // accelerometer
    {0, 0, 0, 0, 2, 0, 0}, // board level
    {0, 0, 1, 0, 0, 0, 0}, // ground pressure
    {0, 0, 0, 0, 0, 0, 1}, // ESC
    {0, 0, 0, 2, 0, 0, 0}, // RC trims
    {0, 0, 0, 0, 0, 0, 2}, // param7 = 2
    {0, 0, 0, 0, 0, 1, 0}, // param6 = 1
};

qint64 sendCalibrationCommand(const float p[7])
{
    MySerialPort *link = MySerialPort::getInstance();
    const mavlink_command_long_t cmd =
        mavlinkCommandLong(kPreflightCalibration, {p[0], p[1], p[2], p[3], p[4], p[5], p[6]});
    return mavlinkSend(mavlink_msg_command_long_encode_status, s_uasTable.linkChannel(), link->getComponentId(),
                       cmd);
}

} // namespace

UAS::UAS(QObject *parent) : QObject(parent) {}

void UAS::startCalibration(UAS::StartCalibrationType calType)
{
    float p[7] = {};
    const int kind = static_cast<int>(calType);
    if (kind >= 0 && kind < kKinds) {
        for (int i = 0; i < 7; ++i)
            p[i] = static_cast<float>(kParams[kind][i]);
    }
    qDebug() << "UAS: param5" << p[4];
    qDebug() << "UAS: param2" << p[1];
    qDebug() << "UAS: param3" << p[2];
    const qint64 written = sendCalibrationCommand(p);
    qDebug() << "UAS: calibration command written" << written;
}

void UAS::stopCalibration()
{
    const float p[7] = {};
    sendCalibrationCommand(p);
}
