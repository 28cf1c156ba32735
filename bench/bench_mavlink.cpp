// Throughput of the generated MAVLink library: parsing a realistic mixed vehicle stream and packing frames.
//   bench_mavlink                 Google Benchmark run
//   bench_mavlink --parse-once    builds the stream, parses it once in vantrel_parse_stream() and prints
//                                 "bytes=N frames=M" (for counting instructions under callgrind)
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

#include "mavlink.h"
#include "mavlink_test_table.h"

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

// MAVLink 1 and 2 frames (about a quarter MAVLink 1), payloads with realistic zero bytes, and about 3 % of
// the bytes random garbage between frames.
const Stream &mixedStream()
{
    static Stream s = [] {
        Stream out;
        out.bytes.reserve(kStreamBytes + 600);
        std::mt19937 rng(12345);
        std::vector<const mvt_message_t *> pool;
        for (const StreamEntry &e : kMix) {
            const mvt_message_t *m = mvt_find_message_id(e.id);
            for (int i = 0; i < e.weight && m; ++i) pool.push_back(m);
        }
        mavlink_status_t v1{}, v2{};
        v1.flags = MAVLINK_STATUS_FLAG_OUT_MAVLINK1;
        size_t frameBytes = 0;
        while (out.bytes.size() < kStreamBytes) {
            const mvt_message_t *m = pool[rng() % pool.size()];
            uint8_t record[256];
            for (int i = 0; i < m->len; ++i) record[i] = (rng() % 10 < 3) ? 0 : uint8_t(rng());
            mavlink_message_t msg;
            const bool useV1 = rng() % 4 == 0;
            m->encode_status(1, 1, useV1 ? &v1 : &v2, &msg, record);
            uint8_t wire[MAVLINK_MAX_PACKET_LEN];
            const uint16_t n = mavlink_msg_to_send_buffer(wire, &msg);
            out.bytes.insert(out.bytes.end(), wire, wire + n);
            frameBytes += n;
            ++out.frames;
            // Garbage: a burst now and then, so that it makes up about 3 % of the stream.
            if (rng() % 25 == 0) {
                while (out.bytes.size() * 97 < frameBytes * 100) out.bytes.push_back(uint8_t(rng()));
            }
        }
        return out;
    }();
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

static void BM_ParseMixedStream(benchmark::State &state)
{
    const Stream &s = mixedStream();
    size_t frames = 0;
    for (auto _ : state) {
        frames += vantrel_parse_stream(s.bytes.data(), s.bytes.size());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(s.bytes.size()));
    state.counters["frames/s"] = benchmark::Counter(double(frames), benchmark::Counter::kIsRate);
    state.counters["frames_per_pass"] = double(frames) / double(state.iterations());
}
BENCHMARK(BM_ParseMixedStream)->Unit(benchmark::kMillisecond);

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

int main(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--parse-once") == 0) {
            const Stream &s = mixedStream();
            const size_t frames = vantrel_parse_stream(s.bytes.data(), s.bytes.size());
            std::printf("bytes=%zu frames=%zu packed=%zu\n", s.bytes.size(), frames, s.frames);
            return 0;
        }
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
