// What the plan view sets on the vehicle besides the mission items' positions, through the calls
// its pages make: the altitude frame of the uploaded mission after the terrain question (for each
// vehicle type), and the sprayer's pump rate and spraying speed of a generated spraying plan (in
// every display unit).

#include "app/planviewpresenter.h"
#include "app/settingshandler.h"
#include "fakevehicle.h"
#include "link/mavlinkadapter.h"
#include "link/vehicletypemanager.h"
#include "paramcache.h"
#include "planviewfixture.h"
#include "settingsunits.h"
#include "setup/sprayingconfiguration.h"
#include "setup/terrainsettings.h"
#include "survey/surveypatterncontroller.h"
#include "vehiclecommands.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QtTest>

namespace {

// The order is part of the contract: the values index the name arrays in `useVehicle` and in the
// mission frame rows, those rows count from Copter to QuadPlane, and the number itself goes to
// `setVehicleTypeFromUI`. A new kind needs an entry at the same place in both arrays.
enum Vehicle { Copter, Plane, QuadPlane };
// Only Relative answers the question with no. The other three answer yes and differ in the terrain
// data: already there, delivered after the answer, or failing to come.
enum Answer { Relative, TerrainWithData, TerrainDataArrives, TerrainDataFails };

// A mission that was not uploaded.
const int kNoUpload = -1;

} // namespace

// One fake vehicle and one link serve the whole run, while the settings live in singletons that
// outlast each presenter. `init` therefore puts back what a row may have changed, and each test
// then picks its vehicle with `useVehicle` before it creates a presenter.
class TestPlanViewVehicleSettings : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void terrainQuestionOnlyWithTerrainOn_data();
    void terrainQuestionOnlyWithTerrainOn();
    void missionFrameAfterTheAnswer_data();
    void missionFrameAfterTheAnswer();
    void pumpValuesReachTheSprayer_data();
    void pumpValuesReachTheSprayer();
    void cleanupTestCase();

private:
    void useVehicle(Vehicle vehicle);
    // Waits for the upload the presenter started to end; the mission's items, or none.
    QList<mavlink_mission_item_int_t> finishUpload(PlanViewPresenter &p, int uploadsBefore);
    // The frame of the take-off and every waypoint of the mission; kNoUpload when none came, -2
    // when they differ.
    static int planFrame(const QList<mavlink_mission_item_int_t> &items);

    // Shared by all rows, so its upload and frame counts keep growing; tests compare them with a
    // count taken beforehand, not with fixed numbers.
    FakeVehicle m_vehicle;
};

void TestPlanViewVehicleSettings::initTestCase()
{
    m_vehicle.setParamAutoReply(true);
    m_vehicle.setCommandAutoReply(true);
    const QString failure = openPlanLink(m_vehicle);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
}

// Qt Test runs this before every data row, not just once per test function, so rows do not depend
// on their order.
void TestPlanViewVehicleSettings::init()
{
    resetPlanView();
    // Without this a TERRAIN_ENABLE received in an earlier row would still be known in the "not
    // reported" row.
    clearParameterCache();
    m_vehicle.setMissionAutoReply(true);
    m_vehicle.setMissionUploadResult(0);
    SettingsHandler *s = SettingsHandler::getInstance();
    // `useVehicle` sets heights of 20 and 15 for the two plane kinds only; zeroing them here keeps
    // them out of a copter row that follows.
    s->setTakeOffAltitude(0);
    s->setLandAltitude(0);
    SurveyPatternController::getInstance()->setSprayingHeadingStatus(false);
    MavlinkAdapter::getInstance()->setInitialCommandCount();
    TerrainSettings::getInstance()->setAltitudeMode(QString());
    TerrainSettings::getInstance()->setIsTerrainUploaded(false);
}

void TestPlanViewVehicleSettings::cleanupTestCase()
{
    resetPlanView();
    MySerialPort::getInstance()->closeSerialPort(0);
}

