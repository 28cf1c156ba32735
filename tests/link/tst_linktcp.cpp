// The link over a TCP client against the fake vehicle: frames at open, supervision, failure paths.

#include "app/settingshandler.h"
#include "fakevehicle.h"
#include "stationframes.h"
#include "link/myserialport.h"

#include <QFile>
#include <QScopeGuard>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTcpServer>
#include <QThread>
#include <QtTest>

namespace {

using Frame = FakeVehicle::Frame;

bool isStation(const Frame &f)
{
    return isStationFrame(f);
}

// Port 0 lets the system choose a free port. The probe stops listening when it goes out of scope,
// so a connection to the returned number finds no listener and is refused.
quint16 unusedTcpPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// One expected REQUEST_DATA_STREAM; the order of an array of these is the order in which the
// frames must arrive.
struct StreamRequest
{
    int stream;
    int rate;
};

} // namespace

// One link instance and one listening fake vehicle serve all the tests. Each test opens a new
// connection, usually through openToFake, and changes host, port, interface or time-out as it
// needs; cleanup returns these to the values from initTestCase. Connection counts keep growing
// from test to test, so they are compared with a baseline and not with fixed numbers.
class TestLinkTcp : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void framesAtOpen();
    void streamRateKeepsLowEightBits();
    void hostNameIsAccepted();
    void noDataClosesSocketAfterThreeSeconds();
    void heardVehicleThroughGaps_data();
    void heardVehicleThroughGaps();
    void reopenWhileOpenReconnects();
    void communicationLossAndReturn();
    void commLostTimeoutNeverZero();
    void telemTimeoutIsStored();
    void connectErrorFailsTheOpen();
    void interfaceOutOfRangeFailsTheOpen();
    void closeWhenNotOpen();
    void writeFromAnotherThreadIsPosted();

private:
    void openToFake();

    MySerialPort *m_link = nullptr;
    FakeVehicle m_vehicle;
};

void TestLinkTcp::initTestCase()
{
    m_link = MySerialPort::getInstance();
    // The fake has to listen before its port is read below. A failure here makes Qt Test skip all
    // the test functions.
    QVERIFY2(m_vehicle.listenTcp(), qPrintable(m_vehicle.errorString()));
    m_link->setInterFace(INTERFACE_TCP);
    m_link->setHostAddr(QStringLiteral("127.0.0.1"));
    m_link->setHostPort(m_vehicle.tcpPort());
}

void TestLinkTcp::cleanup()
{
    m_link->closeSerialPort(0);
    m_vehicle.stopHeartbeat();
    m_vehicle.setSilent(false);
    m_vehicle.disconnectLink();
    m_link->setHostAddr(QStringLiteral("127.0.0.1"));
    m_link->setHostPort(m_vehicle.tcpPort());
    m_link->setInterFace(INTERFACE_TCP);
    m_link->setTelemTimeOut(10);
    // Removed only after setTelemTimeOut, which writes into this file when it exists.
    // telemTimeoutIsStored starts by checking that the file is absent.
    QFile::remove(SettingsHandler::generalSettingsFileName());
    m_vehicle.clearFrames();
}

// The link counts as open as soon as openSerialPort returns; the wait for the client then shows
// that the connection was really made. Frames are cleared first, so the list afterwards holds only
// what this open sent.
void TestLinkTcp::openToFake()
{
    m_vehicle.clearFrames();
    m_link->openSerialPort();
    QVERIFY(m_link->isSerialPortOpen());
    QVERIFY(m_vehicle.waitForTcpClient());
}

