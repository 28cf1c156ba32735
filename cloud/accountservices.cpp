/*
 * Delegates to InstalledInstance without a separate fallback class, as the base's own virtuals
 * already do nothing.
 */
#include "cloud/accountservices.h"

#include "base/installedinstance.h"

AccountServices *AccountServices::current()
{
    return InstalledInstance<AccountServices>::getOr();
}

AccountServices *AccountServices::setCurrent(AccountServices *services)
{
    return InstalledInstance<AccountServices>::set(services);
}
