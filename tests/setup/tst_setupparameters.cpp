// Parameter writers and readers of the setup pages (parachute, flight parameters, terrain, airframe, compass
// declination and fitness): what goes to the vehicle, what the cache holds, the pages' list tables.
#include "fakevehicle.h"
#include "linkfixture.h"
#include "link/mavlinkadapter.h"
#include "link/myserialport.h"
#include "mavframes.h"
#include "paramcache.h"
#include "link/vehicletypemanager.h"
#include "setup/airframe.h"
#include "setup/compasssensorparameters.h"
#include "setup/parachutesetup.h"
#include "link/readdatabase.h"
#include "setup/setflightparameters.h"
#include "setup/terrainsettings.h"

#include <QtTest>

#include <functional>

namespace {

using Action = std::function<void()>;
using Getter = std::function<int()>;

// One parameter write as a row expects it or as the vehicle received it. A row lists its writes in
// sending order and may name the same parameter twice, so order and repeats are compared as well
// as values.
struct Write
{
    QString name;
    float value;
};
using Writes = QList<Write>;

MySerialPort *link() { return MySerialPort::getInstance(); }

} // namespace

// Qt Test needs these registrations to store the types in data columns and hand them back through
// QFETCH. The macro specialises a Qt template, so it has to stand at global scope, outside the
// unnamed namespace.
Q_DECLARE_METATYPE(Action)
Q_DECLARE_METATYPE(Getter)
Q_DECLARE_METATYPE(Writes)

class TestSetupParameters : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    // Qt runs this before every data row, so each row starts with an empty parameter cache. It
    // does not reset the singletons: ParachuteSetup, TerrainSettings, CompassSensorParameters and
    // VehicleTypeManager keep what an earlier row left in them, and a row that depends on their
    // state must set it first.
    void init() { clearParameterCache(); }
    void cleanupTestCase() { link()->closeSerialPort(0); }

    void writes_data();
    void writes();
    void outOfRangeChoiceWithNothingHeldWritesNothing_data();
    void outOfRangeChoiceWithNothingHeldWritesNothing();
    void serialPageUpdateAddsLidar_data();
    void serialPageUpdateAddsLidar();
    void getters_data();
    void getters();
    void terrainRadiusDefault();
    void listTables();
    void terrainMissionFrame_data();
    void terrainMissionFrame();
    void airframeStatusNeedsOpenLink();
    void airframeReadBack_data();
    void airframeReadBack();
    void pageFieldProblems_data();
    void pageFieldProblems();

private:
    // The PARAM_SETs the vehicle received from frame index `from` on, up to and excluding a marker write
    // sent after them, so that a write too many or one missing is seen.
    Writes writesUntilMarker(int from);

    // One vehicle serves the whole run. Tests that count writes note frameCount() beforehand and
    // look at frames from that index on.
    FakeVehicle m_vehicle;
};

void TestSetupParameters::initTestCase()
{
    // Replies to parameter writes are switched off before the link opens, so that a value found in
    // the cache after a write was put there by the writer and not by the vehicle's echo.
    m_vehicle.setParamAutoReply(false);
    const QString error = openTcpLink(link(), m_vehicle);
    // When this check fails in initTestCase, Qt Test runs none of the test functions, so they may
    // take an open link for granted.
    QVERIFY2(error.isEmpty(), qPrintable(error));
}

Writes TestSetupParameters::writesUntilMarker(int from)
{
    // The name must differ from every parameter the pages write, because the first PARAM_SET
    // carrying it ends the collection.
    const QString marker = QStringLiteral("MARKER_PARAM");
    MavlinkAdapter::getInstance()->sendMavlinkMessage(marker, 1.0f, 0);
    // MAVLink parameter names fill a fixed field of 16 bytes and have no terminator when they use
    // all of it. SERIAL1_PROTOCOL is exactly 16 characters long, so the length has to be passed
    // along and the field cannot be read as a C string.
    const auto isMarker = [&](const FakeVehicle::Frame &f) {
        return f.msgid == MAVLINK_MSG_ID_PARAM_SET
               && MavFrames::fixedText(f.decode<mavlink_param_set_t>().param_id, 16) == marker;
    };
    // The marker travels over the same TCP link after the action's writes, and TCP keeps order.
    // Once it is seen, whatever the action sent has arrived too, so no fixed delay is needed to
    // prove that nothing more is coming.
    const int end = m_vehicle.waitForFrame(isMarker, 5000, from);
    Writes out;
    if (end < 0) {
        // A missing marker is reported as an entry of its own. An empty list would let the tests
        // that expect no writes pass although nothing had been received.
        out.append({QStringLiteral("no marker"), 0});
        return out;
    }
    // Stops before the marker's own frame, so an action that sends nothing gives an empty list.
    for (int i = from; i < end; ++i) {
        const FakeVehicle::Frame &f = m_vehicle.frame(i);
        // Frames of other message types can lie between the writes and do not count.
        if (f.msgid != MAVLINK_MSG_ID_PARAM_SET)
            continue;
        // A wrong header adds an extra entry in front of the write itself, which makes the size
        // comparison in the callers fail even if name and value are right.
        const auto set = f.decode<mavlink_param_set_t>();
        // Every setup write is parameter type 0 to system 0 / component 0.
        if (set.param_type != 0 || set.target_system != 0 || set.target_component != 0)
            out.append({QStringLiteral("bad header"), 0});
        out.append({MavFrames::fixedText(set.param_id, 16), set.param_value});
    }
    return out;
}

