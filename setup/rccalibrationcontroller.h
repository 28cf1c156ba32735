#ifndef RCCALIBRATIONCONTROLLER_H
#define RCCALIBRATIONCONTROLLER_H

#include "link/readdatabase.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <cstdint>

// The station's view of the vehicle's RC input and the engine of the RC calibration page: the
// channel values of the latest RC_CHANNELS, the channel map (RCMAP_THROTTLE, RCMAP_ROLL,
// RCMAP_PITCH, RCMAP_YAW), the capture of each channel's range and trim and its write as
// RCn_MIN / RCn_MAX / RCn_TRIM, the check whether the vehicle's ranges need a calibration, and the
// RC overrides other setup pages send.
class RCCalibrationController : public QObject
{
    Q_OBJECT
public:
    static constexpr int RcChannelCount = 18;

    explicit RCCalibrationController(QObject *parent = nullptr);

    static RCCalibrationController *getInstance();

    Q_INVOKABLE void getRCRollPitchYawUpdatedChannels();
    // Zero-based choices of the page's four channel boxes.
    Q_INVOKABLE void setRCAttitudeChannels(int throttle, int roll, int pitch, int yaw);
    Q_INVOKABLE int getRCThrottleChannels() const { return m_throttleChannel; }
    Q_INVOKABLE int getRCRollChannel() const { return m_rollChannel; }
    Q_INVOKABLE int getRCPitchChannel() const { return m_pitchChannel; }
    Q_INVOKABLE int getRCYawChannel() const { return m_yawChannel; }

    // The page's channel boxes offer channels 1 to 8: the station reads the sticks out of the first
    // eight RC inputs.
    static constexpr int AttitudeChannelChoices = 8;
    Q_INVOKABLE static QStringList attitudeChannelLabels();
    // The boxes' positions for the map the vehicle reported, throttle, roll, pitch and yaw; -1 for a
    // channel not reported or not offered.
    Q_INVOKABLE QVariantList attitudeChannelChoices();
    // Why the four zero-based choices may not be sent; empty when they may.
    Q_INVOKABLE static QString attitudeChannelsProblem(int throttle, int roll, int pitch, int yaw);
    // The page's Set: the choices checked, then the link, then setRCAttitudeChannels. Answers "sent"
    // and "answer", the text the page shows.
    Q_INVOKABLE QVariantMap applyAttitudeChannels(int throttle, int roll, int pitch, int yaw);

    // Both take eighteen values, channel 1 first, and keep no pointer.
    void setRCPWMChanDataToUpdater(const uint16_t rcChannels[RcChannelCount]);
    const uint16_t *getRCPWMChanDataToUpdater() const { return m_currentValues; }
    void setAllChannelsPWMValue(const uint16_t rcChannels[RcChannelCount]);

    Q_INVOKABLE int getChannel1PwmValue() const { return m_channelValues[0]; }
    Q_INVOKABLE int getChannel2PwmValue() const { return m_channelValues[1]; }
    Q_INVOKABLE int getChannel3PwmValue() const { return m_channelValues[2]; }
    Q_INVOKABLE int getChannel4PwmValue() const { return m_channelValues[3]; }
    Q_INVOKABLE int getChannel5PwmValue() const { return m_channelValues[4]; }
    Q_INVOKABLE int getChannel6PwmValue() const { return m_channelValues[5]; }
    Q_INVOKABLE int getChannel7PwmValue() const { return m_channelValues[6]; }
    Q_INVOKABLE int getChannel8PwmValue() const { return m_channelValues[7]; }
    // Received value at a zero-based slot; 0 outside 0..17.
    Q_INVOKABLE int getRCChannelValueAtIndex(int index) const;

    // ---- Calibration ----
    Q_INVOKABLE void saveRCCalCurrentValues();
    Q_INVOKABLE void rcChannelsPWMChanged();
    Q_INVOKABLE void setRCCalibratedPWMTrimValues();
    Q_INVOKABLE void validateRCCalibratedPWMValues();
    Q_INVOKABLE void writeRCCalibratedPWMValues();
    Q_INVOKABLE void setInternalRCCalibratedPWMValues() {}
    Q_INVOKABLE int getRCCalibratedMinValues(int index);
    Q_INVOKABLE int getRCCalibratedMaxValues(int index);
    Q_INVOKABLE QString getRCNullChannelVal();
    Q_INVOKABLE bool rcSetupNeeded();
    Q_INVOKABLE void clearRcSetupNeeded();
    // Default ranges (1100 / 1900 / 1500) for channels 1 to 17, written to the vehicle.
    void writeDefaultRCCalibratedPWMValues();
    int capturedTrim(int slot) const { return validSlot(slot) ? m_trims[slot] : 0; }

    // One RC_CHANNELS_OVERRIDE with these eighteen values, channel 1 first, unchanged.
    void setRCPWMChannelValueFromSlider(const uint16_t channels[RcChannelCount]);

signals:
    void rcPWMMaxValueChanged();
    void rcPWMMinValueChanged();
    void throttleChannelRCValueChanged();
    void rollChannelRCValueChanged();
    void pitchChannelRCValueChanged();
    void yawChannelRCValueChanged();

private:
    static bool validSlot(int slot) { return slot >= 0 && slot < RcChannelCount; }
    void writeParameter(const QString &name, float value);

    ReadDatabase m_readDatabase;
    const int m_maxChanCount = RcChannelCount;
    uint16_t m_receivedValues[RcChannelCount] = {};
    uint16_t m_maxValues[RcChannelCount] = {};
    uint16_t m_minValues[RcChannelCount] = {};
    uint16_t m_trims[RcChannelCount] = {};
    uint16_t m_currentValues[RcChannelCount] = {};
    int m_throttleChannel = 0;
    int m_rollChannel = 0;
    int m_pitchChannel = 0;
    int m_yawChannel = 0;
    int m_channelValues[16] = {};
    QList<bool> m_minValid;
    QList<bool> m_maxValid;
};

#endif // RCCALIBRATIONCONTROLLER_H
