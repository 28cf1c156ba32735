#include "mission/missionservices.h"
#include "mission/plansettings.h"

namespace {

MissionServices g_noServices;
MissionServices *g_services = &g_noServices;
PlanSettings::Source g_settingsSource = nullptr;

} // namespace

MissionServices *MissionServices::current()
{
    return g_services;
}

void MissionServices::setCurrent(MissionServices *services)
{
    g_services = services ? services : &g_noServices;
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
