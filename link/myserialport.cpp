/*
 * Owns the station's link to the vehicle over serial, TCP, UDP or Bluetooth, chosen by
 * m_interface, and supervises it. Outgoing messages pass through sendOwn and mavlinkSend to
 * writeBytes, which uses the devices on the object's own thread; incoming bytes meet in
 * readData(QByteArray). openSerialPort opens the device, sends the first requests and starts the
 * timers; disconnectDevice and commDataLost react to silence, and the reconnect timer calls
 * openSerialPort again. Two states must be kept apart: isLinkOpen asks the device, while
 * serialPortIsOpenFlag says whether the link counts as in use and gates serial and TCP writes.
 */
#include "link/myserialport.h"
#include "link/linklogging.h"
#include "base/savefile.h"

#include "link/filemanager.h"
#include "link/mavlinkadapter.h"
#include "link/mavlinksend.h"
#include "link/uiupdater.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QMetaObject>
#include <QMutexLocker>
#include <QSerialPort>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <QUdpSocket>

#include <climits>
#include <cmath>
#include <cstring>

namespace {

MySerialPort *s_instance = nullptr;

// Station system id, read by every sender at send time.
uint8_t s_systemId = 1;

constexpr int kHeartbeatIntervalMs = 1000;
constexpr int kParamCheckIntervalMs = 5000;
constexpr int kReconnectIntervalMs = 6000;
// Used when the stored communication-lost time-out is 0 or negative: a 0 ms timer would fire at once.
constexpr int kFallbackCommLostMs = 10000;

} // namespace

// ---------------------------------------------------------------------------------------------
// Construction and identity
// ---------------------------------------------------------------------------------------------

MySerialPort *MySerialPort::getInstance()
{
    // The result of new is not stored here because the constructor sets s_instance itself.
    if (!s_instance)
        new MySerialPort();
    return s_instance;
}

uint8_t MySerialPort::mavlinkSystemId()
{
    return s_systemId;
}

mavlink_status_t *MySerialPort::linkChannelStatus(uint8_t chan)
{
    static mavlink_status_t table[MAVLINK_COMM_NUM_BUFFERS];
    // An out-of-range channel falls back to record 0; MavlinkSequenceTable::channel wraps it
    // around instead.
    return &table[chan < MAVLINK_COMM_NUM_BUFFERS ? chan : 0];
}

MySerialPort::MySerialPort(QObject *parent) : QObject(parent)
{
    // Registration by name lets the message type travel as an argument of queued signals.
    qRegisterMetaType<mavlink_message_t>("mavlink_message_t");

    m_disconnectTimer = new QTimer();
    m_commLostTimer = new QTimer();
    m_paramCheckTimer = new QTimer();
    m_disconnectTimer->setInterval(m_disconnectSeconds * 1000);
    m_commLostTimer->setInterval(commLostIntervalMs());

    loadLinkSettings();

    m_serialPort = new QSerialPort();
    connect(m_serialPort, &QSerialPort::errorOccurred, this, &MySerialPort::serialErrorOccurred);
    if (QFile::exists(QStringLiteral("logfile.json")))
        QFile::remove(QStringLiteral("logfile.json"));

    m_tcpSocket = new QTcpSocket();
    connect(m_tcpSocket, &QTcpSocket::errorOccurred, this, &MySerialPort::tcpErrorOccurred);
    connect(m_tcpSocket, &QTcpSocket::connected, this, &MySerialPort::tcpConnected);

    s_systemId = kStationSystemId;
    mavlink_status_t *status = linkChannelStatus(m_mavlinkChannel);
    status->parse_state = MAVLINK_PARSE_STATE_IDLE;
    // While this flag is set on the record, frames packed with it are MAVLink 1. It affects what
    // goes through sendOwn, not senders with their own MavlinkSequenceTable.
    status->flags |= MAVLINK_STATUS_FLAG_OUT_MAVLINK1;
    m_componentId = kStationComponentId;
    m_mavlinkProtocolVersion = 100;
    qCDebug(lcLink) << "allocateMavlinkChannel" << int(m_mavlinkChannel);

    // Set before the helper objects are fetched, so that a getInstance call made from one of them
    // finds this object and does not construct a second one.
    s_instance = this;
    m_uiUpdater = UIUpdater::getInstance();

    connectBluetoothLink();

    m_reconnectTimer = new QTimer(this);
    m_heartbeatTimer = new QTimer(this);
    connect(m_heartbeatTimer, &QTimer::timeout, this, [this] { sendHeartbeatMessage(); });
    // The timer runs from construction on, with or without an open link; sendHeartbeatMessage
    // decides at each tick whether a heartbeat goes out.
    m_heartbeatTimer->start(kHeartbeatIntervalMs);

    setFmuvProperty(QStringLiteral("NA"));

    connect(this, &MySerialPort::firmwareVersionSignal, this, &MySerialPort::receiveFirmwareVersion);
    connectFileManager();

    bindReadEntry();
}

