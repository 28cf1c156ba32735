#ifndef STATIONFRAMES_H
#define STATIONFRAMES_H

#include "fakevehicle.h"

// The station's own frames as the fake vehicle receives them: system 255, component 190.
inline bool isStationFrame(const FakeVehicle::Frame &f)
{
    return f.sysid == 255 && f.compid == 190;
}

inline bool isStationHeartbeat(const FakeVehicle::Frame &f)
{
    return isStationFrame(f) && f.msgid == MAVLINK_MSG_ID_HEARTBEAT;
}

#endif // STATIONFRAMES_H
