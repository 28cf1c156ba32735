#ifndef VEHICLECOMMANDS_H
#define VEHICLECOMMANDS_H

#include "fakevehicle.h"
#include "link/mavlinkadapter.h"

#include <QList>
#include <QPair>
#include <QString>
#include <functional>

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

// The PARAM_SETs (name, value) the vehicle received from frame `from` on, in order.
inline QList<QPair<QString, float>> paramSetsSince(const FakeVehicle &vehicle, int from)
{
    QList<QPair<QString, float>> out;
    for (int i = from; i < vehicle.frameCount(); ++i) {
        if (vehicle.frame(i).msgid != MAVLINK_MSG_ID_PARAM_SET)
            continue;
        const auto set = vehicle.frame(i).decode<mavlink_param_set_t>();
        out.append(qMakePair(MavFrames::fixedText(set.param_id, int(sizeof set.param_id)), set.param_value));
    }
    return out;
}

// Sends a marker (a parameter-list request) and waits until the vehicle has it: every frame the
// station sent before the marker has then arrived. Returns the marker's frame index, -1 on time-out.
// The vehicle should hold no parameters, or it answers the request with its list.
inline int stationBarrier(FakeVehicle &vehicle)
{
    const int from = vehicle.frameCount();
    MavlinkAdapter *adapter = MavlinkAdapter::getInstance();
    const bool downloading = adapter->getParamDownloadFlag();
    adapter->refreshParameters();
    adapter->setParamDownloadFlag(downloading);
    return vehicle.waitForMessage(MAVLINK_MSG_ID_PARAM_REQUEST_LIST, 5000, from);
}

// The PARAM_SETs (name, value) an action sent, fenced by a barrier on each side; a missing barrier
// reads as one write named "barrier missing".
inline QList<QPair<QString, float>> paramSetsDuring(FakeVehicle &vehicle, const std::function<void()> &action)
{
    const int from = stationBarrier(vehicle) + 1;
    action();
    if (stationBarrier(vehicle) < 0)
        return {{QStringLiteral("barrier missing"), 0.0f}};
    return paramSetsSince(vehicle, from);
}

// The items of a received mission that carry `command`, in order; item 0, the vehicle's home, left out.
inline QList<mavlink_mission_item_int_t> missionItemsOf(const QList<mavlink_mission_item_int_t> &items,
                                                        uint16_t command)
{
    QList<mavlink_mission_item_int_t> out;
    for (const mavlink_mission_item_int_t &item : items) {
        if (item.seq > 0 && item.command == command)
            out.append(item);
    }
    return out;
}

#endif // VEHICLECOMMANDS_H
