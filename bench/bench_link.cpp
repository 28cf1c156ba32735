// Link benchmarks: readData throughput with the real dispatch over a mixed telemetry stream, and a
// burst of 10 000 UDP frames on loopback that must arrive without loss.

#include "link/myserialport.h"
#include "mavframes.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QNetworkDatagram>
#include <QUdpSocket>

#include <benchmark/benchmark.h>

#include <cstring>

namespace {

void quietMessages(QtMsgType, const QMessageLogContext &, const QString &) {}

template <typename T>
T zeroed()
{
    // Fields a caller does not set are sent as 0. T has to be a plain struct for memset to be
    // valid.
    T t;
    std::memset(&t, 0, sizeof t);
    return t;
}

// One second of a typical ArduPilot stream at the station's requested rates.
QByteArray telemetrySecond()
{
    MavFrames::Options opt;
    QByteArray out;
    // The lambda shares opt by reference, so raising seq here numbers the next frame built by the
    // caller. The cast wraps 255 to 0.
    auto add = [&](const QByteArray &frame) {
        out += frame;
        opt.seq = uint8_t(opt.seq + 1);
    };
    add(MavFrames::heartbeat(2, 3, 0x51, 5, 4, opt));
    for (int i = 0; i < 4; ++i) {
        auto att = zeroed<mavlink_attitude_t>();
        att.roll = 0.01f * i;
        att.pitch = -0.02f;
        att.yaw = 1.5f;
        add(MavFrames::frame(MAVLINK_MSG_ID_ATTITUDE, att, opt));
    }
    for (int i = 0; i < 3; ++i) {
        auto gps = zeroed<mavlink_gps_raw_int_t>();
        // MAVLink carries degrees times 1e7 and heights in millimetres: 12.5 and 77.5 degrees, 900
        // m here and 25 m for relative_alt below. Adding i makes each position differ from the
        // last.
        gps.lat = 125000000 + i;
        gps.lon = 775000000;
        gps.alt = 900000;
        gps.satellites_visible = 12;
        gps.eph = 80;
        add(MavFrames::frame(MAVLINK_MSG_ID_GPS_RAW_INT, gps, opt));
        auto pos = zeroed<mavlink_global_position_int_t>();
        pos.lat = gps.lat;
        pos.lon = gps.lon;
        pos.relative_alt = 25000;
        add(MavFrames::frame(MAVLINK_MSG_ID_GLOBAL_POSITION_INT, pos, opt));
    }
    for (int i = 0; i < 2; ++i) {
        auto rc = zeroed<mavlink_rc_channels_t>();
        rc.chancount = 16;
        rc.chan1_raw = 1500;
        rc.chan3_raw = 1100;
        rc.rssi = 200;
        add(MavFrames::frame(MAVLINK_MSG_ID_RC_CHANNELS, rc, opt));
        auto imu = zeroed<mavlink_raw_imu_t>();
        imu.xacc = 10;
        imu.zacc = -1000;
        add(MavFrames::frame(MAVLINK_MSG_ID_RAW_IMU, imu, opt));
    }
    auto sys = zeroed<mavlink_sys_status_t>();
    // Millivolts, so 12.6 V, with 80 percent remaining.
    sys.voltage_battery = 12600;
    sys.battery_remaining = 80;
    add(MavFrames::frame(MAVLINK_MSG_ID_SYS_STATUS, sys, opt));
    auto hud = zeroed<mavlink_vfr_hud_t>();
    hud.groundspeed = 5;
    hud.heading = 90;
    add(MavFrames::frame(MAVLINK_MSG_ID_VFR_HUD, hud, opt));
    auto bat = zeroed<mavlink_battery_status_t>();
    bat.voltages[0] = 12600;
    bat.battery_remaining = 80;
    add(MavFrames::frame(MAVLINK_MSG_ID_BATTERY_STATUS, bat, opt));
    auto vib = zeroed<mavlink_vibration_t>();
    vib.vibration_x = 1.5f;
    add(MavFrames::frame(MAVLINK_MSG_ID_VIBRATION, vib, opt));
    auto servo = zeroed<mavlink_servo_output_raw_t>();
    servo.servo1_raw = 1500;
    add(MavFrames::frame(MAVLINK_MSG_ID_SERVO_OUTPUT_RAW, servo, opt));
    // A message without a handler, parsed and dropped.
    auto time = zeroed<mavlink_system_time_t>();
    time.time_boot_ms = 1000;
    add(MavFrames::frame(MAVLINK_MSG_ID_SYSTEM_TIME, time, opt));
    // The result holds 21 frames: one heartbeat, four attitudes, three GPS and position pairs, two
    // RC and IMU pairs, and six single messages.
    return out;
}

void BM_ReadDataMixedTelemetry(benchmark::State &state)
{
    MySerialPort *link = MySerialPort::getInstance();
    link->setInterFace(99); // no transport: nothing the handlers send leaves
    const QByteArray second = telemetrySecond();
    QByteArray stream;
    // The copies are identical, so sequence numbers run on within a second but jump back at each
    // of the 49 joins.
    for (int i = 0; i < 50; ++i)
        stream += second;
    // Counted once outside the timed loop, to turn passes into frames per second. The total
    // includes the message that has no handler.
    const int frames = MavFrames::parse(stream).size();
    for (auto _ : state)
        link->readData(stream);
    state.SetBytesProcessed(int64_t(state.iterations()) * stream.size());
    state.SetItemsProcessed(int64_t(state.iterations()) * frames);
}
BENCHMARK(BM_ReadDataMixedTelemetry)->Unit(benchmark::kMillisecond);

void BM_UdpBurst10000(benchmark::State &state)
{
    constexpr int kFrames = 10000;
    constexpr int kBatch = 64;
    // Binding to port 0 lets the system pick a free port. The probe is closed again before the
    // link opens so that the link can bind that number.
    QUdpSocket probe;
    probe.bind(QHostAddress(QHostAddress::LocalHost), 0);
    const quint16 stationPort = probe.localPort();
    probe.close();

    MySerialPort *link = MySerialPort::getInstance();
    // The interface, address and port are set before openSerialPort(), which is then checked
    // through isSerialPortOpen().
    link->setInterFace(INTERFACE_UDP);
    link->setHostAddr(QStringLiteral("127.0.0.1"));
    link->setHostPort(stationPort);
    link->openSerialPort();
    if (!link->isSerialPortOpen()) {
        state.SkipWithError("UDP link did not open");
        return;
    }

    int received = 0;
    QObject counter;
    // Each heartbeat counts as one frame received. The link is a singleton that outlives this
    // function, so counter serves as the connection's context: its destruction ends the connection
    // before received goes away.
    QObject::connect(link, &MySerialPort::heartbeatSignal, &counter, [&] { ++received; });

    QUdpSocket vehicle;
    vehicle.bind(QHostAddress(QHostAddress::LocalHost), 0);
    QList<QByteArray> frames;
    MavFrames::Options opt;
    // One frame for each sequence number, built before timing starts. Indexing with sent & 0xFF
    // below keeps the numbers consecutive: frame 256 uses entry 0 again.
    for (int i = 0; i < 256; ++i) {
        opt.seq = uint8_t(i);
        frames.append(MavFrames::heartbeat(2, 3, 0x51, 0, 4, opt));
    }

    int lost = 0;
    for (auto _ : state) {
        received = 0;
        int sent = 0;
        QElapsedTimer guard;
        guard.start();
        // The 20 second guard covers the whole burst and is tested in the inner wait too, so a
        // lost frame ends the run instead of hanging it.
        while (sent < kFrames && guard.elapsed() < 20000) {
            // The last batch is shorter: 156 batches of 64 make 9984 frames, which leaves 16.
            const int n = qMin(kBatch, kFrames - sent);
            for (int i = 0; i < n; ++i, ++sent)
                vehicle.writeDatagram(frames.at(sent & 0xFF), QHostAddress::LocalHost, stationPort);
            // Let the link drain the batch before the next one: the receive buffer is finite.
            while (received < sent && guard.elapsed() < 20000)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        // Frames not sent because the guard ran out count as lost too, since the difference is
        // taken from kFrames and not from sent.
        lost += kFrames - received;
        // Discards whatever the link sent back, so it does not pile up in the vehicle's socket
        // from one iteration to the next.
        while (vehicle.hasPendingDatagrams())
            vehicle.receiveDatagram();
    }
    link->closeSerialPort(0);
    state.counters["lost"] = lost;
    state.SetItemsProcessed(int64_t(state.iterations()) * kFrames);
    // A single missing frame turns the result into an error, so a throughput figure is not
    // reported for a lossy run.
    if (lost != 0)
        state.SkipWithError("frames were lost");
}
BENCHMARK(BM_UdpBurst10000)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    qInstallMessageHandler(quietMessages);
    benchmark::Initialize(&argc, argv);
    // An argument the library does not know ends the program with status 1 before anything is
    // measured.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