// Makes the station see one kind of vehicle from every source it has. Plane and quad-plane send
// the same heartbeat type and the same banner; only the mission statistics name and the UI choice
// tell them apart.
void TestPlanViewVehicleSettings::useVehicle(Vehicle vehicle)
{
    // The heartbeats, the banner and the parameters tell the kind; they agree with the plan's.
    FakeVehicle::Heartbeat hb = m_vehicle.heartbeat();
    hb.type = vehicle == Copter ? 2 : 1; // MAV_TYPE_QUADROTOR, MAV_TYPE_FIXED_WING
    m_vehicle.setHeartbeat(hb);
    m_vehicle.sendHeartbeat();
    // Lets the station take in the heartbeat before the type is set directly below.
    FakeVehicle::processEventsFor(50);
    VehicleTypeManager *type = VehicleTypeManager::getInstance();
    type->setVehicleType(vehicle == Copter ? QStringLiteral("ArduCopter V4.5.1") : QStringLiteral("ArduPlane V4.5.1"));
    const char *names[] = {"QuadCopter", "Plane", "QuadPlane"};
    type->setVehicleTypeFromMissionStat(QLatin1String(names[vehicle]));
    SettingsHandler *s = SettingsHandler::getInstance();
    s->setVehicleTypeFromUI(vehicle);
    // The plane kinds get a landing as well: the two coordinates lie one and two `kDLat` steps
    // from the first waypoint at `kLat`, on the side away from the second waypoint at `kLat +
    // kDLat`.
    if (vehicle != Copter) {
        s->setTakeOffAltitude(20);
        s->setLandAltitude(15);
        s->setLandAltCoord(QGeoCoordinate(kLat - kDLat, kLon));
        s->setLandCoord(QGeoCoordinate(kLat - 2 * kDLat, kLon));
    }
}

// `uploadsBefore` must be read before the call that starts the upload, or the count below cannot
// match.
QList<mavlink_mission_item_int_t> TestPlanViewVehicleSettings::finishUpload(PlanViewPresenter &p, int uploadsBefore)
{
    QElapsedTimer clock;
    clock.start();
    // `qWait` keeps the event loop running, which the upload needs to make progress; the 15 s
    // limit ends a stuck one.
    while (p.uploading() && clock.elapsed() < 15000)
        QTest::qWait(20);
    // Exactly one more upload must have completed. A timeout, a failed upload or a second one
    // gives an empty list, which the caller reports as a failure.
    if (m_vehicle.missionUploadsCompleted() != uploadsBefore + 1)
        return {};
    return m_vehicle.mission(0);
}

// Reduces a mission to one number that can be compared. Frames 3, 3, 3 give 3, while 3, 3, 10 give
// -2, so a mission with mixed frames matches no expected value.
int TestPlanViewVehicleSettings::planFrame(const QList<mavlink_mission_item_int_t> &items)
{
    int frame = kNoUpload;
    for (const mavlink_mission_item_int_t &item : items) {
        // Item 0 is the home position, and other commands such as landing are left out, so neither
        // affects the result.
        const bool planned = item.seq > 0
                             && (item.command == MAV_CMD_NAV_WAYPOINT || item.command == MAV_CMD_NAV_TAKEOFF
                                 || item.command == MAV_CMD_NAV_VTOL_TAKEOFF);
        if (!planned)
            continue;
        // MAVLink frames are unsigned, so -1 can only mean that no planned item has been seen yet.
        if (frame != kNoUpload && frame != item.frame)
            return -2;
        frame = item.frame;
    }
    return frame;
}

void TestPlanViewVehicleSettings::terrainQuestionOnlyWithTerrainOn_data()
{
    QTest::addColumn<int>("terrainEnable"); // -1: the vehicle never reported it
    QTest::addColumn<bool>("asked");
    QTest::newRow("not reported") << -1 << false;
    QTest::newRow("terrain off") << 0 << false;
    QTest::newRow("terrain on") << 1 << true;
}

void TestPlanViewVehicleSettings::terrainQuestionOnlyWithTerrainOn()
{
    QFETCH(int, terrainEnable);
    QFETCH(bool, asked);
    // For -1 nothing is received at all, which leaves the parameter unknown after the cache was
    // cleared in `init`.
    if (terrainEnable >= 0)
        receiveParameter(QStringLiteral("TERRAIN_ENABLE"), float(terrainEnable), 1, 0);
    useVehicle(Copter);
    PlanViewPresenter p;
    QVERIFY(!p.uploadNeedsTerrainAnswer()); // no plan yet: the refusal comes first
    QVERIFY(p.addWaypoint(kLat, kLon) && p.addWaypoint(kLat + kDLat, kLon) && p.addWaypoint(kLat, kLon + kDLon));
    QCOMPARE(p.uploadNeedsTerrainAnswer(), asked);
}