// Each row pairs an action with the exact writes it must cause. The actions are only stored here;
// they run later in writes(), after init() has cleared the cache.
void TestSetupParameters::writes_data()
{
    QTest::addColumn<Action>("action");
    QTest::addColumn<Writes>("expected");

    // Wraps a setter call so that a new SetFlightParameters is made when the row runs, not when
    // the table is built. The function is captured by copy because the Action outlives this
    // lambda's argument.
    auto flight = [](std::function<void(SetFlightParameters &)> f) {
        return Action([f] {
            SetFlightParameters p;
            f(p);
        });
    };
    // The three arguments are altitude, circle and polygon, and they add 1, 2 and 4 to the sum.
    // Altitude and polygon give 1 + 4 = 5.
    QTest::newRow("fence altitude and polygon") << flight([](auto &p) { p.setFenceType(1, 0, 1); })
                                                << Writes{{"FENCE_TYPE", 5}};
    QTest::newRow("fence none") << flight([](auto &p) { p.setFenceType(0, 0, 0); }) << Writes{{"FENCE_TYPE", 0}};
    // A flag counts as set when it is not zero, whatever its value or sign: 7, -1 and 2 together
    // give 1 + 2 + 4 = 7.
    QTest::newRow("fence any non-zero counts") << flight([](auto &p) { p.setFenceType(7, -1, 2); })
                                               << Writes{{"FENCE_TYPE", 7}};
    QTest::newRow("fence circle") << flight([](auto &p) { p.setFenceType(0, 1, 0); }) << Writes{{"FENCE_TYPE", 2}};
    QTest::newRow("fence fields") << flight([](auto &p) {
        p.setFenceEnableDisable(1);
        p.setFenceAction(1);
        p.setFenceMaximumAltitude(120.5f);
        p.setFenceMargin(2);
        p.setFenceTotal(5);
        p.setFenceRadius(300);
    }) << Writes{{"FENCE_ENABLE", 1}, {"FENCE_ACTION", 1}, {"FENCE_ALT_MAX", 120.5f}, {"FENCE_MARGIN", 2},
                 {"FENCE_TOTAL", 5}, {"FENCE_RADIUS", 300}};
    // Values go out exactly as given, negative and fractional ones included. A yaw of -18000 stays
    // -18000 and is not turned into degrees.
    QTest::newRow("flow and landing unscaled") << flight([](auto &p) {
        p.setFlowEnable(1);
        p.setFlowXscaler(-12.5f);
        p.setFlowYscaler(200);
        p.setFlowOrientedYaw(-18000);
        p.setLandSpeed(50);
        p.setLandSpeedHigh(0);
    }) << Writes{{"FLOW_ENABLE", 1}, {"FLOW_FXSCALER", -12.5f}, {"FLOW_FYSCALER", 200},
                 {"FLOW_ORIENT_YAW", -18000}, {"LAND_SPEED", 50}, {"LAND_SPEED_HIGH", 0}};

    // Baud list position -> SERIALn_BAUD code.
    QTest::newRow("serial 3 at 115200") << flight([](auto &p) { p.setSerialThreeBaudRate(8); })
                                        << Writes{{"SERIAL3_BAUD", 115}};
    // Positions 0 and 12 are the first and last of the 13 entries, with codes 1 and 1500.
    QTest::newRow("baud table ends") << flight([](auto &p) {
        p.setSerialZeroBaudRate(0);
        p.setSerialOneBaudRate(12);
    }) << Writes{{"SERIAL0_BAUD", 1}, {"SERIAL1_BAUD", 1500}};
    QTest::newRow("baud 256000 and 111100") << flight([](auto &p) {
        p.setSerialTwoBaudRate(9);
        p.setSerialFourBaudRate(7);
        p.setSerialSixBaudRate(6);
    }) << Writes{{"SERIAL2_BAUD", 256}, {"SERIAL4_BAUD", 111}, {"SERIAL6_BAUD", 57}};
    // Position 20 is past the last entry, so the setter sends the value already held, 1500 from
    // the call before, a second time. The case with no earlier value is covered by
    // outOfRangeChoiceWithNothingHeldWritesNothing().
    QTest::newRow("baud outside the table repeats") << flight([](auto &p) {
        p.setSerialFiveBaudRate(12);
        p.setSerialFiveBaudRate(20);
    }) << Writes{{"SERIAL5_BAUD", 1500}, {"SERIAL5_BAUD", 1500}};

    // Protocol list position -> SERIALn_PROTOCOL code.
    QTest::newRow("protocol none and gimbal") << flight([](auto &p) {
        p.setSerialOneProtocol(0);
        p.setSerialOneProtocol(6);
    }) << Writes{{"SERIAL1_PROTOCOL", -1}, {"SERIAL1_PROTOCOL", 7}};
    // The codes skip 6 and 12, so the distance between position and code grows along the list:
    // position 6 is code 7, 10 is 11, 11 is 13 and 18 is 20.
    QTest::newRow("protocol past the gaps") << flight([](auto &p) {
        p.setSerialTwoProtocol(10);
        p.setSerialThreeProtocol(11);
        p.setSerialSixProtocol(18);
    }) << Writes{{"SERIAL2_PROTOCOL", 11}, {"SERIAL3_PROTOCOL", 13}, {"SERIAL6_PROTOCOL", 20}};
    // Port 0 has its own list of two entries, with codes 1 and 2. Position 5 is outside it and
    // repeats the 2 held from position 1; position 0 then sends 1.
    QTest::newRow("console protocol repeats outside its two") << flight([](auto &p) {
        p.setSerialZeroProtocol(1);
        p.setSerialZeroProtocol(5);
        p.setSerialZeroProtocol(0);
    }) << Writes{{"SERIAL0_PROTOCOL", 2}, {"SERIAL0_PROTOCOL", 2}, {"SERIAL0_PROTOCOL", 1}};
    QTest::newRow("lidar type before orientation") << flight([](auto &p) { p.setLidarSettings(5, 1); })
                                                   << Writes{{"PRX_TYPE", 5}, {"PRX_ORIENT", 1}};

    // Switching the parachute off does not skip the servo assignment: SERVO9_FUNCTION is sent as
    // 27 after the enable flag.
    QTest::newRow("parachute disable still sets the servo")
        << Action([] { ParachuteSetup::getInstance()->setParachuteEnable(0); })
        << Writes{{"CHUTE_ENABLED", 0}, {"SERVO9_FUNCTION", 27}};
    // setParachuteType() takes the parameter code, not the list position. Code 10 is the one
    // parachuteTypeCode() gives for position 4.
    QTest::newRow("parachute fields") << Action([] {
        ParachuteSetup *p = ParachuteSetup::getInstance();
        p->setParachuteType(10);
        p->setParachuteServoPWMOn(1900);
        p->setParachuteServoPWMOff(1100);
        p->setParachuteMinimumAlitude(30);
        p->setParachuteReleaseDelay(250);
        p->setParachuteCriticalSinkRate(15);
        p->setCrashCheckValue(1);
    }) << Writes{{"CHUTE_TYPE", 10},    {"CHUTE_SERVO_ON", 1900}, {"CHUTE_SERVO_OFF", 1100}, {"CHUTE_ALT_MIN", 30},
                 {"CHUTE_DELAY_MS", 250}, {"CHUTE_CRT_SINK", 15},  {"FS_CRASH_CHECK", 1}};

    QTest::newRow("terrain page update") << Action([] {
        TerrainSettings *t = TerrainSettings::getInstance();
        t->setTerrainEnable(1);
        t->setTerrainFollow(0);
        t->setTerrainRadius(100);
    }) << Writes{{"TERRAIN_ENABLE", 1}, {"TERRAIN_FOLLOW", 0}, {"TERRAIN_SPACING", 100}};

    // The angle is passed on without conversion. 0.25 is exact in binary, so narrowing it from
    // double to float loses nothing and the comparison is exact.
    QTest::newRow("declination unchanged") << Action([] { CompassSensorParameters::getInstance()->setCompassDeclinationAngle(0.25); })
                                           << Writes{{"COMPASS_DEC", 0.25f}};
    QTest::newRow("fitness choices") << Action([] {
        CompassSensorParameters *c = CompassSensorParameters::getInstance();
        for (int i = 0; i < 4; ++i)
            c->setCompassFitnessIndex(i);
    }) << Writes{{"COMPASS_CAL_FIT", 4}, {"COMPASS_CAL_FIT", 8}, {"COMPASS_CAL_FIT", 16}, {"COMPASS_CAL_FIT", 32}};
    QTest::newRow("fitness outside the choices repeats") << Action([] {
        CompassSensorParameters *c = CompassSensorParameters::getInstance();
        c->setCompassFitnessIndex(1);
        c->setCompassFitnessIndex(7);
    }) << Writes{{"COMPASS_CAL_FIT", 8}, {"COMPASS_CAL_FIT", 8}};

    // These two setters take codes and send them as they are, so type 10 stays 10. applyAirframe()
    // in the rows below takes list positions instead.
    QTest::newRow("airframe class and type") << Action([] {
        AirFrame a;
        a.setAirframeClass(2);
        a.setAirframeType(10);
    }) << Writes{{"FRAME_CLASS", 2}, {"FRAME_TYPE", 10}};
    // The page's update goes by list position; the lists skip codes, so positions are translated.
    QTest::newRow("airframe update on a copter") << Action([] {
        // applyAirframe() chooses its parameters by the current vehicle type, so each row sets
        // that first. On a copter, type position 6 is translated to code 10.
        VehicleTypeManager::getInstance()->setVehicleTypeFromMissionStat(QStringLiteral("QuadCopter"));
        QVERIFY(AirFrame().applyAirframe(11, 6));
    }) << Writes{{"FRAME_CLASS", 11}, {"FRAME_TYPE", 10}};
    // Here no FRAME_TYPE is sent although a type position is given; Q_ENABLE follows the class
    // instead.
    QTest::newRow("airframe update on a quadplane") << Action([] {
        VehicleTypeManager::getInstance()->setVehicleTypeFromMissionStat(QStringLiteral("QuadPlane"));
        QVERIFY(AirFrame().applyAirframe(1, 6));
    }) << Writes{{"FRAME_CLASS", 1}, {"Q_ENABLE", 1}};
    // A type position of -1 does not make the update fail here, since a plane gets no FRAME_TYPE.
    // On a copter a type position outside the list is refused.
    QTest::newRow("airframe update on a plane") << Action([] {
        VehicleTypeManager::getInstance()->setVehicleTypeFromMissionStat(QStringLiteral("Plane"));
        QVERIFY(AirFrame().applyAirframe(2, -1));
    }) << Writes{{"FRAME_CLASS", 2}, {"Q_ENABLE", 1}};
}

