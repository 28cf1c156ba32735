// Throughput of the generated MAVLink library: parsing two vehicle streams and packing frames.
//   bench_mavlink                          Google Benchmark run
//   bench_mavlink --parse-once [STREAM]    builds STREAM ("mixed", the default, or "telemetry"), parses it once
//                                          in vantrel_parse_stream() and prints "bytes=N frames=M" (for
//                                          counting instructions under callgrind)
//   bench_mavlink --station-once [STREAM]  the same stream once through the station's own receive loop
//                                          (MySerialPort::readData, no transport), printed the same way
#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QCoreApplication>

#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

#include "mavlink.h"
#include "mavlink_test_table.h"

#include "link/myserialport.h"

namespace {

constexpr size_t kStreamBytes = 10 * 1024 * 1024;

// Roughly what an ArduPilot vehicle streams to a ground station, with relative rates.
struct StreamEntry {
    uint32_t id;
    int weight;
};
const StreamEntry kMix[] = {
    {MAVLINK_MSG_ID_ATTITUDE, 10}, {MAVLINK_MSG_ID_GLOBAL_POSITION_INT, 5}, {MAVLINK_MSG_ID_VFR_HUD, 5},
    {MAVLINK_MSG_ID_RAW_IMU, 5}, {MAVLINK_MSG_ID_SCALED_PRESSURE, 5}, {MAVLINK_MSG_ID_GPS_RAW_INT, 2},
    {MAVLINK_MSG_ID_SYS_STATUS, 2}, {MAVLINK_MSG_ID_RC_CHANNELS, 2}, {MAVLINK_MSG_ID_SERVO_OUTPUT_RAW, 2},
    {MAVLINK_MSG_ID_NAV_CONTROLLER_OUTPUT, 2}, {MAVLINK_MSG_ID_MISSION_CURRENT, 2}, {MAVLINK_MSG_ID_VIBRATION, 1},
    {MAVLINK_MSG_ID_BATTERY_STATUS, 1}, {MAVLINK_MSG_ID_HEARTBEAT, 1}, {MAVLINK_MSG_ID_SYSTEM_TIME, 1},
    {MAVLINK_MSG_ID_PARAM_VALUE, 3}, {MAVLINK_MSG_ID_STATUSTEXT, 1}, {MAVLINK_MSG_ID_TIMESYNC, 1},
    {MAVLINK_MSG_ID_AHRS2, 2}, {MAVLINK_MSG_ID_POWER_STATUS, 1}, {MAVLINK_MSG_ID_TERRAIN_REPORT, 1},
    {MAVLINK_MSG_ID_EKF_STATUS_REPORT, 1}, {MAVLINK_MSG_ID_HOME_POSITION, 1}, {MAVLINK_MSG_ID_FILE_TRANSFER_PROTOCOL, 1},
};

struct Stream {
    std::vector<uint8_t> bytes;
    size_t frames = 0;
};

struct StreamShape {
    const StreamEntry *mix;
    size_t mixCount;
    unsigned mavlink1Share; // MAVLink 1 frames per `shareOf` frames
    unsigned shareOf;
    bool garbageHasStartBytes;
    uint32_t seed;
};

// Frames drawn from the mix with the given share of MAVLink 1, payloads with realistic zero bytes, and about
// 3 % of the bytes random garbage between frames.
Stream buildStream(const StreamShape &shape)
{
    Stream out;
    out.bytes.reserve(kStreamBytes + 600);
    std::mt19937 rng(shape.seed);
    std::vector<const mvt_message_t *> pool;
    for (size_t k = 0; k < shape.mixCount; ++k) {
        const mvt_message_t *m = mvt_find_message_id(shape.mix[k].id);
        for (int i = 0; i < shape.mix[k].weight && m; ++i) pool.push_back(m);
    }
    mavlink_status_t v1{}, v2{};
    v1.flags = MAVLINK_STATUS_FLAG_OUT_MAVLINK1;
    size_t frameBytes = 0;
    while (out.bytes.size() < kStreamBytes) {
        const mvt_message_t *m = pool[rng() % pool.size()];
        uint8_t record[256];
        for (int i = 0; i < m->len; ++i) record[i] = (rng() % 10 < 3) ? 0 : uint8_t(rng());
        mavlink_message_t msg;
        const bool useV1 = rng() % shape.shareOf < shape.mavlink1Share;
        m->encode_status(1, 1, useV1 ? &v1 : &v2, &msg, record);
        uint8_t wire[MAVLINK_MAX_PACKET_LEN];
        const uint16_t n = mavlink_msg_to_send_buffer(wire, &msg);
        out.bytes.insert(out.bytes.end(), wire, wire + n);
        frameBytes += n;
        ++out.frames;
        // Garbage: a burst now and then, so that it makes up about 3 % of the stream.
        if (rng() % 25 == 0) {
            while (out.bytes.size() * 97 < frameBytes * 100) {
                uint8_t b = uint8_t(rng());
                if (!shape.garbageHasStartBytes && (b == MAVLINK_STX || b == MAVLINK_STX_MAVLINK1)) b = uint8_t(b - 2);
                out.bytes.push_back(b);
            }
        }
    }
    return out;
}

// A wide message set, three quarters MAVLink 2 (about 43 bytes per frame); its garbage may hold start bytes.
const Stream &mixedStream()
{
    static const Stream s = buildStream({kMix, sizeof(kMix) / sizeof(kMix[0]), 1, 4, true, 12345});
    return s;
}

// The telemetry an autopilot streams by default, mostly MAVLink 1, at the usual relative rates (about 33 bytes
// per frame): attitude fast, the HUD and position data at a few hertz, status and RC at 1-2 Hz, the heartbeats
// of the autopilot and its companion components, a parameter download now and then, a rare text.
const StreamEntry kTelemetryMix[] = {
    {MAVLINK_MSG_ID_HEARTBEAT, 7}, {MAVLINK_MSG_ID_ATTITUDE, 10}, {MAVLINK_MSG_ID_SYS_STATUS, 2},
    {MAVLINK_MSG_ID_GPS_RAW_INT, 2}, {MAVLINK_MSG_ID_RC_CHANNELS, 2}, {MAVLINK_MSG_ID_SERVO_OUTPUT_RAW, 2},
    {MAVLINK_MSG_ID_VFR_HUD, 4}, {MAVLINK_MSG_ID_PARAM_VALUE, 3}, {MAVLINK_MSG_ID_STATUSTEXT, 1},
};

const Stream &telemetryStream()
{
    static const Stream s =
        buildStream({kTelemetryMix, sizeof(kTelemetryMix) / sizeof(kTelemetryMix[0]), 4, 5, false, 4242});
    return s;
}

} // namespace

