// Checks the vehicle test kit against plain clients: real loopback sockets, a pty opened with
// QSerialPort, and the MAVLink library's own parser on a channel of its own.

#include "fakevehicle.h"
#include "mavframes.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QSerialPort>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTest>
#include <QUdpSocket>

#include <cstring>
#include <memory>

namespace {

using Transport = FakeVehicle::Transport;

// The station side as simply as possible: a socket or serial port plus the library parser.
class Client : public QObject
{
public:
    // The library keeps the parser state of each channel in global storage, so a half-read frame
    // from an earlier test would still be there. Clearing the status and the buffer makes each
    // client start fresh. Two clients on the same channel at once would mix their bytes, so a
    // second one needs another `chan`.
    explicit Client(mavlink_channel_t chan = MAVLINK_COMM_1)
        : m_chan(chan)
    {
        m_clock.start();
        std::memset(mavlink_get_channel_status(m_chan), 0, sizeof(mavlink_status_t));
        std::memset(mavlink_get_channel_buffer(m_chan), 0, sizeof(mavlink_message_t));
    }

    // Starts the vehicle's end and the client's end of one link and returns whether both are up.
    // Each transport ends in feed(), so the tests look at `messages` in the same way whichever
    // link is used. The order differs: TCP and serial need the vehicle first, since the client
    // needs its port or path, while for UDP the client binds first and tells the vehicle its port.
    bool connectTo(FakeVehicle& fv, Transport t)
    {
        m_transport = t;
        switch (t) {
        case Transport::Tcp: {
            if (!fv.listenTcp())
                return false;
            m_tcp.reset(new QTcpSocket);
            QObject::connect(m_tcp.get(), &QTcpSocket::readyRead, this, [this]() { feed(m_tcp->readAll()); });
            m_tcp->connectToHost(QHostAddress::LocalHost, fv.tcpPort());
            // The socket reports a connection as soon as the system has set it up, which may be
            // before the vehicle has accepted it. Waiting for both ends makes sure that the
            // vehicle's first frame has somewhere to go.
            return m_tcp->waitForConnected(5000) && fv.waitForTcpClient(5000);
        }
        case Transport::Udp: {
            m_udp.reset(new QUdpSocket);
            // Port 0 lets the system choose a free one, so tests can run side by side.
            if (!m_udp->bind(QHostAddress(QHostAddress::LocalHost), 0))
                return false;
            QObject::connect(m_udp.get(), &QUdpSocket::readyRead, this, [this]() {
                // One readyRead may stand for several datagrams, so all pending ones are read.
                // Each is counted, which lets a test tell one datagram from two with the same
                // bytes.
                while (m_udp->hasPendingDatagrams()) {
                    QByteArray buf(int(m_udp->pendingDatagramSize()), '\0');
                    QHostAddress from;
                    quint16 port = 0;
                    m_udp->readDatagram(buf.data(), buf.size(), &from, &port);
                    m_peerPort = port;  // learned like the station learns its targets
                    ++m_datagrams;
                    feed(buf);
                }
            });
            // Success here means only that the vehicle can send. The client has no port to answer
            // to until a first datagram has come in; see primeUdp().
            return fv.startUdp(m_udp->localPort());
        }
        case Transport::Serial: {
            if (!fv.openPty())
                return false;
            m_serial.reset(new QSerialPort(fv.ptyPath()));
            m_serial->setBaudRate(57600);
            QObject::connect(m_serial.get(), &QSerialPort::readyRead, this, [this]() { feed(m_serial->readAll()); });
            // A hang-up keeps reporting read errors until the port is closed, as a station would.
            QObject::connect(m_serial.get(), &QSerialPort::errorOccurred, this, [this](QSerialPort::SerialPortError e) {
                // Only the first error is kept. Without the second condition, later errors would
                // overwrite the one the disconnect test looks at.
                if (e == QSerialPort::NoError || serialError != QSerialPort::NoError)
                    return;
                serialError = e;
                m_serial->close();
            });
            return m_serial->open(QIODevice::ReadWrite);
        }
        case Transport::None:
            break;
        }
        return false;
    }

    // Writes the bytes as they are, with no framing, so tests can send garbage or parts of frames.
    // On UDP each call makes one datagram.
    void send(const QByteArray& bytes)
    {
        switch (m_transport) {
        case Transport::Tcp:
            m_tcp->write(bytes);
            m_tcp->flush();
            break;
        case Transport::Udp:
            // This check leaves send() only: the test is marked as failed, but its caller runs on.
            // A UDP test that sends must therefore hear from the vehicle first.
            QVERIFY2(m_peerPort != 0, "UDP client has not heard the vehicle yet");
            m_udp->writeDatagram(bytes, QHostAddress(QHostAddress::LocalHost), m_peerPort);
            break;
        case Transport::Serial:
            m_serial->write(bytes);
            m_serial->flush();
            break;
        case Transport::None:
            break;
        }
    }

    template<typename Record>
    void send(uint32_t msgid, const Record& r, uint8_t seq = 0, int version = 2)
    {
        // 255 and 190 are the ids the vehicle sees as the sender. It addresses its replies to
        // them, so the tests expect them as target_system and target_component.
        MavFrames::Options o;
        o.sysid = 255;
        o.compid = 190;
        o.seq = seq;
        o.version = version;
        send(MavFrames::frame(msgid, r, o));
    }

    // Index of the first message at or after `from` with this id, waiting for it; -1 on time-out.
    int waitFor(uint32_t msgid, int from = 0, int timeoutMs = 5000)
    {
        // The messages are searched before the deadline is looked at, so one that has already
        // arrived is found even with a time-out of 0. qWait() turns the event loop, which the
        // vehicle on this thread needs as well as the client.
        QDeadlineTimer deadline(timeoutMs);
        for (;;) {
            for (int i = from; i < messages.size(); ++i) {
                if (messages.at(i).msgid == msgid)
                    return i;
            }
            if (deadline.hasExpired())
                return -1;
            QTest::qWait(5);
        }
    }

    int countOf(uint32_t msgid, int from = 0) const
    {
        int n = 0;
        // The comparison adds 0 or 1. With `from` equal to the size of the list, as it is right
        // after taking a mark, the result is 0.
        for (int i = from; i < messages.size(); ++i)
            n += messages.at(i).msgid == msgid;
        return n;
    }

    // Keeps every byte in `rawBytes`, and keeps a message only when the library has accepted a
    // whole frame with a good checksum. A frame may be spread over several calls, because the
    // parser state lives in the channel. `messages` and `arrivals` grow together, so an index is
    // good for both.
    void feed(const QByteArray& bytes)
    {
        rawBytes += bytes;
        mavlink_message_t m;
        mavlink_status_t st;
        for (char c : bytes) {
            if (mavlink_parse_char(m_chan, uint8_t(c), &m, &st)) {
                messages.append(m);
                arrivals.append(m_clock.elapsed());
            }
        }
    }

    QTcpSocket* tcp() const { return m_tcp.get(); }
    QSerialPort* serial() const { return m_serial.get(); }
    int datagrams() const { return m_datagrams; }

    // Only ever appended to, so an index or a size taken as a mark stays valid for the whole test.
    QList<mavlink_message_t> messages;
    QList<qint64> arrivals;
    QSerialPort::SerialPortError serialError = QSerialPort::NoError;
    QByteArray rawBytes;

private:
    mavlink_channel_t m_chan;
    Transport m_transport = Transport::None;
    std::unique_ptr<QTcpSocket> m_tcp;
    std::unique_ptr<QUdpSocket> m_udp;
    std::unique_ptr<QSerialPort> m_serial;
    quint16 m_peerPort = 0;
    int m_datagrams = 0;
    QElapsedTimer m_clock;
};

// Brings a UDP client to the point where it knows the vehicle's port (the vehicle speaks first).
bool primeUdp(FakeVehicle& fv, Client& c)
{
    fv.sendHeartbeat();
    return c.waitFor(MAVLINK_MSG_ID_HEARTBEAT) >= 0;
}

// Compares what an upload must preserve. The target ids are left out because they differ by
// direction: the station addresses 1/1, and a downloaded item comes back addressed to 255/190.
// Floats are compared exactly, which works because they are passed on and not recomputed.
bool sameItem(const mavlink_mission_item_int_t& a, const mavlink_mission_item_int_t& b)
{
    return a.seq == b.seq && a.command == b.command && a.frame == b.frame && a.x == b.x && a.y == b.y
        && a.z == b.z && a.param1 == b.param1 && a.param4 == b.param4 && a.autocontinue == b.autocontinue;
}

// Latitude and longitude are degrees times 10^7, so 473977418 stands for 47.3977418.
mavlink_mission_item_int_t makeItem(uint16_t seq, int32_t lat, int32_t lon, float alt, uint8_t missionType = 0)
{
    mavlink_mission_item_int_t it;
    std::memset(&it, 0, sizeof it);
    it.seq = seq;
    it.command = 16;  // MAV_CMD_NAV_WAYPOINT
    it.frame = 3;     // MAV_FRAME_GLOBAL_RELATIVE_ALT
    it.x = lat;
    it.y = lon;
    it.z = alt;
    // Makes each item recognizable by its contents as well as its number: item 2 carries 2.5.
    it.param1 = float(seq) + 0.5f;
    it.autocontinue = 1;
    it.target_system = 1;
    it.target_component = 1;
    it.mission_type = missionType;
    return it;
}

void addTransportColumn()
{
    QTest::addColumn<int>("transport");
}

// The same sender ids as in Client::send(), for frames built directly with MavFrames.
MavFrames::Options stationOptions()
{
    MavFrames::Options o;
    o.sysid = 255;
    o.compid = 190;
    return o;
}

} // namespace

