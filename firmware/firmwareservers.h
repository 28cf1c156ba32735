#ifndef FIRMWARESERVERS_H
#define FIRMWARESERVERS_H

#include <QString>

// The servers firmware comes from, as base URLs without a trailing "/" ("scheme://host[:port]").
// Each is a setting of the group "FirmwareServers" (keys <name>Scheme, <name>Host, <name>Port for
// the names "ardupilot", "px4" and "vendor"); the scheme is "http" or "https", anything else
// falls back to the default.
class FirmwareServers
{
public:
    // ArduPilot builds and the manifest (https by default).
    static QString ardupilotBase();
    // PX4, PX4Flow and SiK radio images (plain http by default).
    static QString px4Base();
    // The image server of the vendor of board id 98 (plain http by default).
    static QString vendorBase();
    // The vendor's default build name on that server.
    static QString vendorTarget();
};

#endif // FIRMWARESERVERS_H