void TestLinkTcp::framesAtOpen()
{
    // Nothing the vehicle sends may switch the framing before the series is checked.
    m_vehicle.setSilent(true);
    // The spies are created before the open because the counts are compared right after it.
    QSignalSpy connected(m_link, &MySerialPort::showMessageBoxToConnectSerialPort);
    QSignalSpy connectedText(m_link, &MySerialPort::serialPortConnected);
    openToFake();
    QCOMPARE(connected.count(), 1);
    QCOMPARE(connectedText.count(), 1);
    QCOMPARE(connectedText.at(0).at(0).toString(), QString());
    QCOMPARE(m_link->getStatusSerialPort(), QStringLiteral(" Connected "));

    QVERIFY(m_vehicle.waitForMessage(MAVLINK_MSG_ID_PARAM_REQUEST_LIST) >= 0);

    QList<Frame> own;
    // The parameter request and the folder listing are left out because they do not belong to the
    // link's own sequence; with them in, the check for consecutive numbers would break.
    for (const Frame &f : m_vehicle.frames()) {
        if (f.msgid == MAVLINK_MSG_ID_PARAM_REQUEST_LIST || f.msgid == MAVLINK_MSG_ID_FILE_TRANSFER_PROTOCOL)
            continue;
        own.append(f);
    }
    // Twelve is one heartbeat, two message requests and nine stream requests. Periodic frames may
    // follow, hence no exact count.
    QVERIFY(own.size() >= 12);

    // The link's own messages leave as MAVLink 1 before any vehicle frame, in one sequence.
    for (int i = 0; i < 12; ++i) {
        QVERIFY(isStation(own.at(i)));
        QCOMPARE(own.at(i).version, 1);
        // The sequence number is one byte and wraps: with a first number of 250, the frame at i =
        // 10 must carry 260 - 256 = 4.
        QCOMPARE(int(own.at(i).seq), int(uint8_t(own.at(0).seq + i)));
    }

    QCOMPARE(own.at(0).msgid, uint32_t(MAVLINK_MSG_ID_HEARTBEAT));
    const auto hb = own.at(0).decode<mavlink_heartbeat_t>();
    QCOMPARE(int(hb.type), int(MAV_TYPE_GCS));
    QCOMPARE(int(hb.autopilot), int(MAV_AUTOPILOT_INVALID));
    QCOMPARE(int(hb.base_mode), 192);
    QCOMPARE(int(hb.system_status), int(MAV_STATE_ACTIVE));
    QCOMPARE(int(hb.mavlink_version), 3);
    QCOMPARE(int(hb.custom_mode), 0);

    // Row i holds param1 and param2 of frame 1 + i, as the heartbeat takes index 0.
    const float requested[2][2] = {{148, 0}, {511, 1000000}};
    for (int i = 0; i < 2; ++i) {
        QCOMPARE(own.at(1 + i).msgid, uint32_t(MAVLINK_MSG_ID_COMMAND_LONG));
        const auto cmd = own.at(1 + i).decode<mavlink_command_long_t>();
        QCOMPARE(int(cmd.command), int(MAV_CMD_REQUEST_MESSAGE));
        QCOMPARE(cmd.param1, requested[i][0]);
        QCOMPARE(cmd.param2, requested[i][1]);
        QCOMPARE(cmd.param3, 0.0f);
        QCOMPARE(int(cmd.target_system), 1);
        QCOMPARE(int(cmd.target_component), 1);
        QCOMPARE(int(cmd.confirmation), 0);
    }

    // These are frames 3 to 11. Entries 1 to 4 carry the rates that setDataStreamRate can change,
    // here 2, 2, 3 and 4; streamRateKeepsLowEightBits relies on the same order.
    const StreamRequest streams[] = {{0, 3}, {1, 2}, {3, 2}, {6, 3}, {4, 4}, {2, 1}, {10, 10}, {11, 10}, {12, 3}};
    for (int i = 0; i < 9; ++i) {
        const Frame &f = own.at(3 + i);
        QCOMPARE(f.msgid, uint32_t(MAVLINK_MSG_ID_REQUEST_DATA_STREAM));
        const auto req = f.decode<mavlink_request_data_stream_t>();
        QCOMPARE(int(req.req_stream_id), streams[i].stream);
        QCOMPARE(int(req.req_message_rate), streams[i].rate);
        QCOMPARE(int(req.target_system), 1);
        QCOMPARE(int(req.target_component), 0);
        QCOMPARE(int(req.start_stop), 1);
    }

    // Then the listing of the vehicle folder "APM" and the parameter download, in that order.
    const QList<Frame> all = m_vehicle.frames();
    // The last stream request is kept but only the first listing and the first parameter request.
    // With -1 for not found, a missing frame also fails the order check: 11 < -1 is false.
    int lastStream = -1, listing = -1, paramList = -1;
    for (int i = 0; i < all.size(); ++i) {
        if (all.at(i).msgid == MAVLINK_MSG_ID_REQUEST_DATA_STREAM)
            lastStream = i;
        else if (all.at(i).msgid == MAVLINK_MSG_ID_FILE_TRANSFER_PROTOCOL && listing < 0)
            listing = i;
        else if (all.at(i).msgid == MAVLINK_MSG_ID_PARAM_REQUEST_LIST && paramList < 0)
            paramList = i;
    }
    QVERIFY(lastStream < listing && listing < paramList);
    const auto ftp = all.at(listing).decode<mavlink_file_transfer_protocol_t>();
    QCOMPARE(int(ftp.payload[3]), 3); // list directory
    // Byte 4 of the payload holds the length of the data and the data begins at byte 12, so just
    // the three characters of the path are compared and not the rest of the fixed-size payload.
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(ftp.payload) + 12, int(ftp.payload[4])),
             QByteArray("APM"));

    // Another class's request in the same open goes as MAVLink 2 on its own sequence.
    const QList<Frame> listRequests = m_vehicle.framesOf(MAVLINK_MSG_ID_PARAM_REQUEST_LIST);
    QCOMPARE(listRequests.size(), 1);
    QCOMPARE(listRequests.at(0).version, 2);
    QVERIFY(isStation(listRequests.at(0)));
}

