#pragma once

// A scripted MAVLink vehicle for link and vehicle tests. It speaks as system 1, component 1 over
// one transport at a time: a TCP server on 127.0.0.1 (the station connects as a client), a UDP socket
// on 127.0.0.1 that sends first to the station's port, or the master side of a pty whose slave the
// station opens as a serial port. It records every frame it receives and answers the usual
// protocols (parameters, missions, commands) from tables the test fills.
//
// Everything runs on the thread that owns the object. Sending and parsing use a status of its own,
// never the library's channel tables, so the station's channel 0 in the same process is untouched.

#include "mavframes.h"
#include "ptypair.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QRandomGenerator>
#include <QString>

#include <functional>

class QSocketNotifier;
class QTcpServer;
class QTcpSocket;
class QTimer;
class QUdpSocket;

class FakeVehicle : public QObject
{
    Q_OBJECT
public:
    enum class Transport { None, Tcp, Udp, Serial };

    struct Frame
    {
        mavlink_message_t msg;
        int version = 2;          // framing: 1 (0xFE) or 2 (0xFD)
        uint8_t seq = 0;
        uint8_t sysid = 0;
        uint8_t compid = 0;
        uint32_t msgid = 0;
        bool isSigned = false;
        qint64 msecs = 0;         // arrival, ms since the vehicle was created
        quint16 peerPort = 0;     // UDP sender port (0 for other transports)

        QByteArray bytes() const { return MavFrames::toBytes(msg); }
        template<typename Record>
        Record decode() const { return MavFrames::decode<Record>(msg); }
    };

    struct Heartbeat
    {
        uint8_t type = 2;           // MAV_TYPE_QUADROTOR
        uint8_t autopilot = 3;      // MAV_AUTOPILOT_ARDUPILOTMEGA
        uint8_t baseMode = 81;      // custom mode enabled, stabilize, manual input (disarmed)
        uint32_t customMode = 0;
        uint8_t systemStatus = 3;   // MAV_STATE_STANDBY
        uint8_t mavlinkVersion = 3;
    };

    struct Param
    {
        QString name;
        float value = 0;
        uint8_t type = 9;           // MAV_PARAM_TYPE_REAL32
    };

    using Predicate = std::function<bool(const Frame&)>;
    // Returns true when it has answered the frame itself: the built-in reply is then skipped.
    using Handler = std::function<bool(const Frame&)>;

    explicit FakeVehicle(QObject* parent = nullptr);
    ~FakeVehicle() override;

    // --- transports (starting one closes the previous one) ---
    bool listenTcp();                           // 127.0.0.1, ephemeral port
    quint16 tcpPort() const;
    bool hasTcpClient() const;
    int tcpConnectionCount() const { return m_tcpConnections; }
    bool waitForTcpClient(int timeoutMs = 5000);
    bool startUdp(quint16 stationPort);         // binds 127.0.0.1 on an ephemeral port other than 14550
    quint16 udpPort() const;
    quint16 stationPort() const { return m_stationPort; }
    bool openPty();
    QString ptyPath() const { return m_pty.slavePath(); }
    Transport transport() const { return m_transport; }
    QString errorString() const { return m_error; }
    // Drops the connection: closes the TCP client (the server keeps listening), stops UDP or closes
    // the pty master. Recorded frames and tables stay.
    void disconnectLink();
    // Closes everything, the TCP server included.
    void stop();

    // --- identity and framing of what the vehicle sends ---
    void setSystemId(uint8_t id) { m_sysid = id; }
    void setComponentId(uint8_t id) { m_compid = id; }
    uint8_t systemId() const { return m_sysid; }
    uint8_t componentId() const { return m_compid; }
    void setMavlinkVersion(int version);        // 1 or 2 (default 2)
    int mavlinkVersion() const { return m_version; }
    void setNextSequence(uint8_t seq);
    uint8_t nextSequence() const;

    // --- heartbeat ---
    void setHeartbeat(const Heartbeat& hb) { m_heartbeat = hb; }
    Heartbeat heartbeat() const { return m_heartbeat; }
    void startHeartbeat(int intervalMs = 1000); // sends one at once, then every interval
    void stopHeartbeat();
    bool heartbeatRunning() const;
    void sendHeartbeat();