class TestFakeVehicle : public QObject
{
    Q_OBJECT

private slots:
    void heartbeat_data();
    void heartbeat();
    void recordsReceivedFrames_data();
    void recordsReceivedFrames();
    void parameterProtocol_data();
    void parameterProtocol();
    void missionUploadAndDownload();
    void missionUploadVariants();
    void commandAck_data();
    void commandAck();
    void statusTextAndArbitraryFrames();
    void silence_data();
    void silence();
    void disconnect_data();
    void disconnect();
    void handlersAndTargets();
    void oneSequenceForAllOutput();
    void frameBuilder_data();
    void frameBuilder();
    void parserMatchesLibrary();
};

void TestFakeVehicle::heartbeat_data()
{
    addTransportColumn();
    QTest::addColumn<int>("version");
    QTest::newRow("tcp-v2") << int(Transport::Tcp) << 2;
    QTest::newRow("tcp-v1") << int(Transport::Tcp) << 1;
    QTest::newRow("udp-v2") << int(Transport::Udp) << 2;
    QTest::newRow("serial-v1") << int(Transport::Serial) << 1;
    QTest::newRow("serial-v2") << int(Transport::Serial) << 2;
}

// Sends a heartbeat whose fields all differ from zero and checks the first five that arrive: ids,
// framing version, sequence, contents and timing.
void TestFakeVehicle::heartbeat()
{
    QFETCH(int, transport);
    QFETCH(int, version);
    FakeVehicle fv;
    Client c;
    QVERIFY2(c.connectTo(fv, Transport(transport)), qPrintable(fv.errorString()));
    // The vehicle must have a port of its own, and not 14550, the usual port of MAVLink ground
    // stations.
    if (transport == int(Transport::Udp))
        QVERIFY(fv.udpPort() != 0 && fv.udpPort() != 14550);

    FakeVehicle::Heartbeat hb;
    hb.type = 1;
    hb.autopilot = 3;
    hb.baseMode = 0xD9;
    // Four different bytes, so a swapped or truncated value would show.
    hb.customMode = 0x01020304;
    hb.systemStatus = 4;
    fv.setHeartbeat(hb);
    fv.setMavlinkVersion(version);
    // Starting at 253, the five checked frames carry 253, 254, 255, 0 and 1, so the step from 255
    // to 0 is among them.
    fv.setNextSequence(253);  // the series wraps
    const int interval = 40;
    fv.startHeartbeat(interval);

    QTRY_VERIFY_WITH_TIMEOUT(c.countOf(MAVLINK_MSG_ID_HEARTBEAT) >= 5, 5000);
    fv.stopHeartbeat();
    // Exactly five entries are collected, since the wait above has seen at least five. The last()
    // and first() calls further down depend on that.
    QList<int> idx;
    for (int i = 0; i < c.messages.size() && idx.size() < 5; ++i) {
        if (c.messages.at(i).msgid == MAVLINK_MSG_ID_HEARTBEAT)
            idx.append(i);
    }
    for (int k = 0; k < idx.size(); ++k) {
        const mavlink_message_t& m = c.messages.at(idx.at(k));
        QCOMPARE(int(m.sysid), 1);
        QCOMPARE(int(m.compid), 1);
        QCOMPARE(MavFrames::version(m), version);
        // The length is 9 in both framings: the payload's last byte is mavlink_version, here 3, so
        // MAVLink 2 has no trailing zeros to drop.
        QCOMPARE(int(m.len), 9);
        QCOMPARE(int(m.seq), (253 + k) % 256);
        mavlink_heartbeat_t d;
        mavlink_msg_heartbeat_decode(&m, &d);
        QCOMPARE(int(d.type), 1);
        QCOMPARE(int(d.autopilot), 3);
        QCOMPARE(int(d.base_mode), 0xD9);
        QCOMPARE(d.custom_mode, 0x01020304u);
        QCOMPARE(int(d.system_status), 4);
        QCOMPARE(int(d.mavlink_version), 3);
    }
    // The first beat leaves at once, then one per interval: four intervals cannot pass sooner
    // (a small margin for coarse timer rounding).
    const qint64 span = c.arrivals.at(idx.last()) - c.arrivals.at(idx.first());
    // 4 * 40 ms is 160 ms, and 8/10 of that gives a lower limit of 128 ms. There is no upper
    // limit, because a busy machine may delay any beat.
    QVERIFY2(span >= 4 * interval * 8 / 10, qPrintable(QString::number(span)));
}

void TestFakeVehicle::recordsReceivedFrames_data()
{
    addTransportColumn();
    QTest::newRow("tcp") << int(Transport::Tcp);
    QTest::newRow("udp") << int(Transport::Udp);
    QTest::newRow("serial") << int(Transport::Serial);
}

