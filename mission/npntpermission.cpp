/*
 * Routes both accessors through one InstalledInstance, so what setCurrent installs is what current
 * returns.
 */
#include "mission/npntpermission.h"

#include "base/installedinstance.h"

NpntPermission *NpntPermission::current()
{
    return InstalledInstance<NpntPermission>::getOr();
}

NpntPermission *NpntPermission::setCurrent(NpntPermission *installed)
{
    return InstalledInstance<NpntPermission>::set(installed);
}