void TestSetupParameters::writes()
{
    QFETCH(Action, action);
    QFETCH(Writes, expected);
    // Taken before the action, because writes that arrived before the count was read would be left
    // out of the comparison.
    const int from = m_vehicle.frameCount();
    action();

    // The cache holds each written value before the vehicle could answer.
    ReadDatabase db;
    // readFromDatabase() keeps its previous result when a name is missing. Comparing the id it
    // holds afterwards is what shows that the name was really found.
    for (const Write &w : expected) {
        db.readFromDatabase(w.name);
        QCOMPARE(db.getParamId(), w.name);
    }
    // Only the last value is compared. A row may write one parameter several times, such as
    // SERIAL1_PROTOCOL with -1 and then 7, and the cache then holds just the newest value; the
    // earlier ones are checked in the frames below.
    db.readFromDatabase(expected.last().name);
    QCOMPARE(db.getParamValue(), expected.last().value);

    const Writes got = writesUntilMarker(from);
    // The sizes are compared first because QCOMPARE leaves the function on failure. The loop can
    // then index both lists without running past the shorter one.
    QCOMPARE(got.size(), expected.size());
    for (int i = 0; i < got.size(); ++i) {
        QCOMPARE(got.at(i).name, expected.at(i).name);
        QCOMPARE(got.at(i).value, expected.at(i).value);
    }
}

