#ifndef LINKSETTINGS_H
#define LINKSETTINGS_H

#include <QtGlobal>

#include <optional>

// The operator's settings the link reads and keeps: the communication-lost time, the plane's
// airspeed limits and the mark of a reboot the operator asked for. Until the station installs its
// own, nothing is stored and the limits are 0.
class LinkSettings
{
public:
    virtual ~LinkSettings() = default;

    // The installed one, or the defaults below.
    static LinkSettings *current();
    // Null puts the defaults back; returns the one it replaces. The caller keeps ownership.
    static LinkSettings *setCurrent(LinkSettings *installed);

    // The communication-lost time kept in the general settings; nothing when they were never saved.
    virtual std::optional<int> storedDisconnectTime() { return std::nullopt; }
    virtual void storeDisconnectTime(int value) { Q_UNUSED(value) }
    // Whether the operator asked for the reboot that closed the port.
    virtual bool manualRebootPending() { return false; }
    // The plane's airspeed limits from the settings, in m/s.
    virtual double planeMinSpeed() { return 0.0; }
    virtual double planeMaxSpeed() { return 0.0; }
};

#endif // LINKSETTINGS_H
