/*
 * Keeps the installed hooks in a slot keyed by type, shared process-wide.
 */
#include "link/npnthooks.h"

#include "base/installedinstance.h"

NpntHooks *NpntHooks::current()
{
    return InstalledInstance<NpntHooks>::getOr();
}

NpntHooks *NpntHooks::setCurrent(NpntHooks *installed)
{
    return InstalledInstance<NpntHooks>::set(installed);
}