// Sends a stream of good, broken, split, signed and shortened frames and checks that the vehicle
// records the four good ones in order, each byte for byte as it was sent.
void TestFakeVehicle::recordsReceivedFrames()
{
    QFETCH(int, transport);
    FakeVehicle fv;
    Client c;
    QVERIFY2(c.connectTo(fv, Transport(transport)), qPrintable(fv.errorString()));
    if (transport == int(Transport::Udp))
        QVERIFY(primeUdp(fv, c));

    MavFrames::Options v1;
    v1.version = 1;
    v1.sysid = 255;
    v1.compid = 190;
    v1.seq = 7;
    const QByteArray hb1 = MavFrames::heartbeat(6, 8, 192, 0, 4, v1);

    MavFrames::Options v2 = v1;
    v2.version = 2;
    v2.seq = 8;
    const QByteArray hb2 = MavFrames::heartbeat(6, 8, 192, 0, 4, v2);

    MavFrames::Options signedOpt;
    signedOpt.sysid = 200;
    signedOpt.compid = 5;
    signedOpt.seq = 9;
    signedOpt.sign = true;
    const QByteArray cmd = MavFrames::commandLong(400, {1.0f, 21196.0f}, 1, 1, signedOpt);

    // A MAVLink 1 SYS_STATUS cut to 10 payload bytes, as a short-payload sender would frame it.
    mavlink_sys_status_t ss;
    std::memset(&ss, 0, sizeof ss);
    ss.onboard_control_sensors_present = 0x11223344;
    ss.onboard_control_sensors_enabled = 0x55667788;
    ss.onboard_control_sensors_health = 0xFFFFFFFF;
    ss.load = 1234;
    MavFrames::Options shortOpt = v1;
    shortOpt.seq = 10;
    // SYS_STATUS begins with three 32-bit fields. Ten bytes cover the first two and the low half
    // of the third, which is why 0xFFFFFFFF is expected back as 0x0000FFFF and the load as 0.
    shortOpt.payloadLength = 10;
    const QByteArray shortSs = MavFrames::frame(MAVLINK_MSG_ID_SYS_STATUS, ss, shortOpt);

    QByteArray bad = hb2;
    // A MAVLink 2 header is 10 bytes long, so index 10 is the first payload byte. Changing one bit
    // of it leaves the framing intact and makes only the checksum fail.
    bad[10] = char(bad.at(10) ^ 0x01);
    QVERIFY(uint8_t(bad.at(bad.size() - 1)) != 0xFD);  // else the parser would restart on it

    // The garbage ahead of the first frame must be skipped without being recorded or counted as a
    // bad frame: badFrames() is expected to be 1 further down, for `bad` alone.
    c.send(QByteArray("\x01\x02garbage", 9) + hb1);
    c.send(bad);
    // A frame split over two writes.
    c.send(hb2.left(5));
    QTest::qWait(20);
    // One write carries the rest of a split frame and two whole ones, so the parser has to go on
    // with the next frame inside the same block of bytes.
    c.send(hb2.mid(5) + cmd + shortSs);

    // SYS_STATUS is sent last, so once it is there the frames ahead of it have been handled and
    // the count below is final.
    QVERIFY(fv.waitForMessage(MAVLINK_MSG_ID_SYS_STATUS) >= 0);
    QCOMPARE(fv.frameCount(), 4);

    const FakeVehicle::Frame& f0 = fv.frame(0);
    QCOMPARE(f0.version, 1);
    QCOMPARE(int(f0.seq), 7);
    QCOMPARE(int(f0.sysid), 255);
    QCOMPARE(int(f0.compid), 190);
    QCOMPARE(f0.msgid, uint32_t(MAVLINK_MSG_ID_HEARTBEAT));
    QCOMPARE(int(f0.decode<mavlink_heartbeat_t>().base_mode), 192);
    // bytes() rebuilds the frame from what was recorded. Comparing it with the sent bytes covers
    // header, payload and checksum together.
    QCOMPARE(f0.bytes(), hb1);

    const FakeVehicle::Frame& f1 = fv.frame(1);
    QCOMPARE(f1.version, 2);
    QCOMPARE(int(f1.seq), 8);
    QCOMPARE(f1.bytes(), hb2);
    QVERIFY(!f1.isSigned);

    const FakeVehicle::Frame& f2 = fv.frame(2);
    QCOMPARE(f2.version, 2);
    QVERIFY(f2.isSigned);
    QCOMPARE(int(f2.seq), 9);
    QCOMPARE(int(f2.sysid), 200);
    QCOMPARE(int(f2.compid), 5);
    QCOMPARE(f2.msgid, uint32_t(MAVLINK_MSG_ID_COMMAND_LONG));
    const auto cl = f2.decode<mavlink_command_long_t>();
    QCOMPARE(int(cl.command), 400);
    QCOMPARE(cl.param1, 1.0f);
    QCOMPARE(cl.param2, 21196.0f);
    QCOMPARE(f2.bytes(), cmd);

    const FakeVehicle::Frame& f3 = fv.frame(3);
    QCOMPARE(f3.version, 1);
    QCOMPARE(int(f3.msg.len), 10);
    const auto ssd = f3.decode<mavlink_sys_status_t>();
    QCOMPARE(ssd.onboard_control_sensors_present, 0x11223344u);
    QCOMPARE(ssd.onboard_control_sensors_enabled, 0x55667788u);
    QCOMPARE(ssd.onboard_control_sensors_health, 0x0000FFFFu);  // only its first two bytes were sent
    QCOMPARE(int(ssd.load), 0);
    QCOMPARE(f3.bytes(), shortSs);

    QCOMPARE(fv.parser().badFrames(), 1);
    QCOMPARE(fv.framesOf(MAVLINK_MSG_ID_HEARTBEAT).size(), 2);
    QCOMPARE(fv.count(MAVLINK_MSG_ID_COMMAND_LONG), 1);
    QVERIFY(fv.receivedBytes().endsWith(shortSs));
    // Over UDP the frame also records the sender's port, which must be the one the vehicle was
    // told to send to.
    if (transport == int(Transport::Udp))
        QCOMPARE(f0.peerPort, fv.stationPort());

    // Waiting from a mark ignores what was recorded before it.
    const int mark = fv.frameCount();
    // Two heartbeats lie before the mark, so finding one here would mean that the start index was
    // ignored. The 50 ms are spent in full because the expected result is the time-out.
    QCOMPARE(fv.waitForMessage(MAVLINK_MSG_ID_HEARTBEAT, 50, mark), -1);
    c.send(hb1);
    // The new frame is the first one after the mark, so its index equals the mark.
    QCOMPARE(fv.waitForMessage(MAVLINK_MSG_ID_HEARTBEAT, 5000, mark), mark);
}

void TestFakeVehicle::parameterProtocol_data()
{
    addTransportColumn();
    QTest::addColumn<int>("version");
    QTest::newRow("tcp-v2") << int(Transport::Tcp) << 2;
    QTest::newRow("udp-v2") << int(Transport::Udp) << 2;
    QTest::newRow("serial-v1") << int(Transport::Serial) << 1;
}

// Walks through the parameter protocol from the station's side: the full list, a read by name, a
// read by index, a set, an unknown name, and requests meant for another system.
void TestFakeVehicle::parameterProtocol()
{
    QFETCH(int, transport);
    QFETCH(int, version);
    FakeVehicle fv;
    fv.setMavlinkVersion(version);
    QList<FakeVehicle::Param> params;
    // Gives 46 parameters with the one below, indices 0 to 45. The value is the index times 1.5,
    // so index 3 holds 4.5, and the types alternate between 6 and 9, so a mixed-up index shows in
    // value and type as well.
    for (int i = 0; i < 45; ++i)
        params.append({QStringLiteral("PARAM_%1").arg(i), float(i) * 1.5f, uint8_t(i % 2 ? 9 : 6)});
    params.append({QStringLiteral("SIXTEEN_CHARS_NM"), 7.0f, 2});  // fills param_id, no terminator
    fv.setParameters(params);
    fv.setParamStreamPacing(7, 1);

    Client c;
    QVERIFY2(c.connectTo(fv, Transport(transport)), qPrintable(fv.errorString()));
    if (transport == int(Transport::Udp))
        QVERIFY(primeUdp(fv, c));

    mavlink_param_request_list_t rl;
    std::memset(&rl, 0, sizeof rl);
    rl.target_system = 1;
    // Component 0 addresses all components of the system, so the vehicle has to answer although
    // its own id is 1.
    rl.target_component = 0;
    c.send(MAVLINK_MSG_ID_PARAM_REQUEST_LIST, rl);
    // Compares the number of values with the length of the list; the loop below then checks that
    // they came in index order without a gap.
    QTRY_COMPARE_WITH_TIMEOUT(c.countOf(MAVLINK_MSG_ID_PARAM_VALUE), params.size(), 5000);
    QTRY_VERIFY(!fv.paramStreamRunning());
    int expected = 0;
    for (const mavlink_message_t& m : qAsConst(c.messages)) {
        if (m.msgid != MAVLINK_MSG_ID_PARAM_VALUE)
            continue;
        QCOMPARE(MavFrames::version(m), version);
        mavlink_param_value_t pv;
        mavlink_msg_param_value_decode(&m, &pv);
        QCOMPARE(int(pv.param_index), expected);
        QCOMPARE(int(pv.param_count), params.size());
        QCOMPARE(MavFrames::fixedText(pv.param_id, 16), params.at(expected).name);
        QCOMPARE(pv.param_value, params.at(expected).value);
        QCOMPARE(int(pv.param_type), int(params.at(expected).type));
        ++expected;
    }

    // Returns the first parameter value at or after `from`. On a time-out the index is set to
    // 0xFFFF, which no parameter here has, so the caller's comparison fails instead of matching a
    // zeroed record.
    auto nextParam = [&](int from) -> mavlink_param_value_t {
        mavlink_param_value_t pv;
        std::memset(&pv, 0, sizeof pv);
        const int i = c.waitFor(MAVLINK_MSG_ID_PARAM_VALUE, from);
        if (i >= 0)
            mavlink_msg_param_value_decode(&c.messages.at(i), &pv);
        else
            pv.param_index = 0xFFFF;
        return pv;
    };

    // Read by name, then by index.
    mavlink_param_request_read_t rr;
    std::memset(&rr, 0, sizeof rr);
    rr.target_system = 1;
    rr.target_component = 1;
    // An index of -1 tells the vehicle to look the parameter up by its name.
    rr.param_index = -1;
    MavFrames::setFixedText(rr.param_id, 16, QStringLiteral("SIXTEEN_CHARS_NM"));
    int mark = c.messages.size();
    c.send(MAVLINK_MSG_ID_PARAM_REQUEST_READ, rr);
    mavlink_param_value_t pv = nextParam(mark);
    QCOMPARE(int(pv.param_index), 45);
    QCOMPARE(pv.param_value, 7.0f);

    rr.param_index = 3;
    // The name is cleared, so that an answer can only come from the index.
    MavFrames::setFixedText(rr.param_id, 16, QString());
    mark = c.messages.size();
    c.send(MAVLINK_MSG_ID_PARAM_REQUEST_READ, rr);
    pv = nextParam(mark);
    QCOMPARE(int(pv.param_index), 3);
    QCOMPARE(pv.param_value, 4.5f);

    // An unknown name gets no answer: the next value seen is the echo of the set behind it.
    mavlink_param_set_t ps;
    std::memset(&ps, 0, sizeof ps);
    ps.target_system = 0;
    ps.target_component = 0;
    ps.param_value = 99.0f;
    MavFrames::setFixedText(ps.param_id, 16, QStringLiteral("NO_SUCH_PARAM"));
    mark = c.messages.size();
    c.send(MAVLINK_MSG_ID_PARAM_SET, ps);
    MavFrames::setFixedText(ps.param_id, 16, QStringLiteral("PARAM_10"));
    ps.param_value = -2.25f;
    // Both sets travel on one link and are handled in order. Had the unknown name been answered,
    // its value would be the first after the mark and the count below would be 2.
    c.send(MAVLINK_MSG_ID_PARAM_SET, ps);
    pv = nextParam(mark);
    QCOMPARE(int(pv.param_index), 10);
    QCOMPARE(pv.param_value, -2.25f);
    QCOMPARE(c.countOf(MAVLINK_MSG_ID_PARAM_VALUE, mark), 1);
    // The set must change the vehicle's stored list and not just the echoed value.
    QCOMPARE(fv.parameters().at(10).value, -2.25f);
    QCOMPARE(fv.paramIndex(QStringLiteral("NO_SUCH_PARAM")), -1);

    // A request for another system is not answered.
    rl.target_system = 7;
    mark = c.messages.size();
    c.send(MAVLINK_MSG_ID_PARAM_REQUEST_LIST, rl);
    // `rr` is still addressed to system 1, so this read is answered. Its answer shows that the
    // list request ahead of it has been dealt with.
    rr.param_index = 0;
    c.send(MAVLINK_MSG_ID_PARAM_REQUEST_READ, rr);
    pv = nextParam(mark);
    QCOMPARE(int(pv.param_index), 0);
    // A parameter stream is paced over time, so one started by mistake might still be on its way;
    // the pause gives it time to show up in the count.
    QTest::qWait(50);
    QCOMPARE(c.countOf(MAVLINK_MSG_ID_PARAM_VALUE, mark), 1);
}

