#include "link/linkservices.h"

#include "base/installedinstance.h"

LinkServices *LinkServices::current()
{
    static LinkServices none;
    LinkServices *services = InstalledInstance<LinkServices>::get();
    return services ? services : &none;
}

void LinkServices::setCurrent(LinkServices *services)
{
    InstalledInstance<LinkServices>::set(services);
}
