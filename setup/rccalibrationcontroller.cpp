/*
 * Keeps the latest RC channel values, captures each channel's range and trim from them, and writes
 * the results and the channel map as parameters. A capture runs in order: saveRCCalCurrentValues()
 * seeds the range, rcChannelsPWMChanged() widens it after each new set of values,
 * setRCCalibratedPWMTrimValues() takes the trim, and writeRCCalibratedPWMValues() fills gaps and
 * sends. The capture reads m_currentValues, which setRCPWMChanDataToUpdater() fills;
 * setAllChannelsPWMValue() feeds separate arrays for the display getters. Channel numbers start at
 * 1 in parameter names and the map, while array slots and page choices start at 0.
 */
#include "setup/rccalibrationcontroller.h"

#include "link/mavlinkadapter.h"
#include "link/mavlinksend.h"
#include "link/myserialport.h"
#include "link/uiupdater.h"

#include <QDebug>
#include <cmath>
#include <cstring>

namespace {

// Lives at file scope, so all controller instances send their overrides through the same table.
MavlinkSequenceTable s_rcOverrideTable;

constexpr uint16_t kUncaptured = 875; // what the vehicle reports for a channel with no signal
// Stand in for a range or trim that the capture left at 0.
constexpr uint16_t kDefaultMin = 1100;
constexpr uint16_t kDefaultMax = 1900;
constexpr uint16_t kDefaultTrim = 1500;

// Truncates a parameter value to a channel number; a value no channel can have gives 0.
int toChannel(float value)
{
    // Tested before the cast, because converting NaN or a float beyond the range of int is
    // undefined behaviour. A value of 3.9 passes and becomes channel 3.
    if (!std::isfinite(value) || value < -1000.0f || value > 1000.0f)
        return 0;
    return static_cast<int>(value);
}

int channelCount()
{
    return UIUpdater::getInstance()->getRCChannelCounts();
}

} // namespace

RCCalibrationController::RCCalibrationController(QObject *parent) : QObject(parent) {}

// Created on the first call and kept until the program ends. The constructor is public, so another
// instance would have its own captures and channel map.
RCCalibrationController *RCCalibrationController::getInstance()
{
    static RCCalibrationController *instance = new RCCalibrationController();
    return instance;
}

void RCCalibrationController::writeParameter(const QString &name, float value)
{
    m_readDatabase.writeParameter(name, value);
}

void RCCalibrationController::getRCRollPitchYawUpdatedChannels()
{
    // A map entry that was never downloaded is no channel, whatever was looked up before it.
    m_rollChannel = toChannel(ReadDatabase::cachedValueOrZero(QStringLiteral("RCMAP_ROLL")));
    m_pitchChannel = toChannel(ReadDatabase::cachedValueOrZero(QStringLiteral("RCMAP_PITCH")));
    m_throttleChannel = toChannel(ReadDatabase::cachedValueOrZero(QStringLiteral("RCMAP_THROTTLE")));
    m_yawChannel = toChannel(ReadDatabase::cachedValueOrZero(QStringLiteral("RCMAP_YAW")));
}

void RCCalibrationController::setRCAttitudeChannels(int throttle, int roll, int pitch, int yaw)
{
    // Page choices start at 0 and RCMAP values at 1: choice 2 becomes channel 3. The choices are
    // not checked here; applyAttitudeChannels() does that before it calls.
    m_throttleChannel = throttle + 1;
    m_rollChannel = roll + 1;
    m_pitchChannel = pitch + 1;
    m_yawChannel = yaw + 1;
    writeParameter(QStringLiteral("RCMAP_THROTTLE"), float(m_throttleChannel));
    writeParameter(QStringLiteral("RCMAP_ROLL"), float(m_rollChannel));
    writeParameter(QStringLiteral("RCMAP_PITCH"), float(m_pitchChannel));
    writeParameter(QStringLiteral("RCMAP_YAW"), float(m_yawChannel));
}

QStringList RCCalibrationController::attitudeChannelLabels()
{
    QStringList labels;
    for (int c = 1; c <= AttitudeChannelChoices; ++c)
        labels << QStringLiteral("Channel %1").arg(c);
    return labels;
}

QVariantList RCCalibrationController::attitudeChannelChoices()
{
    // Reads the map from the cache again, which also replaces the four channel members with the
    // vehicle's values.
    getRCRollPitchYawUpdatedChannels();
    QVariantList choices;
    // The order is the one the page's boxes rely on. Channel 3 gives position 2; channel 9 or an
    // unreported 0 gives -1.
    for (int channel : {m_throttleChannel, m_rollChannel, m_pitchChannel, m_yawChannel})
        choices << (channel >= 1 && channel <= AttitudeChannelChoices ? channel - 1 : -1);
    return choices;
}

