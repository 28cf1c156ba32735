#include "project/projectservices.h"

#include "base/installedinstance.h"

ProjectServices *ProjectServices::current()
{
    return InstalledInstance<ProjectServices>::getOr();
}

void ProjectServices::setCurrent(ProjectServices *services)
{
    InstalledInstance<ProjectServices>::set(services);
}
