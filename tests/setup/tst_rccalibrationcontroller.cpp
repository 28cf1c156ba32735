// RC calibration (capture, writes, setup check, channel map) and the gimbal and sprayer RC overrides,
// fed with the vehicle's RC_CHANNELS through the station's receive path.
#include "camera/cameragimblecontroller.h"
#include "fakevehicle.h"
#include "linkfixture.h"
#include "link/uiupdater.h"
#include "paramcache.h"
#include "setup/cameragimbalsettings.h"
#include "setup/rccalibrationcontroller.h"
#include "setup/sprayingconfiguration.h"
#include "vehiclecommands.h"

#include <QtTest>

using Channels = QVector<uint16_t>;
using Writes = QList<QPair<QString, float>>;

namespace {

MySerialPort *link() { return MySerialPort::getInstance(); }
// The shared controller keeps its captured ranges from test to test. init() empties the parameter
// cache alone, so a test that depends on a capture makes its own first.
RCCalibrationController *rc() { return RCCalibrationController::getInstance(); }

// One RC_CHANNELS from the vehicle: the given channels, the rest `fill`.
void receiveRc(const Channels &values, uint8_t count, uint16_t fill = 1500)
{
    uint16_t c[18];
    // Channels the caller leaves out take the fill value, so receiveRc(Channels(), n) reports
    // eighteen centred sticks.
    for (int i = 0; i < 18; ++i)
        c[i] = i < values.size() ? values.at(i) : fill;
    mavlink_rc_channels_t m{};
    m.chan1_raw = c[0];
    m.chan2_raw = c[1];
    m.chan3_raw = c[2];
    m.chan4_raw = c[3];
    m.chan5_raw = c[4];
    m.chan6_raw = c[5];
    m.chan7_raw = c[6];
    m.chan8_raw = c[7];
    m.chan9_raw = c[8];
    m.chan10_raw = c[9];
    m.chan11_raw = c[10];
    m.chan12_raw = c[11];
    m.chan13_raw = c[12];
    m.chan14_raw = c[13];
    m.chan15_raw = c[14];
    m.chan16_raw = c[15];
    m.chan17_raw = c[16];
    m.chan18_raw = c[17];
    // The count is independent of the values: the eighteen slots are filled in any case, and tests
    // claim 0, 2 or even 40 channels to see which slots the station accepts.
    m.chancount = count;
    // The frame goes straight into the link's receive function instead of through the socket, so
    // the tests can look at the result in the next line without waiting.
    link()->readData(MavFrames::frame(MAVLINK_MSG_ID_RC_CHANNELS, m));
}

// Slot i of the result is RC channel i + 1, the same numbering as in receiveRc(), so a report and
// an override can be compared directly.
Channels overrideChannels(const mavlink_rc_channels_override_t &o)
{
    return {o.chan1_raw,  o.chan2_raw,  o.chan3_raw,  o.chan4_raw,  o.chan5_raw,  o.chan6_raw,
            o.chan7_raw,  o.chan8_raw,  o.chan9_raw,  o.chan10_raw, o.chan11_raw, o.chan12_raw,
            o.chan13_raw, o.chan14_raw, o.chan15_raw, o.chan16_raw, o.chan17_raw, o.chan18_raw};
}

Channels reported()
{
    // A different value in each slot, 1000, 1010 up to 1170, so a channel copied into the wrong
    // slot shows in the comparison.
    Channels c;
    for (int i = 0; i < 18; ++i)
        c.append(uint16_t(1000 + 10 * i));
    return c;
}

} // namespace

// Column types of a data table have to be known to Qt's meta-type system, as Writes is for
// channelMap_data(). The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(Channels)
Q_DECLARE_METATYPE(Writes)

class TestRcCalibration : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void defaultRangesWrite51Parameters();
    void capturedRangesWritten_data();
    void capturedRangesWritten();
    void captureBeforeStartStaysAtZero();
    void calibratedValuesByIndex();
    void setupNeeded_data();
    void setupNeeded();
    void channelMap_data();
    void channelMap();
    void channelBoxesShowTheVehiclesMap();
    void gimbalOverrideCarriesReportedChannels_data();
    void gimbalOverrideCarriesReportedChannels();
    void gimbalNeedsRcData();
    void gimbalOverrideProblem();
    void sprayerOverride_data();
    void sprayerOverride();

