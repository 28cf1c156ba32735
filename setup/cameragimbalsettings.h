#ifndef CAMERAGIMBALSETTINGS_H
#define CAMERAGIMBALSETTINGS_H

#include <QObject>
#include <cstdint>

// Gimbal and sprayer steering by RC override. This holds the gimbal override buffer, a mirror of
// the vehicle's latest RC channel values that the telemetry store keeps up to date.
class CameraGimbalSettings : public QObject
{
    Q_OBJECT
public:
    static constexpr int RcChannelCount = 18;

    explicit CameraGimbalSettings(QObject *parent = nullptr);

    static CameraGimbalSettings *getInstance();

    // Slot i holds RC channel i + 1; a slot outside 0..17 is ignored.
    void setRcChannelValue(int slot, uint16_t pwm);
    uint16_t getRcChannelValue(int slot) const;

private:
    uint16_t m_gimbalOverride[RcChannelCount] = {};
};

#endif // CAMERAGIMBALSETTINGS_H