void TestLinkTcp::streamRateKeepsLowEightBits()
{
    m_vehicle.setSilent(true);
    m_link->setDataStreamRate(300, 5, 6, 7, 8, 9);
    openToFake();
    QVERIFY(m_vehicle.waitForFrames(
        [](const Frame &f) { return f.msgid == MAVLINK_MSG_ID_REQUEST_DATA_STREAM; }, 9));
    const QList<Frame> reqs = m_vehicle.framesOf(MAVLINK_MSG_ID_REQUEST_DATA_STREAM);
    // The first four arguments show up at indexes 1 to 4, and 300 = 256 + 44 arrives as 44. The
    // other entries stay as in framesAtOpen, and the last two arguments, 8 and 9, appear in none
    // of these requests.
    const int expected[9] = {3, 300 & 0xFF, 5, 6, 7, 1, 10, 10, 3};
    for (int i = 0; i < 9; ++i)
        QCOMPARE(int(reqs.at(i).decode<mavlink_request_data_stream_t>().req_message_rate), expected[i]);
    // cleanup does not touch the stream rates, so the ones framesAtOpen expects are put back here.
    m_link->setDataStreamRate(2, 2, 3, 4, 2, 2);
}

void TestLinkTcp::hostNameIsAccepted()
{
    m_link->setHostAddr(QStringLiteral("localhost"));
    QSignalSpy failed(m_link, &MySerialPort::showMessageBoxUnableToConnectSeralPort);
    m_link->openSerialPort();
    QVERIFY(m_vehicle.waitForTcpClient());
    // A frame from the station shows that the connection made by name is also used for sending,
    // not just accepted.
    QVERIFY(m_vehicle.waitForMessage(MAVLINK_MSG_ID_HEARTBEAT) >= 0);
    QCOMPARE(failed.count(), 0);
}

void TestLinkTcp::noDataClosesSocketAfterThreeSeconds()
{
    m_vehicle.setSilent(true);
    QSignalSpy dropped(&m_vehicle, &FakeVehicle::tcpClientDisconnected);
    // The clock starts before the open, so the measured time can only be longer than the link's
    // own. The lower bound of 2800 ms leaves 200 ms for timer inaccuracy.
    QElapsedTimer clock;
    clock.start();
    openToFake();
    QSignalSpy linkError(m_link, &MySerialPort::commLinkError);
    QVERIFY(dropped.wait(8000));
    QVERIFY2(clock.elapsed() >= 2800, qPrintable(QString::number(clock.elapsed())));
    // Only the socket closes: the link still counts as open.
    QVERIFY(m_link->isSerialPortOpen());
    // No parameter arrived within 5 s of the open: one link error.
    QVERIFY(linkError.wait(5000));
    QCOMPARE(linkError.count(), 1);
}