void TestSetupParameters::outOfRangeChoiceWithNothingHeldWritesNothing_data()
{
    // Each action uses a choice outside its list when there is no valid earlier value to repeat.
    // The flight rows get this from a new SetFlightParameters and the cleared cache.
    QTest::addColumn<Action>("action");
    QTest::newRow("baud never chosen") << Action([] { SetFlightParameters().setSerialTwoBaudRate(13); });
    QTest::newRow("protocol never chosen") << Action([] { SetFlightParameters().setSerialFourProtocol(-1); });
    QTest::newRow("console protocol never chosen") << Action([] { SetFlightParameters().setSerialZeroProtocol(2); });
    // The compass object is a singleton and may still hold a choice from an earlier row. Loading
    // 12, which is none of 4, 8, 16 and 32, replaces it, so index 4 finds no valid value to send
    // again.
    QTest::newRow("vehicle fitness not a choice") << Action([] {
        receiveParameter(QStringLiteral("COMPASS_CAL_FIT"), 12, 1, 0);
        CompassSensorParameters *c = CompassSensorParameters::getInstance();
        c->getUpdatedCompassSensorParameters();
        c->setCompassFitnessIndex(4);
    });
    // The class list has positions 0 to 13. The type position 1 is valid, yet it is not sent
    // either: one bad position stops the whole update.
    QTest::newRow("airframe class outside the list") << Action([] {
        VehicleTypeManager::getInstance()->setVehicleTypeFromMissionStat(QStringLiteral("QuadCopter"));
        QVERIFY(!AirFrame().applyAirframe(14, 1));
    });
    // The class position is valid and would be written first, so this row shows that both
    // positions are checked before anything is sent.
    QTest::newRow("airframe type outside the list") << Action([] {
        VehicleTypeManager::getInstance()->setVehicleTypeFromMissionStat(QStringLiteral("QuadCopter"));
        QVERIFY(!AirFrame().applyAirframe(1, 7));
    });
}

void TestSetupParameters::outOfRangeChoiceWithNothingHeldWritesNothing()
{
    QFETCH(Action, action);
    const int from = m_vehicle.frameCount();
    action();
    QCOMPARE(writesUntilMarker(from).size(), 0);
}

