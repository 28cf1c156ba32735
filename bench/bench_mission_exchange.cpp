// Mission exchange with the fake vehicle over UDP loopback: a 5,000-item upload and download, each
// bounded by its round trips (one request and one item per sequence number), and the station's own
// cost of building and answering items without a link. Then a 200-item mission up and down through a
// relay that loses frames both ways at 57,600-baud pacing (0, 10 and 30 % loss, five seeds): the
// time the operator waits, the frames the station sent, the copies of each item (upload) and
// request (download) the vehicle received, and whether the exact mission arrived. The vehicle keeps
// an autopilot's timing: it asks again for an item only after a second without one.

#include "fakevehicle.h"
#include "linkfixture.h"
#include "lossyproxy.h"
#include "app/mainwindowglobalcontext.h"
#include "app/settingshandler.h"
#include "link/mavlinkadapter.h"
#include "link/myserialport.h"
#include "link/vehicletypemanager.h"
#include "fence/mavrally.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMap>
#include <QTimer>
#include <QUdpSocket>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>

namespace {

// Rows of the plan for the upload. For the download it is the number of items the vehicle holds,
// home included.
constexpr int kItems = 5000;

// Builds n waypoints on a diagonal, 1e-5 degree apart on both axes: row 100 lies at 12.001,
// 77.001. Neighbouring rows differ, so a swapped or repeated item shows up when positions are
// compared.
QList<WaypointData> plan(int n)
{
    QList<WaypointData> rows;
    // Seventeen significant digits carry a double through text unchanged, so the rows hold exactly
    // the speed of the settings.
    const QString speed = QString::number(SettingsHandler::getInstance()->getSpeedInMPS(), 'g', 17);
    for (int i = 0; i < n; ++i) {
        WaypointData w;
        // Fixed notation with eight decimals keeps the step. The default six significant digits
        // would turn 12.00001 into 12.
        w.setLatitude(QString::number(12.0 + i * 1e-5, 'f', 8));
        w.setLongitude(QString::number(77.0 + i * 1e-5, 'f', 8));
        w.setAltitude(QStringLiteral("30"), Units::Meters);
        w.setSpeed(speed, Units::MetersPerSecond);
        rows << w;
    }
    return rows;
}

// Joins the fake vehicle and the station's link on one local UDP port. ready stays false when the
// vehicle cannot start, and the benchmarks must check it before they use the link.
struct UdpRig
{
    FakeVehicle vehicle;
    bool ready = false;
    UdpRig()
    {
        // Binding to port 0 makes the system pick a free port. The probe is closed again because
        // the link needs that port for itself.
        QUdpSocket probe;
        probe.bind(QHostAddress(QHostAddress::LocalHost), 0);
        const quint16 stationPort = probe.localPort();
        probe.close();
        MySerialPort *link = MySerialPort::getInstance();
        link->setInterFace(INTERFACE_UDP);
        link->setHostAddr(QStringLiteral("127.0.0.1"));
        link->setHostPort(stationPort);
        vehicle.setParamAutoReply(false);
        vehicle.setCommandAutoReply(false);
        vehicle.setRecording(false);
        if (!vehicle.startUdp(stationPort))
            return;
        link->openSerialPort();
        vehicle.startHeartbeat(200);
        // Link and vehicle work through events, so the loop has to run for the link to come up.
        // 500 ms spans two heartbeat periods of 200 ms.
        QEventLoop loop;
        QTimer::singleShot(500, &loop, &QEventLoop::quit);
        loop.exec();
        ready = link->isSerialPortOpen();
        VehicleTypeManager::getInstance()->setVehicleType(QStringLiteral("ArduCopter V4.3.0"));
        VehicleTypeManager::getInstance()->setVehicleTypeFromMissionStat(QStringLiteral("QuadCopter"));
    }
};

// Built on first use and then shared by the UDP benchmarks. A plain global would be constructed
// before main has made the QCoreApplication that sockets and timers need.
UdpRig &rig()
{
    static std::unique_ptr<UdpRig> r;
    if (!r)
        r = std::make_unique<UdpRig>();
    return *r;
}

// Times whole uploads, from the count frame to the adapter's completion signal. The local event
// loop runs the exchange meanwhile.
void BM_UploadOverUdp(benchmark::State &state)
{
    if (!rig().ready) {
        state.SkipWithError("no UDP link");
        return;
    }
    MavlinkAdapter *adapter = MavlinkAdapter::getInstance();
    const QList<WaypointData> rows = plan(kItems);
    bool ok = false;
    for (auto _ : state) {
        QEventLoop loop;
        ok = false;
        // Owns the connections of this iteration. The adapter outlives it, so without ctx the
        // lambdas would stay connected and later write to a loop that is gone.
        QObject ctx;
        QObject::connect(adapter, &MavlinkAdapter::missionUploadComplete, &ctx, [&] {
            ok = true;
            loop.quit();
        });
        QObject::connect(adapter, &MavlinkAdapter::missionTransferFailed, &ctx, [&] { loop.quit(); });
        // Sent after the signals are connected, so an early completion or failure cannot be
        // missed.
        adapter->writeMissionCount(rows);
        // Ends the wait after 120 s when neither signal comes, and ok then stays false. With loop
        // as its context, the timer of a finished iteration cannot fire into a later one.
        QTimer::singleShot(120000, &loop, &QEventLoop::quit);
        loop.exec();
    }
    // The vehicle also stores the home item, which missionList() lacks, hence the one more. ok is
    // reset in each iteration, so this judges the last upload.
    if (!ok || rig().vehicle.mission(0).size() != adapter->missionList().size() + 1)
        state.SkipWithError("upload did not complete");
    state.SetItemsProcessed(state.iterations() * (adapter->missionList().size() + 1));
}
// Most of an exchange is spent waiting for events, which CPU time would leave out, so wall time is
// reported.
BENCHMARK(BM_UploadOverUdp)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DownloadOverUdp(benchmark::State &state)
{
    if (!rig().ready) {
        state.SkipWithError("no UDP link");
        return;
    }
    QList<mavlink_mission_item_int_t> mission;
    for (int i = 0; i < kItems; ++i) {
        mavlink_mission_item_int_t it;
        // Clears the fields not set below, which would otherwise go out with random contents.
        std::memset(&it, 0, sizeof it);
        it.command = 16;
        // Positions are degrees times 1e7, so 120000000 is 12 degrees and each item lies 1e-7
        // degree further on.
        it.x = 120000000 + i;
        it.y = 770000000 + i;
        it.z = 30;
        it.frame = 3;
        mission << it;
    }
    rig().vehicle.setMission(mission);
    MySerialPort *link = MySerialPort::getInstance();
    MavlinkAdapter *adapter = MavlinkAdapter::getInstance();
    bool ok = false;
    for (auto _ : state) {
        QEventLoop loop;
        ok = false;
        QObject ctx;
        QObject::connect(link, &MySerialPort::handleWaypointDownloadFinish, &ctx, [&] {
            ok = true;
            loop.quit();
        });
        QObject::connect(adapter, &MavlinkAdapter::missionTransferFailed, &ctx, [&] { loop.quit(); });
        // Set before the request goes out, so it is in place when the answer is handled.
        link->m_missionDownloadRequested = true;
        adapter->requestMissionCount();
        QTimer::singleShot(120000, &loop, &QEventLoop::quit);
        loop.exec();
    }
    // The first item is the home position and gets no row in the list: 5000 items leave 4999 rows.
    if (!ok || PlanLists::shared().listModel.getListCount() != kItems - 1)
        state.SkipWithError("download did not complete");
    state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(BM_DownloadOverUdp)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

// ---- Through a lossy radio ----

constexpr int kRadioItems = 200; // take-off, 198 waypoints, return (and the home item)

// Runs the event loop (sleeping between events) until finished() or the time is up.
bool runUntil(const std::function<bool()> &finished, int timeoutMs)
{
    QElapsedTimer t;
    t.start();
    QEventLoop loop;
    QTimer poll;
    // The condition is looked at every 2 ms, so a transfer is timed at most a few milliseconds
    // long, little against seconds on the radio.
    poll.setInterval(2);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (finished() || t.elapsed() >= timeoutMs)
            loop.quit();
    });
    poll.start();
    // A condition that already holds returns at once instead of waiting for the first poll.
    if (!finished())
        loop.exec();
    // Tested once more, so the result tells whether the condition holds and not why the loop
    // ended. False means the time ran out.
    return finished();
}

