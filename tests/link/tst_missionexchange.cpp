// The mission exchange against the fake vehicle over TCP (through a relay that can lose frames):
// the built item list per vehicle type as the vehicle receives it, the download with its progress
// and acknowledgement, transfers under loss, stray requests, and the mission continuation with its
// resume file.

#include "fakevehicle.h"
#include "linkfixture.h"
#include "lossyproxy.h"
#include "app/mainwindowglobalcontext.h"
#include "app/settingshandler.h"
#include "link/mavlinkadapter.h"
#include "link/myserialport.h"
#include "link/uiupdater.h"
#include "link/vehicletypemanager.h"
#include "messagecapture.h"
#include "vehiclecommands.h"
#include "mission/selectplanbackend.h"
#include "app/planviewpresenter.h"
#include "fence/mavrally.h"

#include <QDir>
#include <cmath>
#include <QEventLoop>
#include <QTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QtTest>

#include <algorithm>
#include <cstring>

namespace {

using Frame = FakeVehicle::Frame;

// Builds one plan row. The coordinates are written with nine decimals because the row takes them
// as text, and the truncation checks need digits beyond the seventh. The default formatting keeps
// six significant digits and would lose them.
WaypointData row(double lat, double lon, double alt, const QString &speed)
{
    WaypointData w;
    w.setLatitude(QString::number(lat, 'f', 9));
    w.setLongitude(QString::number(lon, 'f', 9));
    w.setAltitude(QString::number(alt), Units::Meters);
    w.setSpeed(speed, Units::MetersPerSecond);
    return w;
}

// Sets both halves of the vehicle's identity. The banner alone is not enough, since the Plane and
// QuadPlane rows use the same ArduPlane banner.
void setVehicle(const QString &firmwareBanner, const QString &type)
{
    VehicleTypeManager::getInstance()->setVehicleType(firmwareBanner);
    VehicleTypeManager::getInstance()->setVehicleTypeFromMissionStat(type);
}

// Runs the event loop as the station does (events handled as they come, not in the 10 ms slices of
// qWait, which would stretch every round trip of the exchange) until a or b fired.
bool wait(QSignalSpy &a, QSignalSpy &b, int ms)
{
    // Measures the time limit, which the poll below compares with ms.
    QElapsedTimer t;
    t.start();
    QEventLoop loop;
    QTimer poll;
    // The poll looks at both spies once a millisecond, so the loop ends very soon after a signal
    // while frames are handled the moment they arrive.
    poll.setInterval(1);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (!a.isEmpty() || !b.isEmpty() || t.elapsed() >= ms)
            loop.quit();
    });
    poll.start();
    // A signal may already have fired during the call that started the exchange, and then there is
    // nothing to wait for.
    if (a.isEmpty() && b.isEmpty())
        loop.exec();
    // False means that neither signal came in time. Callers check this first and then look at
    // which of the two spies is filled.
    return !a.isEmpty() || !b.isEmpty();
}

} // namespace

// Runs whole mission transfers between the station and the fake vehicle, with a relay in between
// that drops frames at a set rate. A typical test prepares the vehicle's behaviour, starts an
// upload or download through the adapter, waits for its success or failure signal, and then
// compares the recorded frames and the vehicle's stored mission with what the station built. The
// station's objects are singletons that keep their state, so init puts the settings back before
// each row and cleanup takes out the hooks a test has installed.
class TestMissionExchange : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void uploadPerVehicleType_data();
    void uploadPerVehicleType();
    void uploadUnderLoss_data();
    void uploadUnderLoss();
    void download();
    void downloadUnderLoss_data();
    void downloadUnderLoss();
    void downloadEmptyMission();
    void earlyAcceptanceIsAFailure();
    void lossCostsFewCopies_data();
    void lossCostsFewCopies();
    void lostAcceptanceIsReadBack_data();
    void lostAcceptanceIsReadBack();
    void lossAtTheEndResendsWhatWasAsked_data();
    void lossAtTheEndResendsWhatWasAsked();
    void timeoutFollowsTheRoundTrip();
    void strayRequestsAndItems();
    void continuationFromCommand4();
    void resumeFileIsValidatedOnRead();
    void brokenOffFlightIsKeptForResuming_data();
    void brokenOffFlightIsKeptForResuming();

private:
    // Three rows become six items on a copter: home, take-off, three waypoints and the return.
    // Many expected numbers below rest on this.
    QList<WaypointData> threeRows() const;
    // What the vehicle holds against what the station built: every field of every item.
    void compareHeldMission() const;
    void startDownload();

    MySerialPort *m_link = nullptr;
    MavlinkAdapter *m_adapter = nullptr;
    FakeVehicle m_vehicle;
    LossyProxy m_proxy{4242};
    // The plan speed from the settings, read once. The rows carry this speed, and the expected
    // command lists hold for rows that do.
    double m_planSpeed = 0;
    // Ids of the handlers a test has added, kept so that cleanup can remove them even if the test
    // stopped at a failed check.
    QList<int> m_handlers;
};

// The order matters: the vehicle must listen before the relay can be given its port, and the
// station is connected to the relay's port, not to the vehicle's, so that the traffic passes
// through it.
void TestMissionExchange::initTestCase()
{
    m_link = MySerialPort::getInstance();
    m_adapter = MavlinkAdapter::getInstance();
    m_vehicle.setParamAutoReply(false);
    m_vehicle.setCommandAutoReply(false);
    QVERIFY(m_vehicle.listenTcp());
    QVERIFY(m_proxy.listen(m_vehicle.tcpPort()));
    const QString failure = openTcpLinkVia(m_link, m_vehicle, m_proxy.port(), 100);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    m_planSpeed = SettingsHandler::getInstance()->getSpeedInMPS();
}

// The handlers and send filters capture local variables of the test by reference. Left in place,
// they would write to dead stack memory with the next frame.
void TestMissionExchange::cleanup()
{
    for (int id : qAsConst(m_handlers))
        m_vehicle.removeHandler(id);
    m_handlers.clear();
    m_vehicle.setSendFilter({});
    m_vehicle.setMissionEarlyAccept(-1);
}

// Puts vehicle, settings and adapter into the same state before every row, since the tests change
// all three.
void TestMissionExchange::init()
{
    // Loss goes off first, and events then run for a moment so that late frames of the previous
    // test arrive before the record is cleared.
    m_proxy.setLoss(0);
    FakeVehicle::processEventsFor(20);
    m_vehicle.clearFrames();
    m_vehicle.setMissionAutoReply(true);
    m_vehicle.setMissionUploadResult(0);
    SettingsHandler::getInstance()->setMissionPlanType(0);
    SettingsHandler::getInstance()->setCameraTriggAtDistance(0);
    SettingsHandler::getInstance()->setCameraAction(0);
    SettingsHandler::getInstance()->setGimbalAction(0);
    SettingsHandler::getInstance()->setDoDelayAction(0);
    m_adapter->setInitialCommandCount();
    // With the resume status set, an upload sends the stored continuation and not the rows it is
    // given, as continuationFromCommand4 shows.
    m_adapter->setMissionResumeStatus(false);
    // Ends a download that an earlier test may have left waiting for an item.
    m_adapter->stopRequestMission();
    setVehicle(QStringLiteral("ArduCopter V4.3.0"), QStringLiteral("QuadCopter"));
}