void TestSetupParameters::serialPageUpdateAddsLidar_data()
{
    QTest::addColumn<int>("port1Protocol");
    QTest::addColumn<int>("port1Baud");
    QTest::addColumn<bool>("lidar");
    QTest::newRow("lidar 360 at 115200") << SetFlightParameters::kLidarProtocolPosition
                                         << SetFlightParameters::kLidarBaudPosition << true;
    // Protocol and baud position must both match. This row and the next each change one of them,
    // and no lidar writes follow.
    QTest::newRow("lidar 360 at 57600") << SetFlightParameters::kLidarProtocolPosition << 6 << false;
    QTest::newRow("mavlink 2 at 115200") << 2 << SetFlightParameters::kLidarBaudPosition << false;
}

void TestSetupParameters::serialPageUpdateAddsLidar()
{
    QFETCH(int, port1Protocol);
    QFETCH(int, port1Baud);
    QFETCH(bool, lidar);
    // One entry for each port from 0 to 6, as list positions. In the varied pair just port 1
    // changes; the other ports stay the same in all rows.
    const QVariantList bauds{6, port1Baud, 8, 8, 3, 12, 0};
    const QVariantList protocols{1, port1Protocol, 2, 5, 0, 9, 18};
    const int from = m_vehicle.frameCount();
    SetFlightParameters().applySerialPortSettings(bauds, protocols);
    const Writes got = writesUntilMarker(from);
    // Seven ports with two writes each make 14, and the two lidar writes make 16. A failure here
    // returns before the fixed indexes below are used.
    QCOMPARE(got.size(), lidar ? 16 : 14);
    // Port order, baud before protocol.
    QCOMPARE(got.at(0).name, QString("SERIAL0_BAUD"));
    // Baud position 6 is code 57. The protocol position 1 of port 0 is looked up in the console
    // list, where it means code 2.
    QCOMPARE(got.at(0).value, 57.0f);
    QCOMPARE(got.at(1).name, QString("SERIAL0_PROTOCOL"));
    QCOMPARE(got.at(1).value, 2.0f);
    QCOMPARE(got.at(13).name, QString("SERIAL6_PROTOCOL"));
    QCOMPARE(got.at(13).value, 20.0f);
    // The lidar writes come after the last port, type before orientation. The orientation sent
    // here is 0.
    if (lidar) {
        QCOMPARE(got.at(14).name, QString("PRX_TYPE"));
        QCOMPARE(got.at(14).value, 5.0f);
        QCOMPARE(got.at(15).name, QString("PRX_ORIENT"));
        QCOMPARE(got.at(15).value, 0.0f);
    }
}

void TestSetupParameters::getters_data()
{
    QTest::addColumn<Writes>("cache");
    QTest::addColumn<Getter>("getter");
    QTest::addColumn<int>("expected");
    // The getters below store these pointers and run after this function has returned, which works
    // because the objects are singletons and not locals.
    ParachuteSetup *chute = ParachuteSetup::getInstance();
    TerrainSettings *terrain = TerrainSettings::getInstance();
    CompassSensorParameters *compass = CompassSensorParameters::getInstance();
    // The index is taken over from the cache by the update call, so it has to come before the
    // getter; otherwise the singleton would give the index of an earlier row.
    auto fitnessIndex = [compass] {
        compass->getUpdatedCompassSensorParameters();
        return compass->getCompassFitnessIndex();
    };

    // The fraction is cut off, not rounded: 2.7 reads as 2, and in the terrain row further down
    // 0.9 reads as 0, which means off.
    QTest::newRow("sink rate truncated") << Writes{{"CHUTE_CRT_SINK", 2.7f}} << Getter([chute] { return chute->getParachuteCriticalSinkRate(); }) << 2;
    QTest::newRow("release delay") << Writes{{"CHUTE_DELAY_MS", 250}} << Getter([chute] { return chute->getParachuteReleaseDelay(); }) << 250;
    QTest::newRow("crash check") << Writes{{"FS_CRASH_CHECK", 1}} << Getter([chute] { return chute->getCrashCheckValue(); }) << 1;
    // The accessor keeps its last look-up when a name is missing.
    QTest::newRow("missing type reads the enable before it")
        << Writes{{"CHUTE_ENABLED", 1}} << Getter([chute] {
               chute->getParachuteEnable();
               return chute->getParachuteType();
           }) << 1;
    QTest::newRow("terrain enabled") << Writes{{"TERRAIN_ENABLE", 1}} << Getter([terrain] { return terrain->getTerrainEnable(); }) << 1;
    QTest::newRow("terrain 0.9 truncated") << Writes{{"TERRAIN_ENABLE", 0.9f}} << Getter([terrain] { return terrain->getTerrainEnable(); }) << 0;
    QTest::newRow("terrain follow") << Writes{{"TERRAIN_FOLLOW", 1}} << Getter([terrain] { return terrain->getTerrainFollow(); }) << 1;
    QTest::newRow("terrain spacing") << Writes{{"TERRAIN_SPACING", 35}} << Getter([terrain] { return terrain->getTerrainRadius(); }) << 35;
    QTest::newRow("fitness 16") << Writes{{"COMPASS_CAL_FIT", 16}} << Getter(fitnessIndex) << 2;
    QTest::newRow("fitness 32") << Writes{{"COMPASS_CAL_FIT", 32}} << Getter(fitnessIndex) << 3;
    // A value that is not among the choices is shown as index 0, although 12 is not the code of
    // that choice.
    QTest::newRow("fitness 12 shows the first choice") << Writes{{"COMPASS_CAL_FIT", 12}} << Getter(fitnessIndex) << 0;
    // The expected column holds integers, so the angle is multiplied by 1000 to keep its fraction:
    // -0.5 becomes -500.
    QTest::newRow("declination reloaded") << Writes{{"COMPASS_DEC", -0.5f}} << Getter([compass] {
        compass->getUpdatedCompassSensorParameters();
        return int(compass->getCompassDeclinationAngle() * 1000);
    }) << -500;
}