void TestPlanViewVehicleSettings::missionFrameAfterTheAnswer_data()
{
    QTest::addColumn<int>("vehicle");
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("frame");
    QTest::addColumn<QString>("mode");
    const char *vehicles[] = {"copter", "plane", "quad-plane"};
    // Three vehicles with four answers each make twelve rows.
    for (int v = Copter; v <= QuadPlane; ++v) {
        QTest::addRow("%s Relative", vehicles[v])
            << v << int(Relative) << int(MAV_FRAME_GLOBAL_RELATIVE_ALT) << QStringLiteral("Relative");
        QTest::addRow("%s Terrain, data on the vehicle", vehicles[v])
            << v << int(TerrainWithData) << int(MAV_FRAME_GLOBAL_TERRAIN_ALT) << QStringLiteral("Terrain");
        QTest::addRow("%s Terrain, data arrives", vehicles[v])
            << v << int(TerrainDataArrives) << int(MAV_FRAME_GLOBAL_TERRAIN_ALT) << QStringLiteral("Terrain");
        // "Relative" is the mode the test itself sets before asking, so this row shows that a
        // failed transfer does not leave the mode on Terrain.
        QTest::addRow("%s Terrain, data refused", vehicles[v])
            << v << int(TerrainDataFails) << kNoUpload << QStringLiteral("Relative");
    }
}

void TestPlanViewVehicleSettings::missionFrameAfterTheAnswer()
{
    QFETCH(int, vehicle);
    QFETCH(int, answer);
    QFETCH(int, frame);
    QFETCH(QString, mode);
    receiveParameter(QStringLiteral("TERRAIN_ENABLE"), 1, 1, 0);
    useVehicle(Vehicle(vehicle));
    // A mission that went up in the other frame before: what arrives now must replace it.
    TerrainSettings::getInstance()->setAltitudeMode(answer == Relative ? QStringLiteral("Terrain")
                                                                       : QStringLiteral("Relative"));
    // Decides which way a yes takes: with the data marked as uploaded the mission goes up at once,
    // otherwise the presenter first asks for the data.
    TerrainSettings::getInstance()->setIsTerrainUploaded(answer == TerrainWithData);
    PlanViewPresenter p;
    QSignalSpy needed(&p, &PlanViewPresenter::terrainDataNeeded);
    QVERIFY(p.addWaypoint(kLat, kLon) && p.addWaypoint(kLat + kDLat, kLon) && p.addWaypoint(kLat, kLon + kDLon));
    QVERIFY(p.uploadNeedsTerrainAnswer());
    // Both counts are taken before the answer, because the answer may already start the upload.
    const int before = m_vehicle.missionUploadsCompleted();
    const int from = m_vehicle.frameCount();
    QVERIFY2(p.answerTerrainQuestion(answer != Relative), qPrintable(p.message()));
    if (answer == TerrainDataArrives || answer == TerrainDataFails) {
        // Nothing goes up until the terrain data is on the vehicle.
        QCOMPARE(needed.count(), 1);
        QVERIFY(p.uploadAwaitsTerrain());
        QVERIFY(!p.uploading());
        QVERIFY(stationBarrier(m_vehicle) >= 0);
        // MISSION_COUNT opens a mission upload in MAVLink, so its absence since `from` means that
        // none was begun.
        for (int i = from; i < m_vehicle.frameCount(); ++i)
            QVERIFY(m_vehicle.frame(i).msgid != MAVLINK_MSG_ID_MISSION_COUNT);
        if (answer == TerrainDataArrives) {
            // No real transfer runs here; the test reports its end, and the presenter then marks
            // the data as uploaded and starts the mission.
            p.terrainTransferEnded(true, QString());
            QVERIFY(TerrainSettings::getInstance()->getIsTerrainUploaded());
        } else {
            p.terrainTransferEnded(false, QStringLiteral("The download was cancelled."));
            QVERIFY2(p.message().contains(QStringLiteral("The download was cancelled.")), qPrintable(p.message()));
            QVERIFY(stationBarrier(m_vehicle) >= 0);
            for (int i = from; i < m_vehicle.frameCount(); ++i)
                QVERIFY(m_vehicle.frame(i).msgid != MAVLINK_MSG_ID_MISSION_COUNT);
        }
        QVERIFY(!p.uploadAwaitsTerrain());
    } else {
        QCOMPARE(needed.count(), 0);
    }
    QCOMPARE(TerrainSettings::getInstance()->getAltitudeMode(), mode);
    // The refused row ends here, since there is no mission whose frame could be checked.
    if (frame == kNoUpload) {
        QVERIFY(!p.uploading());
        QCOMPARE(m_vehicle.missionUploadsCompleted(), before);
        return;
    }
    const QList<mavlink_mission_item_int_t> items = finishUpload(p, before);
    QVERIFY2(!items.isEmpty(), qPrintable(p.message()));
    QCOMPARE(planFrame(items), frame);
}