// Counts what the station sent, not what arrived. A frame given to the relay is passed on, lost or
// overflowed: 180 passed, 20 lost and 5 overflowed make 205 sent.
int framesToVehicle(const LossyProxy &proxy)
{
    return proxy.framesPassed(LossyProxy::ToVehicle) + proxy.framesLost(LossyProxy::ToVehicle)
           + proxy.framesOverflowed(LossyProxy::ToVehicle);
}

// Uploads a mission through the relay, checks what the vehicle stored, then downloads that same
// mission and checks the list. The vehicle is kept from run to run, while relay and link are set
// up anew for each pair of loss and seed.
void BM_MissionOverRadio(benchmark::State &state)
{
    // The argument is a percentage and the relay takes a fraction: 30 becomes 0.3.
    const double loss = double(state.range(0)) / 100.0;
    const auto seed = quint32(state.range(1));
    // A vehicle that sends only its heartbeat, once a second, besides its answers.
    static std::unique_ptr<FakeVehicle> vehicle;
    if (!vehicle) {
        vehicle = std::make_unique<FakeVehicle>();
        vehicle->setParameters({{QStringLiteral("BENCH_A"), 1.0f, 9}, {QStringLiteral("BENCH_B"), 2.0f, 9}});
        vehicle->setCommandAutoReply(false);
        vehicle->setRecording(false);
        if (!vehicle->listenTcp()) {
            state.SkipWithError("fake vehicle cannot listen");
            return;
        }
    }
    // Lives only for this call, so the link that runs through it is closed before the function
    // returns.
    LossyProxy proxy(seed);
    if (!proxy.listen(vehicle->tcpPort())) {
        state.SkipWithError("relay cannot listen");
        return;
    }
    proxy.setRadio(57600);
    MySerialPort *link = MySerialPort::getInstance();
    MavlinkAdapter *adapter = MavlinkAdapter::getInstance();
    // The link is a singleton and may still be open from an earlier benchmark or run. It must be
    // closed before it can be opened through the new relay.
    link->closeSerialPort(0);
    vehicle->stopHeartbeat();
    // The helper returns an error text, so an empty string means the link is up.
    if (!openTcpLinkVia(link, *vehicle, proxy.port(), 1000).isEmpty()) {
        state.SkipWithError("no link through the relay");
        return;
    }
    // Lets the parameter download finish first, so its frames do not share the radio with the
    // mission. Loss is set only inside the loop below, after this wait.
    runUntil([&] { return !adapter->getParamDownloadFlag(); }, 20000);
    VehicleTypeManager::getInstance()->setVehicleType(QStringLiteral("ArduCopter V4.3.0"));
    VehicleTypeManager::getInstance()->setVehicleTypeFromMissionStat(QStringLiteral("QuadCopter"));
    SettingsHandler::getInstance()->setMissionPlanType(0);
    const QList<WaypointData> rows = plan(kRadioItems - 2);

    // Copies per sequence number as the vehicle received them: items of the upload, requests of
    // the download.
    QMap<int, int> itemCopies, requestCopies;
    // Fence and rally items use the same message, so only those of the mission type are counted.
    // Returning false leaves the frame to the vehicle's own handling, which has to store and
    // answer it.
    const int itemHook = vehicle->addHandler(MAVLINK_MSG_ID_MISSION_ITEM_INT, [&](const FakeVehicle::Frame &f) {
        const auto it = f.decode<mavlink_mission_item_int_t>();
        if (it.mission_type == MAV_MISSION_TYPE_MISSION)
            ++itemCopies[it.seq];
        return false;
    });
    const int requestHook =
        vehicle->addHandler(MAVLINK_MSG_ID_MISSION_REQUEST_INT, [&](const FakeVehicle::Frame &f) {
            ++requestCopies[f.decode<mavlink_mission_request_int_t>().seq];
            return false;
        });
    // All frames received, repeats included. Copies of 1, 3 and 1 for three sequence numbers give
    // 5.
    auto total = [](const QMap<int, int> &copies) {
        int n = 0;
        for (int c : copies)
            n += c;
        return n;
    };
    // The worst single sequence number: copies of 1, 3 and 1 give 3. Without repeats the result is
    // 1.
    auto most = [](const QMap<int, int> &copies) {
        int n = 0;
        for (int c : copies)
            n = std::max(n, c);
        return n;
    };

    double upSeconds = 0, downSeconds = 0;
    int upFrames = 0, downFrames = 0;
    bool upExact = false, downExact = false, upFailed = false, downFailed = false;
    for (auto _ : state) {
        proxy.setLoss(loss);
        proxy.resetCounters();
        itemCopies.clear();
        requestCopies.clear();
        // Shared by both directions, since the upload and the download signal set the same done.
        // They must be cleared before the download starts, or its wait would end at once.
        bool done = false, failed = false;
        QObject ctx;
        QObject::connect(adapter, &MavlinkAdapter::missionUploadComplete, &ctx, [&] { done = true; });
        QObject::connect(adapter, &MavlinkAdapter::missionTransferFailed, &ctx, [&] { failed = true; });
        QObject::connect(link, &MySerialPort::handleWaypointDownloadFinish, &ctx, [&] { done = true; });
        QElapsedTimer clock;

        // Up.
        adapter->setInitialCommandCount();
        // Clears the resume state, so the upload starts as a new mission whatever ran before.
        adapter->setMissionResumeStatus(false);
        clock.start();
        adapter->writeMissionCount(rows);
        // If neither signal comes within 600 s, done and failed both stay false. The run then
        // counts as neither exact nor failed, which the check at the end rejects.
        runUntil([&] { return done || failed; }, 600000);
        upSeconds = clock.elapsed() / 1000.0;
        upFrames = framesToVehicle(proxy);
        upFailed = failed;
        // Taken once the upload has ended. It is compared with the station's list and later serves
        // as the reference for the download.
        const QList<mavlink_mission_item_int_t> stored = vehicle->mission(0);
        const QList<MissionCommandData> list = adapter->missionList();
        // Item 0 of the vehicle is home, so item i + 1 there pairs with entry i of the station's
        // list. Comparing the sizes first keeps at(i + 1) within range.
        upExact = done && !failed && stored.size() == list.size() + 1;
        for (int i = 0; upExact && i < list.size(); ++i) {
            const mavlink_mission_item_int_t &it = stored.at(i + 1);
            // The station's values are converted as the message carries them: altitude as float,
            // position as scaled integers. A double such as 30.1 would never equal its own float
            // copy.
            upExact = it.command == list.at(i).getMissionCommand() && it.z == float(list.at(i).getParam7())
                      && it.x == MavRally::scaledDegrees(list.at(i).getParam5())
                      && it.y == MavRally::scaledDegrees(list.at(i).getParam6());
        }

        // Down: the mission the vehicle holds.
        proxy.resetCounters();
        // itemCopies is left alone, because the upload's counts are still to be reported.
        requestCopies.clear();
        done = failed = false;
        clock.start();
        link->m_missionDownloadRequested = true;
        adapter->requestMissionCount();
        runUntil([&] { return done || failed; }, 600000);
        downSeconds = clock.elapsed() / 1000.0;
        downFrames = framesToVehicle(proxy);
        downFailed = failed;
        const MyListModel &model = PlanLists::shared().listModel;
        QList<QPair<int32_t, int32_t>> waypoints;
        // Collects the items expected as rows of the list: plain waypoints with a position. The
        // address test drops home, and works because the loop variable refers into stored itself.
        for (const mavlink_mission_item_int_t &it : stored) {
            if (&it != &stored.first() && it.command == MAV_CMD_NAV_WAYPOINT && it.x != 0 && it.y != 0)
                waypoints << qMakePair(it.x, it.y);
        }
        downExact = done && !failed && model.rows().size() == waypoints.size();
        for (int i = 0; downExact && i < waypoints.size(); ++i) {
            const WaypointData row = model.rows().at(i);
            // The rows hold degrees as text, so converting back may land one unit of 1e-7 degree
            // off. Against 120000100, a row reading 120000101 passes and 120000102 does not.
            downExact = qAbs(qRound64(row.getLatitude().toDouble() * 1e7) - waypoints.at(i).first) <= 1
                        && qAbs(qRound64(row.getLongitude().toDouble() * 1e7) - waypoints.at(i).second) <= 1;
        }
        // Only the two transfers count as time. The comparisons between them are left out, which
        // is what UseManualTime is for.
        state.SetIterationTime(upSeconds + downSeconds);
    }
    state.counters["up_s"] = upSeconds;
    state.counters["down_s"] = downSeconds;
    state.counters["up_frames_sent"] = upFrames;
    state.counters["down_frames_sent"] = downFrames;
    state.counters["up_exact"] = upExact ? 1 : 0;
    state.counters["down_exact"] = downExact ? 1 : 0;
    state.counters["failures_reported"] = (upFailed ? 1 : 0) + (downFailed ? 1 : 0);
    state.counters["rtt_ms"] = adapter->missionRoundTrip().smoothedMs();
    state.counters["rtt_dev_ms"] = adapter->missionRoundTrip().deviationMs();
    state.counters["timeout_ms"] = adapter->missionTimeoutMs();
    state.counters["up_items_received"] = total(itemCopies);
    state.counters["up_most_copies"] = most(itemCopies);
    state.counters["down_requests_received"] = total(requestCopies);
    state.counters["down_most_copies"] = most(requestCopies);
    // The hooks refer to maps on this stack and the vehicle outlives the call, so they must be
    // removed before returning.
    vehicle->removeHandler(itemHook);
    vehicle->removeHandler(requestHook);
    proxy.setLoss(0);
    link->closeSerialPort(0);
    vehicle->stopHeartbeat();
    // Under heavy loss a transfer may fail, as long as the station says so. A failed upload that
    // was reported, followed by an exact download, passes with failures_reported at 1. Ending
    // inexact and silent is the error.
    if ((!upExact && !upFailed) || (!downExact && !downFailed))
        state.SkipWithError("a transfer ended without the exact mission and without a reported failure");
}
// Three loss rates times five seeds give 15 runs, each a single upload and download.
BENCHMARK(BM_MissionOverRadio)
    ->ArgNames({"loss_pct", "seed"})
    ->ArgsProduct({{0, 10, 30}, {1, 2, 3, 4, 5}})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

// The station's own work per item: building the list from the plan rows (the events that would
// answer the vehicle are not run here).
void BM_BuildItems(benchmark::State &state)
{
    MavlinkAdapter *adapter = MavlinkAdapter::getInstance();
    // Made outside the timed loop, so the cost of formatting the rows as text is not measured.
    const QList<WaypointData> rows = plan(kItems);
    for (auto _ : state) {
        // Repeated before each build, so every pass starts from the same state and does the same
        // work.
        adapter->setInitialCommandCount();
        adapter->setMissionResumeStatus(false);
        adapter->writeMissionCount(rows); // the build, then only the count frame goes out
    }
    state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(BM_BuildItems)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Must exist before the benchmarks run, since their sockets, timers and event loops depend on
    // it.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
