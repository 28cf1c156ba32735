#ifndef MYSERIALPORT_H
#define MYSERIALPORT_H

// MySerialPort is defined across several files: link/myserialport*.cpp hold the transport, the
// supervision timers and the link's own senders; mavlink_rx/*.cpp hold the receive dispatcher and
// one handler per message id (readdata.cpp, rx_*.cpp). All of them are members declared here.

#include <QByteArray>
#include <QHostAddress>
#include <QIODevice>
#include <QJsonArray>
#include <QList>
#include <QMap>
#include <QMetaType>
#include <QMutex>
#include <QObject>
#include <QString>
#include <cstdint>

#include "link/mavlinksend.h"
#include "mavlink.h"
#include "link/altitudesetup.h"

class QSerialPort;
class QTcpSocket;
class QUdpSocket;
class QTimer;
class BluetoothLink;
class UIUpdater;

Q_DECLARE_METATYPE(mavlink_message_t)

// The link's transport number.
enum LinkInterface {
    INTERFACE_SERIAL = 0,
    INTERFACE_TCP = 1,
    INTERFACE_UDP = 2,
    INTERFACE_BLUETOOTH = 3
};

// One learned UDP send target.
struct UdpTarget
{
    QHostAddress address;
    quint16 port = 0;
};

// The station's one connection to the vehicle: opens, reads, writes and closes the selected
// transport (serial port, TCP client, UDP with learned targets, Bluetooth), supervises the link with
// its timers, and is the receive dispatcher (readData(QByteArray), in mavlink_rx/).
//
// Everything runs on the object's own (GUI) thread. writeBytes called from another thread posts the
// bytes to that thread.
//
// Send convention: every sending class keeps its own table of mavlink_status_t records (one per
// channel) and sends through mavlinkSend() (link/mavlinksend.h). Only the link's own table
// (linkChannelStatus) starts MAVLink-1-outbound on channel 0; it is shared with the receive parser.
class MySerialPort : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString fmuvProperty READ getFmuvProperty WRITE setFmuvProperty NOTIFY firmwareVersionReceived)
    Q_PROPERTY(QString droneIdProperty READ getDroneIdProperty WRITE setDroneIdProperty NOTIFY droneIdPropertyChanged)

public:
    static MySerialPort *getInstance();

    // Process-wide station system id: 1 until the link is constructed, then 255.
    static uint8_t mavlinkSystemId();

    // The link's own channel-status table (parser and the link's own senders). Out-of-range channels
    // yield channel 0's record.
    static mavlink_status_t *linkChannelStatus(uint8_t chan);

    // Writes one encoded frame. Returns the bytes written, 0 when nothing was written (also when the
    // call came from another thread and the bytes were posted to the link's thread), negative when the
    // transport reports an error.
    qint64 writeBytes(const char *data, qint64 len);

    uint8_t getComponentId() const { return m_componentId; }
    uint8_t getMavlinkChannel() const { return m_mavlinkChannel; }
    int getMavlinkProtocolVersion() const { return m_mavlinkProtocolVersion; }
    QString getFirmwareMajorMinor() const { return m_firmwareMajorMinor; }
    // The firmware checksums the vehicle reports over NPNT, shown on the drone-details page.
    void setFirmwareCodeChecksum(const QString &checksum) { m_firmwareCodeChecksum = checksum; }
    void setFirmwareDataChecksum(const QString &checksum) { m_firmwareDataChecksum = checksum; }

    void reconnectIfClosed();
    void startReconnectTimer();
    // Stops the reconnect attempts (the link stays as it is).
    void stopReconnectTimer();
    bool isReconnecting() const;
    // The operator's Disconnect: the link closes (with the disconnect message), no reconnect and
    // no loss report follow, and the vehicle's session is over (sessionEnded).
    void endSession();

    // Why the last open failed, as the transport said it ("Connection refused", ...); empty after a
    // successful open.
    QString lastOpenError() const { return m_lastOpenError; }
    // The transport carries bytes: for TCP the connection is made, not only being attempted.
    bool isTransportConnected();
    // A vehicle HEARTBEAT arrived since the link was opened and no loss was declared since.
    bool hasVehicleHeartbeat() const { return m_heartbeatSeen && m_heartbeatSinceOpen; }

    // Whether the selected transport itself is open (device open, UDP bound, Bluetooth connected).
    bool isLinkOpen();

    // Packs the station HEARTBEAT on the link's channel and writes it.
    void sendHeartbeat();

    QString getFmuvProperty() const { return m_fmuv; }
    void setFmuvProperty(QString value);
    QString getDroneIdProperty() const { return m_droneId; }
    void setDroneIdProperty(QString value);

    // ---- Data that other classes read or write directly (GUI thread only, no lock) ----
    // ParameterDatabase, keyed by PARAM_VALUE index: name, value text ('g', 6), count text, type text.
    QMap<int, QString> paramIDMap;
    QMap<int, QString> m_paramValueMap;
    QMap<int, QString> m_paramCountMap;
    QMap<int, QString> m_paramTypeMap;
    // Armed by MyListModel::waypointDownload, read and cleared by the MISSION_COUNT handler.
    bool m_waypointDownloadFlag = false;

    // Same members under the names the receive handlers use.
    QMap<int, QString> &m_paramNameMap = paramIDMap;
    bool &m_missionDownloadRequested = m_waypointDownloadFlag;

