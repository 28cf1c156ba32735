#include "cloud/accountservices.h"

#include "base/installedinstance.h"

AccountServices *AccountServices::current()
{
    static AccountServices fallback;
    AccountServices *services = InstalledInstance<AccountServices>::get();
    return services ? services : &fallback;
}

void AccountServices::setCurrent(AccountServices *services)
{
    InstalledInstance<AccountServices>::set(services);
}