QList<WaypointData> TestMissionExchange::threeRows() const
{
    // Seventeen significant digits bring a double back unchanged from text. With fewer, the rows
    // could differ slightly from the plan speed.
    const QString speed = QString::number(m_planSpeed, 'g', 17);
    // The eighth decimals are chosen to tell truncation from rounding, and the third row is
    // negative to tell truncation from flooring.
    return {row(12.97160019, 77.59460015, 30, speed), row(12.9726001, 77.5956001, 35, speed),
            row(-12.97360019, -77.59660015, 40, speed)};
}

// The commands are MAV_CMD numbers: 22 take-off, 84 VTOL take-off, 178 speed change, 16 waypoint,
// 189 start of the landing sequence, 21 land and 20 return to launch. The second 16 near the end
// of the plane lists is the approach point.
void TestMissionExchange::uploadPerVehicleType_data()
{
    QTest::addColumn<QString>("banner");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QList<int>>("commands"); // after the home item
    QTest::addColumn<bool>("landing");        // a landing set near the last row
    QTest::newRow("copter") << "ArduCopter V4.3.0" << "QuadCopter" << QList<int>{22, 16, 16, 16, 20} << true;
    QTest::newRow("plane") << "ArduPlane V4.3.0" << "Plane" << QList<int>{84, 178, 16, 16, 16, 189, 16, 21} << true;
    QTest::newRow("quad-plane") << "ArduPlane V4.3.0" << "QuadPlane" << QList<int>{84, 178, 16, 16, 16, 189, 16, 21}
                                << true;
    // A landing never set is not flown at 0, 0: the plane returns to launch.
    QTest::newRow("plane, no landing") << "ArduPlane V4.3.0" << "Plane" << QList<int>{84, 178, 16, 16, 16, 20}
                                       << false;
}

// Uploads the same three rows for each vehicle type without loss, then checks the frames of the
// exchange field by field, from the count to the last item.
void TestMissionExchange::uploadPerVehicleType()
{
    QFETCH(QString, banner);
    QFETCH(QString, type);
    QFETCH(QList<int>, commands);
    QFETCH(bool, landing);
    setVehicle(banner, type);
    SettingsHandler *settings = SettingsHandler::getInstance();
    const QGeoCoordinate approach(-12.9746, -77.5966);
    const QGeoCoordinate land(-12.9756, -77.5966);
    settings->setLandAltitude(25);
    // A default QGeoCoordinate is invalid and stands for a landing place that was not set.
    settings->setLandAltCoord(landing ? approach : QGeoCoordinate());
    settings->setLandCoord(landing ? land : QGeoCoordinate());
    QSignalSpy done(m_adapter, &MavlinkAdapter::missionUploadComplete);
    QSignalSpy failed(m_adapter, &MavlinkAdapter::missionTransferFailed);
    const QList<WaypointData> rows = threeRows();
    m_adapter->writeMissionCount(rows);
    QVERIFY(wait(done, failed, 10000));
    // Checked before the success count, so that a refused upload is reported as a failure and not
    // merely as a missing signal.
    QCOMPARE(failed.count(), 0);
    QCOMPARE(done.count(), 1);

    // Every frame of the exchange as the vehicle saw it.
    const QList<Frame> counts = m_vehicle.framesOf(MAVLINK_MSG_ID_MISSION_COUNT);
    QCOMPARE(counts.size(), 2); // the mission, then the rally list
    const auto count = counts.at(0).decode<mavlink_mission_count_t>();
    // The home item travels as sequence 0 but is not part of the expected list, so the copter's
    // five commands are announced as six items.
    QCOMPARE(int(count.count), commands.size() + 1);
    QCOMPARE(int(count.target_system), 1);
    QCOMPARE(int(count.target_component), 0);
    QCOMPARE(int(count.mission_type), 0);
    QCOMPARE(int(counts.at(1).decode<mavlink_mission_count_t>().mission_type), 2);

    const QList<Frame> items = m_vehicle.framesOf(MAVLINK_MSG_ID_MISSION_ITEM_INT);
    // Without loss each item is sent just once, so a surplus here would mean a needless repeat.
    QCOMPARE(items.size(), commands.size() + 1);
    for (int i = 0; i < items.size(); ++i) {
        QCOMPARE(int(items.at(i).sysid), 255);
        QCOMPARE(int(items.at(i).compid), 190);
        const auto it = items.at(i).decode<mavlink_mission_item_int_t>();
        QCOMPARE(int(it.seq), i);
        QCOMPARE(int(it.target_system), 1);
        QCOMPARE(int(it.target_component), 0);
        QCOMPARE(int(it.mission_type), 0);
        QCOMPARE(int(it.autocontinue), 1);
        if (i == 0) {
            // The home item.
            QCOMPARE(int(it.command), 16);
            QCOMPARE(int(it.frame), 0);
            QCOMPARE(it.x, 0);
            QCOMPARE(it.y, 0);
            QCOMPARE(it.z, 5.0f);
            continue;
        }
        // Item i on the wire is command i - 1 of the list, because home comes first.
        QCOMPARE(int(it.command), commands.at(i - 1));
    }
    // Waypoints: degrees x 10^7 truncated toward zero (rounding would give ...002), negative too.
    const int first = type == QLatin1String("QuadCopter") ? 2 : 3;
    // The first row follows home and take-off on the copter, index 2, and also the speed change on
    // the planes, index 3. Its latitude 12.97160019 scales to 129716001.9 and is sent as
    // 129716001.
    const auto w1 = items.at(first).decode<mavlink_mission_item_int_t>();
    QCOMPARE(w1.x, 129716001);
    QCOMPARE(w1.y, 775946001);
    QCOMPARE(w1.z, 30.0f);
    QCOMPARE(int(w1.frame), 3);
    const auto w3 = items.at(first + 2).decode<mavlink_mission_item_int_t>();
    // -12.97360019 scales to -129736001.9. Flooring would give -129736002, so this value shows
    // that the cut is toward zero on both sides of the equator.
    QCOMPARE(w3.x, -129736001);
    QCOMPARE(w3.y, -775966001);
    // With a landing set, the last item is the touch-down point and the one before it is the
    // approach at the landing altitude of 25. The lists that end in 20 have neither.
    if (commands.last() == MAV_CMD_NAV_LAND) {
        const auto touchDown = items.last().decode<mavlink_mission_item_int_t>();
        QCOMPARE(touchDown.x, int32_t(std::trunc(land.latitude() * 1e7)));
        QCOMPARE(touchDown.y, int32_t(std::trunc(land.longitude() * 1e7)));
        const auto approachItem = items.at(items.size() - 2).decode<mavlink_mission_item_int_t>();
        QCOMPARE(approachItem.x, int32_t(std::trunc(approach.latitude() * 1e7)));
        QCOMPARE(approachItem.z, 25.0f);
    }
    // The vehicle stored exactly what was sent.
    QCOMPARE(m_vehicle.mission(0).size(), commands.size() + 1);
    // This count is one less than the number of built items: 4 for the copter's five commands.
    QCOMPARE(m_adapter->getMissionListCount(), commands.size() - 1);
}

