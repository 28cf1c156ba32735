#ifndef VEHICLECOMMANDS_H
#define VEHICLECOMMANDS_H

#include "fakevehicle.h"

#include <QList>

// The COMMAND_LONGs the vehicle received from frame `from` on; command 0 takes every command.
inline QList<mavlink_command_long_t> commandLongsSince(const FakeVehicle &vehicle, int from, uint16_t command = 0)
{
    QList<mavlink_command_long_t> out;
    for (int i = from; i < vehicle.frameCount(); ++i) {
        if (vehicle.frame(i).msgid != MAVLINK_MSG_ID_COMMAND_LONG)
            continue;
        const auto cmd = vehicle.frame(i).decode<mavlink_command_long_t>();
        if (command == 0 || cmd.command == command)
            out.append(cmd);
    }
    return out;
}

#endif // VEHICLECOMMANDS_H
