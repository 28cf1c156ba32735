/*
 * Turns link events into one current notice, the newest replacing the one before. The constructor
 * wires the signals to show(), which stores the notice, logs it and emits changed(); dismiss()
 * takes it back.
 */
#include "app/linknotices.h"

#include "app/settingshandler.h"
#include "link/handlemavlinkresponse.h"
#include "link/myserialport.h"

#include <QDebug>

LinkNotices::LinkNotices(QObject *parent) : QObject(parent)
{
    MySerialPort *link = MySerialPort::getInstance();
    connect(link, &MySerialPort::manualRebootSignal, this, [this] {
        m_rebooting = true;
        show(Rebooting, tr("The vehicle is rebooting; the station connects again once it is back."));
    });
    connect(link, &MySerialPort::serialPortConnected, this, [this] {
        // An ordinary connection, with no reboot under way, gives no notice and leaves the
        // settings flag alone.
        if (!m_rebooting)
            return;
        m_rebooting = false;
        // The reboot is over: a later loss of the port is a disconnection again, not a reboot.
        SettingsHandler::getInstance()->setManualRebootFlag(0);
        show(BackAfterReboot, tr("The vehicle is back after its reboot."));
    });
    connect(link, &MySerialPort::commLostFromTransmitter, this,
            [this] { show(CommunicationLost, tr("Communication with the vehicle lost.")); });
    connect(link, &MySerialPort::resendheartbeatSignal, this,
            [this] { show(CommunicationBack, tr("Communication with the vehicle is back.")); });
    connect(HandleMavlinkResponse::getInstance(), &HandleMavlinkResponse::firmwareChecksum, this,
            [this](const QString &report) { show(ChecksumFailed, tr("Firmware checksum failed: %1").arg(report)); });
}

void LinkNotices::show(Kind kind, const QString &text)
{
    // Kind and text are both set before changed(), so a binding never reads a new kind with an old
    // text.
    m_kind = kind;
    m_text = text;
    qDebug().noquote() << "LinkNotices:" << text;
    HandleMavlinkResponse::getInstance()->addStationMessage(text);
    emit changed();
}

void LinkNotices::dismiss()
{
    if (m_kind == None)
        return;
    // m_rebooting is left as it is: dismissing the reboot notice doesn't suppress the one for the
    // vehicle's return.
    m_kind = None;
    m_text.clear();
    emit changed();
}
