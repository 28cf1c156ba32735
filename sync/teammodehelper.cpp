#include "sync/teammodehelper.h"

TeamModeHelper *TeamModeHelper::getInstance()
{
    static TeamModeHelper *instance = nullptr;
    if (!instance)
        instance = new TeamModeHelper();
    return instance;
}

TeamModeHelper::TeamModeHelper(QObject *parent)
    : QObject(parent)
{
}
