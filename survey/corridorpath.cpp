/*
 * Keeps the installed corridor drawer in one slot that current and setCurrent share.
 */
#include "survey/corridorpath.h"

#include "base/installedinstance.h"

CorridorPath *CorridorPath::current()
{
    return InstalledInstance<CorridorPath>::getOr();
}

CorridorPath *CorridorPath::setCurrent(CorridorPath *installed)
{
    return InstalledInstance<CorridorPath>::set(installed);
}
