/*
 * Passes settings lookup and replacement to InstalledInstance; no setting is stored in this
 * source.
 */
#include "link/linksettings.h"

#include "base/installedinstance.h"

LinkSettings *LinkSettings::current()
{
    return InstalledInstance<LinkSettings>::getOr();
}

LinkSettings *LinkSettings::setCurrent(LinkSettings *installed)
{
    return InstalledInstance<LinkSettings>::set(installed);
}