void TestMissionExchange::uploadUnderLoss_data()
{
    QTest::addColumn<double>("loss");
    QTest::newRow("20 % both ways") << 0.2;
    QTest::newRow("35 % both ways") << 0.35;
}

// Loss is random, so the test accepts two endings: the complete mission on the vehicle, or a
// failure signal with its message. A success signal with a shorter or different mission is what it
// rules out.
void TestMissionExchange::uploadUnderLoss()
{
    QFETCH(double, loss);
    QList<WaypointData> rows;
    const QString speed = QString::number(m_planSpeed, 'g', 17);
    for (int i = 0; i < 4; ++i)
        rows << row(10 + i * 0.001, 20 + i * 0.001, 30 + i, speed);
    m_proxy.setLoss(loss);
    QSignalSpy done(m_adapter, &MavlinkAdapter::missionUploadComplete);
    QSignalSpy failed(m_adapter, &MavlinkAdapter::missionTransferFailed);
    m_adapter->writeMissionCount(rows);
    // The limit is long because each lost frame costs a timeout. The test ends as soon as either
    // signal comes.
    QVERIFY(wait(done, failed, 120000));
    m_proxy.setLoss(0);
    // Never a silent partial: the exact mission, or the failure told.
    if (!done.isEmpty()) {
        const QList<mavlink_mission_item_int_t> stored = m_vehicle.mission(0);
        const QList<MissionCommandData> list = m_adapter->missionList();
        // The vehicle holds home in addition to the built items, which is why the loop compares
        // index i + 1 there with index i here.
        QCOMPARE(stored.size(), list.size() + 1);
        for (int i = 0; i < list.size(); ++i) {
            QCOMPARE(int(stored.at(i + 1).command), int(list.at(i).getMissionCommand()));
            QCOMPARE(stored.at(i + 1).z, float(list.at(i).getParam7()));
        }
    } else {
        // The first argument of the failure signal is the text meant for the operator.
        QVERIFY(failed.at(0).at(0).toString().startsWith(QLatin1String("Mission upload")));
    }
    // At this loss the retries are all but certain to carry it through.
    if (loss <= 0.2)
        QCOMPARE(done.count(), 1);
}

// Marks a download as requested on the link and then asks for the number of items. The rest of the
// exchange runs from the vehicle's replies, so the caller has to let the event loop run.
void TestMissionExchange::startDownload()
{
    m_link->m_missionDownloadRequested = true;
    m_adapter->requestMissionCount();
}

// Follows one download without loss: progress values, resulting rows, order of the requests and
// the closing acknowledgement. Home and the take-off item are transferred but add no row, so four
// items give two.
void TestMissionExchange::download()
{
    m_vehicle.setMission({MavFrames::missionItemInt(0, 16, 0, 0, 0), MavFrames::missionItemInt(0, 22, 0, 0, 20), MavFrames::missionItemInt(0, 16, 12.5, 77.25, 15.5),
                          MavFrames::missionItemInt(0, 16, 12.75, 77.5, 123.4567f)});
    MyListModel &list = PlanLists::shared().listModel;
    list.addAsset(QGeoCoordinate(1, 1), "1", "1", {}, {}, {}, {}, {}, {}, {}); // emptied by the download
    QList<float> progress;
    // The connection ends when this object is destroyed with the test. Its lambda writes to the
    // local progress list and must not outlive it.
    auto ctx = std::make_unique<QObject>();
    connect(m_link, &MySerialPort::handleRequestNextWaypoint, ctx.get(),
            [&] { progress << m_link->getMissiDownloadProgress(); });
    QSignalSpy finished(m_link, &MySerialPort::handleWaypointDownloadFinish);
    QSignalSpy failed(m_adapter, &MavlinkAdapter::missionTransferFailed);
    startDownload();
    QVERIFY(wait(finished, failed, 10000));
    QCOMPARE(failed.count(), 0);
    QCOMPARE(finished.count(), 1);
    // One sample for each of the four requests. The first reads 1.0, then come 0/4, 1/4 and 2/4,
    // and the value is 1.0 again once the download has finished.
    QCOMPARE(progress, (QList<float>{1.0f, 0.0f, 0.25f, 0.5f}));
    QCOMPARE(m_link->getMissiDownloadProgress(), 1.0f);

    // Two waypoint rows; the first one set the flight altitude.
    QCOMPARE(list.getListCount(), 2);
    QCOMPARE(list.getLatitudeFromList(0), 12.5);
    QCOMPARE(list.getLongitudeFromList(1), 77.5);
    QCOMPARE(list.rows().at(0).getAltitude(), QStringLiteral("15.5"));
    // The altitude is kept as text with six significant digits, so 123.4567 becomes 123.457.
    QCOMPARE(list.rows().at(1).getAltitude(), QStringLiteral("123.457"));
    // The take-off item's altitude of 20 is not used for this.
    QCOMPARE(SettingsHandler::getInstance()->getFlightAltitude(), 15.5);

    // Requests one at a time for 0..3, then the acknowledgement.
    QList<int> asked;
    for (const Frame &f : m_vehicle.framesOf(MAVLINK_MSG_ID_MISSION_REQUEST_INT))
        asked << f.decode<mavlink_mission_request_int_t>().seq;
    QCOMPARE(asked, (QList<int>{0, 1, 2, 3}));
    // The finish signal can come before the vehicle has received the acknowledgement, so the check
    // is repeated until it arrives.
    QTRY_COMPARE(m_vehicle.count(MAVLINK_MSG_ID_MISSION_ACK), 1);
    const Frame ack = m_vehicle.framesOf(MAVLINK_MSG_ID_MISSION_ACK).first();
    QCOMPARE(int(ack.compid), 0);
    QCOMPARE(int(ack.decode<mavlink_mission_ack_t>().type), 0);
    // -1 means that no item is awaited any more. A value left over would let a late item be taken
    // for part of a transfer.
    QCOMPARE(m_adapter->awaitedMissionItem(), -1);
}

void TestMissionExchange::downloadUnderLoss_data()
{
    QTest::addColumn<double>("loss");
    QTest::newRow("20 % both ways") << 0.2;
    QTest::newRow("35 % both ways") << 0.35;
}

