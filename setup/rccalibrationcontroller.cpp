#include "setup/rccalibrationcontroller.h"

#include <cmath>
#include <cstring>

namespace {
// Truncates a parameter value to a channel number; a value no channel can have gives 0.
int toChannel(float value)
{
    if (!std::isfinite(value) || value < -1000.0f || value > 1000.0f)
        return 0;
    return static_cast<int>(value);
}
} // namespace

RCCalibrationController::RCCalibrationController(QObject *parent) : QObject(parent) {}

RCCalibrationController *RCCalibrationController::getInstance()
{
    static RCCalibrationController *instance = new RCCalibrationController();
    return instance;
}

void RCCalibrationController::getRCRollPitchYawUpdatedChannels()
{
    // A name the table does not hold leaves the accessor's last loaded value in place.
    m_rollChannel = toChannel(m_readDatabase.readFromDatabaseSt(QStringLiteral("RCMAP_ROLL")).paramValue);
    m_pitchChannel = toChannel(m_readDatabase.readFromDatabaseSt(QStringLiteral("RCMAP_PITCH")).paramValue);
    m_throttleChannel = toChannel(m_readDatabase.readFromDatabaseSt(QStringLiteral("RCMAP_THROTTLE")).paramValue);
    m_yawChannel = toChannel(m_readDatabase.readFromDatabaseSt(QStringLiteral("RCMAP_YAW")).paramValue);
}

void RCCalibrationController::setRCPWMChanDataToUpdater(const uint16_t rcChannels[RcChannelCount])
{
    if (rcChannels)
        std::memcpy(m_currentValues, rcChannels, sizeof(m_currentValues));
}

void RCCalibrationController::setAllChannelsPWMValue(const uint16_t rcChannels[RcChannelCount])
{
    if (!rcChannels)
        return;
    std::memcpy(m_receivedValues, rcChannels, sizeof(m_receivedValues));
    for (int i = 0; i < 16; ++i)
        m_channelValues[i] = rcChannels[i];
}

int RCCalibrationController::getRCChannelValueAtIndex(int index) const
{
    if (index < 0 || index >= RcChannelCount)
        return 0;
    return m_receivedValues[index];
}
