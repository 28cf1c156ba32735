#ifndef RCCALIBRATIONCONTROLLER_H
#define RCCALIBRATIONCONTROLLER_H

#include "setup/readdatabase.h"

#include <QObject>
#include <cstdint>

// The station's view of the vehicle's RC input: the channel values of the latest RC_CHANNELS and
// the channel map (RCMAP_THROTTLE, RCMAP_ROLL, RCMAP_PITCH, RCMAP_YAW).
class RCCalibrationController : public QObject
{
    Q_OBJECT
public:
    static constexpr int RcChannelCount = 18;

    explicit RCCalibrationController(QObject *parent = nullptr);

    static RCCalibrationController *getInstance();

    Q_INVOKABLE void getRCRollPitchYawUpdatedChannels();
    Q_INVOKABLE int getRCThrottleChannels() const { return m_throttleChannel; }
    Q_INVOKABLE int getRCRollChannel() const { return m_rollChannel; }
    Q_INVOKABLE int getRCPitchChannel() const { return m_pitchChannel; }
    Q_INVOKABLE int getRCYawChannel() const { return m_yawChannel; }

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

private:
    ReadDatabase m_readDatabase;
    uint16_t m_receivedValues[RcChannelCount] = {};
    uint16_t m_currentValues[RcChannelCount] = {};
    int m_throttleChannel = 0;
    int m_rollChannel = 0;
    int m_pitchChannel = 0;
    int m_yawChannel = 0;
    int m_channelValues[16] = {};
};

#endif // RCCALIBRATIONCONTROLLER_H