// As with the upload, either a complete list or a reported failure is accepted. The altitudes 1 to
// 6 serve as labels, so a row that is missing, doubled or out of order shows up as a wrong number.
void TestMissionExchange::downloadUnderLoss()
{
    QFETCH(double, loss);
    QList<mavlink_mission_item_int_t> mission{MavFrames::missionItemInt(0, 16, 0, 0, 0)};
    for (int i = 1; i < 7; ++i)
        mission << MavFrames::missionItemInt(0, 16, 10 + i * 0.001, 20 + i * 0.001, float(i));
    m_vehicle.setMission(mission);
    QSignalSpy finished(m_link, &MySerialPort::handleWaypointDownloadFinish);
    QSignalSpy failed(m_adapter, &MavlinkAdapter::missionTransferFailed);
    m_proxy.setLoss(loss);
    startDownload();
    QVERIFY(wait(finished, failed, 120000));
    m_proxy.setLoss(0);
    MyListModel &list = PlanLists::shared().listModel;
    if (!finished.isEmpty()) {
        // Exactly the vehicle's waypoints, each once, in order.
        QCOMPARE(list.getListCount(), 6);
        for (int i = 0; i < 6; ++i)
            QCOMPARE(list.rows().at(i).getAltitude(), QString::number(i + 1));
    } else {
        QVERIFY(failed.at(0).at(0).toString().startsWith(QLatin1String("Mission download failed")));
        // After a failure the list must not look complete, which all six rows would.
        QVERIFY(list.getListCount() < 6);
    }
    if (loss <= 0.2)
        QCOMPARE(finished.count(), 1);
}

// A count of zero ends the download at once. No item is requested, but the acknowledgement is
// still sent and the progress still reaches 1.0.
void TestMissionExchange::downloadEmptyMission()
{
    m_vehicle.setMission({});
    QSignalSpy finished(m_link, &MySerialPort::handleWaypointDownloadFinish);
    startDownload();
    QTRY_COMPARE(finished.count(), 1);
    QCOMPARE(m_link->getMissiDownloadProgress(), 1.0f);
    QTRY_COMPARE(m_vehicle.count(MAVLINK_MSG_ID_MISSION_ACK), 1);
    QCOMPARE(m_vehicle.count(MAVLINK_MSG_ID_MISSION_REQUEST_INT), 0);
}

// An acceptance alone does not prove success. The station also has to compare it with how far the
// requests had come.
void TestMissionExchange::earlyAcceptanceIsAFailure()
{
    // The vehicle takes three items of six (home and five) and accepts.
    m_vehicle.setMissionEarlyAccept(3);
    QSignalSpy done(m_adapter, &MavlinkAdapter::missionUploadComplete);
    QSignalSpy failed(m_adapter, &MavlinkAdapter::missionTransferFailed);
    m_adapter->writeMissionCount(threeRows());
    QVERIFY(wait(done, failed, 10000));
    QCOMPARE(done.count(), 0);
    QCOMPARE(failed.count(), 1);
    const QString message = failed.at(0).at(0).toString();
    QVERIFY2(message.startsWith(QLatin1String("Mission upload failed")), qPrintable(message));
    // The message tells the operator how much arrived: three items out of home, take-off, three
    // waypoints and return.
    QVERIFY2(message.contains(QLatin1String("3 of 6")), qPrintable(message));
    QVERIFY(!m_adapter->missionUploadRunning());
    QCOMPARE(m_vehicle.mission(0).size(), 3);
    // The acceptance ends the sending, so the other three items are not sent.
    QCOMPARE(m_vehicle.count(MAVLINK_MSG_ID_MISSION_ITEM_INT), 3);
}

// Builds the item expected at each sequence number from the adapter's list and compares it with
// the stored one byte by byte. A failed check returns from this helper only: the test is marked as
// failed, but its caller goes on.
void TestMissionExchange::compareHeldMission() const
{
    const QList<mavlink_mission_item_int_t> held = m_vehicle.mission(0);
    const QList<MissionCommandData> built = m_adapter->missionList();
    QCOMPARE(held.size(), built.size() + 1);
    mavlink_mission_item_int_t home;
    // Zeroing the struct first gives the fields not set below a known value, which the byte
    // comparison needs.
    std::memset(&home, 0, sizeof home);
    home.command = MAV_CMD_NAV_WAYPOINT;
    home.frame = MAV_FRAME_GLOBAL;
    home.autocontinue = 1;
    home.z = 5.0f;
    for (int seq = 0; seq < held.size(); ++seq) {
        mavlink_mission_item_int_t want = home;
        if (seq > 0) {
            // Sequence 0 is home, so item seq is built from record seq - 1.
            const MissionCommandData &r = built.at(seq - 1);
            want.param1 = float(r.getParam1());
            want.param2 = float(r.getParam2());
            want.param3 = float(r.getParam3());
            want.param4 = float(r.getParam4());
            // Degrees are turned into the scaled integers of the message, so x and y are compared
            // as they were sent, after truncation.
            want.x = MavRally::scaledDegrees(r.getParam5());
            want.y = MavRally::scaledDegrees(r.getParam6());
            want.z = float(r.getParam7());
            want.command = r.getMissionCommand();
            want.frame = uint8_t(r.getFrameType());
            want.current = uint8_t(r.getCurrent());
            want.autocontinue = uint8_t(r.getAutoContinue());
        }
        // The sequence number, target and mission type belong to the transfer and not to the
        // record, so they are set here for home and records alike.
        want.seq = uint16_t(seq);
        want.target_system = 1;
        want.target_component = 0;
        want.mission_type = 0;
        mavlink_mission_item_int_t got = held.at(seq);
        QVERIFY2(std::memcmp(&got, &want, sizeof got) == 0, qPrintable(QStringLiteral("item %1").arg(seq)));
    }
}

void TestMissionExchange::lossCostsFewCopies_data()
{
    // The limits apply to copies that reach the vehicle; those lost on the way are not counted.
    // With 41 items, 1.5 copies per item allow 61 arrivals in total.
    QTest::addColumn<double>("loss");
    QTest::addColumn<double>("copiesPerItem"); // at most, received by the vehicle
    QTest::addColumn<int>("mostCopies");       // of any one item
    // A frame lost either way costs one item again; the vehicle's own repeat comes only after a
    // second of silence, which the station's time-out never leaves.
    QTest::newRow("10 % both ways") << 0.1 << 1.5 << 4;
    QTest::newRow("30 % both ways") << 0.3 << 2.0 << 8;
}

