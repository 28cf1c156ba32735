#ifndef NPNTFRAMES_H
#define NPNTFRAMES_H

#include "fakevehicle.h"

#include <QByteArray>

#include <cstring>

// A vehicle's NPNT command reply (message 228): the command, its data (at most 100 bytes, the
// rest zero) and the sub-command and parameters.
inline mavlink_npnt_command_transfer_t npntCommandReply(uint8_t command, const QByteArray &data = QByteArray(),
                                                        uint8_t subcommand = 0, uint64_t param1 = 0,
                                                        uint64_t param2 = 0, uint64_t param3 = 0)
{
    mavlink_npnt_command_transfer_t r;
    std::memset(&r, 0, sizeof r);
    r.command = command;
    r.subcommand = subcommand;
    r.param1 = param1;
    r.param2 = param2;
    r.param3 = param3;
    std::memcpy(r.data, data.constData(), size_t(qMin(data.size(), int(sizeof r.data))));
    return r;
}

#endif // NPNTFRAMES_H
