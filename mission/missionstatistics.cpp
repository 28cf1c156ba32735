#include "mission/missionstatistics.h"

MissionStatistics *MissionStatistics::getInstance()
{
    static MissionStatistics *instance = new MissionStatistics();
    return instance;
}

MissionStatistics::MissionStatistics(QObject *parent)
    : QObject(parent)
{
}
