// What the rally upload and the fence clear put on the wire, checked frame by frame at the fake
// vehicle over TCP, in the MAVLink version the link speaks.

#include "app/mainwindowglobalcontext.h"
#include "app/settingshandler.h"
#include "survey/surveypatterncontroller.h"
#include "fakevehicle.h"
#include "stationframes.h"
#include "fence/mavrally.h"
#include "linkfixture.h"
#include "link/mavlinkadapter.h"
#include "link/myserialport.h"
#include "mavframes.h"
#include "npnt/npnt_data_helper.h"

#include <QSignalSpy>
#include <QtTest>
#include <cstring>

namespace {

using Frame = FakeVehicle::Frame;

// Latitude and longitude travel as degrees times 1e7 in an int32, so 12.9716 becomes 129716000.
// The system, frame, command and flag values are the same for each rally item; only position,
// altitude and sequence vary.
mavlink_mission_item_int_t rallyItem(uint16_t seq, int32_t x, int32_t y, float z)
{
    mavlink_mission_item_int_t item;
    // The four param fields are not set below but are part of the payload compared byte for byte,
    // so they have to be zero rather than whatever was on the stack.
    std::memset(&item, 0, sizeof(item));
    item.target_system = 1;
    item.target_component = 0;
    item.seq = seq;
    item.frame = 3;
    item.command = 5100;
    item.current = 1;
    item.autocontinue = 0;
    item.x = x;
    item.y = y;
    item.z = z;
    item.mission_type = 2;
    return item;
}

// The frame the station must have sent: its own identity, the version under test and the
// sequence number the frame carries (checked separately for continuity).
template <typename Record>
QByteArray expectedBytes(uint32_t msgid, const Record &record, int version, uint8_t seq)
{
    // The sequence number is copied from the received frame because it sits in the header and is
    // covered by the checksum. With it filled in, one comparison of bytes checks header, payload
    // and checksum together, without the test having to predict the counter.
    MavFrames::Options opt;
    opt.version = version;
    opt.sysid = 255;
    opt.compid = 190;
    opt.seq = seq;
    return MavFrames::frame(msgid, record, opt);
}

} // namespace

// QTest keeps table columns by metatype, and the columns of fenceHandOver_data() that hold vertex
// lists are of this type.
Q_DECLARE_METATYPE(QList<QPointF>)

class TestFenceRallyFrames : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void rallyUpload_data();
    void rallyUpload();
    void rallyUploadWithoutPoints_data();
    void rallyUploadWithoutPoints();
    void rallyClear_data();
    void rallyClear();
    void fenceClear_data();
    void fenceClear();
    void fenceUpload();
    void oversizedFenceIsRefused();
    void fenceHandOver_data();
    void fenceHandOver();

private:
    // Reopens the link with the vehicle speaking `version`; the station follows it.
    bool openIn(int version);
    // Indexes of the frames after `from` up to and including the first frame of `barrierMsgid`.
    int waitForBarrier(uint32_t barrierMsgid, int from);

    // The process-wide link, not owned here. Its state carries over from one test to the next,
    // which is why each test goes through openIn() first.
    MySerialPort *m_link = nullptr;
    // Points into the global context, so rows left by one test would be uploaded by the next
    // unless they are cleared.
    RallyPointModule *m_rally = nullptr;
    // Records the frames it receives. A test takes frameCount() as a mark just before it acts and
    // judges only what comes from that index on.
    FakeVehicle m_vehicle;
};

// Runs once before the tests. The automatic replies are switched off so that no answer from the
// vehicle can draw further frames out of the station and upset the exact frame lists checked
// below.
void TestFenceRallyFrames::initTestCase()
{
    m_link = MySerialPort::getInstance();
    m_rally = &MainWindowGlobalContext::getInstance()->m_rallyPoint;
    m_vehicle.setParamAutoReply(false);
    m_vehicle.setCommandAutoReply(false);
    m_vehicle.setMissionAutoReply(false);
    // The vehicle has to be listening before openIn() lets the station connect to it.
    QVERIFY(m_vehicle.listenTcp());
}

// The station's end is closed while the vehicle still listens; the vehicle itself stops last.
void TestFenceRallyFrames::cleanupTestCase()
{
    m_vehicle.stopHeartbeat();
    m_link->closeSerialPort(0);
    m_vehicle.stop();
}