// ---------------------------------------------------------------------------------------------
// Writing
// ---------------------------------------------------------------------------------------------

qint64 MySerialPort::writeBytes(const char *data, qint64 len)
{
    if (!data || len <= 0)
        return 0;
    // Devices belong to the link's thread: a write from elsewhere is posted there.
    if (QThread::currentThread() != thread()) {
        // The bytes are copied because the queued call runs later, when the caller's buffer may be
        // gone: mavlinkWrite passes an array on its own stack.
        const QByteArray bytes(data, int(len));
        QMetaObject::invokeMethod(
            this, [this, bytes] { writeBytes(bytes.constData(), bytes.size()); }, Qt::QueuedConnection);
        // 0 here means the write was posted, not that it failed; the real result never reaches a
        // caller on another thread.
        return 0;
    }

    // The UDP branch takes m_targetMutex while this lock is held. Code that needs both must take
    // them in the same order, or two threads can block each other.
    QMutexLocker locker(&m_writeMutex);
    switch (m_interface) {
    case INTERFACE_SERIAL:
        // With the flag cleared the bytes are dropped even if the device is still open, which is
        // the state commDataLost can leave behind.
        return serialPortIsOpenFlag ? m_serialPort->write(data, len) : 0;
    case INTERFACE_TCP:
        return serialPortIsOpenFlag ? m_tcpSocket->write(data, len) : 0;
    case INTERFACE_UDP: {
        QMutexLocker targetLocker(&m_targetMutex);
        return writeUdpLocked(data, len);
    }
    case INTERFACE_BLUETOOTH:
        bluetoothWrite(data, len);
        // bluetoothWrite reports no count here, so 0 is returned even when the bytes were handed
        // over.
        return 0;
    default:
        return 0;
    }
}

template <typename Payload>
void MySerialPort::sendOwn(MavlinkEncodeFunction<Payload> encode, const Payload &payload)
{
    // Packing advances the sequence counter of the link's own record, also when writeBytes then
    // drops the frame; the receiver sees such a drop as a gap.
    mavlinkSend(encode, linkChannelStatus(m_mavlinkChannel), m_componentId, payload);
}

void MySerialPort::sendHeartbeat()
{
    // Type and autopilot value present the sender as a ground station and not as a flight
    // controller.
    mavlink_heartbeat_t hb;
    std::memset(&hb, 0, sizeof(hb));
    hb.custom_mode = 0;
    hb.type = MAV_TYPE_GCS;
    hb.autopilot = MAV_AUTOPILOT_INVALID;
    hb.base_mode = MAV_MODE_FLAG_SAFETY_ARMED | MAV_MODE_FLAG_MANUAL_INPUT_ENABLED;
    hb.system_status = MAV_STATE_ACTIVE;
    hb.mavlink_version = 3;
    sendOwn(mavlink_msg_heartbeat_encode_status, hb);
}

void MySerialPort::sendHeartbeatMessage(bool sendFirst)
{
    // sendFirst bypasses this check only. writeBytes still tests serialPortIsOpenFlag for serial
    // and TCP, so on those two a heartbeat forced while the flag is false is not written.
    if (serialPortIsOpenFlag || sendFirst)
        sendHeartbeat();
}

void MySerialPort::sendRequestDataStream(uint8_t streamId, int rate)
{
    mavlink_request_data_stream_t req;
    std::memset(&req, 0, sizeof(req));
    // Only the low 8 bits are kept: 10 stays 10, but 300 becomes 44.
    req.req_message_rate = static_cast<uint16_t>(rate & 0xFF);
    req.target_system = kVehicleSystemId;
    // Component 0 is the MAVLink broadcast value, so the request is meant for all components of
    // the vehicle.
    req.target_component = 0;
    req.req_stream_id = streamId;
    req.start_stop = 1;
    sendOwn(mavlink_msg_request_data_stream_encode_status, req);
}

void MySerialPort::sendStreamSet()
{
    // Indexes 0 to 3 follow the order in which setDataStreamRate stores its first four arguments;
    // reordering one side gives a stream the wrong rate.
    sendRequestDataStream(MAV_DATA_STREAM_RAW_SENSORS, m_dataStreamRates[0]);
    sendRequestDataStream(MAV_DATA_STREAM_RC_CHANNELS, m_dataStreamRates[1]);
    sendRequestDataStream(MAV_DATA_STREAM_POSITION, m_dataStreamRates[2]);
    sendRequestDataStream(MAV_DATA_STREAM_RAW_CONTROLLER, m_dataStreamRates[3]);
    sendRequestDataStream(MAV_DATA_STREAM_EXTENDED_STATUS, 1);
    sendRequestDataStream(MAV_DATA_STREAM_EXTRA1, 10);
    sendRequestDataStream(MAV_DATA_STREAM_EXTRA2, 10);
    sendRequestDataStream(MAV_DATA_STREAM_EXTRA3, 3);
}