void TestSetupParameters::getters()
{
    QFETCH(Writes, cache);
    QFETCH(Getter, getter);
    QFETCH(int, expected);
    // Feeds the row's parameters in as a download would deliver them, each with the total count
    // and its own index from 0.
    for (int i = 0; i < cache.size(); ++i)
        receiveParameter(cache.at(i).name, cache.at(i).value, uint16_t(cache.size()), uint16_t(i));
    QCOMPARE(getter(), expected);
}

void TestSetupParameters::terrainRadiusDefault()
{
    TerrainSettings *terrain = TerrainSettings::getInstance();
    // A spacing of 0 is read as the default of 20, while a value set later, such as 30, is
    // returned unchanged.
    receiveParameter(QStringLiteral("TERRAIN_SPACING"), 0, 1, 0);
    QCOMPARE(terrain->getTerrainRadius(), 20);
    terrain->setTerrainRadius(30);
    QCOMPARE(terrain->getTerrainRadius(), 30);
    // TERRAIN_SPACING missing after a look-up that read 0: the accessor's 0 reads as 20 as well.
    clearParameterCache();
    receiveParameter(QStringLiteral("TERRAIN_FOLLOW"), 0, 1, 0);
    // This call is needed for its side effect: it leaves 0 as the accessor's last result, which
    // the look-up of the missing TERRAIN_SPACING then returns.
    terrain->getTerrainFollow();
    QCOMPARE(terrain->getTerrainRadius(), 20);
}

void TestSetupParameters::listTables()
{
    AirFrame frame;
    const QStringList classes = frame.airframeClassLabels();
    QCOMPARE(classes.size(), 14);
    // Codes are tied to labels and not to positions, and each one is translated in both
    // directions, so a moved or renamed entry shows up here.
    const struct { const char *label; int code; } classCodes[] = {
        {"Undefine", 0}, {"Quad", 1}, {"CoaxCopter", 9}, {"BiCopter", 10}, {"Heli_Dual", 11}, {"DodecaHexa", 12}, {"HeliQuad", 13}};
    for (const auto &c : classCodes) {
        const int position = classes.indexOf(QString::fromLatin1(c.label));
        QVERIFY2(position >= 0, c.label);
        QCOMPARE(frame.airframeClassCode(position), c.code);
        QCOMPARE(frame.airframeClassPosition(c.code), position);
    }
    const QStringList types = frame.airframeTypeLabels();
    QCOMPARE(types, QStringList({"Plus", "X", "V", "H", "V-Tail", "A-Tail", "Y6B"}));
    QCOMPARE(frame.airframeTypeCode(6), 10);
    QCOMPARE(frame.airframeTypePosition(10), 6);
    // Code 6 is not in the type list although position 6 exists. Passing a position where a code
    // is needed would therefore go wrong at this entry.
    QCOMPARE(frame.airframeTypePosition(6), -1);
    QCOMPARE(frame.airframeClassCode(14), -1);
    QCOMPARE(frame.airframeTypeCode(-1), -1);

    SetFlightParameters flight;
    const QStringList bauds = flight.serialBaudLabels();
    QCOMPARE(bauds.size(), 13);
    QCOMPARE(bauds.at(9), QString("256000"));
    QVERIFY(!bauds.contains("460800"));
    // The codes in list order, so the array index is the position each one must be found at. Codes
    // 230 and 460 are not offered and give -1.
    const int codes[] = {1, 2, 4, 9, 19, 38, 57, 111, 115, 256, 500, 921, 1500};
    for (int p = 0; p < 13; ++p)
        QCOMPARE(flight.serialBaudPosition(codes[p]), p);
    QCOMPARE(flight.serialBaudPosition(230), -1);
    QCOMPARE(flight.serialBaudPosition(460), -1);
    QCOMPARE(flight.serialConsoleProtocolLabels(), QStringList({"Mavlink1", "Mavlink2"}));
    QCOMPARE(flight.serialConsoleProtocolPosition(2), 1);
    const QStringList port2 = flight.serialProtocolLabels(2);
    QCOMPARE(port2.size(), 19);
    QCOMPARE(port2.at(10), QString("Lidar 360"));
    // Port 2 has its own spelling of the last labels, with two spaces in the NMEA entry. Strings
    // are compared character by character, so tidying the spaces on one side alone breaks the
    // test.
    QCOMPARE(port2.mid(16), QStringList({"Optical Flow", "Robotis Servo", "NMEA  Output"}));
    QCOMPARE(flight.serialProtocolLabels(1).mid(16), QStringList({"Optical Flow", "RobotisServo", "NMEA Output"}));
    QCOMPARE(flight.serialProtocolLabels(3), flight.serialProtocolLabels(1));
    // As a code, -1 is a real entry and sits at position 0. As a returned position, -1 means that
    // the code is not in the list, as for 6 and 12.
    QCOMPARE(flight.serialProtocolPosition(-1), 0);
    QCOMPARE(flight.serialProtocolPosition(11), 10);
    QCOMPARE(flight.serialProtocolPosition(6), -1);
    QCOMPARE(flight.serialProtocolPosition(12), -1);

    ParachuteSetup *chute = ParachuteSetup::getInstance();
    QCOMPARE(chute->parachuteTypeLabels(), QStringList({"First Relay", "Second Relay", "Third Relay", "Fourth Relay", "Servo"}));
    QCOMPARE(chute->parachuteTypeCode(4), 10);
    QCOMPARE(chute->parachuteTypePosition(10), 4);
    QCOMPARE(chute->parachuteTypePosition(4), -1);
    QCOMPARE(chute->parachuteTypeCode(5), -1);
}

