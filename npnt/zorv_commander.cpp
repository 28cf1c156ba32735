/*
 * Ties the serial link to the NPNT handlers: the constructor subscribes to the link's signals, and
 * the send methods pass their payloads to sendCommand or sendKey. Firmware data is checked for its
 * exact length before anything goes out, and a notification follows once it has been handed over.
 */
#include "npnt/zorv_commander.h"

#include "link/mavlinksend.h"
#include "link/myserialport.h"

#include <QDebug>
#include <QTimer>

ZORV_COMMANDER::ZORV_COMMANDER(QObject *parent)
    : QObject(parent)
    , m_artefactTimer(new QTimer(this))
    , m_keyPollTimer(new QTimer(this))
    , m_logTimer(new QTimer(this))
{
    MySerialPort *link = MySerialPort::getInstance();
    connect(link, &MySerialPort::mavlinkCommandTransfer, this, &ZORV_COMMANDER::parseCommand);
    connect(link, &MySerialPort::mavlinkCommandAckTransfer, this, &ZORV_COMMANDER::handleCommandAck);
    connect(link, &MySerialPort::mavlinkKeyReceive, this, &ZORV_COMMANDER::parseKey);
    connect(link, &MySerialPort::serialPortConnected, this, &ZORV_COMMANDER::actionOnEveryConnect);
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

bool ZORV_COMMANDER::sendFirmwareHash(const QByteArray &digest)
{
    if (digest.size() != 32) {
        qWarning() << "ZORV_COMMANDER: firmware digest of" << digest.size() << "bytes not sent";
        return false;
    }
    // The target is the component id the link reports, not kNpntComponentId.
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
    // Read once, so both halves go to the same component.
    const uint8_t component = MySerialPort::getInstance()->getComponentId();
    // Index 0 carries bytes 0 to 127 and index 1 bytes 128 to 255; the total given is the 128
    // bytes of each half, not 256.
    sendKey(KeyFirmwareSignature, 0, 128, signature.left(128), component);
    sendKey(KeyFirmwareSignature, 1, 128, signature.mid(128), component);
    emit npntNotification(QStringLiteral("Send firmware Signature"));
    // True means both halves were passed on, not that the vehicle accepted the signature.
    return true;
}
