#include "npnt/zorv_commander.h"

#include "link/mavlinksend.h"
#include "link/myserialport.h"

#include <QDebug>
#include <QTimer>
#include <cstring>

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
