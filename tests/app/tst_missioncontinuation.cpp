// A broken-off mission continued as the operator does it: the plan is made and uploaded in the
// plan view, the fake vehicle flies it, reports the command it reached and breaks off (returns,
// lands or loiters); the fly view's offer sends the continuation, which must reach the vehicle
// from the resume point on. A second break-off, of the continuation itself, is offered and flown
// again. After a restart (a second run of this program in the same folder) the plan view offers
// what the plan's "ResumeMission.json" kept.

#include "mission/planlists.h"
#include "app/flyviewpresenter.h"
#include "app/missioncontinuation.h"
#include "app/planviewpresenter.h"
#include "base/jsonfile.h"
#include "fakevehicle.h"
#include "link/mavlinkadapter.h"
#include "link/uiupdater.h"
#include "link/vehicletypemanager.h"
#include "planviewfixture.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QtTest>

#include <cmath>

namespace {

constexpr uint8_t kDisarmed = 81;
constexpr uint8_t kArmed = 209;
constexpr uint32_t kAuto = 3;
constexpr uint32_t kLoiter = 5;
constexpr uint32_t kRtl = 6;
constexpr uint32_t kLand = 9;
// Set for the second run of the program: the plan folder to reopen, as "project/plan".
const char *const kRestartVariable = "VANTREL_CONTINUATION_RESTART";

// The vehicle reports its position, waits until the station holds it.
bool vehicleAt(FakeVehicle &vehicle, const QGeoCoordinate &where)
{
    mavlink_gps_raw_int_t gps{};
    gps.lat = int32_t(std::lround(where.latitude() * 1e7));
    gps.lon = int32_t(std::lround(where.longitude() * 1e7));
    gps.fix_type = 3;
    gps.satellites_visible = 12;
    vehicle.send(MAVLINK_MSG_ID_GPS_RAW_INT, gps);
    UIUpdater *store = UIUpdater::getInstance();
    return QTest::qWaitFor([&] { return std::fabs(store->getGPSLatitudeValue() - gps.lat / 1e7) < 1e-9
                                        && std::fabs(store->getGPSLongitudeValue() - gps.lon / 1e7) < 1e-9; },
                           3000);
}

bool reached(FakeVehicle &vehicle, int command)
{
    vehicle.sendStatusText(6, QStringLiteral("Reached command #%1").arg(command));
    return QTest::qWaitFor([&] { return MavlinkAdapter::getInstance()->getLatestCommandCount() == command; }, 3000);
}

// Continues through the offer and waits until the vehicle holds the continuation; its mission or
// nothing.
QList<mavlink_mission_item_int_t> continueAt(MissionContinuation &offer, FakeVehicle &vehicle)
{
    const int before = vehicle.missionUploadsCompleted();
    if (!offer.continueMission())
        return {};
    QElapsedTimer clock;
    clock.start();
    while ((vehicle.missionUploadsCompleted() == before || offer.uploading()) && clock.elapsed() < 15000)
        QTest::qWait(10);
    if (vehicle.missionUploadsCompleted() != before + 1 || offer.uploading())
        return {};
    return vehicle.mission(0);
}

bool samePosition(const mavlink_mission_item_int_t &item, double latitude, double longitude)
{
    return std::abs(item.x - int32_t(latitude * 1e7)) <= 1 && std::abs(item.y - int32_t(longitude * 1e7)) <= 1;
}

// The items of `continuation` after its head are those of `flown` after the command reached.
QString tailMismatch(const QList<mavlink_mission_item_int_t> &continuation,
                     const QList<mavlink_mission_item_int_t> &flown, int reachedCommand)
{
    // seq 0 home, then take-off, resume point and trigger: the rest starts at seq 4.
    const int rest = flown.size() - reachedCommand - 1;
    if (continuation.size() != 4 + rest)
        return QStringLiteral("%1 items, expected %2").arg(continuation.size()).arg(4 + rest);
    for (int k = 1; k <= rest; ++k) {
        const mavlink_mission_item_int_t &got = continuation.at(3 + k);
        const mavlink_mission_item_int_t &want = flown.at(reachedCommand + k);
        if (got.command != want.command || got.x != want.x || got.y != want.y || got.z != want.z
            || got.param1 != want.param1 || got.frame != want.frame)
            return QStringLiteral("item %1 is not item %2 of the flown mission").arg(3 + k).arg(reachedCommand + k);
    }
    return QString();
}

// The head of a continuation: take-off, the resume point at the flight altitude, the trigger.
QString headMismatch(const QList<mavlink_mission_item_int_t> &continuation, const QGeoCoordinate &resume)
{
    if (continuation.size() < 4)
        return QStringLiteral("no head");
    if (continuation.at(1).command != MAV_CMD_NAV_TAKEOFF)
        return QStringLiteral("first item %1, not the take-off").arg(continuation.at(1).command);
    const mavlink_mission_item_int_t &point = continuation.at(2);
    if (point.command != MAV_CMD_NAV_WAYPOINT || !samePosition(point, resume.latitude(), resume.longitude())
        || point.z != 30.0f)
        return QStringLiteral("the second item is not the resume point at 30 m");
    if (continuation.at(3).command != MAV_CMD_DO_SET_CAM_TRIGG_DIST)
        return QStringLiteral("the third item is not the camera trigger");
    return QString();
}

// A point of the flown pattern.
QGeoCoordinate planRow(int index)
{
    const QList<WaypointData> rows = PlanLists::shared().listModel.missionUploadRows();
    const WaypointData &row = rows.at(qBound(0, index, rows.size() - 1));
    return QGeoCoordinate(row.latitude(), row.longitude());
}

} // namespace

