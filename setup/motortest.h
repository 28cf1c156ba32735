#ifndef MOTORTEST_H
#define MOTORTEST_H

#include <QObject>

// Spins one motor of the vehicle on the bench (MAV_CMD_DO_MOTOR_TEST).
class MotorTest : public QObject
{
    Q_OBJECT
public:
    explicit MotorTest(QObject *parent = nullptr);

    static MotorTest *getInstance();

    // motor: instance counted from 1; speed: throttle in percent; the vehicle stops it after 2 s.
    Q_INVOKABLE void startMotor(int motor, int speed);
};

#endif // MOTORTEST_H
