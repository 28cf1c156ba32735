#include "npnt/zorv_commander.h"

#include "link/myserialport.h"

#include <QDebug>
#include <cstring>

namespace {

// The program's own NPNT_COMMAND_TRANSFER message.
constexpr uint32_t kMsgIdNpntCommand = 228;
constexpr uint8_t kNpntCommandLen = 127;
constexpr uint8_t kNpntCommandCrcExtra = 206;

mavlink_status_t s_npntStatus[MAVLINK_COMM_NUM_BUFFERS];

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
    mavlink_message_t msg;
    std::memset(&msg, 0, sizeof(msg));
    msg.msgid = kMsgIdNpntCommand;
    MySerialPort *link = MySerialPort::getInstance();
    link->sendFramed(&msg, &s_npntStatus[link->getMavlinkChannel()], kNpntCommandLen, kNpntCommandLen,
                     kNpntCommandCrcExtra);
}
