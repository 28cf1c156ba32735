#ifndef MANUALREBOOTFLAG_H
#define MANUALREBOOTFLAG_H

#include <QtGlobal>

// Where the set-up pages mark a reboot the operator asked for, so the link reads the port closing
// as that reboot and not as a lost vehicle. Nothing is marked until the station installs its own.
class ManualRebootFlag
{
public:
    virtual ~ManualRebootFlag() = default;

    // The installed one, or the defaults below.
    static ManualRebootFlag *current();
    // Null puts the defaults back; returns the one it replaces. The caller keeps ownership.
    static ManualRebootFlag *setCurrent(ManualRebootFlag *installed);

    virtual void setManualRebootFlag(int flag) { Q_UNUSED(flag) }
};

#endif // MANUALREBOOTFLAG_H