class TestMissionContinuation : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void brokenOffMissionIsContinuedTwice_data();
    void brokenOffMissionIsContinuedTwice();
    void putOffContinuationLeavesTheFlownMission();
    void savedContinuationIsOfferedAfterARestart();

private:
    // Makes, saves and uploads the plan; the vehicle's mission.
    QList<mavlink_mission_item_int_t> planAndUpload(PlanViewPresenter &p, int kind, const QString &plan);
    bool fly(uint32_t mode) { return showVehicleState(m_vehicle, kArmed, mode); }
    // The vehicle flies its mission, passes `command` at `where` and breaks off in `mode`; true once
    // the offer stands.
    bool breakOff(MissionContinuation &offer, const QGeoCoordinate &where, int command, uint32_t mode)
    {
        return fly(kAuto) && vehicleAt(m_vehicle, where) && reached(m_vehicle, command) && fly(mode)
               && QTest::qWaitFor([&] { return offer.offered(); }, 3000);
    }

    FakeVehicle m_vehicle;
};

void TestMissionContinuation::initTestCase()
{
    m_vehicle.setParamAutoReply(true);
    m_vehicle.setCommandAutoReply(true);
    m_vehicle.setHeartbeat({MAV_TYPE_QUADROTOR, MAV_AUTOPILOT_ARDUPILOTMEGA, kDisarmed, kLoiter, 3, 3});
    const QString failure = openPlanLink(m_vehicle);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    VehicleTypeManager::getInstance()->setVehicleType(QStringLiteral("ArduCopter V4.5.1"));
}

void TestMissionContinuation::init()
{
    resetPlanView();
    QVERIFY(showVehicleState(m_vehicle, kDisarmed, kLoiter));
}

void TestMissionContinuation::cleanupTestCase()
{
    resetPlanView();
    m_vehicle.stopHeartbeat();
    MySerialPort::getInstance()->closeSerialPort(0);
}

QList<mavlink_mission_item_int_t> TestMissionContinuation::planAndUpload(PlanViewPresenter &p, int kind,
                                                                         const QString &plan)
{
    if (!makeLanePattern(p, LanePattern(kind)))
        return {};
    if (!p.savePlan(QStringLiteral("continuation"), plan).contains(QStringLiteral("saved")))
        return {};
    return uploadPlan(p, m_vehicle);
}

void TestMissionContinuation::brokenOffMissionIsContinuedTwice_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<uint>("firstBreak");
    QTest::addColumn<uint>("secondBreak");
    QTest::newRow("survey, RTL then LOITER") << int(LanePattern::Survey) << uint(kRtl) << uint(kLoiter);
    QTest::newRow("spraying, LAND then RTL") << int(LanePattern::Spraying) << uint(kLand) << uint(kRtl);
    QTest::newRow("corridor, LOITER then LAND") << int(LanePattern::Corridor) << uint(kLoiter) << uint(kLand);
}