// Tears down whatever connection an earlier test left, reconnects, and reports success only once
// the station's own heartbeat has arrived in the requested version. Tests must not send before
// that, or their frames could still go out in the previous version.
bool TestFenceRallyFrames::openIn(int version)
{
    m_vehicle.stopHeartbeat();
    if (m_link->isSerialPortOpen())
        m_link->closeSerialPort(0);
    m_vehicle.disconnectLink();
    // Set while nothing is connected, so that the vehicle speaks this version from its first frame
    // on the new link.
    m_vehicle.setMavlinkVersion(version);
    // The helper answers with a description of the failure; an empty text means the link is open.
    const QString failure = openTcpLink(m_link, m_vehicle, 200);
    if (!failure.isEmpty()) {
        qWarning() << failure;
        return false;
    }
    // Once switched to MAVLink 2 the link stays there for the life of the process; a MAVLink 1 row
    // puts the channel back the way a fresh link starts, so each row stands alone.
    if (version == 1)
        MySerialPort::linkChannelStatus(m_link->getMavlinkChannel())->flags |= MAVLINK_STATUS_FLAG_OUT_MAVLINK1;
    // The mark comes after the channel flag is set. Searching from an earlier index could accept a
    // heartbeat that was sent before the switch and prove nothing about the present version.
    const int mark = m_vehicle.frameCount();
    return m_vehicle.waitForFrame([version](const Frame &f) { return isStationHeartbeat(f) && f.version == version; },
                                  5000, mark)
           >= 0;
}

// Returns the index of the first station frame with that id from `from` on, or a negative value if
// none arrives within five seconds. This is how the tests prove that something was not sent: TCP
// keeps order, so once a frame sent last has arrived, anything the station sent before it on this
// link has arrived too.
int TestFenceRallyFrames::waitForBarrier(uint32_t barrierMsgid, int from)
{
    return m_vehicle.waitForFrame(
        [barrierMsgid](const Frame &f) { return f.sysid == 255 && f.msgid == barrierMsgid; }, 5000, from);
}

void TestFenceRallyFrames::rallyUpload_data()
{
    QTest::addColumn<int>("version");
    QTest::addColumn<int>("itemLength");
    // MAVLink 1 has no mission-type extension; in MAVLink 2 the last byte (type 2) is not zero.
    QTest::newRow("MAVLink 1") << 1 << 37;
    // The base payload is 37 bytes: four floats of parameters (16), x, y and z (12), two 16-bit
    // fields (4) and five single bytes. The mission type adds one. MAVLink 2 cuts trailing zero
    // bytes, so a length of 38 also shows that the type was really filled in.
    QTest::newRow("MAVLink 2") << 2 << 38;
}

