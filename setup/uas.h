#ifndef UAS_H
#define UAS_H

#include <QObject>

// Asks the vehicle to start or stop one of its on-board preflight calibrations
// (MAV_CMD_PREFLIGHT_CALIBRATION). It waits for nothing; the answers are handled by its owner.
class UAS : public QObject
{
    Q_OBJECT
public:
    // Index into the command's parameter tables; any other value sends all parameters 0.
    enum StartCalibrationType {
        StartCalibrationRadio = 0,
        StartCalibrationGyro = 1,
        StartCalibrationMag = 2,
        StartCalibrationAirspeed = 3,
        StartCalibrationAccel = 4,
        StartCalibrationLevel = 5,
        StartCalibrationPressure = 6,
        StartCalibrationEsc = 7,
        StartCalibrationCopyTrims = 8,
        StartCalibrationUavcanEsc = 9,
        StartCalibrationCompassMot = 10,
    };
    Q_ENUM(StartCalibrationType)

    explicit UAS(QObject *parent = nullptr);

public slots:
    void startCalibration(UAS::StartCalibrationType calType);
    void stopCalibration();
};

#endif // UAS_H
