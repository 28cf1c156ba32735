// Messages handed on whole (or reduced to a few numbers) to the classes that own their protocol,
// and the link's own AUTOPILOT_VERSION slot.

#include "base/buildfeatures.h"
#include "link/filemanager.h"
#include "link/linklogging.h"
#include "link/myserialport.h"

#include <QDebug>

// Decoded into a local and dropped: the message changes no state here.
void MySerialPort::handleSetMode(const mavlink_message_t &message)
{
    mavlink_set_mode_t ignored;
    mavlink_msg_set_mode_decode(&message, &ignored);
}

// m_commandAck keeps the latest acknowledgement whole, while the signal carries just the command
// and result numbers; command 400 with result 0 is emitted as (400, 0).
void MySerialPort::handleCommandAck(const mavlink_message_t &message)
{
    mavlink_msg_command_ack_decode(&message, &m_commandAck);
    qCDebug(lcReceive) << "Command :" << m_commandAck.command;
    qCDebug(lcReceive) << "Result :" << m_commandAck.result;
    emit mavlinkCommandResult(static_cast<int>(m_commandAck.command), static_cast<int>(m_commandAck.result));
}

void MySerialPort::handleFileTransferProtocol(const mavlink_message_t &message)
{
    FileManager::getInstance()->receiveMessage(message);
}

// The frame goes out undecoded, so a connected slot has to unpack the payload itself.
void MySerialPort::handleLogEntry(const mavlink_message_t &message)
{
    emit logRequestList(message);
}

void MySerialPort::handleLogData(const mavlink_message_t &message)
{
    emit logDataResponce(message);
}

// The signal carries the whole frame, not the decoded local; receiveFirmwareVersion takes such a
// frame and decodes it itself.
void MySerialPort::handleAutopilotVersion(const mavlink_message_t &message)
{
    mavlink_autopilot_version_t version;
    mavlink_msg_autopilot_version_decode(&message, &version);
    emit firmwareVersionSignal(message);
}

// Logged only; the point's payload is not read.
void MySerialPort::handleFenceFetchPoint(const mavlink_message_t &)
{
    qCDebug(lcReceive) << "********************Received Fencce point";
}

// The NPNT exchange is with the vehicle only: frames of any other system are dropped.
void MySerialPort::handleNpntKey(const mavlink_message_t &message)
{
    // dispatchMessage already filters by system id; this check keeps the rule for a direct call
    // too.
    if (message.sysid != kVehicleSystemId)
        return;
    // Keys and command acknowledgements pass only while the build flag is 1; handleNpntCommand
    // forwards without asking it.
    if (BuildFeatures::current()->getNPNTFlagStatus() == 1)
        emit mavlinkKeyReceive(message);
}

void MySerialPort::handleNpntCommand(const mavlink_message_t &message)
{
    if (message.sysid != kVehicleSystemId)
        return;
    emit mavlinkCommandTransfer(message);
}

void MySerialPort::handleNpntCommandAck(const mavlink_message_t &message)
{
    if (message.sysid != kVehicleSystemId)
        return;
    if (BuildFeatures::current()->getNPNTFlagStatus() == 1)
        emit mavlinkCommandAckTransfer(message);
}

// Unpacks the version from one 32-bit number: major in the top byte, then minor, then patch; the
// lowest byte is ignored. 0x04050300 gives 4, 5 and 3, so the property becomes "4.5.3" and
// m_firmwareMajorMinor "4.5".
void MySerialPort::receiveFirmwareVersion(mavlink_message_t message)
{
    mavlink_autopilot_version_t version;
    mavlink_msg_autopilot_version_decode(&message, &version);
    const uint32_t v = version.flight_sw_version;
    // Zero is shown as "NA", and m_firmwareMajorMinor keeps its earlier value.
    if (v == 0) {
        setFmuvProperty(QStringLiteral("NA"));
        return;
    }
    // The shift brings the wanted byte to the bottom and the mask cuts off the higher ones: 0x0405
    // & 0xFF leaves 5 for minor.
    const unsigned major = (v >> 24) & 0xFF;
    const unsigned minor = (v >> 16) & 0xFF;
    const unsigned patch = (v >> 8) & 0xFF;
    const QString text = QStringLiteral("%1.%2.%3").arg(major).arg(minor).arg(patch);
    setFmuvProperty(text);
    m_firmwareMajorMinor = QStringLiteral("%1.%2").arg(major).arg(minor);
    qCDebug(lcReceive) << "Firmware version :" << major << "." << minor << "." << patch << "........." << text;
}