// Plays the station for a whole upload and then reads the mission back in both item forms. The
// mark moves past each message that has been used, so no wait can be satisfied by an old one.
void TestFakeVehicle::missionUploadAndDownload()
{
    FakeVehicle fv;
    Client c;
    QVERIFY2(c.connectTo(fv, Transport::Tcp), qPrintable(fv.errorString()));

    // Coordinates of both signs and a zero pair, so that a lost sign or swapped latitude and
    // longitude would be noticed.
    const QList<mavlink_mission_item_int_t> items = {makeItem(0, 0, 0, 5.0f), makeItem(1, 473977418, 85455939, 30.0f),
                                                     makeItem(2, -338688197, 1512092955, 45.5f)};
    // Upload: the vehicle asks for each item in turn and acknowledges the last one.
    mavlink_mission_count_t mc;
    std::memset(&mc, 0, sizeof mc);
    mc.count = 3;
    mc.target_system = 1;
    mc.target_component = 0;
    int mark = c.messages.size();
    c.send(MAVLINK_MSG_ID_MISSION_COUNT, mc);
    for (int seq = 0; seq < 3; ++seq) {
        // Items are sent only when asked for: the vehicle drives the upload, and each request must
        // name the next number and be addressed to the station.
        const int i = c.waitFor(MAVLINK_MSG_ID_MISSION_REQUEST_INT, mark);
        QVERIFY2(i >= 0, "no MISSION_REQUEST_INT");
        mavlink_mission_request_int_t rq;
        mavlink_msg_mission_request_int_decode(&c.messages.at(i), &rq);
        QCOMPARE(int(rq.seq), seq);
        QCOMPARE(int(rq.target_system), 255);
        QCOMPARE(int(rq.target_component), 190);
        QCOMPARE(int(rq.mission_type), 0);
        QVERIFY(fv.missionUploadRunning(0));
        mark = i + 1;
        // While item 1 is due, item 2 is sent. The vehicle must not store it but repeat its
        // request for 1; the loop then sends the right item and goes on to 2.
        if (seq == 1) {
            // An item out of order is asked for again.
            c.send(MAVLINK_MSG_ID_MISSION_ITEM_INT, items.at(2));
            const int j = c.waitFor(MAVLINK_MSG_ID_MISSION_REQUEST_INT, mark);
            QVERIFY(j >= 0);
            mavlink_msg_mission_request_int_decode(&c.messages.at(j), &rq);
            QCOMPARE(int(rq.seq), 1);
            mark = j + 1;
        }
        c.send(MAVLINK_MSG_ID_MISSION_ITEM_INT, items.at(seq));
    }
    int ackAt = c.waitFor(MAVLINK_MSG_ID_MISSION_ACK, mark);
    QVERIFY(ackAt >= 0);
    mavlink_mission_ack_t ack;
    mavlink_msg_mission_ack_decode(&c.messages.at(ackAt), &ack);
    QCOMPARE(int(ack.type), 0);
    QCOMPARE(int(ack.target_system), 255);
    QCOMPARE(int(ack.target_component), 190);
    // After the last item there must be an acknowledgement and no further request.
    QCOMPARE(c.countOf(MAVLINK_MSG_ID_MISSION_REQUEST_INT, mark), 0);
    QVERIFY(!fv.missionUploadRunning(0));
    QCOMPARE(fv.missionUploadsCompleted(0), 1);
    const auto stored = fv.mission(0);
    QCOMPARE(stored.size(), 3);
    for (int i = 0; i < 3; ++i)
        QVERIFY2(sameItem(stored.at(i), items.at(i)), qPrintable(QString::number(i)));

    // Download of the stored mission.
    mavlink_mission_request_list_t rl;
    std::memset(&rl, 0, sizeof rl);
    rl.target_system = 1;
    rl.target_component = 1;
    mark = c.messages.size();
    c.send(MAVLINK_MSG_ID_MISSION_REQUEST_LIST, rl);
    int i = c.waitFor(MAVLINK_MSG_ID_MISSION_COUNT, mark);
    QVERIFY(i >= 0);
    mavlink_mission_count_t cnt;
    mavlink_msg_mission_count_decode(&c.messages.at(i), &cnt);
    QCOMPARE(int(cnt.count), 3);
    QCOMPARE(int(cnt.target_system), 255);

    mavlink_mission_request_int_t rq;
    std::memset(&rq, 0, sizeof rq);
    rq.target_system = 1;
    rq.target_component = 1;
    // Item 2 is requested first, without 0 and 1: a download may ask for items in any order.
    rq.seq = 2;
    mark = c.messages.size();
    c.send(MAVLINK_MSG_ID_MISSION_REQUEST_INT, rq);
    i = c.waitFor(MAVLINK_MSG_ID_MISSION_ITEM_INT, mark);
    QVERIFY(i >= 0);
    mavlink_mission_item_int_t got;
    mavlink_msg_mission_item_int_decode(&c.messages.at(i), &got);
    QVERIFY(sameItem(got, items.at(2)));
    // The item was uploaded with target 1/1; on the way back the vehicle puts in the ids of the
    // station that asked.
    QCOMPARE(int(got.target_system), 255);
    QCOMPARE(int(got.target_component), 190);

    // The float form is answered in kind.
    rq.seq = 1;
    mark = c.messages.size();
    // The same record is sent under another message id. Both request messages have the same
    // fields, and the id alone decides whether the item comes back with integer or float
    // coordinates.
    c.send(MAVLINK_MSG_ID_MISSION_REQUEST, rq);
    i = c.waitFor(MAVLINK_MSG_ID_MISSION_ITEM, mark);
    QVERIFY(i >= 0);
    mavlink_mission_item_t fi;
    mavlink_msg_mission_item_decode(&c.messages.at(i), &fi);
    QCOMPARE(int(fi.seq), 1);
    // A 32-bit float near 47 has steps of about 4e-6, so the coordinate cannot be exact to 1e-7
    // degrees; 1e-5 allows for the rounding.
    QVERIFY(qAbs(double(fi.x) - 47.3977418) < 1e-5);
    QVERIFY(qAbs(double(fi.y) - 8.5455939) < 1e-5);
    QCOMPARE(fi.z, 30.0f);

    // A sequence beyond the list is refused.
    rq.seq = 3;
    mark = c.messages.size();
    c.send(MAVLINK_MSG_ID_MISSION_REQUEST_INT, rq);
    ackAt = c.waitFor(MAVLINK_MSG_ID_MISSION_ACK, mark);
    QVERIFY(ackAt >= 0);
    mavlink_msg_mission_ack_decode(&c.messages.at(ackAt), &ack);
    QCOMPARE(int(ack.type), 13);  // MAV_MISSION_INVALID_SEQUENCE
    QCOMPARE(c.countOf(MAVLINK_MSG_ID_MISSION_ITEM_INT, mark), 0);

    // Clearing empties it.
    mavlink_mission_clear_all_t ca;
    std::memset(&ca, 0, sizeof ca);
    ca.target_system = 1;
    ca.target_component = 1;
    mark = c.messages.size();
    c.send(MAVLINK_MSG_ID_MISSION_CLEAR_ALL, ca);
    // The acknowledgement is waited for first, because only then is it certain that the vehicle
    // has handled the request.
    QVERIFY(c.waitFor(MAVLINK_MSG_ID_MISSION_ACK, mark) >= 0);
    QVERIFY(fv.mission(0).isEmpty());
}