void MySerialPort::sendRequestMessage(float param1, float param2)
{
    sendOwn(mavlink_msg_command_long_encode_status,
            mavlinkCommandLong(MAV_CMD_REQUEST_MESSAGE, {param1, param2}, 0, kVehicleSystemId,
                               kVehicleComponentId));
}

// The vehicle's autopilot version, then message 511 at a 1 s interval, then all streams.
void MySerialPort::sendOpenRequests()
{
    sendRequestMessage(MAVLINK_MSG_ID_AUTOPILOT_VERSION, 0);
    sendRequestMessage(511, 1000000);
    // The request for all streams goes first, so that the individual rates from sendStreamSet are
    // the last ones the vehicle receives.
    sendRequestDataStream(MAV_DATA_STREAM_ALL, 3);
    sendStreamSet();
}

void MySerialPort::sendJoystickDataThreadSafe(float roll, float pitch, float yaw, float thrust,
                                              ushort buttons)
{
    // Stick values are not kept for later. Returning before the packing also means that no
    // sequence number is used up while the device is closed.
    if (!isLinkOpen())
        return;
    sendOwn(mavlink_msg_manual_control_encode_status,
            mavlinkManualControl(roll, pitch, yaw, thrust, buttons, kVehicleSystemId));
}

void MySerialPort::setRCrawChn(ushort ch1, ushort ch2, ushort ch3, ushort ch4, ushort ch5, ushort ch6,
                               ushort ch7, ushort ch8, ushort ch9, ushort ch10, ushort ch11,
                               ushort ch12, ushort ch13, ushort ch14, ushort ch15, ushort ch16,
                               ushort ch17, ushort ch18)
{
    // Index 0 holds channel 1, the order mavlinkRcOverride expects.
    const uint16_t channels[18] = {ch1,  ch2,  ch3,  ch4,  ch5,  ch6,  ch7,  ch8,  ch9,
                                   ch10, ch11, ch12, ch13, ch14, ch15, ch16, ch17, ch18};
    const mavlink_rc_channels_override_t rc = mavlinkRcOverride(channels, kVehicleSystemId, 0);
    sendOwn(mavlink_msg_rc_channels_override_encode_status, rc);
}


// ---------------------------------------------------------------------------------------------
// Transport
// ---------------------------------------------------------------------------------------------

void MySerialPort::bindReadEntry()
{
    // readData is overloaded; the typed pointer picks the version without arguments.
    // Qt::UniqueConnection also needs a member function here, as it does not work with a lambda.
    void (MySerialPort::*entry)() = &MySerialPort::readData;
    switch (m_interface) {
    case INTERFACE_SERIAL:
        // openLink makes the same connection again. Without UniqueConnection the slot would then
        // run twice for each signal.
        connect(m_serialPort, &QSerialPort::readyRead, this, entry, Qt::UniqueConnection);
        break;
    case INTERFACE_TCP:
        connect(m_tcpSocket, &QTcpSocket::readyRead, this, entry, Qt::UniqueConnection);
        break;
    case INTERFACE_UDP:
        // The UDP socket may not exist yet, and then nothing is connected here.
        if (m_udpSocket)
            connect(m_udpSocket, &QUdpSocket::readyRead, this, entry, Qt::UniqueConnection);
        break;
    case INTERFACE_BLUETOOTH:
        bindBluetoothRead();
        break;
    default:
        break;
    }
}

bool MySerialPort::isLinkOpen()
{
    switch (m_interface) {
    case INTERFACE_SERIAL:
        return m_serialPort->isOpen();
    case INTERFACE_TCP:
        return m_tcpSocket->isOpen();
    case INTERFACE_UDP:
        return udpOpen;
    case INTERFACE_BLUETOOTH:
        return bluetoothIsConnected();
    default:
        return false;
    }
}