QString RCCalibrationController::attitudeChannelsProblem(int throttle, int roll, int pitch, int yaw)
{
    const int choices[] = {throttle, roll, pitch, yaw};
    for (int choice : choices) {
        // Runs before the duplicate test, since two boxes without a choice are both -1 and would
        // otherwise be reported as sharing a channel.
        if (choice < 0 || choice >= AttitudeChannelChoices)
            return QStringLiteral("Please choose a channel for throttle, roll, pitch and yaw.");
    }
    for (int i = 0; i < 4; ++i) {
        // Starting at i + 1 compares each of the six pairs once and never a choice with itself.
        for (int j = i + 1; j < 4; ++j) {
            if (choices[i] == choices[j])
                return QStringLiteral("Please set different channels to each attitude values.");
        }
    }
    return QString();
}

QVariantMap RCCalibrationController::applyAttitudeChannels(int throttle, int roll, int pitch, int yaw)
{
    auto answer = [](bool sent, const QString &text) {
        return QVariantMap{{QStringLiteral("sent"), sent}, {QStringLiteral("answer"), text}};
    };
    const QString problem = attitudeChannelsProblem(throttle, roll, pitch, yaw);
    if (!problem.isEmpty())
        return answer(false, problem);
    // Checked after the choices, so a wrong choice is reported even with the port closed. Nothing
    // is written and the channel members stay as they were on either refusal.
    if (!MySerialPort::getInstance()->isSerialPortOpen())
        return answer(false, QStringLiteral("Serial Port is Not Connected. Please Connect Serial port."));
    setRCAttitudeChannels(throttle, roll, pitch, yaw);
    qDebug() << "RCCalibrationController: channel map sent" << m_throttleChannel << m_rollChannel << m_pitchChannel
             << m_yawChannel;
    // The autopilot reads its channel map at start-up.
    return answer(true, QStringLiteral("Parameters are sent to device. Reboot the vehicle to use the new channels."));
}

void RCCalibrationController::setRCPWMChanDataToUpdater(const uint16_t rcChannels[RcChannelCount])
{
    // Null keeps the previous values. The size is that of the member array, 36 bytes, so the
    // caller's array must really hold eighteen values; the bound in the parameter list does not
    // enforce it.
    if (rcChannels)
        std::memcpy(m_currentValues, rcChannels, sizeof(m_currentValues));
}

void RCCalibrationController::setAllChannelsPWMValue(const uint16_t rcChannels[RcChannelCount])
{
    if (!rcChannels)
        return;
    std::memcpy(m_receivedValues, rcChannels, sizeof(m_receivedValues));
    // The int copy behind the getChannelNPwmValue() getters has sixteen entries, two fewer than
    // the received array.
    for (int i = 0; i < 16; ++i)
        m_channelValues[i] = rcChannels[i];
}

int RCCalibrationController::getRCChannelValueAtIndex(int index) const
{
    if (!validSlot(index))
        return 0;
    return m_receivedValues[index];
}

// Starts a capture by setting both ends of each range to the present value. Without it the minimum
// would stay at its initial 0, which no unsigned reading can go below.
void RCCalibrationController::saveRCCalCurrentValues()
{
    for (int i = 0; i < m_maxChanCount; ++i) {
        m_minValues[i] = m_currentValues[i];
        m_maxValues[i] = m_currentValues[i];
    }
}

// Widens the ranges and never narrows them. Seeded at 1500, readings of 1480 and then 1520 give a
// range of 1480 to 1520.
void RCCalibrationController::rcChannelsPWMChanged()
{
    for (int i = 0; i < m_maxChanCount; ++i) {
        if (m_currentValues[i] < m_minValues[i]) {
            m_minValues[i] = m_currentValues[i];
            qDebug() << "Min of " << i << m_minValues[i];
        }
        if (m_currentValues[i] > m_maxValues[i]) {
            m_maxValues[i] = m_currentValues[i];
            qDebug() << "Max of " << i << m_maxValues[i];
        }
    }
}

// Takes the values of this moment as trims, so the sticks have to be at rest in their trim
// position when it is called.
void RCCalibrationController::setRCCalibratedPWMTrimValues()
{
    for (int i = 0; i < m_maxChanCount; ++i)
        m_trims[i] = m_currentValues[i];
}

// Turns the no-signal value into 0, the mark that writeRCCalibratedPWMValues() replaces with a
// default. Only slots below the reported channel count are looked at.
void RCCalibrationController::validateRCCalibratedPWMValues()
{
    const int n = channelCount();
    for (int i = 0; i < m_maxChanCount && i < n; ++i) {
        if (m_minValues[i] == kUncaptured)
            m_minValues[i] = 0;
        if (m_maxValues[i] == kUncaptured)
            m_maxValues[i] = 0;
        qDebug() << "validateRCCalibratedPWMValues" << i << n << "Min " << m_minValues[i] << "Max :" << m_maxValues[i];
    }
}

