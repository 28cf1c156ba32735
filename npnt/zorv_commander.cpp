#include "npnt/zorv_commander.h"

#include "link/mavlinksend.h"
#include "link/myserialport.h"

#include <QDebug>
#include <QTimer>

ZORV_COMMANDER::ZORV_COMMANDER(QObject *parent)
    : QObject(parent)
    , m_artefactTimer(new QTimer(this))
    , m_keyPollTimer(new QTimer(this))
{
    MySerialPort *link = MySerialPort::getInstance();
    connect(link, &MySerialPort::mavlinkCommandAckTransfer, this, &ZORV_COMMANDER::handleCommandAck);
    connect(link, &MySerialPort::mavlinkKeyReceive, this, &ZORV_COMMANDER::parseKey);
}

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
    sendCommand(CmdDroneId, 0, 0, 0, 0, QByteArray(), nullptr);
}

void ZORV_COMMANDER::requestLogFile(int fileId, int chunk)
{
    if (fileId <= 0 || fileId > 0xFFFF || chunk < 0)
        return;
    // The file id travels in the first two data bytes, low byte first.
    QByteArray data(2, '\0');
    data[0] = char(fileId & 0xFF);
    data[1] = char((fileId >> 8) & 0xFF);
    sendCommand(CmdLogFile, 2, 0, 0, uint64_t(chunk), data, nullptr);
}

bool ZORV_COMMANDER::sendFirmwareHash(const QByteArray &digest)
{
    if (digest.size() != 32) {
        qWarning() << "ZORV_COMMANDER: firmware digest of" << digest.size() << "bytes not sent";
        return false;
    }
    sendKey(KeyFirmwareHash, 0, 32, digest, MySerialPort::getInstance()->getComponentId());
    emit npntNotification(QStringLiteral("Send firmware Hash"));
    return true;
}

bool ZORV_COMMANDER::sendFirmwareSignature(const QByteArray &signature)
{
    if (signature.size() != 256) {
        qWarning() << "ZORV_COMMANDER: firmware signature of" << signature.size() << "bytes not sent";
        return false;
    }
    const uint8_t component = MySerialPort::getInstance()->getComponentId();
    sendKey(KeyFirmwareSignature, 0, 128, signature.left(128), component);
    sendKey(KeyFirmwareSignature, 1, 128, signature.mid(128), component);
    emit npntNotification(QStringLiteral("Send firmware Signature"));
    return true;
}