    // --- parameters ---
    void setParameters(const QList<Param>& params) { m_params = params; }
    QList<Param> parameters() const { return m_params; }
    int paramIndex(const QString& name) const;  // -1 when unknown
    void setParamAutoReply(bool on) { m_paramReply = on; }
    // The list is streamed in batches so a long list does not flood a UDP receive buffer.
    void setParamStreamPacing(int batch, int intervalMs);
    void sendParamValue(int index);
    void streamParameters();
    bool paramStreamRunning() const;

    // --- missions (per mission type: 0 mission, 1 fence, 2 rally) ---
    void setMission(const QList<mavlink_mission_item_int_t>& items, uint8_t missionType = 0);
    QList<mavlink_mission_item_int_t> mission(uint8_t missionType = 0) const;
    void setMissionAutoReply(bool on) { m_missionReply = on; }
    void setMissionUploadResult(uint8_t missionAckType) { m_missionAckType = missionAckType; }
    void setUseMissionRequestInt(bool on) { m_requestInt = on; }  // false: MISSION_REQUEST (40)
    // Accepts a mission upload (type 0) once this many items arrived, before the count announced (a vehicle with
    // less room than the plan); negative (the default): only after the last item.
    void setMissionEarlyAccept(int items) { m_earlyAcceptItems = items; }
    bool missionUploadRunning(uint8_t missionType = 0) const;
    int missionUploadsCompleted(uint8_t missionType = 0) const { return m_uploadsDone.value(missionType); }
    // The upload side keeps an autopilot's timing (ArduPilot's mission protocol): it asks again for the
    // item it waits for when none came for retryMs after its last request, and gives the upload up
    // (MISSION_ACK "operation cancelled") when no expected item came for timeoutMs. An item out of
    // sequence is answered with MISSION_ACK "invalid sequence" and no new request; an item while no
    // upload runs (the last one sent again after the acceptance) with MISSION_ACK "error".
    // 0 turns the retry or the time-out off.
    void setMissionUploadTiming(int retryMs, int timeoutMs);
    int missionRequestsRepeated() const { return m_missionRequestsRepeated; }

    // --- commands ---
    // Result of COMMAND_ACK for one command; a negative result means no answer at all.
    void setCommandResult(uint16_t command, int result) { m_commandResults[command] = result; }
    void clearCommandResults() { m_commandResults.clear(); }
    void setDefaultCommandResult(int result) { m_defaultCommandResult = result; }  // default MAV_RESULT_ACCEPTED
    void setCommandAutoReply(bool on) { m_commandReply = on; }
    void sendCommandAck(uint16_t command, uint8_t result, uint8_t targetSystem = 255, uint8_t targetComponent = 190);

    // --- arbitrary output ---
    void sendStatusText(uint8_t severity, const QString& text);
    // Finalizes the record with the vehicle's identity, framing and sequence, and sends it.
    template<typename Record>
    void send(uint32_t msgid, const Record& record)
    {
        static_assert(std::is_trivially_copyable<Record>::value, "payload record must be plain data");
        sendPayload(msgid, &record, int(sizeof(Record)));
    }
    void sendPayload(uint32_t msgid, const void* payload, int length);
    // Takes msgid and payload (msg.len bytes) of the message, re-framed as the vehicle's own.
    void sendMessage(const mavlink_message_t& msg);
    // Sends a finished message exactly as it is (its header, sequence and checksum unchanged).
    void sendPrepared(const mavlink_message_t& msg);
    // Raw bytes in one write (one datagram over UDP).
    void sendRaw(const QByteArray& bytes);
    // Runs action every intervalMs (e.g. a telemetry stream); returns an id for stopPeriodic.
    int startPeriodic(int intervalMs, std::function<void()> action);
    void stopPeriodic(int id);

    // Silence: nothing at all leaves the vehicle (heartbeats, replies and explicit sends are dropped)
    // until it is lifted. Received frames are still recorded.
    // Frames the filter returns true for are lost on the way out (framed, so the sequence number
    // skips one as on a radio, but never written). An empty filter (the default) loses none.
    using SendFilter = std::function<bool(const mavlink_message_t&)>;
    void setSendFilter(SendFilter filter) { m_sendFilter = std::move(filter); }
    int droppedFrameCount() const { return m_droppedCount; }

    void setSilent(bool on);
    bool isSilent() const { return m_silent; }
    int sentFrameCount() const { return m_sentCount; }
    QList<mavlink_message_t> sentMessages() const { return m_sent; }