void TestPlanViewVehicleSettings::pumpValuesReachTheSprayer_data()
{
    // The pump rate is percent and the spraying speed cm/s, the sprayer's own units: in every
    // display unit they reach the vehicle as typed, and nothing goes out for a value out of range.
    QTest::addColumn<QString>("distance");
    QTest::addColumn<QString>("speed");
    QTest::addColumn<QString>("pumpRate");
    QTest::addColumn<QString>("sprayingSpeed");
    QTest::addColumn<QString>("refusal");
    // Two distance units with five speed units make ten accepted rows, marked by an empty refusal.
    for (const char *distance : {"Meters", "Feets"}) {
        for (const char *speed : {"Meters/Seconds", "Feet/Seconds", "Miles/Hour", "Kilometers/Hour", "Knots"})
            QTest::addRow("%s %s", distance, speed) << distance << speed << "35" << "250" << QString();
    }
    const QString m = QStringLiteral("Meters"), mps = QStringLiteral("Meters/Seconds");
    // The refusals are checked in one pair of units only. 100.5 lies just beyond the limit and
    // shows that the fraction is not dropped before the range check.
    QTest::newRow("rate above 100") << m << mps << "100.5" << "250" << "Pump rate must be from 0 to 100.";
    QTest::newRow("rate negative") << m << mps << "-1" << "250" << "Pump rate must be from 0 to 100.";
    QTest::newRow("rate empty") << m << mps << "" << "250" << "Pump rate must be a number.";
    QTest::newRow("speed above 1000") << m << mps << "35" << "1001" << "Spraying Speed must be from 0 to 1000.";
    QTest::newRow("speed not a number") << m << mps << "35" << "fast" << "Spraying Speed must be a number.";
}

void TestPlanViewVehicleSettings::pumpValuesReachTheSprayer()
{
    QFETCH(QString, distance);
    QFETCH(QString, speed);
    QFETCH(QString, pumpRate);
    QFETCH(QString, sprayingSpeed);
    QFETCH(QString, refusal);
    // The units are set before the presenter exists, so the defaults and the typed values are all
    // handled in them.
    useDisplayUnits(distance, speed);
    useVehicle(Copter);
    PlanViewPresenter p;
    QVERIFY(drawField(p));
    p.setPattern(PlanViewPresenter::SprayingPattern);
    // Starting from the defaults leaves the two pump values as the only ones that can cause a
    // refusal.
    QVariantMap parameters = p.defaultSprayingParameters();
    parameters.insert(QStringLiteral("pumpRate"), pumpRate);
    parameters.insert(QStringLiteral("sprayingSpeed"), sprayingSpeed);
    bool generated = false;
    // Collects the parameters set on the vehicle while the lambda runs; `generated` is captured by
    // reference to bring the result out.
    const QList<QPair<QString, float>> sets =
        paramSetsDuring(m_vehicle, [&] { generated = p.generateSpraying(parameters); });
    if (!refusal.isEmpty()) {
        QVERIFY(!generated);
        QCOMPARE(p.message(), refusal);
        QVERIFY(sets.isEmpty());
        return;
    }
    QVERIFY2(generated, qPrintable(p.message()));
    // The whole list is compared, so an extra, missing or reordered parameter fails too. With
    // Feets and Knots the speed must still be 250, not a converted value.
    QCOMPARE(sets, (QList<QPair<QString, float>>{{"SPRAY_PUMP_RATE", 35.0f}, {"SPRAY_SPEED_MIN", 250.0f}}));
    // The plan keeps them, and a reopened plan shows them again.
    const QString project =
        QStringLiteral("Spray%1").arg(QTest::currentDataTag()).remove(QLatin1Char(' ')).remove(QLatin1Char('/'));
    // Each row saves under its own project, named after its tag without spaces and slashes: "Feets
    // Miles/Hour" becomes "SprayFeetsMilesHour".
    QVERIFY(p.savePlan(project, QStringLiteral("Field")).contains(QStringLiteral("saved")));
    p.clearPlan();
    // Overwrites the rate held in memory, so that the 35 expected below has to come from the
    // stored plan.
    SprayingConfiguration::getInstance()->setSprayingPumpRate(10);
    QVERIFY(p.openPlan(project, QStringLiteral("Field")).contains(QStringLiteral("opened")));
    const QVariantMap reopened = p.sprayingParametersOfPlan();
    QCOMPARE(reopened.value(QStringLiteral("pumpRate")).toString(), QStringLiteral("35"));
    QCOMPARE(reopened.value(QStringLiteral("sprayingSpeed")).toString(), QStringLiteral("250"));
}

QTEST_MAIN(TestPlanViewVehicleSettings)
#include "tst_planviewvehiclesettings.moc"