// Covers the less common upload paths one after another on the same vehicle, so each step starts
// from the mission the step before it left behind.
void TestFakeVehicle::missionUploadVariants()
{
    FakeVehicle fv;
    Client c;
    QVERIFY2(c.connectTo(fv, Transport::Tcp), qPrintable(fv.errorString()));
    // One stored item to begin with: the upload that follows has to replace it, not add to it.
    fv.setMission({makeItem(0, 1, 2, 3.0f)}, 0);

    // Mission and rally uploads interleaved: each type keeps its own state.
    mavlink_mission_count_t mc;
    std::memset(&mc, 0, sizeof mc);
    mc.target_system = 1;
    mc.count = 2;
    mc.mission_type = 0;
    int mark = c.messages.size();
    c.send(MAVLINK_MSG_ID_MISSION_COUNT, mc);
    mc.count = 1;
    mc.mission_type = 2;
    c.send(MAVLINK_MSG_ID_MISSION_COUNT, mc);
    // One request for each of the two uploads. Had the second count ended the first upload,
    // missionUploadRunning(0) would be false below.
    QTRY_COMPARE(c.countOf(MAVLINK_MSG_ID_MISSION_REQUEST_INT, mark), 2);
    QVERIFY(fv.missionUploadRunning(0));
    QVERIFY(fv.missionUploadRunning(2));
    // Both items have number 0 and differ in their mission type, which must send each to its own
    // list; x is 10 for rally and 11 for the mission.
    c.send(MAVLINK_MSG_ID_MISSION_ITEM_INT, makeItem(0, 10, 20, 1.0f, 2));
    c.send(MAVLINK_MSG_ID_MISSION_ITEM_INT, makeItem(0, 11, 21, 2.0f, 0));
    QTRY_VERIFY(!fv.missionUploadRunning(2));
    QCOMPARE(fv.mission(2).size(), 1);
    QCOMPARE(fv.mission(2).at(0).x, 10);
    // Type 0 announced two items and has received one, so it is still open while the rally upload
    // is done.
    QVERIFY(fv.missionUploadRunning(0));
    // The float form of an item is accepted too.
    mavlink_mission_item_t fi;
    std::memset(&fi, 0, sizeof fi);
    fi.seq = 1;
    fi.command = 16;
    // 47.5 and -8.25 can be held exactly in a float, so the conversion to 475000000 and -82500000
    // can be compared without a tolerance.
    fi.x = 47.5f;
    fi.y = -8.25f;
    fi.z = 12.0f;
    c.send(MAVLINK_MSG_ID_MISSION_ITEM, fi);
    QTRY_VERIFY(!fv.missionUploadRunning(0));
    QCOMPARE(fv.mission(0).size(), 2);
    QCOMPARE(fv.mission(0).at(1).x, 475000000);
    QCOMPARE(fv.mission(0).at(1).y, -82500000);

    // A refused upload is acknowledged with the configured result and keeps the old mission.
    fv.setMissionUploadResult(4);  // MAV_MISSION_NO_SPACE
    // From here on the vehicle asks with MISSION_REQUEST. The item is still sent in its integer
    // form, which must be accepted in answer to either request.
    fv.setUseMissionRequestInt(false);
    mc.count = 1;
    mc.mission_type = 0;
    mark = c.messages.size();
    c.send(MAVLINK_MSG_ID_MISSION_COUNT, mc);
    const int rq = c.waitFor(MAVLINK_MSG_ID_MISSION_REQUEST, mark);
    QVERIFY(rq >= 0);
    QCOMPARE(c.countOf(MAVLINK_MSG_ID_MISSION_REQUEST_INT, mark), 0);
    c.send(MAVLINK_MSG_ID_MISSION_ITEM_INT, makeItem(0, 99, 99, 9.0f));
    int ackAt = c.waitFor(MAVLINK_MSG_ID_MISSION_ACK, mark);
    QVERIFY(ackAt >= 0);
    mavlink_mission_ack_t ack;
    mavlink_msg_mission_ack_decode(&c.messages.at(ackAt), &ack);
    QCOMPARE(int(ack.type), 4);
    // The two items of the earlier upload are still there, so received items must not reach the
    // stored mission until the upload has been accepted.
    QCOMPARE(fv.mission(0).size(), 2);

    // An empty upload is acknowledged at once.
    fv.setMissionUploadResult(0);
    mc.count = 0;
    mark = c.messages.size();
    c.send(MAVLINK_MSG_ID_MISSION_COUNT, mc);
    ackAt = c.waitFor(MAVLINK_MSG_ID_MISSION_ACK, mark);
    QVERIFY(ackAt >= 0);
    mavlink_msg_mission_ack_decode(&c.messages.at(ackAt), &ack);
    QCOMPARE(int(ack.type), 0);
    // Counts MISSION_REQUEST and not the integer form, because the vehicle was switched to it
    // above. With nothing to ask for, the acknowledgement must come alone.
    QCOMPARE(c.countOf(MAVLINK_MSG_ID_MISSION_REQUEST, mark), 0);
    QVERIFY(fv.mission(0).isEmpty());

    // Replies off: a count is recorded but not answered.
    fv.setMissionAutoReply(false);
    mc.count = 1;
    mark = c.messages.size();
    const int frameMark = fv.frameCount();
    c.send(MAVLINK_MSG_ID_MISSION_COUNT, mc);
    // Proves that the count has arrived. Without this, an unchanged message list could simply mean
    // that the vehicle had not read it yet.
    QVERIFY(fv.waitForMessage(MAVLINK_MSG_ID_MISSION_COUNT, 5000, frameMark) >= 0);
    QTest::qWait(50);
    QCOMPARE(c.messages.size(), mark);
}

void TestFakeVehicle::commandAck_data()
{
    QTest::addColumn<bool>("intForm");
    QTest::addColumn<int>("command");
    QTest::addColumn<int>("configured");  // -2: left at the default
    QTest::addColumn<int>("expected");    // -1: no answer
    QTest::newRow("long-default-accepted") << false << 400 << -2 << 0;
    QTest::newRow("long-denied") << false << 246 << 2 << 2;
    QTest::newRow("long-in-progress") << false << 241 << 5 << 5;
    QTest::newRow("long-no-answer") << false << 512 << -1 << -1;
    QTest::newRow("int-default-accepted") << true << 192 << -2 << 0;
    QTest::newRow("int-failed") << true << 195 << 4 << 4;
}

// Sends one command in the form the row names, then a marker command. The acknowledgements must
// come in the order the commands were sent.
void TestFakeVehicle::commandAck()
{
    QFETCH(bool, intForm);
    QFETCH(int, command);
    QFETCH(int, configured);
    QFETCH(int, expected);
    FakeVehicle fv;
    Client c;
    QVERIFY2(c.connectTo(fv, Transport::Tcp), qPrintable(fv.errorString()));
    // -2 leaves the vehicle's table untouched, which tests its default. -1 is passed on and makes
    // it stay quiet for this command.
    if (configured != -2)
        fv.setCommandResult(uint16_t(command), configured);

    const int mark = c.messages.size();
    if (intForm) {
        mavlink_command_int_t ci;
        std::memset(&ci, 0, sizeof ci);
        ci.command = uint16_t(command);
        ci.target_system = 1;
        ci.target_component = 1;
        c.send(MAVLINK_MSG_ID_COMMAND_INT, ci);
    } else {
        c.send(MavFrames::commandLong(uint16_t(command), {1.0f}, 1, 1, stationOptions()));
    }
    // A marker command behind it, answered by default, shows the first one has been handled.
    c.send(MavFrames::commandLong(20, {}, 1, 1, stationOptions()));
    // A row without an answer waits for the marker's acknowledgement alone, the others for two.
    // The marker is sent last, so its reply also closes the time in which an unwanted answer could
    // have come.
    QTRY_VERIFY_WITH_TIMEOUT(c.countOf(MAVLINK_MSG_ID_COMMAND_ACK, mark) >= (expected < 0 ? 1 : 2), 5000);
    QList<mavlink_command_ack_t> acks;
    for (int i = mark; i < c.messages.size(); ++i) {
        if (c.messages.at(i).msgid != MAVLINK_MSG_ID_COMMAND_ACK)
            continue;
        mavlink_command_ack_t a;
        mavlink_msg_command_ack_decode(&c.messages.at(i), &a);
        acks.append(a);
    }
    if (expected < 0) {
        QCOMPARE(acks.size(), 1);
        QCOMPARE(int(acks.at(0).command), 20);
        return;
    }
    QCOMPARE(acks.size(), 2);
    QCOMPARE(int(acks.at(0).command), command);
    QCOMPARE(int(acks.at(0).result), expected);
    QCOMPARE(int(acks.at(0).target_system), 255);
    QCOMPARE(int(acks.at(0).target_component), 190);
    QCOMPARE(int(acks.at(1).command), 20);
}

