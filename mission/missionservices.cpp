#include "mission/missionservices.h"
#include "mission/plansettings.h"

#include "base/installedinstance.h"

namespace {

PlanSettings::Source g_settingsSource = nullptr;

} // namespace

MissionServices *MissionServices::current()
{
    // The base class hands nothing over: it serves until the shell installs its own.
    return InstalledInstance<MissionServices>::getOr();
}

void MissionServices::setCurrent(MissionServices *services)
{
    InstalledInstance<MissionServices>::set(services);
}

PlanSettings *PlanSettings::current()
{
    Q_ASSERT_X(g_settingsSource, "PlanSettings", "no settings installed");
    return g_settingsSource();
}

void PlanSettings::setSource(Source source)
{
    g_settingsSource = source;
}