private:
    // The overrides the vehicle received from `from` up to a barrier.
    QList<mavlink_rc_channels_override_t> overridesSince(int from);

    FakeVehicle m_vehicle;
};

void TestRcCalibration::initTestCase()
{
    m_vehicle.setCommandAutoReply(false);
    const QString error = openTcpLink(link(), m_vehicle);
    QVERIFY2(error.isEmpty(), qPrintable(error));
}

void TestRcCalibration::init()
{
    clearParameterCache();
}

// Collects the override frames from index `from` up to the barrier, which is itself excluded. The
// barrier is what gives an empty list its meaning: without it an override still under way would
// look like one that was not sent.
QList<mavlink_rc_channels_override_t> TestRcCalibration::overridesSince(int from)
{
    const int end = stationBarrier(m_vehicle);
    QList<mavlink_rc_channels_override_t> out;
    if (end < 0)
        return out;
    for (int i = from; i < end; ++i) {
        if (m_vehicle.frame(i).msgid == MAVLINK_MSG_ID_RC_CHANNELS_OVERRIDE)
            out.append(m_vehicle.frame(i).decode<mavlink_rc_channels_override_t>());
    }
    return out;
}

void TestRcCalibration::defaultRangesWrite51Parameters()
{
    const int from = m_vehicle.frameCount();
    rc()->writeDefaultRCCalibratedPWMValues();
    QVERIFY(stationBarrier(m_vehicle) >= 0);
    const Writes sent = paramSetsSince(m_vehicle, from);
    // Seventeen channels with three parameters each.
    QCOMPARE(sent.size(), 51);
    for (int c = 1; c <= 17; ++c) {
        // The writes come grouped by channel: for channel 5 the index is 12, with RC5_MIN at 12,
        // RC5_MAX at 13 and RC5_TRIM at 14.
        const int at = (c - 1) * 3;
        QCOMPARE(sent.at(at), qMakePair(QStringLiteral("RC%1_MIN").arg(c), 1100.0f));
        QCOMPARE(sent.at(at + 1), qMakePair(QStringLiteral("RC%1_MAX").arg(c), 1900.0f));
        QCOMPARE(sent.at(at + 2), qMakePair(QStringLiteral("RC%1_TRIM").arg(c), 1500.0f));
    }
    // The station's copy has them before any echo; channel 18 is left alone.
    QCOMPARE(ReadDatabase::cachedValueOrZero("RC17_TRIM"), 1500.0f);
    // Asks for the optional and not for the value or zero, since a missing parameter and one that
    // holds 0 would look alike there.
    QVERIFY(!ReadDatabase::cachedValue("RC18_MIN").has_value());
}

// Each row moves one channel and names the minimum, maximum and trim expected for it. Implausible
// captures are replaced by the defaults 1100, 1900 and 1500, one value at a time.
void TestRcCalibration::capturedRangesWritten_data()
{
    QTest::addColumn<int>("channel");
    QTest::addColumn<uint16_t>("low");
    QTest::addColumn<uint16_t>("high");
    QTest::addColumn<uint16_t>("trim");
    QTest::addColumn<int>("count");
    QTest::addColumn<QVector<float>>("written");
    QTest::newRow("moved fully") << 2 << uint16_t(1012) << uint16_t(2010) << uint16_t(1505) << 8
                                 << QVector<float>{1012, 2010, 1505};
    // 875: the vehicle's value for a channel with no signal.
    QTest::newRow("no signal below the count") << 3 << uint16_t(875) << uint16_t(1950) << uint16_t(1500) << 8
                                               << QVector<float>{1100, 1950, 1500};
    // Channel 3 is slot 2, and with a count of 2 that slot is no longer below the count. The 875
    // is then written as captured, whereas with a count of 8 it became 1100.
    QTest::newRow("no signal at the count") << 3 << uint16_t(875) << uint16_t(1950) << uint16_t(1500) << 2
                                            << QVector<float>{875, 1950, 1500};
    // A trim of 1150 lies below the captured minimum of 1200 and cannot be a centre, so 1500 is
    // written; the range itself is kept.
    QTest::newRow("trim below minimum") << 5 << uint16_t(1200) << uint16_t(1800) << uint16_t(1150) << 8
                                        << QVector<float>{1200, 1800, 1500};
    QTest::newRow("trim zero") << 1 << uint16_t(1100) << uint16_t(1900) << uint16_t(0) << 8
                               << QVector<float>{1100, 1900, 1500};
    // Channel 17 is the last one written. With nothing but zeros captured, the three values fall
    // back to the defaults.
    QTest::newRow("never moved") << 17 << uint16_t(0) << uint16_t(0) << uint16_t(0) << 18
                                 << QVector<float>{1100, 1900, 1500};
}