// Uploads three points and compares the whole conversation: one parameter, one count, then the
// items in row order. Count and items are compared as raw bytes, so a change in any field, in the
// version or in the sender's identity makes the row fail.
void TestFenceRallyFrames::rallyUpload()
{
    QFETCH(int, version);
    QFETCH(int, itemLength);
    QVERIFY(openIn(version));
    m_rally->clearRallyPoint();
    m_rally->addRallyPointAsset(QGeoCoordinate(12.9716, 77.5946), "30", "", "RPCoord");
    // The ninth decimal tests the conversion to integers: 33.123456789 times 1e7 is 331234567.89,
    // and the expected value ends in 567 for both signs. The fraction is cut towards zero, not
    // rounded.
    m_rally->addRallyPointAsset(QGeoCoordinate(-33.123456789, 33.123456789), "45.5", "", "RPCoord");
    // Added with a valid position first, because QGeoCoordinate does not accept a latitude of
    // 1000. The odd values can only get into the row as texts, through setData().
    m_rally->addRallyPointAsset(QGeoCoordinate(0, 0), "", "", "RPCoord");
    // Texts from the view may hold anything: beyond the int32 range saturates, text reads as 0.
    QVERIFY(m_rally->setData(m_rally->index(2, 0), QStringLiteral("1000"), RallyPointModule::RallyLatitudeRole));
    // -1000 degrees would be -10000000000 after scaling, far below the int32 minimum, so the item
    // must carry -2147483648 instead of a wrapped number.
    QVERIFY(m_rally->setData(m_rally->index(2, 0), QStringLiteral("-1000"), RallyPointModule::RallyLongitudeRole));
    QVERIFY(m_rally->setData(m_rally->index(2, 0), QStringLiteral("high"), RallyPointModule::RallyAltitudeRole));

    const int from = m_vehicle.frameCount();
    MavRally::getInstance()->sendRallyCount();
    m_vehicle.addHandler(MAVLINK_MSG_ID_MISSION_ITEM_INT, [](const Frame &) { return true; });
    // The items are the last frames of the upload, so when the third is in, the parameter and the
    // count that precede them are in the record as well.
    QVERIFY(m_vehicle.waitForFrames([](const Frame &f) { return f.msgid == MAVLINK_MSG_ID_MISSION_ITEM_INT; }, 3,
                                    5000, from));

    QList<Frame> sent;
    // Heartbeats can fall between the upload's frames at any point, so they are left out. What
    // remains is in sending order, and the fixed positions used below rely on that.
    for (int i = from; i < m_vehicle.frameCount(); ++i) {
        const Frame &f = m_vehicle.frame(i);
        if (f.sysid == 255 && f.msgid != MAVLINK_MSG_ID_HEARTBEAT)
            sent << f;
    }
    // One PARAM_SET, one MISSION_COUNT and three items. An extra or repeated frame would also fail
    // here.
    QCOMPARE(sent.size(), 5);
    QCOMPARE(sent.at(0).msgid, uint32_t(MAVLINK_MSG_ID_PARAM_SET));
    const auto total = sent.at(0).decode<mavlink_param_set_t>();
    QCOMPARE(MavFrames::fixedText(total.param_id, 16), QStringLiteral("RALLY_TOTAL"));
    QCOMPARE(total.param_value, 3.0f);
    QCOMPARE(int(total.param_type), 0);
    // The total is addressed to system 0 and component 0, which MAVLink treats as a broadcast,
    // whereas the count and the items name system 1.
    QCOMPARE(int(total.target_system), 0);
    QCOMPARE(int(total.target_component), 0);

    mavlink_mission_count_t count;
    // Zeroed for the same reason as in rallyItem(): the expected bytes must not depend on fields
    // left unset.
    std::memset(&count, 0, sizeof(count));
    count.count = 3;
    count.target_system = 1;
    count.target_component = 0;
    count.mission_type = 2;
    const Frame &countFrame = sent.at(1);
    QCOMPARE(countFrame.version, version);
    QCOMPARE(countFrame.bytes(), expectedBytes(MAVLINK_MSG_ID_MISSION_COUNT, count, version, countFrame.seq));

    const QList<mavlink_mission_item_int_t> items{
        rallyItem(0, 129716000, 775946000, 30.0f),
        rallyItem(1, -331234567, 331234567, 45.5f),
        rallyItem(2, 2147483647, -2147483647 - 1, 0.0f),
    };
    for (int i = 0; i < items.size(); ++i) {
        // Item i is at position 2 + i, behind the parameter and the count. Its predecessor at 1 +
        // i is the count for the first item and the previous item after that.
        const Frame &f = sent.at(2 + i);
        QCOMPARE(f.msgid, uint32_t(MAVLINK_MSG_ID_MISSION_ITEM_INT));
        QCOMPARE(f.version, version);
        QCOMPARE(int(f.msg.len), itemLength);
        QCOMPARE(f.bytes(), expectedBytes(MAVLINK_MSG_ID_MISSION_ITEM_INT, items.at(i), version, f.seq));
        // The rally frames count one sequence of their own, back to back.
        QCOMPARE(int(uint8_t(f.seq - sent.at(1 + i).seq)), 1);
    }
    m_rally->clearRallyPoint();
}

void TestFenceRallyFrames::rallyUploadWithoutPoints_data()
{
    // The same two versions. The table also brings the itemLength column, which this test does not
    // fetch.
    rallyUpload_data();
}