// Checks how the upload recovers as well as its result. It must finish, leave the exact mission on
// the vehicle, and repeat few items. A station that resent whole stretches of the mission after a
// loss would pass the first two checks and fail the last.
void TestMissionExchange::lossCostsFewCopies()
{
    QFETCH(double, loss);
    QFETCH(double, copiesPerItem);
    QFETCH(int, mostCopies);
    // Planned on the map as the operator does: home and 40 waypoints.
    PlanViewPresenter p;
    p.clearPlan();
    p.setTool(PlanViewPresenter::WaypointTool);
    // The points step north by 0.0001 degrees and alternate between two longitudes, so
    // neighbouring items differ in both coordinates.
    for (int i = 0; i < 41; ++i)
        QVERIFY(p.addWaypoint(47.397 + i * 1e-4, 8.545 + (i % 2) * 1e-4));
    // With the stored mission emptied, what compareHeldMission finds afterwards can only come from
    // this upload.
    m_vehicle.setMission({});
    QMap<int, int> copies;
    // Counts arriving mission items and returns false, so the vehicle still handles them.
    // Returning true would swallow the frame, as lossAtTheEndResendsWhatWasAsked does.
    m_handlers << m_vehicle.addHandler(MAVLINK_MSG_ID_MISSION_ITEM_INT, [&](const Frame &f) {
        const auto it = f.decode<mavlink_mission_item_int_t>();
        if (it.mission_type == 0)
            ++copies[it.seq];
        return false;
    });
    // The vehicle's counter runs on across tests, so the check at the end uses the difference from
    // this value.
    const int repeatsBefore = m_vehicle.missionRequestsRepeated();
    QSignalSpy done(m_adapter, &MavlinkAdapter::missionUploadComplete);
    QSignalSpy failed(m_adapter, &MavlinkAdapter::missionTransferFailed);
    m_proxy.setLoss(loss);
    QVERIFY2(p.uploadMission(), qPrintable(p.message()));
    QVERIFY(wait(done, failed, 60000));
    m_proxy.setLoss(0);
    QVERIFY2(failed.isEmpty(), qPrintable(failed.value(0).value(0).toString()));
    QCOMPARE(done.count(), 1);
    QVERIFY(!p.uploading());
    compareHeldMission();

    const int items = m_adapter->missionList().size() + 1;
    QVERIFY(items > 40);
    int received = 0, most = 0;
    for (int seq = 0; seq < items; ++seq) {
        // Rules out an item that the vehicle never received, which the totals alone could hide
        // behind extra copies of others.
        QVERIFY2(copies.value(seq) >= 1, qPrintable(QStringLiteral("item %1 never arrived").arg(seq)));
        received += copies.value(seq);
        most = std::max(most, copies.value(seq));
    }
    QVERIFY2(received <= copiesPerItem * items, qPrintable(QStringLiteral("%1 copies of %2 items").arg(received).arg(items)));
    QVERIFY2(most <= mostCopies, qPrintable(QStringLiteral("%1 copies of one item").arg(most)));
    // Every lost request was made good by the station, not by the vehicle's repeat a second later.
    QVERIFY2(m_vehicle.missionRequestsRepeated() - repeatsBefore <= 1,
             qPrintable(QString::number(m_vehicle.missionRequestsRepeated() - repeatsBefore)));
}

void TestMissionExchange::lostAcceptanceIsReadBack_data()
{
    // Six items (home and five) with the acceptance of the last one lost on the way.
    QTest::addColumn<int>("result");       // what the vehicle answers the last item with
    QTest::addColumn<int>("heldBefore");   // items of the vehicle's earlier mission
    QTest::addColumn<QString>("failure");  // empty: the upload ends accepted
    // The two lengths decide how the station can find out what happened. If the vehicle holds 3
    // items where 6 were sent, the count settles it. If it already held 6, the count proves
    // nothing and the last item has to be compared.
    QTest::newRow("accepted: the vehicle holds the mission") << 0 << 3 << QString();
    QTest::newRow("accepted, an earlier mission of the same length") << 0 << 6 << QString();
    QTest::newRow("refused: the vehicle keeps a shorter mission") << 1 << 3 << "holds 3 of the 6 items";
    QTest::newRow("refused: an earlier mission of the same length")
        << 1 << 6 << "last item is not the one sent";
}

// Drops the vehicle's answer to the final item, so the station cannot tell acceptance from refusal
// and has to read back what the vehicle holds. The filter drops one acknowledgement only, so the
// later traffic passes normally.
void TestMissionExchange::lostAcceptanceIsReadBack()
{
    QFETCH(int, result);
    QFETCH(int, heldBefore);
    QFETCH(QString, failure);
    QList<mavlink_mission_item_int_t> before;
    // These items lie far from the uploaded ones, so the last item of the old mission cannot equal
    // the last one sent.
    for (int i = 0; i < heldBefore; ++i)
        before << MavFrames::missionItemInt(uint16_t(i), 16, 1 + i * 0.001, 2, 10);
    m_vehicle.setMission(before);
    m_vehicle.setMissionUploadResult(uint8_t(result));
    bool lost = false;
    m_vehicle.setSendFilter([&](const mavlink_message_t &m) {
        // Returning false lets a message through. Acknowledgements for other mission types, such
        // as the rally list, pass as well.
        if (lost || m.msgid != MAVLINK_MSG_ID_MISSION_ACK || mavlink_msg_mission_ack_get_mission_type(&m) != 0)
            return false;
        lost = true;
        return true;
    });
    QSignalSpy done(m_adapter, &MavlinkAdapter::missionUploadComplete);
    QSignalSpy failed(m_adapter, &MavlinkAdapter::missionTransferFailed);
    m_adapter->writeMissionCount(threeRows());
    QVERIFY(wait(done, failed, 20000));
    QVERIFY(lost);
    QVERIFY(!m_adapter->missionUploadRunning());
    if (failure.isEmpty()) {
        QVERIFY2(failed.isEmpty(), qPrintable(failed.value(0).value(0).toString()));
        QCOMPARE(done.count(), 1);
        compareHeldMission();
    } else {
        QCOMPARE(done.count(), 0);
        QCOMPARE(failed.count(), 1);
        const QString message = failed.at(0).at(0).toString();
        QVERIFY2(message.startsWith(QLatin1String("Mission upload failed")) && message.contains(failure),
                 qPrintable(message));
        // A refusing vehicle keeps its earlier mission, so its length is unchanged.
        QCOMPARE(m_vehicle.mission(0).size(), heldBefore);
    }
    // The mission was read back, not uploaded again: one count, the list asked for, then the last
    // item; the read ends with the station's acknowledgement.
    int counts = 0;
    // Counts of other types are left out, because a successful upload is followed by one for the
    // rally list.
    for (const Frame &f : m_vehicle.framesOf(MAVLINK_MSG_ID_MISSION_COUNT))
        counts += f.decode<mavlink_mission_count_t>().mission_type == 0 ? 1 : 0;
    QCOMPARE(counts, 1);
    QCOMPARE(m_vehicle.count(MAVLINK_MSG_ID_MISSION_REQUEST_LIST), 1);
    // The last item is read only when the count matches.
    const bool countMatches = result == 0 || heldBefore == 6;
    const QList<Frame> asked = m_vehicle.framesOf(MAVLINK_MSG_ID_MISSION_REQUEST_INT);
    QCOMPARE(asked.size(), countMatches ? 1 : 0);
    if (countMatches)
        QCOMPARE(int(asked.at(0).decode<mavlink_mission_request_int_t>().seq), 5);
    // The station's acknowledgement is sent as the upload is reported; it reaches the vehicle after.
    if (countMatches)
        QTRY_COMPARE_WITH_TIMEOUT(m_vehicle.count(MAVLINK_MSG_ID_MISSION_ACK), 1, 2000);
    else
        QCOMPARE(m_vehicle.count(MAVLINK_MSG_ID_MISSION_ACK), 0);
    m_vehicle.setMissionUploadResult(0);
}

void TestMissionExchange::lossAtTheEndResendsWhatWasAsked_data()
{
    // Six items (home and five): seq 5 is the last.
    QTest::addColumn<QString>("lost");
    QTest::addColumn<int>("resentSeq");
    QTest::newRow("last item") << "item" << 5;
    QTest::newRow("request for the last item") << "request" << 4;
    QTest::newRow("acceptance") << "ack" << 5;
}