void TestRcCalibration::capturedRangesWritten()
{
    QFETCH(int, channel);
    QFETCH(uint16_t, low);
    QFETCH(uint16_t, high);
    QFETCH(uint16_t, trim);
    QFETCH(int, count);
    QFETCH(QVector<float>, written);
    const int slot = channel - 1;
    // A report in which just the tested channel leaves the centre, so the ranges of the others
    // stay out of the way.
    auto only = [slot](uint16_t v) {
        Channels c(18, 1500);
        c[slot] = v;
        return c;
    };
    // Sticks in the middle, then to both ends, then to the trim position.
    receiveRc(only(uint16_t((low + high) / 2)), uint8_t(count));
    // Starts the capture by taking the present positions as both ends, 1511 in the row "moved
    // fully". Without this the minimum would stay at 0, as captureBeforeStartStaysAtZero() shows.
    rc()->saveRCCalCurrentValues();
    for (uint16_t v : {low, high}) {
        receiveRc(only(v), uint8_t(count));
        // Widens the captured range with the report just received, so it has to follow each new
        // position.
        rc()->rcChannelsPWMChanged();
    }
    receiveRc(only(trim), uint8_t(count));
    // The trim is the position at this moment, which is why the stick has to be at its trim
    // position before the call.
    rc()->setRCCalibratedPWMTrimValues();
    const int from = m_vehicle.frameCount();
    rc()->writeRCCalibratedPWMValues();
    QVERIFY(stationBarrier(m_vehicle) >= 0);
    const Writes sent = paramSetsSince(m_vehicle, from);
    // The full set goes out even though one channel was moved.
    QCOMPARE(sent.size(), 51);
    const int at = slot * 3;
    QCOMPARE(sent.at(at), qMakePair(QStringLiteral("RC%1_MIN").arg(channel), written[0]));
    QCOMPARE(sent.at(at + 1), qMakePair(QStringLiteral("RC%1_MAX").arg(channel), written[1]));
    QCOMPARE(sent.at(at + 2), qMakePair(QStringLiteral("RC%1_TRIM").arg(channel), written[2]));
}

void TestRcCalibration::captureBeforeStartStaysAtZero()
{
    // A new object instead of the shared one, because the shared controller may already have been
    // started by an earlier test.
    RCCalibrationController fresh;
    uint16_t values[18];
    for (uint16_t &v : values)
        v = 1700;
    fresh.setRCPWMChanDataToUpdater(values);
    fresh.rcChannelsPWMChanged();
    receiveRc(Channels(18, 1700), 18);
    // Before the start both ends are 0. A reading of 1700 raises the maximum, but it is not below
    // 0 and so cannot become the minimum.
    QCOMPARE(fresh.getRCCalibratedMinValues(0), 0);
    QCOMPARE(fresh.getRCCalibratedMaxValues(0), 1700);
}

