#include "camera/cameratriggercontroller.h"

#include "link/myserialport.h"

CameraTriggerController::CameraTriggerController(QObject *parent)
    : QObject(parent)
{
}

void CameraTriggerController::resetCameraTriggDist()
{
    if (!MySerialPort::getInstance()->isSerialPortOpen())
        return;
    m_parameters.writeParameter(QStringLiteral("CAM_TRIGG_DIST"), 0.0f);
}
