/*
 * Finds the services in force through InstalledInstance, so this source keeps no pointer itself.
 */
#include "link/linkservices.h"

#include "base/installedinstance.h"

LinkServices *LinkServices::current()
{
    return InstalledInstance<LinkServices>::getOr();
}

LinkServices *LinkServices::setCurrent(LinkServices *services)
{
    return InstalledInstance<LinkServices>::set(services);
}