void TestRcCalibration::calibratedValuesByIndex()
{
    receiveRc(Channels(18, 1234), 6);
    rc()->saveRCCalCurrentValues();
    QCOMPARE(rc()->getRCCalibratedMinValues(6), 1234); // at the count: still a slot
    // With a count of 6 the indexes 0 to 6 are readable. Index 7 gives 0 although the report
    // carried 1234 there, and so does a negative index.
    QCOMPARE(rc()->getRCCalibratedMinValues(7), 0);
    QCOMPARE(rc()->getRCCalibratedMaxValues(-1), 0);
    receiveRc(Channels(18, 1234), 40); // a count beyond the eighteen slots
    // The count of 40 does not open further slots: 17 stays the last readable index and 18 gives
    // 0.
    QCOMPARE(rc()->getRCCalibratedMaxValues(17), 1234);
    QCOMPARE(rc()->getRCCalibratedMaxValues(18), 0);
    QCOMPARE(rc()->getRCChannelValueAtIndex(18), 0);
    QCOMPARE(rc()->getRCChannelValueAtIndex(17), 1234);
    QCOMPARE(rc()->getRCNullChannelVal(), QString("NA"));
}

void TestRcCalibration::setupNeeded_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QVector<float>>("values");
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("needed");
    const QStringList one{"RC1_MIN", "RC1_MAX"};
    // The limits belong to the good side: a minimum of 1300 and a maximum of 1700 pass, while 1301
    // and 1699 in the next row do not.
    QTest::newRow("at the edges") << one << QVector<float>{1300, 1700} << 1 << false;
    QTest::newRow("both outside") << one << QVector<float>{1301, 1699} << 1 << true;
    // One value out of line on a single channel is not enough to ask for a setup.
    QTest::newRow("only the minimum outside") << one << QVector<float>{1301, 1700} << 1 << false;
    // Even a full range does not help when the vehicle reports no channels at all.
    QTest::newRow("no channel reported") << one << QVector<float>{1100, 1900} << 0 << true;
    // One value out of line on each of two channels does ask for it: here the maximum 1500 of the
    // first and the minimum 700 of the second.
    QTest::newRow("two channels, one bad each") << QStringList{"RC1_MIN", "RC1_MAX", "RC2_MIN", "RC2_MAX"}
                                                << QVector<float>{1100, 1500, 700, 1900} << 2 << true;
    // A range the vehicle never reported is no range, not the value looked up before it.
    QTest::newRow("second channel missing") << one << QVector<float>{1100, 1900} << 2 << true;
}

void TestRcCalibration::setupNeeded()
{
    QFETCH(QStringList, names);
    QFETCH(QVector<float>, values);
    QFETCH(int, count);
    QFETCH(bool, needed);
    for (int i = 0; i < names.size(); ++i)
        receiveParameter(names.at(i), values.at(i), uint16_t(names.size()), uint16_t(i));
    // The stick positions are irrelevant here; the report is sent for its channel count, which
    // decides how many channels are checked.
    receiveRc(Channels(), uint8_t(count));
    QCOMPARE(rc()->rcSetupNeeded(), needed);
}

void TestRcCalibration::channelMap_data()
{
    // The page's four boxes, zero-based: throttle, roll, pitch, yaw.
    QTest::addColumn<QVector<int>>("boxes");
    // Boxes count from zero and the RCMAP parameters from one, so box 2 is written as 3. The
    // writes go out in the order throttle, roll, pitch, yaw.
    QTest::addColumn<Writes>("writes");
    QTest::addColumn<QString>("answer");
    const QString sent = "Parameters are sent to device. Reboot the vehicle to use the new channels.";
    const QString different = "Please set different channels to each attitude values.";
    const QString choose = "Please choose a channel for throttle, roll, pitch and yaw.";
    QTest::newRow("distinct") << QVector<int>{2, 0, 1, 3}
                              << Writes{{"RCMAP_THROTTLE", 3}, {"RCMAP_ROLL", 1}, {"RCMAP_PITCH", 2}, {"RCMAP_YAW", 4}}
                              << sent;
    QTest::newRow("last offered channel") << QVector<int>{7, 0, 1, 2}
                                          << Writes{{"RCMAP_THROTTLE", 8}, {"RCMAP_ROLL", 1}, {"RCMAP_PITCH", 2},
                                                    {"RCMAP_YAW", 3}}
                                          << sent;
    // The first and the last box collide here, so comparing neighbours would not be enough to find
    // it.
    QTest::newRow("throttle and yaw the same") << QVector<int>{2, 0, 1, 2} << Writes() << different;
    QTest::newRow("roll and pitch the same") << QVector<int>{2, 1, 1, 3} << Writes() << different;
    QTest::newRow("all the same") << QVector<int>{0, 0, 0, 0} << Writes() << different;
    QTest::newRow("a box without choice") << QVector<int>{-1, 0, 1, 3} << Writes() << choose;
    // Eight channels are offered, boxes 0 to 7. Box 8 is handled like a missing choice and not
    // like a collision.
    QTest::newRow("beyond the offered channels") << QVector<int>{8, 0, 1, 3} << Writes() << choose;
}