void TestLinkTcp::heardVehicleThroughGaps_data()
{
    QTest::addColumn<bool>("connectionDrops");
    // A radio gap longer than the no-data time-out, shorter than the communication-lost time.
    QTest::newRow("radio gap on a working connection") << false;
    QTest::newRow("the vehicle's end closes the connection") << true;
}

// A vehicle once heard keeps its connection through a silent spell; a connection that went away
// is closed and made again.
void TestLinkTcp::heardVehicleThroughGaps()
{
    QFETCH(bool, connectionDrops);
    openToFake();
    m_vehicle.startHeartbeat(500);
    QTRY_VERIFY_WITH_TIMEOUT(m_link->isSerialPortOpen(), 3000);
    // At 500 ms per beat this lets at least one through, so the link has heard the vehicle before
    // the gap begins; a vehicle never heard would lose its socket after three seconds.
    FakeVehicle::processEventsFor(1200);
    const int connections = m_vehicle.tcpConnectionCount();
    QSignalSpy dropped(&m_vehicle, &FakeVehicle::tcpClientDisconnected);
    QSignalSpy lost(m_link, &MySerialPort::commLostFromTransmitter);
    m_vehicle.stopHeartbeat();
    if (connectionDrops)
        m_vehicle.disconnectLink();
    // 4.5 s lies between the 3 s no-data time-out and the 10 s communication-lost time, so only
    // the rule for silent connections is put to the test.
    FakeVehicle::processEventsFor(4500);
    m_vehicle.startHeartbeat(500);
    if (connectionDrops) {
        // The reconnect timer opens a new connection once the vehicle is there again.
        QVERIFY(m_vehicle.waitForTcpClient(9000));
        QTRY_COMPARE_WITH_TIMEOUT(m_vehicle.tcpConnectionCount(), connections + 1, 9000);
        QVERIFY(m_vehicle.waitForMessage(MAVLINK_MSG_ID_HEARTBEAT, 3000) >= 0);
        // The checks below demand an unbroken connection and hold only for the row with the radio
        // gap.
        return;
    }
    QCOMPARE(dropped.count(), 0);
    QCOMPARE(lost.count(), 0);
    QCOMPARE(m_vehicle.tcpConnectionCount(), connections);
    // What the station sends after the gap arrives on the same connection.
    const int mark = m_vehicle.frameCount();
    QVERIFY(m_vehicle.waitForFrame(isStationHeartbeat, 3000, mark) >= 0);
    QVERIFY(m_link->isSerialPortOpen());
}

void TestLinkTcp::reopenWhileOpenReconnects()
{
    openToFake();
    const int connections = m_vehicle.tcpConnectionCount();
    // Frames of the first open that are still on the way arrive before the mark is taken, so a
    // parameter request found after it belongs to the second open.
    FakeVehicle::processEventsFor(100);
    const int mark = m_vehicle.frameCount();
    m_link->openSerialPort();
    QTRY_COMPARE(m_vehicle.tcpConnectionCount(), connections + 1);
    QVERIFY(m_link->isSerialPortOpen());
    // The new connection carries the new open's frames.
    QVERIFY(m_vehicle.waitForMessage(MAVLINK_MSG_ID_PARAM_REQUEST_LIST, 3000, mark) >= 0);
}