public slots:
    // ---- Invokable from QML, in the order of the link's interface ----
    void openSerialPort();
    void closeSerialPort(int showPopup);
    void readDataBluetooth(QByteArray inData);
    void readData();
    QString getMavlinkSystemID();
    void sendHeartbeatMessage(bool sendFirst = false);
    float updateProgressBarValue();
    float getMissiDownloadProgress();
    bool isSerialPortOpen();
    void callAfterParameterDownload();
    void sendJoystickDataThreadSafe(float roll, float pitch, float yaw, float thrust, ushort buttons);
    void setRCrawChn(ushort ch1, ushort ch2, ushort ch3, ushort ch4, ushort ch5, ushort ch6,
                     ushort ch7, ushort ch8, ushort ch9, ushort ch10, ushort ch11, ushort ch12,
                     ushort ch13, ushort ch14, ushort ch15, ushort ch16, ushort ch17, ushort ch18);
    QString getFirmwareCodeChecksum();
    QString getFirmwareDataChecksum();
    QString getStatusSerialPort();
    int getSelectPlan();
    void setSelectPlanValue(int value);
    int getSelectconfig();
    void setSelectconfigValue(int value);
    int getSerialPortParamFlag();
    void setSerialPortParamFlag(int paramflag);
    int getNewProjSerialPortConnectFlag();
    void setNewProjSerialPortConnectFlag(int paramflag);
    void setFligthtStart(int isStart);
    void setInterFace(int interfaceNum);
    int getInterFace();
    void setHostAddr(QString hostAddr);
    QString getHostAddr();
    void setHostPort(int portNum);
    int getHostPort();
    void setDataStreamRate(int streamRawSensors, int streamRcChannel, int streamPosition,
                           int streamAttitude, int streamExtendedStatus, int streamExtra3);
    void setTelemTimeOut(int telemTimeout);
    int getTelemTimeOut();
    QString getAndroidFolderPath();

    // The receive dispatcher (mavlink_rx/readdata.cpp).
    void readData(QByteArray mdata);