void TestRcCalibration::channelMap()
{
    QFETCH(QVector<int>, boxes);
    QFETCH(Writes, writes);
    QFETCH(QString, answer);
    QVariantMap result;
    const Writes sent = paramSetsDuring(m_vehicle, [&] {
        result = rc()->applyAttitudeChannels(boxes[0], boxes[1], boxes[2], boxes[3]);
    });
    QCOMPARE(sent, writes);
    QCOMPARE(result.value("sent").toBool(), !writes.isEmpty());
    QCOMPARE(result.value("answer").toString(), answer);
    // A refused choice wrote nothing, so there is no new map to read back.
    if (writes.isEmpty())
        return;
    // The throttle, roll, pitch and yaw values are picked out of the RC report by the new map.
    QCOMPARE(rc()->getRCThrottleChannels(), boxes[0] + 1);
    QCOMPARE(rc()->getRCYawChannel(), boxes[3] + 1);
    Channels values;
    // Slot i carries 1100 + 100 * i, so the value tells which channel it came from: with box 2 for
    // the throttle the station has to show 1300.
    for (int i = 0; i < 8; ++i)
        values.append(uint16_t(1100 + 100 * i));
    receiveRc(values, 8);
    QCOMPARE(UIUpdater::getInstance()->getRCThrottlePWMValue(), 1100 + 100 * boxes[0]);
    QCOMPARE(UIUpdater::getInstance()->getRCRollPWMValue(), 1100 + 100 * boxes[1]);
    QCOMPARE(UIUpdater::getInstance()->getRCYawPWMValue(), 1100 + 100 * boxes[3]);
}

void TestRcCalibration::channelBoxesShowTheVehiclesMap()
{
    // Every RC_CHANNELS reloads the map from the cache; a map entry that is gone is no channel, and
    // one the boxes do not offer shows no choice.
    receiveParameter("RCMAP_THROTTLE", 3, 3, 0);
    // RCMAP_YAW is left out on purpose, so that the yaw channel has to read as 0 below.
    receiveParameter("RCMAP_ROLL", 1, 3, 1);
    receiveParameter("RCMAP_PITCH", 12, 3, 2);
    receiveRc(Channels(), 8);
    QCOMPARE(rc()->getRCThrottleChannels(), 3);
    QCOMPARE(rc()->getRCRollChannel(), 1);
    QCOMPARE(rc()->getRCPitchChannel(), 12);
    QCOMPARE(rc()->getRCYawChannel(), 0);
    // In the order throttle, roll, pitch, yaw: channel 3 is box 2 and channel 1 is box 0. Pitch
    // keeps its channel 12 but has no box for it, and yaw has no channel, so both show -1.
    QCOMPARE(rc()->attitudeChannelChoices(), QVariantList({2, 0, -1, -1}));
    QCOMPARE(RCCalibrationController::attitudeChannelLabels().size(), 8);
    QCOMPARE(RCCalibrationController::attitudeChannelLabels().first(), QStringLiteral("Channel 1"));
}