// Follows the sending paths and what each does to the sequence: status texts, a prepared message,
// a re-framed one, a generic record and raw bytes. The client never sends here, so it needs no
// primeUdp().
void TestFakeVehicle::statusTextAndArbitraryFrames()
{
    FakeVehicle fv;
    Client c;
    QVERIFY2(c.connectTo(fv, Transport::Udp), qPrintable(fv.errorString()));

    fv.setNextSequence(40);
    fv.sendStatusText(4, QStringLiteral("PreArm: Gyros not calibrated"));
    // Exactly as long as the text field, which leaves no room for a terminating zero; the reader
    // has to stop at 50 characters by itself.
    const QString full50 = QString(50, QLatin1Char('x'));
    fv.sendStatusText(6, full50);
    QTRY_COMPARE(c.countOf(MAVLINK_MSG_ID_STATUSTEXT), 2);
    mavlink_statustext_t st;
    mavlink_msg_statustext_decode(&c.messages.at(0), &st);
    QCOMPARE(int(st.severity), 4);
    QCOMPARE(MavFrames::fixedText(st.text, 50), QStringLiteral("PreArm: Gyros not calibrated"));
    QCOMPARE(int(c.messages.at(0).seq), 40);
    mavlink_msg_statustext_decode(&c.messages.at(1), &st);
    QCOMPARE(MavFrames::fixedText(st.text, 50), full50);
    QCOMPARE(int(c.messages.at(1).seq), 41);

    // A prepared message leaves unchanged: its own ids and sequence.
    MavFrames::Options o;
    o.sysid = 3;
    o.compid = 7;
    o.seq = 200;
    o.version = 1;
    // `st` still holds the second status text, so the prepared message carries the 50 characters
    // that are compared again further down.
    const mavlink_message_t prepared =
        MavFrames::message(MAVLINK_MSG_ID_STATUSTEXT, st, o);
    int mark = c.messages.size();
    fv.sendPrepared(prepared);
    // Equal to the mark means that the message is the very next one, with nothing sent in between.
    QVERIFY(c.waitFor(MAVLINK_MSG_ID_STATUSTEXT, mark) == mark);
    QCOMPARE(int(c.messages.at(mark).sysid), 3);
    QCOMPARE(int(c.messages.at(mark).seq), 200);
    QCOMPARE(MavFrames::version(c.messages.at(mark)), 1);

    // sendMessage re-frames it as the vehicle's own.
    mark = c.messages.size();
    fv.sendMessage(prepared);
    QVERIFY(c.waitFor(MAVLINK_MSG_ID_STATUSTEXT, mark) == mark);
    QCOMPARE(int(c.messages.at(mark).sysid), 1);
    QCOMPARE(int(c.messages.at(mark).compid), 1);
    // 42 follows directly on 41: the prepared message with its own number 200 did not use up one
    // of the vehicle's.
    QCOMPARE(int(c.messages.at(mark).seq), 42);
    QCOMPARE(MavFrames::version(c.messages.at(mark)), 2);
    mavlink_msg_statustext_decode(&c.messages.at(mark), &st);
    QCOMPARE(MavFrames::fixedText(st.text, 50), full50);

    // Any record through the generic sender; raw bytes arrive as they are, one datagram.
    mavlink_vfr_hud_t hud;
    std::memset(&hud, 0, sizeof hud);
    hud.airspeed = 12.5f;
    hud.heading = 271;
    mark = c.messages.size();
    fv.send(MAVLINK_MSG_ID_VFR_HUD, hud);
    QVERIFY(c.waitFor(MAVLINK_MSG_ID_VFR_HUD, mark) >= 0);
    mavlink_vfr_hud_t hudGot;
    mavlink_msg_vfr_hud_decode(&c.messages.last(), &hudGot);
    QCOMPARE(hudGot.airspeed, 12.5f);
    QCOMPARE(int(hudGot.heading), 271);

    const QByteArray raw = QByteArray("\x00\xff junk ", 8) + MavFrames::heartbeat(2, 3, 0, 0);
    const int before = c.datagrams();
    c.rawBytes.clear();
    fv.sendRaw(raw);
    // One datagram more, so the junk and the heartbeat were not sent apart.
    QTRY_COMPARE(c.datagrams(), before + 1);
    QCOMPARE(c.rawBytes, raw);
    // Two status texts, the prepared message, the re-framed one and the VFR_HUD make five;
    // sendRaw() is not counted, although its bytes contain a frame.
    QCOMPARE(fv.sentFrameCount(), 5);

    // A periodic action runs until stopped.
    int ticks = 0;
    const int id = fv.startPeriodic(10, [&ticks]() { ++ticks; });
    QTRY_VERIFY(ticks >= 3);
    fv.stopPeriodic(id);
    const int stoppedAt = ticks;
    QTest::qWait(50);
    // Five intervals of 10 ms have passed since the stop, so a timer still running would have
    // raised the count.
    QCOMPARE(ticks, stoppedAt);
}

void TestFakeVehicle::silence_data()
{
    addTransportColumn();
    QTest::newRow("tcp") << int(Transport::Tcp);
    QTest::newRow("udp") << int(Transport::Udp);
    QTest::newRow("serial") << int(Transport::Serial);
}

// A silent vehicle keeps its link, its recording and its heartbeat timer and only withholds
// output. The test gives it three reasons to send: the timer, a parameter request and a status
// text.
void TestFakeVehicle::silence()
{
    QFETCH(int, transport);
    FakeVehicle fv;
    fv.setParameters({{QStringLiteral("A"), 1.0f, 9}});
    Client c;
    QVERIFY2(c.connectTo(fv, Transport(transport)), qPrintable(fv.errorString()));
    fv.startHeartbeat(20);
    QTRY_VERIFY(c.countOf(MAVLINK_MSG_ID_HEARTBEAT) >= 2);

    fv.setSilent(true);
    QTest::qWait(60);  // let anything already on its way arrive
    const int mark = c.messages.size();
    // Bytes are compared and not only messages, so that even a broken or partial frame would be
    // noticed.
    const int rawMark = c.rawBytes.size();
    // Read after the pause, so it belongs to the last frame that left before the silence.
    const uint8_t lastSeq = c.messages.last().seq;
    mavlink_param_request_read_t rr;
    std::memset(&rr, 0, sizeof rr);
    rr.target_system = 1;
    rr.param_index = 0;
    c.send(MAVLINK_MSG_ID_PARAM_REQUEST_READ, rr);
    fv.sendStatusText(6, QStringLiteral("dropped"));
    QVERIFY(fv.waitForMessage(MAVLINK_MSG_ID_PARAM_REQUEST_READ) >= 0);  // input is still recorded
    QTest::qWait(150);  // several heartbeat intervals
    QCOMPARE(c.rawBytes.size(), rawMark);
    QVERIFY(fv.heartbeatRunning());

    fv.setSilent(false);
    QTRY_VERIFY(c.countOf(MAVLINK_MSG_ID_HEARTBEAT, mark) >= 1);
    // Nothing was framed while silent: the sequence goes on where it stopped.
    QCOMPARE(int(c.messages.at(mark).seq), (lastSeq + 1) % 256);
    // The status text was dropped and not queued, so it must not follow once output is back.
    QCOMPARE(c.countOf(MAVLINK_MSG_ID_STATUSTEXT, mark), 0);
}

void TestFakeVehicle::disconnect_data()
{
    addTransportColumn();
    QTest::newRow("tcp") << int(Transport::Tcp);
    QTest::newRow("udp") << int(Transport::Udp);
    QTest::newRow("serial") << int(Transport::Serial);
}

