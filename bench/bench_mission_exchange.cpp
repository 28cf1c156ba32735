// Mission exchange with the fake vehicle over UDP loopback: a 5,000-item upload and download, each
// bounded by its round trips (one request and one item per sequence number), and the station's own
// cost of building and answering items without a link.

#include "fakevehicle.h"
#include "app/mainwindowglobalcontext.h"
#include "app/settingshandler.h"
#include "link/mavlinkadapter.h"
#include "link/myserialport.h"
#include "link/vehicletypemanager.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <QUdpSocket>
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>

namespace {

constexpr int kItems = 5000;

QList<WaypointData> plan(int n)
{
    QList<WaypointData> rows;
    const QString speed = QString::number(SettingsHandler::getInstance()->getSpeedInMPS(), 'g', 17);
    for (int i = 0; i < n; ++i) {
        WaypointData w;
        w.setLatitude(QString::number(12.0 + i * 1e-5, 'f', 8));
        w.setLongitude(QString::number(77.0 + i * 1e-5, 'f', 8));
        w.setAltitude(QStringLiteral("30"), 0);
        w.setSpeed(speed, 0);
        rows << w;
    }
    return rows;
}

struct UdpRig
{
    FakeVehicle vehicle;
    bool ready = false;
    UdpRig()
    {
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
        QEventLoop loop;
        QTimer::singleShot(500, &loop, &QEventLoop::quit);
        loop.exec();
        ready = link->isSerialPortOpen();
        VehicleTypeManager::getInstance()->setVehicleType(QStringLiteral("ArduCopter V4.3.0"));
        VehicleTypeManager::getInstance()->setVehicleTypeFromMissionStat(QStringLiteral("QuadCopter"));
    }
};

UdpRig &rig()
{
    static std::unique_ptr<UdpRig> r;
    if (!r)
        r = std::make_unique<UdpRig>();
    return *r;
}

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
        QObject ctx;
        QObject::connect(adapter, &MavlinkAdapter::missionUploadComplete, &ctx, [&] {
            ok = true;
            loop.quit();
        });
        QObject::connect(adapter, &MavlinkAdapter::missionTransferFailed, &ctx, [&] { loop.quit(); });
        adapter->writeMissionCount(rows);
        QTimer::singleShot(120000, &loop, &QEventLoop::quit);
        loop.exec();
    }
    if (!ok || rig().vehicle.mission(0).size() != adapter->missionList().size() + 1)
        state.SkipWithError("upload did not complete");
    state.SetItemsProcessed(state.iterations() * (adapter->missionList().size() + 1));
}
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
        std::memset(&it, 0, sizeof it);
        it.command = 16;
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
        link->m_missionDownloadRequested = true;
        adapter->requestMissionCount();
        QTimer::singleShot(120000, &loop, &QEventLoop::quit);
        loop.exec();
    }
    if (!ok || MainWindowGlobalContext::getInstance()->m_listModel.getListCount() != kItems - 1)
        state.SkipWithError("download did not complete");
    state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(BM_DownloadOverUdp)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

// The station's own work per item: building the list from the plan rows (the events that would
// answer the vehicle are not run here).
void BM_BuildItems(benchmark::State &state)
{
    MavlinkAdapter *adapter = MavlinkAdapter::getInstance();
    const QList<WaypointData> rows = plan(kItems);
    for (auto _ : state) {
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
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