void TestRcCalibration::gimbalOverrideCarriesReportedChannels_data()
{
    QTest::addColumn<int>("tilt");
    QTest::addColumn<int>("pan");
    QTest::addColumn<int>("pitchSlot");
    QTest::addColumn<int>("yawSlot");
    // The camera page lists RC 5 to 12 as 1 to 8.
    QTest::newRow("tilt on 6, pan on 7") << 2 << 3 << 5 << 6;
    // Entry 5 is RC 9, which is slot 8, for both axes.
    QTest::newRow("both on 9") << 5 << 5 << 8 << 8;
}

void TestRcCalibration::gimbalOverrideCarriesReportedChannels()
{
    QFETCH(int, tilt);
    QFETCH(int, pan);
    QFETCH(int, pitchSlot);
    QFETCH(int, yawSlot);
    // Turns the page's entry into the RC channel: 2 + 4 = 6, found in slot 5 because slots count
    // from zero. The middle argument 0 leaves the roll without an input.
    CameraGimbleController::getInstance()->holdRcInputParameters(tilt + 4, 0, pan + 4);
    receiveRc(reported(), 16);
    receiveRc(reported(), 16);
    CameraGimbalSettings *gimbal = CameraGimbalSettings::getInstance();
    const int from = m_vehicle.frameCount();
    // The order is roll, pitch, yaw. The roll value 1500 must not turn up in the frame, since that
    // axis has no RC input.
    gimbal->setCameraGimbalRollPitchYawValue(1500, 1300, 1700);
    const QList<mavlink_rc_channels_override_t> sent = overridesSince(from);
    QCOMPARE(sent.size(), 1);
    Channels expected = reported();
    expected[yawSlot] = 1700;
    expected[pitchSlot] = 1300; // the same channel for both carries the pitch
    // The whole frame is compared: the channels the gimbal does not use have to carry the values
    // last reported.
    QCOMPARE(overrideChannels(sent.at(0)), expected);
    QCOMPARE(int(sent.at(0).target_system), 1);
    QCOMPARE(int(sent.at(0).target_component), 1);
    QCOMPARE(gimbal->getCameraGimbalPitchPWM(), 1300);
    // When both axes share a slot it holds the pitch value 1300, so the yaw cannot read back as
    // 1700.
    if (yawSlot != pitchSlot)
        QCOMPARE(gimbal->getCameraGimbalYawPWM(), 1700);
    // The next report replaces the buffer.
    receiveRc(reported(), 16);
    // The override lives in the buffer of the last report. For slot 5 the reading goes back from
    // 1300 to 1050.
    QCOMPARE(gimbal->getCameraGimbalPitchPWM(), int(reported().at(pitchSlot)));
}

void TestRcCalibration::gimbalNeedsRcData()
{
    CameraGimbalSettings *gimbal = CameraGimbalSettings::getInstance();
    CameraGimbleController::getInstance()->holdRcInputParameters(6, 0, 7);
    int from = m_vehicle.frameCount();
    // A report with a count of 0 is taken as no RC input, although its slots hold values.
    receiveRc(reported(), 0);
    gimbal->setCameraGimbalRollPitchYawValue(1500, 1300, 1700);
    QVERIFY(overridesSince(from).isEmpty());
    QCOMPARE(gimbal->getCameraGimbalPitchPWM(), 0);

    // An axis whose RC input has no slot among the eighteen sends nothing and reads 0.
    receiveRc(reported(), 16);
    receiveRc(reported(), 16);
    CameraGimbleController::getInstance()->holdRcInputParameters(0, 0, 7); // tilt without RC input
    from = m_vehicle.frameCount();
    gimbal->setCameraGimbalRollPitchYawValue(1500, 1300, 1700);
    // The pan has a valid input, yet nothing is sent: one axis without a slot holds back the whole
    // override.
    QVERIFY(overridesSince(from).isEmpty());
    QCOMPARE(gimbal->getCameraGimbalPitchPWM(), 0);
    CameraGimbleController::getInstance()->holdRcInputParameters(24, 0, 7); // beyond the 18 channels
    QCOMPARE(gimbal->getCameraGimbalPitchPWM(), 0);
    // Reading works per axis: the pan on channel 7 still gives slot 6, which is 1060, while the
    // tilt reads 0.
    QCOMPARE(gimbal->getCameraGimbalYawPWM(), int(reported().at(6)));
}

