/*
 * Creates the one shared profile on the first getInstance() call and returns it afterwards.
 */
#include "sync/teamuserprofile.h"

TeamUserProfile *TeamUserProfile::getInstance()
{
    static TeamUserProfile *instance = nullptr;
    if (!instance)
        instance = new TeamUserProfile();
    return instance;
}

TeamUserProfile::TeamUserProfile(QObject *parent)
    : QObject(parent)
{
}