// The whole parse of a buffer on one channel, kept out of line so callgrind can count it alone.
extern "C" __attribute__((noinline)) size_t vantrel_parse_stream(const uint8_t *data, size_t size)
{
    mavlink_message_t msg;
    size_t frames = 0;
    for (size_t i = 0; i < size; ++i) {
        if (mavlink_parse_char(MAVLINK_COMM_0, data[i], &msg, nullptr)) ++frames;
    }
    benchmark::DoNotOptimize(msg);
    return frames;
}

static void parseStream(benchmark::State &state, const Stream &s)
{
    size_t frames = 0;
    for (auto _ : state) {
        frames += vantrel_parse_stream(s.bytes.data(), s.bytes.size());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(s.bytes.size()));
    state.counters["frames/s"] = benchmark::Counter(double(frames), benchmark::Counter::kIsRate);
    state.counters["frames_per_pass"] = double(frames) / double(state.iterations());
}
static void BM_ParseMixedStream(benchmark::State &state)
{
    parseStream(state, mixedStream());
}
BENCHMARK(BM_ParseMixedStream)->Unit(benchmark::kMillisecond);

static void BM_ParseTelemetryStream(benchmark::State &state)
{
    parseStream(state, telemetryStream());
}
BENCHMARK(BM_ParseTelemetryStream)->Unit(benchmark::kMillisecond);

