/*
 * Both calls go to InstalledInstance for this type, so no pointer is held here.
 */
#include "project/snapshotwindow.h"

#include "base/installedinstance.h"

SnapshotWindow *SnapshotWindow::current()
{
    return InstalledInstance<SnapshotWindow>::getOr();
}

SnapshotWindow *SnapshotWindow::setCurrent(SnapshotWindow *installed)
{
    return InstalledInstance<SnapshotWindow>::set(installed);
}