    // --- on-board log store (LOG_REQUEST_LIST, LOG_REQUEST_DATA, LOG_ERASE) ---
    // Logs have the vehicle ids 1..n in list order. A data request streams its range as LOG_DATA
    // of 90 bytes; a new request replaces the one being served.
    struct OnboardLog
    {
        uint32_t timeUtc = 0;
        QByteArray data;
    };
    void setOnboardLogs(const QList<OnboardLog>& logs);
    QList<OnboardLog> onboardLogs() const { return m_logs; }
    void setLogAutoReply(bool on) { m_logReply = on; }
    // Share (0..1) of the log exchange's frames lost, per direction, drawn from a seeded generator
    // so a run repeats. A lost request is still recorded, but the store acts as if it never came.
    void setLogLoss(double toVehicle, double toStation, quint32 seed);
    // The store's output leaves at baud / 10 bytes a second through a 1 kB transmit buffer, as on a
    // serial radio; 0: unpaced.
    void setLogLinePace(int baud);
    // One-way delay of the log exchange, each way: requests act that much later, and what the store
    // sends reaches the station that much after it left (the line pace applies when it leaves).
    void setLogLatency(int ms);
    // A vehicle fault: the first time the chunk at ofs is sent, it goes out with this count.
    void setLogShortChunk(uint32_t ofs, uint8_t count);
    // After this many LOG_DATA frames (lost ones included) the store stops answering: requests are
    // recorded, nothing more is sent. Negative (the default): no limit.
    void setLogDataLimit(int frames);
    int logErases() const { return m_logErases; }
    int logFramesSent() const { return m_logSent; }        // lost ones included (they took line time)
    int logFramesLost() const { return m_logLostOut; }
    int logRequestsLost() const { return m_logLostIn; }
    bool logStreamRunning() const
    {
        return m_logServe.active || !m_logEntryQueue.isEmpty() || !m_logInbox.isEmpty() || !m_logOutbox.isEmpty();
    }

    // --- hooks ---
    int addHandler(uint32_t msgid, Handler handler);
    void removeHandler(int id);

    // --- recording ---
    void setRecording(bool on) { m_recording = on; }  // off: frames are parsed and answered, not kept
    QList<Frame> frames() const { return m_frames; }
    int frameCount() const { return int(m_frames.size()); }
    const Frame& frame(int i) const { return m_frames.at(i); }
    QList<Frame> framesOf(uint32_t msgid) const;
    int count(uint32_t msgid) const;
    void clearFrames();
    QByteArray receivedBytes() const { return m_rxBytes; }
    const MavFrames::Parser& parser() const { return m_parser; }

    // Processes events until a recorded frame at index >= fromIndex matches, or the time is up.
    // Returns its index, or -1.
    int waitForFrame(const Predicate& pred, int timeoutMs = 5000, int fromIndex = 0);
    int waitForMessage(uint32_t msgid, int timeoutMs = 5000, int fromIndex = 0);
    // Waits until n matching frames from fromIndex on are recorded; returns whether they were.
    bool waitForFrames(const Predicate& pred, int n, int timeoutMs = 5000, int fromIndex = 0);
    // Processes events for the given time (for checks that something does NOT arrive).
    static void processEventsFor(int ms);

signals:
    void frameReceived(const FakeVehicle::Frame& frame);
    void tcpClientConnected();
    void tcpClientDisconnected();

private:
    void closeTransport();
    void dropTcpClient();
    void writeOut(const QByteArray& bytes);
    void sendFinalized(mavlink_message_t* msg, int fullLength);
    void onBytes(const QByteArray& bytes, quint16 peerPort);
    void handleFrame(const Frame& f);
    void builtInReply(const Frame& f);
    void onTcpNewConnection();
    void onTcpReadyRead();
    void onUdpReadyRead();
    void onPtyReadable();
    void onPtyWritable();
    void onParamTick();

    void replyParamRequestRead(const Frame& f);
    void replyParamSet(const Frame& f);
    void onMissionCount(const Frame& f);
    void onMissionItem(const Frame& f, const mavlink_mission_item_int_t& item);
    void onMissionRequest(const Frame& f, bool intForm);
    void onMissionRequestList(const Frame& f);
    void onMissionClearAll(const Frame& f);
    void requestMissionItem(uint8_t missionType, uint16_t seq, uint8_t sys, uint8_t comp);
    void sendMissionAck(uint8_t type, uint8_t missionType, uint8_t sys, uint8_t comp);
    void onMissionTick();
    void onCommand(const Frame& f, uint16_t command);

