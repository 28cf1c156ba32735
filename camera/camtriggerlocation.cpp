#include "camera/camtriggerlocation.h"

CamTriggerLocation::CamTriggerLocation(QObject *parent) : QObject(parent) {}

CamTriggerLocation *CamTriggerLocation::getInstance()
{
    static CamTriggerLocation *instance = new CamTriggerLocation();
    return instance;
}