signals:
    void vehicleArmed();
    void vehicleDisArmed();
    void mavlinkRawImu(mavlink_message_t msg);
    void mavlinkScaledImu1(mavlink_message_t msg);
    void mavlinkScaledImu2(mavlink_message_t msg);
    void mavlinkScaledImu3(mavlink_message_t msg);
    void mavlinkStatusText(int severity, QString text);
    void handleRequestNextWaypoint(int seq);
    void handleMissionUploadItems(int seq);
    void handleWaypointDownloadFinish();
    void serialPortConnected(QString text);
    void mavlinkKeyReceive(mavlink_message_t message);
    void mavlinkCommandAckTransfer(mavlink_message_t message);
    void mavlinkCommandTransfer(mavlink_message_t message);
    void mavlinkCommandResult(int command, int result);
    void heartbeatSignal(mavlink_message_t message);
    void gpsSignal(mavlink_message_t message);
    void systemStatusSignal(mavlink_message_t message);
    void attitudeSignal(mavlink_message_t message);
    void batteryStatusSignal(mavlink_message_t message);
    void vfrSignal(mavlink_message_t message);
    void globalPositioningSignal(mavlink_message_t message);
    void showMessageBoxToConnectSerialPort();
    void showMessageBoxUnableToConnectSeralPort();
    void showMessageBoxSerialPortAlreadyConnected();
    void showMessageBoxSerialPortDisconnected();
    void manualRebootSignal();
    void firmwareVersionSignal(mavlink_message_t message);
    void rssiStrength(int rssi);
    void rcPWMChannelSignal();
    void paramDownloadSuccessfully();
    // A full download ended with values missing after its retries; the text is for the operator.
    void paramDownloadFailed(QString message);
    void resendheartbeatSignal();
    void firmwareVersionReceived(QString val);
    void droneIdPropertyChanged(QString val);
    void commLostFromTransmitter();
    void commLinkError();
    void paramUpdated(QString paramId, float paramVal);
    void addCametaMarker(double lat, double lng);
    void homePositionRcv(mavlink_message_t msg);
    void addSprayingMarker(int servoPwm);
    void logRequestList(mavlink_message_t msg);
    void logDataResponce(mavlink_message_t msg);
    // The no-data timer expired while a vehicle was on the link.
    void noDataTimeout();
    // The TCP connection is made (the open itself only starts it).
    void transportConnected();
    // The operator ended the vehicle's session; the next open starts a new one.
    void sessionEnded();

private slots:
    void emitStatusTextMessage(QString message);
    void storeWaypointsInFile();
    void disconnectDevice();
    void commDataLost();
    void isParamDownload();
    void receiveFirmwareVersion(mavlink_message_t message);
    void checkDirectory();
    // A TCP error before the connection was made fails the open.
    void tcpErrorOccurred();
    void tcpConnected();
    // A device that vanished (read or resource error) is closed at once.
    void serialErrorOccurred();
    // Every opening of the link allows one more vibration failsafe write (mavlink_rx/rx_telemetry.cpp).
    void resetVibrationFailsafe();

