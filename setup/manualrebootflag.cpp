/*
 * Forwards looking up and replacing the installed reboot marker to the InstalledInstance holder
 * for this type.
 */
#include "setup/manualrebootflag.h"

#include "base/installedinstance.h"

ManualRebootFlag *ManualRebootFlag::current()
{
    return InstalledInstance<ManualRebootFlag>::getOr();
}

ManualRebootFlag *ManualRebootFlag::setCurrent(ManualRebootFlag *installed)
{
    return InstalledInstance<ManualRebootFlag>::set(installed);
}
