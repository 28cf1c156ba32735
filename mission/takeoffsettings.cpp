/*
 * Passes both static accessors to the InstalledInstance of this type, which setCurrent() changes
 * and current() reads.
 */
#include "mission/takeoffsettings.h"

#include "base/installedinstance.h"

TakeOffSettings *TakeOffSettings::current()
{
    return InstalledInstance<TakeOffSettings>::getOr();
}

TakeOffSettings *TakeOffSettings::setCurrent(TakeOffSettings *installed)
{
    return InstalledInstance<TakeOffSettings>::set(installed);
}
