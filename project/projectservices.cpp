/*
 * Keeps the installed ProjectServices in InstalledInstance, which answers both lookup and
 * replacement.
 */
#include "project/projectservices.h"

#include "base/installedinstance.h"

ProjectServices *ProjectServices::current()
{
    return InstalledInstance<ProjectServices>::getOr();
}

ProjectServices *ProjectServices::setCurrent(ProjectServices *services)
{
    return InstalledInstance<ProjectServices>::set(services);
}
