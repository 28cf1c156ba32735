#include "project/projectservices.h"

#include "base/installedinstance.h"

ProjectServices *ProjectServices::current()
{
    static ProjectServices fallback;
    ProjectServices *services = InstalledInstance<ProjectServices>::get();
    return services ? services : &fallback;
}

void ProjectServices::setCurrent(ProjectServices *services)
{
    InstalledInstance<ProjectServices>::set(services);
}