// Loses one frame near the end and checks that the station repeats just the item that was last
// asked for. If the request for item 5 is lost, the last request it has seen is for item 4, so it
// sends 4 again. If item 5 or the acceptance is lost, it sends 5 again.
void TestMissionExchange::lossAtTheEndResendsWhatWasAsked()
{
    QFETCH(QString, lost);
    QFETCH(int, resentSeq);
    constexpr int kLast = 5;
    bool gone = false;
    if (lost == QLatin1String("item")) {
        m_handlers << m_vehicle.addHandler(MAVLINK_MSG_ID_MISSION_ITEM_INT, [&](const Frame &f) {
            const auto it = f.decode<mavlink_mission_item_int_t>();
            if (gone || it.mission_type != 0 || it.seq != kLast)
                return false;
            gone = true; // swallowed as if the radio had lost it
            return true;
        });
    } else {
        const uint32_t msgid = lost == QLatin1String("request") ? MAVLINK_MSG_ID_MISSION_REQUEST_INT
                                                                : MAVLINK_MSG_ID_MISSION_ACK;
        // msgid is captured by value because it belongs to this block, while the filter is used
        // after the block has ended.
        m_vehicle.setSendFilter([&, msgid](const mavlink_message_t &m) {
            if (gone || m.msgid != msgid)
                return false;
            if (msgid == MAVLINK_MSG_ID_MISSION_ACK) {
                gone = mavlink_msg_mission_ack_get_mission_type(&m) == 0;
            } else {
                // Only the request for the last mission item is dropped. Earlier requests, and
                // those of the rally list, pass.
                gone = mavlink_msg_mission_request_int_get_mission_type(&m) == 0
                       && mavlink_msg_mission_request_int_get_seq(&m) == kLast;
            }
            return gone;
        });
    }
    QSignalSpy done(m_adapter, &MavlinkAdapter::missionUploadComplete);
    QSignalSpy failed(m_adapter, &MavlinkAdapter::missionTransferFailed);
    m_adapter->writeMissionCount(threeRows());
    QVERIFY(wait(done, failed, 20000));
    QVERIFY2(failed.isEmpty(), qPrintable(failed.value(0).value(0).toString()));
    QCOMPARE(done.count(), 1);
    // Without this check the test could pass although no frame had been lost.
    QVERIFY(gone);

    // The upload was not started over: one count, every item once but the one asked for last.
    int counts = 0;
    for (const Frame &f : m_vehicle.framesOf(MAVLINK_MSG_ID_MISSION_COUNT))
        counts += f.decode<mavlink_mission_count_t>().mission_type == 0 ? 1 : 0;
    QCOMPARE(counts, 1);
    // The record also contains the frame that the handler swallowed, so a lost item 5 counts twice
    // here: the lost copy and its repeat.
    QMap<int, int> sent;
    for (const Frame &f : m_vehicle.framesOf(MAVLINK_MSG_ID_MISSION_ITEM_INT))
        ++sent[f.decode<mavlink_mission_item_int_t>().seq];
    for (int seq = 0; seq <= kLast; ++seq)
        QCOMPARE(sent.value(seq), seq == resentSeq ? 2 : 1);
    QCOMPARE(m_vehicle.mission(0).size(), kLast + 1);
}

// The timeout is measured, not fixed. This upload runs without loss, so it supplies clean round
// trips to learn from.
void TestMissionExchange::timeoutFollowsTheRoundTrip()
{
    // Over loopback the round trip is a few milliseconds: the time-out follows it down to the
    // floor of a 57,600-baud radio, never below.
    const RoundTripEstimator::Limits limits = MavlinkAdapter::missionRoundTripLimits();
    // 67 bytes at 5,760 bytes per second take 11.6 ms. A lower floor would repeat items on such a
    // radio before an answer could possibly arrive.
    QVERIFY(limits.minTimeoutMs >= 11); // a MAVLink 2 item and its request: 67 bytes at 5,760 bytes/s
    QSignalSpy done(m_adapter, &MavlinkAdapter::missionUploadComplete);
    QSignalSpy failed(m_adapter, &MavlinkAdapter::missionTransferFailed);
    m_adapter->writeMissionCount(threeRows());
    QVERIFY(wait(done, failed, 10000));
    QCOMPARE(done.count(), 1);
    QVERIFY(m_adapter->missionRoundTrip().hasSample());
    // The upper bound shows that the timeout has come down to suit the fast link.
    QVERIFY2(m_adapter->missionTimeoutMs() < 500, qPrintable(QString::number(m_adapter->missionTimeoutMs())));
    QVERIFY(m_adapter->missionTimeoutMs() >= limits.minTimeoutMs);
}

// Sends the station requests and items that it must not act on. A complete upload runs first, then
// the vehicle's automatic mission replies are turned off, so that the requests that follow are the
// ones written here.
void TestMissionExchange::strayRequestsAndItems()
{
    m_adapter->writeMissionCount(threeRows());
    QSignalSpy done(m_adapter, &MavlinkAdapter::missionUploadComplete);
    QTRY_COMPARE(done.count(), 1);
    m_vehicle.setMissionAutoReply(false);
    // Sends one item request as the given component and sets the component id back to 1, so that
    // later frames come from the autopilot again.
    auto request = [&](uint16_t seq, uint8_t type, uint8_t compid = 1) {
        mavlink_mission_request_int_t rq;
        std::memset(&rq, 0, sizeof rq);
        rq.seq = seq;
        rq.target_system = 255;
        rq.target_component = 190;
        rq.mission_type = type;
        m_vehicle.setComponentId(compid);
        m_vehicle.send(MAVLINK_MSG_ID_MISSION_REQUEST_INT, rq);
        m_vehicle.setComponentId(1);
    };
    QSignalSpy passed(m_link, &MySerialPort::handleMissionUploadItems);
    m_vehicle.clearFrames();
    {
        MessageCapture capture;
        // A running upload: seq 40000 is passed on unsigned and answers nothing.
        m_adapter->writeMissionCount(threeRows());
        request(40000, 0);
        QTRY_COMPARE(passed.count(), 1);
        // Read as a signed 16-bit number, 40000 would appear as -25536.
        QCOMPARE(passed.at(0).at(0).toInt(), 40000);
        QVERIFY(!capture.firstContaining(QStringLiteral("beyond the mission")).isNull());
        // Fence and rally requests, and another component, get no mission item.
        request(1, 1);
        request(1, 2);
        // The same request as a valid one except for its sender, component 154. Only the component
        // that the mission is being sent to may ask for items.
        request(1, 0, 154);
        // Barrier: a real request of the same upload is answered (and, unanswered, answered again):
        // item 2 only, whatever came before it.
        request(2, 0);
        QTRY_VERIFY(m_vehicle.count(MAVLINK_MSG_ID_MISSION_ITEM_INT) >= 1);
        // Gives late answers to the stray requests time to arrive. An answer to any of them would
        // carry a number other than 2 and fail the loop below.
        FakeVehicle::processEventsFor(50);
        for (const Frame &f : m_vehicle.framesOf(MAVLINK_MSG_ID_MISSION_ITEM_INT))
            QCOMPARE(int(f.decode<mavlink_mission_item_int_t>().seq), 2);
    }
    // An ACK ends the upload (this one, early, as a failure); later requests answer nothing and
    // nothing is sent again.
    mavlink_mission_ack_t ack;
    // An all-zero acknowledgement means accepted, for the mission type. It comes before the last
    // item was asked for, so it is premature.
    std::memset(&ack, 0, sizeof ack);
    m_vehicle.send(MAVLINK_MSG_ID_MISSION_ACK, ack);
    QTRY_VERIFY(!m_adapter->missionUploadRunning());
    FakeVehicle::processEventsFor(20);
    // Counted after a short pause, so that items already on their way are included and cannot be
    // mistaken for later ones.
    const int itemsBefore = m_vehicle.count(MAVLINK_MSG_ID_MISSION_ITEM_INT);
    request(1, 0);
    FakeVehicle::processEventsFor(50);
    m_vehicle.sendHeartbeat();
    QVERIFY(m_vehicle.waitForMessage(MAVLINK_MSG_ID_HEARTBEAT, 3000) >= 0);
    QCOMPARE(m_vehicle.count(MAVLINK_MSG_ID_MISSION_ITEM_INT), itemsBefore);

    // An item nobody waits for adds no row.
    MyListModel &list = PlanLists::shared().listModel;
    // The list is emptied so that a single added row would show. The item sent next belongs to no
    // download.
    list.clearDataMarkers();
    m_vehicle.send(MAVLINK_MSG_ID_MISSION_ITEM_INT, MavFrames::missionItemInt(0, 16, 1.5, 2.5, 10));
    QSignalSpy next(m_link, &MySerialPort::handleRequestNextWaypoint);
    FakeVehicle::processEventsFor(100);
    QCOMPARE(list.getListCount(), 0);
    QCOMPARE(next.count(), 0);
    m_vehicle.setMissionAutoReply(true);
}