// Ends the link from the vehicle's side. What the client can notice depends on the transport: a
// closed TCP connection, a serial error, or with UDP merely that nothing more arrives. The
// heartbeat is running throughout, so there would be traffic if the link were still up.
void TestFakeVehicle::disconnect()
{
    QFETCH(int, transport);
    FakeVehicle fv;
    Client c;
    QVERIFY2(c.connectTo(fv, Transport(transport)), qPrintable(fv.errorString()));
    fv.startHeartbeat(20);
    QTRY_VERIFY(c.countOf(MAVLINK_MSG_ID_HEARTBEAT) >= 1);

    switch (Transport(transport)) {
    case Transport::Tcp: {
        QSignalSpy gone(c.tcp(), &QTcpSocket::disconnected);
        fv.disconnectLink();
        // wait() sees only signals emitted after it has started; the count covers a disconnect
        // that was already delivered inside disconnectLink().
        QVERIFY(gone.wait(5000) || gone.count() == 1);
        QVERIFY(!fv.hasTcpClient());
        // The server still listens: the station may connect again.
        QCOMPARE(fv.transport(), Transport::Tcp);
        QTcpSocket again;
        again.connectToHost(QHostAddress::LocalHost, fv.tcpPort());
        QVERIFY(again.waitForConnected(5000));
        QVERIFY(fv.waitForTcpClient());
        // Counts connections over the vehicle's life, the closed one included.
        QCOMPARE(fv.tcpConnectionCount(), 2);
        // The vehicle runs on this thread: wait with the event loop turning, not in waitForReadyRead.
        QTRY_VERIFY(again.bytesAvailable() > 0 && !MavFrames::parse(again.peek(again.bytesAvailable())).isEmpty());
        // Unlike disconnectLink(), stop() also gives up the listening port.
        fv.stop();
        QCOMPARE(fv.tcpPort(), quint16(0));
        break;
    }
    case Transport::Udp: {
        fv.disconnectLink();
        QCOMPARE(fv.udpPort(), quint16(0));
        QCOMPARE(fv.transport(), Transport::None);
        // Lets datagrams already under way arrive before the count is taken. The 100 ms after it
        // span five heartbeat intervals.
        QTest::qWait(60);
        const int n = c.datagrams();
        QTest::qWait(100);
        QCOMPARE(c.datagrams(), n);
        break;
    }
    case Transport::Serial: {
        fv.disconnectLink();
        QVERIFY(fv.ptyPath().isEmpty());
        QCOMPARE(fv.transport(), Transport::None);
        // Either of the two errors may report the hang-up. The client's handler stores it and
        // closes the port, which is what the check below sees.
        QTRY_VERIFY_WITH_TIMEOUT(c.serialError == QSerialPort::ResourceError || c.serialError == QSerialPort::ReadError,
                                 5000);
        QVERIFY(!c.serial()->isOpen());
        break;
    }
    case Transport::None:
        break;
    }
}

// Shows which frames reach handlers and which get the built-in answer. All commands are recorded
// and passed to the handlers; the target decides whether the vehicle replies, and a handler
// returning true takes that reply over.
void TestFakeVehicle::handlersAndTargets()
{
    FakeVehicle fv;
    Client c;
    QVERIFY2(c.connectTo(fv, Transport::Tcp), qPrintable(fv.errorString()));

    // A handler that answers itself replaces the built-in reply; others only watch.
    QList<uint16_t> seen;
    // Returns false, so the command goes on to the next handler and to the built-in reply.
    const int watcher = fv.addHandler(MAVLINK_MSG_ID_COMMAND_LONG, [&seen](const FakeVehicle::Frame& f) {
        seen.append(f.decode<mavlink_command_long_t>().command);
        return false;
    });
    const int owner = fv.addHandler(MAVLINK_MSG_ID_COMMAND_LONG, [&fv](const FakeVehicle::Frame& f) {
        const auto cl = f.decode<mavlink_command_long_t>();
        if (cl.command != 520)
            return false;
        // Result 3 differs from the default 0, so the acknowledgement shows who wrote it.
        fv.sendCommandAck(520, 3, f.sysid, f.compid);
        return true;
    });
    QSignalSpy received(&fv, &FakeVehicle::frameReceived);

    MavFrames::Options o;
    o.sysid = 255;
    o.compid = 190;
    int mark = c.messages.size();
    c.send(MavFrames::commandLong(520, {}, 1, 1, o));
    c.send(MavFrames::commandLong(400, {}, 1, 1, o));
    c.send(MavFrames::commandLong(400, {}, 9, 1, o));  // for another system: recorded, not answered
    c.send(MavFrames::commandLong(21, {}, 0, 0, o));   // broadcast: answered
    // Four commands but three acknowledgements: the one for system 9 gets none. The broadcast goes
    // last, so its answer means that all four have been handled.
    QTRY_COMPARE(c.countOf(MAVLINK_MSG_ID_COMMAND_ACK, mark), 3);
    QCOMPARE(received.count(), 4);
    // 400 appears twice: the watcher also sees the command addressed to another system.
    QCOMPARE(seen, (QList<uint16_t>{520, 400, 400, 21}));
    QList<int> results;
    QList<int> commands;
    for (int i = mark; i < c.messages.size(); ++i) {
        if (c.messages.at(i).msgid != MAVLINK_MSG_ID_COMMAND_ACK)
            continue;
        mavlink_command_ack_t a;
        mavlink_msg_command_ack_decode(&c.messages.at(i), &a);
        commands.append(a.command);
        results.append(a.result);
    }
    QCOMPARE(commands, (QList<int>{520, 400, 21}));
    QCOMPARE(results, (QList<int>{3, 0, 0}));

    fv.removeHandler(owner);
    fv.removeHandler(watcher);
    mark = c.messages.size();
    c.send(MavFrames::commandLong(520, {}, 1, 1, o));
    const int i = c.waitFor(MAVLINK_MSG_ID_COMMAND_ACK, mark);
    QVERIFY(i >= 0);
    mavlink_command_ack_t a;
    mavlink_msg_command_ack_decode(&c.messages.at(i), &a);
    QCOMPARE(int(a.result), 0);
    // Still four: the removed watcher did not see the fifth command, and the result 0 above shows
    // that the built-in reply is back.
    QCOMPARE(seen.size(), 4);
}

void TestFakeVehicle::oneSequenceForAllOutput()
{
    // Heartbeats, parameter values and command acks all come from the vehicle's own status.
    FakeVehicle fv;
    Client c;
    QVERIFY2(c.connectTo(fv, Transport::Tcp), qPrintable(fv.errorString()));
    fv.setParameters({{QStringLiteral("A"), 1.0f, 9}, {QStringLiteral("B"), 2.0f, 9}});
    // 250 to 255 are six numbers. At least eight heartbeats, two parameter values and one
    // acknowledgement are waited for, so the series is sure to pass 255 and begin again at 0.
    fv.setNextSequence(250);
    fv.startHeartbeat(10);
    mavlink_param_request_list_t rl;
    std::memset(&rl, 0, sizeof rl);
    rl.target_system = 1;
    c.send(MAVLINK_MSG_ID_PARAM_REQUEST_LIST, rl);
    c.send(MavFrames::commandLong(400, {1}, 1, 1));
    QTRY_COMPARE(c.countOf(MAVLINK_MSG_ID_PARAM_VALUE), 2);
    QTRY_VERIFY(c.countOf(MAVLINK_MSG_ID_HEARTBEAT) >= 8);
    QVERIFY(c.waitFor(MAVLINK_MSG_ID_COMMAND_ACK) >= 0);
    fv.stopHeartbeat();
    // The parameter list request and the command are all that the vehicle received.
    QCOMPARE(fv.frameCount(), 2);
    QCOMPARE(int(c.messages.first().seq), 250);
    int expectedSeq = 250;
    // The order of the kinds of message is left open, because it depends on the timers. Only the
    // numbers must run on without a gap or a repeat.
    for (const mavlink_message_t& m : qAsConst(c.messages)) {
        QCOMPARE(int(m.seq), expectedSeq);
        expectedSeq = (expectedSeq + 1) % 256;
    }
}