void TestLinkTcp::communicationLossAndReturn()
{
    m_link->setTelemTimeOut(1);
    QSignalSpy lost(m_link, &MySerialPort::commLostFromTransmitter);
    QSignalSpy back(m_link, &MySerialPort::resendheartbeatSignal);
    // Starts as true so that the check below also fails if the handler never ran. The handler
    // records the state during the signal: the link still reports itself closed then, and open
    // only afterwards.
    bool openWhileBack = true;
    const QMetaObject::Connection watch = connect(m_link, &MySerialPort::resendheartbeatSignal, this,
                                                  [&] { openWhileBack = m_link->isSerialPortOpen(); });
    // A failed check leaves the function early. The guard, declared after the flag, is destroyed
    // before it and disconnects the handler while the captured reference is still valid.
    const auto unwatch = qScopeGuard([&] { disconnect(watch); });
    openToFake();

    m_vehicle.sendHeartbeat();
    QVERIFY(lost.wait(5000));
    QCOMPARE(lost.count(), 1);
    QVERIFY(!m_link->isSerialPortOpen());

    // The station stays silent while the loss lasts (frames already on the way aside).
    FakeVehicle::processEventsFor(300);
    const int mark = m_vehicle.frameCount();
    FakeVehicle::processEventsFor(1500);
    // With a time-out of 0 this only searches the frames already received after the mark; -1 means
    // no station heartbeat is among them.
    QCOMPARE(m_vehicle.waitForFrame(isStationHeartbeat, 0, mark), -1);
    QCOMPARE(back.count(), 0);

    m_vehicle.sendHeartbeat();
    QVERIFY(back.wait(3000));
    QCOMPARE(back.count(), 1);
    QVERIFY(!openWhileBack);
    QVERIFY(m_link->isSerialPortOpen());
    // Further beats are ordinary ones, and the station speaks again.
    m_vehicle.startHeartbeat(300);
    QVERIFY(m_vehicle.waitForFrame(isStationHeartbeat, 3000, mark) >= 0);
    // 1.5 s is longer than the 1 s time-out, so an unchanged loss count shows that the 300 ms
    // beats keep the link alive.
    FakeVehicle::processEventsFor(1500);
    QCOMPARE(back.count(), 1);
    QCOMPARE(lost.count(), 1);
}

void TestLinkTcp::commLostTimeoutNeverZero()
{
    // Without a settings file the time-out would not be stored and the getter would report 5000
    // instead of the 0 this test needs.
    QFile file(SettingsHandler::generalSettingsFileName());
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QJsonDocument(SettingsHandler::defaultGeneralSettingsDocument()).toJson());
    file.close();

    m_link->setTelemTimeOut(0);
    QCOMPARE(m_link->getTelemTimeOut(), 0);
    QSignalSpy lost(m_link, &MySerialPort::commLostFromTransmitter);
    openToFake();
    m_vehicle.startHeartbeat(1000);
    // A 0 ms timer would declare the loss at the first turn of the event loop.
    FakeVehicle::processEventsFor(1500);
    QCOMPARE(lost.count(), 0);
    QVERIFY(m_link->isSerialPortOpen());
    QCOMPARE(m_link->getTelemTimeOut(), 0);
}

void TestLinkTcp::telemTimeoutIsStored()
{
    QVERIFY(!QFile::exists(SettingsHandler::generalSettingsFileName()));
    // Without a general settings file the value is not stored and the getter reports 5000.
    m_link->setTelemTimeOut(30);
    QVERIFY(!QFile::exists(SettingsHandler::generalSettingsFileName()));
    QCOMPARE(m_link->getTelemTimeOut(), 5000);

    const QJsonArray defaults = SettingsHandler::defaultGeneralSettingsDocument();
    QFile file(SettingsHandler::generalSettingsFileName());
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QJsonDocument(defaults).toJson());
    file.close();

    m_link->setTelemTimeOut(30);
    QCOMPARE(m_link->getTelemTimeOut(), 30);
    const QJsonArray stored = SettingsHandler::readGeneralSettingsDocument();
    QCOMPARE(stored.size(), defaults.size());
    for (int i = 0; i < defaults.size(); ++i) {
        // Only the entry for the time-out may differ; a setter that rewrote the document from
        // scratch or shifted its entries would be caught by the others.
        if (i != SettingsHandler::PositionDisconnectTime)
            QCOMPARE(stored.at(i), defaults.at(i));
    }
}

void TestLinkTcp::connectErrorFailsTheOpen()
{
    m_link->setHostPort(unusedTcpPort());
    QSignalSpy failed(m_link, &MySerialPort::showMessageBoxUnableToConnectSeralPort);
    // Despite its name this spy watches commLinkError, the signal of the parameter check, and not
    // the loss of communication.
    QSignalSpy lost(m_link, &MySerialPort::commLinkError);
    m_link->openSerialPort();
    // A refused connection is reported from the event loop, so the signal has to be awaited,
    // unlike in interfaceOutOfRangeFailsTheOpen.
    QVERIFY(failed.wait(5000));
    QCOMPARE(failed.count(), 1);
    QVERIFY(!m_link->isSerialPortOpen());
    QCOMPARE(m_link->getStatusSerialPort(), QStringLiteral(" Please Connect device "));
    // The parameter check was stopped with the failure: no link error follows.
    FakeVehicle::processEventsFor(5500);
    QCOMPARE(lost.count(), 0);
}

