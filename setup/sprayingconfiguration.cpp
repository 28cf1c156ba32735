#include "setup/sprayingconfiguration.h"

#include <QDebug>

SprayingConfiguration *SprayingConfiguration::getInstance()
{
    static SprayingConfiguration *instance = new SprayingConfiguration();
    return instance;
}

SprayingConfiguration::SprayingConfiguration(QObject *parent)
    : QObject(parent)
{
}

void SprayingConfiguration::setOptimizeSprayingStatus(bool status)
{
    m_optimizeSprayingStatus = status;
    qDebug() << "optimizeSprayerFlag " << status;
}
