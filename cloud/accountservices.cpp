#include "cloud/accountservices.h"

#include "base/installedinstance.h"

AccountServices *AccountServices::current()
{
    return InstalledInstance<AccountServices>::getOr();
}

void AccountServices::setCurrent(AccountServices *services)
{
    InstalledInstance<AccountServices>::set(services);
}