bool MySerialPort::openLink(QIODevice::OpenMode mode)
{
    m_versionChecked = false;
    void (MySerialPort::*entry)() = &MySerialPort::readData;
    switch (m_interface) {
    case INTERFACE_SERIAL:
        // openSerialPort reads this value after a successful open to start the disconnect timer,
        // so 3 becomes 3000 ms; UDP and Bluetooth use 6 and get 6000 ms.
        m_disconnectSeconds = 3;
        connect(m_serialPort, &QSerialPort::readyRead, this, entry, Qt::UniqueConnection);
        return m_serialPort->open(mode);
    case INTERFACE_TCP: {
        m_disconnectSeconds = 3;
        connect(m_tcpSocket, &QTcpSocket::readyRead, this, entry, Qt::UniqueConnection);
        // These flags must be set before connectToHost, which can report an error before it
        // returns. tcpErrorOccurred then sees m_tcpOpening and only records the failure, and the
        // check below turns it into a false result.
        m_tcpConnectedOnce = false;
        m_tcpOpening = true;
        m_tcpFailedWhileOpening = false;
        // Host names are looked up by the socket; addresses connect directly.
        m_tcpSocket->connectToHost(m_hostAddr, m_portNum, mode);
        m_tcpOpening = false;
        qCDebug(lcLink) << "tcp Host address :" << m_hostAddr;
        qCDebug(lcLink) << "tcp port :" << m_portNum;
        if (m_tcpFailedWhileOpening || m_tcpSocket->state() == QAbstractSocket::UnconnectedState) {
            m_tcpSocket->abort();
            return false;
        }
        // True means only that the attempt has not failed yet. The connection is made in the
        // background, and tcpConnected or tcpErrorOccurred brings the outcome.
        return true;
    }
    case INTERFACE_UDP: {
        m_disconnectSeconds = 6;
        // The same mutex guards writeUdpLocked in writeBytes, so a datagram cannot be written
        // while the socket is being opened.
        QMutexLocker targetLocker(&m_targetMutex);
        return openUdpLocked();
    }
    case INTERFACE_BLUETOOTH:
        m_disconnectSeconds = 6;
        qCDebug(lcLink) << "called from open loop :";
        // Nothing is opened here, and true says nothing about the connection; bluetoothIsConnected
        // gives that state.
        return true;
    default:
        // No transport behind this number: the open fails rather than pretending success.
        qCDebug(lcLink) << "MySerialPort: no transport for interface" << m_interface;
        return false;
    }
}

void MySerialPort::closeLink()
{
    // Only the device is closed. serialPortIsOpenFlag and the timers stay as they are, and
    // resetting them is the caller's task.
    void (MySerialPort::*entry)() = &MySerialPort::readData;
    switch (m_interface) {
    case INTERFACE_SERIAL:
        disconnect(m_serialPort, &QSerialPort::readyRead, this, entry);
        m_serialPort->close();
        break;
    case INTERFACE_TCP:
        disconnect(m_tcpSocket, &QTcpSocket::readyRead, this, entry);
        // abort drops the connection at once and discards unsent data, where close alone would
        // first try to send what is still buffered.
        m_tcpSocket->abort();
        m_tcpSocket->close();
        break;
    case INTERFACE_UDP:
        closeUdp();
        break;
    case INTERFACE_BLUETOOTH:
        bluetoothDisconnect();
        break;
    default:
        break;
    }
}

QByteArray MySerialPort::readAvailable()
{
    switch (m_interface) {
    case INTERFACE_SERIAL:
        return m_serialPort->readAll();
    case INTERFACE_TCP:
        return m_tcpSocket->readAll();
    case INTERFACE_UDP:
        return drainUdp();
    default:
        // Bluetooth has no case because its bytes are not fetched: they arrive as the argument of
        // readDataBluetooth.
        return QByteArray();
    }
}

void MySerialPort::readData()
{
    readData(readAvailable());
}

void MySerialPort::readDataBluetooth(QByteArray inData)
{
    readData(inData);
}

void MySerialPort::setInterFace(int interfaceNum)
{
    // closeLink picks the device by m_interface, so it must run before the new number is stored;
    // otherwise the old device would stay open.
    closeLink();
    // Bluetooth bytes reach the dispatcher only while Bluetooth is the selected transport.
    if (m_interface == INTERFACE_BLUETOOTH && interfaceNum != INTERFACE_BLUETOOTH)
        unbindBluetoothRead();
    m_interface = interfaceNum;
    bindReadEntry();
}

int MySerialPort::getInterFace()
{
    return m_interface;
}

void MySerialPort::serialErrorOccurred()
{
    const QSerialPort::SerialPortError error = m_serialPort->error();
    // Other errors, such as a failed open, do not mean that the device has gone and are left to
    // the code that caused them.
    if (error != QSerialPort::ReadError && error != QSerialPort::ResourceError)
        return;
    if (!m_serialPort->isOpen())
        return;
    // A vanished device keeps reporting read errors in a busy loop while open. Closing it keeps the
    // error for the no-data check, which reports the disconnect.
    qCDebug(lcLink) << "MySerialPort: serial port error, closing:" << m_serialPort->errorString();
    // This works on m_serialPort directly and not through closeLink, so it hits the serial port
    // whichever interface is selected.
    void (MySerialPort::*entry)() = &MySerialPort::readData;
    disconnect(m_serialPort, &QSerialPort::readyRead, this, entry);
    m_serialPort->close();
}

void MySerialPort::tcpConnected()
{
    // MAVLink frames are small and each waits for an answer: coalescing them (Nagle) would hold a
    // frame back for the peer's delayed acknowledgement, tens of milliseconds per round trip.
    m_tcpSocket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    // From now on tcpErrorOccurred ignores errors until the next openLink clears the flag.
    m_tcpConnectedOnce = true;
    // The reconnect attempt has truly succeeded, so a later failure must not be treated as part of
    // it.
    m_openedByReconnect = false;
    emit transportConnected();
}