void TestSetupParameters::terrainMissionFrame_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<bool>("terrainFrame");
    QTest::newRow("Terrain") << "Terrain" << true;
    // The mode is matched with its exact case: the lower-case word is stored and returned as given
    // but does not select the terrain frame.
    QTest::newRow("lower case") << "terrain" << false;
    QTest::newRow("Relative") << "Relative" << false;
    QTest::newRow("empty start") << "" << false;
}

void TestSetupParameters::terrainMissionFrame()
{
    QFETCH(QString, mode);
    QFETCH(bool, terrainFrame);
    TerrainSettings *terrain = TerrainSettings::getInstance();
    // Set anew in each row because the end of the previous one left the singleton at Relative.
    terrain->setAltitudeMode(mode);
    QCOMPARE(terrain->getAltitudeMode(), mode);
    QCOMPARE(terrain->usesTerrainFrame(), terrainFrame);
    // Terrain switched off on the vehicle: what goes up later flies relative altitudes.
    terrain->setTerrainEnable(1);
    // Switching terrain on does not change the chosen mode. Only switching it off does, and it
    // then overwrites whatever was set with Relative, even the empty mode.
    QCOMPARE(terrain->usesTerrainFrame(), terrainFrame);
    terrain->setTerrainEnable(0);
    QVERIFY(!terrain->usesTerrainFrame());
    QCOMPARE(terrain->getAltitudeMode(), QStringLiteral("Relative"));
}

void TestSetupParameters::airframeStatusNeedsOpenLink()
{
    AirFrame first;
    // Writing the type alone leaves the status at 0; it becomes 1 when a class is written over an
    // open link. The status belongs to the object, so a new AirFrame starts at 0 again.
    first.setAirframeType(1);
    QCOMPARE(first.getAirFrameStatus(), 0);
    first.setAirframeClass(2);
    QCOMPARE(first.getAirFrameStatus(), 1);
    QCOMPARE(AirFrame().getAirFrameStatus(), 0);

    link()->closeSerialPort(0);
    AirFrame closed;
    closed.setAirframeClass(3);
    QCOMPARE(closed.getAirFrameStatus(), 0);
    // Written all the same: the cache has it.
    ReadDatabase db;
    db.readFromDatabase(QStringLiteral("FRAME_CLASS"));
    QCOMPARE(db.getParamValue(), 3.0f);
    first.setAirframeClass(4);
    QCOMPARE(first.getAirFrameStatus(), 1); // never set back
    // The page's update with the link closed writes nothing at all.
    clearParameterCache();
    // Both positions are in their lists, so the refusal comes from the closed link. Unlike
    // setAirframeClass() above, this call leaves the cache untouched as well.
    QVERIFY(!first.applyAirframe(1, 1));
    QVERIFY(!ReadDatabase::cachedValue(QStringLiteral("FRAME_CLASS")));
    QVERIFY(!ReadDatabase::cachedValue(QStringLiteral("FRAME_TYPE")));
    // The link was opened once for the whole run, so the test puts it back as it found it.
    const QString error = openTcpLink(link(), m_vehicle);
    QVERIFY2(error.isEmpty(), qPrintable(error));
}