void TestMissionContinuation::brokenOffMissionIsContinuedTwice()
{
    QFETCH(int, kind);
    QFETCH(uint, firstBreak);
    QFETCH(uint, secondBreak);
    PlanViewPresenter p;
    const QString plan = QStringLiteral("twice%1").arg(kind);
    const QList<mavlink_mission_item_int_t> flown = planAndUpload(p, kind, plan);
    QVERIFY2(flown.size() > 10, qPrintable(p.message()));
    const QString resumeFile = MissionContinuation::resumeFile();
    QVERIFY(resumeFile.endsWith(plan + QStringLiteral("/ResumeMission.json")));

    FlyViewPresenter flyView;
    MissionContinuation offer;
    QVERIFY(!offer.offered());

    // Flying the mission: the vehicle passes command 4 near the plan's third row and breaks off.
    const QGeoCoordinate first = planRow(2);
    QVERIFY(breakOff(offer, first, 4, firstBreak));
    QVERIFY2(offer.text().contains(QStringLiteral("Continue")), qPrintable(offer.text()));
    QCOMPARE(offer.resumeLatitude(), first.latitude());
    QCOMPARE(offer.remainingItems(), flown.size() - 1 - 4);
    QVERIFY(QFile::exists(resumeFile));
    // It lands and disarms: the break-off is one, whatever modes follow.
    const QList<MissionCommandData> built = MavlinkAdapter::getInstance()->continuationList();
    QVERIFY(fly(kLand));
    QVERIFY(showVehicleState(m_vehicle, kDisarmed, kLand));
    QCOMPARE(MavlinkAdapter::getInstance()->continuationList().size(), built.size());

    const QList<mavlink_mission_item_int_t> continued = continueAt(offer, m_vehicle);
    QVERIFY2(!continued.isEmpty(), qPrintable(offer.message()));
    QString mismatch = headMismatch(continued, first);
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
    mismatch = tailMismatch(continued, flown, 4);
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
    // Used: no longer offered, nor kept for after a restart.
    QVERIFY(!offer.offered());
    QVERIFY(!QFile::exists(resumeFile));

    // The continuation is flown and broken off in its turn, after its command 6 near another row.
    const QGeoCoordinate second = planRow(PlanLists::shared().listModel.missionUploadRows().size() - 3);
    QVERIFY(breakOff(offer, second, 6, secondBreak));
    QVERIFY(QFile::exists(resumeFile));
    const QList<mavlink_mission_item_int_t> again = continueAt(offer, m_vehicle);
    QVERIFY2(!again.isEmpty(), qPrintable(offer.message()));
    mismatch = headMismatch(again, second);
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
    mismatch = tailMismatch(again, continued, 6);
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
    QVERIFY(showVehicleState(m_vehicle, kDisarmed, kLand));
}

void TestMissionContinuation::putOffContinuationLeavesTheFlownMission()
{
    PlanViewPresenter p;
    const QList<mavlink_mission_item_int_t> flown = planAndUpload(p, int(LanePattern::Survey), QStringLiteral("later"));
    QVERIFY2(flown.size() > 10, qPrintable(p.message()));
    FlyViewPresenter flyView;
    MissionContinuation offer;
    QVERIFY(breakOff(offer, planRow(1), 3, kRtl));
    offer.later();
    QVERIFY(!offer.offered());
    // The plan view's Upload sends the plan on screen, not the continuation put off.
    QVERIFY(showVehicleState(m_vehicle, kDisarmed, kLand));
    QCOMPARE(uploadPlan(p, m_vehicle).size(), flown.size());

    // The vehicle flies its mission again and breaks off later on: counted in that mission.
    const QGeoCoordinate where = planRow(4);
    QVERIFY(breakOff(offer, where, 7, kLoiter));
    QVERIFY(showVehicleState(m_vehicle, kDisarmed, kLoiter));
    const QList<mavlink_mission_item_int_t> continued = continueAt(offer, m_vehicle);
    QVERIFY2(!continued.isEmpty(), qPrintable(offer.message()));
    QString mismatch = headMismatch(continued, where);
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
    mismatch = tailMismatch(continued, flown, 7);
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
}

