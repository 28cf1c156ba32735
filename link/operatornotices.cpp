/*
 * Looks up and swaps the installed notices through one InstalledInstance slot for this type.
 */
#include "link/operatornotices.h"

#include "base/installedinstance.h"

OperatorNotices *OperatorNotices::current()
{
    return InstalledInstance<OperatorNotices>::getOr();
}

OperatorNotices *OperatorNotices::setCurrent(OperatorNotices *installed)
{
    return InstalledInstance<OperatorNotices>::set(installed);
}
