#include "npnt/zorv_commander.h"

#include "link/mavlinksend.h"
#include "link/myserialport.h"

#include <QDebug>
#include <cstring>

namespace {

MavlinkSequenceTable s_npntTable;

} // namespace

ZORV_COMMANDER::ZORV_COMMANDER(QObject *parent) : QObject(parent) {}

ZORV_COMMANDER::~ZORV_COMMANDER()
{
    qDebug() << "-----------Zor_COMMANDER destructor called";
}

ZORV_COMMANDER *ZORV_COMMANDER::getInstance()
{
    static ZORV_COMMANDER *instance = new ZORV_COMMANDER();
    return instance;
}

void ZORV_COMMANDER::requestDroneId()
{
    // Command 0, sub 0, flag 0, all parameters and data zero.
    mavlink_npnt_command_transfer_t request;
    std::memset(&request, 0, sizeof(request));
    mavlinkSend(mavlink_msg_npnt_command_transfer_encode_status, s_npntTable.linkChannel(),
                MySerialPort::getInstance()->getComponentId(), request);
}