void TestLinkTcp::interfaceOutOfRangeFailsTheOpen()
{
    m_link->setInterFace(7);
    QSignalSpy failed(m_link, &MySerialPort::showMessageBoxUnableToConnectSeralPort);
    QSignalSpy opened(m_link, &MySerialPort::showMessageBoxToConnectSerialPort);
    m_link->openSerialPort();
    // The number is turned down inside openSerialPort itself, so the signal has already been
    // counted when the call returns.
    QCOMPARE(failed.count(), 1);
    QCOMPARE(opened.count(), 0);
    QVERIFY(!m_link->isSerialPortOpen());
    const QByteArray bytes = MavFrames::commandLong(MAV_CMD_COMPONENT_ARM_DISARM, {1});
    // A write without an open link reports 0 bytes written, not a negative error value.
    QCOMPARE(m_link->writeBytes(bytes.constData(), bytes.size()), qint64(0));
}

void TestLinkTcp::closeWhenNotOpen()
{
    QFile stale(QStringLiteral("Parameters.json"));
    QVERIFY(stale.open(QIODevice::WriteOnly));
    stale.write("{\"old\": 1}");
    stale.close();

    QSignalSpy shown(m_link, &MySerialPort::showMessageBoxSerialPortDisconnected);
    // Closing a link that is not open emits no signal and sets a status of its own, but it still
    // empties the stored parameters: the file stays, with size 0.
    m_link->closeSerialPort(1);
    QCOMPARE(shown.count(), 0);
    QCOMPARE(m_link->getStatusSerialPort(), QStringLiteral(" not connected "));
    QVERIFY(QFile::exists(QStringLiteral("Parameters.json")));
    QCOMPARE(QFileInfo(QStringLiteral("Parameters.json")).size(), qint64(0));

    openToFake();
    // The same call on an open link does emit the signal, once, and leaves the other status text.
    m_link->closeSerialPort(1);
    QCOMPARE(shown.count(), 1);
    QCOMPARE(m_link->getStatusSerialPort(), QStringLiteral(" Disconnected "));
}

void TestLinkTcp::writeFromAnotherThreadIsPosted()
{
    m_vehicle.setSilent(true);
    openToFake();
    const QByteArray bytes = MavFrames::commandLong(MAV_CMD_COMPONENT_ARM_DISARM, {1, 21196}, 1, 1,
                                                    [] {
                                                        MavFrames::Options o;
                                                        o.sysid = 255;
                                                        o.compid = 190;
                                                        return o;
                                                    }());
    // Starts at a value that differs from the expected 0, so the comparison shows that writeBytes
    // really returned in the worker.
    qint64 result = -2;
    QThread *worker = QThread::create([&] { result = m_link->writeBytes(bytes.constData(), bytes.size()); });
    worker->start();
    // This blocks the main thread without running its event loop, so a writeBytes that waited for
    // the main thread would time out here. It returns 0 at once, and the posted bytes leave while
    // waitForFrame processes events. Joining first also keeps the captured locals alive for the
    // worker.
    QVERIFY(worker->wait(5000));
    delete worker;
    QCOMPARE(result, qint64(0));
    const int at = m_vehicle.waitForFrame([](const Frame &f) {
        // The open sends COMMAND_LONG frames of its own, so the command number has to match as
        // well.
        return f.msgid == MAVLINK_MSG_ID_COMMAND_LONG
               && f.decode<mavlink_command_long_t>().command == MAV_CMD_COMPONENT_ARM_DISARM;
    });
    QVERIFY(at >= 0);
    QCOMPARE(m_vehicle.frame(at).decode<mavlink_command_long_t>().param2, 21196.0f);
}

QTEST_GUILESS_MAIN(TestLinkTcp)
#include "tst_linktcp.moc"