// With no points the station still announces a total of 0 and a count of 0, and sends no items.
// The clear at the end serves as the barrier that makes the absence of items provable.
void TestFenceRallyFrames::rallyUploadWithoutPoints()
{
    QFETCH(int, version);
    QVERIFY(openIn(version));
    m_rally->clearRallyPoint();
    const int from = m_vehicle.frameCount();
    MavRally::getInstance()->sendRallyCount();
    MavRally::getInstance()->sendRP(); // alone it sends nothing
    MavRally::getInstance()->clearRallyMission(); // barrier
    const int barrier = waitForBarrier(MAVLINK_MSG_ID_MISSION_CLEAR_ALL, from);
    QVERIFY(barrier >= 0);
    QStringList seen;
    // The barrier itself is excluded, as it belongs to the test's method and not to the upload.
    for (int i = from; i < barrier; ++i) {
        const Frame &f = m_vehicle.frame(i);
        if (f.sysid != 255 || f.msgid == MAVLINK_MSG_ID_HEARTBEAT)
            continue;
        // Ids are gathered in order of arrival, so the single comparison at the end checks the
        // order, the absence of repeats and the absence of any item.
        seen << QString::number(f.msgid);
        if (f.msgid == MAVLINK_MSG_ID_PARAM_SET)
            QCOMPARE(f.decode<mavlink_param_set_t>().param_value, 0.0f);
        if (f.msgid == MAVLINK_MSG_ID_MISSION_COUNT) {
            const auto count = f.decode<mavlink_mission_count_t>();
            QCOMPARE(int(count.count), 0);
            QCOMPARE(int(count.mission_type), version == 1 ? 0 : 2); // MAVLink 1 drops the extension
        }
    }
    QCOMPARE(seen, QStringList({QString::number(MAVLINK_MSG_ID_PARAM_SET), QString::number(MAVLINK_MSG_ID_MISSION_COUNT)}));
}

void TestFenceRallyFrames::rallyClear_data()
{
    QTest::addColumn<int>("version");
    QTest::addColumn<int>("length");
    // Two target bytes make up the MAVLink 1 payload; MAVLink 2 adds the mission type, which is
    // not zero and so is not trimmed.
    QTest::newRow("MAVLink 1") << 1 << 2;
    QTest::newRow("MAVLink 2") << 2 << 3;
}

void TestFenceRallyFrames::rallyClear()
{
    QFETCH(int, version);
    QFETCH(int, length);
    QVERIFY(openIn(version));
    const int from = m_vehicle.frameCount();
    MavRally::getInstance()->clearRallyMission();
    const int at = waitForBarrier(MAVLINK_MSG_ID_MISSION_CLEAR_ALL, from);
    QVERIFY(at >= 0);
    // The barrier frame is itself the frame under test here, so nothing further has to be waited
    // for.
    const Frame &f = m_vehicle.frame(at);
    mavlink_mission_clear_all_t clear;
    std::memset(&clear, 0, sizeof(clear));
    clear.target_system = 1;
    // The clear names component 1, unlike the count and the items of the upload, which name
    // component 0.
    clear.target_component = 1;
    clear.mission_type = 2;
    QCOMPARE(int(f.msg.len), length);
    QCOMPARE(f.bytes(), expectedBytes(MAVLINK_MSG_ID_MISSION_CLEAR_ALL, clear, version, f.seq));
}

// Both ways of clearing empty the model, but only the operator's may reach the vehicle. A
// generator replaces the rows while planning and must not wipe the fence the vehicle holds.
void TestFenceRallyFrames::fenceClear_data()
{
    QTest::addColumn<bool>("operatorClear");
    QTest::newRow("operator clears the fence") << true;
    QTest::newRow("a generator rebuilds the fence") << false;
}