void TestSetupParameters::airframeReadBack_data()
{
    QTest::addColumn<QVariant>("frameClass"); // invalid: not in the cache
    QTest::addColumn<QVariant>("frameType");
    QTest::addColumn<int>("classPosition");
    QTest::addColumn<int>("typePosition");
    QTest::newRow("nothing downloaded") << QVariant() << QVariant() << -1 << -1;
    QTest::newRow("quad x") << QVariant(1.0f) << QVariant(1.0f) << 1 << 1;
    QTest::newRow("codes the lists skip over") << QVariant(13.0f) << QVariant(10.0f) << 13 << 6;
    // Neither code has a list entry, so both give -1, the same result as when nothing was
    // downloaded.
    QTest::newRow("codes the lists do not know") << QVariant(42.0f) << QVariant(7.0f) << -1 << -1;
}

void TestSetupParameters::airframeReadBack()
{
    QFETCH(QVariant, frameClass);
    QFETCH(QVariant, frameType);
    QFETCH(int, classPosition);
    QFETCH(int, typePosition);
    if (frameClass.isValid())
        receiveParameter(QStringLiteral("FRAME_CLASS"), frameClass.toFloat(), 2, 0);
    if (frameType.isValid())
        receiveParameter(QStringLiteral("FRAME_TYPE"), frameType.toFloat(), 2, 1);
    // Created after the parameters are in the cache, so its positions reflect what this row
    // received.
    AirFrame frame;
    QCOMPARE(frame.currentClassPosition(), classPosition);
    QCOMPARE(frame.currentTypePosition(), typePosition);
}

void TestSetupParameters::pageFieldProblems_data()
{
    QTest::addColumn<QString>("problem");
    QTest::addColumn<QString>("expected");
    // The check runs while the table is being built; the test function merely compares the
    // finished text. Each failing row has one bad field and four good ones, so the message shows
    // which field was found wrong.
    const auto chute = [](const char *on, const char *off, const char *alt, const char *delay, const char *sink) {
        return ParachuteSetup::settingsProblem(on, off, alt, delay, sink);
    };
    // Limits belong to the valid range, for the servo values at both ends and for the other fields
    // in this row and the next. An empty result means no problem.
    QTest::newRow("parachute at its limits") << chute("1000", "2000", "0", "5000", "15") << QString();
    QTest::newRow("parachute other limits") << chute("2000", "1000", "32000", "0", "0") << QString();
    QTest::newRow("parachute servo on low")
        << chute("999", "1100", "10", "0", "2")
        << "Parachute servo ON value incorrect. Please enter the value between 1000 to 2000 PWM.";
    QTest::newRow("parachute servo off empty")
        << chute("1900", "", "10", "0", "2")
        << "Parachute servo OFF value incorrect. Please enter the value between 1000 to 2000 PWM.";
    QTest::newRow("parachute altitude high")
        << chute("1900", "1100", "32001", "0", "2")
        << "Parachute min altitude incorrect. Please enter the value between 0 to 32000m.";
    QTest::newRow("parachute delay negative")
        << chute("1900", "1100", "10", "-1", "2") << "Parachute delay incorrect. Please enter the delay between 0 to 5000 ms.";
    QTest::newRow("parachute sink rate word")
        << chute("1900", "1100", "10", "0", "fast")
        << "Parachute critical sink rate incorrect. Please enter the rate between 0 to 15 m/s.";
    // Two results are joined, so the row passes only if both are empty. The second input also
    // shows that spaces around the number are accepted.
    QTest::newRow("terrain radius limits") << TerrainSettings::radiusProblem("1") + TerrainSettings::radiusProblem(" 5000 ")
                                           << QString();
    QTest::newRow("terrain radius zero") << TerrainSettings::radiusProblem("0") << "Please enter radius value 1 to 5000 m";
    QTest::newRow("terrain radius too big") << TerrainSettings::radiusProblem("5000.5")
                                            << "Please enter radius value 1 to 5000 m";
    const QString declination =
        QStringLiteral("Compass Declination Value is incorrect. Please enter the value between -3.14 to 3.14.");
    // The limit is 3.14 itself and not the exact value of pi, and both signs are allowed to reach
    // it.
    QTest::newRow("declination limits") << CompassSensorParameters::declinationProblem("-3.14")
                                               + CompassSensorParameters::declinationProblem("3.14")
                                        << QString();
    QTest::newRow("declination beyond pi") << CompassSensorParameters::declinationProblem("3.15") << declination;
    QTest::newRow("declination in degrees") << CompassSensorParameters::declinationProblem("-12") << declination;
    QTest::newRow("declination empty") << CompassSensorParameters::declinationProblem("") << declination;
    QTest::newRow("terrain radius empty") << TerrainSettings::radiusProblem("") << "Please enter radius value 1 to 5000 m";
}

void TestSetupParameters::pageFieldProblems()
{
    QFETCH(QString, problem);
    QFETCH(QString, expected);
    QCOMPARE(problem, expected);
}

// Supplies main(), which runs the private slots in the order they are declared. The generated moc
// file is included below because the Q_OBJECT class is defined in this source file and not in a
// header.
QTEST_MAIN(TestSetupParameters)
#include "tst_setupparameters.moc"
