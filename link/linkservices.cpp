#include "link/linkservices.h"

#include "base/installedinstance.h"

LinkServices *LinkServices::current()
{
    return InstalledInstance<LinkServices>::getOr();
}

void LinkServices::setCurrent(LinkServices *services)
{
    InstalledInstance<LinkServices>::set(services);
}
