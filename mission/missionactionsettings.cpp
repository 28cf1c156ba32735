/*
 * Forwards both static calls to InstalledInstance, so the lookup and the swap act on the same
 * installed object.
 */
#include "mission/missionactionsettings.h"

#include "base/installedinstance.h"

MissionActionSettings *MissionActionSettings::current()
{
    return InstalledInstance<MissionActionSettings>::getOr();
}

MissionActionSettings *MissionActionSettings::setCurrent(MissionActionSettings *installed)
{
    return InstalledInstance<MissionActionSettings>::set(installed);
}