void TestMissionContinuation::savedContinuationIsOfferedAfterARestart()
{
    PlanViewPresenter p;
    const QList<mavlink_mission_item_int_t> flown = planAndUpload(p, int(LanePattern::Survey), QStringLiteral("restart"));
    QVERIFY2(flown.size() > 10, qPrintable(p.message()));
    FlyViewPresenter flyView;
    MissionContinuation offer;
    QVERIFY(breakOff(offer, planRow(3), 5, kRtl));
    QVERIFY(showVehicleState(m_vehicle, kDisarmed, kLand));
    const QString resumeFile = MissionContinuation::resumeFile();
    QVERIFY(QFile::exists(resumeFile));
    // The file keeps the continuation item for item.
    const QJsonArray saved = readJsonDocument(resumeFile).array();
    const QList<MissionCommandData> live = MavlinkAdapter::getInstance()->continuationList();
    QCOMPARE(saved.size(), live.size());
    QCOMPARE(saved.at(1).toObject().value(QStringLiteral("ResumeMissionCmd")).toObject().value(QStringLiteral("param5")).toDouble(),
             live.at(1).getParam5());

    // The station stops here and starts again in the same folder.
    QProcess second;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kRestartVariable), QStringLiteral("continuation/restart"));
    second.setProcessEnvironment(env);
    second.setProcessChannelMode(QProcess::MergedChannels);
    second.start(QCoreApplication::applicationFilePath(), QStringList());
    QVERIFY(second.waitForFinished(60000));
    const QByteArray output = second.readAll();
    QVERIFY2(second.exitStatus() == QProcess::NormalExit && second.exitCode() == 0, output.constData());
    QVERIFY2(output.contains("PASS   : TestAfterRestart::savedContinuationIsFlown()"), output.constData());
    QVERIFY(!QFile::exists(resumeFile));
}

// The second run: a fresh station, the same working folder.
class TestAfterRestart : public QObject
{
    Q_OBJECT
private slots:
    void savedContinuationIsFlown();
};

void TestAfterRestart::savedContinuationIsFlown()
{
    const QStringList names = qEnvironmentVariable(kRestartVariable).split(QLatin1Char('/'));
    QCOMPARE(names.size(), 2);
    FakeVehicle vehicle;
    vehicle.setParamAutoReply(true);
    vehicle.setCommandAutoReply(true);
    // The vehicle is found loitering on the ground.
    vehicle.setHeartbeat({MAV_TYPE_QUADROTOR, MAV_AUTOPILOT_ARDUPILOTMEGA, kDisarmed, kLoiter, 3, 3});
    FlyViewPresenter flyView;
    PlanViewPresenter p;
    MissionContinuation offer;
    offer.setOffersSavedFile(true);
    QVERIFY(!offer.offered());
    const QString opened = p.openPlan(names.at(0), names.at(1));
    QVERIFY2(opened.contains(QStringLiteral("opened")), qPrintable(opened));
    offer.refresh();
    QVERIFY(offer.offered());
    QVERIFY(offer.fromFile());
    const QString resumeFile = MissionContinuation::resumeFile();
    const QJsonArray saved = readJsonDocument(resumeFile).array();
    QVERIFY(saved.size() > 4);
    auto field = [&](int i, const char *key) {
        return saved.at(i).toObject().value(QStringLiteral("ResumeMissionCmd")).toObject().value(QLatin1String(key));
    };
    QCOMPARE(offer.resumeLatitude(), field(1, "param5").toDouble());
    QCOMPARE(offer.resumeLongitude(), field(1, "param6").toDouble());

    const QString failure = openPlanLink(vehicle);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    VehicleTypeManager::getInstance()->setVehicleType(QStringLiteral("ArduCopter V4.5.1"));
    // A vehicle linked in a break-off mode with nothing flown yet leaves the saved file as it is.
    QTRY_COMPARE(flyView.flightMode(), QStringLiteral("LOITER"));
    QVERIFY(QFile::exists(resumeFile));
    QVERIFY(offer.offered());

    const QList<mavlink_mission_item_int_t> sent = continueAt(offer, vehicle);
    QVERIFY2(!sent.isEmpty(), qPrintable(offer.message()));
    QCOMPARE(sent.size(), saved.size() + 1);
    for (int i = 0; i < saved.size(); ++i) {
        const mavlink_mission_item_int_t &item = sent.at(i + 1);
        QVERIFY2(int(item.command) == field(i, "missionCommand").toInt(), qPrintable(QString::number(i)));
        QVERIFY2(samePosition(item, field(i, "param5").toDouble(), field(i, "param6").toDouble()),
                 qPrintable(QString::number(i)));
        QCOMPARE(double(item.z), double(float(field(i, "param7").toDouble())));
    }
    // Used: the file is gone and nothing is offered.
    QVERIFY(!QFile::exists(resumeFile));
    QVERIFY(!offer.offered());
    vehicle.stopHeartbeat();
    MySerialPort::getInstance()->closeSerialPort(0);
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (qEnvironmentVariableIsSet(kRestartVariable)) {
        TestAfterRestart restarted;
        return QTest::qExec(&restarted, argc, argv);
    }
    TestMissionContinuation test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_missioncontinuation.moc"