// Follows a broken-off survey from the first upload through the continuation, its file and its
// reloading. The rows are entered twice because the upload uses those it is given, while the
// continuation needs the shared plan list.
void TestMissionExchange::continuationFromCommand4()
{
    SettingsHandler *settings = SettingsHandler::getInstance();
    settings->setMissionPlanType(1); // survey
    // Seven rows build ten items: take-off, seven waypoints, trigger off, return.
    QList<WaypointData> rows;
    const QString speed = QString::number(m_planSpeed, 'g', 17);
    MyListModel &list = PlanLists::shared().listModel;
    list.clearDataMarkers();
    for (int i = 0; i < 7; ++i) {
        rows << row(10 + i * 0.01, 20, 30, speed);
        list.addAsset(QGeoCoordinate(10 + i * 0.01, 20), "30", speed, {}, {}, {}, {}, {}, {}, {});
    }
    QSignalSpy done(m_adapter, &MavlinkAdapter::missionUploadComplete);
    m_adapter->writeMissionCount(rows);
    QTRY_COMPARE(done.count(), 1);
    const QList<MissionCommandData> built = m_adapter->missionList();
    QCOMPARE(built.size(), 10);

    // The vehicle is nearest the fourth row when it broke off after command #4.
    UIUpdater::getInstance()->setGPSRawValues(10.0301, 20.0001, 0, 0, 10, 0, 0);
    // The command number is taken from the text after the hash sign. The short form "#4" is used
    // further down.
    m_adapter->setLatestCommandCount(QStringLiteral("Reached command #4"));
    QSignalSpy ready(m_adapter, &MavlinkAdapter::planContinuationSignal);
    m_adapter->writeRemainingMissionCount();
    // No event loop runs in between, so the signal must be emitted within the call itself.
    QCOMPARE(ready.count(), 1);
    const QList<MissionCommandData> cont = m_adapter->missionList();
    // Nine items: take-off, the waypoint at 10.03 where the flight broke off, a camera trigger
    // command, and the last six of the original list.
    QCOMPARE(cont.size(), 9);
    QCOMPARE(int(cont.at(0).getMissionCommand()), 22);
    QCOMPARE(int(cont.at(1).getMissionCommand()), 16);
    QCOMPARE(cont.at(1).getParam5(), 10.03);
    QCOMPARE(int(cont.at(2).getMissionCommand()), 206);
    // From index 3 the continuation is the original list moved by one, starting with built item 4.
    // That is the fourth row, so 10.03 appears twice: before the trigger starts and after it.
    for (int i = 3; i < 9; ++i)
        QCOMPARE(cont.at(i).getParam5(), built.at(i + 1).getParam5());

    // Kept in the plan folder's resume file, and read back field for field.
    m_adapter->saveMissionToResumeIntoFile(QStringLiteral("ResumeMission.json"));
    QFile f(QStringLiteral("ResumeMission.json"));
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QJsonArray array = QJsonDocument::fromJson(f.readAll()).array();
    QCOMPARE(array.size(), 9);
    QCOMPARE(array.at(1).toObject().value("ResumeMissionCmd").toObject().value("param5").toDouble(), 10.03);
    QCOMPARE(array.at(0).toObject().value("ResumeMissionCmd").toObject().keys().size(), 17);

    // The upload that follows sends the continuation as it stands (count 10).
    m_vehicle.clearFrames();
    done.clear();
    // No rows are passed, so what goes out is the continuation that the adapter holds.
    m_adapter->writeMissionCount({});
    QTRY_COMPARE(done.count(), 1);
    QCOMPARE(int(m_vehicle.framesOf(MAVLINK_MSG_ID_MISSION_COUNT).at(0).decode<mavlink_mission_count_t>().count), 10);

    // Loaded again later, it is what the next upload sends.
    m_adapter->setInitialCommandCount();
    m_adapter->readMissionToResumeFromFile(QStringLiteral("ResumeMission.json"));
    QVERIFY(m_adapter->getMissionResumeStatus());
    // The rows are passed this time, yet the loaded mission takes precedence because reading the
    // file set the resume status.
    m_adapter->writeMissionCount(rows);
    const QList<MissionCommandData> reloaded = m_adapter->missionList();
    QCOMPARE(reloaded.size(), 9);
    for (int i = 0; i < 9; ++i) {
        QCOMPARE(reloaded.at(i).getMissionCommand(), cont.at(i).getMissionCommand());
        QCOMPARE(reloaded.at(i).getParam5(), cont.at(i).getParam5());
        QCOMPARE(reloaded.at(i).getFrameType(), cont.at(i).getFrameType());
    }

    // No plan rows: no continuation.
    list.clearDataMarkers();
    // Even with a command number present there is nothing to continue once the plan list is empty,
    // and no signal is given.
    m_adapter->setLatestCommandCount(QStringLiteral("#4"));
    ready.clear();
    m_adapter->writeRemainingMissionCount();
    QCOMPARE(ready.count(), 0);
    settings->setMissionPlanType(0);
}

