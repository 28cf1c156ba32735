/*
 * Sends one fixed parameter, BATT_MONITOR at 2, through the shared link adapter on each call.
 */
#include "setup/compassparameter.h"

#include "link/mavlinkadapter.h"

#include <QDebug>

CompassParameter::CompassParameter(QObject *parent) : QObject(parent) {}

void CompassParameter::setParam()
{
    qDebug() << "Hello from cpp";
    MavlinkAdapter::getInstance()->sendMavlinkMessage(QStringLiteral("BATT_MONITOR"), 2.0f, 0);
}