void TestFenceRallyFrames::fenceClear()
{
    QFETCH(bool, operatorClear);
    QVERIFY(openIn(2));
    GeoFencePolygon &fence = MainWindowGlobalContext::getInstance()->m_geoFencePolygon;
    // Gives the model at least one row, so that the count of 0 below shows that the rows were
    // really removed.
    fence.addGeoFenceAsset(QGeoCoordinate(1, 1), "", "", "");
    const int from = m_vehicle.frameCount();
    if (operatorClear)
        fence.clearGeoFenceData();
    else
        fence.clearGeoFenceRows();
    QCOMPARE(fence.getGeoFenceListCount(), 0);
    MavRally::getInstance()->clearRallyMission(); // barrier
    // waitForBarrier() does not fit here: the fence clear has the same message id as the rally
    // clear and would be taken for the barrier. The mission type tells them apart, 2 for rally and
    // 1 for fence.
    const int barrier = m_vehicle.waitForFrame(
        [](const Frame &f) {
            return f.msgid == MAVLINK_MSG_ID_MISSION_CLEAR_ALL && f.decode<mavlink_mission_clear_all_t>().mission_type == 2;
        },
        5000, from);
    QVERIFY(barrier >= 0);
    QList<mavlink_mission_clear_all_t> fenceClears;
    // Stops short of the barrier, so any clear found in this range comes from the fence model.
    for (int i = from; i < barrier; ++i) {
        if (m_vehicle.frame(i).msgid == MAVLINK_MSG_ID_MISSION_CLEAR_ALL)
            fenceClears << m_vehicle.frame(i).decode<mavlink_mission_clear_all_t>();
    }
    QCOMPARE(fenceClears.size(), operatorClear ? 1 : 0);
    if (operatorClear) {
        QCOMPARE(int(fenceClears.at(0).mission_type), 1);
        QCOMPARE(int(fenceClears.at(0).target_system), 1);
        QCOMPARE(int(fenceClears.at(0).target_component), 1);
    }
}

// Writes a closed ring of four vertices with a separate return point and checks the order on the
// wire: the total, then all points, then all fetch requests.
void TestFenceRallyFrames::fenceUpload()
{
    QVERIFY(openIn(2));
    // The last vertex repeats the first. The adapter is given the ring already closed and sends
    // that copy as a point of its own.
    const QList<QGeoCoordinate> ring{{12.25, 77.5}, {12.25, 77.75}, {12.5, 77.75}, {12.25, 77.5}};
    const int from = m_vehicle.frameCount();
    QVERIFY(MavlinkAdapter::getInstance()->writeGeoFence(ring, 12.375, 77.625));
    QVERIFY(m_vehicle.waitForFrames([](const Frame &f) { return f.msgid == MAVLINK_MSG_ID_FENCE_FETCH_POINT; }, 5,
                                    5000, from));
    QList<Frame> sent;
    for (int i = from; i < m_vehicle.frameCount(); ++i) {
        if (m_vehicle.frame(i).sysid == 255 && m_vehicle.frame(i).msgid != MAVLINK_MSG_ID_HEARTBEAT)
            sent << m_vehicle.frame(i);
    }
    // One total, five points (return point plus four vertices) and five fetches. This fixes the
    // positions used in the loop: points at 1 to 5, fetches at 6 to 10.
    QCOMPARE(sent.size(), 11);
    const auto total = sent.at(0).decode<mavlink_param_set_t>();
    QCOMPARE(MavFrames::fixedText(total.param_id, 16), QStringLiteral("FENCE_TOTAL"));
    QCOMPARE(total.param_value, 5.0f);
    // The fence total is sent with parameter type 2, while the rally total goes out with type 0.
    QCOMPARE(int(total.param_type), 2);
    // The return point first, then the ring as given; then one fetch per point.
    const QList<QPointF> expected{{12.375, 77.625}, {12.25, 77.5}, {12.25, 77.75}, {12.5, 77.75}, {12.25, 77.5}};
    for (int i = 0; i < 5; ++i) {
        QCOMPARE(sent.at(1 + i).msgid, uint32_t(MAVLINK_MSG_ID_FENCE_POINT));
        const auto p = sent.at(1 + i).decode<mavlink_fence_point_t>();
        QCOMPARE(int(p.idx), i);
        QCOMPARE(int(p.count), 5);
        // The message carries positions as floats, so the expected double is narrowed before
        // comparing.
        QCOMPARE(p.lat, float(expected.at(i).x()));
        QCOMPARE(p.lng, float(expected.at(i).y()));
        QCOMPARE(int(p.target_system), 1);
        QCOMPARE(int(p.target_component), 0);
        QCOMPARE(sent.at(6 + i).msgid, uint32_t(MAVLINK_MSG_ID_FENCE_FETCH_POINT));
        QCOMPARE(int(sent.at(6 + i).decode<mavlink_fence_fetch_point_t>().idx), i);
    }
}