// Each row holds a built frame and what its header must say. The expected length is the
// interesting part: MAVLink 2 drops trailing zero bytes of the payload, MAVLink 1 does not.
void TestFakeVehicle::frameBuilder_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("version");
    QTest::addColumn<int>("len");
    QTest::addColumn<int>("msgid");
    QTest::addColumn<int>("sysid");
    QTest::addColumn<int>("seq");
    QTest::addColumn<bool>("isSigned");

    MavFrames::Options o;
    o.sysid = 42;
    o.compid = 17;
    o.seq = 250;
    QTest::newRow("v2-heartbeat") << MavFrames::heartbeat(2, 3, 81, 7, 3, o) << 2 << 9 << 0 << 42 << 250 << false;

    mavlink_gps_raw_int_t gps;
    std::memset(&gps, 0, sizeof gps);
    // `lat` follows an 8-byte time stamp, so the value 1 sets the byte at offset 8. Everything
    // behind it is zero and dropped, which leaves 9 bytes.
    gps.lat = 1;
    QTest::newRow("v2-trailing-zeros-dropped") << MavFrames::frame(MAVLINK_MSG_ID_GPS_RAW_INT, gps, o) << 2 << 9 << 24
                                               << 42 << 250 << false;
    std::memset(&gps, 0, sizeof gps);
    // An empty payload is not allowed by the truncation rule, so one zero byte stays.
    QTest::newRow("v2-all-zero-keeps-one") << MavFrames::frame(MAVLINK_MSG_ID_GPS_RAW_INT, gps, o) << 2 << 1 << 24
                                           << 42 << 250 << false;

    MavFrames::Options v1 = o;
    v1.version = 1;
    gps.lat = 5;
    gps.satellites_visible = 0;
    // 30 bytes is the message without its extension fields, which MAVLink 1 cannot carry. The
    // zeros at the end are kept.
    QTest::newRow("v1-base-fields-only") << MavFrames::frame(MAVLINK_MSG_ID_GPS_RAW_INT, gps, v1) << 1 << 30 << 24
                                         << 42 << 250 << false;
    MavFrames::Options cut = v1;
    // Ends inside the time stamp, ahead of `lat`, so that field must be read back as 0 although 5
    // was set.
    cut.payloadLength = 4;
    QTest::newRow("v1-short-payload") << MavFrames::frame(MAVLINK_MSG_ID_GPS_RAW_INT, gps, cut) << 1 << 4 << 24 << 42
                                      << 250 << false;
    MavFrames::Options sig = o;
    sig.sign = true;
    // One byte of severity and six letters make 7; the unused rest of the text field is zero and
    // is dropped.
    QTest::newRow("v2-signed") << MavFrames::statusText(3, QStringLiteral("signed"), sig) << 2 << 7 << 253 << 42 << 250
                               << true;
    MavFrames::Options big = o;
    big.payloadLength = 60;  // longer than the definition
    QTest::newRow("v2-longer-than-definition") << MavFrames::heartbeat(2, 3, 81, 7, 3, big) << 2 << 60 << 0 << 42
                                               << 250 << false;
    MavFrames::Options own = o;
    // 254 bytes, none of them zero, so nothing is trimmed and the payload nearly fills the
    // one-byte length field, whose limit is 255.
    QByteArray key(254, '\x5a');
    QTest::newRow("v2-own-227") << MavFrames::toBytes(MavFrames::message(227, key.constData(), key.size(), own)) << 2
                                << 254 << 227 << 42 << 250 << false;
}

void TestFakeVehicle::frameBuilder()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, version);
    QFETCH(int, len);
    QFETCH(int, msgid);
    QFETCH(int, sysid);
    QFETCH(int, seq);
    QFETCH(bool, isSigned);

    const int header = version == 1 ? 6 : 10;
    // Header, payload, two checksum bytes and, if signed, 13 bytes of signature. The signed row
    // gives 10 + 7 + 2 + 13 = 32.
    QCOMPARE(bytes.size(), header + len + 2 + (isSigned ? 13 : 0));
    QCOMPARE(uint8_t(bytes.at(0)), uint8_t(version == 1 ? 0xFE : 0xFD));

    // The library's own parser accepts it as built.
    mavlink_status_t* st = mavlink_get_channel_status(MAVLINK_COMM_3);
    std::memset(st, 0, sizeof *st);
    std::memset(mavlink_get_channel_buffer(MAVLINK_COMM_3), 0, sizeof(mavlink_message_t));
    mavlink_message_t m;
    mavlink_status_t out;
    int complete = 0;
    int at = -1;
    for (int i = 0; i < bytes.size(); ++i) {
        if (mavlink_parse_char(MAVLINK_COMM_3, uint8_t(bytes.at(i)), &m, &out)) {
            ++complete;
            at = i;
        }
    }
    // One frame, completed by the very last byte: an earlier end would mean surplus bytes, for
    // instance a signature the parser did not expect.
    QCOMPARE(complete, 1);
    QCOMPARE(at, bytes.size() - 1);
    QCOMPARE(int(m.len), len);
    QCOMPARE(int(m.msgid), msgid);
    QCOMPARE(int(m.sysid), sysid);
    QCOMPARE(int(m.compid), 17);
    QCOMPARE(int(m.seq), seq);
    QCOMPARE(MavFrames::version(m), version);
    QCOMPARE(MavFrames::isSigned(m), isSigned);
    // And the kit's parser and serializer agree with it byte for byte.
    const QList<mavlink_message_t> mine = MavFrames::parse(bytes);
    QCOMPARE(mine.size(), 1);
    // Parsing and writing back must give the same bytes, so truncation, checksum and signature
    // survive the round trip.
    QCOMPARE(MavFrames::toBytes(mine.first()), bytes);
    QCOMPARE(MavFrames::toBytes(m), bytes);

    if (msgid == MAVLINK_MSG_ID_GPS_RAW_INT && version == 1) {
        const auto g = MavFrames::decode<mavlink_gps_raw_int_t>(m);
        // The field takes offsets 8 to 11, so 12 payload bytes are needed for it: the 30-byte row
        // gives 5, the 4-byte row 0.
        QCOMPARE(g.lat, len >= 12 ? 5 : 0);  // lat lies at offset 8
    }

    // A flipped payload or checksum bit is refused by both.
    QByteArray broken = bytes;
    // The header length differs by version, so index `header` is the first payload byte in either
    // framing.
    broken[header] = char(broken.at(header) ^ 0x01);
    QCOMPARE(MavFrames::parse(broken).size(), 0);
}

void TestFakeVehicle::parserMatchesLibrary()
{
    // First a bad frame that ends in 0xFD: both parsers restart there and take the header-less
    // bytes behind it as a new frame. Then a mixed stream of both framings, signed frames, garbage,
    // bogus start bytes and bad checksums.
    MavFrames::Options o;
    QByteArray endsInStx;
    // Tries modes from 100 upward until a frame's last checksum byte is not 0xFD, then overwrites
    // that byte with 0xFD. This guarantees a wrong checksum; a frame that already ended in 0xFD
    // would be valid.
    for (uint32_t mode = 100; endsInStx.isEmpty(); ++mode) {
        const QByteArray hb = MavFrames::heartbeat(2, 3, 0, mode);
        if (uint8_t(hb.at(hb.size() - 1)) != 0xFD) {
            endsInStx = hb;
            endsInStx[endsInStx.size() - 1] = char(0xFD);
        }
    }
    const QByteArray follower = MavFrames::heartbeat(2, 3, 0, 456, 4, o);
    // The follower loses its own start byte, since the 0xFD that ends the bad frame takes its
    // place. The parser must therefore deliver mode 456 first and then 789 from the complete
    // frame.
    QByteArray stream = endsInStx + follower.mid(1) + MavFrames::heartbeat(2, 3, 0, 789);
    for (int i = 0; i < 20; ++i) {
        o.seq = uint8_t(i);
        // The framing changes within the stream: 0, 3, 6 and so on are MAVLink 1, the others
        // MAVLink 2.
        o.version = i % 3 == 0 ? 1 : 2;
        o.sign = i % 7 == 3;
        stream += MavFrames::paramValue(QStringLiteral("P%1").arg(i), float(i), 9, 20, uint16_t(i), o);
        if (i % 4 == 1)
            stream += QByteArray("\x11\x22\xfe\x03", 4);  // a bogus MAVLink 1 start swallows bytes
        if (i % 5 == 2) {
            QByteArray bad = MavFrames::heartbeat(1, 3, 0, uint32_t(i));
            // The first of the two checksum bytes; header and payload stay as they were, so only
            // the checksum can give the frame away.
            bad[bad.size() - 2] = char(bad.at(bad.size() - 2) ^ 0x10);
            stream += bad;
        }
    }

    mavlink_status_t* st = mavlink_get_channel_status(MAVLINK_COMM_3);
    std::memset(st, 0, sizeof *st);
    std::memset(mavlink_get_channel_buffer(MAVLINK_COMM_3), 0, sizeof(mavlink_message_t));
    QList<QByteArray> library;
    mavlink_message_t m;
    mavlink_status_t out;
    for (char ch : qAsConst(stream)) {
        // `m` is reused for each frame, so the accepted one is turned into bytes at once.
        if (mavlink_parse_char(MAVLINK_COMM_3, uint8_t(ch), &m, &out))
            library.append(MavFrames::toBytes(m));
    }
    const QList<mavlink_message_t> all = MavFrames::parse(stream);
    QList<QByteArray> kit;
    for (const mavlink_message_t& k : all)
        kit.append(MavFrames::toBytes(k));
    // Two empty lists would also be equal, so a minimum is required before the comparison. It
    // makes the at(0) and at(1) below valid as well.
    QVERIFY(library.size() >= 10);
    // Compares content and order, so both parsers must accept the same frames and also lose the
    // same ones to the bogus start bytes.
    QCOMPARE(kit, library);
    mavlink_heartbeat_t hb;
    mavlink_msg_heartbeat_decode(&all.at(0), &hb);
    QCOMPARE(hb.custom_mode, 456u);
    mavlink_msg_heartbeat_decode(&all.at(1), &hb);
    QCOMPARE(hb.custom_mode, 789u);
}

QTEST_GUILESS_MAIN(TestFakeVehicle)
#include "tst_fakevehicle.moc"