private:
    explicit MySerialPort(QObject *parent = nullptr);
    Q_DISABLE_COPY(MySerialPort)

    // ---- Receive dispatch (mavlink_rx/readdata.cpp) ----
    void checkProtocolVersion();
    void dispatchMessage(const mavlink_message_t &message);

    // ---- One handler per message id of the dispatch table ----
    // Every handler except handleHeartbeat (which filters system 1 / component 1 itself) is reached
    // only for messages from system 1.
    void handleHeartbeat(const mavlink_message_t &message);            //   0 rx_heartbeat.cpp
    void handleSysStatus(const mavlink_message_t &message);            //   1 telemetry
    void handleSetMode(const mavlink_message_t &message);              //  11 forwarded
    void handleParamValue(const mavlink_message_t &message);           //  22 parameters
    void handleParamSet(const mavlink_message_t &message);             //  23 parameters
    void handleGpsRawInt(const mavlink_message_t &message);            //  24 telemetry
    void handleScaledImu(const mavlink_message_t &message);            //  26 telemetry
    void handleRawImu(const mavlink_message_t &message);               //  27 telemetry
    void handleAttitude(const mavlink_message_t &message);             //  30 telemetry
    void handleLocalPositionNed(const mavlink_message_t &message);     //  32 telemetry
    void handleGlobalPositionInt(const mavlink_message_t &message);    //  33 telemetry
    void handleServoOutputRaw(const mavlink_message_t &message);       //  36 telemetry
    void handleMissionRequest(const mavlink_message_t &message);       //  40 and 51, mission
    void handleMissionCount(const mavlink_message_t &message);         //  44 mission
    void handleMissionAck(const mavlink_message_t &message);           //  47 mission
    void handleRcChannels(const mavlink_message_t &message);           //  65 telemetry
    void handleMissionItemInt(const mavlink_message_t &message);       //  73 mission
    void handleVfrHud(const mavlink_message_t &message);               //  74 telemetry
    void handleCommandAck(const mavlink_message_t &message);           //  77 forwarded
    void handleFileTransferProtocol(const mavlink_message_t &message); // 110 forwarded
    void handleScaledImu2(const mavlink_message_t &message);           // 116 telemetry
    void handleLogEntry(const mavlink_message_t &message);             // 118 forwarded
    void handleLogData(const mavlink_message_t &message);              // 120 forwarded
    void handleScaledImu3(const mavlink_message_t &message);           // 129 telemetry
    void handleBatteryStatus(const mavlink_message_t &message);        // 147 telemetry
    void handleAutopilotVersion(const mavlink_message_t &message);     // 148 forwarded
    void handleFenceFetchPoint(const mavlink_message_t &message);      // 161 forwarded
    void handleCameraFeedback(const mavlink_message_t &message);       // 180 telemetry
    void handleMagCalProgress(const mavlink_message_t &message);       // 191 telemetry
    void handleNpntKey(const mavlink_message_t &message);              // 227 forwarded
    void handleNpntCommand(const mavlink_message_t &message);          // 228 forwarded
    void handleNpntCommandAck(const mavlink_message_t &message);       // 229 forwarded
    void handleVibration(const mavlink_message_t &message);            // 241 telemetry
    void handleHomePosition(const mavlink_message_t &message);         // 242 telemetry
    void handleStatusText(const mavlink_message_t &message);           // 253 status text
    void handleMountOrientation(const mavlink_message_t &message);     // 265 telemetry

    // ---- Transport ----
    bool openLink(QIODevice::OpenMode mode);
    void closeLink();
    void bindReadEntry();
    QByteArray readAvailable();

    // UDP (link/myserialport_udp.cpp). *Locked variants expect m_targetMutex held.
    bool openUdpLocked();
    void closeUdp();
    QByteArray drainUdp();
    qint64 writeUdpLocked(const char *data, qint64 len);

    // Bluetooth and stored link settings (link/myserialport_linkset.cpp).
    void connectBluetoothLink();
    bool bluetoothIsConnected();
    void bluetoothDisconnect();
    void bluetoothWrite(const char *data, qint64 len);
    void bindBluetoothRead();
    void unbindBluetoothRead();
    void loadLinkSettings();
    void saveLinkSettings();
    void copySerialSettings();

    // Calls into other subsystems made by open and supervision (link/myserialport_services.cpp).
    void announceDroneIdAtOpen();
    void connectMissionSignals();
    void openMissionAltitudeTable();
    void listVehicleFolder();
    void connectFileManager();
    void reportSerialDisconnect();
    void clearParameterDatabase();

    // ---- The link's own senders ----
    template <typename Payload>
    void sendOwn(uint16_t (*encode)(uint8_t, uint8_t, mavlink_status_t *, mavlink_message_t *, const Payload *),
                 const Payload &payload);
    void sendRequestDataStream(uint8_t streamId, int rate);
    void sendStreamSet();
    void sendRequestMessage(float param1, float param2);
    void sendOpenRequests();
    void stopSupervisionTimers();
    int commLostIntervalMs() const;
    QString openErrorText() const;

    // ---- Members ----
    QMutex m_writeMutex;
    QMutex m_targetMutex;

    int m_commLostSeconds = 10;
    int m_disconnectSeconds = 3;
    int &m_telemTimeout = m_commLostSeconds;
    int &m_disconnectTime = m_disconnectSeconds;

    QSerialPort *m_serialPort = nullptr;
    QString m_portName;
    int m_baudRate = 57600;
    int m_dataBits = 8;
    int m_parity = 0;
    int m_stopBits = 1;
    int m_flowControl = 0;
    QString m_portSerialNumber;

    QTcpSocket *m_tcpSocket = nullptr;
    bool m_tcpConnectedOnce = false;
    bool m_tcpOpening = false;
    bool m_tcpFailedWhileOpening = false;
    bool m_openedByReconnect = false;

    QUdpSocket *m_udpSocket = nullptr;
    QList<QHostAddress> m_localAddresses;
    QByteArray m_udpReceiveBuffer;
    QList<UdpTarget> m_udpTargets;
    QHostAddress m_lastSenderAddress;
    quint16 m_lastSenderPort = 0;
    bool udpOpen = false;

    BluetoothLink *m_bluetoothLink = nullptr;

    int m_interface = INTERFACE_SERIAL;
    QString m_hostAddr = QStringLiteral("127.0.0.1");
    quint16 m_portNum = 14550;

    bool serialPortIsOpenFlag = false;
    bool &m_isSerialPortOpen = serialPortIsOpenFlag;
    QString m_linkStatusText;
    QString m_lastOpenError;

    float m_paramProgress = 0.0001f;
    float m_missionProgress = 0.0001f;
    float &m_progressBarValue = m_paramProgress;
    float &m_missionDownloadProgress = m_missionProgress;

    int m_flightStartFlag = 0;
    int m_fenceBreachNoticeArmed = 0;
    int m_timeBreachNoticeArmed = 0;

    int m_selectPlan = 0;
    int m_selectConfig = 0;
    int m_serialPortParamFlag = 0;
    int m_newProjSerialPortConnectFlag = 0;

    bool m_versionChecked = false;
    int m_mavlinkProtocolVersion = 100;
    uint8_t m_componentId = kStationComponentId;
    uint8_t m_mavlinkChannel = 0;
    int m_dataStreamRates[6] = {2, 2, 3, 4, 2, 2};

    QString m_fmuv = QStringLiteral("NA");
    QString m_firmwareMajorMinor;
    QString m_droneId;
    QString m_firmwareCodeChecksum;
    QString m_firmwareDataChecksum;
    bool isDirCreated = false;
    QJsonArray m_waypointArray;

    bool m_heartbeatSeen = false;
    // A vehicle HEARTBEAT arrived since the last successful open (m_heartbeatSeen outlives a close).
    bool m_heartbeatSinceOpen = false;
    bool &m_deviceConnectedFlag = m_heartbeatSeen;
    int m_commLossFlag = 0;
    int &m_serialPortConnectFlag = m_commLossFlag;
    int m_vehicleArmedFlag = 0;

    QTimer *m_reconnectTimer = nullptr;
    QTimer *m_heartbeatTimer = nullptr;
    QTimer *m_disconnectTimer = nullptr;
    QTimer *m_commLostTimer = nullptr;
    QTimer *m_paramCheckTimer = nullptr;

    UIUpdater *m_uiUpdater = nullptr;

    // The mission-altitude table, made sure of at every successful open.
    AltitudeSetup m_altitudeSetup;

    // ---- Receive-side records: the last message of each kind, each owned by its handler ----
    mavlink_heartbeat_t m_heartbeat{};
    mavlink_sys_status_t m_sysStatus{};
    mavlink_param_value_t m_paramValue{};
    mavlink_command_ack_t m_commandAck{};
    mavlink_mission_request_int_t m_missionRequest{};
    mavlink_mission_count_t m_missionCount{};
    mavlink_mission_item_int_t m_missionItemInt{};
    mavlink_gps_raw_int_t m_gpsRawInt{};
    mavlink_attitude_t m_attitude{};
    mavlink_global_position_int_t m_globalPositionInt{};
    mavlink_vfr_hud_t m_vfrHud{};
    mavlink_battery_status_t m_batteryStatus{};
    mavlink_vibration_t m_vibration{};
    mavlink_home_position_t m_homePosition{};
    mavlink_rc_channels_t m_rcChannels{};
    mavlink_mag_cal_progress_t m_magCalProgress{};
    mavlink_servo_output_raw_t m_servoOutputRaw{};
    mavlink_camera_feedback_t m_cameraFeedback{};
    mavlink_statustext_t m_statusText{};
    int m_downloadItemCount = 0;
    // FS_VIBE_ENABLE was written since the link was last opened (VIBRATION handler).
    bool m_vibeFailsafeSent = false;
};

#endif // MYSERIALPORT_H