void MySerialPort::tcpErrorOccurred()
{
    if (m_interface != INTERFACE_TCP)
        return;
    // After the connection was made, loss shows through the supervision timers.
    if (m_tcpConnectedOnce)
        return;
    qCDebug(lcLink) << "MySerialPort: tcp connection failed:" << m_tcpSocket->errorString();
    m_lastOpenError = m_tcpSocket->errorString();
    // The error came from inside connectToHost. openLink will return false and openSerialPort
    // handles the failure, so acting here as well would report it twice.
    if (m_tcpOpening) {
        m_tcpFailedWhileOpening = true;
        return;
    }
    // A late failure arrives after openSerialPort has already declared the link open, so the flag
    // and the timers it set are undone here.
    closeLink();
    serialPortIsOpenFlag = false;
    stopSupervisionTimers();
    m_disconnectTimer->stop();
    // An open made by the reconnect timer did not succeed after all: keep retrying, silently.
    if (m_openedByReconnect) {
        m_openedByReconnect = false;
        // The 6000 ms interval and the connection to openSerialPort are still in place from
        // startReconnectTimer.
        m_reconnectTimer->start();
        return;
    }
    if (m_reconnectTimer->isActive())
        return;
    emit showMessageBoxUnableToConnectSeralPort();
    qCDebug(lcLink) << tr("Open error");
    m_linkStatusText = QStringLiteral(" Please Connect device ");
}

// ---------------------------------------------------------------------------------------------
// Open and close
// ---------------------------------------------------------------------------------------------

void MySerialPort::openSerialPort()
{
    qCDebug(lcLink) << "called from  openSerialPort";
    // An open device is closed first so that the new settings apply. Bluetooth is left alone,
    // since openLink would not bring its connection back.
    if (isLinkOpen() && m_interface != INTERFACE_BLUETOOTH)
        closeLink();

    if (m_interface == INTERFACE_SERIAL) {
        copySerialSettings();
        m_serialPort->setPortName(m_portName);
        m_serialPort->setBaudRate(m_baudRate, QSerialPort::AllDirections);
        m_serialPort->setDataBits(static_cast<QSerialPort::DataBits>(m_dataBits));
        m_serialPort->setParity(static_cast<QSerialPort::Parity>(m_parity));
        m_serialPort->setFlowControl(static_cast<QSerialPort::FlowControl>(m_flowControl));
        qCDebug(lcLink) << "COM Port : " << m_portName;
        qCDebug(lcLink) << "Baud Rate : " << m_baudRate;
        qCDebug(lcLink) << "Data Bits :" << m_dataBits;
        qCDebug(lcLink) << "Parity :" << m_parity;
        qCDebug(lcLink) << "Flow Control :" << m_flowControl;
    }

    // Cleared before the attempt because tcpErrorOccurred may fill it while openLink runs; text
    // left from an earlier attempt would hide the current reason.
    m_lastOpenError.clear();
    if (openLink(QIODevice::ReadWrite)) {
        m_heartbeatSinceOpen = false;
        saveLinkSettings();
        m_linkStatusText = QStringLiteral(" Connected ");
        // Must be true before the heartbeat and the open requests below, because writeBytes drops
        // serial and TCP data while it is false.
        serialPortIsOpenFlag = true;
        m_paramProgress = 0;
        announceDroneIdAtOpen();
        // Read before the timer is stopped; afterwards isActive would be false and a reconnect
        // would look like an open by the operator.
        m_openedByReconnect = m_reconnectTimer->isActive();
        if (m_reconnectTimer->isActive())
            m_reconnectTimer->stop();
        if (m_interface == INTERFACE_SERIAL)
            m_serialPort->clearError();
        sendHeartbeat();
        connect(m_paramCheckTimer, &QTimer::timeout, this, &MySerialPort::isParamDownload,
                Qt::UniqueConnection);
        m_paramCheckTimer->start(kParamCheckIntervalMs);
        // A new link's round trip is not the last one's (a radio after a cable); a reopen after a
        // radio gap is the same line.
        if (!m_openedByReconnect)
            FileManager::getInstance()->forgetRoundTrip();
        emit showMessageBoxToConnectSerialPort();
        emit serialPortConnected(QString());
        qCDebug(lcLink) << "Connected";
        void (MySerialPort::*entry)() = &MySerialPort::readData;
        connect(m_serialPort, &QSerialPort::readyRead, this, entry, Qt::UniqueConnection);
        connectMissionSignals();
        openMissionAltitudeTable();
        // Emptied before refreshParameters asks for the list again, so that values from the
        // previous connection are not mixed with the new ones.
        clearParameterDatabase();
        sendOpenRequests();
        listVehicleFolder();
        MavlinkAdapter::getInstance()->refreshParameters();
        connect(m_disconnectTimer, &QTimer::timeout, this, &MySerialPort::disconnectDevice,
                Qt::UniqueConnection);
        m_disconnectTimer->start(m_disconnectSeconds * 1000);
        // Only the connection is made here; this method does not start the communication-lost
        // timer.
        connect(m_commLostTimer, &QTimer::timeout, this, &MySerialPort::commDataLost,
                Qt::UniqueConnection);
        return;
    }

    if (m_lastOpenError.isEmpty())
        m_lastOpenError = openErrorText();
    // During a reconnect the failed attempt is cleaned up without a message. The timer keeps
    // running, so the next attempt follows at its next tick.
    if (m_reconnectTimer->isActive()) {
        closeSerialPort(0);
    } else if (serialPortIsOpenFlag) {
        emit showMessageBoxSerialPortAlreadyConnected();
    } else {
        emit showMessageBoxUnableToConnectSeralPort();
        qCDebug(lcLink) << tr("Open error");
        m_linkStatusText = QStringLiteral(" Please Connect device ");
    }
    qCDebug(lcLink) << "serialPortIsOpenFlag " << m_linkStatusText << "serialPortIsOpenFlag1"
             << (serialPortIsOpenFlag ? "true" : "false");
}