void TestRcCalibration::gimbalOverrideProblem()
{
    CameraGimbalSettings *gimbal = CameraGimbalSettings::getInstance();
    CameraGimbleController::getInstance()->holdRcInputParameters(6, 0, 7);
    receiveRc(reported(), 0);
    QCOMPARE(gimbal->overrideProblem(1500, 1500, 1500), QStringLiteral("The vehicle has not reported its RC input yet."));
    receiveRc(reported(), 16);
    QCOMPARE(gimbal->overrideProblem(1500, 1500, 1500), QString());
    // 800 is the lowest accepted value. The next two checks fall below it in the first and in the
    // last argument, so one low value is enough for a refusal.
    QCOMPARE(gimbal->overrideProblem(800, 800, 800), QString());
    QCOMPARE(gimbal->overrideProblem(799, 1500, 1500), QStringLiteral("The gimbal PWM values must be at least 800."));
    QCOMPARE(gimbal->overrideProblem(1500, 1500, 0), QStringLiteral("The gimbal PWM values must be at least 800."));
    CameraGimbleController::getInstance()->holdRcInputParameters(6, 0, 0); // pan without RC input
    QCOMPARE(gimbal->overrideProblem(1500, 1500, 1500),
             QStringLiteral("Gimbal tilt and pan need an RC input channel (RC5 to RC12)."));
    // The camera controller is a singleton, so the inputs are put back for the tests that follow.
    CameraGimbleController::getInstance()->holdRcInputParameters(6, 0, 7);
}

// The pump function is used directly as a zero-based slot. The value written there is 2000 with
// optimising on and 900 with it off; slot -1 marks the rows in which nothing may be sent.
void TestRcCalibration::sprayerOverride_data()
{
    QTest::addColumn<float>("pumpFunction");
    QTest::addColumn<bool>("optimise");
    QTest::addColumn<int>("slot");
    QTest::addColumn<int>("pwm");
    QTest::newRow("off on slot 5") << 5.0f << false << 5 << 900;
    // The fraction is cut off, not rounded: 5.7 stays slot 5.
    QTest::newRow("on on slot 5") << 5.7f << true << 5 << 2000;
    // Zero is a real slot here and does not mean "no pump".
    QTest::newRow("slot 0") << 0.0f << true << 0 << 2000;
    // The sprayer pump's servo function (22) names no slot among the eighteen.
    QTest::newRow("function beyond the slots") << 22.0f << true << -1 << 0;
    QTest::newRow("negative") << -1.0f << true << -1 << 0;
}

void TestRcCalibration::sprayerOverride()
{
    QFETCH(float, pumpFunction);
    QFETCH(bool, optimise);
    QFETCH(int, slot);
    QFETCH(int, pwm);
    SprayingConfiguration *spraying = SprayingConfiguration::getInstance();
    spraying->setServoAsPump(pumpFunction);
    spraying->setOptimizeSprayingStatus(optimise);
    receiveRc(reported(), 16);
    const int from = m_vehicle.frameCount();
    // Sends the override for the off state as well, then with 900. The two setters have to come
    // first, because the call takes the slot and the state from them.
    spraying->enableOptimizeSpraying();
    const QList<mavlink_rc_channels_override_t> sent = overridesSince(from);
    if (slot < 0) {
        QVERIFY(sent.isEmpty());
        return;
    }
    QCOMPARE(sent.size(), 1);
    Channels expected = reported();
    expected[slot] = uint16_t(pwm);
    QCOMPARE(overrideChannels(sent.at(0)), expected);
    // The sprayer's value is read back through CameraGimbalSettings, which gives the overridden
    // value for that slot and not the reported one.
    QCOMPARE(int(CameraGimbalSettings::getInstance()->getSprayerChannelValue(slot)), pwm);
}

QTEST_MAIN(TestRcCalibration)
#include "tst_rccalibrationcontroller.moc"
