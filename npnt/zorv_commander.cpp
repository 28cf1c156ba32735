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

void ZORV_COMMANDER::requestLogFile(int fileId, int chunk)
{
    if (fileId <= 0 || fileId > 0xFFFF || chunk < 0)
        return;
    mavlink_npnt_command_transfer_t request;
    std::memset(&request, 0, sizeof(request));
    request.command = 10;
    request.subcommand = 2;
    request.param3 = uint64_t(chunk);
    // The file id travels in the first two data bytes, low byte first.
    request.data[0] = uint8_t(fileId & 0xFF);
    request.data[1] = uint8_t((fileId >> 8) & 0xFF);
    mavlinkSend(mavlink_msg_npnt_command_transfer_encode_status, s_npntTable.linkChannel(),
                MySerialPort::getInstance()->getComponentId(), request);
}

namespace {

void sendKeyPart(uint8_t type, uint8_t index, uint16_t total, const char *bytes, int length)
{
    mavlink_npnt_key_transfer_t key;
    std::memset(&key, 0, sizeof(key));
    key.type = type;
    key.index = index;
    key.total = total;
    std::memcpy(key.data, bytes, size_t(length));
    mavlinkSend(mavlink_msg_npnt_key_transfer_encode_status, s_npntTable.linkChannel(),
                MySerialPort::getInstance()->getComponentId(), key);
}

} // namespace

bool ZORV_COMMANDER::sendFirmwareHash(const QByteArray &digest)
{
    if (digest.size() != 32) {
        qWarning() << "ZORV_COMMANDER: firmware digest of" << digest.size() << "bytes not sent";
        return false;
    }
    sendKeyPart(4, 0, 32, digest.constData(), 32);
    return true;
}

bool ZORV_COMMANDER::sendFirmwareSignature(const QByteArray &signature)
{
    if (signature.size() != 256) {
        qWarning() << "ZORV_COMMANDER: firmware signature of" << signature.size() << "bytes not sent";
        return false;
    }
    sendKeyPart(3, 0, 128, signature.constData(), 128);
    sendKeyPart(3, 1, 128, signature.constData() + 128, 128);
    return true;
}