void MySerialPort::closeSerialPort(int showPopup)
{
    qCDebug(lcLink) << "called from closeSerialPort";
    // Cleared first, so serial and TCP writes made during the steps below are already dropped.
    serialPortIsOpenFlag = false;
    m_paramCheckTimer->stop();
    // No re-requests into a closed link.
    MavlinkAdapter::getInstance()->parameterDownload()->stop();
    m_commLostTimer->stop();

    // Left existing and empty; a failed rewrite keeps the old file.
    QString error;
    if (!saveFileAtomically(QStringLiteral("Parameters.json"), QByteArray(), &error))
        qCDebug(lcLink) << "MySerialPort: Parameters.json not emptied:" << error;
    qCDebug(lcLink) << "paramIDMap.count() " << paramIDMap.count();

    // The device is asked, because the flag was just cleared and can no longer tell whether there
    // is something to close.
    if (isLinkOpen()) {
        closeLink();
        // No popup while reconnecting, when this method runs after each failed attempt. The
        // disconnect timer is not stopped here; endSession does that itself.
        if (!m_reconnectTimer->isActive()) {
            if (showPopup)
                emit showMessageBoxSerialPortDisconnected();
            qCDebug(lcLink) << tr("Disconnected");
        }
        m_linkStatusText = QStringLiteral(" Disconnected ");
    } else {
        qCDebug(lcLink) << tr("Serial Port not Connected");
        m_linkStatusText = QStringLiteral(" not connected ");
    }
}

void MySerialPort::clearParameterDatabase()
{
    // All four maps are emptied in one step, so no map keeps entries of a parameter list that the
    // others have dropped.
    paramIDMap.clear();
    m_paramValueMap.clear();
    m_paramCountMap.clear();
    m_paramTypeMap.clear();
}

// ---------------------------------------------------------------------------------------------
// Supervision
// ---------------------------------------------------------------------------------------------

void MySerialPort::stopSupervisionTimers()
{
    // m_disconnectTimer is not among these, so callers that need it stopped must do it themselves,
    // as tcpErrorOccurred does.
    m_paramCheckTimer->stop();
    MavlinkAdapter::getInstance()->parameterDownload()->stop();
    m_commLostTimer->stop();
}

int MySerialPort::commLostIntervalMs() const
{
    if (m_commLostSeconds <= 0)
        return kFallbackCommLostMs;
    // INT_MAX / 1000 is 2147483, the largest number of seconds whose product still fits an int;
    // 2147484 would overflow and gives INT_MAX. A normal value such as 15 gives 15000.
    if (m_commLostSeconds > INT_MAX / 1000)
        return INT_MAX;
    return m_commLostSeconds * 1000;
}

void MySerialPort::isParamDownload()
{
    qCDebug(lcLink) << "called from isParamDownload" << m_serialPortParamFlag;
    // A nonzero flag means there is nothing to ask again. The timer keeps running, so a later
    // reset to 0 is noticed at the next tick.
    if (m_serialPortParamFlag != 0)
        return;
    // UDP repeats the whole set of requests every 5 s until the flag is set; the other transports
    // report a link error once and stop the timer.
    if (m_interface == INTERFACE_UDP) {
        clearParameterDatabase();
        sendRequestDataStream(MAV_DATA_STREAM_ALL, 3);
        sendStreamSet();
        sendRequestMessage(MAVLINK_MSG_ID_AUTOPILOT_VERSION, 0);
        sendRequestMessage(511, 1000000);
        MavlinkAdapter::getInstance()->refreshParameters();
        m_paramCheckTimer->start(kParamCheckIntervalMs);
        return;
    }
    emit commLinkError();
    m_paramCheckTimer->stop();
}