void RCCalibrationController::writeRCCalibratedPWMValues()
{
    qDebug() << "m_maxChanCount " << m_maxChanCount;
    // Has to run before the loop, which recognises a missing range by 0 alone. A reported channel
    // captured as 875 throughout ends as 1100 / 1900, and its trim of 875, now below the minimum,
    // becomes 1500.
    validateRCCalibratedPWMValues();
    // Channel 18 is left as the vehicle has it.
    for (int c = 1; c < m_maxChanCount; ++c) {
        const int slot = c - 1;
        if (m_minValues[slot] == 0)
            m_minValues[slot] = kDefaultMin;
        if (m_maxValues[slot] == 0)
            m_maxValues[slot] = kDefaultMax;
        // Compared after the minimum has its final value, so a trim is judged against the minimum
        // that is sent. The corrected numbers are stored too, so the getters afterwards return
        // what was written.
        if (m_trims[slot] == 0 || m_trims[slot] < m_minValues[slot])
            m_trims[slot] = kDefaultTrim;
        writeParameter(QStringLiteral("RC%1_MIN").arg(c), float(m_minValues[slot]));
        writeParameter(QStringLiteral("RC%1_MAX").arg(c), float(m_maxValues[slot]));
        writeParameter(QStringLiteral("RC%1_TRIM").arg(c), float(m_trims[slot]));
        qDebug() << "writeRCCalibratedPWMValues " << m_maxChanCount << slot << m_minValues[slot] << m_maxValues[slot];
    }
}

void RCCalibrationController::writeDefaultRCCalibratedPWMValues()
{
    // Stops before the last slot, matching the channels that the write below covers. The defaults
    // pass through that write unchanged.
    for (int slot = 0; slot < m_maxChanCount - 1; ++slot) {
        m_minValues[slot] = kDefaultMin;
        m_maxValues[slot] = kDefaultMax;
        m_trims[slot] = kDefaultTrim;
    }
    writeRCCalibratedPWMValues();
}

QString RCCalibrationController::getRCNullChannelVal()
{
    qDebug() << "called from getRCNullChannelVal ";
    return QStringLiteral("NA");
}

int RCCalibrationController::getRCCalibratedMinValues(int index)
{
    if (channelCount() < index) {
        getRCNullChannelVal();
        return 0;
    }
    // The count test does not protect the array: a negative index passes it, and so would 18 with
    // a count above 18.
    if (!validSlot(index))
        return 0;
    qDebug() << "getRCCalibratedMinValues " << index << m_minValues[index];
    return m_minValues[index];
}

int RCCalibrationController::getRCCalibratedMaxValues(int index)
{
    if (channelCount() < index) {
        getRCNullChannelVal();
        return 0;
    }
    if (!validSlot(index))
        return 0;
    qDebug() << "getRCCalibratedMaxValues " << index << m_maxValues[index];
    return m_maxValues[index];
}

bool RCCalibrationController::rcSetupNeeded()
{
    // The lists are rebuilt on each call; without this, results from an earlier check would still
    // count.
    clearRcSetupNeeded();
    const int count = channelCount();
    // RC_CHANNELS carries eighteen channels at most; a larger count names no further channel.
    for (int c = 1; c <= count && c <= m_maxChanCount; ++c) {
        // A range the vehicle never reported is no valid range.
        const int minimum = ReadDatabase::cachedIntOrZero(QStringLiteral("RC%1_MIN").arg(c));
        m_minValid.append(minimum >= 800 && minimum <= 1300);
        const int maximum = ReadDatabase::cachedIntOrZero(QStringLiteral("RC%1_MAX").arg(c));
        m_maxValid.append(maximum >= 1700 && maximum <= 2200);
    }
    // With no channels both lists are empty and contains(false) would answer that no setup is
    // needed, so this case is decided first.
    if (count <= 0)
        return true;
    return m_minValid.contains(false) && m_maxValid.contains(false);
}

void RCCalibrationController::clearRcSetupNeeded()
{
    m_minValid.clear();
    m_maxValid.clear();
}

// Null sends nothing. The values go out as given, without a range check, and the captured and
// received arrays are not touched.
void RCCalibrationController::setRCPWMChannelValueFromSlider(const uint16_t channels[RcChannelCount])
{
    if (!channels)
        return;
    MySerialPort *link = MySerialPort::getInstance();
    const mavlink_rc_channels_override_t rc = mavlinkRcOverride(channels, 1, 1);
    mavlinkSend(mavlink_msg_rc_channels_override_encode_status, s_rcOverrideTable.linkChannel(),
                link->getComponentId(), rc);
}