// The file can be edited or damaged, so its numbers are checked before they become message fields.
// Two equal entries show that a bad value does not cost the entry itself.
void TestMissionExchange::resumeFileIsValidatedOnRead()
{
    QJsonObject cmd{{"systemID", 255}, {"componentId", 190}, {"channel", 99}, {"vehicleId", 1},
                    {"targetComponent", 0}, {"frameType", 300}, {"missionCommand", 70000}, {"current", -1},
                    {"autoContinue", 1}, {"param1", 1.5}, {"param5", 12.25}, {"param6", 77.5}, {"missionType", 0}};
    QJsonArray array{QJsonObject{{"ResumeMissionCmd", cmd}}, QJsonObject{{"ResumeMissionCmd", cmd}}};
    QFile f(QStringLiteral("Resume2.json"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(QJsonDocument(array).toJson());
    f.close();
    m_adapter->readMissionToResumeFromFile(QStringLiteral("Resume2.json"));
    // The loaded mission is looked at after an upload has been started with it, which is how it
    // would be used.
    m_adapter->writeMissionCount({});
    const QList<MissionCommandData> list = m_adapter->missionList();
    QCOMPARE(list.size(), 2);
    QCOMPARE(list.at(0).getChannel(), 0);      // outside the send table
    QCOMPARE(list.at(0).getFrameType(), 0);    // not an 8-bit value
    QCOMPARE(list.at(0).getCurrent(), 0);
    // The command is cut to 16 bits, unlike the frame type, which falls back to 0: 70000 - 65536
    // gives 4464.
    QCOMPARE(int(list.at(0).getMissionCommand()), 70000 & 0xFFFF);
    QCOMPARE(list.at(0).getSystemID(), 255);
    QCOMPARE(list.at(1).getParam5(), 12.25);
    QCOMPARE(list.at(0).getParam2(), 0.0); // missing key
    // The next upload would otherwise send this damaged mission instead of its own rows.
    m_adapter->setMissionResumeStatus(false);
}

void TestMissionExchange::brokenOffFlightIsKeptForResuming_data()
{
    QTest::addColumn<int>("customMode"); // copter numbering
    QTest::addColumn<int>("planType");
    QTest::addColumn<QString>("plan");
    QTest::addColumn<bool>("kept");
    // A flight is kept if the mode shows that AUTO was left, the plan type is survey-like and a
    // plan is open. The last three rows each break one of these conditions.
    QTest::newRow("RTL, survey") << 6 << 1 << "planA" << true;
    QTest::newRow("LAND, spraying") << 9 << 2 << "planA" << true;
    QTest::newRow("LOITER, corridor") << 5 << 5 << "planA" << true;
    QTest::newRow("AUTO, survey") << 3 << 1 << "planA" << false;
    QTest::newRow("RTL, waypoints") << 6 << 0 << "planA" << false;
    QTest::newRow("RTL, survey, no plan open") << 6 << 1 << "" << false;
}

// Puts the station into a flight mode by hand and runs the check that decides whether the flight
// was broken off. The results are looked for in three places: the command sent to the vehicle, the
// adapter's flags and the resume file.
void TestMissionExchange::brokenOffFlightIsKeptForResuming()
{
    QFETCH(int, customMode);
    QFETCH(int, planType);
    QFETCH(QString, plan);
    QFETCH(bool, kept);
    SettingsHandler::getInstance()->setMissionPlanType(planType);
    QVERIFY(QDir().mkpath(QStringLiteral("planA")));
    // Files of an earlier row would make the existence checks below meaningless. The path in the
    // root directory is what an empty plan name followed by the file name would give.
    QFile::remove(QStringLiteral("planA/ResumeMission.json"));
    QFile::remove(QStringLiteral("/ResumeMission.json"));
    SelectPlanBackend::getInstance()->setPlanName(plan);
    MyListModel &list = PlanLists::shared().listModel;
    list.clearDataMarkers();
    QList<WaypointData> rows;
    const QString speed = QString::number(m_planSpeed, 'g', 17);
    for (int i = 0; i < 4; ++i) {
        rows << row(10 + i * 0.01, 20, 30, speed);
        list.addAsset(QGeoCoordinate(10 + i * 0.01, 20), "30", speed, {}, {}, {}, {}, {}, {}, {});
    }
    m_adapter->writeMissionCount(rows);
    m_adapter->setLatestCommandCount(QStringLiteral("#2"));
    // 0 arms the check. It is 1 after the check has acted, and this is what makes it act once per
    // flight.
    m_adapter->setPlanResumeFlag(0);
    // Before the mode is set: the vehicle's own heartbeats would put its mode back while waiting.
    const int from = stationBarrier(m_vehicle) + 1;
    QVERIFY(from > 0);
    UIUpdater::getInstance()->setHeartbeatValues(2, 3, 81, customMode, 3, 3);

    m_adapter->checkCurrentFlightModeToResumePlan();
    // Without an open plan there is nowhere to save, but the flight is still broken off, so the
    // camera is stopped and the flag is set all the same.
    const bool acted = kept || plan.isEmpty();
    // Waits until everything sent so far has reached the vehicle. Without it, a missing command
    // could not be told from a late one.
    QVERIFY(stationBarrier(m_vehicle) >= 0);
    // A broken-off survey-like flight stops distance triggering: trigger distance 0, shutter as is.
    const QList<mavlink_command_long_t> stops = commandLongsSince(m_vehicle, from, MAV_CMD_DO_SET_CAM_TRIGG_DIST);
    QCOMPARE(stops.size(), acted ? 1 : 0);
    if (acted) {
        QCOMPARE(stops.at(0).param1, 0.0f);
        QCOMPARE(stops.at(0).param2, -1.0f);
        QCOMPARE(int(stops.at(0).target_system), 1);
    }
    QCOMPARE(m_adapter->getPlanResumeFlag(), acted ? 1 : 0);
    QCOMPARE(QFile::exists(QStringLiteral("planA/ResumeMission.json")), kept);
    QVERIFY(!QFile::exists(QStringLiteral("/ResumeMission.json")));
    if (kept) {
        QCOMPARE(m_adapter->getResumeMissionRTLCommand(), QStringLiteral("RTL"));
        QVERIFY(m_adapter->getPlanContinuationStatus());
        m_adapter->readResumeWaypoint(QStringLiteral("planA/ResumeMission.json"));
        // The resume position is that of the second item, since the first is the take-off.
        QCOMPARE(m_adapter->getResumeCoord().latitude(), m_adapter->missionList().at(1).getParam5());
        // Once per flight: a second check does nothing more.
        QFile::remove(QStringLiteral("planA/ResumeMission.json"));
        // The file was deleted just before and is not written again, because the flag is still set
        // from the first check.
        m_adapter->checkCurrentFlightModeToResumePlan();
        QVERIFY(!QFile::exists(QStringLiteral("planA/ResumeMission.json")));
    }
    // init() does not reset these flags or the plan name, and the adapter and the plan backend
    // live on, so they are put back here for the next row.
    m_adapter->setPlanResumeFlag(0);
    m_adapter->setPlanContinuationStatus(false);
    SelectPlanBackend::getInstance()->setPlanName(QString());
    SettingsHandler::getInstance()->setMissionPlanType(0);
}

QTEST_GUILESS_MAIN(TestMissionExchange)
#include "tst_missionexchange.moc"