    void onLogRequest(const Frame& f);
    void serveLogRequest(const Frame& f);
    void onLogPump();
    void onLogDelivery();
    void ensureLogDelivery();
    void sendLogFrame(uint32_t msgid, const void* payload, int length, qint64 dueNs);
    void deliverLogFrame(uint32_t msgid, const QByteArray& payload);

    struct Upload
    {
        bool running = false;
        uint8_t ackType = 0;
        uint16_t count = 0;
        uint16_t next = 0;
        QList<mavlink_mission_item_int_t> items;
        uint8_t sys = 0;          // the uploader, to address repeated requests
        uint8_t comp = 0;
        qint64 requestedAt = 0;   // last request sent (ms of m_clock)
        qint64 receivedAt = 0;    // count or last expected item received
    };

    Transport m_transport = Transport::None;
    QString m_error;
    QTcpServer* m_server = nullptr;
    QPointer<QTcpSocket> m_client;
    int m_tcpConnections = 0;
    QUdpSocket* m_udp = nullptr;
    quint16 m_stationPort = 0;
    PtyPair m_pty;
    QSocketNotifier* m_ptyRead = nullptr;
    QSocketNotifier* m_ptyWrite = nullptr;
    QByteArray m_ptyPending;

    uint8_t m_sysid = 1;
    uint8_t m_compid = 1;
    int m_version = 2;
    mavlink_status_t m_txStatus;
    MavFrames::Parser m_parser;
    QElapsedTimer m_clock;

    Heartbeat m_heartbeat;
    QTimer* m_heartbeatTimer = nullptr;

    QList<Param> m_params;
    bool m_paramReply = true;
    QTimer* m_paramTimer = nullptr;
    int m_paramBatch = 10;
    int m_paramNext = -1;

    QMap<uint8_t, QList<mavlink_mission_item_int_t>> m_missions;
    QMap<uint8_t, Upload> m_uploads;
    QMap<uint8_t, int> m_uploadsDone;
    bool m_missionReply = true;
    bool m_requestInt = true;
    uint8_t m_missionAckType = 0;   // MAV_MISSION_ACCEPTED
    int m_earlyAcceptItems = -1;
    int m_missionRetryMs = 1000;     // ArduPilot: 1 s (plus its stream slow-down) without an item
    int m_missionTimeoutMs = 8000;   // ArduPilot: 8 s without an item ends the upload
    int m_missionRequestsRepeated = 0;
    QTimer* m_missionTimer = nullptr;
    SendFilter m_sendFilter;
    int m_droppedCount = 0;

    QHash<uint16_t, int> m_commandResults;
    int m_defaultCommandResult = 0; // MAV_RESULT_ACCEPTED
    bool m_commandReply = true;

    // on-board log store
    struct LogServe
    {
        bool active = false;
        uint16_t id = 0;
        uint32_t next = 0;
        uint32_t end = 0;
    };
    QList<OnboardLog> m_logs;
    bool m_logReply = true;
    double m_logLossIn = 0;
    double m_logLossOut = 0;
    QRandomGenerator m_logRandom;
    int m_logBaud = 0;
    QTimer* m_logTimer = nullptr;
    QElapsedTimer m_logClock;
    qint64 m_logLineFreeNs = 0; // the paced line is busy until then
    QList<mavlink_log_entry_t> m_logEntryQueue;
    LogServe m_logServe;
    int m_logErases = 0;
    int m_logSent = 0;
    int m_logLostOut = 0;
    int m_logLostIn = 0;
    // Frames on their way while a latency is set: requests to the store, frames to the station.
    struct DelayedFrame
    {
        qint64 dueNs = 0;
        uint32_t msgid = 0;
        QByteArray payload;
        Frame request;
    };
    int m_logLatencyMs = 0;
    QList<DelayedFrame> m_logInbox;
    QList<DelayedFrame> m_logOutbox;
    QTimer* m_logDelivery = nullptr;
    uint32_t m_logShortOfs = 0;
    int m_logShortCount = -1;
    int m_logDataLimit = -1;
    int m_logDataSent = 0;

    bool m_silent = false;
    int m_sentCount = 0;
    QList<mavlink_message_t> m_sent;

    struct HandlerEntry
    {
        int id;
        uint32_t msgid;
        Handler fn;
    };
    QList<HandlerEntry> m_handlers;
    int m_nextHandlerId = 1;
    QHash<int, QTimer*> m_periodic;
    int m_nextPeriodicId = 1;

    bool m_recording = true;
    QList<Frame> m_frames;
    QByteArray m_rxBytes;
};

Q_DECLARE_METATYPE(FakeVehicle::Frame)
