#include "setup/cameragimbalsettings.h"

#include "camera/cameragimblecontroller.h"
#include "link/myserialport.h"
#include "link/uiupdater.h"
#include "setup/rccalibrationcontroller.h"
#include "setup/sprayingconfiguration.h"

#include <QDebug>
#include <cstring>

namespace {

bool validSlot(int slot)
{
    return slot >= 0 && slot < CameraGimbalSettings::RcChannelCount;
}

bool rcReported()
{
    return UIUpdater::getInstance()->getRCChannelCounts() > 0;
}

// The camera controller's channel getters give the RC input channel minus 4; the slot is the
// channel minus 1.
int slotOf(int rcChannelGetterResult)
{
    return rcChannelGetterResult + 3;
}

} // namespace

CameraGimbalSettings::CameraGimbalSettings(QObject *parent) : QObject(parent) {}

CameraGimbalSettings *CameraGimbalSettings::getInstance()
{
    static CameraGimbalSettings *instance = new CameraGimbalSettings();
    return instance;
}

void CameraGimbalSettings::setRcChannelValue(int slot, uint16_t pwm)
{
    if (!validSlot(slot)) {
        qDebug() << "CameraGimbalSettings: RC slot out of range" << slot;
        return;
    }
    m_gimbalOverride[slot] = pwm;
}

uint16_t CameraGimbalSettings::getRcChannelValue(int slot) const
{
    if (!validSlot(slot))
        return 0;
    return m_gimbalOverride[slot];
}

uint16_t CameraGimbalSettings::getSprayerChannelValue(int slot) const
{
    if (!validSlot(slot))
        return 0;
    return m_sprayerOverride[slot];
}

int CameraGimbalSettings::gimbalValue(int slot) const
{
    if (!rcReported())
        return 0;
    // Read at every RC report: an axis without an RC input reads 0 without a line each time.
    if (!validSlot(slot))
        return 0;
    return m_gimbalOverride[slot];
}

int CameraGimbalSettings::getCameraGimbalYawPWM() const
{
    return gimbalValue(slotOf(CameraGimbleController::getInstance()->getPanRcChannel()));
}

int CameraGimbalSettings::getCameraGimbalPitchPWM() const
{
    return gimbalValue(slotOf(CameraGimbleController::getInstance()->getTiltRcChannel()));
}

int CameraGimbalSettings::getCameraGimbalRollPWM() const
{
    return gimbalValue(slotOf(CameraGimbleController::getInstance()->getRollRcChannel()));
}

void CameraGimbalSettings::setCameraGimbalRollPitchYawValue(int roll, int pitch, int yaw)
{
    if (!rcReported())
        return;
    CameraGimbleController *camera = CameraGimbleController::getInstance();
    const int panSlot = slotOf(camera->getPanRcChannel());
    const int tiltSlot = slotOf(camera->getTiltRcChannel());
    qDebug() << "setCameraGimbalRollPitchYawValue : " << pitch << yaw << roll;
    // An axis without an RC channel cannot be overridden: sending the radio's values back would
    // only take the sticks away from the pilot for nothing.
    if (!validSlot(panSlot) || !validSlot(tiltSlot)) {
        qDebug() << "CameraGimbalSettings: gimbal axis has no RC slot" << panSlot << tiltSlot;
        return;
    }
    std::memcpy(m_gimbalOverride, UIUpdater::getInstance()->getRCPWMChanDataToUpdater(), sizeof(m_gimbalOverride));
    m_gimbalOverride[panSlot] = static_cast<uint16_t>(yaw);
    m_gimbalOverride[tiltSlot] = static_cast<uint16_t>(pitch);
    RCCalibrationController::getInstance()->setRCPWMChannelValueFromSlider(m_gimbalOverride);
}

void CameraGimbalSettings::setSprayerValue(int val)
{
    if (!rcReported())
        return;
    const int slot = SprayingConfiguration::getInstance()->getPumpServoFunction();
    if (!validSlot(slot)) {
        qDebug() << "CameraGimbalSettings: sprayer pump has no RC slot" << slot;
        return;
    }
    std::memcpy(m_sprayerOverride, UIUpdater::getInstance()->getRCPWMChanDataToUpdater(), sizeof(m_sprayerOverride));
    m_sprayerOverride[slot] = static_cast<uint16_t>(val);
    RCCalibrationController::getInstance()->setRCPWMChannelValueFromSlider(m_sprayerOverride);
}

QString CameraGimbalSettings::overrideProblem(int roll, int pitch, int yaw) const
{
    if (!MySerialPort::getInstance()->isSerialPortOpen())
        return QStringLiteral("Serial Port is Not Connected. Please Connect Serial port.");
    if (!rcReported())
        return QStringLiteral("The vehicle has not reported its RC input yet.");
    // Below 800 a slider has not been set from the gimbal's servo limits yet.
    if (roll < 800 || pitch < 800 || yaw < 800)
        return QStringLiteral("The gimbal PWM values must be at least 800.");
    CameraGimbleController *camera = CameraGimbleController::getInstance();
    if (!validSlot(slotOf(camera->getTiltRcChannel())) || !validSlot(slotOf(camera->getPanRcChannel())))
        return QStringLiteral("Gimbal tilt and pan need an RC input channel (RC5 to RC12).");
    return QString();
}