// A ring that is one vertex too long must be refused as a whole and before anything is sent, since
// a total or a few points would leave the vehicle with part of a fence. The largest ring that fits
// is then sent to pin the limit from the other side.
void TestFenceRallyFrames::oversizedFenceIsRefused()
{
    QVERIFY(openIn(2));
    QList<QGeoCoordinate> ring;
    for (int i = 0; i < MavlinkAdapter::kMaxFencePoints; ++i) // 256 with the return point
        ring.append(QGeoCoordinate(10 + i * 1e-4, 20));
    const int from = m_vehicle.frameCount();
    QVERIFY(!MavlinkAdapter::getInstance()->writeGeoFence(ring, 10, 20));
    MavRally::getInstance()->clearRallyMission(); // barrier
    const int barrier = waitForBarrier(MAVLINK_MSG_ID_MISSION_CLEAR_ALL, from);
    QVERIFY(barrier >= 0);
    // The total opens an upload and the points follow it, so finding neither id before the barrier
    // shows that the refusal came first.
    for (int i = from; i < barrier; ++i) {
        QVERIFY(m_vehicle.frame(i).msgid != MAVLINK_MSG_ID_FENCE_POINT);
        QVERIFY(m_vehicle.frame(i).msgid != MAVLINK_MSG_ID_PARAM_SET);
    }
    // One point fewer fits: the 255th index is the last one.
    ring.removeLast();
    // 254 vertices and the return point make 255, numbered 0 to 254. The point count is a single
    // byte in the message, so 255 is also the largest number it can announce.
    QVERIFY(MavlinkAdapter::getInstance()->writeGeoFence(ring, 10, 20));
    QVERIFY(m_vehicle.waitForFrame([](const Frame &f) {
        return f.msgid == MAVLINK_MSG_ID_FENCE_FETCH_POINT && f.decode<mavlink_fence_fetch_point_t>().idx == 254;
    }, 5000, barrier) >= 0);
}

using Points = QList<QPointF>; // x = latitude, y = longitude

// Each row gives the plan type and the sources a fence can be built from, then the expected answer
// and the expected points. An empty `sent` means that nothing may go out at all.
void TestFenceRallyFrames::fenceHandOver_data()
{
    QTest::addColumn<int>("planType");
    QTest::addColumn<Points>("fenceRows");
    QTest::addColumn<Points>("planRows");
    QTest::addColumn<QPointF>("home");        // (0, 0): not known
    QTest::addColumn<Points>("offsetPolygon");
    QTest::addColumn<int>("result");
    QTest::addColumn<Points>("sent");         // FENCE_POINT positions, return point first

    const Points triangle{{12.0, 77.0}, {12.0, 77.01}, {12.01, 77.01}};
    const Points closedTriangle{{12.0, 77.0}, {12.0, 77.01}, {12.01, 77.01}, {12.0, 77.0}};
    const Points plan{{12.004, 77.006}, {12.005, 77.007}};
    // Deliberately different from the drawn triangle, so that the positions on the wire show which
    // of the two was used.
    const Points offset{{11.99, 76.99}, {11.99, 77.02}, {12.02, 77.02}, {11.99, 76.99}};

    // A single vertex encloses nothing, so the hand-over is refused although a plan row could
    // serve as return point.
    QTest::newRow("one vertex") << 0 << Points{{12.0, 77.0}} << plan << QPointF() << Points() << 0 << Points();
    // The home position is known here too, which shows that the first plan row is preferred to it.
    // The three drawn vertices go out as four because the ring is closed on the way.
    QTest::newRow("waypoint plan: closed ring, first row returns")
        << 0 << triangle << plan << QPointF(12.5, 77.5) << Points() << 1 << (Points{plan.first()} + closedTriangle);
    QTest::newRow("no plan row: home returns")
        << 0 << triangle << Points() << QPointF(12.5, 77.5) << Points() << 1 << (Points{{12.5, 77.5}} + closedTriangle);
    // Without a plan row or a home there is no return point to send, so even a good ring is
    // refused.
    QTest::newRow("no plan row and no home") << 0 << triangle << Points() << QPointF() << Points() << 0 << Points();
    QTest::newRow("survey plan: the plan's polygon as held")
        << 1 << triangle << plan << QPointF() << offset << 1 << (Points{plan.first()} + offset);
    QTest::newRow("corridor plan: the plan's polygon as held")
        << 5 << triangle << plan << QPointF() << offset << 1 << (Points{plan.first()} + offset);
    // The drawn triangle is present but must not stand in for the missing polygon: for a survey
    // plan the hand-over is refused instead.
    QTest::newRow("survey plan not generated") << 1 << triangle << plan << QPointF() << Points() << 0 << Points();
}

