/*
 * Looks up and swaps the installed camera through InstalledInstance; no pointer is kept here.
 */
#include "mission/missioncamera.h"

#include "base/installedinstance.h"

MissionCamera *MissionCamera::current()
{
    return InstalledInstance<MissionCamera>::getOr();
}

MissionCamera *MissionCamera::setCurrent(MissionCamera *installed)
{
    return InstalledInstance<MissionCamera>::set(installed);
}
