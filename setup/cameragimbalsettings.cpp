#include "setup/cameragimbalsettings.h"

#include <QDebug>

CameraGimbalSettings::CameraGimbalSettings(QObject *parent) : QObject(parent) {}

CameraGimbalSettings *CameraGimbalSettings::getInstance()
{
    static CameraGimbalSettings *instance = new CameraGimbalSettings();
    return instance;
}

void CameraGimbalSettings::setRcChannelValue(int slot, uint16_t pwm)
{
    if (slot < 0 || slot >= RcChannelCount) {
        qDebug() << "CameraGimbalSettings: RC slot out of range" << slot;
        return;
    }
    m_gimbalOverride[slot] = pwm;
}

uint16_t CameraGimbalSettings::getRcChannelValue(int slot) const
{
    if (slot < 0 || slot >= RcChannelCount)
        return 0;
    return m_gimbalOverride[slot];
}