// Packing and serializing the same mix of messages, MAVLink 2.
static void BM_PackMixed(benchmark::State &state)
{
    std::vector<const mvt_message_t *> pool;
    for (const StreamEntry &e : kMix) {
        if (const mvt_message_t *m = mvt_find_message_id(e.id)) pool.push_back(m);
    }
    std::mt19937 rng(7);
    std::vector<std::vector<uint8_t>> records;
    for (const mvt_message_t *m : pool) {
        std::vector<uint8_t> r(256);
        for (int i = 0; i < m->len; ++i) r[size_t(i)] = (rng() % 10 < 3) ? 0 : uint8_t(rng());
        records.push_back(r);
    }
    mavlink_status_t status{};
    mavlink_message_t msg;
    uint8_t wire[MAVLINK_MAX_PACKET_LEN];
    size_t bytes = 0, i = 0;
    for (auto _ : state) {
        const size_t k = i++ % pool.size();
        pool[k]->encode_status(255, 190, &status, &msg, records[k].data());
        bytes += mavlink_msg_to_send_buffer(wire, &msg);
        benchmark::DoNotOptimize(wire);
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
    state.SetBytesProcessed(int64_t(bytes));
}
BENCHMARK(BM_PackMixed);

// The station's own HEARTBEAT through the generated pack function, as the link sends it.
static void BM_PackHeartbeat(benchmark::State &state)
{
    mavlink_status_t status{};
    mavlink_message_t msg;
    uint8_t wire[MAVLINK_MAX_PACKET_LEN];
    for (auto _ : state) {
        mavlink_msg_heartbeat_pack_status(255, 190, &status, &msg, MAV_TYPE_GCS, MAV_AUTOPILOT_INVALID, 0, 0, MAV_STATE_ACTIVE);
        benchmark::DoNotOptimize(mavlink_msg_to_send_buffer(wire, &msg));
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_PackHeartbeat);

namespace {

void quietMessages(QtMsgType, const QMessageLogContext &, const QString &) {}

const Stream *streamNamed(const char *name)
{
    if (std::strcmp(name, "mixed") == 0) return &mixedStream();
    if (std::strcmp(name, "telemetry") == 0) return &telemetryStream();
    std::fprintf(stderr, "unknown stream %s (mixed, telemetry)\n", name);
    return nullptr;
}

// The station's receive loop over the whole stream; callgrind counts readData less the dispatch it calls.
int stationParseOnce(int argc, char **argv, const Stream &s)
{
    QCoreApplication app(argc, argv);
    qInstallMessageHandler(quietMessages);
    MySerialPort *link = MySerialPort::getInstance();
    link->setInterFace(99); // no transport: nothing the handlers send leaves
    size_t frames = 0;
    QObject counter;
    QObject::connect(link, &MySerialPort::heartbeatSignal, &counter, [&] { ++frames; });
    const QByteArray bytes(reinterpret_cast<const char *>(s.bytes.data()), int(s.bytes.size()));
    link->readData(bytes);
    std::printf("bytes=%zu heartbeats=%zu packed=%zu\n", s.bytes.size(), frames, s.frames);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        const bool parseOnce = std::strcmp(argv[i], "--parse-once") == 0;
        if (parseOnce || std::strcmp(argv[i], "--station-once") == 0) {
            const Stream *s = streamNamed(i + 1 < argc ? argv[i + 1] : "mixed");
            if (!s) return 1;
            if (!parseOnce) return stationParseOnce(argc, argv, *s);
            const size_t frames = vantrel_parse_stream(s->bytes.data(), s->bytes.size());
            std::printf("bytes=%zu frames=%zu packed=%zu\n", s->bytes.size(), frames, s->frames);
            return 0;
        }
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