void MySerialPort::disconnectDevice()
{
    // A vehicle that was never heard cannot fall silent, so no time-out is reported for it.
    if (m_heartbeatSeen)
        emit noDataTimeout();
    switch (m_interface) {
    case INTERFACE_SERIAL:
        // Silence alone does not close the serial port; a recorded port error is needed too. It is
        // tested before clearError wipes it.
        if (m_serialPort->error() != QSerialPort::NoError) {
            m_serialPort->clearError();
            qCDebug(lcLink) << "Device is Disconnected";
            if (isLinkOpen())
                closeLink();
            // Resetting m_heartbeatSeen below keeps the same loss from being reported again until
            // a vehicle has been heard anew.
            if (m_heartbeatSeen) {
                reportSerialDisconnect();
                m_heartbeatSeen = false;
                serialPortIsOpenFlag = false;
                stopSupervisionTimers();
                // The radio may come back (plugged in again): retry until it opens.
                startReconnectTimer();
            }
        }
        break;
    case INTERFACE_TCP:
        // A radio behind a working connection loses frames, so a vehicle already heard goes quiet
        // for seconds at a time: its connection, still up, is left to the communication-lost timer,
        // which keeps the transport open for its next heartbeat. Closed here, every frame sent
        // until the reconnect was lost while the link still counted as open.
        if (m_heartbeatSeen && m_tcpSocket->state() == QAbstractSocket::ConnectedState)
            break;
        m_tcpSocket->close();
        // The connection went away, not the operator's Disconnect: reconnect when the vehicle is back.
        if (m_heartbeatSeen)
            startReconnectTimer();
        break;
    case INTERFACE_UDP:
        closeLink();
        break;
    case INTERFACE_BLUETOOTH:
        qCDebug(lcLink) << "isDeviceDisconnected" << (m_heartbeatSeen ? "true" : "false");
        if (m_heartbeatSeen && bluetoothIsConnected()) {
            m_heartbeatSeen = false;
            serialPortIsOpenFlag = false;
            qCDebug(lcLink) << "called from INTERFACE_BLUETOOTH  disconnectDevice......";
            bluetoothDisconnect();
            stopSupervisionTimers();
        }
        break;
    default:
        break;
    }
    // Reached from each case, also when nothing was closed, so this check runs once per start of
    // the timer.
    m_disconnectTimer->stop();
}

void MySerialPort::commDataLost()
{
    qCDebug(lcLink) << "called from commDataLost ";
    auto declareLoss = [this](bool keepHeartbeatSeen) {
        // Emitted before the flags change, so directly connected slots still see the link as open.
        emit commLostFromTransmitter();
        if (!keepHeartbeatSeen)
            m_heartbeatSeen = false;
        serialPortIsOpenFlag = false;
        m_commLossFlag = 1;
    };
    switch (m_interface) {
    case INTERFACE_SERIAL:
        // The heartbeat flag is kept for a silent serial link, so disconnectDevice can still
        // report the device as gone if a port error turns up later.
        if (m_serialPort->error() == QSerialPort::NoError && m_heartbeatSeen)
            declareLoss(true);
        break;
    case INTERFACE_BLUETOOTH:
        if (!bluetoothIsConnected()) {
            qCDebug(lcLink) << "called from bluetooth commDataLost";
            declareLoss(false);
        }
        break;
    default:
        qCDebug(lcLink) << "called from commDataLost";
        // TCP and UDP come here. Their sockets are not closed, so isLinkOpen can still return true
        // while serialPortIsOpenFlag is false.
        declareLoss(false);
        break;
    }
    m_disconnectTimer->stop();
    m_commLostTimer->stop();
}

void MySerialPort::startReconnectTimer()
{
    m_reconnectTimer->stop();
    m_reconnectTimer->setInterval(kReconnectIntervalMs);
    // The timer repeats every 6 s until openSerialPort succeeds and stops it. UniqueConnection
    // matters because this method runs once per loss; a second connection would open the link
    // twice per tick.
    connect(m_reconnectTimer, &QTimer::timeout, this, &MySerialPort::openSerialPort,
            Qt::UniqueConnection);
    m_reconnectTimer->start();
}

void MySerialPort::stopReconnectTimer()
{
    m_reconnectTimer->stop();
    // Without this reset, a TCP attempt still under way could fail later and start the reconnect
    // timer again.
    m_openedByReconnect = false;
}

void MySerialPort::endSession()
{
    // Must come before closeSerialPort, which shows its disconnected popup only while the
    // reconnect timer is inactive.
    stopReconnectTimer();
    // What the operator closed is not lost: neither time-out may report it or reopen it.
    m_disconnectTimer->stop();
    m_heartbeatSeen = false;
    m_commLossFlag = 0;
    closeSerialPort(1);
    emit sessionEnded();
}

