#ifndef CAMERAGIMBALSETTINGS_H
#define CAMERAGIMBALSETTINGS_H

#include <QObject>
#include <QString>
#include <QVariantMap>
#include <cstdint>

class CameraGimbleController;

// Gimbal and sprayer steering by RC override: the station sends the vehicle all eighteen RC channel
// values, in which one or two channels carry the station's value and the others repeat what the
// vehicle last reported for its radio inputs. The gimbal override buffer mirrors the vehicle's
// latest RC channel values (the telemetry store keeps it up to date).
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
    uint16_t getSprayerChannelValue(int slot) const;

    // PWM in microseconds. The roll value is only logged: the roll channel keeps the radio's value.
    Q_INVOKABLE void setCameraGimbalRollPitchYawValue(int roll, int pitch, int yaw);
    Q_INVOKABLE int getCameraGimbalYawPWM() const;
    Q_INVOKABLE int getCameraGimbalPitchPWM() const;
    Q_INVOKABLE int getCameraGimbalRollPWM() const;
    // Why the gimbal panel may not override the gimbal with these slider values now, empty when it may.
    Q_INVOKABLE QString overrideProblem(int roll, int pitch, int yaw) const;
    // Puts val on the sprayer pump's channel (the pump servo function taken as a slot).
    Q_INVOKABLE void setSprayerValue(int val);
    // Why setSprayerValue would send nothing now, empty when it sends: no RC report from the vehicle
    // yet, or a pump servo function that names no slot.
    QString sprayerProblem() const;

    // Sends the camera settings page to the vehicle through the camera controller. `page` holds
    // "tilt", "roll" and "pan", each with the list positions "output" and "input", the flags
    // "reverse" and "stabilize" and the typed "minAngle", "maxAngle", "minPwm" and "maxPwm"; the
    // list positions "gimbalType", "defaultMode", "relay" and "triggerType"; and the typed
    // "servoOff", "servoOn", "triggerDistance", "triggerDuration" and "relayPin". Answers "sent"
    // (nothing is sent while a value is refused or the link is closed) and "answer", the text the
    // page shows: every refusal, one a line, or that the parameters went out.
    Q_INVOKABLE static QVariantMap applyCameraSettings(const QVariantMap &page);
    static QVariantMap applyCameraSettings(const QVariantMap &page, CameraGimbleController &controller);

private:
    int gimbalValue(int slot) const;

    uint16_t m_gimbalOverride[RcChannelCount] = {};
    uint16_t m_sprayerOverride[RcChannelCount] = {};
};

#endif // CAMERAGIMBALSETTINGS_H