// Loads the row's values into the shared models and settings, hands the fence over once, and
// compares the answer, the error signal and the frames on the wire.
void TestFenceRallyFrames::fenceHandOver()
{
    QFETCH(int, planType);
    QFETCH(Points, fenceRows);
    QFETCH(Points, planRows);
    QFETCH(QPointF, home);
    QFETCH(Points, offsetPolygon);
    QFETCH(int, result);
    QFETCH(Points, sent);
    QVERIFY(openIn(2));
    MainWindowGlobalContext *c = MainWindowGlobalContext::getInstance();
    GeoFencePolygon &fence = c->m_geoFencePolygon;
    // Clears only the rows. clearGeoFenceData() would also send a clear to the vehicle.
    fence.clearGeoFenceRows();
    for (const QPointF &p : fenceRows)
        fence.addGeoFenceAsset(QGeoCoordinate(p.x(), p.y()), "25", "", "geofenceCoord");
    PlanLists::shared().listModel.clearDataMarkers();
    for (const QPointF &p : planRows)
        PlanLists::shared().listModel.addAsset(QGeoCoordinate(p.x(), p.y()), "30", "5", "", "0", "0", "0", "0", "0", "0");
    SettingsHandler *settings = SettingsHandler::getInstance();
    settings->setHomeLatLongAlt(home.x(), home.y(), 0);
    settings->setMissionPlanType(planType);
    QList<QGeoCoordinate> polygon;
    for (const QPointF &p : offsetPolygon)
        polygon.append(QGeoCoordinate(p.x(), p.y()));
    // Set even when the row's polygon is empty, so that one left by an earlier row cannot be used.
    SurveyPatternController::getInstance()->setOffsetPolygonList(polygon);
    QSignalSpy refused(&fence, &GeoFencePolygon::showGeofenceErrorMessage);

    const int from = m_vehicle.frameCount();
    QCOMPARE(fence.npntUpdateGeofenceWaypointUpload(), result);
    // A refusal has to be reported exactly once, and a successful hand-over must stay silent.
    QCOMPARE(refused.count(), result == 1 ? 0 : 1);
    MavRally::getInstance()->clearRallyMission(); // barrier
    const int barrier = waitForBarrier(MAVLINK_MSG_ID_MISSION_CLEAR_ALL, from);
    QVERIFY(barrier >= 0);
    Points points;
    int totals = 0;
    for (int i = from; i < barrier; ++i) {
        const Frame &f = m_vehicle.frame(i);
        if (f.msgid == MAVLINK_MSG_ID_FENCE_POINT) {
            const auto p = f.decode<mavlink_fence_point_t>();
            QCOMPARE(int(p.count), sent.size());
            points.append(QPointF(p.lat, p.lng));
        } else if (f.msgid == MAVLINK_MSG_ID_PARAM_SET) {
            QCOMPARE(f.decode<mavlink_param_set_t>().param_value, float(sent.size()));
            ++totals;
        }
    }
    // The total is sent once for an upload and not at all for a refusal, so no bare FENCE_TOTAL
    // may reach the vehicle.
    QCOMPARE(totals, sent.isEmpty() ? 0 : 1);
    QCOMPARE(points.size(), sent.size());
    for (int i = 0; i < sent.size(); ++i) {
        // 77.01 has no exact float form, so the received value differs slightly from the double in
        // the table. Narrowing both sides makes them equal again, as the received one was a float
        // to begin with.
        QCOMPARE(float(points.at(i).x()), float(sent.at(i).x()));
        QCOMPARE(float(points.at(i).y()), float(sent.at(i).y()));
    }
    // NPNT is not built in: the permission check's list stays untouched.
    QVERIFY(NPNT_Data_helper::getInstance()->getMissionWayPointsList().isEmpty());

    // These objects outlive the test. A failed check returns before this point, which is harmless
    // to the next row because each of these values is also set at the start.
    fence.clearGeoFenceRows();
    PlanLists::shared().listModel.clearDataMarkers();
    settings->setMissionPlanType(0);
    settings->setHomeLatLongAlt(0, 0, 0);
    SurveyPatternController::getInstance()->setOffsetPolygonList({});
}

QTEST_MAIN(TestFenceRallyFrames)
#include "tst_fencerallyframes.moc"