bool MySerialPort::isReconnecting() const
{
    return m_reconnectTimer->isActive();
}

bool MySerialPort::isTransportConnected()
{
    // A TCP socket already counts as open while it is still connecting, so its state has to be
    // compared instead.
    if (m_interface == INTERFACE_TCP)
        return m_tcpSocket->state() == QAbstractSocket::ConnectedState;
    return isLinkOpen();
}

QString MySerialPort::openErrorText() const
{
    // openSerialPort uses this text only when tcpErrorOccurred has not already stored a reason.
    switch (m_interface) {
    case INTERFACE_SERIAL:
        return m_serialPort->errorString();
    case INTERFACE_TCP:
        return m_tcpSocket->errorString();
    case INTERFACE_UDP:
        return m_udpSocket ? m_udpSocket->errorString() : QString();
    default:
        return QString();
    }
}

void MySerialPort::reconnectIfClosed()
{
    if (isLinkOpen())
        return;
    // The flag, timers and status text of the dead link are reset first, without a popup; the new
    // open then starts from a closed state.
    closeSerialPort(0);
    openSerialPort();
}

// ---------------------------------------------------------------------------------------------
// Plain values
// ---------------------------------------------------------------------------------------------

QString MySerialPort::getMavlinkSystemID()
{
    return QString::number(mavlinkSystemId());
}

float MySerialPort::updateProgressBarValue()
{
    return m_paramProgress;
}

float MySerialPort::getMissiDownloadProgress()
{
    return m_missionProgress;
}

bool MySerialPort::isSerialPortOpen()
{
    // This is false after a declared communication loss, even if the device itself is still open.
    return serialPortIsOpenFlag;
}

QString MySerialPort::getFirmwareCodeChecksum()
{
    return m_firmwareCodeChecksum;
}

QString MySerialPort::getFirmwareDataChecksum()
{
    return m_firmwareDataChecksum;
}

QString MySerialPort::getStatusSerialPort()
{
    return m_linkStatusText;
}

int MySerialPort::getSelectPlan()
{
    return m_selectPlan;
}

void MySerialPort::setSelectPlanValue(int value)
{
    m_selectPlan = value;
}

int MySerialPort::getSelectconfig()
{
    return m_selectConfig;
}

void MySerialPort::setSelectconfigValue(int value)
{
    m_selectConfig = value;
}

int MySerialPort::getSerialPortParamFlag()
{
    return m_serialPortParamFlag;
}

void MySerialPort::setSerialPortParamFlag(int paramflag)
{
    // While this is nonzero, isParamDownload neither repeats its requests nor reports a link
    // error.
    m_serialPortParamFlag = paramflag;
}

int MySerialPort::getNewProjSerialPortConnectFlag()
{
    return m_newProjSerialPortConnectFlag;
}

void MySerialPort::setNewProjSerialPortConnectFlag(int paramflag)
{
    m_newProjSerialPortConnectFlag = paramflag;
}

void MySerialPort::setFligthtStart(int isStart)
{
    // Any nonzero input counts as 1, so 5 is stored as 1. A start arms both breach notices and a 0
    // disarms them.
    const int value = isStart ? 1 : 0;
    m_flightStartFlag = value;
    m_fenceBreachNoticeArmed = value;
    m_timeBreachNoticeArmed = value;
}

void MySerialPort::setHostAddr(QString hostAddr)
{
    // Read by openLink at the next TCP open; a connection that is already up keeps its old
    // address.
    m_hostAddr = hostAddr;
}

QString MySerialPort::getHostAddr()
{
    return m_hostAddr;
}

void MySerialPort::setHostPort(int portNum)
{
    // Stored in 16 bits, so callers must stay within 0..65535; 70000 would become 4464.
    m_portNum = static_cast<quint16>(portNum);
}

int MySerialPort::getHostPort()
{
    return m_portNum;
}

void MySerialPort::setDataStreamRate(int streamRawSensors, int streamRcChannel, int streamPosition,
                                     int streamAttitude, int streamExtendedStatus, int streamExtra3)
{
    // Storing sends nothing: new rates reach the vehicle with the next sendStreamSet, at an open
    // or a UDP retry.
    m_dataStreamRates[0] = streamRawSensors;
    m_dataStreamRates[1] = streamRcChannel;
    m_dataStreamRates[2] = streamPosition;
    m_dataStreamRates[3] = streamAttitude;
    m_dataStreamRates[4] = streamExtendedStatus;
    m_dataStreamRates[5] = streamExtra3;
}

void MySerialPort::setFmuvProperty(QString value)
{
    // Stored before the signal, so a slot that reads the property back gets the new value. The
    // signal is sent even if the value did not change.
    m_fmuv = value;
    emit firmwareVersionReceived(m_fmuv);
}

void MySerialPort::setDroneIdProperty(QString value)
{
    m_droneId = value;
    emit droneIdPropertyChanged(m_droneId);
}
